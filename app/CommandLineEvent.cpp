// Internal event -1000: one command line, the program's own at start-up or one a second start
// handed over. It runs a command word, opens the raw-data view, sets up or leaves the
// practice-software link, opens the standard or the most recent database and starts a search.
// Switches are whole words of the command line (app/CommandSwitches.h): a path that merely
// contains the letters of a switch is no switch.
#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QWidget>

#include "app/CommandSwitches.h"
#include "app/DatabaseServices.h"
#include "app/DatabaseWindows.h"
#include "app/ScriptHandler.h"
#include "app/TorvaleApplication.h"
#include "app/WindowOperations.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Utilities.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "shell/ProgramWindow.h"
#include "ui/HelpSystem.h"
#include "ui/MessageCapture.h"
#include "ui/MessageDialog.h"

namespace {
constexpr int kNeueVersionEreignis = -1022;
constexpr int kSuchEreignis = -1007;
constexpr int kAlleSchliessenEreignis = -1008;
constexpr int kErsterStartBefehl = 40028;
constexpr int kLetzterAufrufText = 40131;
constexpr const char* kStandardDatei = "TorvaleStandardDatabase.txt";
constexpr const char* kLetzterAufruf = "TorvaleLastCall.dat";
constexpr const char* kRohdatenDatei = "Dummy.phf";

QObject* AktiveDatenbank()
{
    DatabaseServices_class* services = DatabaseServices();
    return services ? services->DatenbankZuFensterSuchen(nullptr) : nullptr;
}

void InternesSenden(int code)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, 0);
}

void DisplaysVerstecken(QObject* database)
{
    DatabaseServices_class* services = DatabaseServices();
    if (database && services && services->HatDisplayManager(database))
        services->DisplaysVerstecken(database);
}

// The standard database named in the exchange folder, when no database is active; false when
// the file names one that does not open (the processing ends).
bool StandardDatenbankOeffnen(TorvaleApplikation_klasse& app)
{
    if (AktiveDatenbank())
        return true;
    String_class line = System_klasse::ErsteZeileLesen(System_klasse::ExchangeVerzeichnis() + kStandardDatei);
    if (line.empty())
        return true;
    String_class name = line;
    name.Trim();
    Zustand().Standarddatenbank = name;
    const String_class shown = line.size() > 45 ? String_class(line.substr(0, 40) + "....") : line;
    MessageDialog_class::InformationTimed(
        0, "Opening the standard database\n\n" + shown + "\n\nas defined in the file\n\n " + kStandardDatei,
        2, 1, 0, "");
    app.OpenDocumentFile(name);
    if (AktiveDatenbank())
        return true;
    std::string failed = line;
    if (line.size() > 85) {
        auto piece = [&](std::size_t from) {
            return from < line.size() ? line.substr(from, 80) : std::string();
        };
        failed = piece(0) + "\n" + piece(80) + "\n" + piece(160);
    }
    MessageDialog_class::Warning(0,
                                 "Failed opening the standard database\n\n" + failed +
                                     "\n\nCheck the definition in the file  \"" + kStandardDatei + "\"",
                                 0, "", 0, 0);
    Zustand().Standarddatenbank = String_class();
    return false;
}

// The raw-data view: a new empty database saved as "Dummy.phf" in the data folder and opened
// again read-only, its test list minimised. False when no database could be made.
bool RohdatenAnsichtOeffnen(TorvaleApplikation_klasse& app)
{
    Laufmodi& modes = Laufmodi::Programm();
    modes.Rohdaten = 1;
    modes.NurLesen = 0;
    Zustand().NurLesenModus = 0;
    auto* frame = dynamic_cast<DatenbankRahmen_klasse*>(app.NeuesDokument());
    if (!frame || !frame->Datenbank())
        return false;
    VelmorinDatenbank_klasse& database = *frame->Datenbank();
    String_class path = System_klasse::DokumenteVerzeichnis() + kRohdatenDatei;
    database.Speichern(path, 0);
    TorvaleApplikation_klasse::RohdatenDateiMerken(path);
    modes.NurLesen = 1;
    Zustand().NurLesenModus = 1;
    database.Schliessen();
    database.Oeffnen(path);
    frame->showMinimized();
    return true;
}
}  // namespace

