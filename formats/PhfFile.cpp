/*
 * Reads, writes and rewrites the exam records of one exam database and turns them into raw exam
 * blocks and back. One record object is the hub: reads decode into it, conversions fill it or draw
 * on it, and writes encode it, so each operation overwrites what the one before left there. A new
 * exam goes from raw block to record object, gets its place in the partner directory, is appended
 * to this file and is listed last. Reading by entry goes the other way and compares the record
 * with the entry that numbers it. The partner must be set before records are read by entry,
 * written or appended; replacing the patient data prepares the whole file in memory first.
 */
#include "formats/PhfFile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "formats/PairGate.h"
#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhdSort.h"
#include "formats/PhfConvert.h"
#include "formats/WorkNotice.h"
#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

namespace {

const char* const kQuelle = ".\\Source\\PhfFil";
constexpr int kS = phf::kSatzGroesse;

// The instrument check of the exam file: a code that names no instrument becomes 0, except 4,
// which stands for an exam without instrument.
void GeraetPruefen(int& geraet)
{
    if (geraet != phd::kKeinGeraet)
        GeraetetypPruefen(&geraet);
}

// A zero-terminated text of the record image, at most `breite` - 1 characters.
String_class AbbildText(const PhfRecord_klasse& record, int offset, int breite)
{
    // The length is bounded because a text that fills its field has no terminating zero; a field
    // 32 bytes wide gives at most 31 characters.
    const char* text = reinterpret_cast<const char*>(record.Abbild.data() + offset);
    return String_class(std::string(text, strnlen(text, static_cast<std::size_t>(breite - 1))));
}

// Gives the eye code 0 to 3 that the sort item uses; a letter other than B, D or S, a zero byte
// included, gives 0. DuplikatSchluesselFuellen limits the expanded record's eye to the same range.
int AugeAusBuchstabe(uint8_t buchstabe)
{
    switch (buchstabe) {
        case 'B':
            return 3;
        case 'D':
            return 2;
        case 'S':
            return 1;
        default:
            return 0;
    }
}

// The standard duration of an instrument, without the warning for a code that names none.
float Standarddauer(int geraet, int programmCode)
{
    // Family 10 gets 0 without the lookup being called, so a duration of 0 stays 0 for these
    // instruments.
    return GeraeteFamilie(geraet) == 10 ? 0.0f : StandardStimulusDauer(geraet, programmCode);
}

}  // namespace

PHF_File_klasse::PHF_File_klasse(Datenbank_klasse* besitzer) : besitzer_(besitzer)
{
    // The base class does the record reads and writes, so it has to know the record length before
    // the first of them.
    recordLaenge_ = kS;
}

PHF_File_klasse::~PHF_File_klasse() = default;

int PHF_File_klasse::Neu(const String_class& name, int flag)
{
    // The name is checked before anything is closed, so a call with an empty name leaves the
    // current file as it was.
    if (name.empty())
        return Velmorin_klasse::FehlerMelden(-1, "Neu", kQuelle, 160);
    Schliessen();
    NameSetzen(name);
    return File_klasse::Neu("r+b", flag) == 0 ? 0 : -2;
}

// The name is taken by value because an empty one is replaced by the current file name, which lets
// a closed file be opened again without naming it.
int PHF_File_klasse::Oeffnen(String_class name)
{
    if (name.empty())
        name = dateiName_;
    if (name.empty())
        return Velmorin_klasse::FehlerMelden(-1, "Oeffnen", kQuelle, 197);
    // An open file stays as it is, whatever name was passed, and a changed read-only wish has no
    // effect on it; close it first to switch either.
    if (datei_)
        return 0;
    Schliessen();
    NameSetzen(name);
    if (!Existiert())
        return -1;
    return File_klasse::Oeffnen(nurLesenGewuenscht_ ? "rb" : "r+b");
}

int PHF_File_klasse::Schliessen()
{
    return File_klasse::Schliessen();
}

// --- Records -----------------------------------------------------------------------------------

