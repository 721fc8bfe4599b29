/*
 * Builds the agent's parts one after another, runs the status window until it ends and takes the
 * parts down again. InitInstance makes the objects and registers plain pointers to them through
 * static setters, while the application keeps the ownership; ExitInstance withdraws those pointers
 * and deletes the objects. A second start leaves InitInstance early, so the teardown has to cope
 * with parts that were never made. A session end can come while no status window runs, so it is
 * kept in sitzungEnde_ as well as passed on through dialog_.
 */
#include "agent/LumdrakeApp.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <functional>

#include "agent/LumdrakeDialog.h"
#include "app/ReceiverManager.h"
#include "app/TickWorker.h"
#include "core/MemoryManager.h"
#include "core/Options.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/LocalMessages.h"
#include "platform/Root.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"
#include "ui/ToolkitLanguage.h"
#include "visualfield/RawExam.h"

// Takes the messages of the single-instance socket: a second start's request to come forward.
class LumdrakeApp_class::Empfang : public QObject {
public:
    explicit Empfang(LumdrakeApp_class& app) : app_(app) {}
    bool event(QEvent* event) override
    {
        // A message of this type counts as handled whatever it asks for; a raise request that
        // comes while no status window runs is dropped.
        if (event->type() != static_cast<QEvent::Type>(UserInterfaceMessage()))
            return QObject::event(event);
        const auto* message = static_cast<platform::WindowMessageEvent*>(event);
        if (message->wParam == kActivateEvent && app_.Dialog())
            app_.Dialog()->NachVorne();
        return true;
    }

private:
    LumdrakeApp_class& app_;
};

LumdrakeApp_class::LumdrakeApp_class() = default;

LumdrakeApp_class::~LumdrakeApp_class()
{
    // After main's own call the guarded blocks find null pointers and are skipped; the steps
    // without a guard run once more.
    ExitInstance();
}

std::string LumdrakeApp_class::InstanzName(const String_class& titel)
{
    const std::string installation =
        std::string(System_klasse::ApplikationVerzeichnis()) + "|" + platform::DriveRoot();
    // Sixteen hexadecimal digits and the closing zero; leading zeros keep the length, so 1a2b
    // becomes 0000000000001a2b.
    char kennung[17];
    snprintf(kennung, sizeof kennung, "%016zx", std::hash<std::string>()(installation));
    return std::string(titel) + " " + kennung;
}

bool LumdrakeApp_class::InitInstance()
{
    resources_ = std::make_unique<ResourceManager_klasse>();
    ResourceManager_klasse::SetInstance(resources_.get());
    const String_class titel = resources_->ModulTitelErmitteln(0);

    // Single instance: the first start holds the socket; a second one asks it to come forward.
    // Only an agent that answers on the socket runs already: a socket that cannot be had for
    // another reason (reported by the server, which tries again) does not stop this one.
    empfang_ = std::make_unique<Empfang>(*this);
    instanz_ = std::make_unique<platform::WindowMessageServer>(empfang_.get());
    const std::string name = InstanzName(titel);
    if (!instanz_->Listen(name) && platform::WindowExists(name)) {
        instanz_.reset();
        platform::SendWindowMessage(name, {kUserInterfaceName, kActivateEvent, 0, std::string()});
        return false;
    }

    memory_ = std::make_unique<MemoryManager_klasse>(String_class(kSpeicherName));
    GFRohdaten_klasse::SpeicherVerwalterSetzen(memory_.get());
    ProgrammSprache = System_klasse::SystemSprache();
    ProgrammDatumsformat = ProgrammSprache;
    Kommandozeile = String_class();

    options_ = std::make_unique<Optionen_klasse>();
    options_->Laden(1);
    // Registered before the receiver manager is made, and withdrawn only after it is deleted.
    ReceiverManager_klasse::OptionenSetzen(options_.get());

    const String_class folder = System_klasse::ApplikationVerzeichnis();
    resources_->LoadLanguageLibrary(static_cast<uint16_t>(ProgrammSprache), folder, 1);
    ToolkitSpracheSetzen(ProgrammSprache);

    help_.reset(HilfeSystem_klasse::CreateObject());
    if (help_) {
        help_->SetHelpFile(this, folder, ProgrammSprache);
        SetHelpSystem(help_.get());
        help_->HilfeFensterVorbereiten(Rechteck_klasse(), 1);
    }

    receivers_ = std::make_unique<ReceiverManager_klasse>();
    ReceiverManager_klasse::ProgrammSetzen(receivers_.get());
    if (receivers_->EmpfaengerAktivieren(0, 1) == 0) {
        MessageKleinerDialog_class::Warning(kNichtsEmpfangenText, "", 0, "", 0, 0);
        return false;
    }

    // A session end before this point found dialog_ null and could only set the flag; without this
    // test the window would still open.
    if (sitzungEnde_)
        return false;
    // Lives on the stack: the options and receiver manager it borrows are deleted later, in
    // ExitInstance, and the pointers to it are cleared before it goes.
    LumdrakeDialog_klasse dialog(*options_, receivers_.get());
    dialog_ = &dialog;
    SetMainWindow(&dialog);
    dialog.TimerStarten(titel);
    dialog.DialogAusfuehren();
    SetMainWindow(nullptr);
    dialog_ = nullptr;

    // Given up to another program, the agent has said why already.
    if (!sitzungEnde_ && !dialog.EmpfangAbgegeben)
        MessageKleinerDialog_class::Warning(kEndeText, "", 0, "", 0, 0);
    return false;
}

void LumdrakeApp_class::SitzungBeenden()
{
    // Set before anything is closed, so that code resuming after a closed dialog already finds it.
    sitzungEnde_ = true;
    ModalDialogsSperren(true);
    // Modal windows can be nested, so they are closed from the top down to the status window; the
    // limit of 16 rounds ends the loop when one refuses to close.
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == dialog_)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(2);
        else
            modal->close();
    }
    if (dialog_)
        dialog_->SitzungBeenden();
}

int LumdrakeApp_class::ExitInstance()
{
    if (receivers_) {
        receivers_->Freigeben();
        ReceiverManager_klasse::ProgrammSetzen(nullptr);
        receivers_.reset();
    }
    ReceiverManager_klasse::OptionenSetzen(nullptr);
    options_.reset();
    if (help_) {
        SetHelpSystem(nullptr);
        help_->HilfeZustandLoeschen();
        help_.reset();
    }
    if (resources_) {
        resources_->FreeLanguageLibrary(1);
        ResourceManager_klasse::SetInstance(nullptr);
        resources_.reset();
    }
    if (memory_) {
        GFRohdaten_klasse::SpeicherVerwalterSetzen(nullptr);
        memory_.reset();
    }
    // The server was given a pointer to empfang_ and so goes first; the name is given up only
    // after the receivers have been released.
    instanz_.reset();
    empfang_.reset();
    TickWorker_klasse::AmEndeAbwarten();
    platform::RemoveLeftTestFiles();
    platform::RemoveOwnLeftTemps();
    return 0;
}