void SkriptHandler_klasse::KommandozeileVerarbeiten(const String_class& text)
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    if (!app)
        return;
    ProgrammFenster_klasse* main = ProgrammFenster_klasse::Hauptfenster();
    Optionen_klasse* options = app->Optionen();

    // 1-3: the help window's place, the new-version notice, a pending one-time notice.
    if (HilfeSystem_klasse* help = app->HelpSystem(); help && main) {
        const QRect frame = main->frameGeometry();
        Rechteck_klasse rect;
        rect.Links = frame.left();
        rect.Oben = frame.top();
        rect.Rechts = frame.right() + 1;
        rect.Unten = frame.bottom() + 1;
        rect.Berechnen();
        help->HilfeFensterVorbereiten(rect, main->isMaximized() ? 1 : 0);
    }
    InternesSenden(kNeueVersionEreignis);
    if (options && options->Daten.StartCommandFlag() != 0 && main && main->AktuellesMenu())
        main->Befehl(kErsterStartBefehl);

    // 4: the command line as the links read it.
    String_class line = text;
    if ((options && options->Daten.ChangeUmlauts() != 0) || SchalterVorhanden(line, "/CHANGEPAGE"))
        line.ConvertCodePage(1252, 850);
    app->AktuelleKommandozeile = line;
    Laufmodi::Programm().Kommandozeile = line;

    // 5: a command word ends the processing.
    String_class value;
    if (SchalterWert(line, "/COMMAND:", value) && !value.empty()) {
        KommandoAusfuehren(value);
        return;
    }

    // 6: the raw-data view.
    if (SchalterVorhanden(line, "/SHOWRAWDATA") && RohdatenAnsichtOeffnen(*app))
        return;

    // 7: the practice-software link.
    SchalterWert(line, "/MODE:", value);
    value.ToUpperAscii();
    Zustand().Linkmodus = value;
    Laufmodi::Programm().LinkName = value;
    if (!value.empty()) {
        if (LinkEinrichten(line))
            return;
    } else {
        const String_class lastCall = System_klasse::LogVerzeichnis() + kLetzterAufruf;
        if (platform::Exists(lastCall)) {
            String_class client;
            SchalterWert(System_klasse::ErsteZeileLesen(lastCall), "/CLIENT:", client);
            client.ToUpperAscii();
            MessageDialog_class::InformationTimed(kLetzterAufrufText, client, 5, 1, 0, "");
        }
    }

    // 8, 9: the standard database, else the most recent one.
    if (!StandardDatenbankOeffnen(*app))
        return;
    if (!AktiveDatenbank() && options && options->Daten.LoadLastFile() != 0) {
        const String_class recent = app->ZuletztGeoeffneteDatei(0, 1);
        String_class trimmed = recent;
        if (trimmed.TrimIsEmpty()) {
            if (!Zustand().NurLesenModus)
                app->NeuesDokument();
        } else {
            app->OpenDocumentFile(recent);
        }
    }

    // 10: a search for a patient.
    String_class& search = Laufmodi::Programm().Suchtext;
    search = String_class();
    if (SchalterWert(line, "/SEARCH:", value) && !value.empty()) {
        value.Trim();
        if (!value.empty()) {
            search = value;
            DisplaysVerstecken(AktiveDatenbank());
            InternesSenden(kSuchEreignis);
            HauptfensterNachVorne();
            return;
        }
        MessageDialog_class::Information(
            0, "Velmorin was started with the commandline parameter /SEARCH but without an argument", 0, "",
            0, 0);
    }

    // 11: a search for the patient of a GDT request.
    if (SchalterWert(line, "/GDT_SEARCH:", value) && !value.empty()) {
        auto* frame = dynamic_cast<DatenbankRahmen_klasse*>(AktiveDatenbank());
        if (GdtSuche(value, frame ? frame->Datenbank() : nullptr)) {
            DisplaysVerstecken(AktiveDatenbank());
            InternesSenden(kSuchEreignis);
            HauptfensterNachVorne();
        }
    }
}

int SkriptHandler_klasse::KommandoAusfuehren(String_class word)
{
    if (word.empty())
        return 1;
    String_class upper = word;
    upper.ToUpperAscii();
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();

    if (upper.find("CLOSE_APP") != std::string::npos) {
        QWidget* main = app ? app->MainWindow() : nullptr;
        if (main) {
            if (app->StartupWindow)
                app->StartupWindow->Deactivate();
            QMetaObject::invokeMethod(
                main,
                [window = QPointer<QWidget>(main)] {
                    if (window)
                        window->close();
                },
                Qt::QueuedConnection);
        }
    } else if (upper.find("POPUP_APP") != std::string::npos) {
        HauptfensterNachVorne();
    } else if (upper.find("CLOSE_PAT") != std::string::npos) {
        LinkBeenden();
    } else if (upper.find("CLOSE_WND") != std::string::npos) {
        InternesSenden(kAlleSchliessenEreignis);
    } else {
        MessageDialog_class::Information(0, "Commandline Parameter unknown\n\n/COMMAND:" + upper, 0, "", 0,
                                         0);
    }
    return 1;
}
