#pragma once
// The program's own exam database: a directory file "<base>.phd" and an exam file "<base>.phf"
// (formats/PhdFile.h, formats/PhfFile.h) in one folder, always both lower-case extensions. The
// database path is always the ".phf" path.
//
// Lifecycle (ProductDatabase.cpp): a new database is a generated "NONAME<n>" pair in the data
// folder until it is saved under a name of the user's; opening checks the directory against the
// exam file and rebuilds a directory that cannot be trusted; saving under a new name (a name
// without the ".phf" extension gets it) copies both files beside their new names and renames
// them into place, replaces a database already of that name as one step (formats/PairCommit.h)
// and only as Speichern's second argument allows, never one that another program holds open,
// and removes a NONAME pair only once the new pair is open; a database that another of our
// processes holds for writing opens write-protected and watches its files for changes from
// outside. Of all the programs on all the clinic's computers only the one that holds the
// database's writer claim "<base>.phd.writer" (platform/ShareClaim.h) opens it for writing: every
// writable open takes it first, and a database another program holds that way opens
// write-protected (as one it holds by its sharing mode) until SchreiberPruefen finds it free.
// Every change of the pair (filing, deleting, marking, sorting, compressing, repairing, a Save As
// onto its names, a new pair) is made as the holder of its claim, confirmed on the share before;
// a change whose claim was taken meanwhile stores nothing, and the database turns write-protected
// and says so (ProductClaim.cpp).
//
// Exams (ProductExams.cpp): inserting a table of raw exams, reading selected exams, deleting
// directory entries after confirmation, marking an exam. The list (ProductList.cpp): sorting,
// searching, the list's page loader, the line selection and the selection block.
//
// Operations that change files refuse silently (0) for a write-protected database. GUI thread.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/HandlerLink.h"
#include "database/Database.h"
#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "platform/FileMark.h"

class GFRohdaten_klasse;
namespace platform {
class ShareClaim;
}

class VelmorinDatenbank_klasse : public Datenbank_klasse {
public:
    // Exams a table may bring before the test list is sorted once after the insert instead of
    // placing each entry at its position.
    static constexpr int kDirektPlatzieren = 40;
    // A database takes exams only while it holds fewer exam records than this.
    static constexpr int kMaxRecords = 64000;
    // A silent insert checks for duplicates only for fewer exams than this.
    static constexpr int kLeiseDuplikatGrenze = 500;

    VelmorinDatenbank_klasse();
    ~VelmorinDatenbank_klasse() override;

    // --- Files and lifecycle -----------------------------------------------------------------
    int Initialisieren() override;
    int DateiNamePruefen(String_class& pfad) override;
    int Neu() override;
    int Oeffnen(String_class pfad) override;
    int Speichern(String_class& pfad, int fehlerWennVorhanden) override;
    int Schliessen() override;
    int IstSchreibgeschuetzt() override;
    std::string SchreibschutzGrund() override;
    int AenderungVonAussenPruefen() override;
    int EintragAnzahl() override;
    virtual int ZaehlerAktualisieren();

    // --- Maintenance (ProductMaintenance.cpp) ----------------------------------------------------
    // Removes the exam records no entry numbers, as the user asked: with `fragen` it first says
    // how many of them hold an exam that no entry lists and nobody deleted, and offers Repair
    // instead (where there are none it asks only whether to compress). 0 done,
    // nothing to do or declined; 1 a file cannot be opened again, or nothing may be removed now
    // (this program took the database over from one that did not give it back); -1 the new files
    // could not be written (the pair is unchanged).
    int Komprimieren(int fragen, int melden) override;
    // The unlisted records that are empty (deletions among them) or copies of listed exams, counted
    // once for each state of the pair; an unlisted record that holds an exam does not count.
    int KomprimierbarAnzahl() override;
    // The records whose exams were deleted (emptied) in this program since it took the claim, the
    // only ones a compress that runs by itself (at the close, after a deletion) removes.
    const std::set<int>& HierGeloescht() const { return hierGeloescht_; }
    // Rebuilds the directory from the exam records (the old one kept as "<name>.phd.bak"): what
    // the old directory listed stays listed, and of the other records each exam no entry lists is
    // listed once (empty records and copies of exams listed are not). 0 done,
    // declined or write-protected; -1 failed (another program holds a file, or the database
    // could not be opened again: the document then closes).
    int Reparieren(int fragen) override;
    // Deletes every entry whose exam equals that of the entry before it. -1 write-protected; 0
    // none or the collection failed; else the result of RecordsLoeschen.
    virtual int DublettenLoeschen(int melden);
    // Compresses after a deletion once enough records have piled up (1 % of the records, at
    // least one; never above 1000 records, those compress on closing). 0 no reserve record,
    // 1 nothing done, else the result of Komprimieren.
    int KomprimierenNachLoeschen(int melden);
    // The least time the busy notice of an asking operation stays up (tests set 0).
    static int HinweisMindestMs;

