// Octopus 101 exam files (".pvd"): the input is the file; it is opened as the program opens one
// (a read-only database of its own), every page of its lines is loaded, and every record is
// copied as a raw exam.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/Octo101File.h"
#include "formats/PhdList.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/RawExam.h"

namespace {

class Seite : public TestlisteListbox_klasse {
public:
    Seite() { info.ZeilenProSeite = 25; }
    ~Seite() override { Leeren(); }
    void Leeren()
    {
        while (void* wert = puffer.GetAnyEntry()) {
            puffer.Remove(puffer.CurrentKey);
            delete static_cast<String_class*>(wert);
        }
    }
    Table_class& ZeilenPuffer() override { return puffer; }
    ::ZeilenInfo& ZeilenInfo() override { return info; }
    int& PufferSeite() override { return seite; }
    Table_class& Auswahl() override { return auswahl; }
    String_class AktuellerEintrag(int& zeile) override
    {
        zeile = -1;
        return String_class();
    }
    int Selektieren(int, int, int) override { return 0; }

    Table_class puffer;
    ::ZeilenInfo info;
    int seite = 0;
    Table_class auswahl;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::string pfad = fuzzenv::WorkFolder() + "exams.pvd";
    fuzzenv::WriteFile(pfad, data, size);
    Octo101_File_klasse datei(nullptr);
    if (datei.Oeffnen(pfad) != 0)
        return 0;
    Seite seite;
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
