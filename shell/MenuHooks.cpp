#include "shell/MenuHooks.h"

#include "core/StringClass.h"
#include "database/ProductDatabase.h"
#include "database/TxtFile.h"

void CsvExportAusfuehren(VelmorinDatenbank_klasse& datenbank, const String_class& vorschlag)
{
    TXT_File_klasse datei;
    datei.QuellDatenbank() = &datenbank;
    String_class pfad = vorschlag;
    if (datei.CsvDateiAuswaehlen(pfad)) {
        datei.NameSetzen(pfad);
        datei.Neu();
        datei.Erstellen();
    }
    datei.Schliessen();
}
