#!/usr/bin/env python3
"""A clinic must never lose a good exam nor get an invented one from the receiving.

Every converted exam of the receiver plug-ins reaches the exchange folder through one road,
ExamAbliefern (receivers/framework/DeviceFiles.cpp): it refuses a record whose eye, exam date,
patient name or points were not read, and it never lets a failed write, copy or rename of the
program's own end in the question that deletes the device file; the file is put back and taken
up again. A device file that cannot be read leaves through FehlerhafteDateiAblegen only: it is
deleted once its copy in ErrorFiles exists, and when that copy fails it waits whole and the copy
is tried again at later polls. This check fails when code of the receivers or of the agent writes
an exam file or the device file's copies around that road, or moves a bad file into ErrorFiles
around its runner.

A device file in work leaves only through the removal of the framework (GeraeteDateiEntfernen and
the runners of DeviceFiles.cpp): a removal goes by name and may land late, after a hang, on a work
name that holds another program's new file by then, so the framework moves the file aside and
removes only the very file it took up. The check fails when other code of the receivers or of the
agent removes a file itself (the ledger removes its own entries).

Whether another program receives from an exchange folder is decided in one place for the main
program, the agent and the plug-ins: the polling stamp's reader System_klasse::PollingAktiv
(core/PollingStamp.cpp), under the binding lock of the receiver manager (app/ReceiverManager.cpp).
A lock another computer cannot see never decides alone there, so the check also fails when code
elsewhere examines the writer's live mark (LiveMarkHeld) or names the stamp's or the binding
lock's file itself.

Everything the receivers and the import take up comes from outside (perimeters, other accounts of
the clinic's group), so none of it is read whole without a bound: the check also fails when code
of the receivers, the agent or the import (app/Import*.cpp) reads a file through ReadWholeFile, or
through ReadPlainFile with no bound of its own (std::numeric_limits<...>::max()). A device file is
read within its kind's bound (receivers/framework/DeviceFileBounds.h), an exam file as one block.

A shared folder that does not answer must never hold up a program's window: the plug-ins' polls,
which look into the exchange folder, run on the module's poll thread (ReceiverModul_class::Tick
starts each one there). The check fails when a timer of the receivers calls any other handler of
the module, or when code of the receivers calls the poll's body (Abfrage, or TimerAbgelaufen,
which polls on the caller's thread) outside the module's own file.

Usage: check_receiving.py [source root]   (exit 1 and a line per offence when one is found)
"""
import pathlib
import re
import sys

# What only the road itself may call.
GUARDED = re.compile(r"\b(RohdateiAblegen|KopienAblegen|DateiZurueckstellen)\b")
# The move of a bad device file into ErrorFiles, which only its runner may call.
ERROR_COPY = re.compile(r"\b(ImportFehlerBerichtErstellen|FehlerDateiAblegen)\b")
# An exam file object of the file, whose Schreiben writes an exam file.
EXAM_FILE = re.compile(r"\bGfRohdatFile_klasse\s+(\w+)\s*[;({]")
# A read of a whole file with no bound.
UNBOUNDED_READ = re.compile(r"\b(ReadWholeFile\s*\(|ReadPlainFile\s*\([^;]*numeric_limits)")
ROAD = {"receivers/framework/DeviceFiles.cpp", "receivers/framework/DeviceFiles.h"}
# A removal of a file by its name.
REMOVAL = re.compile(r"(\bDateiLoeschen|\bRemoveFile|\.\s*Loeschen|\bUnlink|\bunlinkat?|(?<![\w.>])::remove|"
                     r"\b(fs|filesystem)::remove\w*)\s*\(")
# The ledger, which removes its own entries.
REMOVERS = ROAD | {"receivers/framework/DeliveryLedger.cpp"}
FOLDERS = ("receivers", "agent")
# The one reader of the stamp and the one taker of the binding lock.
DECISION = {
    "RxDLL_LastPolling": {"core/PollingStamp.cpp"},
    "RxDLL_Binding": {"app/ReceiverManager.cpp"},
}
LIVE_MARK_TEST = re.compile(r"\bLiveMarkHeld\s*\(")
LIVE_MARK_TESTERS = {"core/PollingStamp.cpp", "platform/LiveMark.cpp", "platform/LiveMark.h"}
SOURCE_FOLDERS = ("platform", "core", "ui", "visualfield", "formats", "receivers", "database", "drawing",
                  "displays", "shell", "app", "agent")


