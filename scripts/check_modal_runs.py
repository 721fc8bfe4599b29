#!/usr/bin/env python3
"""Fails when a modal run starts anywhere but in the one runner, ui/ModalRun.cpp.

A clinic's receiving may run with nobody at the computer; no modal run may start while it is at
work. The runner refuses one inside a receiving scope (core/ReceivingScope.h), so every modal run
of the program must go through it: a dialog's run (QDialog::exec) through ModalLaufen, any other
modal loop of a window through ModalSchleifeLaufen. This check reads every C++ source and header
of the source folders and reports each exec() call outside the runner, save:
- the program's own event loop (QApplication::exec, QCoreApplication::exec);
- an exec() override that calls its base's run (the runner reaches it through the override);
- a wait of a given time: a QEventLoop quit by a timer set on the line before (no window, no user).
Qt's ready-made dialogs (QMessageBox::warning, QFileDialog::getOpenFileName ...), which run modally
inside their static calls, are reported wherever they are called.

The files of the shared folders (the options file, the polling stamp, the exchange folder's small
files and logs, the work files of the import) may fail or be planted by another account at any
time, at the program's start as in the receiving; a read of one must cost at most a standing
notice, never a modal. So the check also reports every read through File_klasse (an open for
reading, a record or line read) in a function that names such a file or folder, and every read of
the small-file readers that callers hand those paths (core/SmallTextFiles.cpp), unless the file
object is told to show nothing (`datei.FehlerAnzeigen() = 0`) or the function reads inside a
receiving scope (ReceivingScope_klasse), where every message stands.

A receiver plug-in has a receiving scope of its own, which the host's scope does not reach: every
member of the plug-in's module that an exported function of a plug-in calls (and the module's
start, which the first export runs) must open the module's scope in its body, so that what the
plug-in meets there (a file it cannot write, a folder's first look) stands as a notice.

    scripts/check_modal_runs.py [ROOT]

prints every offending call as "file:line: ..." and exits 1 if there is one.
"""
import os
import re
import sys

from source_tree import report, source_files

RUNNER = "ui/ModalRun.cpp"

CALL = re.compile(r"(?:([\w\]\)>]+)\s*(?:\.|->)\s*|\b(\w+)::)?\bexec\s*\(\s*\)")
DEFINITION = re.compile(r"^\s*(?:virtual\s+)?int\s+(?:\w+::)?exec\s*\(\s*\)")
MAIN_LOOP = {"QApplication", "QCoreApplication", "QGuiApplication"}
# Qt's ready-made dialogs run modally inside their static calls.
READY_MADE = re.compile(r"\bQ(?:MessageBox|InputDialog|FileDialog|ColorDialog|FontDialog)::"
                        r"(?:warning|information|critical|question|about\w*|get\w+)\s*\(")


def strip_comment(line):
    at = line.find("//")
    return line if at < 0 else line[:at]


def offences(path, text):
    lines = text.split("\n")
    found = []
    inside_override = 0
    for number, raw in enumerate(lines, 1):
        line = strip_comment(raw)
        if DEFINITION.search(line):
            inside_override = 5 if "::exec" in line else 0
            continue
        inside_override = max(0, inside_override - 1)
        if READY_MADE.search(line):
            found.append((number, raw.strip()))
        for match in CALL.finditer(line):
            objekt, klasse = match.group(1), match.group(2)
            if klasse in MAIN_LOOP:
                continue
            if klasse == "QDialog" and inside_override:
                continue
            if objekt and number >= 2:
                before = strip_comment(lines[number - 2])
                if "singleShot(" in before and "&" + objekt + "," in before.replace(" ", "") \
                        and "QEventLoop::quit" in before:
                    continue
            found.append((number, raw.strip()))
    return found


# What names a file or folder other accounts share: the exchange folder and its log and receiving
# folders, the backup folder, the options and marker files, the polling stamp, the import's files.
SHARED = re.compile(r"\b(?:ExchangeVerzeichnis|AustauschVerzeichnis|Austausch|Empfangsverzeichnis|LogVerzeichnis|"
                    r"BackupVerzeichnis)\s*\(|\b(?:kStempelName|optionenDatei_|markerPfad_)\b|"
                    r"\.gf(?:temp|activ)\b|Torvale\.opt|RxDLL_")
