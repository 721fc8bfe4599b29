#!/usr/bin/env python3
"""Only the holder of a database's writer claim writes the database (platform/ShareClaim.h): of all
the programs on all the clinic's computers, the one whose product database (database/ProductDatabase.cpp)
took the claim "<base>.phd.writer" when it opened the database. So the exam and directory files of a
database (PHF_File_klasse, PHD_File_klasse) are opened for writing only there and in the format
layer that implements them; anywhere else such an object is read-only: the file that makes one also
sets it so (NurLesenSetzen(1)) before it opens it. This check fails on an object made elsewhere
without that, and on one made with new (whose use cannot be followed here).

Usage: check_database_writer.py [source root]   (exit 1 and a line per offence when one is found)
"""
import re
import sys

from source_tree import check_tree

# The one runner of the claim, and the files that implement the two formats.
ALLOWED = ("formats/", "database/ProductDatabase.h", "database/ProductDatabase.cpp")
OBJECT = re.compile(r"\b(PHF_File_klasse|PHD_File_klasse)\s+(\w+)\s*[({]")
MADE_NEW = re.compile(r"\bnew\s+(PHF_File_klasse|PHD_File_klasse)\b")


def code_only(text):
    """The text without its comments and string literals (their lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def offences_in(rel, text):
    if rel.startswith(ALLOWED):
        return []
    found = []
    code = code_only(text)
    for match in OBJECT.finditer(code):
        name = match.group(2)
        rest = code[match.end():]
        opened = re.search(r"\b" + re.escape(name) + r"\s*\.\s*(Oeffnen|Neu)\s*\(", rest)
        read_only = re.search(r"\b" + re.escape(name) + r"\s*\.\s*NurLesenSetzen\s*\(\s*1\s*\)", rest)
        if read_only and (not opened or read_only.start() < opened.start()):
            continue
        number = code.count("\n", 0, match.start()) + 1
        found.append(f"{rel}:{number}: {match.group(1)} {name} may write a database without its writer "
                     "claim: set it read-only (NurLesenSetzen(1)) before it is opened, or open the "
                     "database through VelmorinDatenbank_klasse")
    for match in MADE_NEW.finditer(code):
        number = code.count("\n", 0, match.start()) + 1
        found.append(f"{rel}:{number}: {match.group(1)} made with new outside the database's own files")
    return found


def main():
    return check_tree(offences_in)


if __name__ == "__main__":
    sys.exit(main())
