/*
 * Turns the hex text of an HFA exam into the program's raw exam data. NachGfRohdaten drives the
 * steps: HexTextDekodieren makes bytes of the text, KopfAuswerten has PunkteVerdichten close up
 * the point area and KopfUebernehmen copy the header fields, and the filled PhfRecord_klasse then
 * converts itself into the raw data. A step runs only when the one before it succeeded. The
 * numeric results of the steps become the message in fehlerText_, which is empty after a success.
 */
#include "formats/HfaRecord.h"

#include <algorithm>
#include <cstring>

#include "core/Datum.h"
#include "core/MessageService.h"
#include "core/Options.h"
#include "core/StringClass.h"
#include "core/Zeit.h"
#include "formats/PhfRecord.h"
#include "platform/ByteOrder.h"
#include "visualfield/RawExam.h"

namespace {
constexpr char kEot = 0x04;
constexpr int kTextUeberlauf = 47;  // the point warning, "%1" the limit

// Header offsets of the HFA record.
constexpr int kTestdauer = 0;     // d d, d d, d d at 0, 3, 6
constexpr int kGeburtsdatum = 8;  // 8 characters
constexpr int kUntersuchungsdatum = 17;
constexpr int kUntersuchungszeit = 26;  // d d, d d, d d at 26, 29, 32
constexpr int kNachmittag = 35;         // 32 = afternoon
constexpr int kUhrForm = 36;            // 29 = 12-hour times
constexpr int kName = 46;
constexpr int kPatientenId = 70;
constexpr int kPupille = 80;
constexpr int kProgramm = 82;
constexpr int kSphaere = 119;
constexpr int kZylinder = 125;
constexpr int kAchse = 131;
constexpr int kFarbe = 134;
constexpr int kGroesse = 136;
constexpr int kFixationsZiel = 138;
constexpr int kParameter = 140;
constexpr int kSubcode = 144;
constexpr int kArt = 146;
constexpr int kHintergrund = 148;
constexpr int kWert130 = 150;
constexpr int kFovealFlag = 152;
constexpr int kWert133 = 154;
constexpr int kFalschNegativVersuche = 156;
constexpr int kFalschNegativAntworten = 158;
constexpr int kFalschPositivVersuche = 160;
constexpr int kFalschPositivAntworten = 162;
constexpr int kStimulusAnzahl = 164;
constexpr int kFixationsVerluste = 168;
constexpr int kFixationsVersuche = 170;
constexpr int kAuge = 172;
constexpr int kWert143 = 173;
constexpr int kWert144 = 175;
constexpr int kWert145 = 177;
constexpr int kStrategieGruppe = 179;
constexpr int kProgrammCode = 181;
constexpr int kUntersuchungsTyp = 183;
constexpr int kBlindfleckX = 186;
constexpr int kBlindfleckY = 188;
constexpr int kKeinBlindfleck = 190;  // 1 = no blind-spot data
constexpr int kGeraet = 191;          // bit 2: instrument 13
constexpr int kPupilleZehntel = 192;
constexpr int kVisusLinks = 193;
constexpr int kVisusRechts = 195;
constexpr int kAbsolutNiveau = 200;
constexpr int kMeridianWinkel = 208;  // 16-bit, exams of type 5
constexpr int kFovealWert = 210;
constexpr int kVisusTabelle = 219;  // 0 or 2

// The eight characters that stand for a date that was not set; DatumSetzen clears the date instead
// of parsing them.
constexpr const char* kUngesetztesDatum = "24-24-24";

// Acuity texts by code 0..14, for the tables 0 and 2.
constexpr const char* kVisus0[15] = {"    ", "1.3 ", "1.0 ", "0.8 ", "0.7 ", "0.5 ", "0.4 ", "0.3 ",
                                     "0.25", "0.2 ", "0.1 ", "0.05", "    ", "    ", "    "};
constexpr const char* kVisus2[15] = {"    ", "2.0 ", "1.5 ", "1.2 ", "1.0 ", "0.8 ", "0.7 ", "0.6 ",
                                     "0.5 ", "0.4 ", "0.3 ", "0.9 ", "0.2 ", "0.1 ", "0.05"};

// Hours, minutes and seconds from three digit pairs 3 bytes apart; a part above its limit is 0.
void ZeitSetzen(Zeit_klasse& zeit, const uint8_t* r, int offset)
{
    // The bytes are digit values and not characters: 1 and 4 give 14. The byte between two pairs
    // is not read.
    const int stunden = r[offset] * 10 + r[offset + 1];
    const int minuten = r[offset + 3] * 10 + r[offset + 4];
    const int sekunden = r[offset + 6] * 10 + r[offset + 7];
    zeit.Hundertstel(0);
    zeit.Stunde(stunden > 24 ? 0 : stunden);
    zeit.Minute(minuten > 59 ? 0 : minuten);
    zeit.Sekunde(sekunden > 59 ? 0 : sekunden);
}

// A text field of the record, zero bytes as blanks.
String_class Feld(const uint8_t* r, int offset, int breite)
{
    // The field width must fit this buffer; the widest field read here has 37 bytes.
    char feld[64] = {};
    std::memcpy(feld, r + offset, static_cast<std::size_t>(breite));
    String_class text;
    text.SetFixedText(feld, static_cast<int16_t>(breite));
    return text;
}

void DatumSetzen(Datum_klasse& datum, const uint8_t* r, int offset, int format, int korrektur)
{
    // Built with an explicit length, as the date in the record has no terminating zero.
    const std::string text(reinterpret_cast<const char*>(r + offset), 8);
    if (text == kUngesetztesDatum)
        datum.Loeschen();
    else
        datum.AusText(text, format, korrektur, 1);
}

void KopfUebernehmen(const uint8_t* r, int datumsFormat, PhfRecord_klasse& phf)
{
    const int uhrForm = r[kUhrForm];
    ZeitSetzen(phf.Testdauer, r, kTestdauer);
    DatumSetzen(phf.Untersuchungsdatum, r, kUntersuchungsdatum, datumsFormat, 1);
    DatumSetzen(phf.Geburtsdatum, r, kGeburtsdatum, datumsFormat, 0);
    // Needs both dates, so it follows the two calls that set them.
    AlterBerechnen(phf.Geburtsdatum, phf.Untersuchungsdatum, 1);
    ZeitSetzen(phf.Untersuchungszeit, r, kUntersuchungszeit);
    // Only the value 29 marks 12-hour times; for any other value the hours are taken as they stand
    // and the afternoon byte is ignored.
    if (uhrForm == 29)
        phf.Untersuchungszeit.AmPmUmrechnen(r[kNachmittag] == 32);

    phf.Name = Feld(r, kName, 23);
    phf.PatientenId = Feld(r, kPatientenId, 10);
    phf.Pupille = r[kPupille];
    // A value in tenths replaces the whole number set above: 45 gives 4.5. The values 0 and 6
    // leave the whole number in place.
    if (r[kPupilleZehntel] != 0 && r[kPupilleZehntel] != 6)
        phf.Pupille = static_cast<float>(r[kPupilleZehntel]) / 10.0f;
    phf.Programm = Feld(r, kProgramm, 37);
    phf.Programm.Trim();
    phf.Programm.RemoveChar('\n', -1);
    phf.Programm.RemoveChar('\r', -1);
    phf.Sphaere = Feld(r, kSphaere, 6);
    phf.Sphaere.RemoveChar(' ', -1);
    phf.Zylinder = Feld(r, kZylinder, 6);
    phf.Zylinder.RemoveChar(' ', -1);
    phf.Achse = Feld(r, kAchse, 3);

    switch (r[kFarbe]) {
        case 1:
            phf.StimulusFarbe = 15;
            break;
        case 2:
            phf.StimulusFarbe = 4;
            break;
        case 3:
            phf.StimulusFarbe = 2;
            break;
        case 4:
            phf.StimulusFarbe = 1;
            break;
        // An unlisted colour code leaves StimulusFarbe as the record object had it, unlike the
        // background below, which falls back to 0.
        default:
            break;
    }
    // The low four bits give the same number for a digit character and a plain value: '3' is 0x33
    // and yields 3, as does 0x03.
    phf.StimulusGroesse = static_cast<int16_t>(r[kGroesse] & 0x0F);
    phf.StimulusDauer = 0.0f;
    phf.FixationsZiel = static_cast<int16_t>(r[kFixationsZiel] & 0x0F);
    // Without blind-spot data the parameter code and both coordinates are set to 0, whatever the
    // record holds there.
    const bool keinBlindfleck = r[kKeinBlindfleck] == 1;
    phf.ParameterCode = keinBlindfleck ? 0 : static_cast<int16_t>(r[kParameter] & 0x0F);
    phf.Subcode = r[kSubcode];
    phf.Art = r[kArt];
    switch (r[kHintergrund]) {
        case 1:
            phf.Hintergrund = 1;
            break;
        case 2:
            phf.Hintergrund = 5;
            break;
        case 3:
            phf.Hintergrund = 3;
            break;
        default:
            phf.Hintergrund = 0;
            break;
    }
    phf.Wert130 = r[kWert130];
    phf.FovealFlag = r[kFovealFlag];
    phf.Wert133 = r[kWert133];
    phf.FalschNegativVersuche = r[kFalschNegativVersuche];
    phf.FalschNegativAntworten = r[kFalschNegativAntworten];
    phf.FalschPositivVersuche = r[kFalschPositivVersuche];
    phf.FalschPositivAntworten = r[kFalschPositivAntworten];
    phf.StimulusAnzahl = platform::LiesI16(r, kStimulusAnzahl);
    phf.FixationsVerluste = r[kFixationsVerluste];
    phf.FixationsVersuche = r[kFixationsVersuche];
    // The record counts the eyes from 0 and the program from 1; any other value becomes 0, for
    // which no acuity byte is chosen below.
    phf.Auge = r[kAuge] == 0 ? 1 : r[kAuge] == 1 ? 2 : 0;
    phf.Wert143 = r[kWert143];
    phf.Wert144 = r[kWert144];
    phf.Wert145 = r[kWert145];
    phf.StrategieGruppe = r[kStrategieGruppe];
    phf.ProgrammCode = r[kProgrammCode] == 7 ? 77 : r[kProgrammCode];
    phf.UntersuchungsTyp = r[kUntersuchungsTyp];
    phf.BlindfleckX = keinBlindfleck ? 0 : platform::LiesI16(r, kBlindfleckX);
    phf.BlindfleckY = keinBlindfleck ? 0 : platform::LiesI16(r, kBlindfleckY);
    phf.Geraetetyp = (r[kGeraet] & 0x04) ? 13 : 0;

    // The acuity of the exam's eye; an exam of no eye names no acuity byte.
    const int tabelle = r[kVisusTabelle];
    if (tabelle == 0 || tabelle == 2) {
        int code = 0;
        if (phf.Auge == 1)
            code = r[kVisusLinks];
        else if (phf.Auge == 2)
            code = r[kVisusRechts];
        // Keeps the index within the 15 entries; a larger code shows the blank text of code 0. The
        // same code can differ between the tables: 3 is "0.8" in table 0 and "1.2" in table 2.
        if (code < 0 || code > 14)
            code = 0;
        phf.Visus = tabelle == 0 ? kVisus0[code] : kVisus2[code];
    }
    phf.AbsolutNiveau = r[kAbsolutNiveau];
    phf.FovealWert = r[kFovealWert];
    phf.Wert154 = 6;
}
}  // namespace

