#include "shell/MenuHooks.h"

#include <QWidget>
#include <cerrno>
#include <string>

#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/StringClass.h"
#include "database/ProductDatabase.h"
#include "database/TxtFile.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"

namespace {
constexpr int kGeschlossenText = 619;
constexpr int kNichtExportiertText = 55405;
constexpr int kNichtFertigText = 55408;
constexpr int kPlatteVollText = 55409;

// Why nothing was exported: the database cannot be read now (no `pfad` chosen yet), or the export
// into `pfad` could not be finished (an exam that could not be read, a file that could not be
// written; told as a full disk where the disk refused a write so).
std::string NichtExportiertText(VelmorinDatenbank_klasse& datenbank, const String_class& pfad,
                                int systemfehler)
{
    if (pfad.empty())
        return datenbank.UnlesbarText(kNichtExportiertText);
    const bool voll = systemfehler == ENOSPC || systemfehler == EDQUOT;
    return Hinweistext(
        voll ? kPlatteVollText : kNichtFertigText,
        {NameImHinweis(std::string(datenbank.Datenbankpfad)), NameImHinweis(std::string(pfad))});
}
}  // namespace

void CsvExportAusfuehren(VelmorinDatenbank_klasse& datenbank, const String_class& vorschlag)
{
    // The export is a call of the database's window. Closed while the file dialog stands, the
    // window waits for the return and no file is written: an export of a closed database would
    // be empty under the name the user chose.
    const WindowCall_class aufruf(datenbank.Rahmen);
    // A database that cannot be read now (its share went away) is not exported as if it held no
    // exam: the user is told, and no file is chosen or written.
    if (!datenbank.DateienWiederAnbinden() || datenbank.EintragAnzahl() < 0) {
        MessageDialog_class::Warning(0, NichtExportiertText(datenbank, String_class(), 0), 0, "", 0, 0);
        return;
    }
    TXT_File_klasse datei;
    datei.QuellDatenbank() = &datenbank;
    String_class pfad = vorschlag;
    const int gewaehlt = datei.CsvDateiAuswaehlen(pfad);
    // The file dialog ends with the window; the user is told that nothing was exported.
    if (datenbank.Rahmen && !aufruf.Besteht()) {
        MessageDialog_class::Warning(kGeschlossenText, "", 0, "", 0, 0);
    } else if (gewaehlt) {
        datei.NameSetzen(pfad);
        const bool fertig = datei.Neu() == 0 && datei.Erstellen() == 0;
        if (datei.Schliessen() == 0 && fertig)
            return;
        // Nothing unfinished came under the chosen name, where it would look like the whole list:
        // a file the name held before stays as it was.
        MessageDialog_class::Warning(0, NichtExportiertText(datenbank, pfad, datei.Systemfehler()), 0, "", 0,
                                     0);
        return;
    }
    datei.Schliessen();
}
