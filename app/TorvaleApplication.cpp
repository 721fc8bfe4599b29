#include "app/TorvaleApplication.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <csignal>

#include "app/CommandSwitches.h"
#include "app/DatabaseServices.h"
#include "app/DatabaseWindows.h"
#include "app/DocumentTemplates.h"
#include "app/Events.h"
#include "app/FileTypes.h"
#include "app/InstallationCheck.h"
#include "app/InterfaceManager.h"
#include "app/Placement.h"
#include "app/ReceiverAccess.h"
#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "app/ScriptHandler.h"
#include "app/TickWorker.h"
#include "app/WindowOperations.h"
#include "core/List.h"
#include "core/MemoryManager.h"
#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "core/Table.h"
#include "core/Timer.h"
#include "database/Clipboard.h"
#include "database/Document.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TargetDialog.h"
#include "drawing/print/PrinterObject.h"
#include "formats/ExchangeOptions.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/EndSignals.h"
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"
#include "platform/LocalMessages.h"
#include "platform/OpenDocument.h"
#include "platform/QtPath.h"
#include "shell/CommandIds.h"
#include "shell/ProgramWindow.h"
#include "ui/DialogRun.h"
#include "ui/DrawingObjects.h"
#include "ui/FileDialog.h"
#include "ui/HelpSystem.h"
#include "ui/InfoWindow.h"
#include "ui/MessageBox.h"
#include "ui/MessageCapture.h"
#include "ui/MessageDialog.h"
#include "ui/ModalRun.h"
#include "ui/ResourceManager.h"
#include "ui/ToolkitLanguage.h"
#include "ui/WindowSupport.h"

namespace {
TorvaleApplikation_klasse* g_torvale = nullptr;  // set by StartVorbereiten
TorvaleApplikation_klasse* g_object = nullptr;   // set by the constructor

constexpr int kProgrammIcon = 128;  // the bundle's icon of the program (IDR_MAINFRAME)
constexpr int kNotAllClosedText = 32853;
constexpr int kLogNotWrittenText = 55075;
constexpr int kWartendesSetupText = 55116;
constexpr int kKeinEmpfaengerText = 55165;
constexpr int kDateiFehltText = 55064;  // "The file does not exist:"
// A database the command line named that waits to be opened: it stands, or its folder is away.
constexpr int kNichtGeoeffnetText = 55467;
constexpr int kOrdnerWegText = 55468;
constexpr int kPruefungsdateienText = 55166;
constexpr int kAlleDateienText = 61500;

// The receiver plug-ins that take a device file of this extension (upper case) from the
// exchange folder; none for a file that is no device file.
std::vector<std::string> EmpfaengerFuer(const String_class& endung)
{
    if (endung == "DCM" || endung == "PDI")
        return {"Semtiva.so"};
    if (endung == "OC1")
        return {"Kalvenor.so", "Brisault.so"};
    if (endung == "HFA")
        return {"Brisault.so"};
    return {};
}

// 1 when the device file at `path` is of a kind no receiver is set up for: no port (1..6) has a
// configured or bound device whose plug-in takes it. Such a file would wait in the exchange
// folder with nobody to take it.
int OhneEmpfaenger(const String_class& path)
{
    String_class endung = path.ExtensionOfPath();
    endung.ToUpper(0);
    const std::vector<std::string> nehmer = EmpfaengerFuer(endung);
    if (nehmer.empty())
        return 0;
    // As stored now: the agent enters the devices it binds there.
    Optionen_klasse optionen;
    optionen.Einlesen();
    for (int port = 1; port <= 6; ++port)
        for (const int typ : {optionen.Daten.ConfiguredDevice(port), optionen.Daten.BoundDevice(port)}) {
            const std::string bibliothek = ReceiverInstanz_klasse::BibliothekName(typ);
            if (typ != ReceiverManager_klasse::kKeinGeraet &&
                std::find(nehmer.begin(), nehmer.end(), bibliothek) != nehmer.end())
                return 0;
        }
    return 1;
}

std::vector<String_class>& ScratchFiles()
{
    static std::vector<String_class> files;
    return files;
}

std::vector<String_class>& RawDataFiles()
{
    static std::vector<String_class> files;
    return files;
}

// Both files of a scratch database pair this process made, under the pair's claim and only while
// it holds no exam: the data folder may be shared, and another program may have taken it up.
void PaarLoeschen(const String_class& phf)
{
    // A window that still holds it removes it under the claim it holds.
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken()) {
        auto* datenbank = dynamic_cast<VelmorinDatenbank_klasse*>(offen);
        if (datenbank && datenbank->Geoeffnet && datenbank->Datenbankpfad == phf) {
            datenbank->LeerEntfernen(phf);
            return;
        }
    }
    VelmorinDatenbank_klasse paar;
    paar.LeerEntfernen(phf);
}

