// Exam record <-> raw exam: header table, special rules, point filter, grid snap, meridian,
// foveal point, exam type codes, and round trips raw exam -> record -> stored bytes -> record
// -> raw exam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Options.h"
#include "formats/PhfConvert.h"
#include "formats/PhfRecord.h"
#include "tests/formats/PhfFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "visualfield/Instrument.h"
#include "visualfield/RawExam.h"

using namespace phftest;
using namespace rohblock;

namespace {

// Reads a 16-bit field at a byte offset of the raw block that Kopf() returns. It suits fields
// whose value fits 16 bits; wider integers and floats are read with LiesI32 and LiesF32 on the
// same block.
int16_t I16(GFRohdaten_klasse& roh, int offset)
{
    return LiesI16(roh.Kopf()->data(), offset);
}

// One point as it stands in the raw block: x and y in 1/256 degree, then the three result values.
// A result of 105 means that there is no value, and -2 means not seen. alternativ comes from the
// normal-value field, where 105.0 likewise means none.
struct Punkt {
    int16_t x, y, v1, v2, v3;
    float alternativ;
};

// Copies the points out by value, so a test can keep the list while the exam is used further. The
// bound is the point count of the block itself, so an exam without points gives an empty list and
// callers check the size before they index.
std::vector<Punkt> Punkte(GFRohdaten_klasse& roh)
{
    std::vector<Punkt> punkte;
    const uint8_t* b = roh.Kopf()->data();
    for (int i = 0; i < LiesI16(b, kPointCount); ++i)
        punkte.push_back({LiesI16(b, PointX(i)), LiesI16(b, PointY(i)), LiesI16(b, Value1(i)),
                          LiesI16(b, Value2(i)), LiesI16(b, Value3(i)), LiesF32(b, NormalValue(i))});
    return punkte;
}

// "x,y:v1/v2/v3" per point, coordinates in 1/256 degree.
std::string PunkteText(GFRohdaten_klasse& roh)
{
    std::string text;
    for (const Punkt& p : Punkte(roh))
        text += std::to_string(p.x) + "," + std::to_string(p.y) + ":" + std::to_string(p.v1) + "/" +
                std::to_string(p.v2) + "/" + std::to_string(p.v3) + " ";
    return text;
}

// Converts fixture record `nummer` (code page 850) into `roh`.
int FixtureNachRoh(int nummer, GFRohdaten_klasse& roh, PhfRecord_klasse& record)
{
    Lesen(record, FixtureSatz(nummer), 850);
    return record.UmwandlungNachGfRohdaten(roh);
}

// Converts members set by hand: packed first, so the expansion of the conversion finds them.
int MitgliederNachRoh(PhfRecord_klasse& record, GFRohdaten_klasse& roh)
{
    record.FormatSetzen(1);
    return record.UmwandlungNachGfRohdaten(roh);
}

// Writes the five bytes of entry i straight into the expanded point array. Negative coordinates
// become two's complement bytes, so -3 is stored as 0xFD. PunktAnzahl is not touched and i is not
// checked, so the caller sets the count and keeps i within the entries the record holds.
void PunktSetzen(PhfRecord_klasse& r, int i, int x, int y, int b2, int b3, int b4)
{
    uint8_t* e = r.Punkte.data() + i * phf::kPunktGroesse;
    e[0] = static_cast<uint8_t>(x), e[1] = static_cast<uint8_t>(y);
    e[2] = static_cast<uint8_t>(b2), e[3] = static_cast<uint8_t>(b3), e[4] = static_cast<uint8_t>(b4);
}

// Top bit of entry byte 2, set when the stimulus was seen. It is combined with the value in the
// same byte: kGesehen | 20 is 0x94, a seen point with value 20, while a plain 0 is a point that
// was not seen.
constexpr int kGesehen = 0x80;

}  // namespace

// --- Exam type code ----------------------------------------------------------------------------

