// The help commands of the main menu and the first-start questions.
#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/OpenDocument.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"
#include "ui/AboutBox.h"
#include "ui/Application.h"
#include "ui/CaptureHolder.h"
#include "ui/DialogRun.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"

namespace {
constexpr const char* kWebseiteDeutsch = "https://www.velmorin.de/";
constexpr const char* kWebseiteEnglisch = "https://www.velmorin.com/";
constexpr const char* kBeispielDatenbank = "EXAMPLE.phf";
// Without the downloader in the program folder the program takes its updates from the
// system's packages, and the update command says so.
constexpr const char* kDownloader = "Velmorin-Downloader";
constexpr int kUpdatesAusPaketenText = 61068;
// Where the desktop's opener (xdg-open) could not be started: what was done, where it lies.
constexpr int kBerichtNichtGezeigtText = 55160;
constexpr int kWebseiteNichtGezeigtText = 55161;
constexpr int kFensterZurueckText = 40018;
constexpr int kKopfText = 706;
// The OEM code page of the command line's texts.
constexpr int kOemCodepage = 850;

HilfeSystem_klasse* Hilfe()
{
    Application_class* app = Application_class::Instance();
    return app ? app->HelpSystem() : nullptr;
}

void HilfeThema(const char* name, int nummer)
{
    if (HilfeSystem_klasse* hilfe = Hilfe())
        hilfe->HilfeAnzeigen(name, nummer, 1);
}

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

void BedienungAktualisieren()
{
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->BedienungAktualisieren();
}
}  // namespace

void Menu_klasse::HilfeHandler(int id)
{
    ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster();
    if (fenster)
        fenster->ToolbarZustandAktualisieren();
    switch (id) {
        case 57664:
            if (!InfoFenster) {
                // The exit command may destroy the window (and the object) while it is shown.
                auto* info = new StartInfo_klasse(fenster);
                InfoFenster = info;
                info->Anzeigen();
                if (InfoFenster == info)
                    delete info;
            } else if (auto* info = dynamic_cast<StartInfo_klasse*>(InfoFenster)) {
                info->NachVorneBringen(0);
            }
            break;
        case 40024:
            if (!platform::Exists(System_klasse::ApplikationVerzeichnis() + kDownloader)) {
                MessageDialog_class::Information(kUpdatesAusPaketenText, "", 0, "", 0, 0);
                break;
            }
            // A newer setup the user took: the program ends, and tells at its end where it lies.
            if (System_klasse::DownloaderStarten()) {
                if (CaptureHolder_class* halter = CaptureHolder_class::Instance())
                    halter->Release();
                if (fenster)
                    QMetaObject::invokeMethod(
                        fenster, [fenster] { fenster->close(); }, Qt::QueuedConnection);
            }
            break;
        case 40002:
            HilfeThema("ID_", 40002);
            break;
        case 40027: {
            const char* seite = ProgrammSprache == 1031 ? kWebseiteDeutsch : kWebseiteEnglisch;
            if (!platform::OpenDocument(seite, ""))
                MessageDialog_class::Warning(kWebseiteNichtGezeigtText, std::string("\n\n") + seite, 0, "", 0,
                                             0);
            break;
        }
        case 40025:
            if (ShellHooks_class* hooks = ShellHooks())
                hooks->DokumentOeffnen(System_klasse::ApplikationVerzeichnis() + kBeispielDatenbank);
            break;
        case 40028:
            ErsteStartFragen();
            break;
        case 40029:
            if (Optionen_klasse* optionen = Laufmodi::Programm().Optionen) {
                optionen->EinstellungsberichtSchreiben();
                if (!optionen->EinstellungsberichtOeffnen())
                    MessageDialog_class::Warning(
                        kBerichtNichtGezeigtText,
                        "\n\n" + System_klasse::ExchangeVerzeichnis() + kEinstellungsberichtDatei, 0, "", 0,
                        0);
            }
            break;
        case 40026:
            SystemInformation();
            break;
        default:
            break;
    }
}

