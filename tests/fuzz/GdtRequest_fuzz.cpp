// GDT patient requests: the input is the request file a practice program left in the GDT folder;
// it is read as the GDT link reads it (kind of the first line, the patient), then every field is
// looked up once more and every line read in turn.
#include <cstdint>
#include <fstream>
#include <string>

#include "formats/GdtFile.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::string pfad = fuzzenv::WorkFolder() + "VELMMEDI.GDT";
    {
        std::ofstream out(pfad, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    GDT_File_klasse gdt;
    gdt.NameSetzen(pfad);
    gdt.ZumLesenOeffnen();
    String_class feld, inhalt;
    gdt.FeldLesen(feld, inhalt, 0);
    PatientenAnfrage anfrage;
    gdt.LesenStammdaten(anfrage);
    for (const char* id : {"8000", "8100", "9206", "3000", "3101", "3102", "3103", "8315"})
        gdt.FeldSuchen(id);
    for (int zeile = 0; gdt.FeldLesen(feld, inhalt, -1) == 0 && zeile < 100000; ++zeile) {
    }
    gdt.Schliessen();
    return 0;
}
