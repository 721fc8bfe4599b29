#include "receivers/framework/ReceiverModule.h"

#include <QtGlobal>
#include <cstdint>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "core/HandlerLink.h"
#include "core/MemoryManager.h"
#include "core/NoticeCause.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/RefusalNotices.h"
#include "core/System.h"
#include "core/Table.h"
#include "core/Timer.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/ModuleUnload.h"
#include "platform/ReceivingTurns.h"
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/ReceiverControl.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"
#include "ui/ToolkitServices.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
// The polls between two looks for what writers left: a file stale a minute after its last write
// goes within about a minute and a quarter.
constexpr int64_t kResteAbstandMs = 15000;
}  // namespace

ReceiverModul_class::ReceiverModul_class(const char* speicherName, const char* timerName)
    : speicherName_(speicherName), timerName_(timerName)
{
    // The module-wide state is made before the module's objects, so that it outlives them.
    ModulOptionenSetzen(nullptr);
    WorkerFehlerFlag() = 0;
}

ReceiverModul_class::~ReceiverModul_class()
{
    if (initialisiert_)
        ExitInstance();
    AbfrageAbwarten();
}

int ReceiverModul_class::InitInstance()
{
    // Started by the host's binding of a port: what the start meets stands as a notice.
    ReceivingScope_klasse empfang("module start");
    initialisiert_ = 1;
    ersterTick_ = 1;
    // The module's own copy of the lower layers reports and looks texts up through its toolkit,
    // and tells what it refuses in the shared folders on screen, as the host does.
    InstallToolkitServices();
    TellRefusalsOnScreen(true);

    // The module's own language texts, from the bundle of the system's language in the
    // program folder. A missing bundle is not told here: the host loads the same bundles and
    // tells it itself.
    ressourcen_ = std::make_unique<ResourceManager_klasse>();
    ResourceManager_klasse::SetInstance(ressourcen_.get());
    ressourcen_->LoadLanguageLibrary(0, System_klasse::ApplikationVerzeichnis(), 0);

    ProgrammSprache = System_klasse::SystemSprache();
    ProgrammDatumsformat = System_klasse::SystemSprache();
    optionen_ = std::make_unique<Optionen_klasse>();
    optionen_->Laden(1);
    ModulOptionenSetzen(optionen_.get());

    // The module's help system, its help file in the user-interface language; the module goes
    // on without one.
    hilfe_.reset(HilfeSystem_klasse::CreateObject());
    if (hilfe_)
        hilfe_->SetHelpFile(nullptr, System_klasse::ApplikationVerzeichnis(), ProgrammSprache);

    // The out-of-memory handler of the process belongs to the host: the module's manager must
    // not leave its own behind, which would point into the module after it is unloaded.
    const std::new_handler handlerDesHosts = std::get_new_handler();
    speicher_ = std::make_unique<MemoryManager_klasse>(speicherName_);
    std::set_new_handler(handlerDesHosts);
    GFRohdaten_klasse::SpeicherVerwalterSetzen(speicher_.get());

    controls_ = std::make_unique<Table_class>(0);
    reihen_ = &platform::ReceivingTurns::OfProcess();

    timer_ = std::make_unique<Timer_class>();
    timer_->SetHandler(HandlerLink_class(this, &ReceiverModul_class::Tick));
    timer_->Start(kAbfrageIntervallMs, "");

    bereit_ = speicher_ && controls_ ? 1 : 0;
    return bereit_;
}

