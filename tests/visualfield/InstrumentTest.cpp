/*
 * Checks the lookups that turn a numeric instrument type into its key, family, group and standard
 * values, and the rules that derive a duration, eye, strategy kind or display name from further
 * codes. One large table holds the expected lookups for types 0 to 46 and three codes outside that
 * range, while the other tests use short case lists placed around the edges of a rule. Warnings
 * are observed through the dialog record of the test environment, which ShownWarnings reads back
 * as texts. The two loops that expect warnings clear that record at the start of each pass, so
 * what they compare belongs to one type only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringClass.h"
#include "tests/support/TestEnv.h"
#include "visualfield/Instrument.h"

namespace {

using S = String_class;

// The three texts are compared character for character, including the blank line and the space
// before "undefined". A change of wording in the tested functions must be repeated here.
constexpr const char* kSizeWarning = "Error: Standard stimulus size\n\n undefined instrument type";
constexpr const char* kDurationWarning = "Error: Standard stimulus duration\n\n undefined instrument type";
constexpr const char* kLimitWarning = "Error: Absolute defect limit\n\n undefined instrument type";

// Returns the recorded dialogs as texts in the order they were shown, so callers can check number,
// order and wording with one comparison. Reading does not clear the record.
std::vector<std::string> ShownWarnings()
{
    std::vector<std::string> texts;
    for (const DialogRequest& r : testenv::Dialogs().Shown()) {
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. A dialog of the wrong kind fails the test but its text is still collected.
        EXPECT_EQ(r.kind, DialogRequest::Kind::Warning);
        EXPECT_EQ(r.textId, 0);
        texts.push_back(r.text);
    }
    return texts;
}

// Expected results for one type code. Undefined types share family 10, size 0, limit -1 and defect
// -1, but not one receiver: 14 gives 14, 25 and 34 give 34, 42 gives 42, and the others give 4.
struct Row {
    int code;
    const char* key;
    // True when the code is a defined type: GeraetetypPruefen then leaves it unchanged and none of
    // the lookups warns.
    bool instrument;
    int family;
    int receiver;
    float luminance;
    int shift;
    int size;
    float duration;  // for program 0
    int colour;
    int background;
    int limit;
    // Equals the limit except for types 0, 13 and 33, where the limit is 0 and the defect value
    // -2, so neither column can stand in for the other.
    int defect;
};

// clang-format off
const Row kRows[] = {
    // code key                 instr fam recv  lum    shift size dur   col bg  limit defect
    {0,  "HFA1",              true,  0,  0,  10.0f, 25, 3, 0.2f, 15, 15,  0, -2},
    {1,  "Octopus",           true,  1,  1,  1.27f, 24, 3, 0.1f, 15, 15,  0,  0},
    {2,  "Octo123",           true,  1,  2,  10.0f, 21, 3, 0.1f, 15, 15,  0,  0},
    {3,  "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {4,  "NoDevice",          false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {5,  "AnyDevice",         false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {6,  "EqualDevice",       false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {7,  "Octo201",           true,  1,  1,  1.27f, 24, 3, 0.1f, 15, 15,  0,  0},
    {8,  "Octo2000",          true,  1,  1,  1.27f, 24, 3, 0.1f, 15, 15,  0,  0},
    {9,  "Octo500",           true,  1,  1,  1.27f, 24, 3, 0.1f, 15, 15,  0,  0},
    {10, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {11, "Peristat",          true,  3,  14, 10.0f, 24, 3, 0.2f, 2,  7,  -2, -2},
    {12, "Octo101",           true,  1,  42, 1.27f, 24, 3, 0.1f, 15, 15,  0,  0},
    {13, "HFA2",              true,  0,  0,  10.0f, 25, 3, 0.2f, 15, 15,  0, -2},
    {14, "UnknownDevice",     false, 10, 14, 0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {15, "TwinF",             true,  2,  14, 10.0f, 15, 3, 0.2f, 15, 15, -2, -2},
    {16, "CenterF",           true,  2,  14, 10.0f, 15, 3, 0.2f, 15, 15, -2, -2},
    {17, "Octo301",           true,  1,  17, 10.0f, 21, 3, 0.1f, 15, 15,  0,  0},
    {18, "Octo311",           true,  1,  17, 10.0f, 21, 3, 0.1f, 15, 15,  0,  0},
    {19, "M700",              true,  4,  14, 3.2f,  0,  3, 0.2f, 2,  15, -3, -3},
    {20, "Octo900",           true,  1,  42, 10.0f, 21, 3, 0.1f, 15, 15,  0,  0},
    {21, "Octo600",           true,  1,  42, 10.0f, 21, 3, 0.1f, 15, 15,  0,  0},
    {22, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {23, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {24, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {25, "UnknownDevice",     false, 10, 34, 0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {26, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {27, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {28, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {29, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {30, "HEP",               true,  5,  14, 0.0f,  0,  3, 0.0f, 15, 15, -2, -2},
    {31, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {32, "UnknownDevice",     false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {33, "HFA3",              true,  0,  34, 10.0f, 25, 3, 0.2f, 15, 15,  0, -2},
    {34, "UnknownDevice",     false, 10, 34, 0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {35, "EasyF",             true,  2,  14, 10.0f, 15, 3, 0.2f, 15, 15, -2, -2},
    {36, "SmartF",            true,  2,  14, 10.0f, 15, 3, 0.2f, 15, 15, -2, -2},
    {37, "KOWA",              true,  6,  14, 10.0f, 0,  3, 0.0f, 15, 15, -2, -2},
    {38, "SmartSysVR",        true,  7,  34, 2.0f,  0,  3, 0.4f, 15, 15, -2, -2},
    {39, "PTS2000",           true,  8,  34, 0.0f,  0,  3, 0.0f, 15, 15, -2, -2},
    {40, "PTS925W",           true,  8,  34, 0.0f,  0,  3, 0.0f, 15, 15, -2, -2},
    {41, "PTS920",            true,  8,  34, 0.0f,  0,  3, 0.0f, 2,  15, -2, -2},
    {42, "UnknownDevice",     false, 10, 42, 0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {43, "Frey600",           true,  9,  34, 10.0f, 0,  3, 0.2f, 15, 15,  0,  0},
    {44, "Tomey",             true,  9,  34, 10.0f, 0,  3, 0.2f, 15, 15,  0,  0},
    {45, "Rodenst2",          true,  9,  34, 10.0f, 0,  3, 0.2f, 15, 15,  0,  0},
    {46, "DefinitionOverrun", false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    // Codes outside the table behave as 46.
    {-1,   "UnknownDevice",   false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {47,   "UnknownDevice",   false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
    {1000, "UnknownDevice",   false, 10, 4,  0.0f,  0,  0, 0.0f, 15, 15, -1, -1},
};
// clang-format on

TEST(InstrumentTest, EveryTypeRowByRow)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    int instruments = 0;
    for (const Row& r : kRows) {
        // The checks below print no type themselves; the trace adds the code of the failing row to
        // their messages.
        SCOPED_TRACE(r.code);
        testenv::Dialogs().ClearShown();

        // The key is the only column in which type 46 differs from the codes outside the table.
        EXPECT_EQ(S().SetDeviceKey(r.code), r.key);
        EXPECT_EQ(GeraeteFamilie(r.code), r.family);
        EXPECT_EQ(GeraetetypGruppe(r.code), r.receiver);
        // Compared exactly, without a tolerance: the function has to return the very float written
        // in the table, not one reached by rounding arithmetic.
        EXPECT_EQ(StandardHintergrundLeuchtdichte(r.code), r.luminance);
        EXPECT_EQ(StandardDezibelVerschiebung(r.code), r.shift);
        // Size, duration and limit must stay in this order, since the list of warnings expected at
        // the end of the pass follows it.
        EXPECT_EQ(StandardStimulusGroesse(r.code), r.size);
        EXPECT_EQ(StandardStimulusDauer(r.code, 0), r.duration);
        EXPECT_EQ(StandardStimulusFarbe(r.code), r.colour);
        EXPECT_EQ(StandardHintergrundFarbe(r.code), r.background);
        EXPECT_EQ(StandardAbsolutdefektGrenze(r.code), r.limit);
        EXPECT_EQ(StandardDefektwert(r.code), r.defect);

        // GeraetetypPruefen writes its result through the pointer, so it gets a copy and the row's
        // code stays available. Type 38 stays 38, while the undefined 3 becomes 0, which is itself
        // a defined type.
        int checked = r.code;
        GeraetetypPruefen(&checked);
        EXPECT_EQ(checked, r.instrument ? r.code : 0);
        if (r.instrument && r.code >= 0 && r.code <= 46)
            ++instruments;

        // The three standards of an undefined type each warn once, in the order asked.
        if (r.instrument)
            EXPECT_TRUE(ShownWarnings().empty());
        else
            EXPECT_EQ(ShownWarnings(),
                      (std::vector<std::string>{kSizeWarning, kDurationWarning, kLimitWarning}));
    }
    // Catches a row that was lost or had its flag switched, which the checks within the loop would
    // not notice.
    EXPECT_EQ(instruments, 28);
}

TEST(InstrumentTest, DurationDependsOnTheProgramForHfaAndOctopus)
{
    struct Case {
        int type, program;
        float seconds;
    };
    // Types 0, 13 and 33 take 0.5 s for programs 26, 28 and 29, but not 27. Types 2 and 12 take it
    // for 82, while 81 and 29 keep 0.1 s. The remaining types keep their own standard even for
    // these programs, such as 0.4 s for type 38.
    const Case cases[] = {
        {0, 26, 0.5f},  {0, 28, 0.5f},  {0, 29, 0.5f},  {0, 27, 0.2f},  {13, 29, 0.5f},
        {33, 26, 0.5f}, {12, 82, 0.5f}, {12, 29, 0.1f}, {2, 82, 0.5f},  {20, 81, 0.1f},
        {38, 82, 0.4f}, {38, 29, 0.4f}, {15, 82, 0.2f}, {15, 29, 0.2f}, {11, 26, 0.2f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandardStimulusDauer(c.type, c.program), c.seconds) << c.type << "/" << c.program;
    // Nothing clears the record within the loop, so this one check covers all the cases.
    EXPECT_TRUE(ShownWarnings().empty());
}

TEST(InstrumentTest, OnlyTheThreeStandardsOfAnUndefinedTypeWarn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // Three undefined types from the table, two of them with a receiver of their own, and one code
    // below it.
    for (int type : {4, 14, 42, -7}) {
        testenv::Dialogs().ClearShown();
        // Results are dropped on purpose, as only the absence of a warning counts here.
        GeraeteFamilie(type);
        GeraetetypGruppe(type);
        StandardStimulusFarbe(type);
        StandardHintergrundFarbe(type);
        StandardHintergrundLeuchtdichte(type);
        StandardDezibelVerschiebung(type);
        StandardDefektwert(type);
        AugeFuerProgramm(2, type, 29);
        ProgrammAnzeigeName("", type, 1, 60);
        EXPECT_TRUE(ShownWarnings().empty()) << type;

        // Every call warns again: nothing is remembered between calls.
        EXPECT_EQ(StandardAbsolutdefektGrenze(type), -1);
        EXPECT_EQ(StandardAbsolutdefektGrenze(type), -1);
        EXPECT_EQ(ShownWarnings(), (std::vector<std::string>{kLimitWarning, kLimitWarning})) << type;
    }
}

TEST(InstrumentTest, EyeForProgram)
{
    // Program 29 on types 0 and 13 gives 3 whatever eye is passed in; otherwise the eye comes back
    // unchanged. Type 33 belongs to the same family 0 yet is excluded, so the rule cannot be
    // written with GeraeteFamilie.
    EXPECT_EQ(AugeFuerProgramm(2, 0, 29), 3);
    EXPECT_EQ(AugeFuerProgramm(1, 13, 29), 3);
    EXPECT_EQ(AugeFuerProgramm(0, 13, 29), 3);
    EXPECT_EQ(AugeFuerProgramm(2, 33, 29), 2);  // only types 0 and 13
    EXPECT_EQ(AugeFuerProgramm(1, 0, 28), 1);
    EXPECT_EQ(AugeFuerProgramm(2, 12, 29), 2);
}

TEST(InstrumentTest, StrategyKind)
{
    for (int s : {3, 4, 5, 6, 7, 24, 41, 55, 56, 57, 65})
        EXPECT_EQ(StrategieArt(s), 2) << s;
    // Holds the neighbours of each listed code or run, such as 2 and 8 around 3 to 7. With 165 and
    // -3 it also shows that neither an added hundred nor a sign is stripped: 165 is not read as
    // 65.
    for (int s : {0, 1, 2, 8, 23, 25, 40, 42, 54, 58, 64, 66, 100, 101, 165, -1, -3})
        EXPECT_EQ(StrategieArt(s), 3) << s;
}

TEST(InstrumentTest, ProgramDisplayName)
{
    struct Case {
        const char* name;
        int type;
        int program;
        int points;
        const char* result;
    };
    // For types 15, 16, 35 and 36 an area name is chosen from program and point count and put
    // before the trimmed name, unless the name already holds it in any letter case. The longer
    // variants are matched by their short form: "SITA 24-2" with 76 points stays alone although
    // the area would be "24-2bs". Programs 11 to 18 subtract 10, so 18 gives AREA-8. Point counts
    // sit on both sides of most steps, as 67 and 66 do between AREA-3 and AREA-8.
    const Case cases[] = {
        // Oculus program 1: area by point count, thresholds from the largest down.
        {"Screening", 15, 1, 60, "AREA-7 - Screening"},
        {"  Screening  ", 36, 1, 60, "AREA-7 - Screening"},
        {"my area test", 15, 1, 60, "my area test"},
        {"AREA-7", 15, 1, 60, "AREA-7"},
        {"", 15, 1, 185, "AREA-1"},
        {"", 15, 1, 184, "AREA-2"},
        {"", 15, 1, 125, "AREA-2"},
        {"", 15, 1, 67, "AREA-3"},
        {"", 15, 1, 66, "AREA-8"},
        {"", 15, 1, 64, "AREA-8"},
        {"", 15, 1, 63, "AREA-7"},
        {"", 15, 1, 59, "AREA-7"},
        {"", 15, 1, 58, "AREA-4"},
        {"", 15, 1, 51, "AREA-4"},
        {"", 15, 1, 50, "AREA-"},
        // Program 2.
        {"", 16, 2, 90, "AREA6"},
        {"", 16, 2, 89, "AREA5"},
        {"", 16, 2, 40, "AREA5"},
        {"", 16, 2, 39, "AREA"},
        {"Area x", 16, 2, 90, "Area x"},
        {"x", 16, 2, 90, "AREA6 - x"},
        // Programs 11 to 18.
        {"", 35, 11, 0, "AREA-1"},
        {"X", 36, 18, 0, "AREA-8 - X"},
        {"Big area", 35, 14, 0, "Big area"},
        {"", 35, 19, 0, "Prog#19"},
        {"", 35, 10, 0, "Prog#10"},
        // Fixed area names, dropped when the name holds them.
        {"", 15, 47, 0, "10-2"},
        {"Central", 15, 47, 0, "10-2 - Central"},
        {"central 10-2", 15, 47, 0, "central 10-2"},
        {"", 15, 52, 0, "P-60"},
        {"", 15, 136, 0, "Esterman"},
        {"ESTERMAN bin", 15, 136, 0, "ESTERMAN bin"},
        {"", 15, 222, 0, "30x24"},
        {"", 15, 252, 0, "Quick"},
        {"", 15, 253, 0, "Training"},
        {"", 15, 62, 120, "FeV-70plus"},
        {"", 15, 62, 119, "FeV-70"},
        {"fev-70 plus", 15, 62, 120, "fev-70 plus"},
        {"", 15, 250, 57, "24-2bs"},
        {"", 15, 250, 56, "24-2"},
        {"SITA 24-2", 15, 250, 76, "SITA 24-2"},
        {"", 15, 251, 79, "30-2bs"},
        {"", 15, 251, 78, "30-2"},
        // Empty results fall back to the program number, for every family.
        {"", 15, 0, 0, "Prog#0"},
        {"", 20, 0, 0, "Prog#0"},
        {"   ", 0, 255, 0, "Prog#255"},
        {"", 0, 1, 60, "Prog#1"},
        {"", 4, 250, 76, "Prog#250"},
        {" 30-2 ", 0, 250, 76, "30-2"},
        {"Screening", 0, 1, 60, "Screening"},
    };
    for (const Case& c : cases) {
        const S name(c.name);
        // The program is passed as one byte, so 255 is the highest number a case can use; 256
        // would wrap to 0.
        EXPECT_EQ(ProgrammAnzeigeName(name, c.type, static_cast<uint8_t>(c.program),
                                      static_cast<int16_t>(c.points)),
                  c.result)
            << '"' << c.name << "\" " << c.type << "/" << c.program << "/" << c.points;
        EXPECT_EQ(name, c.name);  // the caller's name is left as it was
    }
}

}  // namespace