TEST(PhfConvert, ExamTypeCodeFromTheTypeBytes)
{
    // Type bytes d, e, art and sub with the expected code t. For D 0, 13 and 33 the code follows
    // from exam type, kind and sub-code: sub 2 gives 1, sub 3 gives 2, and kind 9 gives 15.
    // Combinations without a code of their own, such as exam type 2 with kind 9, give 0. For D 1
    // and 15 the sub-code is the result whatever the other bytes say, as in the row with exam type
    // 6, kind 2 and sub 9.
    struct Fall {
        int d, e, art, sub, t;
    } faelle[] = {
        {0, 2, 2, 0, 6},   {0, 6, 0, 0, 12},  {0, 1, 0, 5, 0},   {0, 0, 0, 2, 12},  {0, 9, 0, 2, 12},
        {0, 2, 1, 0, 3},   {0, 4, 3, 0, 4},   {0, 4, 4, 0, 7},   {0, 2, 9, 0, 0},   {0, 1, 0, 2, 1},
        {0, 3, 0, 3, 2},   {13, 5, 7, 1, 14}, {33, 7, 9, 1, 15}, {0, 8, 10, 1, 16}, {0, 1, 11, 1, 17},
        {0, 1, 12, 1, 18}, {0, 1, 13, 1, 42}, {0, 1, 5, 1, 0},   {1, 6, 2, 9, 9},   {15, 1, 0, 4, 4},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(GeraeteTypErmitteln(f.d, f.e, f.art, static_cast<int16_t>(f.sub)), f.t)
            << "D " << f.d << " E " << f.e << " kind " << f.art << " sub " << f.sub;
}

TEST(PhfConvert, TypeBytesFromTheExamTypeCodeAndBack)
{
    struct Fall {
        int t, e, art, sub;
    } faelle[] = {
        {0, 1, 0, 1},  {1, 1, 0, 2},   {2, 1, 0, 3},   {12, 1, 0, 9},  {14, 1, 7, 1},
        {15, 1, 9, 1}, {16, 1, 10, 1}, {17, 1, 11, 1}, {18, 1, 12, 1}, {42, 1, 13, 1},
        {3, 2, 1, 0},  {6, 2, 2, 0},   {4, 2, 3, 0},   {7, 2, 4, 0},   {5, 1, 0, 0},
    };
    for (const Fall& f : faelle) {
        // 99 occurs in no row, so an output that GeraeteTypZerlegen leaves unwritten shows up as a
        // mismatch.
        int e = 99, art = 99;
        int16_t sub = 99;
        GeraeteTypZerlegen(0, f.t, &e, &art, &sub);
        // The three results are folded into one number so that a single check covers them. T 14
        // gives 1 * 10000 + 7 * 100 + 1 = 10701. The parts cannot mix because kind and sub-code in
        // the table stay below 100.
        EXPECT_EQ(e * 10000 + art * 100 + sub, f.e * 10000 + f.art * 100 + f.sub) << "T " << f.t;
        if (f.t != 5 && f.t != 12) {  // 5 has no type bytes; 12 comes from an exam type outside 1..8
            EXPECT_EQ(GeraeteTypErmitteln(0, e, art, sub), f.t) << "T " << f.t;
        }
    }
    // Outside the HFA family only the sub-code carries the code.
    int e = 4, art = 5;
    int16_t sub = 0;
    GeraeteTypZerlegen(1, 33, &e, &art, &sub);
    EXPECT_EQ(e, 4);
    EXPECT_EQ(art, 5);
    EXPECT_EQ(sub, 33);
}

// --- Record -> raw exam --------------------------------------------------------------------------

TEST(PhfConvert, CanonicalRecordFillsTheHeader)
{
    PhfRecord_klasse record;
    GFRohdaten_klasse roh;
    ASSERT_EQ(FixtureNachRoh(0, roh, record), 0);
    const uint8_t* b = roh.Kopf()->data();

    // Fixture text is stored in code page 850 and comes out with the umlauts at 0xFC. The literal
    // is split after the second \xFC because the following "de" are hex digits and would otherwise
    // become part of the escape.
    EXPECT_EQ(LiesText(b, kPatientName, kPatientNameWidth),
              "M\xFCller-L\xFC"
              "denscheidt Ann");
    EXPECT_EQ(LiesText(b, kPupil, kTextWidth), " 3.5");
    EXPECT_EQ(LiesText(b, kProgramName, kProgramNameWidth),
              std::string("Zentrales Gesichtsfeld Schwel\xE4l"));
    const DatumFelder geburt = LiesDatum(b, kBirthDate);
    // Day, month and year are packed into one decimal number: 14 * 1000000 + 3 * 10000 + 1937 =
    // 14031937. The second date loses its leading zero this way, so 1 February 2023 reads 1022023.
    EXPECT_EQ(geburt.tag * 1000000 + geburt.monat * 10000 + geburt.jahr, 14031937);
    const DatumFelder weiteres = LiesDatum(b, kStrategyDate);
    EXPECT_EQ(weiteres.tag * 1000000 + weiteres.monat * 10000 + weiteres.jahr, 1022023);
    EXPECT_FLOAT_EQ(LiesF32(b, kBackgroundLuminance), 1.27f);  // background code 2
    EXPECT_FLOAT_EQ(LiesF32(b, kStimulusDuration), 0.2f);

    // Offsets into the raw block with the value expected there, all read as 16 bits. Compound
    // fields have their parts four bytes apart: kExamTime holds the hour and kExamTime + 4 the
    // minute, and the three catch-trial fields hold a count followed by its total at + 4.
    struct Feld {
        int offset;
        int wert;
    } felder[] = {
        {kExamKind, 1},
        {kEye, 'D'},
        {kExamTime, 14},
        {kExamTime + 4, 32},
        {kExamSecond, 10},
        {kInstrumentType, 0},
        {kIdentShort, 4},
        {kProgramCodeKind, 2},
        {kBackgroundColour, 15},
        {kStimulusSize, 3},
        {kStimulusColour, 15},
        {kDecibelShift, StandardDezibelVerschiebung(0)},
        {kStrategyMode, 1},
        {kStrategyKind, StrategieArt(1)},
        {kStrategyVariant, 1},
        {kStrategyValue1, 12},
        {kStrategyValue2, -9},
        {kStrategyValue3, 300},
        {kParameterShort1, 4},
        {kFixationTarget, 1},
        {kMeridianAngle, 0},
        {kDuration + 4, 7},
        {kDuration + 8, 45},
        {kStimulusCount, 412},
        {kResultShort1, 22},
        {kResultShort2, 11},
        {kResultShort4, 33},
        {kBlindSpotX, 15},
        {kBlindSpotY, -2},
        {kFixationLosses, 3},
        {kFixationLosses + 4, 20},
        {kFalsePositives, 2},
        {kFalsePositives + 4, 12},
        {kFalseNegatives, 1},
        {kFalseNegatives + 4, 10},
        {kReferenceLevel, 31},
        {kExamFlag, 1},
    };
    for (const Feld& f : felder)
        EXPECT_EQ(LiesI16(b, f.offset), f.wert) << "raw " << f.offset;
    EXPECT_EQ(LiesI32(b, kProgramCode), 2);

    // The fourth point (63, not seen) holds no value.
    EXPECT_EQ(PunkteText(roh), "-768,768:28/105/105 768,768:30/29/105 -2304,-768:-2/105/105 ");
}

TEST(PhfConvert, EarlyHfaExamSnapsToItsGridAndDropsTheTenthsFlag)
{
    PhfRecord_klasse record;
    GFRohdaten_klasse roh;
    ASSERT_EQ(FixtureNachRoh(2, roh, record), 0);
    // (4.5, 3.5) -> (3, 3); the 0x7F entry is ignored; (0, 0.4) -> (0, 0); no value dropped.
    EXPECT_EQ(PunkteText(roh), "768,768:25/105/105 0,0:33/105/105 ");
    // The check is on the record and not on the raw exam: conversion clears the flag in the record
    // it reads from, since the snapped coordinates have no tenths left.
    EXPECT_EQ(record.FlagByte & phf::kFlagZehntel, 0);
}

TEST(PhfConvert, FovealValueBecomesTheLastPoint)
{
    PhfRecord_klasse record;
    GFRohdaten_klasse roh;
    ASSERT_EQ(FixtureNachRoh(3, roh, record), 0);
    // Dropped: no value, the former point at (0, 0), x = 90, the 0x7F entry.
    EXPECT_EQ(PunkteText(roh), "768,768:27/26/105 -768,-768:-2/105/105 0,0:30/105/105 ");
}

TEST(PhfConvert, MeridianAngleIsEstimatedFromTheOutermostPoints)
{
    PhfRecord_klasse record;
    GFRohdaten_klasse roh;
    ASSERT_EQ(FixtureNachRoh(4, roh, record), 0);
    EXPECT_EQ(I16(roh, kMeridianAngle), 30);
    EXPECT_EQ(I16(roh, kStrategyMode), 8);
    // Estimating the angle does not move the points. The first one keeps its own y, rounded to the
    // nearest 1/256 degree: -17.3 * 256 = -4428.8 gives -4429.
    EXPECT_EQ(Punkte(roh).front().y, static_cast<int16_t>(std::lround(-17.3 * 256)));
}

TEST(PhfConvert, MeridianAngleFromTheFirstPointTurnsThePoints)
{
    PhfRecord_klasse record;
    GFRohdaten_klasse roh;
    ASSERT_EQ(FixtureNachRoh(5, roh, record), 0);
    EXPECT_EQ(I16(roh, kMeridianAngle), 45);  // 405 folded into 0..359
    EXPECT_EQ(I16(roh, kStrategyMode), 8);
    // The points lie 10 and -20 degrees out along the meridian. At 45 degrees sine and cosine are
    // equal, so one number serves for x and y: 10 * 0.7071 * 256 rounds to 1810, and the point at
    // -20 gives -3620.
    const int a = static_cast<int>(std::lround(10 * std::cos(M_PI / 4) * 256));
    const int c = static_cast<int>(std::lround(-20 * std::cos(M_PI / 4) * 256));
    EXPECT_EQ(PunkteText(roh), std::to_string(a) + "," + std::to_string(a) + ":25/105/105 " +
                                   std::to_string(c) + "," + std::to_string(c) + ":15/105/105 ");

    // Converting the same record again gives the same exam: the angle stays in the record.
    GFRohdaten_klasse nochmal;
    ASSERT_EQ(record.UmwandlungNachGfRohdaten(nochmal), 0);
    EXPECT_EQ(I16(nochmal, kMeridianAngle), 45);
}

TEST(PhfConvert, AlternativeValuesOfOculusExams)
{
    PhfRecord_klasse record;
    GFRohdaten_klasse roh;
    ASSERT_EQ(FixtureNachRoh(6, roh, record), 0);
    const std::vector<Punkt> p = Punkte(roh);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].v1, 22);
    EXPECT_EQ(p[0].v2, 24);  // from byte 4
    EXPECT_FLOAT_EQ(p[0].alternativ, 17.0f);
    EXPECT_EQ(p[1].v2, 105);
    EXPECT_FLOAT_EQ(p[1].alternativ, 105.0f);
}

