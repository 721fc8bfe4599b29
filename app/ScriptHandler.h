#pragma once
// The script handler carries out the program's internal events (-1023 to -1000), one at a
// time as they arrive from the main window's queue, and runs the 3000 ms idle tick that drives
// the import of received exam files. The tick stops its timer, runs the import pass to its
// end and starts the timer again, so a long pass delays the next tick and never overlaps it.
// The pass's calls towards the exchange folder run on the tick's worker (ImAustausch).
// An unknown or action-less code is logged (error -11), never shown in a dialog.
// GUI thread only.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/TickWorker.h"
#include "core/FolderAnswers.h"
#include "core/StringClass.h"
#include "core/Timer.h"
#include "core/Velmorin.h"
#include "platform/FileClaim.h"

struct ApplicationEvent;
class GFRohdaten_klasse;
class Datenbank_klasse;
class InterfaceManager_klasse;
class Table_class;
class VelmorinDatenbank_klasse;

class SkriptHandler_klasse : public VelmorinLink_klasse {
public:
    static constexpr int kIntervallMs = 3000;
    // A pass left for a poll under way tries again this soon: polls that have not begun wait for it.
    static constexpr int kTurnNachholenMs = 100;
    static constexpr const char* kTimerName = "_SkriptIdleTimer";

    SkriptHandler_klasse();
    ~SkriptHandler_klasse() override;

    void InternesEreignis(int16_t code, intptr_t argument);
    // An external event: the display events act on the active database's displays, the practice
    // program's events go to the link of their kind (consumed without one), "System event: System
    // Shutdown" closes the databases; anything else is logged (error -5), never shown.
    void ExternesEreignis(ApplicationEvent* event);
    int TimerAbgelaufen(void* sender);

    // --- Command lines (CommandLineEvent.cpp) -------------------------------------------------
    // Internal event -1000: one command line, the program's own or one handed over.
    void KommandozeileVerarbeiten(const String_class& text);
    // A command word of "/COMMAND:" or a message-file event: CLOSE_APP, POPUP_APP, CLOSE_PAT or
    // CLOSE_WND contained in it (in that order), else an information names it. Always 1.
    int KommandoAusfuehren(String_class word);

    InterfaceManager_klasse* InterfaceManager() const { return interfaceManager_.get(); }

    // --- Practice-software link (LinkEvents.cpp) ------------------------------------------------
    // The link part of a command line with a "/MODE:" value (upper-cased, it becomes the link
    // mode): closes the database windows and an earlier link, makes the link of the mode for the
    // "/CLIENT:" value, lets it evaluate the line and report, and keeps it when it stands (then,
    // outside viewing mode, the search text becomes the patient and -1019 is posted when the
    // reserve database holds him). 1 when a link stands afterwards; 0 and nothing done without a
    // "/MODE:" value.
    int LinkEinrichten(const String_class& kommandozeile);
    // Ends the link ("CLOSE_PAT"): closes its database windows and deletes it.
    void LinkBeenden();
    // The internal events of the link: -1021 perimeter start, -1020 and -1019 the hand-over of
    // the patient's exams from the reserve database, -1018 the patient's test list to the front.
    // False for any other code.
    bool LinkEreignis(int16_t code, class QObject* database);
    // An event of the practice program ("GDT_...", "MSG_CLOSE_PAT"); false for other events.
    bool LinkExternesEreignis(ApplicationEvent& event);
    // 1 when the reserve database holds the search text's patient (its directory read only).
    int LinkmodusPatientInReserve();
    // "/GDT_SEARCH:": the patient of the GDT file as the search text of the active database;
    // 1 when a search text was set.
    int GdtSuche(const String_class& pfad, Datenbank_klasse* aktiveDatenbank);
    Timer_class* Timer() const { return timer_.get(); }

