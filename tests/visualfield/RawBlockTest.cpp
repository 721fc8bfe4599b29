/*
 * Checks the conversion between the 15328-byte flat exam block and the structured exam in both
 * directions. HandBlock builds blocks from literal offsets, so a wrong offset constant in the
 * tested code cannot hide itself. Golden() fills such a block; one test expands it with
 * FormatSetzen(2), others go on to FormatSetzen(1) and compare the result with what Expected()
 * derives from the hand-made block. Further tests cover values that do not survive a round trip,
 * the initial values of a new exam, fields with no place in the block, damaged input and the text
 * helpers.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/visualfield/RawExamFixture.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

namespace {

// A block written by hand from the layout table, byte by byte; `used` marks the bytes that
// belong to a field. Unused bytes hold 0xEE, so a field read or written at a wrong offset
// shows.
struct HandBlock {
    GFRohBlock bytes;
    // Starts all false. The writers below set it together with the bytes, and Expected() turns
    // each byte left unmarked into zero.
    std::array<bool, 15328> used{};

    HandBlock() { bytes.fill(0xEE); }

    // Stores the low byte first, so -7 becomes F9 FF. Only two bytes are marked as used: where the
    // next field lies four bytes further on, the two bytes between keep 0xEE and must come back as
    // zero after a flatten.
    void I16(int off, int value)
    {
        bytes[off] = static_cast<uint8_t>(value & 0xFF);
        bytes[off + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        used[off] = used[off + 1] = true;
    }
    // Low byte first over four bytes: 15328 is 0x3BE0 and is stored as E0 3B 00 00.
    void U32(int off, uint32_t value)
    {
        for (int k = 0; k < 4; ++k) {
            bytes[off + k] = static_cast<uint8_t>(value >> (8 * k));
            used[off + k] = true;
        }
    }
    void I32(int off, int32_t value) { U32(off, static_cast<uint32_t>(value)); }
    // Copies the bit pattern instead of converting the number, which keeps the sign of -0.0 and
    // the payload of a NaN.
    void F32(int off, float value) { U32(off, std::bit_cast<uint32_t>(value)); }
    // Marks the full width, so the zero padding behind a short text counts as part of the field. A
    // text as long as the field gets no terminator, and a longer one is cut at the width.
    void Text(int off, int width, const std::string& text)
    {
        for (int k = 0; k < width; ++k) {
            bytes[off + k] = k < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[k]) : 0;
            used[off + k] = true;
        }
    }
    // Day, month and year lie four bytes apart, but the flag follows the year directly at +10. A
    // date therefore takes 12 bytes: the one at 248 ends where the next field starts at 260.
    void Date(int off, int day, int month, int year, int flag)
    {
        I16(off, day);
        I16(off + 4, month);
        I16(off + 8, year);
        I16(off + 10, flag);
    }
    // The second lies at +8, so the exam time at 504 has its second at 512, the offset that the
    // round trip cases change.
    void Time(int off, int hour, int minute, int second)
    {
        I16(off, hour);
        I16(off + 4, minute);
        I16(off + 8, second);
    }
};

// Exactly 64 characters (26 + 1 + 26 + 1 + 10), so it leaves no room for a terminator. The field
// runs from 184 to 247 and the birth day follows at 248, so a reader that looks for a zero byte
// would run on into the date.
const std::string kName64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789";
constexpr uint32_t kAgeBits = 0x7FC0ABCDu;  // a NaN with a payload: must travel as its bytes

// Different for each index, from -3200 to 3184, so entries that are shifted or swapped show.
int16_t PointX(int i)
{
    return static_cast<int16_t>(i * 16 - 3200);
}  // point 184 is -256
int16_t PointY(int i)
{
    return static_cast<int16_t>(2000 - i * 9);
}
// The three value functions cover separate ranges (-200 to 199, 200 to 599, 1000 to 1399), so a
// value read from the slot of another one cannot pass.
int16_t Value1(int i)
{
    return static_cast<int16_t>(i - 200);
}
int16_t Value2(int i)
{
    return static_cast<int16_t>(200 + i);
}
int16_t Value3(int i)
{
    return static_cast<int16_t>(1000 + i);
}
// Multiples of 0.25 are exact in a float. Point 0 is -0.0, which equals 0.0 under ==, so the tests
// compare bits to notice a lost sign.
float Normal(int i)
{
    return i == 0 ? -0.0f : static_cast<float>(i) * 0.25f - 10.0f;
}

// Every field a value of its own.
HandBlock Golden()
{
    HandBlock g;
    g.I32(0, 15328);
    g.I32(4, 32);
    g.I32(8, 123456789);
    // A made-up handle. Flattening puts in the handle of the new block, and Differences() skips
    // these four bytes.
    g.I32(12, 0x7777);
    g.Text(48, 128, "exchange-file-name.gftemp");
    g.I16(176, 4);
    g.I32(180, -987654);
    g.Text(184, 64, kName64);
    g.Date(248, 7, 3, 1950, 0);
    g.Text(260, 32, "PID-4711");
    g.Text(292, 64, "Glaukom \xE4");
    g.Text(356, 16, "0.8");
    g.Text(372, 16, "-1.25");
    g.Text(388, 16, "+0.50");
    g.Text(404, 16, "90\xB0");
    g.Text(420, 16, "pupil-16-chars!!");
    g.I32(436, 40404);
    g.Date(472, 1, 2, 2024, 1);
    g.U32(484, kAgeBits);
    // The eye is stored as a letter: 'S' expands to eye 1, and 'D' is what eye 2 is written as.
    g.I16(488, 'S');
    g.Date(492, 17, 5, 2023, 0);
    g.Time(504, 14, 32, 45);
    g.I16(516, 33);
    g.I16(518, -7);
    g.I32(520, -12345);
    g.I16(524, 2);
    g.Text(528, 32, "30-2 Threshold");
    g.F32(560, 10.0f);
    g.I16(564, -2);
    g.I16(568, 5);
    g.I16(572, 15);
    g.F32(576, 0.2f);
    g.I16(580, -25);
    g.I16(584, 9);
    g.I32(588, 70000);
    g.I16(592, 8);
    g.I16(596, -300);
    g.I16(600, 24);
    g.Text(604, 32, "SITA Standard");
    g.Date(636, 28, 12, 1999, 1);
    g.I16(648, 11);
    g.I16(652, -12);
    g.I16(656, 13);
    g.I16(660, 14);
    g.I16(664, 6);
    g.I16(668, -45);
    g.Time(676, 1, 5, 31);
    g.I16(688, 432);
    g.I16(692, 21);
    g.I16(696, -22);
    g.I16(700, 23);
    g.I16(704, -24);
    g.I16(708, 16);
    g.I16(712, -3);
    g.I16(716, 41);
    g.I16(720, 42);
    g.I16(724, 43);
    g.I16(728, 44);
    g.I16(732, 45);
    g.I16(736, 46);
    // The reference level is a 16-bit whole number in the block but a float in the structured
    // form, so this one comes out as -17.0f.
    g.I16(740, -17);
    g.I16(752, 76);
    // Fills all 400 entries although the point count above says 76, so a conversion that stops at
    // the count fails. Positions take 8 bytes each and end at 756 + 8 * 400 = 3956, where the
    // results begin with 28 bytes each.
    for (int i = 0; i < 400; ++i) {
        g.I16(756 + 8 * i, PointX(i));
        g.I16(760 + 8 * i, PointY(i));
        g.I16(3956 + 28 * i, Value1(i));
        g.I16(3960 + 28 * i, Value2(i));
        g.I16(3972 + 28 * i, Value3(i));
        g.F32(3980 + 28 * i, Normal(i));
    }
    g.I16(15192, 1);
    return g;
}

// What a flatten of the expanded golden block must give: the fields as they were, the head of
// a new block, zero elsewhere. Bytes 12-15 (the handle) are compared separately.
GFRohBlock Expected(const HandBlock& g)
{
    // The golden block already holds 15328 and 32 in its first two numbers, the same values a new
    // head gets, so the head needs no special treatment here.
    GFRohBlock e{};
    for (int k = 0; k < 15328; ++k)
        e[k] = g.used[k] ? g.bytes[k] : 0;
    return e;
}

// Offsets where the two blocks differ, apart from the handle.
std::string Differences(const GFRohBlock& actual, const GFRohBlock& expected)
{
    // Stays empty when the blocks agree, so the tests compare it with "". It stops after 12
    // differences, because one shifted field could otherwise list thousands of bytes.
    std::string out;
    int shown = 0;
    for (int k = 0; k < 15328 && shown < 12; ++k) {
        // The handle belongs to the memory of the particular block and differs between two equal
        // exams.
        if (k >= 12 && k < 16)
            continue;
        if (actual[k] != expected[k]) {
            out += std::to_string(k) + ":" + std::to_string(actual[k]) + "!=" + std::to_string(expected[k]) +
                   " ";
            ++shown;
        }
    }
    return out;
}

// Tag() also sets the day when it is given one, as the fixture does; the impossible day 255 makes
// it return the stored day instead. Monat() uses 255 in the same way and Jahr() uses 3333. The
// date is taken by value, so the exam's own date is not the object these calls work on.
int Day(Datum_klasse d)
{
    return d.Tag(255);
}
int Month(Datum_klasse d)
{
    return d.Monat(255);
}
int Year(Datum_klasse d)
{
    return d.Jahr(3333);
}

}  // namespace

TEST(RawBlock, GoldenBlockExpandsToEveryStructuredField)
{
    const HandBlock g = Golden();
    // An exam built from a block starts in the flat form; FormatSetzen(2) then replaces the block
    // with the structured form that Block() returns.
    GFRohdaten_klasse exam(g.bytes);
    exam.FormatSetzen(2);
    const GFRohdatenSatz_klasse* s = exam.Block();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*exam.DatenGueltig(), 1);

    EXPECT_EQ(s->recordNumber, 123456789);
    EXPECT_EQ(s->fileName, "exchange-file-name.gftemp");
    EXPECT_EQ(s->examKind, 4);

    const GFPatientTeil_klasse& p = s->Patient;
    EXPECT_EQ(p.patientNumber, -987654);
    EXPECT_EQ(p.patientName, kName64);  // fills the field; the birth day is not part of it
    EXPECT_EQ(Day(p.birthDate), 7);
    EXPECT_EQ(Month(p.birthDate), 3);
    EXPECT_EQ(Year(p.birthDate), 1950);
    EXPECT_EQ(p.birthDate.KurzesJahr, 0);
    EXPECT_EQ(p.patientId, "PID-4711");
    EXPECT_EQ(p.diagnosis, "Glaukom \xE4");

    const GFTextTeil_klasse& t = s->Texte;
    EXPECT_EQ(t.visualAcuity, "0.8");
    EXPECT_EQ(t.sphere, "-1.25");
    EXPECT_EQ(t.cylinder, "+0.50");
    EXPECT_EQ(t.axis, "90\xB0");
    EXPECT_EQ(t.pupil, "pupil-16-chars!!");

    const GFUntersuchungsTeil_klasse& k = s->Kennung;
    EXPECT_EQ(k.testNumber, 40404);
    EXPECT_EQ(Day(k.ageReferenceDate), 1);
    EXPECT_EQ(Month(k.ageReferenceDate), 2);
    EXPECT_EQ(Year(k.ageReferenceDate), 2024);
    EXPECT_EQ(k.ageReferenceDate.KurzesJahr, 1);
    // Compared as bits, because a NaN is not equal even to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(k.age), kAgeBits);
    EXPECT_EQ(k.eye, 1);
    EXPECT_EQ(Day(k.examDate), 17);
    EXPECT_EQ(Month(k.examDate), 5);
    EXPECT_EQ(Year(k.examDate), 2023);
    // Copied out of the const exam before the accessors are called. With -1 they return the stored
    // part, while a real value would set it.
    Zeit_klasse zeit = k.examTime;
    EXPECT_EQ(zeit.Stunde(-1), 14);
    EXPECT_EQ(zeit.Minute(-1), 32);
    EXPECT_EQ(zeit.Sekunde(-1), 45);
    // The block has no place for hundredths of a second, so they read as 0.
    EXPECT_EQ(zeit.Hundertstel(-1), 0);
    EXPECT_EQ(k.instrumentType, 33);
    EXPECT_EQ(k.identShort, -7);
    EXPECT_EQ(k.program.Code, -12345);
    EXPECT_EQ(k.program.Zahl, 2);
    EXPECT_EQ(k.program.Text, "30-2 Threshold");

    const GFParameterTeil_klasse& m = s->Parameter;
    EXPECT_EQ(m.backgroundLuminance, 10.0f);
    EXPECT_EQ(m.backgroundColour, -2);
    EXPECT_EQ(m.stimulusSize, 5);
    EXPECT_EQ(m.stimulusColour, 15);
    EXPECT_EQ(m.stimulusDuration, 0.2f);
    EXPECT_EQ(m.decibelShift, -25);
    EXPECT_EQ(m.strategyMode, 9);
    EXPECT_EQ(m.strategy.strategyCode, 70000);
    EXPECT_EQ(m.strategy.strategyKind, 8);
    EXPECT_EQ(m.strategy.strategyShort, -300);
    EXPECT_EQ(m.strategy.strategyVariant, 24);
    EXPECT_EQ(m.strategy.strategyName, "SITA Standard");
    EXPECT_EQ(Day(m.strategy.strategyDate), 28);
    EXPECT_EQ(Month(m.strategy.strategyDate), 12);
    EXPECT_EQ(Year(m.strategy.strategyDate), 1999);
    EXPECT_EQ(m.strategy.strategyDate.KurzesJahr, 1);
    EXPECT_EQ(m.strategy.strategyValue1, 11);
    EXPECT_EQ(m.strategy.strategyValue2, -12);
    EXPECT_EQ(m.strategy.strategyValue3, 13);
    EXPECT_EQ(m.parameterShort1, 14);
    EXPECT_EQ(m.fixationTarget, 6);
    EXPECT_EQ(m.meridianAngle, -45);

    const GFErgebnisTeil_klasse& e = s->Ergebnis;
    Zeit_klasse dauer = e.duration;
    EXPECT_EQ(dauer.Stunde(-1), 1);
    EXPECT_EQ(dauer.Minute(-1), 5);
    EXPECT_EQ(dauer.Sekunde(-1), 31);
    EXPECT_EQ(e.stimulusCount, 432);
    EXPECT_EQ(e.resultShort1, 21);
    EXPECT_EQ(e.resultShort2, -22);
    EXPECT_EQ(e.resultShort3, 23);
    EXPECT_EQ(e.resultShort4, -24);
    EXPECT_EQ(e.blindSpotX, 16);
    EXPECT_EQ(e.blindSpotY, -3);
    EXPECT_EQ(e.fixationLosses.Anzahl, 41);
    EXPECT_EQ(e.fixationLosses.Gesamt, 42);
    EXPECT_EQ(e.falsePositives.Anzahl, 43);
    EXPECT_EQ(e.falsePositives.Gesamt, 44);
    EXPECT_EQ(e.falseNegatives.Anzahl, 45);
    EXPECT_EQ(e.falseNegatives.Gesamt, 46);
    EXPECT_EQ(e.referenceLevel, -17.0f);

    EXPECT_EQ(s->examFlag, 1);
    EXPECT_EQ(s->pointCount, 76);
    // Covers the entries beyond the point count of 76 too. ASSERT ends the test at the first wrong
    // entry, and the trace names its index.
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(s->punktLage[i].x, PointX(i));
        ASSERT_EQ(s->punktLage[i].y, PointY(i));
        ASSERT_EQ(s->punktErgebnis[i].value1, Value1(i));
        ASSERT_EQ(s->punktErgebnis[i].value2, Value2(i));
        ASSERT_EQ(s->punktErgebnis[i].value3, Value3(i));
        ASSERT_EQ(std::bit_cast<uint32_t>(s->punktErgebnis[i].normalValue),
                  std::bit_cast<uint32_t>(Normal(i)));
    }
}

// Expands and flattens the golden block. The flat result is a new block, so the 0xEE bytes between
// the fields must have become zero and must not have been carried along.
TEST(RawBlock, GoldenBlockFlattensBackByteForByteWithANewHeadAndZeroUnusedBytes)
{
    const HandBlock g = Golden();
    GFRohdaten_klasse exam(g.bytes);
    exam.FormatSetzen(2);
    exam.FormatSetzen(1);
    ASSERT_NE(exam.Kopf(), nullptr);
    EXPECT_EQ(*exam.DatenGueltig(), 1);

    const GFRohBlock& flat = *exam.Kopf();
    EXPECT_EQ(Differences(flat, Expected(g)), "");
    const int32_t handle = rohblock::LiesI32(flat.data(), rohblock::kBlockHandle);
    EXPECT_NE(handle, 0);
    // The handle has to be the one the memory manager knows for this very block, so it is looked
    // up instead of compared with a fixed number.
    EXPECT_EQ(handle, GFRohdaten_klasse::SpeicherVerwalter().MemoryHandleAusPointer(exam.Kopf()));
    // A coordinate of -256 is 00 FF in the first two bytes of its slot.
    EXPECT_EQ(flat[756 + 8 * 184], 0x00);
    EXPECT_EQ(flat[757 + 8 * 184], 0xFF);
}

// Each case changes one field of the golden block to a value the structured form cannot hold. The
// expected block differs in that same field only, which also proves that the neighbouring fields
// survive.
TEST(RawBlock, RoundTripLosesOnlyWhatCannotBeHeld)
{
    struct Case {
        const char* what;
        int offset;
        uint32_t stored;  // written into the golden block (2 or 4 bytes)
        int width;
        uint32_t comesBack;
    };
    // An unknown eye letter becomes "no eye" and is written as 'N'. A day, month or second out of
    // range falls to 0 while the rest of its date or time stays. The program code keeps its low 16
    // bits, read as a signed number: 0x00018005 becomes 0x8005, which is -32763, and comes back as
    // 0xFFFF8005.
    const Case cases[] = {
        {"unknown eye letter", 488, 'X', 2, 'N'},
        {"birth day 32", 248, 32, 2, 0},
        {"exam month 13", 496, 13, 2, 0},
        {"program code beyond 16 bits", 520, 0x00018005u, 4, 0xFFFF8005u},
        {"exam second 60", 512, 60, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandBlock g = Golden();
        if (c.width == 2)
            g.I16(c.offset, static_cast<int>(c.stored));
        else
            g.U32(c.offset, c.stored);
        GFRohdaten_klasse exam(g.bytes);
        exam.FormatSetzen(2);
        exam.FormatSetzen(1);
        ASSERT_NE(exam.Kopf(), nullptr);

        // Starts as a copy of the changed block, so only the value that comes back has to be
        // replaced.
        HandBlock expected = g;
        if (c.width == 2)
            expected.I16(c.offset, static_cast<int>(c.comesBack));
        else
            expected.U32(c.offset, c.comesBack);
        EXPECT_EQ(Differences(*exam.Kopf(), Expected(expected)), "");
    }
}

TEST(RawBlock, ReferenceLevelIsTruncatedTowardZero)
{
    // Truncation turns -3.9 into -3, where rounding or flooring would give -4. NaN and 1e20 do not
    // fit into 16 bits, and a plain cast of them would be undefined, so they are stored as 0.
    const std::pair<float, int16_t> cases[] = {{22.7f, 22}, {-3.9f, -3}, {-0.5f, 0}, {NAN, 0}, {1e20f, 0}};
    for (const auto& [value, stored] : cases) {
        SCOPED_TRACE(value);
        GFRohdaten_klasse exam;
        exam.FormatSetzen(2);
        exam.Ergebnisse()->referenceLevel = value;
        exam.FormatSetzen(1);
        ASSERT_NE(exam.Kopf(), nullptr);
        EXPECT_EQ(rohblock::LiesI16(exam.Kopf()->data(), rohblock::kReferenceLevel), stored);
    }
}

// A new exam does not start with zeros throughout. The initial values are checked first in the
// structured form and then at their literal offsets in the flattened block.
TEST(RawBlock, NewStructuredFormHasItsInitialValuesAndFlattensToThem)
{
    GFRohdaten_klasse exam;
    exam.FormatSetzen(2);
    ASSERT_NE(exam.Block(), nullptr);
    // The structured form was newly made, not converted from an existing block, so the data do not
    // count as valid.
    EXPECT_EQ(*exam.DatenGueltig(), 0);
    EXPECT_EQ(*exam.PunktAnzahl(), -1);
    EXPECT_EQ(exam.UntersuchungDaten()->instrumentType, 4);
    EXPECT_EQ(exam.Parameter()->backgroundColour, -1);
    EXPECT_EQ(exam.Parameter()->stimulusColour, -1);
    EXPECT_EQ(exam.Ergebnisse()->blindSpotX, 100);
    EXPECT_EQ(exam.Ergebnisse()->blindSpotY, 100);

    exam.FormatSetzen(1);
    const uint8_t* b = exam.Kopf()->data();
    EXPECT_EQ(rohblock::LiesI32(b, 0), 15328);
    EXPECT_EQ(rohblock::LiesI32(b, 4), 32);
    EXPECT_EQ(rohblock::LiesI16(b, 752), -1);
    EXPECT_EQ(rohblock::LiesI16(b, 516), 4);
    // A missing eye is written as the letter 'N', not as 0.
    EXPECT_EQ(rohblock::LiesI16(b, 488), 'N');
    EXPECT_EQ(rohblock::LiesI16(b, 564), -1);
    EXPECT_EQ(rohblock::LiesI16(b, 708), 100);
    EXPECT_EQ(rohblock::LiesI16(b, 256), 0);  // an empty date is 0, 0, 0
}

// Sets fields that have no slot in the block and sends the exam through the flat form. Expanding
// builds a new structured form, so these fields must hold their initial values again and not what
// the old form had.
TEST(RawBlock, FieldsNotInTheBlockStartAfreshAfterARoundTrip)
{
    GFRohdaten_klasse exam;
    rohtest::MusterFuellen(exam);
    exam.UntersuchungDaten()->patientNameCopy = "copy";
    exam.Parameter()->NormwerteVorhanden = 1;
    exam.Parameter()->NormwerteBerechenbar = 1;
    exam.Ergebnisse()->FovealerNormwert = 33.0f;
    exam.Ergebnisse()->Reserviert = 5;
    exam.Ergebnisse()->fixationLosses.Grenzwert = 20;
    exam.Ergebnisse()->fixationLosses.Gesamt = 8;
    // Fills the percentage and both texts, so there is something to lose on the way.
    exam.Ergebnisse()->fixationLosses.TexteBilden();
    exam.FormatSetzen(1);
    exam.FormatSetzen(2);

    EXPECT_EQ(exam.UntersuchungDaten()->patientNameCopy, "");
    EXPECT_EQ(exam.Parameter()->NormwerteVorhanden, 0);
    EXPECT_EQ(exam.Parameter()->NormwerteBerechenbar, 0);
    EXPECT_EQ(exam.Ergebnisse()->FovealerNormwert, 0.0f);
    EXPECT_EQ(exam.Ergebnisse()->Reserviert, 0);
    // Taken after the round trip, because a reference from before would belong to the structured
    // form that has been given up.
    const FangVersuch_klasse& fang = exam.Ergebnisse()->fixationLosses;
    // The number of trials has a slot and survives; the percentage and the texts derived from it
    // are empty until TexteBilden() is called again.
    EXPECT_EQ(fang.Gesamt, 8);
    EXPECT_EQ(fang.Prozent, 0);
    EXPECT_EQ(fang.Grenzwert, 0);
    EXPECT_EQ(fang.ProzentText, "");
    EXPECT_EQ(fang.VollText, "");
    EXPECT_EQ(exam.PatientDaten()->patientName, "Testfall, Anna");
}

TEST(RawBlock, DamagedBlockIsReadWithinItsFieldsAndItsArrays)
{
    GFRohBlock damaged;
    damaged.fill(0xFF);  // no text has a terminator, every number is -1
    GFRohdaten_klasse exam(damaged);
    exam.FormatSetzen(2);
    const GFRohdatenSatz_klasse* s = exam.Block();
    ASSERT_NE(s, nullptr);
    // A text without a terminator ends at the width of its field, so the name has 128 characters
    // and does not run on into the next field.
    EXPECT_EQ(s->fileName, std::string(128, '\xFF'));
    EXPECT_EQ(s->Patient.patientName, std::string(64, '\xFF'));
    EXPECT_EQ(s->Patient.patientId, std::string(32, '\xFF'));
    EXPECT_EQ(s->Texte.pupil, std::string(16, '\xFF'));
    EXPECT_EQ(s->Kennung.program.Text, std::string(32, '\xFF'));
    EXPECT_EQ(s->Parameter.strategy.strategyName, std::string(32, '\xFF'));
    // An eye value of -1 is no known letter and reads as no eye.
    EXPECT_EQ(s->Kennung.eye, 0);
    EXPECT_EQ(s->pointCount, -1);

    // A point count far beyond 400 is carried, and nothing beyond the 400 entries is touched.
    damaged.fill(0);
    rohblock::SchreibI16(damaged.data(), rohblock::kPointCount, 30000);
    exam = damaged;
    exam.FormatSetzen(2);
    EXPECT_EQ(*exam.PunktAnzahl(), 30000);
    // 400 is the first index past the end. The accessors check against the size of the arrays and
    // not against the point count, which claims 30000 here.
    EXPECT_EQ(exam.PunktLage(400), nullptr);
    EXPECT_EQ(exam.PunktErgebnis(-1), nullptr);
    exam.FormatSetzen(1);
    EXPECT_EQ(rohblock::LiesI16(exam.Kopf()->data(), rohblock::kPointCount), 30000);
}

TEST(RawBlock, TextWriterClearsTheFieldAndStopsAtItsWidth)
{
    GFRohBlock block;
    block.fill(0xEE);
    rohblock::SchreibText(block.data(), rohblock::kPatientId, 32, "4711");
    EXPECT_EQ(std::memcmp(block.data() + 260, "4711", 4), 0);
    // The id runs from 260 to 291. Everything behind the four characters must be cleared, or
    // remains of a longer, older id would show up behind the new one.
    for (int k = 264; k < 292; ++k)
        ASSERT_EQ(block[k], 0) << k;
    // Of the 40 characters 32 fit, and the last one lands at 291.
    rohblock::SchreibText(block.data(), rohblock::kPatientId, 32, std::string(40, 'x'));
    EXPECT_EQ(block[291], 'x');
    EXPECT_EQ(block[292], 0xEE);  // the next field is not touched
    EXPECT_EQ(rohblock::LiesText(block.data(), rohblock::kPatientId, 32), std::string(32, 'x'));
    // Offsets outside the block read nothing and write nothing.
    EXPECT_EQ(rohblock::LiesI32(block.data(), 15326), 0);
    // 15320 + 16 is past the end at 15328. The read is refused as a whole and not shortened to the
    // 8 bytes that are left; in the same way the number at 15326 would need two bytes too many.
    EXPECT_EQ(rohblock::LiesText(block.data(), 15320, 16), "");
}