    // --- Exams -----------------------------------------------------------------------------
    int BefehlVerfuegbar(int befehl) override;
    int RohdatenEinfuegen(Table_class* exams, int ausImport, int einfuegen, int leise) override;
    int RohdatenLaden(Table_class* auswahl, uint8_t* puffer) override;
    int RecordsLoeschen(Table_class* auswahl, int fragen, int komprimieren, int warten, int melden) override;
    int RecordMarkieren(void* rohblock, int markieren) override;
    // Entry `index` as a raw exam; 1 when read, 0 for an index beyond the entries or a failed read.
    int RohdatenNachIndexLesen(int index, GFRohdaten_klasse& exam);

    // --- Exams under their entries (ProductRead.cpp) ---------------------------------------------
    // What tells one state of the pair from another: the marks of both files (platform/FileMark.h)
    // and whether something stands at the name of the pair's journal.
    struct PaarStand {
        platform::FileMark phf;
        platform::FileMark phd;
        bool journal = false;
        bool operator==(const PaarStand&) const = default;
    };
    PaarStand PaarStandAufDisk();
    // Results of ExamsLesen besides 0 and the count of exams not read.
    static constexpr int kNeuGelesen = -100000;  // the rows show other entries than the pair holds
                                                 // now: the list was read again, nothing delivered
    static constexpr int kInArbeit = -100001;    // another program's change of the pair stands (its
                                                 // journal) and did not end: nothing read, told
    // The one reader of exams for showing, printing, exporting and the practice link: the raw
    // exams of the entries `auswahl` (keys), into `ergebnis` under the entry (blocks of the raw
    // exams' memory manager; those it held before are freed first) and/or one after the other
    // into `ausgabe`, as PHF_File_klasse::RohdatenLesen delivers them. The entries and their
    // records are read in one moment of the pair: never while another program's journal stands,
    // and again when the pair's marks differ after the read from before it. Each record must show
    // the patient (name, birth date), eye and exam (date, hour and minute) of the entry read with
    // it, else it is not delivered (message 55000, as a damaged exam). With `unterZeilen` the
    // entries are rows of the test list: a row whose line (as the list shows it) is not the line of
    // the entry now at its place, or a list read before the pair last changed, delivers nothing:
    // the list is read again (notice 32003) and kNeuGelesen returned. 0 when every exam was
    // delivered, minus the exams not delivered, kNeuGelesen or kInArbeit.
    int ExamsLesen(const Table_class& auswahl, Table_class* ergebnis, uint8_t* ausgabe, bool unterZeilen);

    // --- Link mode (ProductLink.cpp) -----------------------------------------------------------
    // Binds the database to the practice software's patient: the name (cleared of what may not
    // stand in a name, commas kept), birth date and patient id that every exam is checked
    // against, the compress-on-close flag and the send-data and close handlers.
    void LinkmodusPatientSetzen(String_class name, Datum_klasse geburtsdatum, String_class patientenId,
                                int komprimieren, const HandlerLink_class& senden,
                                const HandlerLink_class& schliessen);
    // Installs a close handler; the one installed before.
    HandlerLink_class SchliessenHandlerSetzen(const HandlerLink_class& handler);
    // Takes the database over for the linked patient: with `fragen` the user confirms exams of
    // another patient; `erzwingen` takes over without comparing. Selects the patient's exams.
    void LinkmodusPatientAuswaehlen(int fragen, int erzwingen);
    // Checks the exams of an insertion against the linked patient; the accepted ones are
    // rewritten for him and marked (byte 32 = 1), the refused ones marked 0 and removed from the
    // table. 1 when the user was asked.
    int LinkmodusRohdatenPatientPruefen(Table_class& tabelle);
    // Hands every exam, from the last entry to the first, one at a time to the send handler.
    void AlleDatenSenden();
    // Hands the selected exam's patient to the perimeter software and starts it; 1 started.
    int PerimeterAktivieren() override;
    // Set by the take-over when the linked patient has exams in the database.
    int PatientGefunden = 0;
    // A database made for the link saves itself even in viewing mode.
    int FuerLinkAngelegt = 0;