// Any program date format other than 1033 is treated as 1031.
HfaRohdaten_klasse::HfaRohdaten_klasse() : HfaRohdaten_klasse(ProgrammDatumsformat == 1033 ? 1033 : 1031) {}

HfaRohdaten_klasse::HfaRohdaten_klasse(int datumsFormat) : datumsFormat_(datumsFormat) {}

HfaRohdaten_klasse::~HfaRohdaten_klasse() = default;

int HfaRohdaten_klasse::HexTextDekodieren(const char* text, int& laenge, uint8_t* record, int& anzahl)
{
    // Cleared before the checks, so the caller finds zeros behind the decoded bytes and after an
    // early return as well.
    std::memset(record, 0, kRecordGroesse);
    anzahl = 0;
    if (laenge > kTextGroesse)
        return -1;
    // A missing text counts as an empty one: the result is 0 with no bytes, and KopfAuswerten then
    // refuses the record as too short.
    if (!text || laenge < 0)
        laenge = 0;

    bool kommentar = false;
    bool halb = false;  // a high nibble is waiting for its low nibble
    uint8_t hoch = 0;
    int i = 0;
    for (; i < laenge; ++i) {
        const char zeichen = text[i];
        // Line breaks may fall between the two digits of a byte; `halb` keeps the first one
        // waiting across them.
        if (zeichen == '\r' || zeichen == '\n' || zeichen == '\0')
            continue;
        // Tested before the comment brackets, so the end mark also stops the decoding inside a
        // comment.
        if (zeichen == kEot)
            break;
        if (zeichen == '<') {
            kommentar = true;
            continue;
        }
        if (zeichen == '>') {
            kommentar = false;
            continue;
        }
        if (kommentar)
            continue;
        // '0' to '9' give 0 to 9 directly. 'A' is 0x41, less 0x30 that is 17, and less 7 it
        // becomes 10; 'F' becomes 15.
        uint8_t ziffer = static_cast<uint8_t>(static_cast<uint8_t>(zeichen) - 0x30);
        if (ziffer >= 10)
            ziffer = static_cast<uint8_t>(ziffer - 7);
        if (!halb) {
            hoch = ziffer;
            halb = true;
            continue;
        }
        halb = false;
        // The bound is checked before the byte is stored.
        if (anzahl >= kRecordGroesse) {
            laenge = i;
            return 1;
        }
        record[anzahl++] = static_cast<uint8_t>(hoch * 16 + ziffer);
    }
    // Reports how many characters were consumed, which is the position of the end mark if there
    // was one. A last digit without a partner is dropped: "4A3" yields the single byte 0x4A.
    laenge = i;
    return 0;
}

