/*
 * Reads fixed-length exam records through the base file class and decodes them, one at a time,
 * into a single shared record object. From there a record takes one of two ways: into a raw exam
 * block for a selection, or into the line entry and then a text for the list box. Each read
 * replaces what the record object held, so a record has to be used before the next one is read.
 * The line entry is shared in the same way and must be filled before it is formatted.
 */
#include "formats/Octo101File.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/Options.h"
#include "formats/PhdList.h"
#include "visualfield/Instrument.h"
#include "visualfield/OctopusPrograms.h"
#include "visualfield/RawExam.h"

namespace {

const char* const kQuelle = "Oc101Fil";
constexpr int kKinetischText = 55065;  // text id
constexpr int kS = Octo101Record_klasse::kRecordLaenge;

String_class DatumText(const Datum_klasse& datum)
{
    Datum_klasse kopie(datum);
    return kopie.AlsText(ProgrammDatumsformat, 4, 0, 0, 1);
}

}  // namespace

Octo101_File_klasse::Octo101_File_klasse(Datenbank_klasse* besitzer) : besitzer_(besitzer)
{
    recordLaenge_ = kS;
    headerLaenge_ = Octo101Record_klasse::kDateiKopfLaenge;
}

Octo101_File_klasse::~Octo101_File_klasse() = default;

int Octo101_File_klasse::Oeffnen(String_class name)
{
    if (name.empty())
        name = dateiName_;
    if (name.empty())
        return Velmorin_klasse::FehlerMelden(-1, "Oeffnen", kQuelle, 143);
    // An open file wins over a new name, so switching to another file needs Schliessen first.
    if (datei_)
        return 0;
    File_klasse::Schliessen();
    NameSetzen(name);
    if (!Existiert())
        return -2;
    return File_klasse::Oeffnen("rb");
}

int Octo101_File_klasse::Schliessen()
{
    return File_klasse::Schliessen();
}

int Octo101_File_klasse::RecordAufbereiten(int nummer)
{
    // The read goes into a local buffer, and the record object is touched only after it succeeded.
    std::vector<uint8_t> puffer(kS, 0);
    const int ergebnis = File_klasse::RecordLesen(nummer, puffer.data());
    if (ergebnis != 0)
        return ergebnis;
    // The code page has to be set before the buffer is taken over, because the texts are converted
    // there.
    record_.Codepage() = codepage_;
    record_.PufferUebernehmen(puffer.data(), kS);
    return 0;
}

int Octo101_File_klasse::RohdatenLesen(const Table_class& auswahl, uint8_t* ausgabe)
{
    int fehler = 0;
    bool kinetisch = false;
    int letzte = -1;
    uint8_t* platz = ausgabe;
    try {
        Table_class::Pos pos = auswahl.GetStartPosition();
        while (pos) {
            int32_t nummer = 0;
            void* wert = nullptr;
            auswahl.GetNextAssoc(pos, nummer, wert);
            letzte = nummer;
            // A failure stays set for the rest of the loop: the remaining records are still read,
            // which moves `letzte` on, but none of them is converted.
            fehler |= RecordAufbereiten(nummer);
            if (fehler != 0)
                continue;
            if (record_.IstKinetisch()) {
                kinetisch = true;
            } else if (!platz) {
                fehler = -3;
            } else {
                // Every exam from an empty raw exam: nothing carries over from the one before.
                auto roh = std::make_unique<GFRohdaten_klasse>();
                if (record_.UmwandlungNachGfRohdaten(*roh) != 0) {
                    fehler = -4;
                    continue;
                }
                // The copy takes one block of kGroesse bytes starting at the header, so the exam
                // is put into format 1 just before it.
                roh->FormatSetzen(1);
                std::memcpy(platz, roh->Kopf()->data(), rohblock::kGroesse);
            }
            // A kinetic exam moves the position on as well, so places follow the order of the
            // selection. With the second of three exams kinetic, the third still goes to byte 2 *
            // 15328 = 30656.
            if (fehler == 0 && platz)
                platz += rohblock::kGroesse;
        }
    } catch (...) {
        Velmorin_klasse::FehlerMelden(-2, "RohdatenLesen", kQuelle, 327);
        return fehler;
    }
    // The message appears only if the last key visited is a record number within the file; a
    // selection ending beyond the last record returns its failure without one.
    if (fehler != 0 && RecordAnzahl() > letzte)
        Velmorin_klasse::FehlerMelden(fehler, "RohdatenLesen", kQuelle, 351);
    if (fehler == 0 && kinetisch)
        Velmorin_klasse::MeldungAnzeigen(kKinetischText, String_class(), String_class(), String_class(),
                                         String_class(), 0);
    return fehler;
}

