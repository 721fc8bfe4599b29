// Options records: the input is the machine's options file and the user's registry copy of the
// record (the first record's bytes). The options are loaded from both (merged and written back), every text
// field is read, the port settings are checked, and the settings report is written from the record.
#include <cstdint>
#include <string>

#include "core/Options.h"
#include "core/Registry.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    Optionen_klasse options;
    fuzzenv::WriteFile(options.OptionenDateiName(), data, size);
    if (size <= 4096)
        RegistryValueWrite(HKEY_CURRENT_USER, kOptionenRegistryKey, "Individual settings", String_class(),
                           data, static_cast<int>(size));

    options.Einlesen();
    options.Zusatzzeile1();
    options.Zusatzzeile2();
    options.Zusatzzeile3();
    options.Zusatzzeile4();
    options.Schriftart();
    options.AustauschVerzeichnis();
    options.BackupVerzeichnis();
    options.SonderVerzeichnis();
    options.BackupImportDateiname();
    options.BackupImportDateinameVormonat();
    options.PerimeterKonfiguriert();
    options.PortWertePruefen();
    options.EinstellungsberichtSchreiben();
    return 0;
}