# The readers of small files, whose paths their callers take from the shared folders.
SHARED_READERS = {"core/SmallTextFiles.cpp"}
FILE_OBJECT = re.compile(r"\bFile_klasse\s+(\w+)\s*[;{(]")


def function_bodies(lines):
    """(first, last) line index of each function body: from a "{" to a "}" at the line's start."""
    start = None
    for index, line in enumerate(lines):
        if line.startswith("{"):
            start = index
        elif line.startswith("}") and start is not None:
            yield start, index
            start = None


def shared_reads(path, text):
    lines = [strip_comment(line) for line in text.split("\n")]
    found = []
    for first, last in function_bodies(lines):
        body = "\n".join(lines[first:last + 1])
        if path not in SHARED_READERS and not SHARED.search(body):
            continue
        if "ReceivingScope_klasse" in body:
            continue
        for match in FILE_OBJECT.finditer(body):
            name = re.escape(match.group(1))
            reads = re.search(r"\b" + name + r"\s*\.\s*(?:Oeffnen\s*\(\s*(?:\)|\"r|nullptr)|RecordLesen|ZeileLesen|"
                              r"HeaderLesen|RecordAnzahl|ZeilenAnzahl)", body)
            quiet = re.search(r"\b" + name + r"\s*\.\s*FehlerAnzeigen\s*\(\s*\)\s*=\s*0\b", body)
            if reads and not quiet:
                found.append(first + body[:match.start()].count("\n") + 1)
    return found


MODULE = "receivers/framework/ReceiverModule.cpp"
EXPORT = re.compile(r"^\w+_EXPORT\b")
MODULE_CALL = re.compile(r"\bmodul\s*->\s*(\w+)\s*\(")


def body_of(text, name):
    """The body of ReceiverModul_class::name in the module's source, None when not defined."""
    match = re.search(r"\bReceiverModul_class::%s\s*\([^)]*\)[^{;]*\{" % re.escape(name), text)
    if not match:
        return None
    depth, at = 1, match.end()
    while at < len(text) and depth:
        depth += {"{": 1, "}": -1}.get(text[at], 0)
        at += 1
    return text[match.end():at]


def plugin_entries(files):
    """The module's members the plug-ins' exports enter by, without a receiving scope."""
    module = dict(files).get(MODULE, "")
    entries = {}
    for relative, text in files:
        if not relative.startswith("receivers/"):
            continue
        lines = text.split("\n")
        exported = False
        for number, raw in enumerate(lines, 1):
            line = strip_comment(raw)
            if EXPORT.match(line):
                exported = True
            elif line.startswith("}"):
                exported = False
            if exported:
                for match in MODULE_CALL.finditer(line):
                    entries.setdefault(match.group(1), "%s:%d" % (relative, number))
    if entries:
        entries.setdefault("InitInstance", MODULE)
    bad = []
    for name, where in sorted(entries.items()):
        body = body_of(module, name)
        if body is None or "ReceivingScope_klasse" not in body:
            bad.append("%s: the plug-in is entered by %s, which opens no receiving scope "
                       "(core/ReceivingScope.h)" % (where, name))
    return bad


def check(root):
    bad = []
    files = list(source_files(root))
    for relative, text in files:
        if relative == RUNNER:
            continue
        for number, line in offences(relative, text):
            bad.append("%s:%d: %s (a modal run goes through ui/ModalRun.h)" % (relative, number, line))
        for number in shared_reads(relative, text):
            bad.append("%s:%d: a read of a file of the shared folders may show a modal when it fails (set "
                       "FehlerAnzeigen() = 0 and tell it in a standing notice, or read inside a receiving "
                       "scope)" % (relative, number))
    return bad + plugin_entries(files)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return report(check(root))


if __name__ == "__main__":
    sys.exit(main())
