#include "app/ScriptHandler.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <string>

#include "app/DatabaseServices.h"
#include "app/Events.h"
#include "app/InternalEvents.h"
#include "core/System.h"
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
}  // namespace

SkriptHandler_klasse::SkriptHandler_klasse()
{
    const String_class line =
        System_klasse::ErsteZeileLesen(System_klasse::ExchangeVerzeichnis() + "AutomaticPrint.txt");
    AutomatischDrucken = line.empty() ? 0 : 1;
    // Exams left taken by a program that ended in the middle of a pass wait again.
    VerwaisteDateienZurueckgeben();
    timer_ = std::make_unique<Timer_class>();
    timer_->SetHandler(HandlerLink_class(this, &SkriptHandler_klasse::TimerAbgelaufen));
    timer_->Start(kIntervallMs, kTimerName);
}

SkriptHandler_klasse::~SkriptHandler_klasse()
{
    if (timer_)
        timer_->Stop(kTimerName);
    timer_.reset();
}

int SkriptHandler_klasse::TimerAbgelaufen(void*)
{
    timer_->Stop(kTimerName);
    if (!inTick_) {
        inTick_ = true;
        if (Import)
            Import();
        else
            ImportRoutine();
        inTick_ = false;
    }
    timer_->Start(kIntervallMs, kTimerName);
    return 1;
}

void SkriptHandler_klasse::FehlerProtokollieren(int code, int line)
{
    LetzterFehlerCode = code;
    LetzteFehlerZeile = line;
    const std::string text =
        "Torvale: error " + std::to_string(code) + " in InternesEreignis, line " + std::to_string(line);
    platform::WriteErrorLineRaw(text.c_str());
}

void SkriptHandler_klasse::InternesEreignis(int16_t code, intptr_t argument)
{
    DatabaseServices_class* services = DatabaseServices();
    QWidget* active = ActiveChild();
    QObject* database = services ? services->DatenbankZuFensterSuchen(active) : nullptr;
    const int displayManager = database && services->HatDisplayManager(database);

    switch (code) {
        case -1023:
            if (!displayManager)
                FehlerProtokollieren(-2, 867);
            break;
        case -1017:
        case -1016:
        case -1015:
            WartendeAnzeige = code == -1017 ? 4 : (code == -1016 ? 3 : 2);
            break;
        case -1014:
            WartendeAnzeige = 0;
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
            if (!displayManager)
                FehlerProtokollieren(-2, 744);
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
            // The other codes belong to the displays, the search, the links, the restart and the
            // command line; they do nothing until that work is here.
            break;
    }
}

void SkriptHandler_klasse::ExternesEreignis(ApplicationEvent* event)
{
    if (!event)
        return;
    const std::string text = "Torvale: event \"" + event->Ereignisname + "\" not handled";
    platform::WriteErrorLineRaw(text.c_str());
}
