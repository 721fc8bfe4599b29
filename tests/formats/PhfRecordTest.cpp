// The 1280-byte exam record: decoding, encoding, texts, dates, nibbles and code pages, checked
// against records written by tests/formats/fixtures/make_phf.py straight from the layout.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "formats/PhfRecord.h"
#include "tests/formats/PhfFixture.h"

namespace {

using namespace phftest;

// Writes the members and reads them back through a second object.
void ZurueckLesen(PhfRecord_klasse& record, PhfRecord_klasse& gelesen, int codepage = 850)
{
    // Schreiben leaves the source object in packed form, so after this call the source is no
    // longer expanded; compare against the second object, which holds only what came out of the
    // stored bytes.
    Lesen(gelesen, Schreiben(record, codepage), codepage);
}

// A stored text is a length byte followed by its characters, so the result starts at offset + 1.
// The bytes come back unconverted, in the record's code page. Nothing is bounded here: the offset
// must be that of a text field whose length byte is valid.
std::string Text(const Satz& satz, int offset)
{
    return std::string(reinterpret_cast<const char*>(satz.data() + offset + 1), satz[offset]);
}

// The text is 37 characters long, exactly what the field holds, so one lost character would show.
// The escape \xE4 can be followed directly by l because l is not a hex digit.
const char* const kProgramm0 = "Zentrales Gesichtsfeld Schwel\xE4le 30-2";  // 30th character ä

// The members of fixture record 0, in code page 1252.
void Record0Setzen(PhfRecord_klasse& r)
{
    r.Testdauer.Stunde(0), r.Testdauer.Minute(7), r.Testdauer.Sekunde(45);
    DatumSetzen(r.Geburtsdatum, 14, 3, 1937);
    DatumSetzen(r.Untersuchungsdatum, 17, 5, 2024);
    r.Untersuchungszeit.Stunde(14), r.Untersuchungszeit.Minute(32), r.Untersuchungszeit.Sekunde(10);
    DatumSetzen(r.WeiteresDatum, 1, 2, 2023);
    // The literal is split because d and e are hex digits and would be read as part of the \xFC
    // escape. The joined name has 23 characters, the most the field keeps.
    r.Name =
        "M\xFCller-L\xFC"
        "denscheidt Ann";
    r.Geraetetyp = 0;
    r.PatientenId = "ID4711";
    r.Pupille = 3.5f;
    r.Programm = kProgramm0;
    r.Sphaere = "+1.25", r.Zylinder = "-0.50", r.Achse = "90";
    // Size and duration share a byte: size 3 in the low nibble and 2 tenths in the high one give
    // 0x23. Target 1 and colour 15 give 0xF1 in the same way.
    r.StimulusGroesse = 3, r.StimulusDauer = 0.2f, r.FixationsZiel = 1, r.StimulusFarbe = 15;
    // 300 does not fit in one byte; a codec that kept only the low byte of Wert130 would give back
    // 44.
    r.ParameterCode = 4, r.Hintergrund = 2, r.Byte127 = 7, r.Subcode = 2, r.Art = 0, r.Wert130 = 300;
    r.FovealFlag = 0, r.Wert133 = 12;
    r.FalschNegativVersuche = 10, r.FalschNegativAntworten = 1;
    r.FalschPositivVersuche = 12, r.FalschPositivAntworten = 2;
    r.StimulusAnzahl = 412, r.FixationsVerluste = 3, r.FixationsVersuche = 20, r.Auge = 2;
    r.Wert143 = 11, r.Wert144 = 22, r.Wert145 = 33, r.StrategieGruppe = 3, r.ProgrammCode = 2;
    // The negative BlindfleckY shows that the sign survives storing.
    r.UntersuchungsTyp = 1, r.BlindfleckX = 15, r.BlindfleckY = -2, r.Byte153 = 5, r.Wert154 = 9;
    r.Visus = "0.8", r.FovealWert = 0, r.AbsolutNiveau = 31;
    r.Diagnose = "Glaukom, Verlaufskontrolle \xE4\xF6\xFC";
    r.FlagByte = 0x10;
    r.PunktAnzahl = 4;
    const uint8_t punkte[] = {0xFD, 3,    0x80 | 28, 63, 0, 3, 3,    0x80 | 30, 29, 0,
                              0xF7, 0xFD, 0,         63, 0, 9, 0xFD, 63,        63, 0};
    // The list below covers only the first 20 bytes. The rest must be zeroed for the byte-for-byte
    // comparison with the fixture.
    r.Punkte.fill(0);
    std::memcpy(r.Punkte.data(), punkte, sizeof punkte);
}

}  // namespace