TEST(PhfConvert, ScreeningResultCodes)
{
    // One point per row, converted under the type that e and art select. v, w and v3 are the
    // expected first, second and third raw value. Under T 4 the size of the stored value decides
    // between 102 and 103, whereas under T 6 byte 4 decides, and 0 there gives 111 with the
    // measured value moved to the second field. Bit 0x40 in byte 2 sends the value to the third
    // field and leaves the first at 105.
    struct Fall {
        int e, art;  // exam type and kind giving T
        int b2, b4;
        int v, w, v3;
    } faelle[] = {
        // T 3
        {2, 1, kGesehen | 10, 0, 103, 105, 105},
        {2, 1, 0, 0, 101, -2, 105},
        // T 4
        {4, 3, kGesehen | 2, 0, 102, 105, 105},
        {4, 3, kGesehen | 5, 0, 103, 105, 105},
        {4, 3, 0, 0, 101, -2, 105},
        // T 6: by byte 4
        {2, 2, kGesehen | 20, 1, 103, 105, 105},
        {2, 2, 20, 2, 101, 105, 105},
        {2, 2, 0, 3, 101, -2, 105},
        {2, 2, kGesehen | 25, 0, 111, 25, 105},
        // third value set: no first value
        {2, 2, kGesehen | 0x40 | 25, 0, 105, 105, 25},
    };
    for (const Fall& f : faelle) {
        PhfRecord_klasse r;
        r.Geraetetyp = 0, r.UntersuchungsTyp = f.e, r.Art = f.art, r.StrategieGruppe = 3;
        r.PunktAnzahl = 1;
        // The second value 63 (none), except for the not-seen cases that show it as 0.
        PunktSetzen(r, 0, 3, 3, f.b2, (f.w == -2) ? 0 : 63, f.b4);
        GFRohdaten_klasse roh;
        ASSERT_EQ(MitgliederNachRoh(r, roh), 0);
        // The rows cover T 3, 4 and 6, which all belong to strategy kind 2. Checking it first
        // makes a wrongly derived type fail here rather than as a puzzling set of values below.
        ASSERT_EQ(I16(roh, kStrategyKind), 2);
        const std::vector<Punkt> p = Punkte(roh);
        ASSERT_EQ(p.size(), 1u) << f.b2;
        EXPECT_EQ(std::to_string(p[0].v1) + "/" + std::to_string(p[0].v2) + "/" + std::to_string(p[0].v3),
                  std::to_string(f.v) + "/" + std::to_string(f.w) + "/" + std::to_string(f.v3))
            << "E " << f.e << " kind " << f.art << " byte2 " << f.b2 << " byte4 " << f.b4;
    }
}

