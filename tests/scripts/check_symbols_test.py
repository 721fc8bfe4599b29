#!/usr/bin/env python3
"""The symbol check finds the calls the compiled objects make, however the source spells them.

The C forms are compiled for real (a macro, a pointer, a line break, a call in a header's inline
function all end in the same undefined symbol); the Qt forms are given as the lines `nm -A -C
--undefined-only` prints for them.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_symbols.py")

# (library folder, source, refused)
COMPILED = [
    ("ui", '#include <stdio.h>\n#define AUF(p) fopen(p, "r")\nvoid* f(const char* p) { return AUF(p); }\n', True),
    ("app", "#include <dlfcn.h>\nvoid* (*laden)(const char*, int) = &dlopen;\n", True),
    ("database", "#include <unistd.h>\nlong f(const char* p, char* b)\n{\n    return readlink(\n        p, b, 8);\n}\n",
     True),
    ("shell", '#include <stdio.h>\nvoid* f(const char* c) { return popen(c, "r"); }\n', True),
    ("core", "#include <stdio.h>\nint f(const char* a, const char* b) { return rename(a, b); }\n", True),
    ("platform", '#include <stdio.h>\nvoid* f(const char* p) { return fopen(p, "r"); }\n', False),
    ("ui", "#include <string.h>\nunsigned long f(const char* p) { return strlen(p); }\n", False),
]

# (archive, member, symbol, refused)
LISTED = [
    ("build/shell/libshell.a", "Options.cpp.o",
     "QSettings::QSettings(QString const&, QSettings::Format, QObject*)", True),
    ("build/drawing/libdrawing.a", "Bild.cpp.o", "QImage::save(QString const&, char const*, int) const", True),
    ("build/drawing/libdrawing.a", "Bild.cpp.o", "QImageWriter::QImageWriter(QString const&, QByteArray const&)",
     True),
    ("build/drawing/libdrawing.a", "Pdf.cpp.o", "QPdfWriter::QPdfWriter(QString const&)", True),
    ("build/database/libdatabase.a", "Kopie.cpp.o", "std::filesystem::copy_file(std::filesystem::__cxx11::path "
     "const&, std::filesystem::__cxx11::path const&)", True),
    ("build/app/libapp.a", "Warten.cpp.o", "QEventLoop::exec(QFlags<QEventLoop::ProcessEventsFlag>)", True),
    ("build/displays/libdisplays.a", "Menue.cpp.o", "QMenu::exec(QPoint const&, QAction*)", True),
    ("build/database/libdatabase.a", "Pflege.cpp.o",
     "QCoreApplication::processEvents(QFlags<QEventLoop::ProcessEventsFlag>)", True),
    ("build/shell/libshell.a", "Fortschritt.cpp.o", "QProgressDialog::QProgressDialog(QWidget*, "
     "QFlags<Qt::WindowType>)", True),
    ("build/ui/libui.a", "ModalRun.cpp.o", "QEventLoop::exec(QFlags<QEventLoop::ProcessEventsFlag>)", False),
    ("build/platform/libplatform.a", "FileSystem.cpp.o", "QFile::open(QFlags<QIODeviceBase::OpenModeFlag>)", False),
    ("build/ui/libui.a", "ResourceManager.cpp.o", "QFile::open(QFlags<QIODeviceBase::OpenModeFlag>)", False),
    ("build/core/libcore.a", "StringClass.cpp.o", "std::filesystem::__cxx11::path::_M_split_cmpts()", False),
    ("build/shell/libshell.a", "OptionsSheet.cpp.o", "QDialog::exec()", False),  # a table's entry
]

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class SymbolCheck(unittest.TestCase):
    @unittest.skipUnless(shutil.which("cc") and shutil.which("ar") and shutil.which("nm"), "no compiler")
    def test_compiled_forms(self):
        for folder, code, refused in COMPILED:
            with self.subTest(folder=folder, code=code), tempfile.TemporaryDirectory() as build:
                os.makedirs(os.path.join(build, folder))
                source = os.path.join(build, "case.c")
                with open(source, "w") as f:
                    f.write(code)
                obj = os.path.join(build, "Case.cpp.o")
                subprocess.run(["cc", "-c", source, "-o", obj], check=True)
                subprocess.run(["ar", "rc", os.path.join(build, folder, f"lib{folder}.a"), obj], check=True)
                result = subprocess.run([sys.executable, SCRIPT, build, ROOT], capture_output=True, text=True)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)

    def test_listed_forms(self):
        for archive, member, symbol, refused in LISTED:
            with self.subTest(symbol=symbol), tempfile.TemporaryDirectory() as folder:
                lines = os.path.join(folder, "nm.txt")
                with open(lines, "w") as f:
                    f.write(f"{archive}:{member}:                 U {symbol}\n")
                result = subprocess.run([sys.executable, SCRIPT, "--nm-output", lines, ROOT], capture_output=True,
                                        text=True)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
