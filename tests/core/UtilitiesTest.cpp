/*
 * Checks small helpers on fixed numbers: rectangle sizes and fitting, colour codes and names, a
 * stopwatch in whole seconds and a bounded copy. Fitting and colours run through tables that name
 * the failing row. The stopwatch tests replace the local time of the whole process, so their
 * fixture has to give it back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/Utilities.h"
#include "platform/Clock.h"

namespace {
// The edges come in the order left, top, right, bottom. Berechnen must follow them, since width,
// height and ratio are stored fields derived from the edges.
Rechteck_klasse Rechteck(int32_t l, int32_t o, int32_t r, int32_t u)
{
    Rechteck_klasse x;
    x.Links = l, x.Oben = o, x.Rechts = r, x.Unten = u;
    x.Berechnen();
    return x;
}

// Compares the stored sizes with the expected edges too, so edges that were moved without a new
// calculation are noticed.
void ErwarteKanten(const Rechteck_klasse& x, int32_t l, int32_t o, int32_t r, int32_t u)
{
    EXPECT_EQ(x.Links, l);
    EXPECT_EQ(x.Oben, o);
    EXPECT_EQ(x.Rechts, r);
    EXPECT_EQ(x.Unten, u);
    EXPECT_EQ(x.Breite, r - l);
    EXPECT_EQ(x.Hoehe, u - o);
}

TEST(RechteckTest, SizesRatioAndMargins)
{
    Rechteck_klasse x = Rechteck(10, 20, 110, 70);
    EXPECT_EQ(x.Breite, 100);
    EXPECT_EQ(x.Hoehe, 50);
    // The ratio is height by width, 50 / 100. A width of 0 gives 0 instead of a division.
    EXPECT_FLOAT_EQ(x.Verhaeltnis, 0.5f);
    EXPECT_FLOAT_EQ(Rechteck(5, 0, 5, 80).Verhaeltnis, 0.0f);

    // Each edge moves inwards by its own amount: 10 + 1, 20 + 2, 110 - 3, 70 - 4.
    x.Verkleinern(1, 2, 3, 4);
    ErwarteKanten(x, 11, 22, 107, 66);

    Rechteck_klasse ziel;
    ziel.Links = 999;  // stale fields are recomputed by the assignment
    ziel.Breite = 1;
    ziel = Rechteck(0, 0, 40, 10);
    ErwarteKanten(ziel, 0, 0, 40, 10);
    EXPECT_FLOAT_EQ(ziel.Verhaeltnis, 0.25f);

    Rechteck_klasse raender;
    // The result holds distances, not coordinates: on the right 400 - 380 = 20, at the bottom 300
    // - 250 = 50.
    raender.RaenderSetzen(Rechteck(0, 0, 400, 300), Rechteck(10, 20, 380, 250));
    ErwarteKanten(raender, 10, 20, 20, 50);
}

TEST(RechteckTest, Einpassen)
{
    // The picture keeps its ratio, fills the target in one direction and is centred in the other.
    // For 40 x 20 in a target 100 wide and 200 high, the height becomes 50, 150 are left over, and
    // half of that puts the top at 20 + 75 = 95. In the row with width 101, 51 are left over and
    // halved to 25.
    struct Fall {
        Rechteck_klasse ziel, bild;
        int32_t l, o, r, u;
    } faelle[] = {
        {Rechteck(0, 0, 400, 200), Rechteck(0, 0, 10, 10), 100, 0, 300, 200},  // wider target
        {Rechteck(0, 0, 200, 400), Rechteck(0, 0, 10, 10), 0, 100, 200, 300},  // taller target
        {Rechteck(10, 20, 110, 220), Rechteck(0, 0, 40, 20), 10, 95, 110, 145},
        {Rechteck(50, 60, 250, 160), Rechteck(7, 7, 27, 17), 50, 60, 250, 160},  // equal ratios
        {Rechteck(0, 0, 101, 50), Rechteck(0, 0, 3, 3), 25, 0, 75, 50},          // halves drop the rest
        {Rechteck(0, 0, 100, 33), Rechteck(0, 0, 3, 1), 0, 0, 99,
         33},  // width 99: 1 px left over, halved to 0
        {Rechteck(0, 0, 400, 200), Rechteck(0, 0, 0, 10), 0, 100, 400, 100},  // no width: no height
        {Rechteck(0, 0, 100, -50), Rechteck(0, 0, 0, 10), 50, 0, 50, -50},    // would divide by 0
    };
    for (const Fall& f : faelle) {
        // A copy, because Einpassen writes its result into the second argument.
        Rechteck_klasse bild = f.bild;
        Rechteck_klasse::Einpassen(f.ziel, bild);
        SCOPED_TRACE(::testing::Message()
                     << f.ziel.Links << "," << f.ziel.Oben << "," << f.ziel.Rechts << "," << f.ziel.Unten);
        ErwarteKanten(bild, f.l, f.o, f.r, f.u);
    }
}

TEST(FarbenTest, CodesAndNames)
{
    // The index is the colour code. Codes 16 to 20 repeat earlier colours: 16 is the same as 14,
    // 17 and 18 as 12, 19 and 20 as 10.
    const uint32_t erwartet[21] = {
        RgbWert(0, 0, 0),       RgbWert(0, 0, 184),   RgbWert(0, 160, 0),   RgbWert(0, 128, 128),
        RgbWert(184, 0, 0),     RgbWert(192, 0, 128), RgbWert(184, 96, 0),  RgbWert(192, 192, 192),
        RgbWert(128, 128, 128), RgbWert(0, 0, 224),   RgbWert(0, 232, 0),   RgbWert(0, 255, 255),
        RgbWert(255, 0, 0),     RgbWert(255, 128, 0), RgbWert(255, 255, 0), RgbWert(255, 255, 255),
        RgbWert(255, 255, 0),   RgbWert(255, 0, 0),   RgbWert(255, 0, 0),   RgbWert(0, 232, 0),
        RgbWert(0, 232, 0),
    };
    for (int code = 0; code < 21; ++code)
        EXPECT_EQ(FarbeNachRGB(code), erwartet[code]) << code;
    // Codes outside 0 to 20 give 0, which is also the value of code 0.
    EXPECT_EQ(FarbeNachRGB(21), 0u);
    EXPECT_EQ(FarbeNachRGB(-1), 0u);
    // Red lies in the lowest byte: 1 + 2 * 256 + 3 * 65536.
    EXPECT_EQ(RgbWert(1, 2, 3), 0x030201u);

    // Case is ignored, but the name must match in full; one trailing blank is enough to miss.
    // Unknown names give 0, which a caller cannot tell from "schwarz".
    struct Fall {
        const char* name;
        int code;
    } faelle[] = {
        {"red", 4},
        {"Rot", 4},
        {"DARK_RED", 4},
        {"dark_blue", 1},
        {"Gruen", 2},
        {"magenta", 13},
        {"Weiss", 15},
        {"gelb", 14},
        {"LIGHT_GRAY", 7},
        {"schwarz", 0},
        {"orange", 0},
        {"", 0},
        {"LIGHT_GRAY ", 0},
        {"GREY", 0},
        {"RED_RED_RED_RED_RED_RED_RED_RED", 0},  // 31 characters: looked up, not found
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(FarbNummerAusName(f.name), f.code) << f.name;
    // One character longer than the last name in the table; the result is 0 again.
    EXPECT_EQ(FarbNummerAusName(std::string(32, 'A')), 0);
}

class StoppuhrTest : public ::testing::Test {
protected:
    // Without this the fixed time would stay in force for later tests.
    void TearDown() override { platform::ClearFixedLocalTime(); }
    static void Um(int h, int m, int s) { platform::SetFixedLocalTime({2026, 8, 24, h, m, s, 0}); }
};

TEST_F(StoppuhrTest, WholeSecondsSinceTheStart)
{
    int64_t start = 0;
    Um(23, 59, 55);
    // -1 starts the stopwatch and returns 0. With a pointer the start is kept in the caller's
    // variable.
    EXPECT_EQ(ZeitAbgelaufen(-1, &start), 0);
    EXPECT_EQ(ZeitAbgelaufen(-1), 0);                        // the process-wide start
    platform::SetFixedLocalTime({2026, 8, 25, 0, 0, 5, 0});  // across midnight
    EXPECT_EQ(ZeitAbgelaufen(10, &start), 0);                // exactly 10 s
    EXPECT_EQ(ZeitAbgelaufen(10), 0);
    // The limit must be exceeded, not just reached: 10 s have passed, so 9 gives 1 and 10 gives 0.
    EXPECT_EQ(ZeitAbgelaufen(9, &start), 1);
    platform::SetFixedLocalTime({2026, 8, 25, 0, 0, 6, 0});
    EXPECT_EQ(ZeitAbgelaufen(10, &start), 1);  // 11 s
    EXPECT_EQ(ZeitAbgelaufen(10), 1);

    // Restarting one stopwatch leaves the other alone.
    EXPECT_EQ(ZeitAbgelaufen(-1, &start), 0);
    // Just restarted, 0 s have passed, and 0 is not more than 0. The process-wide start is still
    // 11 s back.
    EXPECT_EQ(ZeitAbgelaufen(0, &start), 0);
    EXPECT_EQ(ZeitAbgelaufen(10), 1);
}

TEST(BegrenztKopierenTest, CopiesAtMostTheFieldWidth)
{
    // Wider than the field of 8, so the four 'x' at the end show a write beyond it.
    char feld[12];
    std::memset(feld, 'x', sizeof feld);
    EXPECT_EQ(BegrenztKopieren(feld, "abc", 8), feld);
    // The rest of the field is filled with zeros, 3 characters and 5 zeros here. memcmp is needed
    // because a string comparison would stop at the first zero.
    EXPECT_EQ(std::memcmp(feld, "abc\0\0\0\0\0xxxx", 12), 0);

    std::memset(feld, 'x', sizeof feld);
    BegrenztKopieren(feld, "abcdefghijkl", 8);
    EXPECT_EQ(std::memcmp(feld, "abcdefghxxxx", 12), 0);  // no terminator, nothing beyond

    // A source without a terminator is never read past the field width.
    const char quelle[4] = {'w', 'x', 'y', 'z'};
    std::memset(feld, 'x', sizeof feld);
    BegrenztKopieren(feld, quelle, 4);
    EXPECT_EQ(std::memcmp(feld, "wxyzxxxx", 8), 0);

    std::memset(feld, 'x', sizeof feld);
    // A null source acts like an empty one: all 6 bytes become zero.
    BegrenztKopieren(feld, nullptr, 6);
    EXPECT_EQ(std::memcmp(feld, "\0\0\0\0\0\0xx", 8), 0);

    std::memset(feld, 'x', sizeof feld);
    // With width 0 not even a terminator is written.
    BegrenztKopieren(feld, "abc", 0);
    EXPECT_EQ(feld[0], 'x');
    EXPECT_EQ(BegrenztKopieren(nullptr, "abc", 4), nullptr);
}
}  // namespace