TEST(PhfConvert, HeaderSpecialRules)
{
    // Inputs of a record, followed from programmRoh on by what the raw header must hold. A stored
    // duration of 0 is replaced by the standard for the instrument and type, and program codes 26
    // and 29 force 0.5 for the rows of D 13 and D 0. Program names get the prefix of their type
    // unless they already carry it; WT-30-2 is the odd one, as its prefix and dash turn into OP
    // without a dash.
    struct Fall {
        const char* was;
        int d, e, art, sub, s, gruppe;
        float dauer;
        const char* programm;
        const char* programmRoh;
        int eye;
        float dauerRoh;
        int t;
        int fixationsVersuche;
    } faelle[] = {
        {"T 15 prefix", 0, 1, 9, 1, 2, 3, 0.2f, "30-2", "OP-30-2", 'D', 0.2f, 15, 20},
        {"T 15 WT", 0, 1, 9, 1, 2, 3, 0.2f, "WT-30-2", "OP30-2", 'D', 0.2f, 15, 20},
        {"T 14 kept", 0, 1, 7, 1, 2, 3, 0.2f, "FP-24-2", "FP-24-2", 'D', 0.2f, 14, 20},
        {"T 14 prefix", 13, 1, 7, 1, 2, 3, 0.2f, "24-2", "FP-24-2", 'D', 0.2f, 14, 20},
        {"T 17", 0, 1, 11, 1, 2, 3, 0.2f, "10-2", "SS-10-2", 'D', 0.2f, 17, 20},
        {"T 18", 0, 1, 12, 1, 2, 3, 0.2f, "SF-10-2", "SF-10-2", 'D', 0.2f, 18, 20},
        {"percent", 0, 1, 0, 2, 2, 3, 0.2f, "30%2", "30/2", 'D', 0.2f, 1, 20},
        {"no rewrite for D 33", 33, 1, 9, 1, 2, 3, 0.2f, "30%2", "30%2", 'D', 0.2f, 15, 20},
        {"S 29 both eyes", 0, 1, 0, 2, 29, 3, 0.2f, "Esterman", "Esterman", 'B', 0.5f, 1, 20},
        {"S 26", 13, 1, 0, 2, 26, 3, 0.2f, "x", "x", 'D', 0.5f, 1, 20},
        {"standard duration", 0, 1, 0, 2, 2, 3, 0.0f, "x", "x", 'D', StandardStimulusDauer(0, 2), 1, 20},
        {"Octopus R", 1, 1, 0, 4, 'R', 3, 0.2f, "G1", "G1", 'D', 0.5f, 4, 412},
        {"Octopus P with T 12", 1, 1, 0, 12, 'P', 3, 0.2f, "G1", "G1", 'D', 0.2f, 6, 412},
        {"Peristat trials", 11, 1, 0, 0, 0, 3, 0.2f, "x", "x", 'D', 0.2f, 0, 100},
    };
    for (const Fall& f : faelle) {
        PhfRecord_klasse r;
        r.Geraetetyp = f.d, r.UntersuchungsTyp = f.e, r.Art = f.art, r.Subcode = static_cast<int16_t>(f.sub);
        r.ProgrammCode = static_cast<uint8_t>(f.s), r.StrategieGruppe = static_cast<int16_t>(f.gruppe);
        r.StimulusDauer = f.dauer, r.Programm = f.programm, r.Auge = 2, r.StimulusGroesse = 3;
        // The two numbers differ so that the fixation total shows where it came from: 20 is the
        // stored number of trials and 412 the stimulus count, which the D 1 rows take instead. The
        // D 11 row expects 100, which is neither of them.
        r.StimulusAnzahl = 412, r.FixationsVersuche = 20;
        r.PunktAnzahl = 1;
        PunktSetzen(r, 0, 3, 3, kGesehen | 20, 63, 0);
        GFRohdaten_klasse roh;
        ASSERT_EQ(MitgliederNachRoh(r, roh), 0) << f.was;
        const uint8_t* b = roh.Kopf()->data();
        EXPECT_EQ(LiesText(b, kProgramName, kProgramNameWidth), f.programmRoh) << f.was;
        EXPECT_EQ(LiesI16(b, kEye), f.eye) << f.was;
        EXPECT_FLOAT_EQ(LiesF32(b, kStimulusDuration), f.dauerRoh) << f.was;
        EXPECT_EQ(LiesI16(b, kStrategyVariant), f.t) << f.was;
        EXPECT_EQ(LiesI16(b, kStrategyKind), StrategieArt(f.t)) << f.was;
        // kCatchTrials is added to reach the total within the field; the count of losses stands at
        // kFixationLosses itself.
        EXPECT_EQ(LiesI16(b, kFixationLosses + kCatchTrials), f.fixationsVersuche) << f.was;
    }
}

TEST(PhfConvert, ExamWithoutThresholdValuesOfType12BecomesScreening)
{
    PhfRecord_klasse r;
    // Exam type 6 gives T 12. The single seen value of 55 does not count as a threshold, so the
    // exam ends up as strategy kind 2 with variant 4.
    r.Geraetetyp = 0, r.UntersuchungsTyp = 6, r.StrategieGruppe = 3;
    r.PunktAnzahl = 1;
    PunktSetzen(r, 0, 3, 3, kGesehen | 55, 63, 0);
    GFRohdaten_klasse roh;
    ASSERT_EQ(MitgliederNachRoh(r, roh), 0);
    EXPECT_EQ(I16(roh, kStrategyKind), 2);
    EXPECT_EQ(I16(roh, kStrategyVariant), 4);

    // The test changes nothing but the point value, from 55 to 25, so keeping variant 12 now
    // depends on that value alone.
    PunktSetzen(r, 0, 3, 3, kGesehen | 25, 63, 0);
    r.FormatSetzen(2);
    GFRohdaten_klasse mitSchwelle;
    ASSERT_EQ(MitgliederNachRoh(r, mitSchwelle), 0);
    EXPECT_EQ(I16(mitSchwelle, kStrategyVariant), 12);
}