int Octo101_File_klasse::ZeilenPufferLaden(TestlisteListbox_klasse& liste)
{
    Table_class& puffer = liste.ZeilenPuffer();
    ::ZeilenInfo& info = liste.ZeilenInfo();
    info.Anzahl = std::max(RecordAnzahl(), 0);
    // First record of the page, computed in 64 bits so that the product cannot overflow: with 20
    // lines a page, page 2 starts at record 40.
    const int64_t erste = static_cast<int64_t>(info.ZeilenProSeite) * liste.PufferSeite();
    if (erste < 0 || info.Anzahl < erste)
        return 0;
    int i = 0;
    for (; i < info.ZeilenProSeite; ++i) {
        const int64_t nummer = erste + i;
        if (nummer >= info.Anzahl)
            break;
        if (RecordAufbereiten(static_cast<int>(nummer)) != 0)
            record_.PufferUebernehmen(nullptr, 0);  // an unreadable record: an empty line
        ZeileFuellen();
        auto* text = new String_class;
        ZeileFormatieren(*text);
        void* wert = text;
        // After a successful Add the line buffer holds the pointer to the text; a text it refuses
        // is deleted here, and the loop goes on with the next record.
        if (!puffer.Add(static_cast<int32_t>(nummer), wert)) {
            Velmorin_klasse::FehlerMelden(-1, "ZeilenPufferLaden", kQuelle, 442);
            delete text;
            continue;
        }
        if (puffer.KeepOrdered)
            puffer.InsertOrdered(static_cast<int32_t>(nummer), text);
    }
    // A full page gives its last index, a page cut short by the end of the file its line count:
    // with 20 lines a page, 19 for a full one and 7 when only seven records were left.
    return i == info.ZeilenProSeite ? i - 1 : i;
}

int Octo101_File_klasse::ZeileFuellen()
{
    // The birth date, exam date and exam time read below exist only after this step; before it the
    // record holds just their day, month, year and clock parts.
    record_.FormatSetzen(2);
    const Octo101RecordDaten& d = record_.Daten();
    String_class nachname(d.lastName);
    String_class vorname(d.firstName);
    nachname.Trim();
    vorname.Trim();
    zeile_.Name = nachname + ", " + vorname;
    int typ = OctoGeraetetyp(d.instrumentCode);
    // A type outside 0 to 45 is replaced by 0 before the device name and the standard colour are
    // looked up with it.
    if (typ < 0 || typ > 45)
        typ = 0;
    zeile_.Geraetetyp = typ;
    zeile_.Geburtsdatum = d.birthDate;
    zeile_.Untersuchungsdatum = d.examDate;
    zeile_.Untersuchungszeit = d.examTime;
    zeile_.Auge = OctoAugeUmsetzen(static_cast<int16_t>(d.eye));
    zeile_.Programm = d.programName;
    zeile_.StimulusGroesse = static_cast<uint8_t>(d.stimulusSize & 0xFF);
    zeile_.StandardCode = StandardStimulusFarbe(typ);
    return 0;
}

void Octo101_File_klasse::ZeileFormatieren(String_class& text)
{
    String_class name(zeile_.Name);
    name.Trim();
    String_class auge;
    auge.SetEyeText(zeile_.Auge, 2, 0, 0);
    String_class geraet;
    geraet.SetDeviceKey(zeile_.Geraetetyp);
    String_class stunde;
    // Both parts are padded to two digits, so five past nine reads "09:05".
    stunde.FormatZeroPadded(zeile_.Untersuchungszeit.Stunde(-1), 2, 0);
    String_class minute;
    minute.FormatZeroPadded(zeile_.Untersuchungszeit.Minute(-1), 2, 0);
    text = name + "\t " + DatumText(zeile_.Geburtsdatum) + "\t " + auge + "\t " +
           DatumText(zeile_.Untersuchungsdatum) + "\t " + stunde + ":" + minute + "\t " + geraet + " " +
           zeile_.Programm;
}
