// Print scripts are files users edit: any bytes must read as lines and keyword values without
// a crash, an endless loop or a read outside the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/print/PrintScriptFile.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::string pfad = fuzzenv::WorkFolder() + "script.txt";
    fuzzenv::WriteFile(pfad, data, size);

    PrintSkriptFile_klasse skript;
    skript.FehlerAnzeigen() = 0;
    skript.NameSetzen(pfad.c_str());
    if (skript.Oeffnen() != 0)
        return 0;
    static const char* const kKeys[] = {"FORMFEED", "BMP:", "X:",  "Y:",    "DX:",    "DY:",
                                        "PROP:",    "TXT:", "SZ:", "FONT:", "ALIGN:", "FIELDSPERPAGE:"};
    int zeilen = 0;
    while (skript.ZeileLesen(nullptr, -1) == 0 && ++zeilen < 100000) {
        for (const char* k : kKeys) {
            String_class key(k), wert;
            if (skript.WertSuchen(key, wert)) {
                int typ = 0;
                PrintSkriptFile_klasse::ObjektTypErmitteln(wert, typ);
                (void)PrintSkriptFile_klasse::Zahl(wert);
            }
        }
    }
    // Going back to the top reads the first line again.
    skript.ZeileLesen(nullptr, 0);
    skript.Schliessen();
    return 0;
}
