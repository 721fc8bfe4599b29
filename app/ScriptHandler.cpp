#include "app/ScriptHandler.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>
#include <utility>

#include "app/DatabaseServices.h"
#include "app/DatabaseWindows.h"
#include "app/Events.h"
#include "app/GdtLink.h"
#include "app/InterfaceManager.h"
#include "app/InternalEvents.h"
#include "app/MessageLink.h"
#include "app/ReceiverManager.h"
#include "app/TorvaleApplication.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "core/Table.h"
#include "database/ProductDatabase.h"
#include "platform/ErrorOutput.h"
#include "shell/ProgramWindow.h"
#include "ui/Application.h"

namespace {
ProgrammFenster_klasse* ProgramWindow()
{
    return ProgrammFenster_klasse::Hauptfenster();
}

QWidget* ActiveChild()
{
    ProgrammFenster_klasse* window = ProgramWindow();
    return window ? window->Client()->activeSubWindow() : nullptr;
}

void DisplayButtons(int flag)
{
    if (ProgrammFenster_klasse* window = ProgramWindow())
        window->AnzeigeButtonsFreigeben(flag);
}

// The series display's buttons of the pending second display (2 single, 3 OD/OS, 4 trend).
constexpr int kAnzeigeKnopf[5] = {0, 0, 32835, 32836, 32837};

// True when the active window is a test list (a database's own frame, not a display).
bool TestlisteAktiv(QWidget* active)
{
    return dynamic_cast<DatenbankRahmen_klasse*>(active) != nullptr;
}

// The cell table of an event: its entries in key order.
void ZellenTabelle(const ApplicationEvent& event, Table_class& table)
{
    for (const auto& [key, value] : event.Daten) {
        void* zelle = reinterpret_cast<void*>(value);
        table.Add(key, zelle);
    }
}
}  // namespace

void SkriptHandler_klasse::SerieZeigen(DatabaseServices_class* services, QObject* database)
{
    DisplayButtons(1);
    services->SerieAnzeigen(database);
    if (!WartendeAnzeige) {
        TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
        const bool odos = app && app->Optionen() && app->Optionen()->Daten.LeftRightAtStart();
        WartendeAnzeige = odos ? 3 : 2;
    }
}

SkriptHandler_klasse::SkriptHandler_klasse()
{
    const String_class line =
        System_klasse::ErsteZeileLesen(System_klasse::ExchangeVerzeichnis() + "AutomaticPrint.txt");
    AutomatischDrucken = line.empty() ? 0 : 1;
    // Exams left taken by a program that ended in the middle of a pass wait again; what killed
    // writers left half written goes.
    VerwaisteDateienZurueckgeben();
    VerwaisteResteEntfernen();
    timer_ = std::make_unique<Timer_class>();
    timer_->SetHandler(HandlerLink_class(this, &SkriptHandler_klasse::TimerAbgelaufen));
    timer_->Start(kIntervallMs, kTimerName);
}

SkriptHandler_klasse::~SkriptHandler_klasse()
{
    interfaceManager_.reset();
    if (timer_)
        timer_->Stop(kTimerName);
    timer_.reset();
}

int SkriptHandler_klasse::TimerAbgelaufen(void*)
{
    timer_->Stop(kTimerName);
    // The tick works on the shared folders only once they answered its worker: a share that
    // hangs holds up the worker, never the window.
    std::map<std::string, OrdnerAntworten_klasse::Antwort> antworten;
    if (!inTick_ && OrdnerBefragen(antworten)) {
        inTick_ = true;
        const OrdnerAntworten_klasse tickAntworten(std::move(antworten));
        // A database of the command line that could not be reached at the start is tried again.
        if (TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance())
            app->WartendeDatenbankOeffnen();
        if (Import)
            Import();
        else
            ImportRoutine();
        OffeneDatenbankenAnbinden();
        EmpfangNachholen();
        inTick_ = false;
    } else {
        turnVerpasst_ = false;  // the next pass is an ordinary one
    }
    timer_->Start(turnVerpasst_ ? kTurnNachholenMs : kIntervallMs, kTimerName);
    return 1;
}

void SkriptHandler_klasse::OffeneDatenbankenAnbinden()
{
    // Also where this program does not receive (the import's pass looks at its databases itself):
    // a database whose folder went says so in its list at this tick, and is opened again once the
    // folder is back. Not in the middle of a change of a database, nor under a dialog that may
    // work with its list.
    if (ReceivingScope_klasse::DatenbankArbeit::Laeuft() || QApplication::activeModalWidget())
        return;
    std::vector<VelmorinDatenbank_klasse*> offene;
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken())
        if (auto* datenbank = dynamic_cast<VelmorinDatenbank_klasse*>(offen);
            datenbank && datenbank->Geoeffnet)
            offene.push_back(datenbank);
    for (VelmorinDatenbank_klasse* datenbank : offene)
        if (datenbank->DateienWiederAnbinden())
            WiederErreichbar(datenbank->Datenbankpfad);
}

