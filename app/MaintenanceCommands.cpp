/*
 * Runs the repair, compress and delete-doubles commands on the database whose window is active.
 * The current line is noted before the command and scrolled into view afterwards, provided the
 * same database is still open in the active window. A command that finds no database still counts
 * as handled.
 */
#include "app/MaintenanceCommands.h"

#include "app/DatabaseWindows.h"
#include "database/ProductDatabase.h"
#include "database/TestListLink.h"
#include "database/TestListWindow.h"
#include "formats/PhdList.h"
#include "shell/MainFrame.h"
#include "ui/Application.h"

namespace {

constexpr int kReparieren = 32818;  // command ids
constexpr int kKomprimieren = 32819;
constexpr int kDublettenLoeschen = 32821;

DatenbankRahmen_klasse* AktiveTestliste()
{
    Application_class* app = Application_class::Instance();
    auto* frame = app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
    return frame ? dynamic_cast<DatenbankRahmen_klasse*>(frame->Client()->activeSubWindow()) : nullptr;
}

}  // namespace

int PflegeBefehl(int commandId)
{
    if (commandId != kReparieren && commandId != kKomprimieren && commandId != kDublettenLoeschen)
        return 0;
    DatenbankRahmen_klasse* rahmen = AktiveTestliste();
    VelmorinDatenbank_klasse* datenbank = rahmen ? rahmen->Datenbank() : nullptr;
    if (!datenbank)
        return 1;
    TestlisteFenster_klasse* liste = rahmen->Testliste();
    int zeile = -1;
    if (liste && liste->Listbox())
        liste->Listbox()->AktuellerEintrag(zeile);
    int ergebnis = 0;
    switch (commandId) {
        case kReparieren:
            datenbank->Reparieren(1);
            return 1;
        case kKomprimieren:
            ergebnis = datenbank->Komprimieren(1, 1);
            break;
        default:
            // Only the delete-doubles command gets here, as the check at the top lets no other
            // through. Its count is turned into the 0 that means success below: 2 deleted gives 0,
            // none gives -1.
            ergebnis = datenbank->DublettenLoeschen(1);
            // Only a deletion moves the current line.
            ergebnis = ergebnis > 0 ? 0 : -1;
            break;
    }
    // The database may have closed its document meanwhile; the window is asked afresh.
    rahmen = AktiveTestliste();
    // The pointers are compared before the database is used, so one that has gone meanwhile is not
    // touched.
    if (ergebnis == 0 && rahmen && rahmen->Datenbank() == datenbank && datenbank->Geoeffnet && zeile >= 0)
        if (TestlisteFenster_klasse* fenster = rahmen->Testliste())
            fenster->ZeileSichtbarMachen(zeile);
    return 1;
}
