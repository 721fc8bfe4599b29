#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tests/visualfield/GoldenFile.h"
#include "visualfield/GreyMap.h"

namespace {

struct Punkt {
    float x, y;
    int16_t wert;
};

// The visited cells -30..30 as text: one line per y index from +30 (top) down to -30, each
// cell right-aligned in four characters, "  ." for an empty one.
std::string Dump(const Grau_klasse& karte)
{
    std::string s;
    for (int y = 30; y >= -30; --y) {
        for (int x = -30; x <= 30; ++x) {
            const int16_t v = karte.WertAusGraufeld(static_cast<int16_t>(y), static_cast<int16_t>(x));
            char zelle[8];
            if (v >= Grau_klasse::kLeer)
                std::snprintf(zelle, sizeof zelle, "%4s", ".");
            else
                std::snprintf(zelle, sizeof zelle, "%4d", v);
            s += zelle;
        }
        s += "\n";
    }
    return s;
}

void Berechnen(Grau_klasse& karte, int16_t skala, int16_t radiusMax, int32_t auge,
               const std::vector<Punkt>& punkte)
{
    karte.RasterInitialisieren(skala, radiusMax, 2, auge);
    for (const Punkt& p : punkte)
        karte.WertNachGraufeld(p.y, p.x, p.wert);
    karte.GraufeldBerechnen();
}

// A smooth made-up field: deviations falling from 0 at the centre to -12 at 30 degrees, with
// a deeper upper nasal step, so that fills and interpolations show in the numbers.
int16_t Feldwert(float x, float y)
{
    const double r = std::sqrt(x * x + y * y);
    double v = -r * 0.4;
    if (y > 0 && x < 0)
        v -= 6;
    return static_cast<int16_t>(std::lround(v));
}

// The 80 points of a square 6-degree grid within 30 degrees.
std::vector<Punkt> Raster6(float ausserHalb = 30.0f)
{
    std::vector<Punkt> punkte;
    for (int ix = -27; ix <= 27; ix += 6)
        for (int iy = -27; iy <= 27; iy += 6)
            if (std::sqrt(double(ix * ix + iy * iy)) <= ausserHalb + 0.5)
                punkte.push_back({float(ix), float(iy), Feldwert(ix, iy)});
    return punkte;
}

// The grid without its two points in the blind-spot rectangle (x 12..18, y -6..4), as a
// display shows an exam after the blind-spot points were removed.
std::vector<Punkt> OhneBlindfleck(std::vector<Punkt> punkte)
{
    std::erase_if(punkte, [](const Punkt& p) { return p.x >= 12 && p.x <= 18 && p.y >= -6 && p.y <= 4; });
    return punkte;
}

TEST(GreyMapTest, RasterIndexRoundsWithItsBiasAndKeepsToTheGrid)
{
    Grau_klasse karte;
    karte.RasterInitialisieren(30, 30, 2, 2);
    struct Fall {
        float wert;
        int16_t index;
    };
    for (const Fall& f : {Fall{0.0f, 0},
                          {12.4f, 12},
                          {12.5f, 13},
                          {-12.5f, -12},
                          {-12.6f, -13},
                          {30.5f, 31},
                          {45.0f, 31},
                          {-30.5f, -30},
                          {-45.0f, -31},
                          {1e30f, 31},
                          {NAN, -31}})
        EXPECT_EQ(karte.RasterIndex(f.wert), f.index) << f.wert;
    EXPECT_FLOAT_EQ(karte.SkalenWert(30), 29.99f);

    karte.RasterInitialisieren(60, 30, 2, 2);
    EXPECT_EQ(karte.RasterIndex(12.0f), 6);  // two degrees a cell
}

TEST(GreyMapTest, EntriesLandInTheirCellAndReadsOutsideTheGridReport)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    Grau_klasse karte;
    karte.RasterInitialisieren(30, 30, 2, 2);
    EXPECT_EQ(karte.Eintraege(), 0);
    EXPECT_EQ(karte.WertAusGraufeld(0, 0), 99);
    karte.WertNachGraufeld(0.0f, 0.0f, -7);
    EXPECT_EQ(*karte.Rasterwert(31, 31), -7);
    karte.WertNachGraufeld(0.0f, 45.0f, 5);  // counted in the outer ring
    karte.WertNachGraufeld(0.0f, 45.0f, 6);  // overwrites and counts again
    EXPECT_EQ(karte.Eintraege(), 3);
    EXPECT_EQ(karte.WertAusGraufeld(0, 31), 6);
    ASSERT_TRUE(testenv::Dialogs().Shown().empty());

