#pragma once
// The ".phd" directory of an exam database: one short entry per exam of the ".phf" exam file,
// kept in the order of the database's sort mode, so that the test list, the searches and the
// selection work on the directory alone. The directory is derived data: it can always be
// rebuilt from the exam file (DirectorySortieren).
//
// File layout: records of 57 bytes, little endian, no other header. Record 0 is the header,
// record i + 1 is entry i; the number of entries is taken from the file length, the count in
// the header is informative.
//
//   header:  0 format byte 5 | 1..4 entry count (int32) | 5 always 1 | 6 sort mode | 7..56 zero
//   entry:   0..1 exam record number (uint16) | 2 name (length byte + 23 characters, file code
//            page) | 26 instrument code | 27, 28, 29 birth day, month, year code | 30 eye |
//            31, 32, 33 exam day, month, year code | 34 hour | 35 minute | 36 program text
//            (length byte + 18 characters, stored as it is) | 55 stimulus size (low nibble) and
//            colour (high nibble) | 56 the maker's program code
//
// Year codes: 0..199 are 1900..2099, 201..255 are 1845..1899, 200 is 1800 (the unset date);
// any other year is written as 200.
//
// Writing safely: every change of more than one entry (inserting, deleting, sorting, rebuilding,
// a new patient) rewrites the whole directory in place under the pair's rollback journal
// (formats/PairJournal.h), with the header count equal to the entries written. A directory is
// therefore either the old or the new one, never a mixture, once the next open has played back
// what a stop left.
//
// Results are 0 for success and negative for failure unless said otherwise. One object is used
// by one thread (the GUI thread) at a time; the current entry is scratch state of the object.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Datum.h"
#include "core/File.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Velmorin.h"
#include "core/Zeit.h"
#include "formats/PairJournal.h"
#include "formats/PhdIndex.h"
#include "platform/FileClaim.h"

class Datenbank_klasse;
class PHF_File_klasse;
class PhfRecord_klasse;
class TestlisteListbox_klasse;

namespace phd {

constexpr int kSatzGroesse = 57;
constexpr uint8_t kFormat = 5;

// Header offsets.
constexpr int kKopfFormat = 0;
constexpr int kKopfAnzahl = 1;
constexpr int kKopfEins = 5;
constexpr int kKopfSortModus = 6;

// Entry offsets.
constexpr int kNummer = 0;
constexpr int kName = 2;
constexpr int kNameBreite = 24;  // holds 23 characters
constexpr int kGeraet = 26;
constexpr int kGeburtTag = 27;
constexpr int kGeburtMonat = 28;
constexpr int kGeburtJahr = 29;
constexpr int kAuge = 30;
constexpr int kUntersuchungTag = 31;
constexpr int kUntersuchungMonat = 32;
constexpr int kUntersuchungJahr = 33;
constexpr int kStunde = 34;
constexpr int kMinute = 35;
constexpr int kProgramm = 36;
constexpr int kProgrammBreite = 19;  // holds 18 characters
constexpr int kStimulus = 55;
constexpr int kProgrammCode = 56;

static_assert(kProgramm + kProgrammBreite == kStimulus, "the program text ends at the stimulus byte");
static_assert(kProgrammCode + 1 == kSatzGroesse, "an entry is 57 bytes");

// Instrument code of an exam without instrument.
constexpr int kKeinGeraet = 4;
// Program text of an exam record without any test point.
constexpr const char* kBeschaedigt = "****DAMAGED****";
// Exam record numbers are 16-bit: a database holds at most this many exam records.
constexpr int kMaxRecords = 65536;

// Results of PHD_File_klasse::Oeffnen besides 0.
constexpr int kOeffnenFehlt = -1;        // no name, or no file of that name
constexpr int kOeffnenZugriff = -2;      // the file exists but cannot be opened (permissions,
                                         // opened exclusively by another of our processes)
constexpr int kOeffnenBeschaedigt = -3;  // no header record, a format byte other than 5, or a
                                         // length that is not whole entries; the file is closed
constexpr int kOeffnenUnlesbar = -4;     // its length or header could not be read (an I/O error,
                                         // a share that went): no evidence of damage; the file is
                                         // closed and left as it is

}  // namespace phd

// The decoded header (record 0).
class PhdHeader_klasse : public Kollektion_klasse {
public:
    ~PhdHeader_klasse() override;

    int Format = phd::kFormat;
    int Anzahl = 0;  // entry count as the header says
    int Eins = 1;
    int SortModus = 0;
};

// One directory entry, decoded (the current entry of the directory file).
class PhdRecord_klasse : public Kollektion_klasse {
public:
    ~PhdRecord_klasse() override;

    // The state of an entry before a read: number -1, texts empty, instrument 4, eye 0, size 0,
    // colour 15, program code 0, both dates unset, time 00:00:00. The sort mode is kept.
    void Zuruecksetzen();