void PHF_File_klasse::Dekodieren(const uint8_t* puffer)
{
    *record_.Codepage() = codepage_;
    // The code page has to be set before the bytes are taken over, and the members are expanded
    // from the image only after that. The instrument check comes last because it works on an
    // expanded member.
    record_.PufferUebernehmen(puffer);
    record_.FormatSetzen(2);
    int geraet = record_.Geraetetyp;
    GeraetPruefen(geraet);
    record_.Geraetetyp = geraet;
}

int PHF_File_klasse::RecordLesen(int eintrag)
{
    if (!partner_)
        return Velmorin_klasse::FehlerMelden(-1, "RecordLesen", kQuelle, 264);
    uint8_t satz[phd::kSatzGroesse] = {};
    // Entry i is record i + 1 of the directory file, so entry 0 is read from its record 1. The
    // qualified name picks the plain record read of the base class, not a read by entry.
    if (eintrag < 0 || partner_->File_klasse::RecordLesen(eintrag + 1, satz) != 0)
        return -1;
    PhdRecord_klasse zeile;
    PHD_File_klasse::EintragDekodieren(satz, partner_->Codepage(), zeile);
    return RecordLesen(zeile);
}

int PHF_File_klasse::RecordLesen(const PhdRecord_klasse& eintrag)
{
    std::vector<uint8_t> puffer(kS, 0);
    if (!partner_)
        return Velmorin_klasse::FehlerMelden(-1, "RecordLesen", kQuelle, 264);
    if (eintrag.Nummer < 0)
        return -1;
    // A failed read returns before the decoding, so the record object then still holds the exam
    // loaded before.
    const int ergebnis = File_klasse::RecordLesen(eintrag.Nummer, puffer.data());
    if (ergebnis != 0)
        return ergebnis;
    Dekodieren(puffer.data());
    // The entry keeps the exam's hour and minute (the high half of the packed time); the record
    // its seconds too.
    const bool zeitGleich =
        (eintrag.Untersuchungszeit.Gepackt >> 16) == (record_.Untersuchungszeit.Gepackt >> 16);
    // The record is already decoded here, so after phffile::kBeschaedigt the record object holds
    // the exam that did not match; a caller must not take it for the entry's exam.
    return zeitGleich && PHD_File_klasse::EintragZeigtRecord(eintrag, record_, partner_->Codepage())
               ? 0
               : phffile::kBeschaedigt;
}

// Works on whatever the record object holds, so a record must have been read or filled in first.
// The buffer needs room for a whole block and is left untouched on failure.
int PHF_File_klasse::RohblockErstellen(uint8_t* ausgabe)
{
    GFRohdaten_klasse roh;
    if (record_.UmwandlungNachGfRohdaten(roh) != 0)
        return -1;
    // A conversion can report success and still leave a block without a head or with its valid
    // flag at 0; both count as no exam.
    if (!roh.Kopf() || *roh.DatenGueltig() == 0) {
        Velmorin_klasse::FehlerMelden(-2, "RohblockErstellen", kQuelle, 572);
        return -1;
    }
    std::memcpy(ausgabe, roh.Kopf()->data(), rohblock::kGroesse);
    return 0;
}

int PHF_File_klasse::PasstZuEintrag(const PhdRecord_klasse& eintrag)
{
    if (RecordDirektLesen(eintrag.Nummer) != 0)
        return 0;
    // Works without a partner too: the texts are then compared in this file's own code page.
    return PHD_File_klasse::EintragZeigtRecord(eintrag, record_, partner_ ? partner_->Codepage() : codepage_)
               ? 1
               : 0;
}

// Reads by record number alone, with no directory entry to compare against. That is why
// PatientdatenSetzen's neighbours MarkierungSetzen and RecordSuchen can use it without an entry at
// hand.
int PHF_File_klasse::RecordDirektLesen(int nummer)
{
    std::vector<uint8_t> puffer(kS, 0);
    if (nummer < 0)
        return -2;
    const int ergebnis = File_klasse::RecordLesen(nummer, puffer.data());
    if (ergebnis != 0)
        return ergebnis;
    Dekodieren(puffer.data());
    return 0;
}