    struct Fall {
        int16_t y, x;
        const char* code;
        const char* zeile;
    };
    for (const Fall& f : {Fall{-32, 0, "-2", "225"}, {0, 32, "-1", "223"}, {-32, 40, "-2", "225"}}) {
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(karte.WertAusGraufeld(f.y, f.x), 99);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].code, f.code);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].line, f.zeile);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].message, "WertAusGraufeld");
    }
}

// A map at scale 30 (one cell a degree) with the given cells entered.
void Zellen(Grau_klasse& karte, std::initializer_list<Punkt> punkte)
{
    karte.RasterInitialisieren(30, 30, 2, 3);
    for (const Punkt& p : punkte)
        karte.WertNachGraufeld(p.y, p.x, p.wert);
}

TEST(GreyMapTest, SingleStepsFillAsTheirRulesSay)
{
    Grau_klasse karte;
    Zellen(karte, {{0, 2, 10}, {4, 2, 13}, {10, 2, 13}, {14, 2, 10}});
    karte.Zeileninterpolation();
    for (int16_t x : {1, 2, 3})
        EXPECT_EQ(karte.WertAusGraufeld(2, x), 10 + x - 1) << x;  // 10, 11, 12
    for (int16_t x : {11, 12, 13})
        EXPECT_EQ(karte.WertAusGraufeld(2, x), 13 - (x - 10) + 1) << x;  // 13, 12, 11
    EXPECT_EQ(karte.WertAusGraufeld(2, 7), 13);

    // slope 1/2 between (y 1, x t) and (y 5, x t + 2), t = 4
    Zellen(karte, {{4, 1, -2}, {6, 5, -10}});
    karte.Diagonalinterpolation(3);
    EXPECT_EQ(karte.WertAusGraufeld(2, 5), -4);
    EXPECT_EQ(karte.WertAusGraufeld(3, 5), -6);
    EXPECT_EQ(karte.WertAusGraufeld(4, 6), -8);
    EXPECT_EQ(karte.WertAusGraufeld(3, 4), 99);

    // two known values: no value near the centre, their mean outside 0.85 of the half-width
    EXPECT_EQ(karte.Kombination(0, 0, 10, 20, 99, 99), 99);
    EXPECT_EQ(karte.Kombination(0, 27, 10, 20, 99, 99), 15);
    EXPECT_EQ(karte.Kombination(0, 0, 10, 20, 30, 99), 20);
    EXPECT_EQ(karte.Kombination(0, 0, -10, -21, -30, 99), -20);

    // a value beyond the scale reaches the visited cells only through the odd block spreading
    Zellen(karte, {{40, 3, -5}, {-40, 3, -7}});
    EXPECT_EQ(karte.WertAusGraufeld(3, 31), -5);
    karte.Blockverteilung();
    EXPECT_EQ(karte.WertAusGraufeld(2, 30), -5);
    EXPECT_EQ(karte.WertAusGraufeld(4, 30), -5);
    EXPECT_EQ(karte.WertAusGraufeld(3, -30), 99);
}

TEST(GreyMapTest, RegularityTest)
{
    Grau_klasse karte;
    Zellen(karte, {{3, 3, 0}, {9, 3, 0}, {3, 9, 0}});
    EXPECT_TRUE(karte.Regelmaessig());  // fewer than 10 known cells
    karte.RasterInitialisieren(30, 30, 2, 3);
    for (const Punkt& p : Raster6())
        karte.WertNachGraufeld(p.y, p.x, p.wert);
    EXPECT_TRUE(karte.Regelmaessig());  // 100 / 80, gaps all 6
    // a dense 2-degree centre with a few far points: gaps 2 and 16 in both directions
    karte.RasterInitialisieren(30, 30, 2, 3);
    for (int ix = -5; ix <= 5; ix += 2)
        for (int iy = -5; iy <= 5; iy += 2)
            karte.WertNachGraufeld(float(iy), float(ix), 0);
    for (float v : {-21.0f, 21.0f})
        for (float w : {-21.0f, 21.0f})
            karte.WertNachGraufeld(v, w, 0);
    EXPECT_FALSE(karte.Regelmaessig());
}

