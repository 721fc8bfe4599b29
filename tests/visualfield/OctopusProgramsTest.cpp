/*
 * Checks the conversions that turn raw Octopus codes into instrument types, eye numbers, strategy
 * numbers, program names and whole decibels. Each test walks a table of inputs and expected
 * results, covering ordinary values as well as fallbacks and range limits. EXPECT_EQ does not stop
 * the loop, so one run reports every failing row, and the streamed input identifies it. Results of
 * one conversion are also passed on to GeraeteFamilie and StrategieArt, which ties the numbering
 * of both sides together.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

#include "visualfield/Instrument.h"
#include "visualfield/OctopusPrograms.h"

namespace {

TEST(OctopusProgramsTest, InstrumentCodes)
{
    // Code 7 and unlisted codes such as 9, 50 or 103 share type 20, so the type alone cannot tell
    // a known instrument from the fallback.
    const std::pair<int, int> cases[] = {
        {0, 12},  {1, 2},    {2, 9},    {3, 7},  {4, 8},   {5, 17},  {6, 18},   {7, 20},      {8, 21},
        {100, 0}, {101, 13}, {102, 33}, {9, 20}, {50, 20}, {99, 20}, {103, 20}, {0xFFFF, 20},  // read
                                                                                               // unsigned:
                                                                                               // not -1
    };
    for (const auto& [code, type] : cases) {
        EXPECT_EQ(OctoGeraetetyp(static_cast<uint16_t>(code)), type) << code;
        // The conditional binds more loosely than ||, so types 0, 13 and 33 expect family 0 and
        // the rest expect 1.
        EXPECT_EQ(GeraeteFamilie(type), type == 0 || type == 13 || type == 33 ? 0 : 1) << code;
    }
}

TEST(OctopusProgramsTest, EyeCodes)
{
    // Codes 0, 1 and 2 become 2, 1 and 3, so the raw code cannot stand in for the result; the
    // other inputs, including negative ones, give 0.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 1}, {2, 3}, {3, 0}, {-1, 0}, {100, 0}};
    for (const auto& [code, eye] : cases)
        EXPECT_EQ(OctoAugeUmsetzen(static_cast<int16_t>(code)), eye) << code;
}

TEST(OctopusProgramsTest, StrategyModeAndNumber)
{
    struct Case {
        int code, mode, number;
    };
    // Mode 2 goes with codes 2, 4 and 12 alone. Out-of-range codes such as -2 and 1000 fall back
    // to mode 1 and number 0, the same pair as code 0.
    const Case cases[] = {
        {0, 1, 0}, {1, 1, 20}, {2, 2, 4},   {3, 1, 0},   {4, 2, 3},   {5, 1, 12}, {6, 1, 22}, {7, 1, 12},
        {8, 1, 0}, {9, 1, 0},  {10, 1, 23}, {11, 1, 12}, {12, 2, 41}, {13, 1, 0}, {-2, 1, 0}, {1000, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OctoStrategieModus(c.code), c.mode) << c.code;
        EXPECT_EQ(OctoStrategieUmsetzen(c.code), c.number) << c.code;
    }
    // The numbers feed the strategy kind: the two-phase strategies 3, 4 and 41 are kind 2.
    EXPECT_EQ(StrategieArt(OctoStrategieUmsetzen(2)), 2);
    EXPECT_EQ(StrategieArt(OctoStrategieUmsetzen(12)), 2);
    // Code 1 becomes number 20, which lands in kind 3 although its mode is 1.
    EXPECT_EQ(StrategieArt(OctoStrategieUmsetzen(1)), 3);
}

TEST(OctopusProgramsTest, ProgramNames)
{
    struct Case {
        int type, program;
        const char* name;
    };
    // Names cannot be turned back into numbers: 200, 201 and 202 all give "CT", and 1000 is cut to
    // "000". For type 7, 155 gives "F5" (155 - 150), while 150 and 160 stay numeric and pin both
    // ends of that range.
    const Case cases[] = {
        // Fixed names.
        {9, 0, "?"},
        {9, 52, "32-P"},
        {9, 53, "G-P"},
        {9, 80, "ST"},
        {9, 81, "FX"},
        {9, 82, "BG"},
        {9, 83, "NT"},
        {9, 84, "N1"},
        {9, 90, "ET"},
        {9, 91, "FG"},
        {9, 92, "BT"},
        {9, 101, "SARGON"},
        {9, 162, "D1"},
        {9, 171, "LVC"},
        {9, 172, "LVP"},
        {9, 200, "CT"},
        {9, 201, "CT"},
        {9, 202, "CT"},
        {9, 222, "C08"},
        // Numbers: two digits below 100, three from 100 on, the last three of longer ones.
        {9, 5, "05"},
        {9, 7, "07"},
        {9, 45, "45"},
        {9, 99, "99"},
        {9, 100, "100"},
        {9, 120, "120"},
        {9, 203, "203"},
        {9, 1000, "000"},
        {9, 1234, "234"},
        // 161 and 221 by instrument.
        {9, 161, "G1"},
        {2, 161, "G1X"},
        {17, 161, "G1X"},
        {18, 161, "G1X"},
        {12, 161, "G2"},
        {20, 161, "G2"},
        {21, 161, "G2"},
        {7, 161, "G1"},
        {9, 221, "M1"},
        {18, 221, "M1X"},
        {12, 221, "M2"},
        {21, 221, "M2"},
        // 80 only on the 1-2-3 and 301/311.
        {2, 80, "STX"},
        {17, 80, "STX"},
        {12, 80, "ST"},
        // Octopus 201: F1..F9 and J0.
        {7, 151, "F1"},
        {7, 155, "F5"},
        {7, 159, "F9"},
        {7, 150, "150"},
        {7, 160, "160"},
        {7, 190, "J0"},
        {9, 155, "155"},
        {17, 155, "155"},
        {9, 190, "190"},
        {7, 5, "05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OctoProgrammName(c.type, c.program), c.name) << c.type << "/" << c.program;
}

TEST(OctopusProgramsTest, ProgramFromIdentificationBytes)
{
    auto field = [](int b11, int b12, int b13) {
        std::array<uint8_t, 14> bytes{};
        // The nonzero filler makes a read from a wrong index show up as 238 instead of passing for
        // a plausible zero.
        bytes.fill(0xEE);
        bytes[11] = static_cast<uint8_t>(b11);
        bytes[12] = static_cast<uint8_t>(b12);
        bytes[13] = static_cast<uint8_t>(b13);
        return bytes;
    };
    struct Case {
        int type, b11, b12, b13, program;
    };
    // With 23 and 25 in the last two bytes, the first one selects the program: 20 gives 80 and 21
    // gives 161 for type 12. Changing 25 to 24 turns that 161 into 200. Types 0, 9 and 13 give 0
    // even for bytes that yield a program on type 12.
    const Case cases[] = {
        {12, 21, 23, 25, 161}, {12, 20, 23, 25, 80},  {2, 22, 23, 25, 200}, {17, 19, 23, 25, 0},
        {12, 21, 23, 24, 200}, {18, 21, 22, 25, 200}, {20, 0, 0, 0, 200},   {21, 21, 23, 25, 161},
        {0, 21, 23, 25, 0},    {9, 21, 23, 24, 0},    {13, 20, 23, 25, 0},
    };
    for (const Case& c : cases) {
        // The array needs a name here because data() points into it during the call.
        const auto bytes = field(c.b11, c.b12, c.b13);
        EXPECT_EQ(OctoProgrammAusKennung(c.type, bytes.data()), c.program)
            << c.type << ": " << c.b11 << "," << c.b12 << "," << c.b13;
    }
}

TEST(OctopusProgramsTest, TenthsToWholeDecibels)
{
    // Negative input gives 105, and 0 to 4, which would round to zero, give -2. From 5 on halves
    // round up: (305 + 5) / 10 = 31. For 32767 the sum 32772 no longer fits int16_t, so the
    // addition needs a wider type to reach 3277.
    const std::pair<int, int> cases[] = {
        {-1, 105}, {-32768, 105}, {0, -2},   {4, -2},   {5, 1},        {14, 1},
        {15, 2},   {305, 31},     {304, 30}, {100, 10}, {32767, 3277},
    };
    for (const auto& [tenths, decibels] : cases)
        EXPECT_EQ(ZehntelRunden(static_cast<int16_t>(tenths)), decibels) << tenths;
}

}  // namespace