int PHF_File_klasse::RecordSchreiben(int ueberschreiben, int nummer)
{
    if (!partner_)
        return Velmorin_klasse::FehlerMelden(-1, "RecordSchreiben", kQuelle, 320);
    std::vector<uint8_t> puffer(kS, 0);
    *record_.Codepage() = codepage_;
    // Encoding needs the stored form, and the record object stays in it after the call. Code that
    // needs the expanded members afterwards has to call FormatSetzen(2) again, as
    // AnhaengenMitEintrag and DuplikatSchluesselFuellen do at their start.
    record_.FormatSetzen(1);
    // The image keeps its texts in the file's code page now; the members stay as they were.
    record_.PufferErstellen(puffer.data(), kS);

    // A negative number falls back on the directory's current entry; if that has no number either,
    // nothing is written.
    if (nummer < 0)
        nummer = partner_->Eintrag().Nummer;
    if (nummer < 0)
        return -1;
    formats::SchreibSchritt("phf-record");
    int ergebnis;
    // With 10 records in the file, number 9 rewrites the last one, 10 appends and 11 is refused. A
    // record count that failed is negative and so refuses the write as well.
    if (ueberschreiben) {
        // Never a gap of empty records before the new one.
        ergebnis = nummer > RecordAnzahl() ? -1 : File_klasse::RecordSchreiben(nummer, puffer.data());
    } else {
        // An insert moves the records behind it, and directory entries that number those would
        // then point one record too low. The callers in this class pass a non-zero
        // `ueberschreiben` and so never come here.
        ergebnis = File_klasse::RecordEinfuegen(nummer, puffer.data());
    }
    formats::SchreibSchritt("phf-record-geschrieben");
    return ergebnis;
}

bool PHF_File_klasse::AenderungFreigeben()
{
    // The pair is known by its directory's name, the exam file's title with ".phd".
    return paartor::Offen({std::string(dateiName_), std::string()});
}

int PHF_File_klasse::AnhaengenMitEintrag(int sortiert)
{
    if (!partner_)
        return -3;
    // The point count is limited before the directory takes its entry from the record, so that
    // entry and stored record carry the same count.
    record_.FormatSetzen(2);
    record_.PunktAnzahl = std::min<int16_t>(record_.PunktAnzahl, phf::kMaxPunkte);

    const int anzahl = RecordAnzahl();
    if (anzahl < 0)
        return -1;
    // The record count is also the number the new record will get, so the limit is checked before
    // the directory is asked for a place.
    if (anzahl >= phd::kMaxRecords)
        return phffile::kVoll;

    // This fills the partner's current entry and finds its place in the directory. The number is
    // put in next, and the entry is written only once the record stands in the file.
    const int position = partner_->EintragAusPhfUebernehmen(record_, sortiert);
    if (position < 0)
        return -3;
    partner_->Eintrag().Nummer = anzahl;
    // The length is taken before the write, since it is what a failed append is cut back to; -1
    // for a file that is not open makes the cut a no-op.
    const int64_t laenge = datei_ ? datei_->Length() : -1;
    // A file is cut back only by the holder of the pair's claim, confirmed on the share right
    // before: a write that failed late (its share answered after another program took the claim
    // over and filed behind it) never cuts that program's exams off.
    const auto zurueck = [&] {
        return laenge >= 0 && datei_ &&
               paartor::StromKuerzen({std::string(dateiName_), std::string(partner_->DateiName())}, *datei_,
                                     laenge);
    };
    // The number equals the record count, which RecordSchreiben treats as an append.
    if (RecordSchreiben(1, anzahl) != 0) {
        // A record written in part (a full disk) is cut off again: no torn tail stays.
        zurueck();
        return -1;
    }
    if (partner_->EintragSchreiben(position, 0) != 0) {
        // Without its entry the record would stay behind unlisted at every later try: it goes
        // again, so the exam file keeps only records the directory lists.
        if (zurueck())
            datei_->Commit();
        return -2;
    }
    return position;
}