    // --- Import of received exam files (Import.cpp, ImportBackup.cpp) -------------------------
    // One import pass over the "gftemp" files of the exchange folder; the result is ignored.
    int ImportRoutine();
    // Empties the table and frees its blocks; with `deleteFiles` the files of its entries are
    // deleted (one that stays becomes ".error-gftemp", warning 55073). 1 when no file stayed.
    int ImportPufferFreigeben(Table_class& table, int deleteFiles);
    // This pass's backup database name (empty: no backup), the month's database made when needed.
    String_class ImportBackupVorbereiten(const String_class& targetName);
    // Inserts the table's exams into the backup database; 1 when the insertion went through.
    int ImportBackupSchreiben(const String_class& name, Table_class& table);
    // Settles what the batch of an exam database left behind when a removal failed at its end
    // (its commit mark): in the databases the program holds open, and in the backup database,
    // which is opened once for it.
    void AenderungenNachholen();
    // Every open database whose files went with their folder is opened again once it is back
    // (until then its list says that it cannot be read now); the notice that it cannot be reached,
    // which a pass told, goes then, also where this program no longer receives.
    void OffeneDatenbankenAnbinden();
    // Every "gfactiv" file of the exchange folder whose taker no longer runs goes back to
    // "gftemp" (marked as recovered: its exam may be in a database already). A file another
    // living program took (it may wait in a dialog of its pass) stays its own. Returns the count.
    int VerwaisteDateienZurueckgeben();
    // The start-up clean-up of what killed processes left: stale temporary files of the exam
    // files, the polling stamp, the options file and the log's device file copies, and the
    // temporary files of this user's outputs (an export) beside their targets. Returns the
    // number removed.
    int VerwaisteResteEntfernen();
    // The exams counted by the last pass (tests and the benchmark read it).
    int LetzteImportAnzahl = 0;

    int AutomatischDrucken = 0;
    int WartendeAnzeige = 0;
    // Replaces the import pass of the tick when set (tests of the tick itself).
    std::function<void()> Import;
    // The last error report logged (code and line), 0 when none.
    int LetzterFehlerCode = 0;
    int LetzteFehlerZeile = 0;

private:
    // The database answers again: the notice that it cannot be reached goes (ImportBackup.cpp).
    static void WiederErreichbar(const String_class& datenbank);
    void FehlerProtokollieren(int code, int line, const char* function = "InternesEreignis");
    // Binds the receivers the start-up left to another program once that one stopped.
    void EmpfangNachholen();
    // The tick's folders (the exchange folders, the backup folder, the open databases' folders)
    // tested on the tick's worker (TickFolders.cpp): true, with the answers of their write tests,
    // when the worker came back; false when it did not within a moment: a folder that does not
    // answer is told while it lasts, and the tick leaves its work for later.
    bool OrdnerBefragen(std::map<std::string, OrdnerAntworten_klasse::Antwort>& antworten);
    // The one runner of the pass's calls towards the exchange folder (`ordner`, named in the notice):
    // `arbeit` runs on the tick's worker while the GUI thread waits for it. When it has not come back
    // within a moment (a share that stopped answering within the pass), the window answers
    // meanwhile; the pass stays a receiving entry, so a window that would wait for the user is not
    // opened then, and the folder that does not answer is told at once. An exception of `arbeit`
    // comes back here. Off the GUI thread, or without an application object, `arbeit` runs in place.
    void ImAustausch(const std::string& ordner, const std::function<void()>& arbeit);
    struct OrdnerBefragung;
    std::shared_ptr<OrdnerBefragung> befragung_;  // a test that had not come back at its tick
    OrdnerHaengtMeldung_klasse haengtMeldung_;    // the folder that does not answer, told
    std::string titelZusatz_;                     // the receivers' part of the title at the last tick
    // The series display of the database, the pending second display chosen when none is.
    void SerieZeigen(class DatabaseServices_class* services, class QObject* database);
    // The external events of the active database's displays (and the shutdown notice); false for
    // any other event, and for every event without a database that has a display manager.
    bool AnzeigeEreignis(const ApplicationEvent& event);

