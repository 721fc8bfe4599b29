#!/usr/bin/env python3
"""The viewed-database check finds exams read around ExamsLesen and the write-protected refusal told
around SchreibschutzMelden, and passes the runners, the format layer and the other format's reader."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_viewed_database.py")

# (file, its code, refused)
CASES = [
    ("database/ProductList.cpp", "void f() { PhfDatei.RohdatenLesen(auswahl, &t, nullptr); }", True),
    ("app/Export.cpp", "void f() { db->PhfDatei.RohblockErstellen(p); }", True),
    ("shell/MenuCommands.cpp", "void f() { MessageKleinerDialog_class::Warning(32002, \"\", 0, \"\", 0, 0); }", True),
    ("database/TestListWindow.cpp", "constexpr int kText = 32002;", True),
    ("database/ProductRead.cpp", "void f() { PhfDatei.RohblockErstellen(p); }", False),
    ("formats/PhfFile.cpp", "int f() { return RohdatenLesen(a, b, c); x.RohdatenLesen(a, b, c); }", False),
    ("database/Octo101Database.cpp", "int f() { return Octo101Datei.RohdatenLesen(*a, p); }", False),
    ("database/Database.cpp", "constexpr int kSchreibschutzText = 32002;", False),
    ("app/Other.cpp", "// PhfDatei.RohdatenLesen(a, b, c); 32002\nvoid f() {}", False),
]


class ViewedDatabaseCheck(unittest.TestCase):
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
