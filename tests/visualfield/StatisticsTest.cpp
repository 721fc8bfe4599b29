// The point statistics and the trend regression.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "visualfield/Calculation.h"
#include "visualfield/Statistics.h"

namespace {

// The code for "not available". It is assigned, not computed, so it can be compared exactly.
constexpr float kNV = -9999.0f;

// The weight is a tenth of the value, so the expected mean weight is a tenth of the expected mean.
// `regionen` is either empty, which puts all points in region 0, or at least as long as `werte`.
std::vector<GFBerechnungsPunkt> Punkte(const std::vector<float>& werte,
                                       const std::vector<int16_t>& regionen = {})
{
    std::vector<GFBerechnungsPunkt> punkte(werte.size(), GFBerechnungsPunkt{});
    for (std::size_t i = 0; i < werte.size(); ++i) {
        punkte[i].Wert = werte[i];
        punkte[i].Gewicht = werte[i] / 10.0f;
        punkte[i].Region = regionen.empty() ? 0 : regionen[i];
    }
    return punkte;
}

TEST(PointStatistics, MeanSpreadAndMeanWeightSkipCodes)
{
    struct Fall {
        std::vector<float> werte;
        int16_t zahl;
        float mittel, streuung, gewicht;
    };
    // Values above 100 are codes and are left out, 100 itself counts. In the first case -2, 0 and
    // 2 remain: mean 0, spread sqrt((4 + 0 + 4) / 2) = 2, with n - 1 as divisor. That is why a
    // single value has a mean but no spread.
    const Fall faelle[] = {
        {{-2.0f, 101.0f, 0.0f, 105.0f, 2.0f}, 3, 0.0f, 2.0f, 0.0f},
        {{-4.0f, 104.0f, 100.5f}, 1, -4.0f, kNV, -0.4f},
        {{100.0f, 98.0f}, 2, 99.0f, std::sqrt(2.0f), 9.9f},
        {{105.0f, 101.0f}, 0, kNV, kNV, kNV},
        {{}, 0, kNV, kNV, kNV},
        {{3.0f, 3.0f, 3.0f}, 3, 3.0f, 0.0f, 0.3f},  // no negative variance from rounding
    };
    for (const Fall& f : faelle) {
        const auto punkte = Punkte(f.werte);
        // None of the cases expects a 1, or a count of -1, so an output left unwritten shows up.
        float mittel = 1, streuung = 1, gewicht = 1;
        int16_t zahl = -1;
        // The return value is 0 even when no value is left; only the count and the -9999 tell.
        EXPECT_EQ(MittelwertStreuungBerechnen(punkte.data(), static_cast<int16_t>(punkte.size()), mittel,
                                              streuung, zahl, gewicht),
                  0);
        EXPECT_EQ(zahl, f.zahl);
        EXPECT_FLOAT_EQ(mittel, f.mittel) << f.zahl;
        EXPECT_FLOAT_EQ(streuung, f.streuung) << f.zahl;
        EXPECT_FLOAT_EQ(gewicht, f.gewicht) << f.zahl;
    }

    // Only the first `anzahl` entries count.
    const auto punkte = Punkte({1.0f, 3.0f, -50.0f});
    float mittel, streuung, gewicht;
    int16_t zahl;
    // The third value would pull the mean from 2 down to about -15.3.
    MittelwertStreuungBerechnen(punkte.data(), 2, mittel, streuung, zahl, gewicht);
    EXPECT_EQ(zahl, 2);
    EXPECT_EQ(mittel, 2.0f);
}

TEST(PointStatistics, ByKey)
{
    const auto punkte = Punkte({-2.0f, -4.0f, 104.0f, -9.0f, 1.0f}, {3, 3, 3, 2, 0});
    struct Fall {
        int16_t schluessel;
        int16_t zahl;
        float mittel, streuung;
    };
    // Key 3 has three points, but 104 is a code: -2 and -4 give mean -3 and spread sqrt(2). Key 0
    // is a key like the others, and key 5 matches no point.
    const Fall faelle[] = {
        {3, 2, -3.0f, std::sqrt(2.0f)}, {2, 1, -9.0f, kNV}, {0, 1, 1.0f, kNV}, {5, 0, kNV, kNV}};
    for (const Fall& f : faelle) {
        float mittel = 1, streuung = 1;
        int16_t zahl = -1;
        EXPECT_EQ(
            MittelwertStreuungNachSchluesselBerechnen(punkte.data(), 5, f.schluessel, mittel, streuung, zahl),
            0);
        EXPECT_EQ(zahl, f.zahl) << f.schluessel;
        EXPECT_FLOAT_EQ(mittel, f.mittel) << f.schluessel;
        EXPECT_FLOAT_EQ(streuung, f.streuung) << f.schluessel;
    }
}

// Collects the pairs only; slope, errors and significance are there after the caller has run
// RegressionBerechnen.
Regression_klasse Regression(const std::vector<std::pair<float, float>>& paare)
{
    Regression_klasse r;
    // Must come before the first pair, since pairs add to what the object already holds.
    RegressionLoeschen(r);
    for (const auto& [x, y] : paare)
        RegressionPunktHinzufuegen(r, x, y);
    return r;
}

TEST(Regression, PairsOnALine)
{
    // The pairs lie on y = 30 - 2x, which solved for x is x = 15 - 0.5y, the second line expected
    // below.
    Regression_klasse r = Regression({{0, 30}, {1, 28}, {2, 26}});
    EXPECT_EQ(r.Anzahl, 3);
    ASSERT_EQ(RegressionBerechnen(r), 0);
    EXPECT_DOUBLE_EQ(r.SteigungY, -2.0);
    EXPECT_DOUBLE_EQ(r.AchsenabschnittY, 30.0);
    EXPECT_DOUBLE_EQ(r.Korrelation, -1.0);
    EXPECT_DOUBLE_EQ(r.Bestimmtheit, 1.0);
    EXPECT_EQ(r.Standardfehler, 0.0);
    EXPECT_EQ(r.FehlerSteigung, 0.0);
    EXPECT_DOUBLE_EQ(r.SteigungX, -0.5);
    EXPECT_DOUBLE_EQ(r.AchsenabschnittX, 15.0);
    // A perfect fit has standard error 0 and so no finite t; it gets 99.9. The sign is that of the
    // slope.
    EXPECT_EQ(r.Signifikanz, -99.9f);
}

TEST(Regression, TwoPairsAreNeverSignificant)
{
    struct Fall {
        float y2;
        float signifikanz;
    };
    // Two pairs fit any line exactly, with no degree of freedom left, so the result is 50 and not
    // 99.9. For y2 = 27 the slope is -1.5 and the intercept 31.5; a flat line gives 0.
    for (const Fall& f : {Fall{27.0f, -50.0f}, Fall{33.0f, 50.0f}, Fall{30.0f, 0.0f}}) {
        Regression_klasse r = Regression({{1, 30}, {3, f.y2}});
        ASSERT_EQ(RegressionBerechnen(r), 0);
        EXPECT_DOUBLE_EQ(r.SteigungY, (f.y2 - 30.0) / 2.0);
        EXPECT_DOUBLE_EQ(r.AchsenabschnittY, 30.0 - (f.y2 - 30.0) / 2.0);
        EXPECT_EQ(r.Signifikanz, f.signifikanz);
    }
}

TEST(Regression, NoFit)
{
    Regression_klasse leer = Regression({});
    EXPECT_EQ(RegressionBerechnen(leer), -1);
    Regression_klasse eins = Regression({{2, 5}});
    EXPECT_EQ(RegressionBerechnen(eins), -1);

    // With equal x the slope has no denominator. The call reports -1 but still leaves slope 0 and
    // the mean (20 + 26 + 29) / 3 = 25 as intercept.
    Regression_klasse gleichesX = Regression({{2, 20}, {2, 26}, {2, 29}});
    EXPECT_EQ(RegressionBerechnen(gleichesX), -1);
    EXPECT_EQ(gleichesX.SteigungY, 0.0);
    EXPECT_DOUBLE_EQ(gleichesX.AchsenabschnittY, 25.0);

    // All y alike: a flat line, no significance, the x-on-y line at the mean of x.
    Regression_klasse gleichesY = Regression({{1, 20}, {2, 20}, {6, 20}});
    // Equal y is a valid fit, unlike equal x. The correlation would be 0 / 0 and is set to 0; the
    // mean of x is (1 + 2 + 6) / 3 = 3.
    EXPECT_EQ(RegressionBerechnen(gleichesY), 0);
    EXPECT_EQ(gleichesY.SteigungY, 0.0);
    EXPECT_EQ(gleichesY.Signifikanz, 0.0f);
    EXPECT_EQ(gleichesY.Korrelation, 0.0);
    EXPECT_DOUBLE_EQ(gleichesY.AchsenabschnittX, 3.0);
}

TEST(Regression, StudentTTable)
{
    const TTabellen& t = StudentT();
    // Row i holds i + 1 degrees of freedom, from 1 in front to 20 at the back. The levels are
    // one-sided.
    EXPECT_EQ(t.p90.front(), 3.078f);
    EXPECT_EQ(t.p90.back(), 1.325f);
    EXPECT_EQ(t.p95.front(), 6.314f);
    EXPECT_EQ(t.p95.back(), 1.725f);
    EXPECT_EQ(t.p975.front(), 12.706f);
    EXPECT_EQ(t.p975.back(), 2.086f);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_LT(t.p90[i], t.p95[i]);
        EXPECT_LT(t.p95[i], t.p975[i]);
        if (i > 0) {
            EXPECT_LT(t.p90[i], t.p90[i - 1]);
            EXPECT_LT(t.p975[i], t.p975[i - 1]);
        }
    }
}

