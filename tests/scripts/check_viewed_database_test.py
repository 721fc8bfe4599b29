#!/usr/bin/env python3
"""The viewed-database check finds exams read around ExamsLesen and the write-protected refusal told
around SchreibschutzMelden, and passes the runners, the format layer and the other format's reader."""
import os
import unittest

import source_check_cases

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


class ViewedDatabaseCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