    int SortModus = 0;  // copy of the header's sort mode, taken on every read
    int Nummer = -1;    // exam record number, -1 when unset
    String_class Name;  // code page 1252
    int Geraetetyp = phd::kKeinGeraet;
    Datum_klasse Geburtsdatum;
    int Auge = 0;  // 0 none, 1 left, 2 right, 3 both
    Datum_klasse Untersuchungsdatum;
    Zeit_klasse Untersuchungszeit;  // hours and minutes; seconds 0 after a read
    String_class Programm;          // the test-area name of the exam
    uint8_t StimulusGroesse = 0;
    int StimulusFarbe = 15;
    uint8_t ProgrammCode = 0;
};

// What the exam file knows of an exam it is about to store, to find an entry that already
// shows it (PHF_File_klasse::DuplikatSchluesselFuellen fills it, EintragSuchen looks it up).
struct DuplikatSchluessel {
    int NurUntersuchung = 0;  // search mode: 1 matches eye, exam date and time alone
    String_class Name;
    Datum_klasse Geburtsdatum;
    int Auge = 0;
    Datum_klasse Untersuchungsdatum;
    Zeit_klasse Untersuchungszeit;
    int Geraetetyp = 0;
    int ProgrammCode = 0;
    String_class Programm;
    int PunktAnzahl = 0;
    int UntersuchungsTyp = 0;  // exam type code of the raw exam
    int BereichsArt = 0;       // program area kind
    int StimulusGroesse = 0;
    int StimulusFarbe = 0;
    float StimulusDauer = 0.0f;
};

class PHD_File_klasse : public File_klasse {
public:
    explicit PHD_File_klasse(Datenbank_klasse* besitzer);
    ~PHD_File_klasse() override;

    void DatenbankSetzen(PHF_File_klasse* partner) { partner_ = partner; }
    PHF_File_klasse* Partner() const { return partner_; }
    Datenbank_klasse* Besitzer() const { return besitzer_; }
    // Non-zero: Oeffnen opens "rb"; zero: "r+b".
    void NurLesenSetzen(int flag) { nurLesenGewuenscht_ = flag; }

    PhdHeader_klasse& Header() { return header_; }
    PhdRecord_klasse& Eintrag() { return eintrag_; }

    // --- The file ------------------------------------------------------------------------
    // Creates (or empties) the file and writes the header with the sort mode and count.
    // -1 for an empty name or a failed creation or write.
    int Neu(String_class name, int sortModus, int anzahl, int flag);
    // Opens the file (empty name: the current one) and reads the header. 0 open (also when it
    // already was); otherwise phd::kOeffnen... An access or read failure leaves the file alone;
    // only kOeffnenFehlt and kOeffnenBeschaedigt are reasons to rebuild the directory.
    int Oeffnen(String_class name);
    int Schliessen() override;

    // Number of entries from the file length (negative when the base cannot count).
    int EintragAnzahl();
    // Entries against the exam records of the partner: -1 the entries cannot be counted (a
    // length or a read that failed: no evidence of damage), -2
    // more entries than exam records or an entry that does not number a distinct exam record
    // (the directory is not to be trusted), -3 fewer entries than exam records, 0 equal.
    int AnzahlPruefen();

    // --- Entries ---------------------------------------------------------------------------
    // Decodes entry i into the current entry; the read's result (the entry is then reset).
    int EintragLesen(int i);
    // Encodes the current entry as entry i: overwrite != 0 replaces entry i in place (i equal
    // to the entry count appends); 0 inserts it before the entry now at i (the whole directory
    // is written anew, header count included; in a batch the entry is held back).
    int EintragSchreiben(int i, int ueberschreiben);
    // The exam record number of entry i, or -1. The current entry is not changed.
    int NummerLesen(int i);
    // Writes the number of entries into the header.
    int HeaderAnzahlAktualisieren();
    // Removes the entries whose indices are the keys of the table, and updates the header.
    int RecordLoeschen(const Table_class& indizes) override;
    // The user's deletion: removes those entries and empties (zeros) the exam records they
    // numbered, in one change under the pair's journal, so that no later look at the exam file
    // (a Repair, a compress, another program) finds the deleted exams again; a record another
    // entry still numbers stays. A compress removes empty records.
    int ExamsLoeschen(const Table_class& indizes);
    // Entries written or inserted as bytes from outside (index 0 is the header): the index of
    // the duplicate check is dropped. Reading and counting records from outside sees the file
    // with a batch's held-back entries written (StapelNachtragen).
    int RecordSchreiben(int index, const void* record) override;
    int RecordEinfuegen(int index, const void* record) override;
    int RecordLesen(int index, void* puffer) override;
    int RecordAnzahl() override;
    // One line of the current entry: name TAB eye, date, time, instrument key word, program.
    void EintragAlsText(String_class& text);
    // Gives every entry this name and birth date, then sorts by the header's mode.
    int PatientSetzen(const String_class& name, const Datum_klasse& geburtsdatum);
    // Fills the current entry from a decoded exam record and returns the index at which it
    // belongs (by sort order when `sortiert`, else the end).
    int EintragAusPhfUebernehmen(PhfRecord_klasse& record, int sortiert);