// Start-up messages.
constexpr int kResetFrageText = 61520;      // the options are about to be reset: sure?
constexpr int kResetFertigText = 61521;     // reset done, start again without the switch
constexpr int kInstallationText = 61522;    // a plug-in is missing or of another version
constexpr int kPfadText = 61523;            // the word before the application folder
constexpr int kUnbeschreibbarText = 61524;  // the folder %1 cannot be written

String_class StartText(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

// The printer object finishes the documents it prints (bounded; the events run meanwhile) and
// goes.
void DruckerBeenden()
{
    if (!AktuellerDrucker)
        return;
    constexpr int kLaengstesWartenMs = 30000;
    constexpr int kSchrittMs = 20;
    for (int gewartet = 0; AktuellerDrucker->Beschaeftigt() && gewartet < kLaengstesWartenMs;
         gewartet += kSchrittMs) {
        MitEreignissenWarten(kSchrittMs);
    }
    AktuellerDrucker->ThreadStoppen(true);
    delete AktuellerDrucker;
    AktuellerDrucker = nullptr;
}

void Show(QWidget* window, int command)
{
    switch (command) {
        case 2:
            window->showMinimized();
            break;
        case 3:
            window->showMaximized();
            break;
        default:
            window->showNormal();
            break;
    }
}
}  // namespace

TorvaleApplikation_klasse::TorvaleApplikation_klasse()
{
    g_object = this;
    Beendigungscode = 0;
    NeustartKennung = 0;
    ModalDialogsSperren(false);
    // A database saved under a name of the user's joins the recent files.
    Document_class::ZuletztBenutztMelden = [](const String_class& pfad) {
        if (TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance())
            app->ZuletztGeoeffnet().Hinzufuegen(pfad);
    };
}

TorvaleApplikation_klasse::~TorvaleApplikation_klasse()
{
    if (ShellHooks() == this)
        SetShellHooks(nullptr);
    if (g_object == this) {
        g_object = nullptr;
        Document_class::ZuletztBenutztMelden = nullptr;
    }
    if (g_torvale == this)
        g_torvale = nullptr;
    ModalDialogsSperren(false);
}

TorvaleApplikation_klasse* TorvaleApplikation_klasse::Instance()
{
    return g_object;
}

bool TorvaleApplikation_klasse::InitInstance()
{
    Kommandozeile = String_class(platform::ProcessCommandLine());
    Schritt("command line");

    // Single instance: a running instance takes the command line over.
    if (EinzelInstanzPruefen() && !IstMulti(Kommandozeile)) {
        KommandozeileUebergeben();
        Schritt("handed over");
        return false;
    }
    Schritt("single instance");

    if (SchalterVorhanden(Kommandozeile, "/COMMAND:"))
        return false;
    fileToOpen_ = DateiWort(Kommandozeile);
    recent_.Laden();
    Schritt("recent files");

    if (!StartVorbereiten(Kommandozeile))
        return false;
    if (!Registrieren(1))
        return false;
    if (help_)
        help_->HilfeFensterVorbereiten(Rechteck_klasse(), 1);
    if (!HauptfensterErzeugen() || !mainWindow_)
        return false;
    if (!mainWindow_->RahmenGeladen)
        return false;

    mainWindow_->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow_->showNormal();
    mainWindow_->setAcceptDrops(true);
    DateitypenRegistrieren();
    Schritt("shown");
    if (!Registrieren(0))
        return false;

    // The own command line goes the road of a handed-over one: internal event -1000.
    if (StartupWindow)
        QCoreApplication::postEvent(
            StartupWindow, new platform::WindowMessageEvent(CommandlineMessage(), -1, 0, Kommandozeile));
    Schritt("command line sent");

    bool placed = false;
    const QRect area = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1024, 740);
    if (const auto rect = KommandozeilenPlatzierung(Kommandozeile, area.width(), area.height())) {
        mainWindow_->setGeometry(*rect);
        mainWindow_->repaint();
        placed = true;
    }
    if (!placed) {
        if (const int command = KommandozeilenShowBefehl(Kommandozeile)) {
            Show(mainWindow_, command);
            placed = true;
        }
    }
    if (!placed)
        Show(mainWindow_, ProgrammFenster_klasse::ErsterShowBefehl());
    Schritt("placement");
    // Where the last session's end kept a new database that held exams, told once.
    VelmorinDatenbank_klasse::BehalteneNeueMelden();

    if (!fileToOpen_.empty()) {
        String_class endung = fileToOpen_.ExtensionOfPath();
        endung.ToUpper(0);
        if (endung == "PHF" || endung == "PHD") {
            wartendeDatenbank_ = fileToOpen_;
            WartendeDatenbankOeffnen();
        } else {
            OpenDocumentFile(fileToOpen_);
        }
    }
    Schritt("started");
    return true;
}