// The record is read with code page 850, while the expected texts are in 1252, so this also checks
// the conversion of the umlauts.
TEST(PhfRecord, DecodesTheCanonicalFixtureIntoItsMembers)
{
    PhfRecord_klasse r;
    Lesen(r, FixtureSatz(0), 850);
    EXPECT_EQ(*r.GeladenFlag(), 2);

    EXPECT_EQ(r.Testdauer.AlsText(1, ":"), "00:07:45");
    EXPECT_EQ(r.Geburtsdatum.Text, "14.03.1937");
    EXPECT_EQ(r.Untersuchungsdatum.Text, "17.05.2024");
    EXPECT_EQ(r.Untersuchungszeit.AlsText(1, ":"), "14:32:10");
    EXPECT_EQ(r.WeiteresDatum.Text, "01.02.2023");
    EXPECT_EQ(r.Name,
              "M\xFCller-L\xFC"
              "denscheidt Ann");
    EXPECT_EQ(r.PatientenId, "ID4711");
    EXPECT_FLOAT_EQ(r.Pupille, 3.5f);
    EXPECT_EQ(r.Programm, kProgramm0);
    // Joining the four short texts with separators checks them in one comparison, and still shows
    // when a character has slipped into the neighbouring text.
    EXPECT_EQ(r.Sphaere + "|" + r.Zylinder + "|" + r.Achse + "|" + r.Visus, "+1.25|-0.50|90|0.8");
    EXPECT_EQ(r.Diagnose, "Glaukom, Verlaufskontrolle \xE4\xF6\xFC");
    EXPECT_EQ(r.StimulusGroesse, 3);
    EXPECT_FLOAT_EQ(r.StimulusDauer, 0.2f);
    EXPECT_EQ(r.FixationsZiel, 1);
    EXPECT_EQ(r.StimulusFarbe, 15);
    EXPECT_EQ(r.ParameterCode, 4);
    EXPECT_EQ(r.Hintergrund, 2);
    EXPECT_EQ(r.Byte127, 7);
    EXPECT_EQ(r.Wert130, 300);
    EXPECT_EQ(r.StimulusAnzahl, 412);
    EXPECT_EQ(r.FalschNegativVersuche, 10);
    EXPECT_EQ(r.FalschNegativAntworten, 1);
    EXPECT_EQ(r.FalschPositivVersuche, 12);
    EXPECT_EQ(r.FalschPositivAntworten, 2);
    EXPECT_EQ(r.Auge, 2);
    EXPECT_EQ(r.BlindfleckX, 15);
    EXPECT_EQ(r.BlindfleckY, -2);
    EXPECT_EQ(r.Wert154, 9);
    EXPECT_EQ(r.AbsolutNiveau, 31);
    EXPECT_EQ(r.FlagByte, 0x10);
    EXPECT_EQ(r.PunktAnzahl, 4);
}

// The canonical fixture is exactly what the program writes: from its own decoding and from
// members set by hand.
TEST(PhfRecord, EncodesTheCanonicalFixtureByteForByte)
{
    const Satz fixture = FixtureSatz(0);
    PhfRecord_klasse gelesen;
    Lesen(gelesen, fixture, 850);
    // Reading left the object expanded, so writing packs the members again; the result is more
    // than a copy of the stored image.
    EXPECT_EQ(Schreiben(gelesen, 850), fixture);

    // This object has never read a record, so its bytes can come only from the members and their
    // defaults.
    PhfRecord_klasse neu;
    Record0Setzen(neu);
    const Satz geschrieben = Schreiben(neu, 850);
    // ASSERT stops at the first differing byte. A shifted field is then reported once, with its
    // offset, instead of once for each byte behind it.
    for (int i = 0; i < phf::kSatzGroesse; ++i)
        ASSERT_EQ(geschrieben[i], fixture[i]) << "byte " << i;
}

