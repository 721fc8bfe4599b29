/*
 * Answers five internal event codes: four for the database of the active window and one, the
 * new-version notice, for the exchange folder. The window's object is cast to a database frame and
 * the document is taken from it, so a null or another kind of window leaves both pointers null and
 * the codes that need them do nothing. A known code gives 1 even then; 0 tells the caller that the
 * code belongs elsewhere.
 */
#include "app/InternalEvents.h"

#include "app/DatabaseWindows.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"

namespace {
constexpr const char* kNeueVersionDatei = "NewVersion.txt";
constexpr int kNichtGeloeschtText = 55074;
constexpr int kLogNichtGeschriebenText = 55075;
constexpr int kFrageNeueVersionText = 40003;
constexpr int kThemaNeueVersion = 40002;

// The new-version notice: the marker file goes, then the user may read what is new.
void NeueVersionMelden()
{
    const String_class file = System_klasse::ExchangeVerzeichnis() + kNeueVersionDatei;
    if (!platform::Exists(file))
        return;
    int error = 0;
    // The marker goes before the question, so the notice does not come back on the next -1022.
    // When the removal fails, the user is warned and still gets the question, and the marker
    // stays.
    if (!platform::RemoveFile(file, error)) {
        Velmorin_klasse::MeldungAnzeigen(kNichtGeloeschtText,
                                         "\n" + file + "\n\nPC Name:   " + System_klasse::Computername(), "",
                                         "", "", 0);
        MessageDialog_class::Warning(
            kLogNichtGeschriebenText,
            "\n\n" + System_klasse::ExchangeVerzeichnis() + "\n\nPC Name:   " + System_klasse::Computername(),
            0, "", 0, 0);
    }
    Application_class* app = Application_class::Instance();
    HilfeSystem_klasse* help = app ? app->HelpSystem() : nullptr;
    // 6 is the yes answer, as in the Windows message box.
    if (help && MessageDialog_class::Question(kFrageNeueVersionText, "", 0, 0, 0, "") == 6)
        help->HilfeAnzeigen("ID_", kThemaNeueVersion, 1);
}
}  // namespace

int DatenbankEreignis(int16_t code, QObject* database)
{
    auto* frame = dynamic_cast<DatenbankRahmen_klasse*>(database);
    VelmorinDatenbank_klasse* document = frame ? frame->Datenbank() : nullptr;
    switch (code) {
        case -1022:
            NeueVersionMelden();
            return 1;
        case -1021:
            if (document)
                document->PerimeterAktivieren();
            return 1;
        case -1018:
            if (frame && frame->Testliste()) {
                frame->showNormal();
                frame->NachVorneHolen();
            }
            return 1;
        case -1007:
            if (document)
                document->Suchen(nullptr, 1, 0, 0);
            return 1;
        case -1006:
            if (document)
                document->Suchen(nullptr, 0, 1, 0);
            return 1;
        default:
            return 0;
    }
}