TEST(GreyMapTest, AScaleBelowOneTakesNoEntriesAndComputesAnEmptyMap)
{
    Grau_klasse karte;
    Berechnen(karte, 0, 30, 2, Raster6());
    EXPECT_EQ(karte.Eintraege(), 0);
    EXPECT_EQ(karte.RasterIndex(12.0f), 0);
    EXPECT_EQ(Dump(karte).find_first_not_of(" .\n"), std::string::npos);
}

TEST(GreyMapTest, ChoiceBetweenTwoMapsFollowsTheParityRules)
{
    struct Fall {
        int16_t a, b, c, d, e, ergebnis;
    };
    for (const Fall& f : {Fall{3, 4, 10, 20, 50, 20},
                          {2, 4, 10, 20, 50, 10},
                          {3, 4, 20, 10, 50, 20},
                          {3, 3, 20, 10, 50, 10},
                          {3, 4, 10, 20, 0, 20},
                          {-1, 0, 20, 10, 0, 20},
                          {-3, 1, 20, 10, 0, 20},
                          {-3, 2, 20, 10, 0, 10},
                          {4, 5, 10, 20, 40, 10}})
        EXPECT_EQ(GraumusterWaehlen(f.a, f.b, f.c, f.d, f.e), f.ergebnis)
            << f.a << " " << f.b << " " << f.c << " " << f.d << " " << f.e;
}

// Golden value dumps. Checked by eye against the rules when they were made:
// - regular 6-degree grid (right eye, scale 30, two points in the blind-spot rectangle):
//   filled inside the grid's envelope, corners beyond 30 degrees clipped, measured cells keep
//   their values;
// - irregular pattern (2-degree central grid plus peripheral points, eye code 3): the central
//   block is filled densely, the periphery bridged, no blind-spot clearing;
// - ring of points at 10 to 20 degrees: a hole of radius 8 at scale 30, none at scale 20;
// - right eye without a point in the blind-spot rectangle: the rectangle is empty; with one
//   point inside, and for eye code 3, it keeps the filled values; a left eye's rectangle lies
//   at x -18..-12;
// - largest radius 55: the narrower envelope margins (2, 4, 1).
TEST(GreyMapTest, ComputedMapsMatchTheirGoldenDumps)
{
    std::vector<Punkt> zentral;
    for (int ix = -9; ix <= 9; ix += 2)
        for (int iy = -9; iy <= 9; iy += 2)
            zentral.push_back({float(ix), float(iy), Feldwert(ix, iy)});
    for (float w : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f}) {
        const float x = 25.0f * std::cos(w * 3.14159265f / 180.0f),
                    y = 25.0f * std::sin(w * 3.14159265f / 180.0f);
        zentral.push_back({x, y, Feldwert(x, y)});
    }
    std::vector<Punkt> ring;
    for (float r : {10.0f, 15.0f, 20.0f})
        for (int w = 0; w < 360; w += 30) {
            const float x = r * std::cos(w * 3.14159265f / 180.0f),
                        y = r * std::sin(w * 3.14159265f / 180.0f);
            ring.push_back({x, y, Feldwert(x, y)});
        }
    std::vector<Punkt> mitBlindfleck = OhneBlindfleck(Raster6());
    mitBlindfleck.push_back({15.0f, -1.0f, -30});

    struct Fall {
        const char* name;
        int16_t skala, radiusMax;
        int32_t auge;
        std::vector<Punkt> punkte;
    };
    const Fall faelle[] = {
        {"regular_grid6_right.txt", 30, 30, 2, Raster6()},
        {"right_no_point_in_blind_spot.txt", 30, 30, 2, OhneBlindfleck(Raster6())},
        {"both_eyes_no_point_in_blind_spot.txt", 30, 30, 3, OhneBlindfleck(Raster6())},
        {"irregular_central2_both.txt", 30, 25, 3, zentral},
        {"ring10to20_scale30.txt", 30, 20, 3, ring},
        {"ring10to20_scale20.txt", 20, 20, 3, ring},
        {"right_point_in_blind_spot.txt", 30, 30, 2, mitBlindfleck},
        {"left_grid6.txt", 30, 30, 1, OhneBlindfleck(Raster6())},
        {"radius55_grid6.txt", 30, 55, 2, Raster6()},
    };
    for (const Fall& f : faelle) {
        Grau_klasse karte;
        Berechnen(karte, f.skala, f.radiusMax, f.auge, f.punkte);
        golden::Check(std::string("greymap/") + f.name, Dump(karte));
    }
}

