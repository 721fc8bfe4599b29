#!/usr/bin/env python3
"""The file-access check finds path-taking file-system calls outside platform/ and passes the rest."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_file_access.py")

# (file, line of code, refused)
CASES = [
    ("core/A.cpp", "::rename(a.c_str(), b.c_str());", True),
    ("core/A.cpp", "std::rename(a.c_str(), b.c_str());", True),
    ("database/A.cpp", "int fd = ::open(p.c_str(), O_RDONLY);", True),
    ("database/A.cpp", "FILE* f = fopen(p, \"rb\");", True),
    ("app/A.cpp", "if (fs::exists(p, e)) {}", True),
    ("app/A.cpp", "std::filesystem::copy_file(a, b);", True),
    ("formats/A.cpp", "std::ifstream in(path);", True),
    ("receivers/hfa/A.cpp", "QFile file(name);", True),
    ("shell/A.cpp", "QDir(folder).removeRecursively();", True),
    ("core/A.cpp", "::chmod(p.c_str(), 0644);", True),
    ("core/A.cpp", "if (::lstat(p.c_str(), &info) == 0) {}", True),
    ("core/A.cpp", "unlink(p.c_str());", True),
    ("database/A.cpp", "if (!::mkdtemp(folder.data())) {}", True),
    ("database/A.cpp", "return ::access(p.c_str(), R_OK) == 0;", True),
    # no file access
    ("core/A.cpp", "v.erase(std::remove(v.begin(), v.end(), x), v.end());", False),
    ("core/A.cpp", "datei.open();", False),
    ("core/A.cpp", "port->open(3);", False),
    ("core/A.cpp", "struct stat info {};", False),
    ("core/A.cpp", "const auto p = std::filesystem::path(x).stem();", False),
    ("core/A.cpp", "// ::rename(a, b) in a comment", False),
    ("core/A.cpp", "text = \"fopen(x)\";", False),
    ("platform/A.cpp", "::rename(a.c_str(), b.c_str());", False),  # the one place that may
    ("tests/core/ATest.cpp", "::symlink(a, b);", False),  # tests are not checked
    ("ui/BundleFile.cpp", "std::ifstream in(path);", False),  # an installed bundle, listed
]


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


class FileAccessCheck(unittest.TestCase):
    def test_each_line_alone(self):
        for source, line, refused in CASES:
            with self.subTest(source=source, line=line), tempfile.TemporaryDirectory() as root:
                path = os.path.join(root, source)
                os.makedirs(os.path.dirname(path))
                with open(path, "w") as out:
                    out.write("void f()\n{\n    " + line + "\n}\n")
                result = run_check(root)
                self.assertEqual(result.returncode != 0, refused, result.stdout)
                if refused:
                    self.assertIn(source + ":3:", result.stdout)

    def test_the_sources_pass(self):
        root = os.path.join(os.path.dirname(SCRIPT), "..")
        result = run_check(root)
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