void SkriptHandler_klasse::EmpfangNachholen()
{
    ReceiverManager_klasse* receivers = ReceiverManager_klasse::Programm();
    if (!receivers)
        return;
    receivers->AustauschOrdnerPruefen();
    // The title also tells when the binding lock hangs, and when it is free again.
    const bool haengtVorher = receivers->SperreHaengt();
    // A program that gave receiving up in this tick binds nothing in it: the stamp that took the
    // place of its own is watched from here on, as any other.
    const int abgegeben = receivers->EmpfangAbgeben();
    const int gebunden = abgegeben ? 0 : receivers->BindenNachholen();
    // The title names who receives as the stamp tells it now: a stamp read while its writer
    // rewrote it, or a receiver that another took over from, shows right at the next tick. So
    // does a title another step wrote meanwhile from a stamp read in such a moment.
    const std::string zusatz(receivers->TitelZusatz());
    ProgrammFenster_klasse* fenster = ProgramWindow();
    const bool zusatzAnders = zusatz != titelZusatz_ || (fenster && fenster->GezeigteEmpfaenger() != zusatz);
    titelZusatz_ = zusatz;
    if (gebunden == 0 && !abgegeben && receivers->SperreHaengt() == haengtVorher && !zusatzAnders)
        return;
    if (ProgrammFenster_klasse* window = ProgramWindow()) {
        window->TitelAktualisieren();
        window->ToolbarZustandAktualisieren();
    }
}

void SkriptHandler_klasse::FehlerProtokollieren(int code, int line, const char* function)
{
    LetzterFehlerCode = code;
    LetzteFehlerZeile = line;
    const std::string text =
        "Torvale: error " + std::to_string(code) + " in " + function + ", line " + std::to_string(line);
    platform::WriteErrorLineRaw(text.c_str());
}

void SkriptHandler_klasse::InternesEreignis(int16_t code, intptr_t argument)
{
    DatabaseServices_class* services = DatabaseServices();
    QWidget* active = ActiveChild();
    QObject* database = services ? services->DatenbankZuFensterSuchen(active) : nullptr;
    const int displayManager = database && services->HatDisplayManager(database);

    if (LinkEreignis(code, database))
        return;
    switch (code) {
        case -1023:
            if (!displayManager)
                FehlerProtokollieren(-2, 867);
            else
                services->EinzelAusListe(database);
            break;
        case -1017:
        case -1016:
        case -1015:
            WartendeAnzeige = code == -1017 ? 4 : (code == -1016 ? 3 : 2);
            if (displayManager && services->SerieSichtbar(database) && !TestlisteAktiv(active)) {
                if (Application_class* app = Application_class::Instance())
                    app->InternesEreignisSenden(-1014, 0);
            } else if (database) {
                services->AuswahlAnzeigen(database);  // posts -1011 once the selection is loaded
            }
            break;
        case -1014:
            if (displayManager && WartendeAnzeige && services->SerieSichtbar(database))
                services->SerieKnopfDruecken(database, kAnzeigeKnopf[WartendeAnzeige]);
            WartendeAnzeige = 0;
            break;
        case -1013:
            if (displayManager)
                SerieZeigen(services, database);
            break;
        case -1012: {
            QWidget* window = argument ? reinterpret_cast<QWidget*>(argument) : active;
            QObject* target = services ? services->DatenbankZuFensterSuchen(window) : nullptr;
            if (!target || services->AnzeigeGesperrt(target))
                break;
            if (services->HatDisplayManager(target)) {
                services->DisplaysVerstecken(target);
                DisplayButtons(0);
            }
            break;
        }
        case -1011:
            if (!displayManager) {
                FehlerProtokollieren(-2, 744);
                break;
            }
            if (ProgrammFenster_klasse* window = ProgramWindow(); window && window->PositionGeaendert())
                services->PositionGeaendertSetzen(database);
            if (services->AuswahlUebernehmen(database) != 1) {
                FehlerProtokollieren(-3, 755);
                break;
            }
            SerieZeigen(services, database);
            break;
        case -1009:
            if (displayManager)
                services->SerieInRichtung(database, static_cast<int>(argument));
            break;
        case -1008:
            if (services)
                services->AlleDatenbankFensterSchliessen(0);
            DisplayButtons(0);
            break;
        case -1005: {
            QObject* target = argument ? reinterpret_cast<QObject*>(argument) : database;
            if (target && services)
                services->DokumentSchliessen(target);
            DisplayButtons(0);
            break;
        }
        case -1001:
            if (TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance())
                app->Neustart();
            break;
        case -1000:
            if (TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance()) {
                ++app->KommandozeileLaeuft;
                KommandozeileVerarbeiten(app->KommandozeileAbholen(argument));
                --app->KommandozeileLaeuft;
            }
            break;
        case -1010:
        case -1004:
        case -1003:
            FehlerProtokollieren(-11, 1176);
            break;
        default:
            if (code < -1023 || code > -1000)
                FehlerProtokollieren(-11, 1176);
            else
                DatenbankEreignis(code, database);
            // The new-version notice, the perimeter start, bringing the test list to the front
            // and the searches (InternalEvents.cpp); the link's codes were taken above
            // (LinkEreignis), and -1002 does nothing.
            break;
    }
}

