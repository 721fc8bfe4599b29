#!/usr/bin/env python3
"""Every call of platform/'s file facility that opens a name or changes the file system goes
through the wrappers of platform/FileFaults.h (`calls::`), so that the tests that make a clinic's
troubles (a full disk, a share gone, removals refused) reach each one. This check fails on such a
system call made directly in the files of the facility.

A named pipe, a device or a socket another account puts into a shared folder never holds the
program in an open: every open of a name that may find one goes through BelowWorkFolder::Open
(platform/WorkFolders.cpp), which refuses what is no plain file without waiting. So the check also
fails on a wrapped open (calls::Open, Openat, Openat2) outside WorkFolders.cpp, unless the call
asks for a folder (O_DIRECTORY, O_PATH) or makes its own file (O_TMPFILE, or O_CREAT with O_EXCL).

Usage: check_file_calls.py [source root]   (exit 1 and a line per offence when one is found)
"""
import pathlib
import re
import sys

from source_tree import report

FILES = ["AtomicFile.cpp", "FileClaim.cpp", "FileShare.cpp", "FileSystem.cpp", "FixedNameFile.cpp", "ShareClaim.cpp",
         "FreeName.cpp", "StaleFiles.cpp", "WorkFolders.cpp", "FileSystemKinds.cpp"]
CALLS = ["open", "openat", "mkdir", "mkdirat", "unlink", "unlinkat", "rmdir", "rename", "renameat",
         "renameat2", "link", "linkat", "chmod", "fchmod", "fchmodat", "write", "pwrite", "ftruncate",
         "truncate", "fsync", "fdatasync", "creat"]
# A bare or global call; a member call (.x, ->x), a wrapper (calls::x) or another name (xyz_open) is not one.
RAW = re.compile(r"(?<![\w.>:])(?:::)?(" + "|".join(CALLS) + r")\s*\(")
OPENAT2 = re.compile(r"\bsyscall\s*\(\s*SYS_openat2\b")
WRAPPED_OPEN = re.compile(r"\bcalls::(Open|Openat|Openat2)\s*\(")
# The one place where a name in a shared folder is opened.
OPENS_NAMES = "WorkFolders.cpp"


def arguments(code, start):
    """The text from `start` (just after an opening parenthesis) to its closing one."""
    depth = 1
    for end in range(start, len(code)):
        if code[end] == "(":
            depth += 1
        elif code[end] == ")":
            depth -= 1
            if depth == 0:
                return code[start:end]
    return code[start:]


def opens_no_file(args):
    """Whether the open's flags ask for a folder or make a file of the caller's own."""
    flags = set(re.findall(r"\bO_[A-Z]+\b", args))
    return bool(flags & {"O_DIRECTORY", "O_PATH", "O_TMPFILE"}) or {"O_CREAT", "O_EXCL"} <= flags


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
    if not rel.endswith("/" + OPENS_NAMES):
        code = code_only(text)
        for match in WRAPPED_OPEN.finditer(code):
            if opens_no_file(arguments(code, match.end())):
                continue
            number = code.count("\n", 0, match.start()) + 1
            found.append(f"{rel}:{number}: {match.group(1)} opens a name around BelowWorkFolder::Open, "
                         "which alone refuses a named pipe, a device or a socket without waiting")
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