TEST(GreyMapTest, BlindSpotRectangleIsClearedOnlyWithoutAPointInIt)
{
    Grau_klasse ohne, mit, beide;
    Berechnen(ohne, 30, 30, 2, OhneBlindfleck(Raster6()));
    std::vector<Punkt> punkte = OhneBlindfleck(Raster6());
    punkte.push_back({15.0f, -1.0f, -30});
    Berechnen(mit, 30, 30, 2, punkte);
    Berechnen(beide, 30, 30, 3, OhneBlindfleck(Raster6()));
    EXPECT_EQ(ohne.Blindfleckflag(), 0);
    EXPECT_EQ(mit.Blindfleckflag(), 1);
    EXPECT_EQ(beide.Blindfleckflag(), 1);
    for (int16_t y = -6; y <= 4; ++y)
        for (int16_t x = 12; x <= 18; ++x) {
            EXPECT_EQ(ohne.WertAusGraufeld(y, x), 99);
            EXPECT_LT(mit.WertAusGraufeld(y, x), 99);
            EXPECT_LT(beide.WertAusGraufeld(y, x), 99);
        }
}

TEST(GreyMapTest, RingOfPointsLeavesACentreHoleOnlyAtTheWiderScale)
{
    std::vector<Punkt> ring;
    for (float r : {10.0f, 20.0f})
        for (int w = 0; w < 360; w += 45)
            ring.push_back(
                {r * std::cos(w * 3.14159265f / 180.0f), r * std::sin(w * 3.14159265f / 180.0f), -3});
    Grau_klasse weit, eng;
    Berechnen(weit, 30, 20, 3, ring);
    Berechnen(eng, 20, 20, 3, ring);
    EXPECT_EQ(weit.WertAusGraufeld(0, 0), 99);
    EXPECT_EQ(weit.WertAusGraufeld(0, 7), 99);  // 49 < 64
    EXPECT_LT(weit.WertAusGraufeld(0, 8), 99);
    EXPECT_LT(eng.WertAusGraufeld(0, 0), 99);
}

// A map zoomed to 20 degrees of a 30-degree grid: the points beyond the scale lie on the outer
// ring and count for the envelope, so the map reaches its circle instead of stopping short.
TEST(GreyMapTest, AZoomedMapReachesItsCircleWherePointsLieBeyondIt)
{
    Grau_klasse karte;
    Berechnen(karte, 20, 30, 3, Raster6());
    for (int16_t x : {-29, 29})
        EXPECT_LT(karte.WertAusGraufeld(0, x), 99) << x;
    for (int16_t y : {-29, 29})
        EXPECT_LT(karte.WertAusGraufeld(y, 0), 99) << y;
    EXPECT_LT(karte.WertAusGraufeld(20, 20), 99);  // the diagonal too, within the circle
}

TEST(GreyMapTest, MapWithoutEntriesStaysEmptyAndASecondRunKeepsTheMeasuredCells)
{
    Grau_klasse leer;
    Berechnen(leer, 30, 30, 2, {});
    EXPECT_EQ(Dump(leer).find_first_not_of(" .\n"), std::string::npos);

    Grau_klasse karte;
    ASSERT_EQ(Raster6().size(), 80u);
    Berechnen(karte, 30, 30, 2, Raster6());
    karte.GraufeldBerechnen();
    EXPECT_EQ(karte.WertAusGraufeld(3, 3), Feldwert(3, 3));
    EXPECT_EQ(karte.WertAusGraufeld(-27, 9), Feldwert(9, -27));
    EXPECT_EQ(karte.Eintraege(), 80);
}
}  // namespace