// --- Raw exams -----------------------------------------------------------------------------------

int PHF_File_klasse::RohdatenLesen(const Table_class& auswahl, Table_class* ergebnis, uint8_t* ausgabe)
{
    MemoryManager_klasse& speicher = GFRohdaten_klasse::SpeicherVerwalter();
    // Blocks from an earlier call belong to the raw exams' memory manager and are released there
    // before the table is emptied; otherwise their only pointers would be lost.
    if (ergebnis) {
        Table_class::Pos pos = ergebnis->GetStartPosition();
        while (pos) {
            int32_t schluessel = 0;
            void* block = nullptr;
            ergebnis->GetNextAssoc(pos, schluessel, block);
            if (block)
                speicher.Free(block);
            else
                Velmorin_klasse::FehlerMelden(-1, "RohdatenLesen", kQuelle, 519);
        }
        ergebnis->RemoveAll();
    }

    int lesefehler = 0;
    int fehlgeschlagen = 0;
    Table_class::Pos pos = auswahl.GetStartPosition();
    while (pos) {
        int32_t eintrag = 0;
        void* wert = nullptr;
        auswahl.GetNextAssoc(pos, eintrag, wert);

        if (RecordLesen(eintrag) != 0) {
            ++fehlgeschlagen;
            // The count runs over the whole call and is not reset by a good read, so seven
            // failures spread among many exams end the loop too. Failed conversions do not count
            // towards it.
            if (++lesefehler >= 7)
                break;
            continue;
        }
        void* block = ergebnis ? speicher.Alloc(rohblock::kGroesse, 1) : nullptr;
        // A missing block is a failure only when there is no output buffer either; with a buffer
        // the exam is still delivered there.
        if (!block && !ausgabe) {
            Velmorin_klasse::FehlerMelden(-4, "RohdatenLesen", kQuelle, 584);
            ++fehlgeschlagen;
            continue;
        }

        GFRohdaten_klasse roh;
        bool gelungen = false;
        if (record_.UmwandlungNachGfRohdaten(roh) == 0) {
            if (!roh.Kopf() || *roh.DatenGueltig() == 0)
                Velmorin_klasse::FehlerMelden(-2, "RohdatenLesen", kQuelle, 572);
            else
                gelungen = true;
        }
        if (!gelungen) {
            if (block)
                speicher.Free(block);
            ++fehlgeschlagen;
            continue;
        }
        // The pointer moves on only after a successful exam, so the blocks lie without gaps and a
        // failed exam leaves no hole. Position in the buffer therefore need not match position in
        // the selection.
        if (ausgabe) {
            std::memcpy(ausgabe, roh.Kopf()->data(), rohblock::kGroesse);
            ausgabe += rohblock::kGroesse;
        }
        if (block) {
            std::memcpy(block, roh.Kopf()->data(), rohblock::kGroesse);
            void* neu = block;
            // Once added, the block belongs to the table and is released by the next call that
            // gets this table. If the table refuses it, it has to be freed here.
            if (ergebnis->Add(eintrag, neu)) {
                if (ergebnis->KeepOrdered)
                    ergebnis->InsertOrdered(eintrag, block);
            } else {
                speicher.Free(block);
            }
        }
    }

    if (fehlgeschlagen > 0)
        Velmorin_klasse::MeldungAnzeigen(55000, String_class(fehlgeschlagen), String_class(), String_class(),
                                         String_class(), 0);
    return -fehlgeschlagen;
}

