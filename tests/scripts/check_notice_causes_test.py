#!/usr/bin/env python3
"""The notice-cause check finds a cause told that no code ends, and passes causes ended in another
file (by the function that names them) or in the same file (by a local name), the scope of news of
its own, and causes named only in comments."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check_notice_causes.py")

# (files and their code, refused)
CASES = [
    ({"database/A.cpp": "void f() { NoticeCause_class::Tell(PaarUrsache(b), 0, t); }"}, True),
    ({"database/A.cpp": "void f() { NoticeCause_class::Tell(PaarUrsache(b), 0, t); }",
      "app/B.cpp": "void g() { NoticeCause_class::Gone(X::PaarUrsache(d->basis)); }"}, False),
    ({"app/A.cpp": "void f() { const NoticeCause_class::Scope scope(ursache);\n open(); }"}, True),
    ({"app/A.cpp": "void f() { NoticeCause_class::Scope scope(ursache);\n if (open())\n"
                   "  NoticeCause_class::Gone(ursache); }"}, False),
    # A local name ends only its own file's cause.
    ({"app/A.cpp": "void f() { NoticeCause_class::Tell(ursache, 0, t); }",
      "app/B.cpp": "void g() { NoticeCause_class::Gone(ursache); }"}, True),
    ({"database/A.cpp": "void f() { const NoticeCause_class::Scope eigene(\"\");\n Warn(); }"}, False),
    ({"database/A.cpp": "// NoticeCause_class::Tell(PaarUrsache(b), 0, t) tells it\nvoid f() {}"}, False),
    ({"app/A.cpp": "void f() { NoticeCause_class::Tell(\"share: \" + p, 0, t); }"}, True),
    ({"app/A.cpp": "void f() { NoticeCause_class::Tell(\"share: \" + p, 0, t); }\n"
                   "void g() { NoticeCause_class::Gone(\"share: \" + p); }"}, False),
]


class NoticeCauseCheck(unittest.TestCase):
    def test_cases(self):
        for files, refused in CASES:
            with self.subTest(files=files), tempfile.TemporaryDirectory() as root:
                for path, code in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w") as f:
                        f.write(code + "\n")
                result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
