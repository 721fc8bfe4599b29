/*
 * Moves an exam record between its 1280 stored bytes, a byte image of the same layout and the
 * typed members. Loading runs PufferUebernehmen (bytes to image) and then FormatSetzen(2) (image
 * to members); storing runs FormatSetzen(1) and then PufferErstellen. Two field tables drive both
 * byte-side steps, so a field listed there is read and written alike, and a byte covered by
 * neither a table nor the point block comes out as zero. The format state guards only
 * FormatSetzen: PufferErstellen encodes the image as it stands. Leer and ExamSchluessel work on
 * stored bytes directly and need no object.
 */
#include "formats/PhfRecord.h"

#include <algorithm>
#include <cstring>

#include "core/Utilities.h"
#include "platform/ByteOrder.h"
#include "visualfield/Instrument.h"

using namespace phf;

namespace {

using platform::LiesI16;
using platform::SchreibI16;

// A text field of the record: offset, width, and whether it is stored in the file's code page.
struct TextFeld {
    int offset;
    // One more than the text can hold: the extra byte is the length in the file and the
    // terminating zero in the image, which is why both layouts share the same offsets.
    int breite;
    bool umwandeln;
};

// In offset order; the three dates hold eight characters in their nine bytes.
constexpr TextFeld kTextFelder[] = {
    {kGeburtsdatum, kDatumBreite, false},
    {kUntersuchungsdatum, kDatumBreite, false},
    {kWeiteresDatum, kDatumBreite, false},
    {kName, kNameBreite, true},
    {kPatientenId, kPatientenIdBreite, true},
    {kProgramm, kProgrammBreite, true},
    {kSphaere, kRefraktionBreite, true},
    {kZylinder, kRefraktionBreite, true},
    {kAchse, kAchseBreite, true},
    {kVisus, kVisusBreite, false},
    {kDiagnose, kDiagnoseBreite, true},
};

// Single bytes and 16-bit values the decoder takes over unchanged.
constexpr std::pair<int, int> kRoheFelder[] = {
    {0, 3},     // test duration
    {21, 3},    // exam time
    {57, 1},    // instrument
    {69, 1},    // pupil
    {124, 25},  // nibble bytes, type bytes, carried values, catch trials, eye .. exam type
    {149, 6},   // blind spot, byte 153, byte 154
    {160, 1},   // foveal value
    {162, 1},   // reference level
    {235, 3},   // flag byte, point count
};

// A length-prefixed text into a zero-terminated one: at most `maximum` characters whatever the
// length byte says; a zero after the first character ends the text, a zero in its place turns
// into a blank. Returns the characters kept.
int LaengenTextLesen(const uint8_t* quelle, char* ziel, int maximum)
{
    // A length byte of 200 in a date field (maximum 8) is cut to 8, so the copy stays inside its
    // field.
    const int anzahl = std::min<int>(quelle[0], maximum);
    int n = 0;
    for (; n < anzahl; ++n) {
        char c = static_cast<char>(quelle[1 + n]);
        // With length 3, the bytes 0, 'A', 'B' give " AB", while 'A', 0, 'B' give just "A".
        if (c == '\0') {
            if (n > 0)
                break;
            c = ' ';
        }
        ziel[n] = c;
    }
    // n is at most `maximum`, so the target needs maximum + 1 bytes, which is exactly the field
    // width the callers work with.
    ziel[n] = '\0';
    return n;
}

// The zero-terminated text of an image field, never more than `breite` characters.
String_class FeldText(const std::array<uint8_t, kSatzGroesse>& abbild, int offset, int breite)
{
    const char* p = reinterpret_cast<const char*>(abbild.data() + offset);
    // The scan is bounded, so a field without a terminating zero does not run on into its
    // neighbour.
    return String_class(std::string(p, strnlen(p, static_cast<size_t>(breite))));
}

// Converts the first `grenze` characters of an image text between code pages, never reading
// past the field.
void FeldUmwandeln(std::array<uint8_t, kSatzGroesse>& abbild, int offset, int grenze, int von, int nach)
{
    // Sized for the diagnosis, the widest field, and zeroed, so the text is terminated during the
    // conversion. A wider converted field would need a larger buffer.
    char puffer[kDiagnoseBreite + 1] = {};
    char* p = reinterpret_cast<char*>(abbild.data() + offset);
    const size_t n = strnlen(p, static_cast<size_t>(grenze));
    std::memcpy(puffer, p, n);
    ConvertCodePageBuffer(puffer, von, nach, static_cast<int16_t>(grenze));
    // Writes back exactly the n bytes taken out and leaves the terminator alone. This fits because
    // code pages 850 and 1252 both use one byte per character.
    std::memcpy(p, puffer, n);
}

void ZeitAusBytes(Zeit_klasse& zeit, const uint8_t* p)
{
    // The record stores whole seconds only. The object is reused from record to record, so
    // hundredths left from an earlier time must not survive.
    zeit.Hundertstel(0);
    zeit.Sekunde(p[2]);
    zeit.Minute(p[1]);
    zeit.Stunde(p[0]);
}

void ZeitInBytes(Zeit_klasse& zeit, uint8_t* p)
{
    p[0] = static_cast<uint8_t>(zeit.Stunde(-1));
    p[1] = static_cast<uint8_t>(zeit.Minute(-1));
    p[2] = static_cast<uint8_t>(zeit.Sekunde(-1));
}

// A date of a real day and year whose month is 0.
bool OhneMonat(const Datum_klasse& datum)
{
    // The test puts month 1 into a copy, so the caller's date keeps its month 0. The month has to
    // be replaced before IstGueltig is asked, hence the order of the two conditions.
    Datum_klasse mitMonat(datum);
    return mitMonat.Monat(1) == 0 && mitMonat.IstGueltig(1845, 2099);
}

void DatumInBytes(Datum_klasse& datum, uint8_t* p)
{
    String_class text = datum.AlsTextMitJahrhundert(1031);
    // "dd.??Cyy" for a month 0, which would read back as no date at all: "dd.00Cyy" reads back.
    if (OhneMonat(datum) && text.size() >= 5 && text.substr(3, 2) == "??")
        text.replace(3, 2, "00");
    BegrenztKopieren(reinterpret_cast<char*>(p), text.c_str(), kDatumBreite);
    // Ends the text at eight characters whatever the copy left in the ninth byte.
    p[kDatumBreite - 1] = 0;
}

}  // namespace

