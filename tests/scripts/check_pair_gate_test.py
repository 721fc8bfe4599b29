#!/usr/bin/env python3
"""The pair's gate check finds a file of a pair changed around the gate in any source file, by what
the call is given (directly or through the function's variables), whatever call changes it; a
writer registered with a confirmation that is always true; a change of a core file object without
its gate right before it; a pair's file object that does not answer through the gate; and a call
of the gate without the claim confirmed. It passes the gate's calls, changes of files of no pair,
marked calls and the tree."""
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
    # A raw write, cut, removal or rename on a file of a pair, wherever it stands.
    ("database/KeptClaims.cpp", "int Klaeren(const Gehalten& gehalten)\n{\n"
                                "    const int fd = ::open(gehalten.paar.phd.c_str(), O_RDWR | O_CLOEXEC);\n"
                                "    return ::pwrite(fd, b, n, 0) == n;\n}\n", True),
    ("database/KeptClaims.cpp", "void f(int fd, const std::string& journal)\n{\n"
                                "    const int ziel = platform::BelowWorkFolder(journal).Open(O_RDONLY);\n"
                                "    ::pwrite(ziel, b, n, 0);\n}\n", True),
    ("app/TorvaleApplication.cpp", "void PaarLoeschen(const String_class& phf)\n{\n"
                                   "    platform::RemoveTempFile(phf);\n}\n", True),
    ("shell/Menu.cpp", "void f(const std::string& basis)\n{\n    const std::string d = basis + \".phd\";\n"
                       "    std::filesystem::rename(d, z);\n}\n", True),
    ("displays/View.cpp", "void f() { QFile::remove(Basispfad + \".phf\"); }", True),
    ("drawing/Out.cpp", "void f(const std::string& journal) { FILE* d = fopen(journal.c_str(), \"r+b\"); }", True),
    ("formats/PairJournal.cpp", "void f(const Paar& p) { int fd = Oeffnen(p); ::ftruncate(fd, 0); }", True),
    ("formats/PairJournal.cpp", "void f() { platform::BelowWorkFolder bei(Name(paar)); bei.Unlink(); }", True),
    ("formats/PairCommit.cpp", "int Abschliessen(const std::string& phf)\n{\n"
                               "    return formats::MarkeEntfernen(Basis(phf));\n}\n", True),
    ("database/ProductMaintenance.cpp", "void f() { platform::RenameIntoPlace(fd, temp, phd); }", True),
    ("database/ProductDatabase.cpp", "void f() { platform::CopyAsNewFile(phd, phd + \".bak\"); }", True),
    ("formats/PhdFile.cpp", OBJECT_OK + "void PHD_File_klasse::f() { datei_->Write(a, n); }", True),
    ("database/KeptClaims.cpp", "bool Weg(const std::string& p) { return platform::RemoveTempFile(p); }\n"
                                "void f(const Paar& paar) { Weg(paar.phd); }", True),
    ("app/Export.cpp", "void f(const std::string& phd) { std::ofstream aus(phd + \".bak\"); }", True),
    # A writer whose confirmation is always true: a door around the gate.
    ("database/ProductDatabase.cpp", "void f(const Paar& p) { paarjournal::SchreiberSetzen(p, {t, [] { return true; }}); }",
     True),
    # The pair's file objects and the core file objects answer through the gate.
    ("formats/PhdFile.cpp", "bool PHD_File_klasse::AenderungFreigeben()\n{\n    return true;\n}\n", True),
    ("formats/PhfFile.cpp", "int f() { return 0; }", True),
    ("core/File.cpp", "int File_klasse::RecordSchreiben(int i)\n{\n    datei_->Write(r, n);\n}\n", True),
    ("core/File.cpp", "int File_klasse::X()\n{\n    if (!AenderungFreigeben())\n        return -1;\n"
                      "    datei_->Write(a, n);\n    datei_->SetLength(3);\n}\n", True),
    ("core/SystemFiles.cpp", "int File_klasse::A()\n{\n    AenderungFreigeben();\n}\n"
                             "int File_klasse::Loeschen(int)\n{\n    RemoveFile(PfadAufDisk(), f);\n}\n", True),
    ("formats/PairGate.cpp", GATE_OK + "bool Kuerzen(const Paar& paar, int fd)\n{\n"
                             "    return platform::calls::Ftruncate(fd, 0) == 0;\n}\n", True),
    # Through the gate, on files of no pair, marked, or only read.
    ("formats/PhdFile.cpp", OBJECT_OK + "void f() { paartor::StromSchreiben(Paar(), *datei_, 0, a, n); "
                            "paartor::MarkeEntfernen(Paar(), p); File_klasse::RecordSchreiben(0, k); }", False),
    ("database/ProductDatabase.cpp", "void f()\n{\n    // not the pair's: the temporary made here\n"
                                     "    platform::RemoveTempFile(phd + \".tmp\");\n}\n", False),
    ("database/ProductDatabase.cpp", "void f() { paartor::Einsetzen(ziel, fd, t, z); }", False),
    ("database/ProductDatabase.cpp", "void f(const std::string& o, const Paar& p)\n{\n"
                                     "    paarjournal::SchreiberSetzen(p, {t, [o] { return platform::IsOwnScratchFolder(o); }});\n}\n",
     False),
    ("drawing/Out.cpp", "void f(const std::string& journal) { FILE* d = fopen(journal.c_str(), \"rb\"); }", False),
    ("database/KeptClaims.cpp", "bool Weg(const std::string& p) { return platform::RemoveTempFile(p); }\n"
                                "void f(const std::string& log) { Weg(log); }", False),
    ("core/File.cpp", "int File_klasse::X()\n{\n    if (AenderungFreigeben() && s)\n        datei_->Write(a, n);\n"
                      "    if (AenderungFreigeben())\n        datei_->SetLength(3);\n}\n", False),
    ("core/SystemFiles.cpp", "int File_klasse::Kopieren()\n{\n    kopie->Write(a, n);\n}\n", False),
    ("formats/PairGate.cpp", GATE_OK, False),
    ("formats/DicomReader.cpp", "void f() { datei_->Write(a, n); platform::RemoveTempFile(p); }", False),
    ("formats/PairJournal.cpp", "// datei_->Write(a, n); platform::RemoveTempFile(journal)\nvoid f() {}", False),
]


class PairGateCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