    static int JahrDekodieren(uint8_t code);
    static uint8_t JahrKodieren(int jahr);
    // Entry bytes <-> the fields of an entry, with the file's code page for the name.
    static void EintragDekodieren(const uint8_t* satz, int codepage, PhdRecord_klasse& eintrag);
    static void EintragKodieren(const PhdRecord_klasse& eintrag, int codepage, uint8_t* satz);
    // True when the decoded exam record shows the patient and exam of the entry: the same name
    // (as the directory keeps it, letter case aside), birth date, eye and exam date. A record
    // that differs is damaged and must not be shown as that patient's exam.
    static bool EintragZeigtRecord(const PhdRecord_klasse& eintrag, const PhfRecord_klasse& record,
                                   int codepage);

    // Marks the directory as not to be trusted (format byte 0) until it is next written whole;
    // the exam file does this before it puts a changed exam file into place, so that a stop in
    // between leaves a directory that is rebuilt on the next open.
    int UngueltigMarkieren();

    // --- One commit for many inserts ----------------------------------------------------------
    // From StapelBeginnen to StapelBeenden the inserts into the directory are held back (read from
    // memory at their places meanwhile) and written in one go, so the later entries move once for
    // the whole batch (StapelNachtragen). The pair is changed in place under its rollback journal
    // (formats/PairJournal.h): StapelBeginnen writes the whole directory and the exam file's
    // length as they are on the disk into the journal (the exam records of the batch are
    // numbered from that length and only appended), with the lengths that `neueRecords` exam
    // records (the most the batch appends) give both files; StapelBeenden(1) writes the held-back
    // entries and the count, makes the exam file durable, then the directory, and removes the
    // journal, which commits the batch; StapelBeenden(0), or a commit that failed, plays the
    // journal back: both files are as they were. A stop at any moment leaves a journal that the
    // next open plays back, or the committed pair. Nothing is renamed or removed but the journal,
    // so another program that holds the pair open never stops a batch. 0 or -1 (StapelBeginnen:
    // no batch, the directory works as before); StapelBeginnen -2 when the journal could not be
    // written (errno ENOLCK: the writer claim was lost), and nothing may be filed then.
    int StapelBeginnen(int neueRecords);
    int StapelBeenden(int uebernehmen);
    // Writes the entries a batch held back into the copy; this happens before anything reads
    // the file as a whole or as records from outside, and before the commit. 0, or -1 when the
    // copy could not be written (the batch is then not committed).
    int StapelNachtragen();
    bool ImStapel() const { return stapel_; }
    // Settles what stands beside the pair for the holder of its writer claim (a journal played
    // back or set aside, paarjournal::Zurueckspielen) and a commit mark of an earlier version
    // (Oeffnen calls it when the directory and its partner are open for writing).
    void AenderungAbschliessen();
    // True when beside the directory `name` (as a database names it) a journal or a commit mark
    // stands that no running change of this process owns (a journal emptied after a batch whose
    // journal could not be removed, one that cannot be read now, something else at the journal's
    // name among them): a writable open of the database settles it.
    static bool AenderungOffen(const String_class& name);
    // For a directory that stays open, outside a batch: removes an emptied journal (a commit
    // whose removal failed) and sets aside a late journal of a writer that lost the claim (or
    // anything else at the journal's name), both only under the pair's confirmed writer claim; a
    // whole journal to be played back is the database's (it closes the pair for it). True when
    // nothing stands any more but a change of this process that runs. The import calls it at
    // every pass (every few seconds) for each database it holds open.
    bool AenderungNachholen();

    // --- Sort order (PhdSort.cpp) ------------------------------------------------------------
    int DirectorySortieren(int sortModus, int fortschritt);
    // Sorts the directory by the mode, reading every exam record once; rebuilds a missing or
    // damaged directory from the exam file. 0, or -8 no partner, -7 the header cannot be read,
    // -6 the new directory could not be put in place (the old one is unchanged), -5 no memory,
    // -1 an exam record could not be read (that exam is left out).
    int DirectorySortieren_C(int sortModus, int fortschritt);
    // For the next rebuild of a missing directory (a Repair): the exam records the old directory
    // listed (true at their numbers). That rebuild lists those, and any other record only when it
    // holds an exam that no record listed holds (phf::ExamSchluessel), each such exam once. Empty
    // (as after every sort): every record that holds something is listed.
    void VorherGelistetSetzen(std::vector<bool> gelistet) { vorherGelistet_ = std::move(gelistet); }
    // Rebuilds the directory from the exam file as DirectorySortieren_C rebuilds a damaged one,
    // whatever it holds now (one whose entries were found wrong), written in place under the
    // pair's journal like every rewrite: never removed first.
    int NeuAufbauen(int sortModus, int fortschritt);
    // Index 0..entry count at which the current entry belongs in the header's order.
    int DirectoryPositionSuchen();
    int EinfuegePosition(int sortiert);
    static int PhdRecordVergleichen(const PhdRecord_klasse& a, const PhdRecord_klasse& b, int sortModus);

