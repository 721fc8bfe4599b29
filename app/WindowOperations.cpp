/*
 * Reopens the database windows by first collecting the open databases and their paths, then
 * closing and opening them one at a time, and raises the main window; both functions reach it
 * through the application object and check that for null.
 */
#include "app/WindowOperations.h"

#include <vector>

#include "app/DatabaseServices.h"
#include "app/TorvaleApplication.h"
#include "database/Database.h"
#include "ui/MessageDialog.h"

void AlleDatenbankFensterWiederOeffnen(int ankuendigen)
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    // A copy: closing changes the program's list. A database closed already (its frame not yet
    // deleted) is not open any more.
    std::vector<Datenbank_klasse*> offen;
    for (Datenbank_klasse* datenbank : Datenbank_klasse::OffeneDatenbanken())
        if (datenbank->Geoeffnet)
            offen.push_back(datenbank);
    if (ankuendigen)
        MessageKleinerDialog_class::Warning(
            0, "All database windows are reopened in the new readonly or write mode...", 0, "", 0, 0);
    // The paths are taken while all are still open, so the loop reads nothing from a database it
    // has closed.
    std::vector<String_class> pfade;
    for (Datenbank_klasse* datenbank : offen)
        pfade.push_back(datenbank->Datenbankpfad);
    for (std::size_t i = 0; i < offen.size(); ++i) {
        offen[i]->DokumentSchliessen();
        if (app)
            app->OpenDocumentFile(pfade[i]);
    }
    // Counts the databases that were closed, not those that opened again: two closed and one
    // reopened still cascades.
    if (offen.size() > 1 && app && app->Hauptfenster())
        app->Hauptfenster()->Kaskadieren();
}

void HauptfensterNachVorne()
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    ProgrammFenster_klasse* window = app ? app->Hauptfenster() : nullptr;
    if (!window)
        return;
    // Read before the window is raised, so that the state it had beforehand decides whether to
    // maximise it again.
    const bool maximised = window->isMaximized();
    window->NachVorneBringen(0);
    if (maximised)
        window->Maximieren();
}
