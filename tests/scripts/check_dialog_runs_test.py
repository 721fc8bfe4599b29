#!/usr/bin/env python3
"""The dialog-run check finds every modal run outside the runner and passes the others."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_dialog_runs.py")

# (file, source, refused)
CASES = [
    ("database/A.cpp", "void f(QDialog& d) { d.exec(); }", True),
    ("shell/A.cpp", "void f(QMenu* m) { m->exec(QPoint(1, 2)); }", True),
    ("database/A.cpp", "int D::DoModal()\n{\n    return exec();\n}", True),
    ("shell/A.cpp", "int D::Pick()\n{\n    if (exec() != QDialog::Accepted)\n        return 0;\n}", True),
    ("app/A.cpp", "void f() { QMessageBox::question(nullptr, a, b); }", True),
    ("agent/A.cpp", "void f() { QFileDialog::getSaveFileName(nullptr); }", True),
    ("drawing/A.cpp", "void f() { QInputDialog::getText(nullptr, a, b); }", True),
    ("displays/A.cpp", "QAction* f() { return QMenu::exec(list, pos); }", True),
    ("receivers/hfa/A.cpp", "void f() { QMessageBox box; box.exec(); }", True),
    ("ui/A.cpp", "int f()\n{\n    return QDialog::exec();\n}", True),
    ("ui/DialogRun.cpp", "int f(QDialog& d) { return d.exec(); }", False),  # the runner itself
    ("app/A.cpp", "void f()\n{\n    QEventLoop loop;\n    loop.exec();\n}", False),
    ("app/main/A.cpp", "int main() { return QApplication::exec(); }", False),
    ("bench/A.cpp", "int f() { return sqlite3_exec(db, s, 0, 0, 0); }", False),
    ("database/A.cpp", "// the dialog's exec() runs through the runner", False),
    ("database/A.cpp", 'const char* t = "exec()";', False),
    ("displays/A.h", "class Z : public QDialog {\n    int exec() override;\n};", False),
    ("displays/A.cpp", "int Z::exec()\n{\n    Init();\n    return QDialog::exec();\n}", False),
    ("tests/app/ATest.cpp", "void f(QDialog& d) { d.exec(); }", False),  # tests are not checked
    ("shell/A.cpp", "auto run = &QDialog::exec;", True),
    ("shell/A.cpp", "connect(b, &QPushButton::clicked, d, &QDialog::exec);", True),
    ("shell/A.cpp", "void f(QDialog& d)\n{\n    d.\n        exec();\n}", True),
    ("shell/A.cpp", "void f(QDialog* d)\n{\n    d->\n        exec();\n}", True),
]


class DialogRunCheck(unittest.TestCase):
    def test_cases(self):
        for path, source, refused in CASES:
            with self.subTest(path=path, source=source), tempfile.TemporaryDirectory() as root:
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as out:
                    out.write(source + "\n")
                run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
                self.assertEqual(run.returncode, 1 if refused else 0, run.stdout)
                if refused:
                    self.assertIn(path, run.stdout)


if __name__ == "__main__":
    unittest.main()
