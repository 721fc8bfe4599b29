#include "shell/MenuHooks.h"

#include <QWidget>

#include "core/StringClass.h"
#include "database/ProductDatabase.h"
#include "database/TxtFile.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"

namespace {
constexpr int kGeschlossenText = 619;
}  // namespace

void CsvExportAusfuehren(VelmorinDatenbank_klasse& datenbank, const String_class& vorschlag)
{
    // The export is a call of the database's window. Closed while the file dialog stands, the
    // window waits for the return and no file is written: an export of a closed database would
    // be empty under the name the user chose.
    const WindowCall_class aufruf(datenbank.Rahmen);
    TXT_File_klasse datei;
    datei.QuellDatenbank() = &datenbank;
    String_class pfad = vorschlag;
    const int gewaehlt = datei.CsvDateiAuswaehlen(pfad);
    // The file dialog ends with the window; the user is told that nothing was exported.
    if (datenbank.Rahmen && !aufruf.Besteht()) {
        MessageDialog_class::Warning(kGeschlossenText, "", 0, "", 0, 0);
    } else if (gewaehlt) {
        datei.NameSetzen(pfad);
        datei.Neu();
        datei.Erstellen();
    }
    datei.Schliessen();
}