// y = 20 - x + a e with noise e orthogonal to 1 and x: the fitted slope stays -1, and the
// residual sum is 4 a², so SE(b) = sqrt(4 a² / (n - 2)) / sqrt(Sxx) = a / sqrt(17.5) and
// t = sqrt(17.5) / a. The amplitude is chosen to put t between the table's levels.
TEST(Regression, SignificanceLevelsFollowTheTTable)
{
    const float x[] = {0, 1, 2, 3, 4, 5};
    // The sum of e is 0, and so is that of x * e: -1 - 4 + 5. The squares add up to 4, and Sxx is
    // 17.5.
    const float e[] = {1, -1, 0, 0, -1, 1};
    const TTabellen& tab = StudentT();
    const std::size_t zeile = 4;  // n = 6: min(n - 1, 20) = 5 degrees of freedom
    const double t90 = tab.p90[zeile], t95 = tab.p95[zeile], t975 = tab.p975[zeile];
    struct Fall {
        double t;
        float signifikanz;
    };
    // One case for each band: below the 90 % value, between the levels, above the 97.5 % value.
    // All are negative because the slope is -1.
    const Fall faelle[] = {
        {t90 * 0.95, -50.0f},
        {(t90 + t95) / 2, -90.0f},
        {(t95 + t975) / 2, -95.0f},
        {t975 * 1.05, -97.5f},
    };
    for (const Fall& f : faelle) {
        // The formula above solved for the amplitude: the larger t is to be, the smaller the
        // noise.
        const double a = std::sqrt(17.5) / f.t;
        std::vector<std::pair<float, float>> paare;
        for (int i = 0; i < 6; ++i)
            paare.push_back({x[i], static_cast<float>(20.0 - x[i] + a * e[i])});
        Regression_klasse r = Regression(paare);
        ASSERT_EQ(RegressionBerechnen(r), 0);
        EXPECT_NEAR(r.SteigungY, -1.0, 1e-5);
        // Confirms that the data really have the t they were built for, before the level is
        // judged. The tolerance allows for y being stored as float.
        EXPECT_NEAR(std::fabs(r.SteigungY) / r.FehlerSteigung, f.t, 1e-3) << f.t;
        EXPECT_EQ(r.Signifikanz, f.signifikanz) << f.t;
    }

    // Beyond twenty degrees of freedom the last row serves: 28 pairs with t = 2.06 stay below
    // its 2.086 (though above the 97.5 % value of 27 degrees of freedom, 2.052). The noise
    // +1 -1 -1 +1 repeated is orthogonal to 1 and x, its residual sum 28 a².
    const double sxx = 28.0 * (28.0 * 28.0 - 1.0) / 12.0;
    const double ziel = 2.06;
    // The slope is 1, so t = sqrt(Sxx) / (amplitude * sqrt(28 / 26)); solved for the amplitude
    // this gives about 20.
    const double amplitude = std::sqrt(sxx) / (ziel * std::sqrt(28.0 / 26.0));
    std::vector<std::pair<float, float>> paare;
    for (int i = 0; i < 28; ++i) {
        // Within a block of four, i - (i + 1) - (i + 2) + (i + 3) = 0, so the number of pairs must
        // stay a multiple of four.
        const double rauschen = (i % 4 == 0 || i % 4 == 3) ? 1.0 : -1.0;
        paare.push_back({static_cast<float>(i), static_cast<float>(10.0 + i + amplitude * rauschen)});
    }
    Regression_klasse r = Regression(paare);
    ASSERT_EQ(RegressionBerechnen(r), 0);
    EXPECT_NEAR(std::fabs(r.SteigungY) / r.FehlerSteigung, ziel, 1e-3);
    // 2.06 lies between the last row's 1.725 and 2.086, hence 95; positive, as the slope is +1.
    EXPECT_EQ(r.Signifikanz, 95.0f);
}