int TorvaleApplikation_klasse::StartVorbereiten(const String_class& commandLine)
{
    g_torvale = this;
    prepared_ = true;
    memory_ = std::make_unique<MemoryManager_klasse>(String_class("TORVALE"));
    Schritt("memory manager");

    ProgrammSprache = System_klasse::SystemSprache();
    ProgrammDatumsformat = ProgrammSprache;
    Zustand() = ProgrammZustand();
    ProgrammParameter = String_class();

    const String_class folder = System_klasse::ApplikationVerzeichnis();
    if (folder.empty())
        return 0;

    resources_ = std::make_unique<ResourceManager_klasse>();
    ResourceManager_klasse::SetInstance(resources_.get());
    resources_->LoadLanguageLibrary(static_cast<uint16_t>(System_klasse::SystemSprache()), folder, 1);
    Schritt("resource manager");

    // Folders the program cannot write are told once, naming the folder, before anything tries.
    const String_class gesperrt = System_klasse::UnbeschreibbaresVerzeichnis();
    System_klasse::UnbeschreibbarGemeldet() = 0;
    if (!gesperrt.empty()) {
        String_class text = StartText(kUnbeschreibbarText);
        text.Replace("%1", gesperrt, 1, 1);
        MessageDialog_class::Warning(0, text, 0, "", 0, 0);
        System_klasse::UnbeschreibbarGemeldet() = 1;
    }
    options_ = std::make_unique<Optionen_klasse>();
    Schritt("options");
    if (SchalterVorhanden(commandLine, "/RESET")) {
        if (MessageDialog_class::Question(0, StartText(kResetFrageText), 0, 0, 0, "") == 6) {
            options_->StandardSetzen();
            MessageDialog_class::Information(0, StartText(kResetFertigText), 0, "", 0, 0);
            options_.reset();
            Schritt("options reset");
            return 0;
        }
    }
    options_->Laden(0);
    Zustand().NurLesenModus = options_->Daten.ViewingMode();
    Laufmodi& modes = Laufmodi::Programm();
    modes.Optionen = options_.get();
    ReceiverManager_klasse::OptionenSetzen(options_.get());
    AustauschOptionenSetzen(&options_->Daten);
    modes.NurLesen = Zustand().NurLesenModus ? 1 : 0;
    modes.Kommandozeile = commandLine;
    Schritt("options loaded");

    resources_->LoadLanguageLibrary(static_cast<uint16_t>(ProgrammSprache), folder, 1);
    // The toolkit's own dialogs and buttons (file dialog, standard buttons) speak it too.
    ToolkitSpracheSetzen(ProgrammSprache);
    // Every window of the program carries the program's icon, the toolkit's own never.
    QApplication::setWindowIcon(BundleIcon(kProgrammIcon, QApplication::windowIcon()));
    Schritt("language");

    help_.reset(HilfeSystem_klasse::CreateObject());
    if (help_) {
        help_->SetHelpFile(this, folder, ProgrammSprache);
        SetHelpSystem(help_.get());
    }
    Schritt("help system");

    if (SchalterVorhanden(commandLine, "/?")) {
        const char* language = System_klasse::SystemSprache() == 1031 ? "de" : "en";
        platform::OpenDocument(folder + "help/" + language + "/index.html", folder);
        Schritt("help shown");
        return 0;
    }
    return 1;
}