TEST(PhfConvert, BackgroundCodesBothWays)
{
    // Record code and the luminance and colour it stands for in the raw exam. The way back has to
    // find the code from these values, and some lie close together: codes 1 and 8 are 10.0 and
    // 10.2, so a match that is too loose would mix them up.
    struct Zeile {
        int code;
        float leuchtdichte;
        int farbe;  // -1: the instrument's standard colour
    } zeilen[] = {
        {1, 10.0f, -1},  {2, 1.27f, -1},  {3, 100.0f, 14}, {4, 1.0f, -1}, {5, 0.0f, -1},
        {6, 125.0f, 14}, {7, 150.0f, 14}, {8, 10.2f, -1},  {9, 2.0f, -1},
    };
    // Two instruments are run because the rows with -1 take their colour from the instrument, and
    // the same code must come back for both.
    for (int d : {0, 11}) {
        for (const Zeile& z : zeilen) {
            PhfRecord_klasse r;
            r.Geraetetyp = d, r.Hintergrund = static_cast<int16_t>(z.code), r.StimulusDauer = 0.2f;
            GFRohdaten_klasse roh;
            // The test sets no points here and reads header fields, so the return value is not
            // checked.
            MitgliederNachRoh(r, roh);
            const int farbe = z.farbe < 0 ? StandardHintergrundFarbe(d) : z.farbe;
            EXPECT_FLOAT_EQ(LiesF32(roh.Kopf()->data(), kBackgroundLuminance), z.leuchtdichte) << z.code;
            EXPECT_EQ(I16(roh, kBackgroundColour), farbe) << z.code;

            PhfRecord_klasse zurueck;
            ASSERT_EQ(zurueck.UmwandlungVonGfRohdaten(roh), 0);
            EXPECT_EQ(zurueck.Hintergrund, z.code) << "D " << d << " code " << z.code;
        }
    }
    // Code 12 has no row in the table, and the luminance falls back to the standard of the
    // instrument, here D 1.
    PhfRecord_klasse standard;
    standard.Geraetetyp = 1, standard.Hintergrund = 12, standard.StimulusDauer = 0.2f;
    GFRohdaten_klasse roh;
    MitgliederNachRoh(standard, roh);
    EXPECT_FLOAT_EQ(LiesF32(roh.Kopf()->data(), kBackgroundLuminance), StandardHintergrundLeuchtdichte(1));
}

TEST(PhfConvert, FovealPointOnAFullRecordIsNotLost)
{
    PhfRecord_klasse r;
    r.Geraetetyp = 0, r.UntersuchungsTyp = 1, r.Subcode = 2, r.StrategieGruppe = 3;
    r.FovealFlag = 1, r.FovealWert = 254;
    r.PunktAnzahl = phf::kMaxPunkte;
    // x runs from 1 to 13 and y counts up from 0, so no entry lies at (0, 0). An entry there would
    // give way to the foveal value and the exam would no longer end up one point above the limit.
    for (int i = 0; i < phf::kMaxPunkte; ++i)
        PunktSetzen(r, i, i % 13 + 1, i / 13, kGesehen | 20, 63, 0);
    GFRohdaten_klasse roh;
    ASSERT_EQ(MitgliederNachRoh(r, roh), 0);
    const std::vector<Punkt> p = Punkte(roh);
    // The raw exam must take one point more than the record has entries, since the foveal value is
    // kept outside the point array.
    ASSERT_EQ(p.size(), phf::kMaxPunkte + 1u);
    EXPECT_EQ(p.back().x, 0);
    EXPECT_EQ(p.back().v1, -2);  // 254: the foveal value was not seen
}

// --- Raw exam -> record --------------------------------------------------------------------------

