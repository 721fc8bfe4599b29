#!/usr/bin/env python3
"""The modal-run check finds every modal run that goes around the runner and passes the others."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_modal_runs.py")

# (file, code, refused)
CASES = [
    ("database/A.cpp", "int A::DoModal()\n{\n    return exec();\n}\n", True),
    ("shell/A.cpp", "void F(QDialog& d)\n{\n    d.exec();\n}\n", True),
    ("displays/A.cpp", "    if (dialog->exec() == QDialog::Accepted)\n", True),
    ("app/A.cpp", "    QMessageBox box;\n    box.exec();\n", True),
    ("ui/A.cpp", "    QEventLoop loop;\n    const int r = loop.exec();\n", True),
    ("agent/A.cpp", "    const int r = QDialog::exec();\n", True),
    ("receivers/hfa/A.cpp", "    int r = d.exec ( );\n", True),
    ("shell/A.cpp", "    QMessageBox::warning(nullptr, t, u);\n", True),
    ("app/A.cpp", "    const QString f = QFileDialog::getOpenFileName(this);\n", True),
    ("ui/ModalRun.cpp", "    return dialog.exec();\n", False),
    ("database/A.cpp", "    return ModalLaufen(*this);\n", False),
    ("app/main/A.cpp", "    return QApplication::exec();\n", False),
    ("displays/A.cpp", "int Z::exec()\n{\n    Init();\n    return QDialog::exec();\n}\n", False),
    ("ui/A.cpp", "    QTimer::singleShot(ms, &loop, &QEventLoop::quit);\n    loop.exec();\n", False),
    ("ui/A.cpp", "    // d.exec() was the old way\n", False),
    ("tests/ui/ATest.cpp", "    d.exec();\n", False),  # tests are not the program
    # Reads of files of the shared folders show nothing when they fail, or read inside the scope.
    ("core/A.cpp", "int A::L()\n{\n    File_klasse d;\n    d.NameSetzen(optionenDatei_);\n"
     "    return d.Oeffnen(\"rb\");\n}\n", True),
    ("app/A.cpp", "int A::L()\n{\n    File_klasse d;\n    d.NameSetzen(ExchangeVerzeichnis() + kName);\n"
     "    d.Oeffnen();\n    return d.RecordLesen(0, p);\n}\n", True),
    ("core/A.cpp", "int A::L(const String_class& v)\n{\n    File_klasse d;\n    d.NameSetzen(v + kStempelName);\n"
     "    return d.Oeffnen(\"rt\");\n}\n", True),
    ("core/SmallTextFiles.cpp", "String_class S::L(const String_class& p)\n{\n    File_klasse d;\n"
     "    d.NameSetzen(p);\n    d.ZeileLesen(0, z, 9);\n}\n", True),
    ("core/A.cpp", "int A::L()\n{\n    File_klasse d;\n    d.NameSetzen(optionenDatei_);\n"
     "    d.FehlerAnzeigen() = 0;\n    return d.Oeffnen(\"rb\");\n}\n", False),
    ("receivers/A.cpp", "int A::L()\n{\n    ReceivingScope_klasse s(\"poll\");\n    File_klasse d;\n"
     "    d.NameSetzen(Empfangsverzeichnis() + n);\n    return d.Oeffnen(\"rb\");\n}\n", False),
    ("core/A.cpp", "int A::L()\n{\n    File_klasse d;\n    d.NameSetzen(LogVerzeichnis() + n);\n"
     "    return d.Oeffnen(\"a+t\");\n}\n", False),  # a write is not a read
    ("database/A.cpp", "int A::L(const String_class& p)\n{\n    File_klasse d;\n    d.NameSetzen(p);\n"
     "    return d.Oeffnen(\"r+b\");\n}\n", False),  # a file of the user's choosing
]


MODULE = ("int ReceiverModul_class::InitInstance()\n{\n    ReceivingScope_klasse empfang(\"start\");\n}\n"
          "int32_t ReceiverModul_class::ControlAnlegen(int32_t port)\n{\n"
          "    ReceivingScope_klasse empfang(\"making\");\n    if (port) {\n        return 1;\n    }\n}\n"
          "int32_t ReceiverModul_class::ControlLoeschen(int32_t handle)\n{\n    if (handle) {\n"
          "        return 0;\n    }\n    return 1;\n}\n")
EXPORTS = "X_EXPORT int32_t Entry(int32_t p)\n{\n    return modul ? modul->%s(p) : 0;\n}\n"

# (export's module call, refused): an export enters the plug-in only by members opening its scope.
PLUGIN_CASES = [
    ("ControlAnlegen", False),
    ("ControlLoeschen", True),  # the scope is not opened in the body
    ("Unbekannt", True),  # not a member of the module's source
]


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


class ModalRunCheck(unittest.TestCase):
    def test_each_case_alone(self):
        for path, code, refused in CASES:
            with self.subTest(path=path, code=code), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(code)
                result = run_check(root)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)
                if refused:
                    self.assertIn(path, result.stdout)

    def test_plugin_entries_open_the_scope(self):
        for call, refused in PLUGIN_CASES:
            with self.subTest(call=call), tempfile.TemporaryDirectory() as root:
                for path, code in (("receivers/framework/ReceiverModule.cpp", MODULE),
                                   ("receivers/x/X.cpp", EXPORTS % call)):
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w") as f:
                        f.write(code)
                result = run_check(root)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)
                if refused:
                    self.assertIn(call, result.stdout)

    def test_the_sources_keep_it(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        result = run_check(root)
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
