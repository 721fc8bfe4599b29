#pragma once
#include <ctime>
// The main program's application object: the start-up in its fixed order (InitInstance with
// the hooks StartVorbereiten, Registrieren and HauptfensterErzeugen), the application-wide
// objects, the event dispatch of the main window's registered messages, and the exit
// processing (ExitInstance with AufraeumenBeiEnde). The program has one, made by its entry
// point after the Qt application object. GUI thread only.
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/RecentFiles.h"
#include "core/StringClass.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"
#include "ui/Application.h"

class HilfeSystem_klasse;
class List_class;
class MemoryManager_klasse;
class MessageBox_class;
class Optionen_klasse;
class Palette_class;
class ZwischenAblage_klasse;
class ResourceManager_klasse;
class SkriptHandler_klasse;
class ReceiverManager_klasse;
class EmpfaengerZugang_class;
class Table_class;
class VelmorinDatenbank_klasse;
struct ApplicationEvent;

class TorvaleApplikation_klasse : public Application_class, public ShellHooks_class {
public:
    TorvaleApplikation_klasse();
    ~TorvaleApplikation_klasse() override;

    static TorvaleApplikation_klasse* Instance();

    // The start-up; false ends the program (ExitInstance still runs).
    bool InitInstance();
    // The exit processing; the process exit code.
    int ExitInstance();

    int StartVorbereiten(const String_class& commandLine);
    int Registrieren(int templates);
    int HauptfensterErzeugen();
    int AufraeumenBeiEnde();
    // The installation check of the plug-in versions; 1 when it passes, else the warning and 0.
    int ModulversionenPruefen();

    // Single instance (SingleInstance.cpp). 1 when a running instance must take this start's
    // command line; else this instance keeps a start-up window (reachable under the shell's
    // title once no other instance holds it) and starts.
    int EinzelInstanzPruefen();
    // Brings the running instance forward and hands it the command line, then the file it names.
    void KommandozeileUebergeben();
    // Closes every document and starts a new instance with "/__NOTIFY__"; this one then closes.
    // 1 when the new process was started.
    int Neustart();
    // Starts the restarted instance (program, arguments, folder); empty: a detached process.
    std::function<bool(const std::string&, const std::vector<std::string>&, const std::string&)>
        NeustartStarter;

    int AlleDokumenteSchliessen();
    int SchliessenBestaetigen(int all);
    void Beenden(int code);
    QObject* NeuesDokument();
    int OpenDocumentFile(const String_class& path) override;
    // A database of the command line whose exam file cannot be reached at the start (its share
    // away): tried again at every tick of the import (WartendeDatenbankOeffnen) and opened by
    // itself once it can be, the trouble told by a notice that stands meanwhile, never a window
    // that waits for an answer.
    void WartendeDatenbankOeffnen();
    String_class ZuletztGeoeffneteDatei(int index, int fullPath) const override;
    int ZuletztGeoeffneteDateiEntfernen(int index);
    RecentFiles_class& ZuletztGeoeffnet() { return recent_; }
    // File > Save As for the database in front (FileCommands.cpp): its name dialog, then the
    // document saves itself under the chosen name. 0 when there is no such database.
    int SpeichernUnter();
    // Opens entry `index` of the recent files; an entry whose file is gone leaves the list.
    int ZuletztOeffnen(int index);

    void EreignisNachschlagen(const WindowMessageRecord& message) override;
    void InternesEreignis(int code, intptr_t value) override;
    void ExternesEreignis(ApplicationEvent* event);
    int AnwendungsBefehl(int commandId) override;
    QObject* DatenbankZuFensterSuchen(QWidget* window) override;

    // The target of an import pass (ImportTarget.cpp): whether one can exist, which it is (null
    // when none; the exams then wait), and the waiting-exams signal.
    static int ZieldatenbankVorhanden();
    static VelmorinDatenbank_klasse* ZieldatenbankWaehlen(Table_class& collected);
    static void WartendeDatenMelden();
    // The exams no longer wait for a database (one takes them, or none is left): the notice of
    // WartendeDatenMelden goes.
    static void WartendeDatenErledigt();

    // The end of the session (SIGTERM, SIGHUP): the databases close without asking, the main
    // window closes and the program ends through the ordinary exit processing.
    void SitzungBeenden();
    // Routes SIGTERM and SIGHUP of the process to SitzungBeenden.
    static void SitzungsSignaleEinrichten();
    // True once the session ended: a start-up that is still running does not enter the loop.
    bool SitzungBeendet() const { return sessionEnded_; }

    // NONAME databases this process made (their ".phf" paths); at exit each pair that holds no
    // exam is deleted, nothing else.
    static void ScratchDateiMerken(const String_class& path);
    // The raw-data view's "Dummy" database this process saved (its ".phf" path); at exit the
    // pair goes, whatever it holds. A Dummy of another instance is left alone.
    static void RohdatenDateiMerken(const String_class& path);

    // The command line the last internal event -1000 processed (after its code-page change).
    String_class AktuelleKommandozeile;

    // Where the installation check looks for the plug-ins; empty: the program folder.
    String_class PluginOrdner;
    // The start-up steps in the order they ran.
    std::vector<std::string> Ablauf;
    int Beendigungscode = 0;
    int NeustartKennung = 0;

    ProgrammFenster_klasse* Hauptfenster() const { return mainWindow_; }
    SkriptHandler_klasse* SkriptHandler() const { return scripts_.get(); }
    ReceiverManager_klasse* Empfaenger() const { return receivers_.get(); }
    // The receiver part of the main window's title.
    std::string EmpfaengerTitel() override;
    void AlleDatenbankFensterSchliessen(int ankuendigen) override;
    void AlleDatenbankFensterWiederOeffnen(int ankuendigen) override;
    int LinkAktiv() override;
    String_class LinkPatientText() override;
    int DokumentOeffnen(const String_class& path) override;
    EmpfaengerZugang_class* EmpfaengerDienste() override;
    Optionen_klasse* Optionen() const { return options_.get(); }
    Table_class* Ereignistabelle() const { return eventTable_.get(); }

private:
    void Schritt(const char* name) { Ablauf.emplace_back(name); }

    String_class fileToOpen_;
    // The database of the command line not reached yet; "" when none waits.
    String_class wartendeDatenbank_;
    std::time_t wartendeGemeldet_ = 0;
    int64_t naechsterVersuch_ = 0;  // the program's clock
    // Opens a database of the command line; its notices stand. 1 opened.
    int DatenbankStillOeffnen(const String_class& path);
    RecentFiles_class recent_;
    bool prepared_ = false;
    bool closingAll_ = false;
    bool sessionEnded_ = false;
    std::unique_ptr<MemoryManager_klasse> memory_;
    std::unique_ptr<ResourceManager_klasse> resources_;
    std::unique_ptr<Optionen_klasse> options_;
    std::unique_ptr<HilfeSystem_klasse> help_;
    QPointer<ProgrammFenster_klasse> mainWindow_;
    std::unique_ptr<ZwischenAblage_klasse> clipboard_;
    std::unique_ptr<MessageBox_class> messageBox_;
    std::unique_ptr<SkriptHandler_klasse> scripts_;
    std::unique_ptr<ReceiverManager_klasse> receivers_;
    std::unique_ptr<EmpfaengerZugang_class> receiverAccess_;
    std::unique_ptr<Table_class> eventTable_;
    std::unique_ptr<List_class> databases_;
    std::unique_ptr<Table_class> targets_;
    std::unique_ptr<Palette_class> palette_;
};