namespace {

// A structured raw exam whose every carried field survives the way through a record.
void RohBasis(GFRohdaten_klasse& roh, int d, int e, int t, int s)
{
    // The exam is taken to format 2 before Block() is fetched, and all fields below are written
    // through that structured view. Code that reads the flat bytes has to pack it first, as the
    // round trip does with FormatSetzen(1).
    roh.FormatSetzen(0);
    roh.FormatSetzen(2);
    GFRohdatenSatz_klasse& r = *roh.Block();
    r.examKind = 1;
    r.Patient.patientName = "Testfall, Anna";
    DatumSetzen(r.Patient.birthDate, 7, 3, 1950);
    r.Patient.patientId = "4711";
    r.Patient.diagnosis = "Glaukom \xE4\xF6\xFC";
    r.Texte.visualAcuity = "0.8";
    r.Texte.sphere = "+1.25";
    r.Texte.cylinder = "-0.50";
    r.Texte.axis = "90";
    r.Texte.pupil = " 3.5";
    r.Kennung.eye = 2;
    DatumSetzen(r.Kennung.examDate, 17, 5, 2024);
    r.Kennung.examTime.Stunde(14), r.Kennung.examTime.Minute(32), r.Kennung.examTime.Sekunde(10);
    r.Kennung.instrumentType = d;
    r.Kennung.program.Code = static_cast<int16_t>(s);
    r.Kennung.program.Zahl = 2;
    r.Kennung.program.Text = "30-2";
    GFParameterTeil_klasse& m = r.Parameter;
    // A record stores a background code and not the luminance itself, so a luminance without a
    // matching code could not come back unchanged. The instrument's standard does, together with
    // its standard colour.
    m.backgroundLuminance = StandardHintergrundLeuchtdichte(d);
    m.backgroundColour = StandardHintergrundFarbe(d);
    m.stimulusSize = 3;
    m.stimulusColour = 15;
    // Must not be 0, because a stored 0 comes back as the standard duration.
    m.stimulusDuration = 0.2f;
    m.decibelShift = StandardDezibelVerschiebung(d);
    m.strategyMode = e;
    // Conversion to a raw exam derives the kind from the variant, so both have to agree here or
    // the comparison after the round trip fails.
    m.strategy.strategyKind = StrategieArt(t);
    m.strategy.strategyVariant = t;
    m.strategy.strategyName.StrategyName(t);
    m.strategy.strategyName.SetLength(31, 0);
    DatumSetzen(m.strategy.strategyDate, 1, 2, 2023);
    m.strategy.strategyValue1 = 12;
    m.strategy.strategyValue2 = -9;
    m.strategy.strategyValue3 = 300;
    m.parameterShort1 = 4;
    m.fixationTarget = 1;
    GFErgebnisTeil_klasse& ergebnis = r.Ergebnis;
    ergebnis.duration.Minute(7), ergebnis.duration.Sekunde(45);
    ergebnis.stimulusCount = 412;
    ergebnis.resultShort1 = 22;
    ergebnis.resultShort2 = 11;
    ergebnis.resultShort4 = 33;
    ergebnis.blindSpotX = 15;
    ergebnis.blindSpotY = -2;
    ergebnis.fixationLosses = {};
    ergebnis.fixationLosses.Anzahl = 3;
    // For family 1 the total is not taken from the stored trials but from the stimulus count, so
    // it has to equal stimulusCount above to survive. Other instruments keep their own 20.
    ergebnis.fixationLosses.Gesamt = GeraeteFamilie(d) == 1 ? 412 : 20;
    ergebnis.falsePositives.Anzahl = 2;
    ergebnis.falsePositives.Gesamt = 12;
    ergebnis.falseNegatives.Anzahl = 1;
    ergebnis.falseNegatives.Gesamt = 10;
    ergebnis.referenceLevel = 31.0f;
    r.pointCount = 0;
}

// Appends a point and raises the count, so the order of the calls is the order of the points.
// Degrees are rounded to 1/256: 1.5 becomes 384 and -2.3 becomes -589. There is no check against
// the capacity of the arrays. RohBasis must have run first, since it sets the structured form and
// the count of 0.
void RohPunkt(GFRohdaten_klasse& roh, double x, double y, int v1, int v2, int v3, float alternativ = 105.0f)
{
    GFRohdatenSatz_klasse& r = *roh.Block();
    const int i = r.pointCount++;
    r.punktLage[i] = {static_cast<int16_t>(std::lround(x * 256)), static_cast<int16_t>(std::lround(y * 256))};
    r.punktErgebnis[i] = {static_cast<int16_t>(v1), static_cast<int16_t>(v2), static_cast<int16_t>(v3),
                          alternativ};
    r.Kennung.identShort = r.pointCount;
}

// A named case whose function fills an empty exam, starting with RohBasis. The name appears in the
// trace of a failing check.
struct Rundreise {
    const char* was;
    std::function<void(GFRohdaten_klasse&)> fuellen;
};

// The raw fields a record carries, by offset and width.
struct RohFeld {
    // Byte offset and width of a stretch that must be identical before and after. Bytes between
    // the entries, such as 178 and 179, are not compared, so a newly carried field needs an entry
    // of its own in the table. Coordinates and results of the points are compared separately.
    int offset;
    int breite;
};
constexpr RohFeld kGetrageneFelder[] = {
    {176, 2},  {180, 4},  {184, 64}, {248, 12}, {260, 32}, {292, 64}, {356, 16},  {372, 16},
    {388, 16}, {404, 16}, {420, 16}, {436, 4},  {488, 2},  {492, 12}, {504, 10},  {516, 2},
    {518, 2},  {520, 4},  {524, 2},  {528, 32}, {560, 4},  {564, 2},  {568, 2},   {572, 2},
    {576, 4},  {580, 2},  {584, 2},  {588, 4},  {592, 2},  {600, 2},  {604, 32},  {636, 12},
    {648, 2},  {652, 2},  {656, 2},  {660, 2},  {664, 2},  {668, 2},  {676, 10},  {688, 2},
    {692, 2},  {696, 2},  {704, 2},  {708, 2},  {712, 2},  {716, 2},  {720, 2},   {724, 2},
    {728, 2},  {732, 2},  {736, 2},  {740, 2},  {748, 2},  {752, 2},  {15192, 2},
};

}  // namespace