    // --- The list ------------------------------------------------------------------------------
    int Sortieren(int sortModus) override;
    virtual int NeuSortieren();
    int Suchen(const String_class* text, int weiter, int mitDialog, int einmal) override;
    int ZeilenPufferLaden(void* liste) override;
    int ZeilenSelektieren() override;
    int AuswahlLaden() override;
    void AuswahlFreigeben() override;

    PHF_File_klasse PhfDatei{this};
    PHD_File_klasse PhdDatei{this};
    int KomprimierenBeimSchliessen = 0;
    // Set by the target-database dialog's standing-target answer; never cleared.
    int32_t StandardImportZiel = 0;
    Table_class SendeTabelle;
    HandlerLink_class DatenSendenHandler;
    HandlerLink_class SchliessenHandler;

    // Files that went from under the open database (its folder could not be opened for a while, a
    // network share went and came back, the descriptors went stale) are opened again once the
    // folder answers, the counts and the list brought up to date. True while both files are open
    // and answer; false while they cannot be reached (nothing is written into it then).
    bool DateienWiederAnbinden();
    bool JetztUnlesbar() override;
    // The notice that the database cannot be read now, with the cause seen at its files (this
    // account may not enter its folder; the folder or its share does not answer or went; the files
    // stand but cannot be opened) and `folge`, what that meant for the operation (a text id, 0
    // for none).
    std::string UnlesbarText(int folge);
    // True while both open files are the ones their names lead to now (the same device and inode
    // as a fresh look at each name); a file not open counts as the one.
    bool DateienAmPfad();

    // The writer claim: the computer of the program that writes the database while this one
    // opened it write-protected for that reason ("" otherwise).
    const std::string& FremderSchreiber() const { return fremderSchreiber_; }
    // True while the database is open write-protected because its writer claim could not be
    // taken (another program holds it, or none can be made there): a passing state.
    bool SchreiberFehlt() const { return schreiberFehlt_; }
    // True while it is open write-protected because the share does not let this account write its
    // files: no claim is taken here, and the window says so.
    bool KontoVerwehrt() const { return kontoVerwehrt_; }
    // Opens the database again when its writer claim changed hands: when the other program gave
    // it up (it closed the database, or its computer died), so that this one writes it now, and
    // when this one's claim was taken over (it hung longer than the claim's limit), so that it
    // writes no more. While it holds the claim it looks at its pair (PaarPruefen). True when the
    // database was opened again.
    bool SchreiberPruefen();
    // Another program receives the exams this database would take, and waits for its claim
    // (app/ImportGiveWay.cpp): while given way (`weichen`), the database takes no writer claim
    // and the one it holds is given up at once, the database opened again write-protected, naming
    // the computer `empfaenger` that receives; given way no more, SchreiberPruefen takes the claim
    // again once it is free. True when the database was opened again.
    bool SchreiberWeichen(bool weichen, const std::string& empfaenger = std::string());
    bool SchreiberGewichen() const { return gewichen_; }
    // True once the claim this program held was found another's while the database stayed open:
    // it is write-protected then (told on screen) until SchreiberPruefen opens it again.
    bool SchreiberVerloren() const { return anspruchVerloren_; }
    // The name of the writer claim beside the directory `phd`.
    static std::string SchreiberAnspruch(const String_class& phd);
    // The cause of the notice that the claim of the pair `basis` was lost (core/NoticeCause.h):
    // it goes once this program writes the pair again, or closes it.
    static std::string AnspruchVerlorenUrsache(const String_class& basis);
    // Why the database `pfad` is neither written nor replaced here: the share does not let this
    // account write its files (the language's text, naming the account, then the database).
    static std::string KontoVerwehrtText(const String_class& pfad);
    // Why the database is not opened now: the program on the computer `computer` ("" when none is
    // named) changes it right now; it is opened once that change is done.
    static std::string WirdGeaendertText(const std::string& computer);
    // The cause of the notice that the claim of the pair `basis` was given to the program that
    // receives (SchreiberWeichen): it goes once this program writes the pair again, or closes it.
    static std::string GewichenUrsache(const String_class& basis);
    // The causes of the notices that another program changed the pair `basis` (it goes once no
    // other program holds its claim, this one writes it, or closes it), and that the pair cannot
    // be read now (its folder gone or not answering; it goes once it is read again, or closed).
    static std::string GeaendertUrsache(const String_class& basis);
    static std::string UnlesbarUrsache(const String_class& basis);
    // The journal's writer of a pair under `claim` (formats/PairJournal.h): it confirms the claim
    // on the share; a confirmation that finds it gone or another's sets `verloren`.
    static paarjournal::Schreiber JournalSchreiber(const std::shared_ptr<platform::ShareClaim>& claim,
                                                   const std::shared_ptr<bool>& verloren = nullptr);
    // Tells a journal that was set aside (once for each place it went to); true when it told one.
    static bool BeiseiteGelegtMelden(const paarjournal::Paar& paar);
    // Removes the pair of the exam file `phf` (a scratch database this program made) under its
    // claim, through the pair's gate, when it holds no exam and no change of it stands: a pair
    // another program writes now, took up or filed into stays. True when it was removed.
    bool LeerEntfernen(const String_class& phf);