PhfRecord_klasse::PhfRecord_klasse() = default;

PhfRecord_klasse::~PhfRecord_klasse() = default;

bool phf::Leer(const uint8_t* satz)
{
    // The whole record is looked at, so a single leftover byte, even one outside the known fields,
    // makes it count as filled.
    return std::all_of(satz, satz + kSatzGroesse, [](uint8_t b) { return b == 0; });
}

std::string phf::ExamSchluessel(const uint8_t* satz)
{
    // The key is binary and may contain zero bytes, so it has to be compared as a std::string, not
    // as a C string.
    std::string schluessel;
    // A text field as it reads: its length byte (at most width - 1) and that many characters.
    const auto text = [&](int stelle, int breite) {
        // The length goes into the key in front of the characters, so neighbouring texts cannot
        // run together into an equal key. It is clamped first: a date with length byte 200 gives
        // the same key as one that says 8. Bytes behind the text are ignored.
        const int laenge = std::min<int>(satz[stelle], breite - 1);
        schluessel.push_back(static_cast<char>(laenge));
        schluessel.append(reinterpret_cast<const char*>(satz + stelle + 1), static_cast<std::size_t>(laenge));
    };
    const auto bytes = [&](int stelle, int anzahl) {
        schluessel.append(reinterpret_cast<const char*>(satz + stelle), static_cast<std::size_t>(anzahl));
    };
    text(kName, kNameBreite);
    text(kGeburtsdatum, kDatumBreite);
    bytes(kAuge, 1);
    text(kUntersuchungsdatum, kDatumBreite);
    bytes(kUntersuchungszeit, 3);
    text(kProgramm, kProgrammBreite);
    bytes(kGeraetetyp, 1);
    bytes(kProgrammCode, 1);
    bytes(kTestdauer, 3);
    // Only the two bits that say how byte 4 of a point is to be read count. A marked exam with
    // flag 0x11 gives 0x01, the same as the unmarked one.
    schluessel.push_back(static_cast<char>(satz[kFlagByte] & (kFlagZehntel | kFlagZweiterWert)));
    // The count is read as unsigned, so 0xFFFF becomes 65535 and is clamped to 208. That keeps the
    // point bytes taken below within the record.
    const int punkte = std::clamp<int>(satz[kPunktAnzahl] | (satz[kPunktAnzahl + 1] << 8), 0, kMaxPunkte);
    // The count enters as stored, not clamped: records claiming 208 and 300 points differ here
    // even when their entries are equal.
    bytes(kPunktAnzahl, 2);
    // Entries behind the count are left out, so remains of an earlier, longer exam do not make two
    // records differ.
    bytes(kPunkte, punkte * kPunktGroesse);
    return schluessel;
}