TEST(PhfConvert, RawExamSurvivesTheWayThroughAStoredRecord)
{
    const Rundreise faelle[] = {
        {"HFA threshold, whole degrees, central point, mark",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 0, 1, 0, 5);
             roh.Block()->examFlag = 1;
             RohPunkt(roh, 3, 3, 28, 105, 105);
             RohPunkt(roh, -3, 3, -2, 105, 105);
             RohPunkt(roh, 9, -3, 30, 29, 105);
             RohPunkt(roh, -9, -3, 20, 105, 20);
             RohPunkt(roh, 15, 3, 60, 105, 105);
             // The central point stands last because a foveal value comes back as the last point
             // and the points are compared index by index.
             RohPunkt(roh, 0, 0, 35, 105, 105);
         }},
        {"HFA threshold with tenths",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 0, 1, 0, 5);
             RohPunkt(roh, 1.5, -2.3, 28, 105, 105);
             RohPunkt(roh, -4.2, 0.7, 25, 24, 105);
             // Negative coordinates between 0 and -1 are the delicate ones. The whole-degree byte
             // is rounded down and the tenths count upwards from it, so -0.9 is stored as -1 plus
             // 1 tenth and -0.1 as -1 plus 9 tenths.
             RohPunkt(roh, -0.1, -0.9, 31, 105, 105);
             RohPunkt(roh, 27.9, 3.0, 18, 105, 105);
         }},
        {"HFA screening T 3",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 0, 2, 3, 5);
             RohPunkt(roh, 3, 3, 103, 105, 105);
             RohPunkt(roh, -3, 3, 101, 105, 105);
             RohPunkt(roh, 9, 3, 102, 105, 105);
             RohPunkt(roh, -9, 3, 105, 105, 20);
         }},
        {"HFA screening T 6, value in the second field",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 0, 2, 6, 5);
             RohPunkt(roh, 3, 3, 111, 25, 105);
             RohPunkt(roh, -3, 3, 103, 105, 105);
         }},
        {"HFA T 14, FP program name",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 0, 1, 14, 5);
             // A T 14 exam gets the FP- prefix on the way back if it is absent, so a bare 24-2
             // would not return as it was.
             roh.Block()->Kennung.program.Text = "FP-24-2";
             RohPunkt(roh, 3, 3, 28, 105, 105);
         }},
        {"HFA single meridian",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 0, 8, 0, 5);
             // The points fit this angle: the outermost ones at (30, 17.3) and (-30, -17.3) give
             // arctan(17.3 / 30), about 29.97, which rounds to 30.
             roh.Block()->Parameter.meridianAngle = 30;
             RohPunkt(roh, -30, -17.3, 10, 105, 105);
             RohPunkt(roh, -10, -5.8, 20, 105, 105);
             RohPunkt(roh, 10, 5.8, 21, 105, 105);
             RohPunkt(roh, 30, 17.3, 12, 105, 105);
         }},
        {"Octopus threshold",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 1, 1, 0, 5);
             RohPunkt(roh, 3, 3, 28, 105, 105);
             RohPunkt(roh, -3, 3, -2, 105, 105);
             RohPunkt(roh, 3, -3, 101, 105, 105);
         }},
        {"Octopus screening",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 1, 1, 4, 5);
             RohPunkt(roh, 3, 3, 111, 20, 105);
             // A second value of 0 is a measurement and must not come back as 105, the mark for
             // none.
             RohPunkt(roh, -3, 3, 111, 0, 105);
         }},
        {"Oculus alternative values",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 15, 1, 0, 5);
             RohPunkt(roh, 3, 3, 22, 24, 105, 17.0f);
             RohPunkt(roh, -3, 3, 20, 105, 105, 105.0f);
             // An alternative value of 0 has to stay distinct from the 105.0 of the point before
             // it, which means that there is none.
             RohPunkt(roh, -3, -3, 30, 105, 105, 0.0f);
         }},
        {"Oculus alternative values with tenths",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 15, 1, 0, 5);
             // When coordinates have fractions, byte 4 holds the tenths. Without them the same
             // byte carries the second value for this instrument, so the second value is left at
             // 105 here.
             RohPunkt(roh, 1.5, 2.5, 22, 105, 105, 17.0f);
             RohPunkt(roh, -3, 3, 20, 105, 105, 105.0f);
         }},
        {"Background row with its own colour",
         [](GFRohdaten_klasse& roh) {
             RohBasis(roh, 0, 1, 0, 5);
             // 100.0 with colour 14 is the pair that background code 3 stands for, so both come
             // back although the colour is set apart from the standard.
             roh.Block()->Parameter.backgroundLuminance = 100.0f;
             roh.Block()->Parameter.backgroundColour = 14;
             RohPunkt(roh, 3, 3, 28, 105, 105);
         }},
    };

    for (const Rundreise& fall : faelle) {
        SCOPED_TRACE(fall.was);
        GFRohdaten_klasse quelle;
        fall.fuellen(quelle);
        quelle.FormatSetzen(1);
        // The copy has to be taken before the conversion below, because taking an exam over into a
        // record can change the source itself. Comparing with quelle afterwards would hide such
        // changes.
        const GFRohBlock original = *quelle.Kopf();

        PhfRecord_klasse hin;
        ASSERT_EQ(hin.UmwandlungVonGfRohdaten(quelle), 0);
        // Writing and reading use the same code page, otherwise the umlauts in the diagnosis would
        // not return as the same bytes.
        const Satz satz = Schreiben(hin, 850);
        PhfRecord_klasse her;
        Lesen(her, satz, 850);
        GFRohdaten_klasse ziel;
        ASSERT_EQ(her.UmwandlungNachGfRohdaten(ziel), 0);

        const uint8_t* a = original.data();
        const uint8_t* b = ziel.Kopf()->data();
        for (const RohFeld& f : kGetrageneFelder)
            EXPECT_EQ(std::memcmp(a + f.offset, b + f.offset, f.breite), 0) << "raw " << f.offset;
        // The bound comes from the original, so points lost on the way show up as differences.
        const int n = LiesI16(a, kPointCount);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(LiesI16(b, PointX(i)), LiesI16(a, PointX(i))) << "x " << i;
            EXPECT_EQ(LiesI16(b, PointY(i)), LiesI16(a, PointY(i))) << "y " << i;
            EXPECT_EQ(LiesI16(b, Value1(i)), LiesI16(a, Value1(i))) << "first " << i;
            EXPECT_EQ(LiesI16(b, Value2(i)), LiesI16(a, Value2(i))) << "second " << i;
            EXPECT_EQ(LiesI16(b, Value3(i)), LiesI16(a, Value3(i))) << "third " << i;
            EXPECT_FLOAT_EQ(LiesF32(b, NormalValue(i)), LiesF32(a, NormalValue(i))) << "alternative " << i;
        }
    }
}

TEST(PhfConvert, TakingOverChangesTheSourceInItsThreePlaces)
{
    GFRohdaten_klasse quelle;
    RohBasis(quelle, 15, 1, 0, 5);
    // A blind spot x of 0 replaces the pair as a whole: y becomes 100 as well, although it held a
    // usable 7.
    quelle.Block()->Ergebnis.blindSpotX = 0;
    quelle.Block()->Ergebnis.blindSpotY = 7;
    // Alternative values beyond either end, 80 and -4, are both set to 63 in the source.
    RohPunkt(quelle, 3, 3, 22, 105, 105, 80.0f);
    RohPunkt(quelle, -3, 3, 22, 105, 105, -4.0f);
    PhfRecord_klasse r;
    ASSERT_EQ(r.UmwandlungVonGfRohdaten(quelle), 0);
    EXPECT_EQ(quelle.Block()->Ergebnis.blindSpotX, 100);
    EXPECT_EQ(quelle.Block()->Ergebnis.blindSpotY, 100);
    EXPECT_FLOAT_EQ(quelle.Block()->punktErgebnis[0].normalValue, 63.0f);
    EXPECT_FLOAT_EQ(quelle.Block()->punktErgebnis[1].normalValue, 63.0f);
    EXPECT_EQ(r.BlindfleckX, 100);

    // HFA: the exam type field takes the exam type of the code; the record keeps the old one.
    GFRohdaten_klasse hfa;
    // Exam type 8 contradicts code 3, whose own type bytes are exam type 2 and kind 1. The
    // conversion resolves this differently on the two sides, and the checks below pin both.
    RohBasis(hfa, 0, 8, 3, 5);
    PhfRecord_klasse rh;
    ASSERT_EQ(rh.UmwandlungVonGfRohdaten(hfa), 0);
    EXPECT_EQ(hfa.Block()->Parameter.strategyMode, 2);
    EXPECT_EQ(rh.UntersuchungsTyp, 8);
    EXPECT_EQ(rh.Art, 1);
}