    // --- List lines, searches and selection (PhdList.cpp) ----------------------------------------
    int ZeileFormatieren(String_class& text, int16_t spalte);
    int ZeilenPufferLaden(TestlisteListbox_klasse& liste);
    int ZeileSuchenBinaer(String_class suchtext);
    int ZeileSuchenLinear(String_class suchtext, int start);
    int ZeileSuchenFelder(const String_class& zeile, int erstesFeld, int letztesFeld);
    // The first entry that shows the exam of the key (its line agrees with the key's in name,
    // birth date, eye, exam date and time, or in the last three alone for NurUntersuchung), or
    // -1. A directory open for writing answers through its index (formats/PhdIndex.h), built at
    // the first look-up and kept up to date by the inserts; any other directory is read whole.
    int EintragSuchen(const DuplikatSchluessel& schluessel);
    // Field 1, 2, 3 or 4 (birth date, eye, exam date, exam time) of the entry's list line as
    // ZeileSuchenFelder compares it: upper case, letters and digits.
    static std::string SuchFeld(const PhdRecord_klasse& eintrag, int spalte);
    int ZeilenSelektieren(TestlisteListbox_klasse& liste);
    int ZeilenSelektierenBlock(TestlisteListbox_klasse& liste);
    int ZeilenSelektierenAlle(TestlisteListbox_klasse& liste);
    int RecordsFiltern(Table_class& duplikate);

protected:
    // Every change of the directory passes the pair's gate (formats/PairGate.h): only the holder
    // of the pair's writer claim, confirmed on the share right before the call, changes it.
    bool AenderungFreigeben() override;

private:
    // The whole file as it is on disk (header and whole entries); false when it cannot be read.
    bool AllesLesen(std::string& bytes);
    // Puts a complete new directory (header and entries) in place of the file and opens it
    // again. The header count is set to the entries it holds. 0, or -1 when the file stays as
    // it was.
    // With `leeren`, those exam records are emptied (zeros) in the same change.
    int VerzeichnisErsetzen(std::string& bytes, const std::vector<int>& leeren = {});
    // The database is write-protected, or the file could only be opened for reading.
    bool Schreibgeschuetzt() const { return nurLesen_ || nurLesenGewuenscht_; }
    // The pair as the journal names it (this directory and its exam file).
    paarjournal::Paar Paar() const;
    // Encodes a header into `satz` (57 bytes).
    static void KopfKodieren(const PhdHeader_klasse& kopf, uint8_t* satz);
    // The look-up of EintragSuchen through the index: false when the index cannot answer for
    // this directory or key, and the entries are then read whole.
    bool IndexSuchen(const String_class& zeile, int erstesFeld, int& ergebnis);
    // The index up to date with the open file (built when it is not); false when there is none.
    bool IndexBereitstellen();
    // Notes the file as it is now as the one the index is up to date with (after a write of our
    // own that kept the entries or brought the index along).
    void IndexStempeln();
    // The stored bytes of entry i as the directory now reads, held-back entries of a batch
    // included; the result of the read.
    int SatzLesen(int i, uint8_t* puffer);

    Datenbank_klasse* besitzer_ = nullptr;
    PHF_File_klasse* partner_ = nullptr;
    int nurLesenGewuenscht_ = 0;
    bool neuAufbauenErzwungen_ = false;  // NeuAufbauen runs
    PhdHeader_klasse header_;
    PhdRecord_klasse eintrag_;
    uint8_t kopfAbbild_[phd::kSatzGroesse] = {};
    bool stapel_ = false;
    int64_t stapelPhfLaenge_ = 0;  // the exam file's length on the disk when the batch began
    PhdIndex_klasse index_;
    // A batch's held-back entries, by their places in the directory as it now reads (ascending).
    struct Wartend {
        int stelle;
        std::array<uint8_t, phd::kSatzGroesse> satz;
    };
    std::vector<Wartend> wartend_;
    bool stapelGescheitert_ = false;    // held-back entries could not be written into the copy
    bool markeGeleert_ = false;         // a batch's journal stood emptied at its end (removal failed)
    std::vector<bool> vorherGelistet_;  // VorherGelistetSetzen
};