// Each block passes through the record object: converted, checked against the directory if wanted,
// then appended with its entry. Blocks not stored leave the table but are not freed, so the caller
// needs its own pointers to them.
int PHF_File_klasse::RohdatenEinfuegen(Table_class& bloecke, int sortiert, int duplikatPruefen, int suchModus)
{
    // With the duplicate check the insertion takes a while: a notice stands over the main window.
    constexpr int kEinfuegenTitel = 40132;
    constexpr int kEinfuegenText = 40128;
    std::optional<WorkNotice_class> notiz;
    if (duplikatPruefen) {
        String_class text;
        text.LoadText(kEinfuegenText);
        notiz.emplace(kEinfuegenTitel, text);
    }
    int fehler = 0;
    int letzter = -1;
    schreibFehler_ = 0;
    // All entries of the call go into the directory with one commit.
    const int begonnen = partner_ ? partner_->StapelBeginnen(bloecke.GetCount()) : -1;
    // Errno is saved around the clean-up so that the caller can still see why the batch could not
    // begin. All blocks count as write failures: three blocks give -4.
    if (begonnen == -2) {
        // No journal (the writer claim lost, or nothing can be written): nothing is filed.
        const int fehler = errno;
        const int anzahl = bloecke.GetCount();
        bloecke.RemoveAll();
        schreibFehler_ = anzahl;
        errno = fehler;
        return -(anzahl + 1);
    }
    // Any other failure to begin the batch does not stop the call; the exams are then filed
    // without one, and StapelBeenden is not called.
    const bool stapel = begonnen == 0;
    std::vector<int32_t> gespeichert;
    Table_class::Pos pos = bloecke.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        // This has already moved the position on to the next key, so the current key can be
        // removed in the loop below.
        bloecke.GetNextAssoc(pos, schluessel, wert);
        if (!wert) {
            bloecke.Remove(schluessel);
            ++fehler;
            continue;
        }

        GFRohdaten_klasse roh(*static_cast<const GFRohBlock*>(wert));
        roh.FormatSetzen(2);
        if (record_.UmwandlungVonGfRohdaten(roh) != 0) {
            // Not stored, so not left in the table as if it were.
            bloecke.Remove(schluessel);
            ++fehler;
            continue;
        }
        // A duplicate is removed from the table but does not count as a failure. The key is filled
        // from the record object, so the conversion above has to come first.
        if (duplikatPruefen && partner_) {
            DuplikatSchluessel duplikat;
            duplikat.NurUntersuchung = suchModus;
            DuplikatSchluesselFuellen(duplikat);
            if (partner_->EintragSuchen(duplikat) >= 0) {
                bloecke.Remove(schluessel);
                continue;
            }
        }
        const int position = AnhaengenMitEintrag(sortiert);
        if (position < 0) {
            bloecke.Remove(schluessel);
            ++fehler;
            // Only -1 (record) and -2 (entry) are failed writes; no place in the directory or a
            // full file raises the failure count alone.
            schreibFehler_ += position == -1 || position == -2 ? 1 : 0;
        } else {
            letzter = position;
            gespeichert.push_back(schluessel);
        }
    }
    // Until the batch ends well the exams counted as stored are provisional, which is why their
    // keys were collected: on failure they are taken out of the table and counted as write
    // failures.
    if (stapel && partner_->StapelBeenden(1) != 0) {
        // The directory stayed as it was: none of these exams is listed (their records remain
        // as unlisted reserve records).
        for (int32_t schluessel : gespeichert)
            bloecke.Remove(schluessel);
        fehler += static_cast<int>(gespeichert.size());
        schreibFehler_ += static_cast<int>(gespeichert.size());
        letzter = -1;
    }
    // The extra 1 keeps failures apart from -1, which means that nothing was stored and nothing
    // failed: one failure gives -2. If some exams failed, the last entry index is not reported
    // even though others were stored.
    return fehler > 0 ? -(fehler + 1) : letzter;
}

