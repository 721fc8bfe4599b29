#!/usr/bin/env python3
"""The database-writer check finds an exam or directory file object made outside the database's own
files that is opened without being set read-only first, or made with new, and passes read-only
objects, the format layer and the product database itself."""
import os
import unittest

import source_check_cases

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


class DatabaseWriterCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
