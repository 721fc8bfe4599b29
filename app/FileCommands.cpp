// The File menu's commands of the platform that act on documents: Save As for the active
// database and the recent databases.
#include "app/DatabaseWindows.h"
#include "app/DocumentTemplates.h"
#include "app/TorvaleApplication.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "shell/ActiveWindow.h"
#include "shell/ProgramWindow.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"

namespace {
constexpr int kNurLesenText = 4246;

// The window of the database at `pfad` that this program has open already; null when none.
DatenbankRahmen_klasse* OffenesFenster(const String_class& pfad)
{
    dev_t geraet = 0;
    ino_t knoten = 0;
    const bool bekannt = platform::FileIdentity(platform::PathOnDisk(std::string(pfad)), geraet, knoten);
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken()) {
        auto* rahmen = dynamic_cast<DatenbankRahmen_klasse*>(offen->Rahmen);
        if (!rahmen || !offen->Geoeffnet || offen->Datenbankpfad.empty())
            continue;
        if (offen->Datenbankpfad == pfad)
            return rahmen;
        dev_t g = 0;
        ino_t k = 0;
        if (bekannt &&
            platform::FileIdentity(platform::PathOnDisk(std::string(offen->Datenbankpfad)), g, k) &&
            g == geraet && k == knoten)
            return rahmen;
    }
    return nullptr;
}
}  // namespace

int TorvaleApplikation_klasse::SpeichernUnter()
{
    // The database of the window in front, the test list or one of its displays.
    VelmorinDatenbank_klasse* datenbank = AktivesFenster::Ermitteln().produkt;
    if (!datenbank || !Zustand().Standarddatenbank.empty())
        return 0;
    if (Zustand().NurLesenModus || Laufmodi::Programm().NurLesen) {
        MessageDialog_class::Warning(kNurLesenText, "", 0, "", 0, 0);
        return 1;
    }
    // The name dialog of the database (its filter, the program's language), proposing the
    // name the document has now; the document then saves itself under the chosen name.
    datenbank->DatenbankFilterText(0);
    datenbank->DatenbankFilterText(kProduktDatenbankVorlage);
    String_class name = datenbank->PathName().empty() ? datenbank->Datenbankpfad : datenbank->PathName();
    // The database's window may be closed while the name dialog stands; it then waits for this
    // call, and nothing is saved.
    const WindowCall_class aufruf(datenbank->Rahmen);
    if (datenbank->DateiNameWaehlen(name) == 1 && aufruf.Besteht())
        datenbank->OnSaveDocument(name);
    if (mainWindow_)
        mainWindow_->ToolbarZustandAktualisieren();
    return 1;
}

int TorvaleApplikation_klasse::ZuletztOeffnen(int index)
{
    const String_class pfad = recent_.Eintrag(index, 1);
    if (pfad.IsBlank())
        return 0;
    // A database this program has open already is not opened a second time (that window would be
    // write-protected, its writer this very program): its own window comes forward.
    if (DatenbankRahmen_klasse* rahmen = OffenesFenster(pfad)) {
        rahmen->NachVorneHolen();
        recent_.Hinzufuegen(pfad);
        return 1;
    }
    // A file that is gone has been named by the open's message; it leaves the list.
    if (!OpenDocumentFile(pfad) && !platform::Exists(pfad) && recent_.Eintrag(index, 1) == pfad)
        recent_.Entfernen(index);
    if (mainWindow_)
        mainWindow_->ToolbarZustandAktualisieren();
    return 1;
}