// Touches neither the file nor the directory, but overwrites the record object just as a read
// does. The steps must stay the same as those of storing and reading, or the result no longer
// matches what a later read gives.
int PHF_File_klasse::GespeicherteForm(const void* block, uint8_t* ausgabe)
{
    if (!block || !ausgabe)
        return -1;
    GFRohdaten_klasse roh(*static_cast<const GFRohBlock*>(block));
    roh.FormatSetzen(2);
    if (record_.UmwandlungVonGfRohdaten(roh) != 0)
        return -1;
    // The steps of a store (AnhaengenMitEintrag, RecordSchreiben), then those of a read.
    record_.FormatSetzen(2);
    record_.PunktAnzahl = std::min<int16_t>(record_.PunktAnzahl, phf::kMaxPunkte);
    std::vector<uint8_t> puffer(kS, 0);
    *record_.Codepage() = codepage_;
    record_.FormatSetzen(1);
    record_.PufferErstellen(puffer.data(), kS);
    Dekodieren(puffer.data());
    GFRohdaten_klasse gelesen;
    if (record_.UmwandlungNachGfRohdaten(gelesen) != 0 || !gelesen.Kopf() || *gelesen.DatenGueltig() == 0)
        return -1;
    std::memcpy(ausgabe, gelesen.Kopf()->data(), rohblock::kGroesse);
    return 0;
}

// --- Directory support -------------------------------------------------------------------------

int PHF_File_klasse::SortierEintragFuellen(SortierEintrag& item, const uint8_t* puffer)
{
    *record_.Codepage() = codepage_;
    record_.PufferUebernehmen(puffer);
    auto& abbild = record_.Abbild;

    int geraet = abbild[phf::kGeraetetyp];
    GeraetPruefen(geraet);
    // The checked code goes back into the image too, so image and sort item agree on the
    // instrument.
    abbild[phf::kGeraetetyp] = static_cast<uint8_t>(geraet);
    item.Geraetetyp = static_cast<int16_t>(geraet);

    Datum_klasse geburt;
    geburt.AusText(AbbildText(record_, phf::kGeburtsdatum, phf::kDatumBreite), 1031, 0, 0);
    Datum_klasse datum;
    datum.AusText(AbbildText(record_, phf::kUntersuchungsdatum, phf::kDatumBreite), 1031, 1, 0);
    int geburtJahr = geburt.Jahr(Datum_klasse::kJahrNurLesen);
    const int jahr = datum.Jahr(Datum_klasse::kJahrNurLesen);
    // Birth years of two-digit dates are put into the century that gives a plausible age.
    if (geburtJahr != Datum_klasse::kKeinJahr && datum.KurzesJahr) {
        while (geburtJahr < 1870)
            geburtJahr += 100;
        if (jahr != Datum_klasse::kKeinJahr) {
            // A birth year of 3 is first raised to 1903; with an exam in 2010 the age would be
            // 107, so it becomes 2003. An age of exactly 103 or 4 is left alone.
            const int alter = jahr - geburtJahr;
            if (alter > 103)
                geburtJahr += 100;
            else if (alter < 4)
                geburtJahr -= 100;
        }
    }
    item.GeburtTag = static_cast<int16_t>(geburt.Tag(Datum_klasse::kNurLesen));
    item.GeburtMonat = static_cast<int16_t>(geburt.Monat(Datum_klasse::kNurLesen));
    item.GeburtJahr = static_cast<int16_t>(geburtJahr);
    item.Tag = static_cast<int16_t>(datum.Tag(Datum_klasse::kNurLesen));
    item.Monat = static_cast<int16_t>(datum.Monat(Datum_klasse::kNurLesen));
    item.Jahr = static_cast<int16_t>(jahr);

    item.Name = AbbildText(record_, phf::kName, phf::kNameBreite);
    item.Stunde = abbild[phf::kUntersuchungszeit];
    item.Minute = abbild[phf::kUntersuchungszeit + 1];
    item.Sekunde = abbild[phf::kUntersuchungszeit + 2];
    item.ProgrammCode = abbild[phf::kProgrammCode];
    const int auge = AugeAusBuchstabe(abbild[phf::kAuge]);
    const auto subcode = static_cast<int16_t>(abbild[phf::kSubcode]);
    item.UntersuchungsTyp =
        GeraeteTypErmitteln(geraet, abbild[phf::kUntersuchungsTyp], abbild[phf::kArt], subcode);
    item.BereichsArt = StrategieArt(subcode);
    // Has to be set before the programme name below, which is chosen with the help of the point
    // count.
    item.PunktAnzahl = platform::LiesI16(abbild.data(), phf::kPunktAnzahl);
    item.Programm = ProgrammAnzeigeName(AbbildText(record_, phf::kProgramm, 32), geraet,
                                        static_cast<uint8_t>(item.ProgrammCode), item.PunktAnzahl);
    // One byte holds two values: 0x23 gives size 3 from the low half and duration 0.2 from the
    // high half, which counts in tenths. A high half of 0 is replaced by the instrument's standard
    // duration.
    item.StimulusGroesse = abbild[phf::kStimulus] & 0x0F;
    item.StimulusFarbe = abbild[phf::kFixationFarbe] >> 4;
    item.StimulusDauer = static_cast<float>(abbild[phf::kStimulus] >> 4) * 0.1f;
    if (item.StimulusDauer == 0.0f)
        item.StimulusDauer = Standarddauer(geraet, item.ProgrammCode);
    // The programme code also has a say in the eye, so the letter's code is passed on together
    // with instrument and programme.
    item.Auge = static_cast<int16_t>(AugeFuerProgramm(auge, geraet, item.ProgrammCode));
    return 1;
}