int TorvaleApplikation_klasse::Registrieren(int templates)
{
    int result = 1;
    if (templates == 1) {
        result = DokumentVorlagenRegistrieren(this);
        Schritt("templates");
    }
    if (eventTable_) {
        result = ExterneEreignisseRegistrieren(eventTable_.get());
        Schritt("event names");
    }
    return result;
}

int TorvaleApplikation_klasse::ModulversionenPruefen()
{
    const String_class folder = PluginOrdner.empty() ? System_klasse::ApplikationVerzeichnis() : PluginOrdner;
    std::string first;
    if (PluginVersionenPruefen(folder, first))
        return 1;
    const std::string text = std::string(StartText(kInstallationText)) +
                             " \n\n PC: " + System_klasse::Computername() + "\n\n " +
                             std::string(StartText(kPfadText)) + " " + folder;
    MessageKleinerDialog_class::Warning(0, text, 0, "", 0, 0);
    return 0;
}

int TorvaleApplikation_klasse::HauptfensterErzeugen()
{
    const int installed = ModulversionenPruefen();
    Schritt("installation check");
    if (!installed) {
        Beendigungscode = 1;  // the program ends unsuccessfully
        return 0;
    }
    mainWindow_ = new ProgrammFenster_klasse();
    SetMainWindow(mainWindow_);
    SetShellHooks(this);
    if (!DatabaseServices())
        SetDatabaseServices(&DatenbankDienste_klasse::Programm());
    AnzeigenEinrichten(mainWindow_);
    Schritt("main window");

    clipboard_ = std::make_unique<ZwischenAblage_klasse>();
    Zwischenablage = clipboard_.get();
    Schritt("clipboard");
    messageBox_ = std::make_unique<MessageBox_class>(nullptr, 1);
    Schritt("message box");
    scripts_ = std::make_unique<SkriptHandler_klasse>();
    Schritt("script handler");
    receivers_ = std::make_unique<ReceiverManager_klasse>();
    ReceiverManager_klasse::ProgrammSetzen(receivers_.get());
    Schritt("receiver manager");
    eventTable_ = std::make_unique<Table_class>();
    Schritt("event table");
    databases_ = std::make_unique<List_class>(10);
    Schritt("database list");
    targets_ = std::make_unique<Table_class>();
    Schritt("target table");
    InfoFenster = nullptr;
    palette_ = Palette_class::CreateProgramPalette();
    Schritt("palette");
    receivers_->EmpfaengerAktivieren(1, 1);
    Schritt("receivers");

    mainWindow_->ToolbarInitialisieren();
    mainWindow_->ToolbarZustandAktualisieren();
    Schritt("toolbar");
    return 1;
}

int TorvaleApplikation_klasse::ExitInstance()
{
    if (StartupWindow) {
        AufraeumenBeiEnde();
        delete StartupWindow;
        StartupWindow = nullptr;
    }
    // Normally gone with the message loop; a start that ended early may leave it.
    delete mainWindow_.data();
    TickWorker_klasse::AmEndeAbwarten();
    platform::RemoveLeftTestFiles();
    platform::RemoveOwnLeftTemps();
    return Beendigungscode;
}

void TorvaleApplikation_klasse::ScratchDateiMerken(const String_class& path)
{
    ScratchFiles().push_back(path);
}

void TorvaleApplikation_klasse::RohdatenDateiMerken(const String_class& path)
{
    RawDataFiles().push_back(path);
}