// Needs 1280 readable bytes and the code page set beforehand. The members are not touched and stay
// those of the previous record until FormatSetzen(2).
int PhfRecord_klasse::PufferUebernehmen(const uint8_t* daten)
{
    // Bytes outside the tables, such as 161 and 224 to 234, stay zero in the image whatever the
    // file holds there.
    Abbild.fill(0);
    std::memcpy(Abbild.data() + kPunkte, daten + kPunkte, kMaxPunkte * kPunktGroesse);
    for (const auto& [offset, laenge] : kRoheFelder)
        std::memcpy(Abbild.data() + offset, daten + offset, static_cast<size_t>(laenge));
    for (const TextFeld& feld : kTextFelder)
        LaengenTextLesen(daten + feld.offset, reinterpret_cast<char*>(Abbild.data() + feld.offset),
                         feld.breite - 1);
    // The conversion works in place on the image, so it can only follow once every text stands
    // there zero-terminated.
    for (const TextFeld& feld : kTextFelder) {
        if (feld.umwandeln)
            FeldUmwandeln(Abbild, feld.offset, feld.breite - 1, codepage_, 1252);
    }
    // Set even when the members were current before, otherwise the next FormatSetzen(2) would
    // return early and keep the old record.
    formatZustand_ = 1;
    return 0;
}

int PhfRecord_klasse::PufferErstellen(uint8_t* ziel, int groesse)
{
    // Changes the image itself, so a second call on the same image would convert the texts twice.
    // The image has to be filled anew between two calls.
    for (const TextFeld& feld : kTextFelder) {
        if (feld.umwandeln)
            FeldUmwandeln(Abbild, feld.offset, feld.breite - 1, 1252, codepage_);
    }

    // Built apart from the image because the texts change their form here, from zero-terminated to
    // length-prefixed.
    std::array<uint8_t, kSatzGroesse> satz{};
    for (const auto& [offset, laenge] : kRoheFelder)
        std::memcpy(satz.data() + offset, Abbild.data() + offset, static_cast<size_t>(laenge));
    for (const TextFeld& feld : kTextFelder)
        FeldText(Abbild, feld.offset, feld.breite - 1)
            .ToLengthPrefixed(satz.data() + feld.offset, static_cast<uint8_t>(feld.breite));
    satz[kByte127] = Abbild[kByte127];
    std::memcpy(satz.data() + kPunkte, Abbild.data() + kPunkte, kMaxPunkte * kPunktGroesse);

    // With a null buffer or a size of 0 or less nothing is written, yet the image texts have been
    // converted and the result is still 0.
    if (ziel && groesse > 0) {
        std::memset(ziel, 0, static_cast<size_t>(groesse));
        // A larger buffer keeps zeros behind the record (2000 bytes end in 720 zeros); a smaller
        // one gets the record cut off.
        std::memcpy(ziel, satz.data(), static_cast<size_t>(std::min(groesse, kSatzGroesse)));
    }
    return 0;
}