def without_comments(text):
    """The text without its comments (string literals and lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def decision_offences(root):
    found = []
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            text = path.read_text(errors="replace")
            code = code_only(text)
            literals = without_comments(text)
            for number, (line, with_texts) in enumerate(zip(code.splitlines(), literals.splitlines()), 1):
                if LIVE_MARK_TEST.search(line) and rel not in LIVE_MARK_TESTERS:
                    found.append(f"{rel}:{number}: the live mark examined outside the polling stamp's reader "
                                 "(use System_klasse::PollingAktiv)")
                for name, owners in DECISION.items():
                    if name in with_texts and name not in line and rel not in owners:
                        found.append(f"{rel}:{number}: {name} named outside {', '.join(sorted(owners))}, where "
                                     "whether another program receives is decided")
    return found


def code_only(text):
    """The text without its comments and string literals (their lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def unbounded_reads(rel, code):
    """Reads of a whole file without a bound; a call may run over several lines."""
    found = []
    for match in UNBOUNDED_READ.finditer(code):
        number = code.count("\n", 0, match.start()) + 1
        found.append(f"{rel}:{number}: a file from outside read without a bound (ReadPlainFile with the "
                     "bound of its kind, receivers/framework/DeviceFileBounds.h)")
    return found


def readers(root):
    """The sources that read files from outside: the receivers, the agent and the import."""
    for folder in FOLDERS:
        yield from sorted((root / folder).rglob("*"))
    yield from sorted((root / "app").glob("Import*"))


def offences(root):
    found = []
    for path in readers(root):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        found.extend(unbounded_reads(rel, code_only(path.read_text(errors="replace"))))
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            code = code_only(path.read_text(errors="replace"))
            if rel not in REMOVERS:
                for number, line in enumerate(code.splitlines(), 1):
                    if REMOVAL.search(line):
                        found.append(f"{rel}:{number}: a file removed outside the framework's removal, which "
                                     "removes only the very device file taken up (use GeraeteDateiEntfernen)")
            if rel in ROAD:
                continue
            writes = [re.compile(r"\b" + name + r"\s*(\.|->)\s*Schreiben\s*\(") for name in EXAM_FILE.findall(code)]
            writes.append(re.compile(r"\bGfRohdatFile_klasse\s*\(\s*\)\s*\.\s*Schreiben\s*\("))
            for number, line in enumerate(code.splitlines(), 1):
                match = GUARDED.search(line)
                copy = ERROR_COPY.search(line)
                if copy:
                    found.append(f"{rel}:{number}: {copy.group(1)} outside the runner that keeps a bad device "
                                 "file until its ErrorFiles copy exists (use FehlerhafteDateiAblegen)")
                elif match:
                    found.append(f"{rel}:{number}: {match.group(1)} outside the one road of a received exam "
                                 "(use ExamAbliefern)")
                elif any(w.search(line) for w in writes):
                    found.append(f"{rel}:{number}: an exam file written outside the one road of a received "
                                 "exam (use ExamAbliefern)")
    return found


# The poll's handlers and bodies, and the one file that may call them.
POLL_HANDLER = re.compile(r"HandlerLink_class\s*\(\s*this\s*,\s*&\s*ReceiverModul_class\s*::\s*(\w+)\s*\)")
# A call of the poll's body, or of the poll in the caller's thread (declarations are in headers).
POLL_BODY = re.compile(r"((?<!int )\bAbfrage\s*\(\s*\)|\bTimerAbgelaufen\s*\()")
POLL_RUNNER = "receivers/framework/ReceiverModule.cpp"


def poll_offences(root):
    found = []
    for path in sorted((root / "receivers").rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        code = code_only(path.read_text(errors="replace"))
        for number, line in enumerate(code.splitlines(), 1):
            handler = POLL_HANDLER.search(line)
            if handler and handler.group(1) != "Tick":
                found.append(f"{rel}:{number}: the polling timer calls {handler.group(1)} on the window's "
                             "thread (use Tick, which polls on the module's poll thread)")
            if POLL_BODY.search(line) and rel != POLL_RUNNER and path.suffix == ".cpp":
                found.append(f"{rel}:{number}: a control's poll called outside the module's poll "
                             f"({POLL_RUNNER}), where it runs beside the window")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = offences(root) + decision_offences(root) + poll_offences(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
