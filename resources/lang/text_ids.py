#!/usr/bin/env python3
"""The language text ids the program's sources use, as the list text-ids.txt beside this script.

    text_ids.py --write   rewrites the list from the sources
    text_ids.py --check   exits with 1 (and says what differs) when the list is not current

Both bundles must hold a text for every id of the list; the bundle test checks that, and it
runs --check, so a new id fails the tests until the list is rewritten and both bundles carry
the text.

An id is found where the sources name it in one of these forms (C++ sources and headers and
Qt Designer forms of every source folder; tests, build folders and resources are not read):
- a number as the text id of a call: LoadText(123), MeldungAnzeigen(123, ...),
  MessageDialog_class::Warning(123, ...) and the other statics of both message-dialog builds
  (Information, InformationTimed, Warning, Question and the standing InformationStanding and
  WarningStanding: the first argument; Choice: the second), and core's
  MessageService_class::ShowInformation, ShowWarning, ShowWarningStanding and Ask (the second
  argument);
- a named constant of a text: "constexpr int kSomethingText = 123;" whose name ends in Text,
  Title or Titel, or begins with kText, kTitle, kTitel, kMeldung, kInfo, kFrage or kHinweis
  followed by a capital (names of measures such as kTextWidth or kMeldungGroesse are not ids);
- any number in the code of a line that ends with the comment "// text id" or "// text ids"
  (for tables and other places the forms above do not catch);
- a placeholder "@123" as a text of a Qt Designer form (*.ui).
Ids that code computes (a first id plus a code, tables of strategies and display types, the
file-error kinds) are checked by the bundle test through the functions themselves.
"""
import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIST = os.path.join(HERE, "text-ids.txt")
SKIPPED_FOLDERS = {"tests", "resources", "docs", "scripts", ".git", ".cache", ".ci"}

DIALOG = r"\b(?:MessageDialog_class|MessageKleinerDialog_class)::"
CALLS = [
    re.compile(r"\bLoadText\(\s*(\d+)\s*\)"),
    re.compile(r"\bMeldungAnzeigen\(\s*(\d+)\s*,"),
    re.compile(DIALOG + r"(?:Information|InformationTimed|Warning|Question|InformationStanding|WarningStanding)\(\s*(\d+)\s*,"),
    re.compile(DIALOG + r"Choice\(\s*[^,()]+,\s*(\d+)\s*,"),
    re.compile(r"\bMessageService_class::(?:ShowInformation|ShowWarning|ShowWarningStanding|Ask)\(\s*[^,()]+,\s*(\d+)\s*,"),
]
CONSTANT = re.compile(
    r"\bconstexpr\s+(?:int|int32_t|int16_t|uint16_t|unsigned(?:\s+short)?)\s+(k\w+)\s*=\s*(\d+)\s*;")
TEXT_NAME = re.compile(r"^k(?:\w*(?:Text|Title|Titel)|(?:Text|Title|Titel|Meldung|Info|Frage|Hinweis)[A-Z0-9]\w*)$")
MEASURE = re.compile(r"(?:Width|Breite|Offset|Size|Groesse|Length|Laenge|Count|Anzahl|Max|Hoechstens)$")
MARKED = re.compile(r"^(.*?)//\s*text ids?\s*$", re.IGNORECASE)
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
PLACEHOLDER = re.compile(r"<string[^>]*>@(\d+)</string>")


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative == ".":
            subfolders[:] = sorted(s for s in subfolders
                                   if s not in SKIPPED_FOLDERS and not s.startswith("build"))
        else:
            subfolders.sort()
        for name in sorted(files):
            if name.endswith((".cpp", ".h", ".ui")):
                yield os.path.join(folder, name)


def code_part(line):
    """The line without a trailing // comment (good enough for these sources)."""
    at = line.find("//")
    return line if at < 0 else line[:at]


def ids_of(text, is_form):
    found = set()
    if is_form:
        found.update(int(n) for n in PLACEHOLDER.findall(text))
        return found
    for pattern in CALLS:
        found.update(int(n) for n in pattern.findall(text))
    for name, value in CONSTANT.findall(text):
        if TEXT_NAME.match(name) and not MEASURE.search(name):
            found.add(int(value))
    for line in text.splitlines():
        marked = MARKED.match(line)
        if marked:
            found.update(int(n) for n in NUMBER.findall(code_part(marked.group(1))))
    found.discard(0)  # 0 is "no text" everywhere
    return found


def collect(root):
    users = {}
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for text_id in ids_of(text, path.endswith(".ui")):
            users.setdefault(text_id, []).append(os.path.relpath(path, root).replace(os.sep, "/"))
    return users


def render(users):
    lines = [
        "# Language text ids the sources use (id, then the files that use it). Written by",
        "# text_ids.py --write; both bundles carry a text for each.",
    ]
    for text_id in sorted(users):
        lines.append(f"{text_id}\t{' '.join(users[text_id])}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--write", action="store_true", help="rewrite the list from the sources")
    mode.add_argument("--check", action="store_true", help="fail when the list is not current")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)),
                        help="the project folder (default: two folders above this script)")
    parser.add_argument("--list", default=LIST, help="the list file")
    args = parser.parse_args()

    wanted = render(collect(args.root))
    if args.write:
        with open(args.list, "w", encoding="utf-8", newline="\n") as f:
            f.write(wanted)
        return 0
    try:
        with open(args.list, encoding="utf-8") as f:
            current = f.read()
    except OSError as error:
        print(f"cannot read {args.list}: {error}", file=sys.stderr)
        return 1
    if current == wanted:
        return 0
    old = {line.split("\t")[0] for line in current.splitlines() if line and not line.startswith("#")}
    new = {line.split("\t")[0] for line in wanted.splitlines() if line and not line.startswith("#")}
    print(f"{args.list} is not current; run resources/lang/text_ids.py --write", file=sys.stderr)
    if new - old:
        print("  ids the sources use and the list lacks: " + " ".join(sorted(new - old, key=int)),
              file=sys.stderr)
    if old - new:
        print("  ids the list holds and no source uses: " + " ".join(sorted(old - new, key=int)),
              file=sys.stderr)
    if new == old:
        print("  the same ids, other files", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
