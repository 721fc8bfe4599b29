#!/usr/bin/env python3
"""The pair's gate check finds a file of a pair changed around the gate, a change of a core file
object without its gate right before it, a pair's file object that does not answer through the
gate, and a call of the gate without the claim confirmed; it passes the gate's calls, marked
calls on files of no pair and the tree."""
import os
import unittest

import source_check_cases

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_pair_gate.py")

GATE_OK = ("bool Offen(const Paar& paar) { return paarjournal::Bestaetigen(paar); }\n"
           "bool Entfernen(const Paar& paar, const std::string& p)\n{\n"
           "    return Offen(paar) && platform::RemoveTempFile(p);\n}\n")
OBJECT_OK = "bool PHD_File_klasse::AenderungFreigeben()\n{\n    return paartor::Offen({std::string(), n});\n}\n"

# (file, its code, refused)
CASES = [
    ("formats/PhdFile.cpp", OBJECT_OK + "void f() { datei_->Write(a, n); }", True),
    ("formats/PhdFile.cpp", OBJECT_OK + "void f() { platform::RemoveTempFile(kopie); }", True),
    ("formats/PhdFile.cpp", "bool PHD_File_klasse::AenderungFreigeben()\n{\n    return true;\n}\n", True),
    ("formats/PhfFile.cpp", "int f() { return 0; }", True),
    ("formats/PairJournal.cpp", "void f() { ::ftruncate(fd, 0); }", True),
    ("formats/PairJournal.cpp", "void f() { int fd = open(p, O_RDWR); }", True),
    ("formats/PairJournal.cpp", "void f() { bei.Unlink(); }", True),
    ("database/ProductMaintenance.cpp", "void f() { platform::RenameIntoPlace(fd, t, z); }", True),
    ("database/ProductDatabase.cpp", "void f() { platform::CopyAsNewFile(phd, bak); }", True),
    ("core/File.cpp", "int File_klasse::RecordSchreiben(int i)\n{\n    datei_->Write(r, n);\n}\n", True),
    ("core/File.cpp", "int File_klasse::X()\n{\n    if (!AenderungFreigeben())\n        return -1;\n"
                      "    datei_->Write(a, n);\n    datei_->SetLength(3);\n}\n", True),
    ("core/SystemFiles.cpp", "int File_klasse::A()\n{\n    AenderungFreigeben();\n}\n"
                             "int File_klasse::Loeschen(int)\n{\n    RemoveFile(PfadAufDisk(), f);\n}\n", True),
    ("formats/PairGate.cpp", GATE_OK + "bool Kuerzen(const Paar& paar, int fd)\n{\n"
                             "    return platform::calls::Ftruncate(fd, 0) == 0;\n}\n", True),
    ("formats/PhdFile.cpp", OBJECT_OK + "void f() { paartor::StromSchreiben(Paar(), *datei_, 0, a, n); "
                            "paartor::MarkeEntfernen(Paar(), p); File_klasse::RecordSchreiben(0, k); }", False),
    ("database/ProductDatabase.cpp", "void f()\n{\n    // not the pair's: the temporary made here\n"
                                     "    platform::RemoveTempFile(temp);\n}\n", False),
    ("database/ProductDatabase.cpp", "void f() { paartor::Einsetzen(ziel, fd, t, z); }", False),
    ("core/File.cpp", "int File_klasse::X()\n{\n    if (AenderungFreigeben() && s)\n        datei_->Write(a, n);\n"
                      "    if (AenderungFreigeben())\n        datei_->SetLength(3);\n}\n", False),
    ("core/SystemFiles.cpp", "int File_klasse::Kopieren()\n{\n    kopie->Write(a, n);\n}\n", False),
    ("formats/PairGate.cpp", GATE_OK, False),
    ("formats/DicomReader.cpp", "void f() { datei_->Write(a, n); platform::RemoveTempFile(p); }", False),
    ("formats/PairJournal.cpp", "// datei_->Write(a, n); platform::RemoveTempFile(p)\nvoid f() {}", False),
]


class PairGateCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