int TorvaleApplikation_klasse::AufraeumenBeiEnde()
{
    if (!g_torvale)
        return 1;
    // A setup the update check found is not run by the program: the user is told where it lies.
    if (!System_klasse::WartendesSetup.empty())
        MessageDialog_class::InformationTimed(kWartendesSetupText, "\n\n" + System_klasse::WartendesSetup, 20,
                                              1, 0, "");
    // A silence of the target-database dialog ends with the program's timers, not after them.
    ZielDateiDialog_klasse::AbfrageTimer().Stop("AbfrageTimer");
    const String_class lastFile = recent_.Eintrag(0, 1);
    if (!System_klasse::TextDateiSchreiben(System_klasse::LogVerzeichnis() + "TorvaleLastFile.dat",
                                           lastFile)) {
        MessageDialog_class::Warning(
            kLogNotWrittenText,
            "\n\n" + System_klasse::ExchangeVerzeichnis() + "\n\nPC Name:   " + System_klasse::Computername(),
            0, "", 0, 0);
    }
    // Scratch databases: only the NONAME pairs this process made, and only while they hold no exam.
    for (const String_class& phf : ScratchFiles())
        PaarLoeschen(phf);
    ScratchFiles().clear();
    for (const String_class& phf : RawDataFiles())
        PaarLoeschen(phf);
    RawDataFiles().clear();
    recent_.Speichern();

    // The objects, each in its own guard; receivers and the script handler go before the
    // options they may still save.
    auto guarded = [](auto&& step) {
        try {
            step();
        } catch (...) {
        }
    };
    guarded([] { DruckerBeenden(); });
    guarded([this] { palette_.reset(); });
    guarded([this] {
        Zwischenablage = nullptr;
        clipboard_.reset();
    });
    guarded([this] { messageBox_.reset(); });
    guarded([this] { scripts_.reset(); });
    guarded([this] {
        if (receivers_)
            receivers_->Freigeben();
        receiverAccess_.reset();
        receivers_.reset();
    });
    guarded([this] {
        Laufmodi::Programm().Optionen = nullptr;
        ReceiverManager_klasse::OptionenSetzen(nullptr);
        AustauschOptionenSetzen(nullptr);
        options_.reset();
    });
    guarded([this] { eventTable_.reset(); });
    guarded([this] { databases_.reset(); });
    guarded([this] { targets_.reset(); });
    guarded([this] {
        if (help_)
            help_->HilfeZustandLoeschen();
        SetHelpSystem(nullptr);
        help_.reset();
    });
    guarded([] {
        if (InfoFenster)
            InfoFenster->DestroyWindow();
        InfoFenster = nullptr;
    });
    if (resources_) {
        resources_->FreeLanguageLibrary(1);
        ResourceManager_klasse::SetInstance(nullptr);
        resources_.reset();
    }
    memory_.reset();
    if (ShellHooks() == this)
        SetShellHooks(nullptr);
    if (DatabaseServices() == &DatenbankDienste_klasse::Programm())
        SetDatabaseServices(nullptr);
    AnzeigenEinrichten(nullptr);
    Schritt("cleaned up");
    return 1;
}

int TorvaleApplikation_klasse::SchliessenBestaetigen(int all)
{
    if (all == 0) {
        MessageDialog_class::Warning(kNotAllClosedText, "", 0, "", 0, 0);
        return 0;
    }
    return 1;
}

int TorvaleApplikation_klasse::AlleDokumenteSchliessen()
{
    DatabaseServices_class* services = DatabaseServices();
    const int all = services ? services->DarfSchliessen() : 1;
    if (closingAll_)
        return 0;
    closingAll_ = true;
    const int confirmed = SchliessenBestaetigen(all);
    closingAll_ = false;
    return all || confirmed ? 1 : 0;
}

void TorvaleApplikation_klasse::Beenden(int code)
{
    Beendigungscode = code;
    if (QWidget* window = MainWindow())
        window->close();
}

QObject* TorvaleApplikation_klasse::NeuesDokument()
{
    if (ErsteVorlage() && ErsteVorlage()->Oeffnen)
        return ErsteVorlage()->Oeffnen(String_class());
    return nullptr;
}

int TorvaleApplikation_klasse::OpenDocumentFile(const String_class& path)
{
    // A file of no template's extension goes to the first template, whose document hands device
    // files to the receivers, opens a directory file's database and warns about the rest.
    DocumentLink_class* link = VorlageZuDatei(path);
    if (!link)
        link = ErsteVorlage();
    if (options_ && OhneEmpfaenger(path)) {
        // Nothing is copied: the file stays where it is, and the user learns what to set up.
        MessageDialog_class::Warning(kKeinEmpfaengerText, "\n\n" + path, 0, "", 0, 0);
        return 0;
    }
    if (!link || !link->Oeffnen)
        return 0;
    if (!link->Oeffnen(path))
        return 0;
    recent_.Hinzufuegen(path);
    return 1;
}

int TorvaleApplikation_klasse::DatenbankStillOeffnen(const String_class& path)
{
    // The receiving files into it: what the open meets (a folder that goes away meanwhile, a
    // directory that cannot be written) stands as a notice and holds nothing up.
    ReceivingScope_klasse still("opening the database of the command line");
    return OpenDocumentFile(path);
}

