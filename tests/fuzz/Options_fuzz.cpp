// Options records: the input is the machine's options file. The options are loaded from it
// (merged with the registry copy and written back to both stores), every text field is read,
// the port settings are checked, and the settings report is written from the record.
#include <cstdint>
#include <string>

#include "core/Options.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    Optionen_klasse options;
    fuzzenv::WriteFile(options.OptionenDateiName(), data, size);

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
