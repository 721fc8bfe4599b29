// Octopus 101 exam files (".pvd"): the input is the file; it is opened as the program opens one
// (a read-only database of its own), every page of its lines is loaded, and every record is
// copied as a raw exam.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/Octo101File.h"
#include "formats/PhdList.h"
#include "tests/fuzz/FuzzEnv.h"
#include "tests/support/ListPage.h"
#include "visualfield/RawExam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::string pfad = fuzzenv::WorkFolder() + "exams.pvd";
    fuzzenv::WriteFile(pfad, data, size);
    Octo101_File_klasse datei(nullptr);
    if (datei.Oeffnen(pfad) != 0)
        return 0;
    testenv::Seite seite(25);
    const int anzahl = datei.RecordAnzahl();
    for (seite.seite = 0; seite.seite * 25 <= anzahl && seite.seite < 8; ++seite.seite) {
        seite.Leeren();
        datei.ZeilenPufferLaden(seite);
    }
    Table_class auswahl;
    for (int i = 0; i < anzahl && i < 40; ++i) {
        void* wert = reinterpret_cast<void*>(intptr_t{-1});
        auswahl.Add(i, wert);
    }
    std::vector<uint8_t> puffer(static_cast<std::size_t>(auswahl.GetCount() + 1) * rohblock::kGroesse);
    datei.RohdatenLesen(auswahl, puffer.data());
    return 0;
}