// Length bytes larger than their field are limited when read, and writing stores the real lengths.
// An unusable date or eye letter becomes the defined placeholder instead of being carried over.
TEST(PhfRecord, OddStoredRecordIsReadBoundedAndWrittenClean)
{
    const Satz odd = FixtureSatz(1);
    PhfRecord_klasse r;
    Lesen(r, odd, 850);
    EXPECT_EQ(r.Name, "ABCDEFGHIJKLMNOPQRSTUVW");  // length byte 24: 23 characters
    EXPECT_EQ(r.PatientenId, "1234567890");        // length byte 255
    EXPECT_EQ(r.Programm, std::string(37, 'P'));   // length byte 200
    EXPECT_EQ(r.Geburtsdatum.Jahr(Datum_klasse::kJahrNurLesen), Datum_klasse::kKeinJahr);
    EXPECT_EQ(r.Auge, 0);
    // Both nibbles can be read at their largest sensible values: 15 whole and 9 tenths make 15.9,
    // although writing refuses that value.
    EXPECT_NEAR(r.Pupille, 15.9f, 1e-5);

    const Satz s = Schreiben(r, 850);
    EXPECT_EQ(s[phf::kName], 23);
    EXPECT_EQ(s[phf::kPatientenId], 10);
    EXPECT_EQ(s[phf::kProgramm], 37);
    // The placeholder has the same eight characters as a real date such as 14.03P37, so the field
    // keeps its length.
    EXPECT_EQ(Text(s, phf::kGeburtsdatum), "??.??M??");
    EXPECT_EQ(s[phf::kAuge], 'N');
    EXPECT_EQ(s[phf::kPupille], 0);  // 15.9 lies outside 0..15
    for (int offset : {161, 224, 225, 230, 234, 1278, 1279})
        EXPECT_EQ(s[offset], 0) << "byte " << offset;
}

TEST(PhfRecord, TextsAreCutToTheirFields)
{
    // The names lie at the limit of 23 characters, one above it and well above it.
    struct Fall {
        std::string name;
        std::string erwartet;
    } faelle[] = {
        {std::string(23, 'N'), std::string(23, 'N')},
        {std::string(24, 'N'), std::string(23, 'N')},
        {std::string(30, 'N'), std::string(23, 'N')},
    };
    for (const Fall& f : faelle) {
        PhfRecord_klasse r, gelesen;
        r.Name = f.name;
        r.Programm = std::string(45, 'P');
        r.Diagnose = std::string(70, 'D');
        r.PatientenId = "123456789012";
        r.Sphaere = "-12.250";
        ZurueckLesen(r, gelesen);
        EXPECT_EQ(gelesen.Name, f.erwartet) << f.name.size();
        EXPECT_EQ(gelesen.Programm, std::string(37, 'P'));
        EXPECT_EQ(gelesen.Diagnose, std::string(60, 'D'));
        EXPECT_EQ(gelesen.PatientenId, "1234567890");
        // Numbers kept as text are cut like other texts and not rounded: five of the seven
        // characters remain.
        EXPECT_EQ(gelesen.Sphaere, "-12.2");
    }
}

// The length byte is only an upper limit. Name has length 6 but ends at the zero after AB. A zero
// in first place does not end the text: it reads as a blank, so 0, X, Y gives " XY".
TEST(PhfRecord, StoredTextsStopAtAZeroAfterTheFirstCharacter)
{
    Satz s{};
    const uint8_t name[] = {6, 'A', 'B', 0, 'C', 'D', 'E'};
    std::memcpy(s.data() + phf::kName, name, sizeof name);
    const uint8_t id[] = {3, 0, 'X', 'Y'};
    std::memcpy(s.data() + phf::kPatientenId, id, sizeof id);
    PhfRecord_klasse r;
    Lesen(r, s, 1252);
    EXPECT_EQ(r.Name, "AB");
    EXPECT_EQ(r.PatientenId, " XY");
}