int ReceiverModul_class::ExitInstance()
{
    ++aenderungen_;
    AbfrageAbwarten();
    --aenderungen_;
    bereit_ = 0;
    initialisiert_ = 0;
    TellRefusalsOnScreen(false);
    if (ressourcen_) {
        ressourcen_->FreeLanguageLibrary(1);
        if (ResourceManager_klasse::Instance() == ressourcen_.get())
            ResourceManager_klasse::SetInstance(nullptr);
        ressourcen_.reset();
    }
    ModulOptionenSetzen(nullptr);
    optionen_.reset();
    hilfe_.reset();
    if (timer_) {
        timer_->Stop(timerName_);
        timer_.reset();
    }
    if (controls_) {
        while (auto* control = static_cast<ReceiverControl_class*>(controls_->GetAnyEntry())) {
            controls_->Remove(controls_->CurrentKey);
            delete control;  // stops its worker
        }
        controls_.reset();
    }
    GFRohdaten_klasse::SpeicherVerwalterSetzen(nullptr);
    speicher_.reset();
    // The notices and questions of the receiving stand without holding it up; their windows and
    // answers are the module's code, so they go with it, unanswered.
    MessageDialog_class::CloseStanding();
    MessageKleinerDialog_class::CloseStanding();
    TellRefusalsOnScreen(false);
    platform::RemoveLeftTestFiles();
    platform::RemoveOwnLeftTemps();
    // Nothing the event loop still holds may refer to the module's code once it is unloaded.
    platform::FinishQueuedWorkNow();
    // The causes of the notices closed above, which point into the module's code as well.
    NoticeCause_class::ForgetAll();
    return 1;
}

int32_t ReceiverModul_class::FreierHandle()
{
    // Handles count up from 1 and are not given twice while the module is loaded; after the
    // last positive number the count starts again at the first free one.
    for (int versuch = 0; versuch < 1000000; ++versuch) {
        letzterHandle_ = letzterHandle_ >= INT32_MAX ? 1 : letzterHandle_ + 1;
        if (!controls_->GetAt(letzterHandle_))
            return letzterHandle_;
    }
    return 0;
}

int32_t ReceiverModul_class::ControlAnlegen(int32_t port)
{
    // The host's binding and takeover come here inside the host's scope, which is not the
    // module's: the receiver's making (its folder's first look included) opens the module's own.
    ReceivingScope_klasse empfang("making a port's receiver");
    if (!bereit_)
        return 0;
    const Aenderung aenderung(*this);
    std::unique_ptr<ReceiverControl_class> control;
    try {
        control = NeuesControl();
    } catch (const std::bad_alloc&) {
        control.reset();
    }
    if (!control)
        return 0;
    const int32_t handle = FreierHandle();
    if (handle == 0)
        return 0;
    void* wert = control.get();
    if (!controls_->Add(handle, wert))
        return 0;
    ReceiverControl_class* neu = control.release();
    // A number a 16-bit port cannot hold names no port (no serial line).
    neu->Port() = port < INT16_MIN || port > INT16_MAX ? 0 : static_cast<int16_t>(port);
    neu->Starten();  // a control whose worker could not start still serves; its Reset fails
    return handle;
}

int32_t ReceiverModul_class::ControlLoeschen(int32_t handle)
{
    ReceivingScope_klasse empfang("ending a port's receiver");
    if (!controls_ || handle == 0)
        return 0;
    const Aenderung aenderung(*this);
    auto* control = static_cast<ReceiverControl_class*>(controls_->GetAt(handle));
    if (!control)
        return 0;
    controls_->Remove(handle);
    delete control;
    return 1;
}

int32_t ReceiverModul_class::ControlOeffnen(int32_t handle, int32_t berichtZeigen)
{
    const Aenderung aenderung(*this);
    ReceiverControl_class* control = Control(handle);
    if (!control)
        return 0;
    // Opened by the host's binding, a line that does not open is told in a notice that stands;
    // only the report the user asked for waits for the user.
    if (berichtZeigen)
        return control->SchnittstelleOeffnen(berichtZeigen);
    ReceivingScope_klasse empfang("opening a port");
    return control->SchnittstelleOeffnen(berichtZeigen);
}

ReceiverModul_class::Aenderung::Aenderung(ReceiverModul_class& modul) : modul_(modul)
{
    ++modul_.aenderungen_;
    modul_.AbfrageAbwarten();
}