// Builds the key with the same helpers as SortierEintragFuellen for instrument, exam type,
// strategy, duration and eye, but from the expanded members. A change to one of these derivations
// has to be made in both. The search mode must be set by the caller.
void PHF_File_klasse::DuplikatSchluesselFuellen(DuplikatSchluessel& s)
{
    record_.FormatSetzen(2);
    s.Geburtsdatum = record_.Geburtsdatum;
    s.Name = record_.Name;
    // Trimmed in the key only, so blanks around the name do not hide a duplicate while the record
    // keeps its text; the programme name is treated the same way.
    s.Name.Trim();
    s.Untersuchungsdatum = record_.Untersuchungsdatum;
    s.Untersuchungszeit = record_.Untersuchungszeit;
    s.Geraetetyp = record_.Geraetetyp;
    GeraetPruefen(s.Geraetetyp);
    s.ProgrammCode = record_.ProgrammCode;
    s.Programm = record_.Programm;
    s.Programm.Trim();
    s.PunktAnzahl = record_.PunktAnzahl;
    s.UntersuchungsTyp =
        GeraeteTypErmitteln(s.Geraetetyp, record_.UntersuchungsTyp, record_.Art, record_.Subcode);
    s.BereichsArt = StrategieArt(record_.Subcode);
    s.StimulusGroesse = record_.StimulusGroesse;
    s.StimulusFarbe = record_.StimulusFarbe;
    s.StimulusDauer = record_.StimulusDauer;
    if (s.StimulusDauer == 0.0f && s.Geraetetyp != phd::kKeinGeraet)
        s.StimulusDauer = Standarddauer(s.Geraetetyp, s.ProgrammCode);
    // Values outside 0 to 3 are taken as 0 before the programme is considered.
    const int auge = record_.Auge >= 0 && record_.Auge <= 3 ? record_.Auge : 0;
    s.Auge = AugeFuerProgramm(auge, s.Geraetetyp, s.ProgrammCode);
}

// --- Record-wide operations ----------------------------------------------------------------------