TEST(PhfRecord, CodePage850TextsKeepTheirUmlauts)
{
    PhfRecord_klasse r, gelesen;
    r.Name =
        "Gr\xFC"
        "n";                                     // ü
    r.Programm = std::string(29, 'x') + "\xE4";  // 30th character ä
    const Satz s850 = Schreiben(r, 850);
    // The length byte sits at offset 0 of the field, so the third character is at offset 3. In
    // code page 850 ü is 0x81 and ä is 0x84.
    EXPECT_EQ(s850[phf::kName + 3], 0x81);
    EXPECT_EQ(s850[phf::kProgramm + 30], 0x84);
    Lesen(gelesen, s850, 850);
    EXPECT_EQ(gelesen.Name,
              "Gr\xFC"
              "n");
    EXPECT_EQ(gelesen.Programm, r.Programm);

    PhfRecord_klasse r1252, gelesen1252;
    r1252.Name =
        "Gr\xFC"
        "n";
    // With code page 1252 the member's bytes are stored unchanged, so ü stays 0xFC.
    const Satz s1252 = Schreiben(r1252, 1252);
    EXPECT_EQ(s1252[phf::kName + 3], 0xFC);
    Lesen(gelesen1252, s1252, 1252);
    EXPECT_EQ(gelesen1252.Name,
              "Gr\xFC"
              "n");
}

// Whole millimetres are in the low nibble and tenths in the high one: 3.5 is stored as 0x53.
// Further decimals are dropped, so 2.95 becomes 0x92 and reads as 2.9. Values below 0 or above 15
// store 0x00 rather than spilling into the other nibble.
TEST(PhfRecord, PupilNibbles)
{
    struct Fall {
        float pupille;
        uint8_t byte;
        float gelesen;
    } faelle[] = {
        {3.5f, 0x53, 3.5f},   {16.0f, 0x00, 0.0f}, {2.95f, 0x92, 2.9f},
        {15.0f, 0x0F, 15.0f}, {-0.5f, 0x00, 0.0f}, {0.0f, 0x00, 0.0f},
    };
    for (const Fall& f : faelle) {
        PhfRecord_klasse r, gelesen;
        r.Pupille = f.pupille;
        const Satz s = Schreiben(r, 850);
        EXPECT_EQ(s[phf::kPupille], f.byte) << f.pupille;
        Lesen(gelesen, s, 850);
        EXPECT_NEAR(gelesen.Pupille, f.gelesen, 1e-5) << f.pupille;
    }
}

TEST(PhfRecord, NibbleBytesKeepOnlyTheirLowEightBits)
{
    PhfRecord_klasse r, gelesen;
    r.StimulusGroesse = 5, r.StimulusDauer = 1.5f;
    r.FixationsZiel = 3, r.StimulusFarbe = 9;
    r.ParameterCode = 6, r.Hintergrund = 7;
    Satz s = Schreiben(r, 850);
    EXPECT_EQ(s[phf::kStimulus], 0xF5);
    EXPECT_EQ(s[phf::kFixationFarbe], 0x93);
    EXPECT_EQ(s[phf::kHintergrund], 0x76);
    Lesen(gelesen, s, 850);
    EXPECT_FLOAT_EQ(gelesen.StimulusDauer, 1.5f);
    EXPECT_EQ(gelesen.StimulusFarbe, 9);

    PhfRecord_klasse lang;
    lang.StimulusDauer = 1.6f;  // 16 tenths do not fit the nibble
    lang.StimulusGroesse = 3;
    s = Schreiben(lang, 850);
    // 16 tenths above size 3 would make 0x103. The byte keeps 0x03, so the duration is lost but
    // the size is not damaged.
    EXPECT_EQ(s[phf::kStimulus], 0x03);

    // A duration no whole number holds (a damaged pasted block) stores 0 tenths.
    for (float dauer : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        lang.StimulusDauer = dauer;
        s = Schreiben(lang, 850);
        EXPECT_EQ(s[phf::kStimulus], 0x03) << dauer;
    }

    // Colour 0 reads as the instrument's standard colour; instrument 2 always does.
    Satz farbe{};
    farbe[phf::kFixationFarbe] = 0x00;
    PhfRecord_klasse f0;
    Lesen(f0, farbe, 850);
    EXPECT_EQ(f0.StimulusFarbe, 15);
    // The high nibble holds colour 4, which would be read as such without the rule for instrument
    // 2.
    farbe[phf::kFixationFarbe] = 0x40;
    farbe[phf::kGeraetetyp] = 2;
    PhfRecord_klasse f2;
    Lesen(f2, farbe, 850);
    EXPECT_EQ(f2.StimulusFarbe, 15);
}

