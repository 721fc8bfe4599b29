#!/usr/bin/env python3
"""The file-call check finds a system call of the file facility made around the wrappers of
platform/FileFaults.h, or a name opened around BelowWorkFolder::Open, and passes the wrappers, member calls,
other names, declarations, comments and files outside the facility."""
import os
import unittest

import source_check_cases

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_file_calls.py")

# (file, its code, refused)
CASES = [
    ("platform/AtomicFile.cpp", "bool f(int d) { return ::renameat(d, \"a\", d, \"b\") == 0; }", True),
    ("platform/FreeName.cpp", "bool f(int d) { return renameat2(d, a, d, b, 0) == 0; }", True),
    ("platform/FileSystem.cpp", "bool f(int d) { return ::unlinkat(d, n, 0) == 0; }", True),
    ("platform/FixedNameFile.cpp", "ssize_t f(int fd) { return ::write(fd, b, n); }", True),
    ("platform/FileShare.cpp", "int f(int fd) { return fsync(fd); }", True),
    ("platform/WorkFolders.cpp", "long f(int a) { return ::syscall(SYS_openat2, a, r, &h, sizeof h); }", True),
    ("platform/WorkFolders.cpp", "int f(int a) { return ::openat(a, n, O_PATH); }", True),
    ("platform/AtomicFile.cpp", "bool f(int d) { return calls::Renameat(d, a, d, b) == 0; }", False),
    ("platform/FileShare.cpp", "int f() { return file_->write(b, n) + stream.open(p); }", False),
    ("platform/FileSystem.cpp", "// ::unlinkat( is not called here\nint f() { return g(\"open(\"); }", False),
    ("platform/FileSystem.cpp", "int f() { return fd_open(p) + xfsync(3); }", False),
    ("platform/ErrorOutput.cpp", "void f() { ::write(2, b, n); }", False),
    ("platform/FileFaults.cpp", "int f(int fd) { return ::fsync(fd); }", False),
    # A name opened around BelowWorkFolder::Open could wait on a named pipe another account put there.
    ("platform/FileShare.cpp", "int f(int d) { return calls::Openat(d, n, O_RDONLY | O_CLOEXEC); }", True),
    ("platform/AtomicFile.cpp", "int f() {\n  return calls::Open(p,\n    O_WRONLY | O_NOFOLLOW);\n}", True),
    ("platform/FileSystem.cpp", "int f(int d) { return calls::Openat(d, g(x), O_RDONLY | O_CREAT); }", True),
    ("platform/FileSystem.cpp", "int f(int d) { return calls::Openat(d, n, O_RDONLY | O_DIRECTORY); }", False),
    ("platform/FreeName.cpp", "int f(int d) { return calls::Openat(d, \".\", O_TMPFILE | O_RDWR, m); }", False),
    ("platform/FileSystemKinds.cpp", "int f(int d) { return calls::Openat(d, n, O_CREAT | O_EXCL, 0600); }", False),
    ("platform/WorkFolders.cpp", "int f(int d) { return calls::Openat(d, n, O_RDONLY); }", False),
]


class FileCallsCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