ReceiverModul_class::Aenderung::~Aenderung()
{
    --modul_.aenderungen_;
}

void ReceiverModul_class::AbfrageAbwarten()
{
    if (abfrage_.joinable())
        abfrage_.join();
}

int ReceiverModul_class::Tick(void* sender)
{
    // The poll of an earlier tick still runs (a folder that does not answer): this tick starts
    // none, and the window goes on.
    if (abfrageLaeuft_ || aenderungen_ > 0)
        return 1;
    AbfrageAbwarten();
    if (!weiterAbfragen_) {
        if (timer_)
            timer_->Stop(timerName_);
        return 0;
    }
    abfrageLaeuft_ = true;
    try {
        abfrage_ = std::thread([this] {
            weiterAbfragen_ = Abfrage() != 0;
            abfrageLaeuft_ = false;
        });
    } catch (const std::system_error&) {
        // No thread to be had: this tick polls where it runs.
        abfrageLaeuft_ = false;
        return TimerAbgelaufen(sender);
    }
    return 1;
}

int ReceiverModul_class::TimerAbgelaufen(void* /*sender*/)
{
    AbfrageAbwarten();
    if (timer_)
        timer_->Stop(timerName_);  // a long poll is never entered twice
    const int wiederStarten = Abfrage();
    weiterAbfragen_ = wiederStarten != 0;
    if (wiederStarten && timer_)
        timer_->Start(kAbfrageIntervallMs, timerName_);
    return wiederStarten;
}

int ReceiverModul_class::Abfrage()
{
    // The polls of the process's plug-ins and the main program's import pass take turns. A poll
    // waiting for its turn gives way to the host's change of the ports, which waits for it.
    std::unique_lock<std::mutex> reihe;
    if (reihen_) {
        reihe = reihen_->PollTurn([this] { return aenderungen_ > 0; });
        if (!reihe.owns_lock())
            return 1;
    }
    ReceivingScope_klasse empfang("plug-in poll");
    int wiederStarten = 1;
    try {
        auto* control = controls_ ? static_cast<ReceiverControl_class*>(controls_->GetAnyEntry()) : nullptr;
        // What killed writers left goes at the first poll, and again at a poll a while after each
        // look: a temporary file is stale only a minute after its last write (one a share's going
        // away left is young when the share comes back), and the folder received in may change.
        const int64_t jetzt = platform::MonotonicMilliseconds();
        if (control && (ersterTick_ || jetzt >= naechsteReste_)) {
            if (ersterTick_)
                control->DateienUmbenennen();
            ResteEntfernen();
            ersterTick_ = 0;
            naechsteReste_ = jetzt + kResteAbstandMs;
        }
        if (control) {
            EmpfangsVerzeichnisNachfuehren();
            wiederStarten = control->Abfragen();
        }
    } catch (...) {
        wiederStarten = 1;  // a failed poll is tried again at the next tick
    }
    return wiederStarten;
}

ReceiverControl_class* ReceiverModul_class::Control(int32_t handle)
{
    if (!controls_ || handle == 0)
        return nullptr;
    return static_cast<ReceiverControl_class*>(controls_->GetAt(handle));
}

int ReceiverModul_class::ControlAnzahl() const
{
    return controls_ ? controls_->GetCount() : 0;
}

int ReceiverModul_class::TimerAktiv() const
{
    return timer_ ? timer_->Active() : 0;
}

void ReceiverModul_class::ResteEntfernen()
{
    for (const String_class& ordner : {EmpfangsOrdner(), System_klasse::LogVerzeichnis()}) {
        std::vector<std::string> namen = System_klasse::SchreibresteEntfernen(ordner);
        for (const std::string& name : GfRohdatFile_klasse::VerwaisteTeileEntfernen(ordner))
            namen.push_back(name);
        for (const std::string& name : namen)
            qInfo("Receivers: removed %s%s, left by a write that never ended", ordner.c_str(), name.c_str());
    }
}