// The letter stands for the century and the two digits for the year in it: M is 18xx, P is 19xx
// and X is 20xx. Years 1845 to 2099 can be stored. Anything else, or an impossible day, becomes
// the placeholder, which reads back as 00.00.1800, a year no valid record holds.
TEST(PhfRecord, DatesAreStoredWithTheirCenturyLetter)
{
    struct Fall {
        int tag, monat, jahr;
        const char* text;
        const char* gelesen;
    } faelle[] = {
        {14, 3, 1937, "14.03P37", "14.03.1937"}, {31, 2, 1990, "??.??M??", "00.00.1800"},  // invalid day
        {1, 1, 1844, "??.??M??", "00.00.1800"},  // before the first year a record holds
        {1, 1, 1845, "01.01M45", "01.01.1845"},  {31, 12, 1899, "31.12M99", "31.12.1899"},
        {1, 1, 1900, "01.01P00", "01.01.1900"},  {31, 12, 2099, "31.12X99", "31.12.2099"},
        {1, 1, 2100, "??.??M??", "00.00.1800"},  // after the last one
    };
    for (const Fall& f : faelle) {
        PhfRecord_klasse r, gelesen;
        DatumSetzen(r.Geburtsdatum, f.tag, f.monat, f.jahr);
        DatumSetzen(r.Untersuchungsdatum, 17, 5, 2024);
        const Satz s = Schreiben(r, 850);
        EXPECT_EQ(Text(s, phf::kGeburtsdatum), f.text) << f.jahr;
        Lesen(gelesen, s, 850);
        EXPECT_EQ(gelesen.Geburtsdatum.Text, f.gelesen) << f.jahr;
    }
}

// Eye numbers without a letter of their own, such as 7, are stored as N. Reading is
// case-sensitive, and an unknown letter gives 0.
TEST(PhfRecord, EyeLetters)
{
    const std::pair<int, char> schreiben[] = {{2, 'D'}, {1, 'S'}, {3, 'B'}, {0, 'N'}, {7, 'N'}};
    for (const auto& [auge, buchstabe] : schreiben) {
        // Each case needs a fresh object: once packed, a record does not take a changed member
        // into its image.
        PhfRecord_klasse r;
        r.Auge = auge;
        EXPECT_EQ(Schreiben(r, 850)[phf::kAuge], buchstabe) << auge;
    }
    const std::pair<char, int> lesen[] = {{'D', 2}, {'S', 1}, {'B', 3}, {'N', 0}, {'d', 0}, {'X', 0}};
    for (const auto& [buchstabe, auge] : lesen) {
        Satz s{};
        s[phf::kAuge] = static_cast<uint8_t>(buchstabe);
        PhfRecord_klasse r;
        Lesen(r, s, 850);
        EXPECT_EQ(r.Auge, auge) << buchstabe;
    }
}

// Converting towards the form that is already current changes nothing.
TEST(PhfRecord, FormatStateKeepsTheCurrentForm)
{
    PhfRecord_klasse r;
    // 0 means that neither form has been made yet, 1 is packed and 2 is expanded.
    EXPECT_EQ(*r.GeladenFlag(), 0);
    Lesen(r, FixtureSatz(0), 850);
    r.Name = "Neu";
    r.FormatSetzen(2);  // already expanded: the image does not overwrite the member
    EXPECT_EQ(r.Name, "Neu");
    // Going from expanded to packed takes over the members, so the image now holds "Neu". The
    // change to "Anders" that follows comes too late for it.
    r.FormatSetzen(1);
    EXPECT_EQ(*r.GeladenFlag(), 1);
    r.Name = "Anders";
    r.FormatSetzen(1);  // already packed
    Satz s{};
    r.PufferErstellen(s.data(), phf::kSatzGroesse);
    EXPECT_EQ(Text(s, phf::kName), "Neu");
    // A number that is not a known form leaves the state as it is.
    r.FormatSetzen(7);
    EXPECT_EQ(*r.GeladenFlag(), 1);
}

// The steps of Schreiben are done by hand here because that helper passes the full record size.
TEST(PhfRecord, EncodingIntoASmallerBufferStaysInsideIt)
{
    PhfRecord_klasse r;
    Record0Setzen(r);
    // The 8 bytes behind the permitted 100 are a guard. Byte 99 must still be written and byte 100
    // must keep its 0xEE.
    std::vector<uint8_t> puffer(100 + 8, 0xEE);
    *r.Codepage() = 850;
    r.FormatSetzen(1);
    r.PufferErstellen(puffer.data(), 100);
    EXPECT_EQ(puffer[99], FixtureSatz(0)[99]);
    EXPECT_EQ(puffer[100], 0xEE);
}
