// The File menu's commands of the platform that act on documents: Save As for the active
// database and the recent databases.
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
    // A file that is gone has been named by the open's message; it leaves the list.
    if (!OpenDocumentFile(pfad) && !platform::Exists(pfad) && recent_.Eintrag(index, 1) == pfad)
        recent_.Entfernen(index);
    if (mainWindow_)
        mainWindow_->ToolbarZustandAktualisieren();
    return 1;
}
