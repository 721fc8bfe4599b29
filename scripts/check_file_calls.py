#!/usr/bin/env python3
"""Every call of platform/'s file facility that opens a name or changes the file system goes
through the wrappers of platform/FileFaults.h (`calls::`), so that the tests that make a clinic's
troubles (a full disk, a share gone, removals refused) reach each one. This check fails on such a
system call made directly in the files of the facility.

Usage: check_file_calls.py [source root]   (exit 1 and a line per offence when one is found)
"""
import pathlib
import re
import sys

from source_tree import report

FILES = ["AtomicFile.cpp", "FileClaim.cpp", "FileShare.cpp", "FileSystem.cpp", "FixedNameFile.cpp",
         "FreeName.cpp", "StaleFiles.cpp", "WorkFolders.cpp", "FileSystemKinds.cpp"]
CALLS = ["open", "openat", "mkdir", "mkdirat", "unlink", "unlinkat", "rmdir", "rename", "renameat",
         "renameat2", "link", "linkat", "chmod", "fchmod", "fchmodat", "write", "pwrite", "ftruncate",
         "truncate", "fsync", "fdatasync", "creat"]
# A bare or global call; a member call (.x, ->x), a wrapper (calls::x) or another name (xyz_open) is not one.
RAW = re.compile(r"(?<![\w.>:])(?:::)?(" + "|".join(CALLS) + r")\s*\(")
OPENAT2 = re.compile(r"\bsyscall\s*\(\s*SYS_openat2\b")


def code_only(text):
    """The text without its comments and string literals (their lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def offences_in(rel, text):
    found = []
    for number, line in enumerate(code_only(text).splitlines(), 1):
        for match in RAW.finditer(line):
            # A declaration or definition of a function of the same name is no call.
            before = line[:match.start()].rstrip()
            if re.search(r"\b(int|bool|void|ssize_t|long|auto)$", before):
                continue
            found.append(f"{rel}:{number}: {match.group(1)} called around platform/FileFaults.h (use calls::)")
        if OPENAT2.search(line):
            found.append(f"{rel}:{number}: openat2 called around platform/FileFaults.h (use calls::Openat2)")
    return found


def offences(root):
    found = []
    for name in FILES:
        path = root / "platform" / name
        if path.is_file():
            found += offences_in(f"platform/{name}", path.read_text(errors="replace"))
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    return report(offences(root))


if __name__ == "__main__":
    sys.exit(main())