    // One exam taken by a pass: its block and the full path of its "gfactiv" file.
    struct ImportEintrag {
        void* block = nullptr;
        std::string pfad;
        // Came back after a pass that did not end, or as a share's echo of a file filed lately.
        bool wiederhergestellt = false;
        std::string wartend;  // the file's path as it waited ("gftemp")
        uint64_t summe = 0;   // the sum of the file's bytes
    };
    // Enters a copy of the exam's block into the table under the block's handle, the file's
    // path kept beside it; the entry, or null when nothing was entered.
    ImportEintrag* PufferListeEintragEinfuegen(GFRohdaten_klasse& exam, Table_class& table,
                                               String_class path);
    // The exam files whose exams the passes filed lately: the path each waited under, the sum of
    // its bytes, and when. A share with a write cache sends a file written through it some
    // seconds after its writer closed it, and puts a file removed during the sending back under
    // its name once the sending ends: such a file is taken as a recovered one (filed only when
    // the target does not hold its exam). Kept for a bound far over a write cache's delay; an
    // echo after a restart costs a double, never an exam.
    struct Abgelegt {
        std::string pfad;
        uint64_t summe = 0;
        std::chrono::steady_clock::time_point wann;
    };
    std::deque<Abgelegt> zuletztAbgelegt_;
    // True when the file of `pfad` with bytes of the sum `summe` was filed lately.
    bool Echo(const std::string& pfad, uint64_t summe);
    // What a pass does with a taken file at its end: deleted, back to waiting, set aside, or
    // kept as ".backup-gftemp" (its exam is in the database, its backup copy not yet written).
    enum class Verbleib { Loeschen, Zurueck, Fehler, Sicherung };
    void Verbleiben(const ImportEintrag& eintrag, Verbleib verbleib, std::vector<std::string>& fehler);
    // With the practice-software link: the exams of another patient that the patient's database
    // refused go to the link's reserve database (and the backup); their files are done once there.
    void ReserveAblegen(InterfaceManager_klasse& link, Table_class& gesammelt,
                        std::map<int32_t, Verbleib>& verbleib, const String_class& backup);
    // The pass from the search for files to the import notice; the common end follows it.
    // One pass of ImportRoutine over the exchange folder (Austausch): collect, file, back up.
    int Durchlauf();
    // The files of `ordner` collected and their exams filed; a file taken whose exam could not be
    // taken up is named in `unlesbarGenommen`.
    bool Durchgang(const std::string& ordner, Table_class& gesammelt, std::map<int32_t, Verbleib>& verbleib,
                   std::vector<std::string>& unlesbarGenommen);
    // Writes the set's exams that are in a database into the backup; until the write went
    // through they stand as `Verbleib::Sicherung`. An empty name writes nothing: the copies wait
    // when the backup was wanted but could not be opened.
    void SicherungSchreiben(const String_class& backup, Table_class& satz,
                            std::map<int32_t, Verbleib>& verbleib);
    // The backup copies kept waiting by earlier passes, written once the backup takes them.
    void WartendeSicherungenSchreiben(const std::string& ordner);
    // Deletes the files of filed exams that a pass could not delete (".filed-gftemp").
    void ErledigteEntfernen(const std::string& ordner);
    // VerwaisteDateienZurueckgeben in the folder `ordner`.
    int VerwaisteZurueckgebenIn(const std::string& ordner);
    // Receiving and the writer claim of the databases it files into come together: while another
    // program receives (`anderswo`) and an exam has waited in the exchange folder for a moment,
    // this program, with receivers set up or not, gives the claims of the databases it holds
    // (and of the import backup database) up to it. It takes none of them again while exams wait
    // so, nor while another program holds one; once no other program receives, or once no exam
    // waits for long and a claim given way is still free (a database the receiver does not file
    // into), it takes them as any free claim.
    void AnderemEmpfaengerWeichen(bool anderswo);
    // The files in work told as not deleted (their notice's text), until a later pass removed them.
    std::map<std::string, std::string> erledigtGemeldet_;
    // The exams seen waiting while another program receives, and since when.
    std::map<std::string, std::chrono::steady_clock::time_point> wartendGesehen_;

    std::map<int32_t, ImportEintrag> eintraege_;
    // The claims on the files this pass took (by their "gfactiv" path), held until the pass has
    // put each file where it belongs.
    std::map<std::string, platform::FileClaim> ansprueche_;
    bool importLaeuft_ = false;
    bool turnVerpasst_ = false;  // the last pass was left for a poll under way
    int letzteEmpfaengerAntwort_ = 0;
    int64_t letzteImportMeldung_ = 0;
    // The last backup step could not open or make the backup database that was wanted.
    bool sicherungGescheitert_ = false;
    // No retry of waiting backup copies before this moment (monotonic milliseconds).
    int64_t naechsteSicherung_ = 0;
    int64_t naechsterAbschluss_ = 0;  // when the backup database's mark is tried again

    std::unique_ptr<Timer_class> timer_;
    bool inTick_ = false;
    std::unique_ptr<InterfaceManager_klasse> interfaceManager_;
};
