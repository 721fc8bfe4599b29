#!/usr/bin/env python3
"""A program that does not hold a database's writer claim changes nothing of the pair: no exam,
entry, journal or copy of a viewer, of a writer whose claim was taken over, or of an opener whose
claim was taken during its open lands in a pair another program writes, and none of them removes
or rebuilds its directory. So every call that changes a file of a pair or what beside it decides
its state passes one gate that confirms the claim on the share right before the call
(formats/PairGate.h):

  * in the files that work on a pair (formats/PairJournal.cpp, formats/Ph[df]*.cpp,
    database/Product*.cpp) no file is written, cut, made, removed, moved, copied over or opened for
    writing but through paartor:: (or the record and whole-file operations of the pair's file
    objects, which ask the gate themselves). A call on a file that is no part of a pair (a
    temporary copy of a Save As before it is put in place) says so on its line or the line before
    with a comment "not the pair's: <why>";
  * in core/File.cpp and core/SystemFiles.cpp every write, cut, create, removal and rename of the
    object's own file is preceded by its gate (AenderungFreigeben()) with no other such call
    between them;
  * the exam file and the directory objects (formats/PhfFile.cpp, formats/PhdFile.cpp) answer
    that gate through paartor::Offen;
  * in formats/PairGate.cpp every call is preceded by the claim's confirmation (Offen).

Usage: check_pair_gate.py [source root]   (exit 1 and a line per offence when one is found)
"""
import re
import sys

from source_tree import check_tree

GATE_FILE = "formats/PairGate.cpp"
PAIR_FILES = re.compile(r"^(formats/PairJournal\.cpp|formats/Ph[df]\w*\.cpp|database/Product\w*\.cpp)$")
RAW = re.compile(
    r"->\s*(?:Write|SetLength)\s*\(|\.\s*(?:Write|Unlink)\s*\(|"
    r"(?<!paartor::)(?<!\w)(?:platform::(?:calls::)?|formats::|::)?(?:Pwrite|Ftruncate|CreateNewFile|RemoveTempFile|"
    r"RemoveFile|MoveToFreeName|MoveWrittenToFreeName|RenameIfFree|RenameIntoPlace|RenameOver|OpenFixedName|"
    r"CopyAsNewFile|CopyFileInto|WriteAllTo|MarkeEntfernen|MarkeSchreiben|pwrite|ftruncate|unlink|rename)\s*\(|"
    r"\bO_RDWR\b|\bO_WRONLY\b")
MARK = "not the pair's:"

CORE_FILES = ("core/File.cpp", "core/SystemFiles.cpp")
CORE_CALL = re.compile(r"datei_->(?:Write|SetLength)\s*\(|\b(?:RemoveFile|RenameOver)\s*\(\s*PfadAufDisk\(\)|"
                       r"\bOpenFixedName\s*\(")
CORE_GATE = re.compile(r"\bAenderungFreigeben\s*\(\s*\)")
FUNCTION_START = re.compile(r"^[A-Za-z][\w:<>*& ]*\b~?\w+\s*\(", re.M)

OBJECT_FILES = {"formats/PhfFile.cpp": "PHF_File_klasse", "formats/PhdFile.cpp": "PHD_File_klasse"}

GATE_CALL = re.compile(r"(?:->|\.)\s*(?:Write|SetLength|Open)\s*\(|\bplatform::(?:calls::)?(?:Pwrite|Ftruncate|"
                       r"CreateNewFile|OpenFixedName|WriteAllTo|RemoveTempFile|MoveToFreeName|CopyAsNewFile|"
                       r"RenameIntoPlace|RenameIfFree)\s*\(|\bformats::MarkeEntfernen\s*\(")
GATE_CONFIRM = re.compile(r"\bOffen\s*\(\s*paar\s*\)")


def code_only(text):
    """The text without its comments and string literals (their lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def line_of(code, position):
    return code.count("\n", 0, position) + 1


def marked(lines, number):
    """Whether the line or the one before says the call is on no file of a pair."""
    return any(MARK in lines[n - 1] for n in (number, number - 1) if 0 < n <= len(lines))


def ordered(code, calls, gate):
    """Positions of calls not preceded by the gate since the function began or the last call."""
    events = [(m.start(), "start") for m in FUNCTION_START.finditer(code)]
    events += [(m.start(), "call") for m in calls.finditer(code)]
    events += [(m.start(), "gate") for m in gate.finditer(code)]
    open_gate = False
    bad = []
    for position, kind in sorted(events):
        if kind == "start":
            open_gate = False
        elif kind == "gate":
            open_gate = True
        else:
            if not open_gate:
                bad.append(position)
            open_gate = False
    return bad


def offences_in(rel, text):
    found = []
    code = code_only(text)
    if PAIR_FILES.match(rel):
        lines = text.split("\n")
        for match in RAW.finditer(code):
            number = line_of(code, match.start())
            if marked(lines, number):
                continue
            found.append(f"{rel}:{number}: a file changed around the pair's gate ({match.group(0).strip()}): "
                         "go through paartor:: (formats/PairGate.h), which confirms the writer claim right "
                         "before the call")
    if rel in CORE_FILES:
        for position in ordered(code, CORE_CALL, CORE_GATE):
            found.append(f"{rel}:{line_of(code, position)}: a change of the object's file without its gate "
                         "right before it: call AenderungFreigeben() first")
    if rel in OBJECT_FILES:
        body = re.search(OBJECT_FILES[rel] + r"::AenderungFreigeben\s*\(\s*\)\s*\{(.*?)\n\}", code, re.S)
        if not body or "paartor::Offen(" not in body.group(1):
            found.append(f"{rel}: {OBJECT_FILES[rel]} must answer its gate (AenderungFreigeben) through "
                         "paartor::Offen")
    if rel == GATE_FILE:
        for position in ordered(code, GATE_CALL, GATE_CONFIRM):
            found.append(f"{rel}:{line_of(code, position)}: a call of the gate without the claim confirmed "
                         "right before it (Offen(paar))")
    return found


def main():
    return check_tree(offences_in)


if __name__ == "__main__":
    sys.exit(main())
