#!/usr/bin/env python3
"""Fails when an object file of the program calls around the file layer or the modal runner.

The source checks (check_file_access.py, check_modal_runs.py, check_dialog_runs.py) read how the
code is spelled; a macro, a pointer to a member, a line break or a form they do not know goes
around them. This check reads what the compiled objects call: the undefined symbols of every
object of the program's libraries in the build tree (`nm -C --undefined-only`).

  * File access by a path (the C library's and POSIX calls, the file streams, QFile, QDir,
    QSaveFile, QTemporaryFile, QLockFile, QSettings on a file, QImage::save, QImageWriter,
    QPdfWriter, dlopen, readlink, popen, std::filesystem operations) only in platform/, apart
    from the reads of the program's own installed files that check_file_access.py allows.
  * A modal loop (QEventLoop::exec, QMenu::exec, QCoreApplication::processEvents,
    QProgressDialog, QDialog::open) only in the runner, ui/ModalRun.cpp.

    scripts/check_symbols.py BUILD_DIR [SOURCE_ROOT]
    scripts/check_symbols.py --nm-output FILE [SOURCE_ROOT]   (the cases of its test)

prints every offence as "library object: symbol (why)" and exits 1 if there is one.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_file_access import ALLOWED  # noqa: E402

FOLDERS = ["core", "ui", "visualfield", "formats", "receivers", "database", "drawing", "displays",
           "shell", "app", "agent"]

FILE_CALLS = ["open", "open64", "openat", "openat64", "openat2", "creat", "creat64", "fopen",
              "fopen64", "freopen", "freopen64", "rename", "renameat", "renameat2", "unlink",
              "unlinkat", "remove", "chmod", "fchmodat", "lchmod", "chown", "lchown", "stat",
              "stat64", "lstat", "lstat64", "fstatat", "fstatat64", "__xstat", "__lxstat",
              "mkdir", "mkdirat", "rmdir", "opendir", "link", "linkat", "symlink", "truncate",
              "truncate64", "access", "faccessat", "mkstemp", "mkstemp64", "mkdtemp", "realpath",
              "utime", "utimes", "utimensat", "dlopen", "readlink", "readlinkat", "popen",
              "system", "execv", "execvp", "execve"]
FILE_SYMBOL = re.compile(
    r"^(?:(?:" + "|".join(FILE_CALLS) + r")(?:@.*)?$"
    r"|QFile::|QDir::|QFileInfo::|QSaveFile::|QTemporaryFile::|QLockFile::|QDirIterator::"
    r"|QSettings::QSettings\(QString const&"
    r"|QImage::save\(|QPixmap::save\(|QImageWriter::QImageWriter\(|QPdfWriter::QPdfWriter\("
    r"|std::basic_[io]?fstream<|std::basic_filebuf<char, std::char_traits<char> >::open"
    r"|std::filesystem::(?:__cxx11::)?(?!path::)\w)")
# What std::filesystem offers without touching the file system.
FS_PURE = re.compile(r"^std::filesystem::(?:__cxx11::)?(?:path|absolute|temp_directory_path|"
                     r"filesystem_error|_Dir|directory_entry::_M_refresh)\b")
# QDialog::exec and QDialog::open are virtual: every dialog class's table names them, so the
# dialogs' runs stay with the source check; these are called only where they are used.
MODAL_SYMBOL = re.compile(r"^(?:QEventLoop::exec\(|QMenu::exec\(|QCoreApplication::processEvents\("
                          r"|QProgressDialog::QProgressDialog\()")
RUNNER = "ui/ModalRun.cpp"


def sources_named(root, library_folder, member):
    """The source files of `library_folder` an archive member ("Name.cpp.o") was built from."""
    name = member[:-2] if member.endswith(".o") else member
    found = []
    for folder, _, files in os.walk(os.path.join(root, library_folder)):
        if name in files:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return found or [os.path.join(library_folder, name)]


def offences(lines, root):
    """Lines of `nm -A -C --undefined-only` ("build/ui/libui.a:Name.cpp.o: U symbol")."""
    found = []
    for line in lines:
        match = re.match(r"^(.*?\.a)(?:\[|:)([^:\]]+)\]?:\s+(?:[0-9a-f]+\s+)?U\s+(.*)$", line)
        if not match:
            continue
        archive, member, symbol = match.groups()
        parts = [p for p in os.path.normpath(os.path.dirname(archive)).split(os.sep) if p]
        library_folder = next((p for p in reversed(parts) if p in FOLDERS + ["platform"]), None)
        if library_folder is None or library_folder == "platform":
            continue
        sources = sources_named(root, library_folder, member)
        if FILE_SYMBOL.search(symbol) and not FS_PURE.search(symbol):
            if not any(s in ALLOWED for s in sources):
                found.append(f"{os.path.basename(archive)} {member}: {symbol} (file access outside platform/)")
        if MODAL_SYMBOL.search(symbol) and RUNNER not in sources:
            found.append(f"{os.path.basename(archive)} {member}: {symbol} (a modal loop outside {RUNNER})")
    return found


def nm_lines(build):
    lines = []
    for folder, _, files in os.walk(build):
        relative = os.path.relpath(folder, build).split(os.sep)
        if relative[0] in ("tests", "testlib", "fakeplugin", "bench", "fuzz"):
            continue
        for name in sorted(files):
            if name.startswith("lib") and name.endswith(".a"):
                result = subprocess.run(["nm", "-A", "-C", "--undefined-only", os.path.join(folder, name)],
                                        capture_output=True, text=True)
                lines += result.stdout.splitlines()
    return lines


def main(argv):
    if len(argv) >= 3 and argv[1] == "--nm-output":
        with open(argv[2], encoding="utf-8") as f:
            lines = f.read().splitlines()
        root = argv[3] if len(argv) > 3 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    elif len(argv) >= 2:
        lines = nm_lines(argv[1])
        root = argv[2] if len(argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        if not lines:
            print(f"no objects found under {argv[1]}")
            return 1
    else:
        print(__doc__)
        return 2
    found = sorted(set(offences(lines, root)))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