    // The number of directory sorts run after an insert (for the insert's tests and reports).
    int NachsortierungenGezaehlt = 0;

    // Tells, once, where the new databases that a closed session kept without asking went
    // (NewDatabaseKept.cpp); the start of the program calls it.
    static void BehalteneNeueMelden();

private:
    // A new database that holds exams, closed where nobody can answer its question (the end of
    // the session, its window closed from outside), is kept without asking under a free name of
    // its own in the data folder (never over another file); where none can be had, its generated
    // pair stays. Where it went is told at once, or at the next start once the session ends
    // (BehalteneNeueMelden). NewDatabaseKept.cpp.
    void NeueBehalten();
    // The last save's name dialog was cancelled (not: the save failed).
    bool namenAbgebrochen_ = false;
    // Closes both files without telling what their streams could not write out any more (their
    // folder went, or they are opened again at once).
    void LeiseSchliessen();
    // Both files can be opened for writing by this program alone (with sharing for a database
    // whose title holds "Reserve").
    bool DateienFrei();
    // Komprimieren, by the user's word or by itself (`vonSelbst`: only the records emptied by a
    // deletion here go; every other unlisted record is kept, and those that hold an exam told).
    int KomprimierenAls(int fragen, int melden, bool vonSelbst);
    // For each exam record: true when no entry numbers it; false when the directory cannot be
    // trusted (a repair, not a compression).
    bool Ungelistet(std::vector<bool>& ungelistet);
    // Rewrites the pair without the records `weg` marks (the others keep their order, renumbered)
    // in place under the pair's journal.
    int PaarKomprimieren(const std::vector<bool>& weg);
    // What an unlisted exam record holds.
    enum class Ungelistet_ { Gelistet, Leer, Kopie, Exam };
    // For each record `ungelistet` marks: empty, a copy of an exam an entry (or an earlier record
    // of these) holds, or an exam no entry lists (also a record that cannot be read now). Without
    // `kopien` every record that holds something counts as an exam (the listed ones are not read).
    void UngelistetEinordnen(const std::vector<bool>& ungelistet, std::vector<Ungelistet_>& art, bool kopien);
    // Of these, the records a compress by the user's word removes without a question about them:
    // the empty ones and the copies.
    static int OhneFrageEntfernbar(const std::vector<Ungelistet_>& art);
    struct Komprimierbar_ {
        PaarStand stand;
        int eintraege = -1;
        int reserve = -1;
        int anzahl = 0;
    } komprimierbar_;
    // Unlisted records that hold something were kept by a compress of its own: said on the error
    // output once for each database and count.
    void UngelistetBehaltenMelden(int anzahl);
    // The user's compress question about the records `weg` marks (of the kinds `art`): those this
    // program emptied for a deletion are called deleted exams, empty records and copies of listed
    // exams are told as such.
    String_class KomprimierenFrage(const std::vector<bool>& weg, const std::vector<Ungelistet_>& art) const;
    std::set<int> hierGeloescht_;
    // This program took the claim over from a holder that did not give it back (it ended, or
    // stopped renewing it), or settled such a holder's journal: that holder may still deliver
    // writes it began into the room its change announced, so nothing is removed from the pair
    // while this program holds it (no compress, also not at the close).
    bool uebernommen_ = false;
    // A journal another writer left while this program held the claim, or one set aside when it
    // took the claim: a writer elsewhere may still deliver writes.
    bool fremdesJournal_ = false;
    // Whether a holder before may still deliver writes into the pair (uebernommen_): not one that
    // was a process of this computer's boot and ended (killed, say), which left nothing on its way
    // and had taken over no journal it did not settle.
    bool SpaetesSchreibenMoeglich() const;
    // Copies the directory file to a free "<name>.phd.bak"; its path, "" when there was none or
    // the copy is not `laenge` bytes long (the directory as read whole).
    String_class VerzeichnisBeiseite(std::size_t laenge);
    // Rebuilds a damaged directory (in place for a writable database, once a whole copy of the
    // old one stands beside; else in the scratch folder, write-protected). The warning to show and
    // its added text. False, and nothing changed, when the old directory or the exam file could
    // not be read whole now (`grund` says so).
    bool VerzeichnisNeuAufbauen(const String_class& phd, int& meldung, String_class& zusatz,
                                String_class& grund);
    // Before the only directory of the pair goes: true when the exam file reads whole now and
    // the directory is missing for sure or a whole copy of it stands beside it (its path in
    // `bak`); else false with the reason in `grund`, and nothing changed.
    bool VerzeichnisDarfWeg(String_class& bak, String_class& grund);
    // Some entries checked against their exam records: the warning to show when one does not
    // match, else 0.
    int StichprobePruefen();
    void NotOrdnerEntfernen();
    // The directory rebuilt for a database that must not be written: a scratch folder of its
    // own, removed with the database.
    std::string notOrdner_;
    // Takes the writer claim of the directory `phd` (kept when held already and still this
    // program's on the share) and makes this database the writer of the pair for the journal
    // (formats/PairJournal.h); false when another program holds it or none can be made.
    bool SchreiberNehmen(const String_class& phd);
    void SchreiberAufgeben();
    // The journal's writer of the pair `paar` is this database's claim from now on; given up by
    // SchreiberAbmelden (only the pair this object made its own).
    void SchreiberAnmelden(const paarjournal::Paar& paar);
    void SchreiberAbmelden();
    // Before every change of the pair: the claim still this program's on the share (else the
    // database turns write-protected and says so: false), and the pair as this program left it
    // (PaarPruefen).
    bool VorAenderung();
    // The claim was found another's: nothing more is written, the journal's writer goes, the
    // database is write-protected and the notice says that another computer took it over.
    void AnspruchVerlorenMelden();
    std::shared_ptr<platform::ShareClaim> schreiber_;
    // Set by the journal's confirmation when it found the claim another's.
    std::shared_ptr<bool> verlorenGesehen_;
    paarjournal::Paar angemeldet_;
    bool anspruchVerloren_ = false;
    std::string fremderSchreiber_;
    // Opened write-protected for want of the writer claim: SchreiberPruefen tries it again.
    bool schreiberFehlt_ = false;
    // This account may not write the pair (the share refused it): no claim is taken.
    bool kontoVerwehrt_ = false;
    // Given way to the program that receives (SchreiberWeichen): no claim is taken meanwhile.
    bool gewichen_ = false;
    std::string gewichenAn_;
    // Since when (monotonic milliseconds, -1: not) this program holds the claim while its files
    // opened write-protected, since another program on this computer holds them (sharing locks).
    int64_t gesperrtSeit_ = -1;
    // Both files of the pair could be opened for writing now (no other program on this computer
    // holds them).
    bool PaarSchreibbar();
    // What stands beside the pair settled by its claim's holder at an open: false when the pair
    // must not be read now (told in `grund`).
    bool JournalAbschliessen(const paarjournal::Paar& paar, String_class& grund);
    // For a reader that must not write: false when a change of the pair stands unfinished.
    bool JournalAbwarten(const paarjournal::Paar& paar, String_class& grund);