int HfaRohdaten_klasse::PunkteVerdichten(int& anzahl, uint8_t* record)
{
    // The count is used as an index below, so it is brought into the record's bounds first.
    anzahl = std::clamp(anzahl, 0, kRecordGroesse);
    int ende = -1;
    // Searched from the back, so `ende` is the last section mark; bytes after it are not taken as
    // points.
    for (int i = anzahl - 1; i >= 1; --i) {
        if (record[i] == kAbschnittsEnde) {
            ende = i;
            break;
        }
    }
    if (ende < 0)
        return -1;

    // A slot near the end of the record may reach past it: those bytes read as 0.
    std::array<uint8_t, kRecordGroesse + 6> puffer{};
    std::memcpy(puffer.data(), record, kRecordGroesse);
    int lesen = kKopfGroesse;
    int schreiben = kKopfGroesse;
    int abschnitte = 0;
    int punkte = 0;
    // A section mark takes one byte and a point slot six. Slots starting with two zero bytes are
    // empty and skipped; of the others the first five bytes are kept. Three slots with an empty
    // one in the middle thus shrink from 18 bytes to 10.
    while (lesen < ende && abschnitte < 4) {
        if (puffer[lesen] == kAbschnittsEnde) {
            ++abschnitte;
            ++lesen;
        } else if (puffer[lesen] == 0 && puffer[lesen + 1] == 0) {
            lesen += 6;
        } else {
            // Source and target can overlap, because after one kept slot they lie just a byte
            // apart; memmove allows that. Writing advances by 5 and reading by 6, so no unread
            // slot is overwritten.
            std::memmove(puffer.data() + schreiben, puffer.data() + lesen, 5);
            schreiben += 5;
            lesen += 6;
            ++punkte;
        }
    }
    std::memcpy(record, puffer.data(), kRecordGroesse);
    // Old slot bytes remain in the record behind this count, so the points must be read by the
    // count and not up to a section mark.
    anzahl = kKopfGroesse + 5 * punkte;
    return 0;
}