void TorvaleApplikation_klasse::WartendeDatenbankOeffnen()
{
    if (wartendeDatenbank_.empty() || sessionEnded_ || platform::MonotonicMilliseconds() < naechsterVersuch_)
        return;
    const String_class phf =
        wartendeDatenbank_.FolderOfPath() + wartendeDatenbank_.FileTitleOfPath() + ".phf";
    // A file an earlier version set aside and did not put back yet counts as standing.
    KeptFilesPutBack(phf);
    const bool stand = platform::Exists(phf);
    // What the tries tell stands once while the database waits, and goes once it is open.
    const std::string ursache = "database waits to be opened: " + std::string(wartendeDatenbank_);
    if (stand && DatenbankStillOeffnen(wartendeDatenbank_)) {
        wartendeDatenbank_.clear();
        wartendeGemeldet_ = 0;
        NoticeCause_class::Gone(ursache);
        return;
    }
    // An open that failed although the file stood has told why; it is tried again after a while.
    if (stand)
        naechsterVersuch_ = platform::MonotonicMilliseconds() + 20000;
    const std::time_t jetzt = std::time(nullptr);
    if (wartendeGemeldet_ != 0 && jetzt >= wartendeGemeldet_ && jetzt - wartendeGemeldet_ < 300)
        return;
    wartendeGemeldet_ = jetzt;
    // A database whose file stands and that still could not be opened: what the open met was
    // told by it; this says that it is tried again.
    if (stand) {
        NoticeCause_class::Tell(
            ursache, 0, Hinweistext(kNichtGeoeffnetText, {NameImHinweis(std::string(wartendeDatenbank_))}));
        return;
    }
    // "The file does not exist:", as it is told for any file of the command line, with what
    // follows for a database; it stands and holds nothing up.
    NoticeCause_class::Tell(ursache, kDateiFehltText,
                            Hinweistext(kOrdnerWegText, {NameImHinweis(std::string(wartendeDatenbank_))}));
}

String_class TorvaleApplikation_klasse::ZuletztGeoeffneteDatei(int index, int fullPath) const
{
    return recent_.Eintrag(index, fullPath);
}

int TorvaleApplikation_klasse::ZuletztGeoeffneteDateiEntfernen(int index)
{
    return recent_.Entfernen(index);
}

void TorvaleApplikation_klasse::EreignisNachschlagen(const WindowMessageRecord& message)
{
    if (!eventTable_)
        return;
    ApplicationEvent event;
    if (!EreignisAufbauen(*eventTable_, message.message, message.wParam, message.lParam,
                          message.fromOtherProcess, event, message.text))
        return;
    ExternesEreignis(&event);
}

void TorvaleApplikation_klasse::InternesEreignis(int code, intptr_t value)
{
    if (scripts_)
        scripts_->InternesEreignis(static_cast<int16_t>(code), value);
}

void TorvaleApplikation_klasse::ExternesEreignis(ApplicationEvent* event)
{
    if (scripts_)
        scripts_->ExternesEreignis(event);
}