int PHF_File_klasse::PatientdatenSetzen(const String_class& name, const Datum_klasse& geburtsdatum,
                                        const String_class& patientenId)
{
    const int anzahl = RecordAnzahl();
    if (anzahl < 0)
        return anzahl;
    if (!datei_ || nurLesen_ || nurLesenGewuenscht_)
        return -1;

    // The new file is made in memory record by record; records that keep their data keep their
    // bytes.
    std::string bytes(static_cast<std::size_t>(anzahl) * kS, '\0');
    bool geaendert = false;
    for (int n = 0; n < anzahl; ++n) {
        auto* satz = reinterpret_cast<uint8_t*>(bytes.data() + static_cast<std::size_t>(n) * kS);
        // Every record is read before anything is written, so a read failure here leaves both
        // files as they were. The whole file is held in memory: 10000 records take 12.8 million
        // bytes.
        const int gelesen = File_klasse::RecordLesen(n, satz);
        if (gelesen != 0)
            return gelesen;
        Dekodieren(satz);
        // All three values must match for a record to be skipped; its slot then keeps the bytes
        // just read instead of a fresh encoding.
        if (record_.Name == name && record_.Geburtsdatum.Gepackt == geburtsdatum.Gepackt &&
            record_.PatientenId == patientenId)
            continue;
        record_.Name = name;
        record_.Geburtsdatum = geburtsdatum;
        record_.PatientenId = patientenId;
        *record_.Codepage() = codepage_;
        record_.FormatSetzen(1);
        record_.PufferErstellen(satz, kS);
        geaendert = true;
    }
    // Leaves before the directory is marked, so a call that changes nothing causes no rebuild.
    if (!geaendert)
        return 0;

    // The pair as the journal names it; nothing is written into it without its writer claim.
    const paarjournal::Paar paar{std::string(dateiName_),
                                 partner_ ? std::string(partner_->DateiName()) : std::string()};
    if (!paarjournal::Bestaetigen(paar))
        return Velmorin_klasse::FehlerMelden(-1, "PatientdatenSetzen", kQuelle, 1112);
    // A stop after the exam file is in place and before the directory has the new names
    // leaves a directory that is rebuilt from the exam file on the next open.
    if (partner_)
        partner_->UngueltigMarkieren();
    // The mark is flushed before the exam file is touched; if it came later, a stop in between
    // could leave old names in a directory that looks valid.
    if (partner_ && partner_->Datei())
        partner_->Datei()->Flush();
    if (datei_)
        datei_->Flush();
    // The stream is closed because the replacement works on the pair by name, and it is opened
    // again below whether or not that succeeded, so the object stays usable after a failure.
    File_klasse::Schliessen();
    formats::SchreibSchritt("phf-ersetzen-vorher");
    // Rewritten in place under the pair's journal (formats/PairJournal.h), never renamed.
    const bool ersetzt = paarjournal::ErsetzenImPlatz(paar, &bytes, nullptr) == 0;
    formats::SchreibSchritt("phf-ersetzen-nachher");
    File_klasse::Oeffnen("r+b");
    if (!ersetzt)
        return Velmorin_klasse::FehlerMelden(-1, "PatientdatenSetzen", kQuelle, 1112);
    // The directory is still marked at this point, since the new names are not written into it
    // here. The result is -1 if the file was replaced but could not be opened again.
    return datei_ ? 0 : -1;
}

int PHF_File_klasse::MarkierungSetzen(int nummer, int setzen)
{
    const int gelesen = RecordDirektLesen(nummer);
    if (gelesen != 0)
        return gelesen;
    // The low four bits of the flag byte are kept: with a mark of 0x10, 0x03 becomes 0x13 when set
    // and 0x03 again when cleared.
    record_.FlagByte = static_cast<uint8_t>((record_.FlagByte & 0x0F) | (setzen ? phf::kFlagMarkiert : 0));
    return RecordSchreiben(1, nummer);
}

// Reads the records one by one from the start, so the lowest number wins and the record object
// holds the exam found. Name and packed time must match exactly, seconds included. A read failure
// ends the search, even if the exam might stand further back.
int PHF_File_klasse::RecordSuchen(const String_class& name, const Datum_klasse& datum,
                                  const Zeit_klasse& zeit)
{
    const int anzahl = RecordAnzahl();
    for (int n = 0; n < anzahl; ++n) {
        const int gelesen = RecordDirektLesen(n);
        if (gelesen != 0)
            return gelesen;
        if (record_.Name == name && record_.Untersuchungsdatum.Gepackt == datum.Gepackt &&
            record_.Untersuchungszeit.Gepackt == zeit.Gepackt)
            return n;
    }
    return -1;
}