int HfaRohdaten_klasse::KopfAuswerten(int anzahl, uint8_t* record, PhfRecord_klasse& phf)
{
    if (anzahl < kKopfGroesse) {
        phf.PunktAnzahl = -1;
        return -1;
    }
    // From here on `anzahl` is the length after closing up, which is what the division by 5 below
    // relies on.
    if (PunkteVerdichten(anzahl, record) != 0)
        return -2;
    try {
        KopfUebernehmen(record, datumsFormat_, phf);
    } catch (...) {
        return -3;
    }

    int punkte = (anzahl - kKopfGroesse) / 5;
    // Surplus points are cut off with a warning and the exam is still taken over; Ueberlauf
    // records that this happened.
    if (punkte >= kPunkteGrenze) {
        punkte = kPunkteGrenze - 1;
        phf.Ueberlauf = 1;
        String_class text;
        text.LoadText(kTextUeberlauf);
        text.Replace("%1", "208", 1, 1);
        MessageService_class::ShowWarningStanding(MessageService_class::Build::Small, 0, text);
    }
    phf.PunktAnzahl = static_cast<int16_t>(punkte);
    phf.Punkte.fill(0);
    std::memcpy(phf.Punkte.data(), record + kKopfGroesse, static_cast<std::size_t>(punkte) * 5);
    // Must come after the points are copied, which would otherwise overwrite the two angle bytes.
    if (phf.UntersuchungsTyp == 5) {
        // The PHF conversion reads the angle from bytes 3 (low) and 4 (high) of the first entry.
        phf.Punkte[3] = record[kMeridianWinkel];
        phf.Punkte[4] = record[kMeridianWinkel + 1];
    }
    phf.FlagByte = 0;
    *phf.GeladenFlag() = 2;
    return 0;
}

