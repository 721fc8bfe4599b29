#!/usr/bin/env python3
"""Fails when code outside platform/ touches the file system by a path.

A clinic's database, backup and exchange folders are shared with the other accounts of its
group, and any of them can put a link at a name or a folder there. Only platform/ reaches names
below those folders without following a link at any component (platform/WorkFolders.h), so a
call that takes a path and touches the file system anywhere else could read, copy, change or
write a file of the user's elsewhere. This check fails on such calls in the program's sources:
open, fopen, the file streams, QFile, QDir, QFileInfo, rename, unlink, remove, chmod, stat,
mkdir and std::filesystem operations.

Reads of the program's own installed files (its language bundles, print scripts, pictures)
never lie in a shared folder; ALLOWED lists each by file and call, with the reason. Tests and
benchmarks are not checked.

    scripts/check_file_access.py [ROOT]

prints every offending line as "file:line: call (why)" and exits 1 if there is one.
"""
import os
import re
import sys

from source_tree import report, source_files

FOLDERS = ["core", "ui", "visualfield", "formats", "receivers", "database", "drawing", "displays",
           "shell", "app", "agent"]

# Free functions of the C library and POSIX that take a path.
POSIX_CALLS = ["open", "openat", "openat2", "creat", "fopen", "freopen", "rename", "renameat",
               "renameat2", "unlink", "unlinkat", "remove", "chmod", "fchmodat", "lchmod", "chown",
               "lchown", "stat", "lstat", "fstatat", "mkdir", "mkdirat", "rmdir", "opendir",
               "link", "linkat", "symlink", "truncate", "access", "faccessat", "mkstemp", "mkstemps",
               "mkdtemp", "realpath", "utime", "utimes", "utimensat"]
POSIX = re.compile(r"(?:^|[^\w.>:]|::|std::)(" + "|".join(POSIX_CALLS) + r")\s*\(")
# std::filesystem operations that look at or change the file system (path arithmetic, absolute
# and temp_directory_path do not).
FS_OPERATIONS = ["exists", "is_regular_file", "is_directory", "is_symlink", "is_empty", "status",
                 "symlink_status", "remove", "remove_all", "rename", "copy", "copy_file",
                 "copy_symlink", "create_directory", "create_directories", "create_hard_link",
                 "create_symlink", "permissions", "resize_file", "file_size", "last_write_time",
                 "directory_iterator", "recursive_directory_iterator", "read_symlink",
                 "canonical", "weakly_canonical", "current_path", "equivalent", "hard_link_count",
                 "space"]
FILESYSTEM = re.compile(r"\b(?:std::filesystem|fs)::(" + "|".join(FS_OPERATIONS) + r")\b")
QT_OR_STREAM = re.compile(r"\b(std::ifstream|std::ofstream|std::fstream|QFile|QDir|QFileInfo|QSaveFile|"
                          r"QTemporaryFile|QDirIterator|QLockFile)\b")
# std::remove of the algorithm (erase-remove) takes iterators, no path.
ALGORITHM_REMOVE = re.compile(r"std::remove\s*\([^;]*\.(?:begin|cbegin)\s*\(")

# file -> {call: reason}: reads of the program's own installed files, and what is no file access.
ALLOWED = {
    "ui/BundleFile.cpp": {"std::ifstream": "reads a language bundle of the program folder"},
    "ui/LanguageTexts.cpp": {"std::ifstream": "reads the texts of an installed language bundle"},
    "ui/ResourceManager.cpp": {"QFile": "reads an installed language bundle"},
    "ui/CommonWindow.cpp": {"QFile": "looks for an installed picture of the program folder"},
    "ui/WindowSupport.cpp": {"QFile": "looks for an installed picture of the program folder"},
    "ui/HelpWindow.cpp": {"QFileInfo": "takes the file name out of a help page's address; no access"},
    "app/demo/MakeDemoDatabase.cpp": {"*": "a build tool run on the build machine, not the program"},
    "app/SingleInstance.cpp": {"QDir": "makes a relative name absolute from the current folder; no access"},
}

# platform/'s file facility: every function of these headers that takes a path has a row in the
# planted-links table of WORK_FOLDER_TABLE (its name appears there), so that none is left out.
FILE_HEADERS = ["FileSystem.h", "FixedNameFile.h", "AtomicFile.h", "FreeName.h", "FileClaim.h",
                "FileShare.h", "StaleFiles.h", "WorkFolders.h"]
WORK_FOLDER_TABLE = "tests/platform/WorkFoldersTest.cpp"
PATH_PARAMETER = re.compile(r"const std::string&\s*(path|source|target|folder|temp)\b")
NO_ROW = {
    "Lock": "locks an open descriptor; the path only names it in a message",
    "OpenDescriptor": "opens the descriptor it is given; the path only names it",
    "Adopt": "takes over an open descriptor; the path only names it",
    "AddWorkFolder": "names a folder; touches nothing",
    "BelowWorkFolder": "the folder handle every row goes through",
    "TellLinkRefused": "writes the log line; touches nothing",
    "KeptFileName": "makes a name; touches nothing",
    "TellNotAFile": "writes the log line; touches nothing",
    "IsOwnScratchFolder": "looks at a folder this process made outside every work folder, never through a link",
}


def functions_without_row(root):
    """Functions of platform/'s file headers that take a path and have no row in the table."""
    try:
        with open(os.path.join(root, WORK_FOLDER_TABLE), encoding="utf-8") as table:
            rows = table.read()
    except OSError:
        return []
    missing = []
    for header in FILE_HEADERS:
        try:
            with open(os.path.join(root, "platform", header), encoding="utf-8") as source:
                text = re.sub(r"//[^\n]*", "", source.read())
        except OSError:
            continue
        for match in re.finditer(r"\b([A-Za-z_]\w*)\s*\(([^;{)]*)\)", text):
            name = match.group(1)
            if not PATH_PARAMETER.search(match.group(2)) or name in NO_ROW or name == "void":
                continue
            if not re.search(r"\b" + re.escape(name) + r"\s*\(", rows):
                missing.append(f"platform/{header}: {name} (takes a path and has no row in {WORK_FOLDER_TABLE})")
    return missing


def strip_comment(line):
    """The line without a // comment and without string literals."""
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    cut = line.find("//")
    return line if cut < 0 else line[:cut]


def offences(relative, text):
    """(line number, call, why) of every path-taking file-system call in one source."""
    found = []
    allowed = ALLOWED.get(relative, {})
    in_block_comment = False
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw
        if in_block_comment:
            end = line.find("*/")
            if end < 0:
                continue
            line = line[end + 2:]
            in_block_comment = False
        start = line.find("/*")
        if start >= 0 and line.find("*/", start) < 0:
            line = line[:start]
            in_block_comment = True
        line = strip_comment(line)
        if line.lstrip().startswith("#"):
            continue
        calls = []
        for match in POSIX.finditer(line):
            if match.group(1) == "remove" and ALGORITHM_REMOVE.search(line):
                continue
            calls.append(match.group(1))
        calls += [m.group(1) for m in FILESYSTEM.finditer(line)]
        calls += [m.group(1) for m in QT_OR_STREAM.finditer(line)]
        for call in calls:
            if "*" in allowed or call in allowed:
                continue
            found.append((number, call, "a file-system call by path outside platform/"))
    return found


def check(root):
    problems = []
    for relative, text in source_files(root, folders=FOLDERS):
        for number, call, why in offences(relative, text):
            problems.append(f"{relative}:{number}: {call} ({why}; use platform/)")
    return problems + functions_without_row(root)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return report(check(root))


if __name__ == "__main__":
    sys.exit(main())
