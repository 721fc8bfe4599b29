#!/usr/bin/env python3
"""The notice-text check finds an English sentence given to a notice of either dialog build, of the
message service or of a cause, written on one line or over several; it passes a text of the
bundles with its names, a notice's words that are no sentence, the key of a question or a cause,
a sentence in a comment or in the error output, a text kept in English by the list, and the tree."""
import os
import unittest

import source_check_cases

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check_notice_texts.py")

# (file, its code, refused)
CASES = [
    ("database/A.cpp", 'void f() { MessageDialog_class::Warning(0, "The database cannot be read.", 0, "", 0, 0); }',
     True),
    ("receivers/A.cpp", 'void f() { MessageKleinerDialog_class::WarningStanding(0, "Cannot store " + n); }', True),
    # Pieces the compiler joins: a sentence however it is cut.
    ("app/A.cpp", 'void f()\n{\n    MessageDialog_class::InformationStanding(\n        0, "The exams wait "\n'
                  '           "until it answers.");\n}', True),
    ("shell/A.cpp", 'int f() { return MessageDialog_class::Question(0, p + "\\n\\nReplace it with this one?", '
                    '0, 0, 0, ""); }', True),
    ("app/A.cpp", 'int f() { return MessageDialog_class::Choice(2, 0, t, "Keep the old one", "Take the new one", '
                  '"", 0, 0, 0); }', True),
    ("formats/A.cpp", "void f() { MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, "
                      "0, \"The port is in use by another program\"); }", True),
    ("database/A.cpp", 'void f() { NoticeCause_class::Tell(Ursache(b), 0, ok ? t : "It went away from its folder"); }',
     True),
    # A text kept in English is kept only in its file and only whole.
    ("database/ProductDatabase.cpp", 'void f() { MessageDialog_class::Warning(0, "No whole copy of it is kept", '
                                     '0, "", 0, 0); }', True),
    ("app/Other.cpp", 'void f() { MessageDialog_class::Warning(0, "No patient selected", 0, "", 0, 0); }', True),
    # A bundle's text with its names, words that are no sentence, keys, comments, the error output.
    ("database/A.cpp", "void f() { MessageDialog_class::Warning(0, Hinweistext(kText, {NameImHinweis(p)}), "
                       "0, \"\", 0, 0); }", False),
    ("app/A.cpp", 'void f() { MessageDialog_class::Warning(0, "\\n\\nPC Name:   " + c, 0, "", 0, 0); }', False),
    ("shell/A.cpp", 'int f() { return MessageDialog_class::Choice(2, 0, t, "OK", "SIMULATION", "", 0, 0, 0); }',
     False),
    ("database/A.cpp", 'void f() { NoticeCause_class::Tell("database not opened: " + b, kText, p); }', False),
    ("receivers/A.cpp", 'void f() { MessageDialog_class::QuestionStanding("delete the file of " + n, kFrage, p, '
                        'g); }', False),
    ("app/A.cpp", '// MessageDialog_class::Warning(0, "The database cannot be read", 0, "", 0, 0);\nvoid f() {}',
     False),
    ("app/A.cpp", 'void f() { qWarning("The database %s cannot be read now", p); }', False),
    ("database/ProductLink.cpp", 'void f() { MessageDialog_class::Warning(0, "No patient selected", 0, "", 0, 0); }',
     False),
    ("tests/app/ATest.cpp", 'void f() { MessageDialog_class::Warning(0, "This is not the program", 0, "", 0, 0); }',
     False),
]


class NoticeTextCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
