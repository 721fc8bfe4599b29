// Ranks of the points and the individual sensitivity.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/visualfield/CalculationFixture.h"
#include "visualfield/Ranks.h"

namespace {

// A record of deviations with the given values.
void Fuellen(GFBerechnung_klasse& rec, const std::vector<float>& werte)
{
    *rec.GueltigFlag() = 1;
    *rec.Fehlercode() = 0;
    *rec.DatenArt() = 2;
    *rec.PunktAnzahl() = static_cast<int16_t>(werte.size());
    for (std::size_t i = 0; i < werte.size(); ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(static_cast<int16_t>(i));
        p.Wert = werte[i];
        p.Messwerte = {werte[i] - 1.0f, werte[i] + 1.0f, 105.0f};
    }
}

TEST(Ranks, KeyIsTenTimesTheValueRoundedHalfAwayFromZero)
{
    struct Fall {
        float wert;
        int16_t schluessel;
    };
    const Fall faelle[] = {
        {3.0f, 30}, {-1.24f, -12}, {-1.25f, -13},  {0.04f, 0}, {-0.04f, 0}, {-0.05f, -1},
        {0.05f, 1}, {1.25f, 13},   {-31.5f, -315}, {0.0f, 0},  {0.35f, 3},  // 0.35f lies below 0.35: the
                                                                            // product is formed in double
                                                                            // precision
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(RangSchluessel(f.wert), f.schluessel) << f.wert;
    // A value no exam holds keys as "no value" (105).
    for (float wert : {std::nanf(""), -INFINITY, -6.49e32f, 4.0e4f})
        EXPECT_EQ(RangSchluessel(wert), 1050) << wert;
}

TEST(Ranks, HighestValueFirstSkippingBlindSpotAndCodes)
{
    GFBerechnung_klasse rec;
    Fuellen(rec, {-4.0f, 2.0f, 104.0f, -20.0f, 0.04f, -0.04f, 105.0f, 100.0f, 99.9f});
    rec.Punkt(3)->ImBlindfleck = 1;
    rec.Punkt(3)->Rang = 17;  // keeps its old rank
    std::vector<int16_t> rangfolge(9, -5);

    EXPECT_EQ(calculate_rank_of_points(rec, rangfolge.data()), 5);
    EXPECT_EQ(*rec.RangAnzahl(), 5);
    // 99.9 (key 999), 2.0 (20), 0.04 and -0.04 (both 0: in point order), -4.0 (-40).
    const int16_t erwartet[] = {8, 1, 4, 5, 0};
    for (int16_t k = 0; k < 5; ++k) {
        EXPECT_EQ(rangfolge[static_cast<std::size_t>(k)], erwartet[k]) << k;
        EXPECT_EQ(rec.Punkt(erwartet[k])->Rang, k);
    }
    EXPECT_EQ(rangfolge[5], -5);
    EXPECT_EQ(rec.Punkt(3)->Rang, 17);
    EXPECT_EQ(rec.Punkt(2)->Rang, -1);
    EXPECT_EQ(rec.Punkt(6)->Rang, -1);
    EXPECT_EQ(rec.Punkt(7)->Rang, -1);  // 100.0 is not below 100
}

TEST(Ranks, OnlyCodesGiveNoRank)
{
    GFBerechnung_klasse rec;
    Fuellen(rec, {104.0f, 105.0f, 101.0f});
    EXPECT_EQ(calculate_rank_of_points(rec), 0);
    EXPECT_EQ(*rec.RangAnzahl(), 0);
}

// The reference of 54 points at 15 per cent is rank 8 (8.1 rounded), of 76 points rank 11
// (11.4), of 52 points rank 8 (7.8); values -0.5 k give point k rank k.
TEST(IndividualSensitivity, ReferenceIsTheValueAtTheRankPercentile)
{
    struct Fall {
        int punkte;
        int rang;
    };
    for (const Fall& f : {Fall{54, 8}, Fall{76, 11}, Fall{52, 8}, Fall{10, 2}}) {
        std::vector<float> werte;
        for (int k = 0; k < f.punkte; ++k)
            werte.push_back(-0.5f * static_cast<float>(k));
        GFBerechnung_klasse rec;
        Fuellen(rec, werte);
        calculate_individual_sensitivity(15.0f, rec);

        const float referenz = -0.5f * static_cast<float>(f.rang);
        EXPECT_EQ(*rec.DatenArt(), 3) << f.punkte;
        EXPECT_EQ(*rec.GueltigFlag(), 1);
        EXPECT_EQ(rec.Punkt(0)->Wert, -referenz) << f.punkte;
        EXPECT_EQ(rec.Punkt(static_cast<int16_t>(f.rang))->Wert, 0.0f) << f.punkte;
    }
}

TEST(IndividualSensitivity, ShiftsEveryValueBelow100AndClearsCodePhases)
{
    GFBerechnung_klasse rec;
    Fuellen(rec, std::vector<float>(20, -3.0f));
    rec.Punkt(3)->Wert = 104.0f;
    rec.Punkt(3)->Messwerte = {104.0f, 104.0f, 104.0f};
    rec.Punkt(4)->Wert = 105.0f;
    // A blind-spot point: no rank, never the reference, but shifted like the others.
    rec.Punkt(5)->Wert = -20.0f;
    rec.Punkt(5)->ImBlindfleck = 1;
    rec.Punkt(6)->Messwerte = {-4.0f, 100.0f, 111.0f};

    calculate_individual_sensitivity(15.0f, rec);

    EXPECT_EQ(rec.Punkt(0)->Wert, 0.0f);
    EXPECT_EQ(rec.Punkt(0)->Messwerte[0], -1.0f);
    EXPECT_EQ(rec.Punkt(0)->Messwerte[1], 1.0f);
    EXPECT_EQ(rec.Punkt(0)->Messwerte[2], 105.0f);
    EXPECT_EQ(rec.Punkt(3)->Wert, 104.0f);
    EXPECT_EQ(rec.Punkt(3)->Messwerte[0], 105.0f);
    EXPECT_EQ(rec.Punkt(4)->Wert, 105.0f);
    EXPECT_EQ(rec.Punkt(5)->Wert, -17.0f);
    EXPECT_EQ(rec.Punkt(5)->Rang, -1);
    EXPECT_EQ(rec.Punkt(6)->Messwerte[0], -1.0f);
    EXPECT_EQ(rec.Punkt(6)->Messwerte[1], 105.0f);
    EXPECT_EQ(rec.Punkt(6)->Messwerte[2], 105.0f);
    EXPECT_EQ(*rec.RangAnzahl(), 17);
}

TEST(IndividualSensitivity, OnlyDeviationsAreShifted)
{
    for (int art : {0, 1, 3, 5, 6}) {
        GFBerechnung_klasse rec;
        Fuellen(rec, {-3.0f, -2.0f});
        *rec.DatenArt() = art;
        calculate_individual_sensitivity(15.0f, rec);
        EXPECT_EQ(*rec.GueltigFlag(), 0) << art;
        EXPECT_EQ(*rec.DatenArt(), art);
        EXPECT_EQ(rec.Punkt(0)->Wert, -3.0f);
        EXPECT_EQ(rec.Punkt(0)->Rang, -1);
    }

    // A second call finds DatenArt 3.
    GFBerechnung_klasse rec;
    Fuellen(rec, {-3.0f, -2.0f, -1.0f});
    calculate_individual_sensitivity(15.0f, rec);
    calculate_individual_sensitivity(15.0f, rec);
    EXPECT_EQ(*rec.GueltigFlag(), 0);
    EXPECT_EQ(rec.Punkt(0)->Wert, -2.0f);
}

// With too few ranked points the reference is the last ranked point; without any there is no
// reference and the record is not used further.
TEST(IndividualSensitivity, ReferenceStaysAmongTheRankedPoints)
{
    GFBerechnung_klasse rec;
    Fuellen(rec, {105.0f, 104.0f, 105.0f, 105.0f, 105.0f, 105.0f, 105.0f, -4.0f, -6.0f, 105.0f});
    calculate_individual_sensitivity(15.0f, rec);  // position 2 of 2 ranked points
    EXPECT_EQ(rec.Punkt(7)->Wert, 2.0f);
    EXPECT_EQ(rec.Punkt(8)->Wert, 0.0f);
    EXPECT_EQ(rec.Punkt(1)->Wert, 104.0f);

    GFBerechnung_klasse hundert;
    Fuellen(hundert, {-1.0f, -2.0f, -3.0f});
    calculate_individual_sensitivity(100.0f, hundert);
    EXPECT_EQ(hundert.Punkt(0)->Wert, 2.0f);

    GFBerechnung_klasse ohne;
    Fuellen(ohne, {105.0f, 104.0f});
    calculate_individual_sensitivity(15.0f, ohne);
    EXPECT_EQ(*ohne.GueltigFlag(), 0);
    EXPECT_EQ(ohne.Punkt(1)->Wert, 104.0f);
}

}  // namespace