TEST(Regression, CorrelationIsCorrectedFromEightPairs)
{
    // 7 is the last size without the correction, 8 the first with it.
    for (int n : {7, 8, 12}) {
        std::vector<std::pair<float, float>> paare;
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i);
            const float y = static_cast<float>(i % 3) + 0.5f * x;
            paare.push_back({x, y});
            sx += x;
            sy += y;
            sxx += x * x;
            // Widened before multiplying, as a product rounded to float could miss the 1e-12
            // below.
            syy += static_cast<double>(y) * y;
            sxy += static_cast<double>(x) * y;
        }
        const double r0 = (sxy - sx * sy / n) / std::sqrt((sxx - sx * sx / n) * (syy - sy * sy / n));
        // For n = 8 the factor is 1 + (1 - r0²) / 10; it moves the correlation away from 0.
        const double erwartet = n >= 8 ? r0 * (1.0 + (1.0 - r0 * r0) / (2.0 * n - 6.0)) : r0;
        Regression_klasse r = Regression(paare);
        ASSERT_EQ(RegressionBerechnen(r), 0);
        EXPECT_NEAR(r.Korrelation, erwartet, 1e-12) << n;
        EXPECT_NEAR(r.Bestimmtheit, erwartet * erwartet, 1e-12) << n;
        if (n >= 8) {
            // The correction must be far larger than the tolerance, or the checks above would pass
            // without it.
            EXPECT_GT(std::fabs(r.Korrelation - r0), 1e-4) << n;
        }
    }
}

}  // namespace
