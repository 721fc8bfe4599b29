#!/usr/bin/env python3
"""The database-writer check finds an exam or directory file object made outside the database's own
files that is opened without being set read-only first, or made with new, and passes read-only
objects, the format layer and the product database itself."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_database_writer.py")

# (file, its code, refused)
CASES = [
    ("app/LinkEvents.cpp", "void f() { PHD_File_klasse v(nullptr); v.Oeffnen(n); }", True),
    ("app/Other.cpp", "void f() { PHF_File_klasse e{nullptr};\n e.Neu(n, 0); e.NurLesenSetzen(1); }", True),
    ("shell/Menu.cpp", "void f() { PHF_File_klasse e(nullptr); e.NurLesenSetzen(0); e.Oeffnen(n); }", True),
    ("displays/View.cpp", "void f() { auto* p = new PHF_File_klasse(nullptr); }", True),
    ("app/DatabaseWindows.cpp", "void f() { PHF_File_klasse e(nullptr);\n e.NurLesenSetzen(1);\n e.Oeffnen(n); }", False),
    ("app/Other.cpp", "// PHF_File_klasse e(nullptr); e.Oeffnen(n);\nvoid f() {}", False),
    ("formats/PhdSort.cpp", "void f() { PHD_File_klasse d(nullptr); d.Neu(n, 0, 0, 0); }", False),
    ("database/ProductDatabase.h", "struct D { PHF_File_klasse PhfDatei{this}; };", False),
]


class DatabaseWriterCheck(unittest.TestCase):
    def test_cases(self):
        for path, code, refused in CASES:
            with self.subTest(path=path, code=code), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w") as f:
                    f.write(code + "\n")
                result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)

    def test_the_tree_passes(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
