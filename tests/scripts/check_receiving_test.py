#!/usr/bin/env python3
"""The receiving check finds exam files and device-file copies written around the one road of a
received exam, and passes that road, readers of exam files and mentions in comments or texts; it
finds a plug-in poll run on the window's thread, and a file removed around the framework's removal."""
import os
import unittest

import source_check_cases

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_receiving.py")

# (file, its code, refused)
CASES = [
    ("receivers/framework/DeviceFiles.cpp", "int f() { return RohdateiAblegen(roh, z, false); }", False),
    ("receivers/hfa/A.cpp", "void f() { RohdateiAblegen(roh, ziel, false); }", True),
    ("receivers/octopus/A.cpp", "void f() { KopienAblegen(a, b, c); }", True),
    ("receivers/pdif_dicom/A.cpp", "void f() { DateiZurueckstellen(a, b, c); }", True),
    ("agent/A.cpp", "void f() { GfRohdatFile_klasse d;\n d.Schreiben(roh, n); }", True),
    ("receivers/hfa/A.cpp", "void f() { GfRohdatFile_klasse().Schreiben(roh, n); }", True),
    ("agent/A.cpp", "void f() { GfRohdatFile_klasse d;\n d.Lesen(roh, n); }", False),
    ("receivers/octopus/A.cpp", "// RohdateiAblegen writes the exam\nvoid f() { g(\"KopienAblegen\"); }", False),
    ("receivers/octopus/A.cpp", "void f() { ExamAbliefern(roh, a, b, c, u, g); }", False),
    ("receivers/hfa/A.cpp", "void f() { System_klasse::ImportFehlerBerichtErstellen(p, d, n, a, t); }", True),
    ("agent/A.cpp", "void f() { System_klasse::FehlerDateiAblegen(d); }", True),
    ("receivers/framework/DeviceFiles.cpp", "int f() { return System_klasse::FehlerDateiAblegen(d).empty(); }",
     False),
    ("receivers/pdif_dicom/A.cpp", "void f() { FehlerhafteDateiAblegen(p, d, n, a, t); }", False),
    # A device file in work leaves through the framework's removal alone; the ledger removes its entries.
    ("receivers/octopus/A.cpp", "void f() { DateiLoeschen(inArbeit); }", True),
    ("agent/A.cpp", "void f() { int e; platform::RemoveFile(p, e); }", True),
    ("receivers/hfa/A.cpp", "void f() { std::filesystem::remove(p); }", True),
    ("receivers/framework/DeliveryLedger.cpp", "void f() { int e; platform::RemoveFile(p, e); }", False),
    ("receivers/framework/DeviceFiles.cpp", "int f() { return DateiLoeschen(p); }", False),
    ("agent/A.cpp", "void f() { text.remove(QLatin1Char('x')); }", False),
    # Whether another program receives: the stamp's reader and the binding lock's taker alone.
    ("core/PollingStamp.cpp", "int f() { return platform::LiveMarkHeld(d); }", False),
    ("agent/A.cpp", "int f() { return platform::LiveMarkHeld(d) == 1; }", True),
    ("receivers/framework/A.cpp", "bool f() { return Exists(d + \"RxDLL_LastPolling.dat\"); }", True),
    ("app/Import.cpp", "void f() { Take(d + \"RxDLL_Binding.lck\"); }", True),
    ("app/ReceiverManager.cpp", "const char* k = \"RxDLL_Binding.lck\";", False),
    ("agent/A.cpp", "// reads RxDLL_LastPolling.dat through PollingAktiv\nint f() { return 0; }", False),
    # Files from outside are read within a bound, in the road itself too.
    ("receivers/framework/DeviceFiles.cpp", "void f() { platform::ReadWholeFile(p, b); }", True),
    ("receivers/framework/DeliveryLedger.cpp",
     "void f() { platform::ReadPlainFile(p,\n    std::numeric_limits<std::size_t>::max(), b); }", True),
    ("app/Import.cpp", "void f() { platform::ReadWholeFile(p, b); }", True),
    ("app/ImportBackup.cpp", "void f() { platform::ReadPlainFile(p, rohblock::kGroesse, b); }", False),
    ("agent/A.cpp", "// ReadWholeFile reads it all\nvoid f() { ReadPlainFile(p, kGroessteGeraeteDatei, b); }", False),
    ("app/FileTypes.cpp", "void f() { platform::ReadWholeFile(p, b); }", False),
    # The plug-ins' polls run on the module's poll thread, never on the window's.
    ("receivers/framework/ReceiverModule.cpp",
     "void f() { t->SetHandler(HandlerLink_class(this, &ReceiverModul_class::Tick)); }", False),
    ("receivers/framework/ReceiverModule.cpp",
     "void f() { t->SetHandler(HandlerLink_class(this, &ReceiverModul_class::TimerAbgelaufen)); }", True),
    ("receivers/framework/ReceiverModule.cpp", "int R::Tick() { return TimerAbgelaufen(s) + Abfrage(); }", False),
    ("receivers/octopus/A.cpp", "void f() { modul.TimerAbgelaufen(nullptr); }", True),
    ("receivers/hfa/A.cpp", "int f() { return import_->Abfragen(); }", False),
]


class ReceivingCheck(source_check_cases.SourceCheckCases):
    SCRIPT = SCRIPT
    CASES = CASES


if __name__ == "__main__":
    unittest.main()