void Menu_klasse::ErsteStartFragen()
{
    Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    if (!optionen)
        return;
    // The questions are the whole program's: the close of the database window in front (the demo
    // database's at the first start) leaves them standing. A second start meanwhile does not ask
    // them once more over those standing.
    static bool laufen = false;
    if (laufen)
        return;
    laufen = true;
    struct Ende {
        ~Ende() { laufen = false; }
    } ende;
    const ProgrammDialog_class ganzesProgramm;
    const String_class kopf = "- " + Text(kKopfText) + " -\n\n";
    auto frage = [&](int textId) {
        return MessageDialog_class::Question(0, kopf + Text(textId), 0, 1, 0, "");
    };
    auto ansicht = [&](int modus, int importZeigen) {
        optionen->FelderAendern([&](OptionsRecord& daten) {
            daten.SetViewingMode(static_cast<uint8_t>(modus));
            if (importZeigen >= 0)
                daten.SetImportWithoutShowing(importZeigen);
            if (modus)
                for (int port = 0; port < OptionsRecord::Width::ConfiguredDevices; ++port)
                    daten.SetConfiguredDevice(port, OptionsRecord::kNoDevice);
        });
        ProgrammFenster_klasse::AnsichtsmodusSetzen(modus);
        BedienungAktualisieren();
    };

    const uint8_t ansichtVorher = optionen->Daten.ViewingMode();
    MessageKleinerDialog_class::InformationTimed(kFensterZurueckText, "", 5, 1, 0, "");
    if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
        fenster->NebenHilfeAnordnen();

    [&] {
        const int eins = frage(701);
        // Asked only once answered: a program ended under the question asks it at its next start.
        if (ModalDialogsGesperrt())
            return;
        optionen->FelderAendern([](OptionsRecord& daten) { daten.SetStartCommandFlag(0); });
        if (eins == kDialogCancel)
            return;
        if (eins == kDialogYes) {
            optionen->FelderAendern([&](OptionsRecord&) { optionen->BenutzerspezifischSetzen(); });
            HilfeThema("IDX_", 55);
            MessageDialog_class::Information(0, kopf + Text(702), 0, "", 0, 0);
        }
        const int zwei = frage(703);
        if (zwei == kDialogCancel)
            return;
        if (zwei == kDialogNo) {
            ansicht(0, -1);
            HilfeThema("IDX_", 52);
            MessageDialog_class::Information(0, kopf + Text(711), 0, "", 0, 0);
            return;
        }
        const int drei = frage(704);
        if (drei == kDialogCancel)
            return;
        if (drei == kDialogYes) {
            ansicht(1, 1);
            HilfeThema("IDX_", 53);
            MessageDialog_class::Information(0, kopf + Text(707) + " " + Text(708), 0, "", 0, 0);
            return;
        }
        const int vier = frage(705);
        if (vier == kDialogCancel)
            return;
        if (vier == kDialogYes) {
            ansicht(0, 0);
            HilfeThema("IDX_", 54);
            MessageDialog_class::Information(0, kopf + Text(707) + " " + Text(708) + "\n\n" + Text(709), 0,
                                             "", 0, 0);
            return;
        }
        MessageDialog_class::Warning(0, kopf + Text(710), 0, "", 0, 0);
    }();
    BedienungAktualisieren();
    // The open databases (the demo database at the first start) follow the new mode: they were
    // opened write-protected or writable by the mode before.
    if (optionen->Daten.ViewingMode() != ansichtVorher)
        if (ShellHooks_class* hooks = ShellHooks())
            hooks->AlleDatenbankFensterWiederOeffnen(0);
}

void Menu_klasse::SystemInformation()
{
    String_class text =
        "PC:  " + System_klasse::Computername() + "    USER:  " + System_klasse::BenutzerName() +
        "\n\nApp Path:   " + System_klasse::ApplikationVerzeichnis() + "\n\nCommand Line (CP-" +
        String_class(kOemCodepage) + "):  " + String_class(platform::ProcessCommandLine());
    const String_class& parameter = Laufmodi::Programm().Kommandozeile;
    if (!parameter.empty())
        text += "\n\nParameter:  " + parameter;
    String_class austausch = System_klasse::ExchangeVerzeichnis();
    if (Optionen_klasse* optionen = Laufmodi::Programm().Optionen)
        if (optionen->Daten.UseSpecialFolder())
            austausch = optionen->SonderVerzeichnis();
    text += "\n\nExchange directory:   " + austausch +
            "\n\nLog file directory:   " + System_klasse::LogVerzeichnis();
    MessageDialog_class::Information(0, text, 0, "", 0, 0);
}