void SkriptHandler_klasse::ExternesEreignis(ApplicationEvent* event)
{
    if (!event)
        return;
    bool handled = false;
    try {
        handled = AnzeigeEreignis(*event);
    } catch (...) {
        FehlerProtokollieren(-1, 1335, "ExternesEreignis");
    }
    const String_class& name = event->Ereignisname;
    if (!handled && (name == "GDT_OpenPatient" || name == "GDT_ClosePatient" || name == "GDT_SendAllData" ||
                     name == "GDT_ExitProgram")) {
        // Consumed also without a GDT link.
        if (dynamic_cast<GDT_InterfaceManager_klasse*>(InterfaceManager())) {
            try {
                LinkExternesEreignis(*event);
            } catch (...) {
                FehlerProtokollieren(-1, 1340, "LinkExternesEreignis");
            }
        }
        handled = true;
    }
    if (!handled && (name == "MSG_CLOSE_APP" || name == "MSG_POPUP_APP" || name == "MSG_CLOSE_PAT" ||
                     name == "MSG_CLOSE_WND")) {
        // Consumed also without a message-file link.
        if (dynamic_cast<MSG_InterfaceManager_klasse*>(InterfaceManager())) {
            if (name == "MSG_CLOSE_PAT") {
                try {
                    LinkExternesEreignis(*event);
                } catch (...) {
                    FehlerProtokollieren(-1, 1352, "LinkExternesEreignis");
                }
            } else
                KommandoAusfuehren(name);
        }
        handled = true;
    }
    // Anything else (another program's name, a display event without an active database) is
    // logged, never shown.
    if (!handled)
        FehlerProtokollieren(-5, 1383, "ExternesEreignis");
}

bool SkriptHandler_klasse::AnzeigeEreignis(const ApplicationEvent& event)
{
    DatabaseServices_class* services = DatabaseServices();
    QObject* database = services ? services->DatenbankZuFensterSuchen(ActiveChild()) : nullptr;
    if (!database || !services->HatDisplayManager(database))
        return false;
    const String_class& name = event.Ereignisname;
    Table_class zellen;
    ZellenTabelle(event, zellen);
    if (name == "System event: System Shutdown") {
        InternesEreignis(-1008, 0);
    } else if (name == "Velmorin event: Display series") {
        InternesEreignis(-1013, 0);
    } else if (name == "Velmorin event: Display single") {
        services->AnzeigeFuerZellen(database, 32835, zellen);
    } else if (name == "Velmorin event: Display OD/OS") {
        services->AnzeigeFuerZellen(database, 32836, zellen);
    } else if (name == "Velmorin event: Display Trend") {
        services->AnzeigeFuerZellen(database, 32837, zellen);
    } else if (name == "Velmorin event: Display zweites Fenster") {
        if (WartendeAnzeige >= 2 && services->SerieSichtbar(database))
            services->AnzeigeFuerZellen(database, kAnzeigeKnopf[WartendeAnzeige], zellen);
        WartendeAnzeige = 0;
    } else if (name == "Velmorin event: Set cursor") {
        if (event.Daten.empty())
            return false;
        services->SerieCursor(database, static_cast<int>(event.Daten.begin()->second));
    } else if (name == "Velmorin event: Select series" || name == "Velmorin event: Select single" ||
               name == "Velmorin event: Select trend" || name == "Velmorin event: Select OD/OS") {
        services->SichtbareAktualisieren(database, zellen);
    } else {
        return false;
    }
    return true;
}