// In state 0 neither side counts as current, so both directions run: mode 2 then decodes the
// zeroed image and mode 1 encodes the members as they are.
void PhfRecord_klasse::FormatSetzen(int modus)
{
    uint8_t* a = Abbild.data();
    if (modus == 2) {
        if (formatZustand_ == 2)
            return;
        ZeitAusBytes(Testdauer, a + kTestdauer);
        ZeitAusBytes(Untersuchungszeit, a + kUntersuchungszeit);

        Untersuchungsdatum.AusText(FeldText(Abbild, kUntersuchungsdatum, kDatumBreite - 1), 1031, 1, 0);
        Untersuchungsdatum.Pruefen(0);
        Geburtsdatum.AusText(FeldText(Abbild, kGeburtsdatum, kDatumBreite - 1), 1031, 0, 0);
        // Takes both dates, so the exam date and the birth date must have been parsed before.
        AlterBerechnen(Geburtsdatum, Untersuchungsdatum, 1);
        WeiteresDatum.AusText(FeldText(Abbild, kWeiteresDatum, kDatumBreite - 1), 1031, 1, 0);

        Name = FeldText(Abbild, kName, kNameBreite);
        PatientenId = FeldText(Abbild, kPatientenId, kPatientenIdBreite);
        Programm = FeldText(Abbild, kProgramm, kProgrammBreite);
        Sphaere = FeldText(Abbild, kSphaere, kRefraktionBreite);
        Zylinder = FeldText(Abbild, kZylinder, kRefraktionBreite);
        Achse = FeldText(Abbild, kAchse, kAchseBreite);
        Visus = FeldText(Abbild, kVisus, kVisusBreite);
        Diagnose = FeldText(Abbild, kDiagnose, kDiagnoseBreite);

        Geraetetyp = a[kGeraetetyp];
        // A byte of 0x54 reads as 5 tenths and 4 whole millimetres, 4.5.
        Pupille = static_cast<float>(a[kPupille] >> 4) / 10.0f + static_cast<float>(a[kPupille] & 0x0F);

        StimulusGroesse = static_cast<int16_t>(a[kStimulus] & 0x0F);
        // A byte of 0x23 is size code 3 and a duration of 0.2 s.
        StimulusDauer = static_cast<float>(a[kStimulus] >> 4) * 0.1f;
        FixationsZiel = static_cast<int16_t>(a[kFixationFarbe] & 0x0F);
        StimulusFarbe = a[kFixationFarbe] >> 4;
        // Instrument 2 gets its standard colour whatever the byte says, the others only when the
        // nibble is 0. Geraetetyp must be set by now. The substitute is what a later encoding
        // stores.
        if (StimulusFarbe == 0 || Geraetetyp == 2)
            StimulusFarbe = StandardStimulusFarbe(Geraetetyp);
        ParameterCode = static_cast<int16_t>(a[kHintergrund] & 0x0F);
        Hintergrund = static_cast<int16_t>(a[kHintergrund] >> 4);

        Byte127 = a[kByte127];
        Subcode = a[kSubcode];
        Art = a[kArt];
        Wert130 = LiesI16(a, kWert130);
        FovealFlag = a[kFovealFlag];
        Wert133 = a[kWert133];
        FalschNegativVersuche = a[kFalschNegativVersuche];
        FalschNegativAntworten = a[kFalschNegativAntworten];
        FalschPositivVersuche = a[kFalschPositivVersuche];
        FalschPositivAntworten = a[kFalschPositivAntworten];
        StimulusAnzahl = LiesI16(a, kStimulusAnzahl);
        FixationsVerluste = a[kFixationsVerluste];
        FixationsVersuche = a[kFixationsVersuche];
        switch (a[kAuge]) {
            case 'D':
                Auge = 2;
                break;
            case 'S':
                Auge = 1;
                break;
            case 'B':
                Auge = 3;
                break;
            // An unknown letter becomes 0 and is written back as 'N', so such a byte does not
            // survive a round trip.
            default:
                Auge = 0;
                break;
        }
        Wert143 = a[kWert143];
        Wert144 = a[kWert144];
        Wert145 = a[kWert145];
        StrategieGruppe = a[kStrategieGruppe];
        ProgrammCode = a[kProgrammCode];
        UntersuchungsTyp = a[kUntersuchungsTyp];
        BlindfleckX = LiesI16(a, kBlindfleckX);
        BlindfleckY = LiesI16(a, kBlindfleckY);
        Byte153 = a[kByte153];
        Wert154 = a[kWert154];
        FovealWert = a[kFovealWert];
        AbsolutNiveau = a[kAbsolutNiveau];

        FlagByte = a[kFlagByte];
        // The count is carried as stored, while all 208 entries are copied. A loop over Punkte has
        // to bound itself by kMaxPunkte.
        PunktAnzahl = LiesI16(a, kPunktAnzahl);
        std::memcpy(Punkte.data(), a + kPunkte, Punkte.size());
        formatZustand_ = 2;
    } else if (modus == 1) {
        if (formatZustand_ == 1)
            return;
        ZeitInBytes(Testdauer, a + kTestdauer);
        ZeitInBytes(Untersuchungszeit, a + kUntersuchungszeit);

        // Clears the member as well as the image text: encoding can change the members.
        if (!Geburtsdatum.IstGueltig(1845, 2099))
            Geburtsdatum.Loeschen();
        // An exam received with a month above 12 is stored with month 0 ("with the wrong date"),
        // in the directory as here: kept as it is, so the record reads back as its entry.
        if (!Untersuchungsdatum.IstGueltig(1845, 2099) && !OhneMonat(Untersuchungsdatum))
            Untersuchungsdatum.Loeschen();
        DatumInBytes(Geburtsdatum, a + kGeburtsdatum);
        DatumInBytes(Untersuchungsdatum, a + kUntersuchungsdatum);
        DatumInBytes(WeiteresDatum, a + kWeiteresDatum);

        auto text = [a](int offset, const String_class& wert, int breite) {
            BegrenztKopieren(reinterpret_cast<char*>(a + offset), wert.c_str(), breite);
        };
        text(kName, Name, kNameBreite);
        text(kPatientenId, PatientenId, kPatientenIdBreite);
        text(kProgramm, Programm, kProgrammBreite);
        text(kSphaere, Sphaere, kRefraktionBreite);
        text(kZylinder, Zylinder, kRefraktionBreite);
        text(kAchse, Achse, kAchseBreite);
        text(kVisus, Visus, kVisusBreite);
        text(kDiagnose, Diagnose, kDiagnoseBreite);

        a[kGeraetetyp] = static_cast<uint8_t>(Geraetetyp);
        // Written as a negated range so that a NaN, for which both comparisons are false, also
        // stores 0. The upper limit is what four bits hold.
        if (!(Pupille >= 0.0f && Pupille <= 15.0f)) {
            a[kPupille] = 0;
        } else {
            const int ganz = static_cast<int>(Pupille);
            // The 0.1 offsets float error before the cut: 4.7f is slightly below 4.7, so its
            // tenths come to 6.99999 and would be cut to 6. With the offset they give 7, and the
            // byte becomes 0x74.
            const int zehntel = static_cast<int>((Pupille - static_cast<float>(ganz)) * 10.0f + 0.1f);
            a[kPupille] = static_cast<uint8_t>((zehntel << 4) | (ganz & 0x0F));
        }

        // A duration beyond any whole number (or none at all) of a received block stores 0.
        const float zehntelSekunden = StimulusDauer * 10.0f;
        const int dauer = zehntelSekunden > -2147483648.0f && zehntelSekunden < 2147483648.0f
                              ? static_cast<int>(zehntelSekunden)
                              : 0;
        // The high nibble keeps only the low four bits of the tenths: 1.7 s is 17, and 17 << 4 cut
        // to a byte is 0x10, which reads back as 0.1 s.
        a[kStimulus] = static_cast<uint8_t>((dauer << 4) | (StimulusGroesse & 0x0F));
        a[kFixationFarbe] = static_cast<uint8_t>((StimulusFarbe << 4) | (FixationsZiel & 0x0F));
        a[kHintergrund] = static_cast<uint8_t>((Hintergrund << 4) | (ParameterCode & 0x0F));

        // The casts below keep the low eight bits; on reading, the bytes widen unsigned, so a
        // stored -1 comes back as 255.
        a[kByte127] = static_cast<uint8_t>(Byte127);
        a[kSubcode] = static_cast<uint8_t>(Subcode);
        a[kArt] = static_cast<uint8_t>(Art);
        SchreibI16(a, kWert130, Wert130);
        a[kFovealFlag] = static_cast<uint8_t>(FovealFlag);
        a[kWert133] = static_cast<uint8_t>(Wert133);
        a[kFalschNegativVersuche] = static_cast<uint8_t>(FalschNegativVersuche);
        a[kFalschNegativAntworten] = static_cast<uint8_t>(FalschNegativAntworten);
        a[kFalschPositivVersuche] = static_cast<uint8_t>(FalschPositivVersuche);
        a[kFalschPositivAntworten] = static_cast<uint8_t>(FalschPositivAntworten);
        SchreibI16(a, kStimulusAnzahl, StimulusAnzahl);
        a[kFixationsVerluste] = static_cast<uint8_t>(FixationsVerluste);
        a[kFixationsVersuche] = static_cast<uint8_t>(FixationsVersuche);
        a[kAuge] = Auge == 2 ? 'D' : Auge == 1 ? 'S' : Auge == 3 ? 'B' : 'N';
        a[kWert143] = static_cast<uint8_t>(Wert143);
        a[kWert144] = static_cast<uint8_t>(Wert144);
        a[kWert145] = static_cast<uint8_t>(Wert145);
        a[kStrategieGruppe] = static_cast<uint8_t>(StrategieGruppe);
        a[kProgrammCode] = ProgrammCode;
        a[kUntersuchungsTyp] = static_cast<uint8_t>(UntersuchungsTyp);
        SchreibI16(a, kBlindfleckX, BlindfleckX);
        SchreibI16(a, kBlindfleckY, BlindfleckY);
        a[kByte153] = static_cast<uint8_t>(Byte153);
        a[kWert154] = static_cast<uint8_t>(Wert154);
        a[kFovealWert] = static_cast<uint8_t>(FovealWert);
        a[kAbsolutNiveau] = static_cast<uint8_t>(AbsolutNiveau);

        // Clears the 11 bytes from 224 to 234, which have no member, so nothing old in the image
        // reaches the file.
        std::memset(a + kDiagnose + kDiagnoseBreite, 0, kFlagByte - (kDiagnose + kDiagnoseBreite));
        a[kFlagByte] = FlagByte;
        SchreibI16(a, kPunktAnzahl, PunktAnzahl);
        std::memcpy(a + kPunkte, Punkte.data(), Punkte.size());
        formatZustand_ = 1;
    }
}