    // The pair as this program left it after its own last change: the size and write time of
    // both files and the directory's bytes. A program whose claim was taken over while its share
    // hung may still deliver writes it made before (its client carries them out late): once the
    // holder undid or set aside a journal of another writer (paarBewacht_), it finds them by these
    // facts before each change and at the tick, and puts back the directory it committed, so that
    // every exam it listed stays listed; what the other wrote into the exam file stays unlisted
    // reserve (that program reported nothing filed). A journal of another writer that appears
    // later is settled (set aside) the same way.
    struct PaarFakten {
        int64_t phfGroesse = -1;
        int64_t phfZeit = 0;
        int64_t phdGroesse = -1;
        int64_t phdZeit = 0;
        bool operator==(const PaarFakten& b) const
        {
            return phfGroesse == b.phfGroesse && phfZeit == b.phfZeit && phdGroesse == b.phdGroesse &&
                   phdZeit == b.phdZeit;
        }
    };
    bool PaarFaktenLesen(PaarFakten& fakten);
    void PaarMerken();
    void PaarVergessen();
    // False when the pair had to be made whole and could not be.
    bool PaarPruefen();
    PaarFakten paarFakten_;
    std::string paarVerzeichnis_;
    bool paarGemerkt_ = false;
    bool paarBewacht_ = false;
    // The pair could not be made whole: write-protected until a later look makes it whole.
    bool paarUnganz_ = false;
    // The change stamp, the pair's marks and the counts of the status block from the files, read
    // in one moment of the pair (not while another program's journal stands).
    void StandLesen();
    // The pair as the list was last read from it (StandLesen).
    PaarStand stand_;
    // Equal states of the pair: a write time that moved by exactly one hour on the same file of the
    // same size is the same (a share that shows local times across a change of summer time).
    static bool GleicherStand(const PaarStand& a, const PaarStand& b);
    // Reads the counts and the list again, until the list's lines are of one moment of the pair;
    // `melden`: notice 32003 and the list to the front.
    void ListeNeuLesen(bool melden);
    // True when no change of another program stands at the pair's journal now, or it ended within
    // `ms` milliseconds; a cut journal or one of no pair changes nothing. A batch is committed
    // within kJournalWartenMs: a reader the user waits for waits that long, the checks of the list
    // a moment only.
    bool JournalAbwarten(int ms) const;
    static constexpr int kJournalWartenMs = 2000;
    static constexpr int kJournalMomentMs = 200;
    // The state of the pair whose change (its journal) the list check last waited for in vain: the
    // same state is not waited for again.
    PaarStand journalGewartet_;
    // Tells that another program's change stands and nothing is read meanwhile (`steht`), or takes
    // that notice back once the list was read again. Once its writer no longer renews its claim,
    // the notice says instead that the change was left unfinished and what the next writer's open
    // does with it. Each is told once while it lasts.
    void InArbeitMelden(bool steht);
    enum class InArbeit { Nicht, Laeuft, Liegengelassen };
    InArbeit inArbeit_ = InArbeit::Nicht;
    // Takes back the notices of another program's change (it is changing the pair, it changed
    // it): once this program writes the database itself, or closes it, they tell nothing more.
    void FremdeAenderungVorbei();
    bool geaendertGemeldet_ = false;
    // The pair is not at its path now (its folder went, or does not answer) or its files are
    // closed since: the list says that it cannot be read now, and a notice says so too (`melden`:
    // as it goes where the user works with the list, and at a read the user asked for). Nothing is
    // said to have been changed by another program.
    void UnlesbarZeigen(bool melden);
    // The database is open, but its files are closed (their folder went).
    bool DateienZu();
    bool unlesbarGemeldet_ = false;
    // Opens the pair again after a failed save (the remembered ".phf" name).
    void WiederOeffnen(const String_class& phf);
    // Forwarders of the list box's callbacks.
    int PufferLadenRueckruf(void* liste) { return ZeilenPufferLaden(liste); }
    int SelektierenRueckruf(void*) { return ZeilenSelektieren(); }
    int AuswahlLadenRueckruf(void*) { return AuswahlLaden(); }
    int ZeilenHookRueckruf(void* wert) { return ZeilenHook(wert); }
    int letzteFundzeile_ = -1;
    // The entries the directory held when it was last read (StandLesen), -1 before: a pair opened
    // again after its share went away that holds fewer is told.
    int gezaehlteEintraege_ = -1;
};