TEST(PhfConvert, PointBytesOfTakenOverPoints)
{
    GFRohdaten_klasse quelle;
    RohBasis(quelle, 0, 1, 0, 5);
    RohPunkt(quelle, 91, 3, 20, 105, 105);               // beyond 90 degrees: skipped
    RohPunkt(quelle, 758 / 256.0, -0.3, 120, 105, 105);  // 2.96: tenths digit 10; a value above 111
    // A first value of 70 is limited to 63 but stays marked as seen, unlike the 120 above, which
    // counts as no value. The second value of -5 is raised to 0.
    RohPunkt(quelle, 3, 3, 70, -5, 105);
    PhfRecord_klasse r;
    ASSERT_EQ(r.UmwandlungVonGfRohdaten(quelle), 0);
    EXPECT_EQ(r.PunktAnzahl, 2);
    EXPECT_EQ(r.FlagByte, phf::kFlagZehntel);
    const uint8_t* e = r.Punkte.data();
    // x is 758 / 256 = 2.96, that is 2 plus 9.6 tenths; these round to 10 and carry, giving 3 and
    // no tenths. y is -0.3, stored as -1 plus 7 tenths. Byte 4 holds the tenths of y in its upper
    // half and those of x in its lower half, hence 0x70.
    EXPECT_EQ(e[0], 3);
    EXPECT_EQ(static_cast<int8_t>(e[1]), -1);
    EXPECT_EQ(e[4], 0x70);
    EXPECT_EQ(e[2], 63);  // no value: 63, not seen
    e += phf::kPunktGroesse;
    EXPECT_EQ(e[2], kGesehen | 63);
    EXPECT_EQ(e[3], 0);
    EXPECT_EQ(r.FovealFlag, 0);
}

TEST(PhfConvert, LargeExamKeeps208PointsAndWarnsOncePerRun)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // The warning state outlives a single record, so an earlier overflow in the same process would
    // suppress the dialog that this test expects.
    PhfRecord_klasse::UeberlaufWarnungZuruecksetzen();
    SetLanguageTexts({{47, "points cut to %1"}});
    for (int mal = 0; mal < 2; ++mal) {
        GFRohdaten_klasse quelle;
        RohBasis(quelle, 0, 1, 0, 5);
        // 250 different positions, 25 columns by 10 rows, of which 208 are kept. Both passes must
        // report Ueberlauf, but the dialog is expected once.
        for (int i = 0; i < 250; ++i)
            RohPunkt(quelle, i % 25 - 12, i / 25 - 5, 20, 105, 105);
        PhfRecord_klasse r;
        ASSERT_EQ(r.UmwandlungVonGfRohdaten(quelle), 0);
        EXPECT_EQ(r.Ueberlauf, 1);
        EXPECT_EQ(r.PunktAnzahl, 208);
    }
    const auto& gezeigt = testenv::Dialogs().Shown();
    ASSERT_EQ(gezeigt.size(), 1u);
    EXPECT_EQ(gezeigt[0].kind, DialogRequest::Kind::Warning);
    // The message puts the program name between >> and << and fills %1 of text 47 with the number
    // of points kept.
    EXPECT_NE(gezeigt[0].text.find(">>30-2<< points cut to 208"), std::string::npos) << gezeigt[0].text;
}

TEST(PhfConvert, NameInCapitalsOption)
{
    GFRohdaten_klasse quelle;
    RohBasis(quelle, 0, 1, 0, 5);
    {
        Optionen_klasse optionen;
        // The stored options are read first so that setting them back changes nothing but the
        // capitals. The object goes out of scope before the conversion, which therefore has to
        // pick the option up from the stored state.
        optionen.Einlesen();
        optionen.Daten.SetNamesInCapitals(1);
        ASSERT_EQ(optionen.Setzen(), 1);
    }
    PhfRecord_klasse gross;
    ASSERT_EQ(gross.UmwandlungVonGfRohdaten(quelle), 0);
    {
        Optionen_klasse optionen;
        optionen.Einlesen();
        optionen.Daten.SetNamesInCapitals(0);
        optionen.Setzen();
    }
    // The same source is converted a second time. Getting mixed case back shows that the capitals
    // were applied to the record's name and not to the exam.
    PhfRecord_klasse normal;
    ASSERT_EQ(normal.UmwandlungVonGfRohdaten(quelle), 0);
    EXPECT_EQ(gross.Name, "TESTFALL, ANNA");
    EXPECT_EQ(normal.Name, "Testfall, Anna");
}

TEST(PhfConvert, StoredPointCountIsBoundedByTheEntriesARecordHolds)
{
    // Counts beyond what a record can hold, written low byte first: 500 becomes F4 01. 0xFFFF is
    // the largest 16-bit count and would be -1 if read as signed.
    for (int anzahl : {500, 0xFFFF}) {
        Satz s = FixtureSatz(0);
        s[phf::kPunktAnzahl] = static_cast<uint8_t>(anzahl & 0xFF);
        s[phf::kPunktAnzahl + 1] = static_cast<uint8_t>(anzahl >> 8);
        PhfRecord_klasse r;
        Lesen(r, s, 850);
        GFRohdaten_klasse roh;
        ASSERT_EQ(r.UmwandlungNachGfRohdaten(roh), 0);
        // An upper bound is checked and not an exact number, because entries without a usable
        // value are dropped on the way to the raw exam.
        EXPECT_LE(I16(roh, kPointCount), phf::kMaxPunkte) << anzahl;
    }
}
