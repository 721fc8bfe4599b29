#pragma once
// The ".phf" exam file of an exam database: 1280-byte exam records (formats/PhfRecord.h), record
// n at byte n * 1280, no header; the record count is the file size / 1280 (a shorter piece at
// the end is no record). The partner directory (formats/PhdFile.h) lists the records by their
// numbers, so records are only appended or rewritten in place, never moved by this file's own
// operations.
//
// Order of writes: a new exam's record is written completely before the directory entry that
// numbers it; a change of every record (new patient data) writes a new file beside the old one
// and renames it into place, after marking the directory for rebuilding. So the directory never
// numbers a record that is not there, and never shows an exam under another patient than its
// record says, wherever the program stops.
//
// Results are 0 for success and negative codes for failures unless said otherwise. Every read
// replaces the content of the one record object, so a caller uses it before the next read.
#include <cstdint>

#include "core/Datum.h"
#include "core/File.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Zeit.h"
#include "formats/PhfRecord.h"

class Datenbank_klasse;
class PHD_File_klasse;
struct DuplikatSchluessel;
struct SortierEintrag;
class PhdRecord_klasse;

namespace phffile {
// AnhaengenMitEintrag: the file holds as many exam records as a directory can number.
constexpr int kVoll = -4;
// RecordLesen by entry: the record does not show the entry's patient and exam (damaged).
constexpr int kBeschaedigt = -5;
}  // namespace phffile

class PHF_File_klasse : public File_klasse {
public:
    explicit PHF_File_klasse(Datenbank_klasse* besitzer);
    ~PHF_File_klasse() override;

    void DatenbankSetzen(PHD_File_klasse* partner) { partner_ = partner; }
    PHD_File_klasse* Partner() const { return partner_; }
    Datenbank_klasse* Besitzer() const { return besitzer_; }
    // Used by the next Oeffnen: non-zero opens "rb", zero "r+b".
    void NurLesenSetzen(int flag) { nurLesenGewuenscht_ = flag; }
    PhfRecord_klasse& Record() { return record_; }

    // The record and stream operations of the base stay usable beside the ones by entry.
    using File_klasse::RecordLesen;
    using File_klasse::RecordSchreiben;

    // Creates (or empties) the file. 0; -1 empty name (reported); -2 the file cannot be made.
    int Neu(const String_class& name, int flag);
    // Opens the file (empty name: the current one). 0 open (also when it already was); -1 no
    // name (reported) or no such file; else the failure of the open.
    int Oeffnen(String_class name);
    int Schliessen() override;

    // Loads the exam of directory entry i into the record object, expanded. 0; -1 no partner
    // (reported) or an entry without record number; -2 no memory; phffile::kBeschaedigt when
    // the record does not show the entry's patient and exam; else the read's failure.
    int RecordLesen(int eintrag);
    // The same for an entry the caller read: the record it numbers is checked against that very
    // entry (patient name and birth date, eye, exam date, hour and minute), not against what the
    // directory holds at its place now.
    int RecordLesen(const PhdRecord_klasse& eintrag);
    // The record object as a 15328-byte raw exam block into `ausgabe`: 0, or -1 when it gives no
    // valid exam.
    int RohblockErstellen(uint8_t* ausgabe);
    // 1 when the record the entry numbers shows the entry's patient and exam, else 0 (also for
    // a record that cannot be read). Replaces the record object.
    int PasstZuEintrag(const PhdRecord_klasse& eintrag);
    // The same by record number: -2 a negative number, -3 no memory.
    int RecordDirektLesen(int nummer);
    // Writes the record object as record n (n < 0: the number of the directory's current
    // entry): in place with `ueberschreiben` (n equal to the record count appends; a number
    // beyond it is refused with -1), else inserted before record n. -1 no partner (reported).
    int RecordSchreiben(int ueberschreiben, int nummer);
    // Appends the record object with a new directory entry at its place (by sort order with
    // `sortiert`, else at the end). The entry index; -1 the record could not be written; -2
    // the entry could not be written (the record stays unlisted); -3 no place for the entry;
    // phffile::kVoll the file already holds 65536 records.
    int AnhaengenMitEintrag(int sortiert);

    // The 15328-byte raw exam blocks of the entries selected (keys of `auswahl`): into the
    // result table under the entry index (blocks of the raw exams' memory manager, those held
    // before released first) and/or one after the other into `ausgabe`. After seven failed
    // reads the rest is left. 0, or minus the number of exams not delivered (message 55000).
    int RohdatenLesen(const Table_class& auswahl, Table_class* ergebnis, uint8_t* ausgabe);
    // Stores the raw exams of the table (values: 15328-byte blocks, in the table's order).
    // With `duplikatPruefen` an exam the directory already shows is left out (`suchModus` 1:
    // the same eye, exam date and time count as the same exam, 0: also the same patient). Every
    // block that was not stored is removed from the table (the caller still owns it), so the
    // blocks left are the exams stored. The last entry index, -1 when none was stored, or
    // -(failures + 1).
    int RohdatenEinfuegen(Table_class& bloecke, int sortiert, int duplikatPruefen, int suchModus);
    // The exam of a raw exam block as this file keeps it: converted into an exam record,
    // encoded as the stored record and read back, as a later read of the record gives it (the
    // record does not keep every field of the block, and keeps others in its own precision).
    // 0 with the 15328 bytes in `ausgabe`, or -1 when the block cannot be stored.
    int GespeicherteForm(const void* block, uint8_t* ausgabe);
    // The exams the last RohdatenEinfuegen could not store because a write failed (a full disk,
    // a folder that became read-only), as against exams it refused.
    int SchreibFehler() const { return schreibFehler_; }

    // Fills the sort item of a stored record (1280 bytes) without expanding it. Returns 1.
    int SortierEintragFuellen(SortierEintrag& item, const uint8_t* puffer);
    // Fills the duplicate-search key from the record object (expanded); the search mode is
    // the caller's.
    void DuplikatSchluesselFuellen(DuplikatSchluessel& schluessel);

    // Gives every record this name, birth date and patient ID (records that have them already
    // are not changed; nothing is written when none changes). 0 or the first failure.
    int PatientdatenSetzen(const String_class& name, const Datum_klasse& geburtsdatum,
                           const String_class& patientenId);
    // Sets (0x10) or clears the user's mark in the flag byte of record n.
    int MarkierungSetzen(int nummer, int setzen);
    // Number of the first record of that exam (name text, exam date and exam time equal), -1
    // when there is none, or the failure of a read.
    int RecordSuchen(const String_class& name, const Datum_klasse& datum, const Zeit_klasse& zeit);

protected:
    // Every change of the exam file passes the pair's gate (formats/PairGate.h): only the holder
    // of the pair's writer claim, confirmed on the share right before the call, changes it.
    bool AenderungFreigeben() override;

private:
    // Decodes and expands stored bytes into the record object.
    void Dekodieren(const uint8_t* puffer);

    Datenbank_klasse* besitzer_ = nullptr;
    PHD_File_klasse* partner_ = nullptr;
    PhfRecord_klasse record_;
    int nurLesenGewuenscht_ = 0;
    int schreibFehler_ = 0;
};