int HfaRohdaten_klasse::NachGfRohdaten(int laenge, const char* text, GFRohdaten_klasse& roh)
{
    int ergebnis = -1;
    // Stands for the failures without a text of their own: an exception, a header that could not
    // be taken over (-3) or a failed conversion.
    fehlerText_ = "conversion failed";
    try {
        PhfRecord_klasse phf;
        text_.fill(0);
        record_.fill(0);
        // Keeps the input in the object, cut to the buffer's size; a longer text is still refused
        // by the decoding below.
        if (text)
            std::memcpy(text_.data(), text, static_cast<std::size_t>(std::clamp(laenge, 0, kTextGroesse)));

        std::array<uint8_t, kRecordGroesse> record{};
        int gelesen = laenge;
        int anzahl = 0;
        const int dekodiert = HexTextDekodieren(text, gelesen, record.data(), anzahl);
        if (dekodiert == -1) {
            fehlerText_ = "text too long";
        } else if (dekodiert == 1) {
            fehlerText_ = "record too long";
        } else {
            // Stored before KopfAuswerten, which closes up the local copy in place; record_
            // therefore keeps the bytes as decoded.
            if (anzahl > 0)
                record_ = record;
            const int kopf = KopfAuswerten(anzahl, record.data(), phf);
            if (kopf == -1)
                fehlerText_ = "record too short";
            else if (kopf == -2)
                fehlerText_ = "no end of the point area";
            else if (kopf == 0 && phf.UmwandlungNachGfRohdaten(roh) == 0)
                ergebnis = 0;
        }
    } catch (...) {
        ergebnis = -1;
    }
    if (ergebnis == 0)
        fehlerText_ = "";
    // Done after a failure too, so the caller gets the raw data in format 2 either way.
    roh.FormatSetzen(2);
    return ergebnis;
}