int TorvaleApplikation_klasse::AnwendungsBefehl(int commandId)
{
    switch (commandId) {
        case cmd::kFileNew:
            NeuesDokument();
            return 1;
        case cmd::kFileSaveAs:
            return SpeichernUnter();
        case cmd::kFileOpen: {
            // The file types as the templates' texts give them: product databases, then the
            // Octopus 101 exam files.
            for (const int vorlage : {kProduktDatenbankVorlage, kOcto101Vorlage}) {
                String_class text;
                text.LoadText(vorlage);
                String_class description;
                String_class extension;
                text.GetToken(3, '\n', description);
                text.GetToken(4, '\n', extension);
                if (extension.empty())
                    extension = vorlage == kOcto101Vorlage ? ".pvd" : ".phf";
                FileDialog_class::AddFilter("*" + extension, description);
            }
            // The device files the receivers take over, in both cases of their extensions.
            String_class muster;
            for (const char* endung : {"dcm", "pdi", "oc1", "hfa"}) {
                String_class gross = endung;
                gross.ToUpper(0);
                muster = muster + (muster.empty() ? "" : ";") + "*." + endung + ";*." + gross;
            }
            String_class pruefungen;
            pruefungen.LoadText(kPruefungsdateienText);
            FileDialog_class::AddFilter(muster, pruefungen);
            // Last, as the platform's open dialog has it: every file, so that a directory file or a
            // device file can be chosen too.
            String_class alle;
            alle.LoadText(kAlleDateienText);
            FileDialog_class::AddFilter("*", alle);
            FileDialog_class::SetHideReadOnly(1);
            // An empty name in the documents folder. The open dialog is the whole program's: the
            // close of the database window in front leaves it standing.
            const ProgrammDialog_class ganzesProgramm;
            FileDialog_class dialog(1, "", "", mainWindow_);
            dialog.setDirectory(platform::QtPath(System_klasse::DokumenteVerzeichnis()));
            if (dialog.DoModal() == FileDialog_class::kOk)
                OpenDocumentFile(dialog.GetPathName());
            return 1;
        }
        default:
            if (commandId >= cmd::kFileMru1 && commandId < cmd::kFileMru1 + RecentFiles_class::kEntries)
                return ZuletztOeffnen(commandId - cmd::kFileMru1);
            break;
    }
    if (commandId != cmd::kAppExit || !mainWindow_)
        return 0;
    QMetaObject::invokeMethod(
        mainWindow_, [window = mainWindow_] { window->close(); }, Qt::QueuedConnection);
    return 1;
}

QObject* TorvaleApplikation_klasse::DatenbankZuFensterSuchen(QWidget* window)
{
    DatabaseServices_class* services = DatabaseServices();
    return services ? services->DatenbankZuFensterSuchen(window) : nullptr;
}

void TorvaleApplikation_klasse::AlleDatenbankFensterSchliessen(int ankuendigen)
{
    if (DatabaseServices_class* services = DatabaseServices())
        services->AlleDatenbankFensterSchliessen(ankuendigen);
}

void TorvaleApplikation_klasse::AlleDatenbankFensterWiederOeffnen(int ankuendigen)
{
    ::AlleDatenbankFensterWiederOeffnen(ankuendigen);
}

int TorvaleApplikation_klasse::LinkAktiv()
{
    return scripts_ && scripts_->InterfaceManager() ? 1 : 0;
}

String_class TorvaleApplikation_klasse::LinkPatientText()
{
    InterfaceManager_klasse* link = scripts_ ? scripts_->InterfaceManager() : nullptr;
    if (!link)
        return String_class();
    return link->Patient().Anzeigename + " *** " + link->Patient().Klient;
}

int TorvaleApplikation_klasse::DokumentOeffnen(const String_class& path)
{
    return OpenDocumentFile(path);
}

EmpfaengerZugang_class* TorvaleApplikation_klasse::EmpfaengerDienste()
{
    if (!receivers_)
        return nullptr;
    if (!receiverAccess_)
        receiverAccess_ = std::make_unique<EmpfaengerZugang_klasse>(*receivers_);
    return receiverAccess_.get();
}

std::string TorvaleApplikation_klasse::EmpfaengerTitel()
{
    return receivers_ ? std::string(receivers_->TitelZusatz()) : std::string();
}

void TorvaleApplikation_klasse::SitzungBeenden()
{
    sessionEnded_ = true;
    // A modal step that runs now (a question of the start-up, a warning) ends as closed, and
    // none opens from now on.
    ModalDialogsSperren(true);
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(2);
        else
            modal->close();
    }
    // The shutdown notice of the external events, then whatever database it left open.
    ApplicationEvent shutdown;
    shutdown.Ereignisname = "System event: System Shutdown";
    ExternesEreignis(&shutdown);
    if (DatabaseServices_class* services = DatabaseServices())
        services->AlleDatenbankFensterSchliessen(0);
    if (QWidget* window = MainWindow()) {
        if (auto* frame = dynamic_cast<MainFrame_class*>(window))
            frame->SitzungBeenden();
        else
            window->close();
    }
    // The program ends with its main window, whatever else stands on the screen (a notice of the
    // import, a help window): none of them may keep it receiving. They go from the screen first,
    // unasked (a notice refuses to close before its time, which would stop the quit).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->hide();
    QCoreApplication::quit();
}

void TorvaleApplikation_klasse::SitzungsSignaleEinrichten()
{
    platform::RouteEndSignals([] {
        if (TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance())
            app->SitzungBeenden();
        else
            QCoreApplication::quit();
    });
}
