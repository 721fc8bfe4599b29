#!/usr/bin/env python3
"""A database that another program writes is shown, printed, exported and handed to the practice
link only through its runners (database/ProductDatabase.h, database/Database.h):

  * every exam of a product database is read through VelmorinDatenbank_klasse::ExamsLesen, which
    reads the entries and records of one moment of the pair and delivers an exam only under the
    entry (and the list row) it belongs to. So the exam file's own readers of raw exams
    (PHF_File_klasse::RohdatenLesen, RohblockErstellen) are called only in the format layer and in
    database/ProductRead.cpp.
  * every refusal of a change of a write-protected database (text 32002) goes through
    Datenbank_klasse::SchreibschutzMelden, which names the program that writes it and takes the
    notice back once it no longer holds. So the text's number stands only in database/Database.cpp.

This check fails on a call or a number elsewhere.

Usage: check_viewed_database.py [source root]   (exit 1 and a line per offence when one is found)
"""
import re
import sys

from source_tree import check_tree

READER = re.compile(r"(?:\.|->)\s*(RohdatenLesen|RohblockErstellen)\s*\(")
# The other formats' own readers of that name (the Octopus 101 file of its database).
OTHER_FORMAT = re.compile(r"\bOcto101Datei\s*(?:\.|->)\s*RohdatenLesen\s*\($")
READERS_ALLOWED = ("formats/", "database/ProductRead.cpp")
REFUSAL = re.compile(r"\b32002\b")
REFUSAL_ALLOWED = ("database/Database.cpp",)


def code_only(text):
    """The text without its comments and string literals (their lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def offences_in(rel, text):
    found = []
    code = code_only(text)
    if not rel.startswith(READERS_ALLOWED):
        for match in READER.finditer(code):
            line_start = code.rfind("\n", 0, match.start()) + 1
            if OTHER_FORMAT.search(code[line_start:match.end()]):
                continue
            number = code.count("\n", 0, match.start()) + 1
            found.append(f"{rel}:{number}: {match.group(1)} reads exams around the reader that checks "
                         "them against their entries: use VelmorinDatenbank_klasse::ExamsLesen")
    if not rel.startswith(REFUSAL_ALLOWED):
        for match in REFUSAL.finditer(code):
            number = code.count("\n", 0, match.start()) + 1
            found.append(f"{rel}:{number}: the refusal of a write-protected database (32002) told "
                         "around its runner: use Datenbank_klasse::SchreibschutzMelden")
    return found


def main():
    return check_tree(offences_in)


if __name__ == "__main__":
    sys.exit(main())
