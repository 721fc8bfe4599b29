// Short-term fluctuation, the global indices and the cumulative curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tests/visualfield/CalculationFixture.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/GlobalIndices.h"
#include "visualfield/Ranks.h"

namespace {

using rechentest::Exam;
using rechentest::TestPunkt;

// This number stands for an index that could not be computed. It has to be recognised before any
// arithmetic, because its square would enter the corrected variance as an ordinary, very large
// number.
constexpr float kNV = -9999.0f;

// The weight is 0 for a deviation of 0 and approaches -1 for deep losses: -6 gives exp(-1) - 1 =
// -0.632. The fixed weight -1 below -30 is not repeated here, which is enough because the
// deviations in this file stay well above that bound.
float Gewicht(float wert)
{
    return static_cast<float>(std::exp(wert / 6.0) - 1.0);
}

// A filled record of deviations with the threshold fill's weights.
void Fuellen(GFBerechnung_klasse& rec, const std::vector<float>& werte)
{
    *rec.BerechnetFlag() = 1;
    *rec.GueltigFlag() = 1;
    *rec.Fehlercode() = 0;
    *rec.DatenArt() = 2;
    // Size 3 with colour 15 is a combination for which FD is computed. The test on stimulus and
    // strategy changes these two to switch it off.
    rec.Untersuchung()->Parameter.stimulusSize = 3;
    rec.Untersuchung()->Parameter.stimulusColour = 15;
    *rec.PunktAnzahl() = static_cast<int16_t>(werte.size());
    for (std::size_t i = 0; i < werte.size(); ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(static_cast<int16_t>(i));
        p.Wert = werte[i];
        if (werte[i] <= 100.0f)
            p.Gewicht = Gewicht(werte[i]);
    }
}

TEST(GlobalIndices, ThreePoints)
{
    struct Fall {
        float sf;
        float clv, cpsd;
    };
    // The mean is 0, so LV = (4 + 0 + 4) / 2 = 4. With SF 1, CLV is 4 - 1 = 3 and CPSD its root.
    // With SF 3 the difference 4 - 9 is negative and both become 0. Without an SF neither can be
    // computed.
    for (const Fall& f : {Fall{1.0f, 3.0f, 1.7320508f}, Fall{3.0f, 0.0f, 0.0f}, Fall{kNV, kNV, kNV}}) {
        GFBerechnung_klasse rec;
        Fuellen(rec, {-2.0f, 0.0f, 2.0f});
        rec.Indizes()->SF = f.sf;
        calculate_global_indices(rec, 0);
        const GFIndizes& ix = *rec.Indizes();
        EXPECT_EQ(ix.N, 3);
        EXPECT_EQ(ix.MD, 0.0f);
        EXPECT_EQ(ix.PSD, 2.0f);
        EXPECT_EQ(ix.LV, 4.0f);
        EXPECT_NEAR(ix.FD, 3.738f, 5e-4);  // 100 × (-0.28347 + 0 + 0.39561) / 3
        EXPECT_FLOAT_EQ(ix.CLV, f.clv) << f.sf;
        EXPECT_FLOAT_EQ(ix.CPSD, f.cpsd) << f.sf;
        EXPECT_EQ(ix.SF, f.sf);
    }
}

TEST(GlobalIndices, OnePointAndNone)
{
    GFBerechnung_klasse rec;
    Fuellen(rec, {-4.0f, 105.0f});
    rec.Indizes()->SF = 1.0f;
    calculate_global_indices(rec, 0);
    const GFIndizes& ix = *rec.Indizes();
    EXPECT_EQ(ix.N, 1);
    EXPECT_EQ(ix.MD, -4.0f);
    EXPECT_FLOAT_EQ(ix.FD, 100.0f * Gewicht(-4.0f));
    // The spread divides by n - 1, which is 0 for a single point, so PSD and LV have no value. CLV
    // and CPSD build on LV and are missing too, although an SF is given.
    EXPECT_EQ(ix.PSD, kNV);
    EXPECT_EQ(ix.LV, kNV);
    EXPECT_EQ(ix.CLV, kNV);
    EXPECT_EQ(ix.CPSD, kNV);

    GFBerechnung_klasse leer;
    Fuellen(leer, {104.0f, 105.0f, 101.0f});
    calculate_global_indices(leer, 0);
    EXPECT_EQ(leer.Indizes()->N, 0);
    EXPECT_EQ(leer.Indizes()->MD, kNV);
    EXPECT_EQ(leer.Indizes()->FD, kNV);
    EXPECT_EQ(leer.Indizes()->PSD, kNV);
}

TEST(GlobalIndices, OnlyValuesUpTo100Count)
{
    struct Fall {
        float wert;
        int16_t n;
    };
    for (const Fall& f :
         {Fall{100.0f, 3}, Fall{100.5f, 2}, Fall{101.0f, 2}, Fall{104.0f, 2}, Fall{105.0f, 2}}) {
        GFBerechnung_klasse rec;
        Fuellen(rec, {-2.0f, f.wert, 2.0f});
        calculate_global_indices(rec, 0);
        EXPECT_EQ(rec.Indizes()->N, f.n) << f.wert;
        // With 100 included the mean is (-2 + 100 + 2) / 3 = 33.33. Once the middle value is left
        // out, -2 and 2 cancel to 0.
        EXPECT_EQ(rec.Indizes()->MD, f.n == 3 ? 100.0f / 3.0f : 0.0f) << f.wert;
    }
}

TEST(GlobalIndices, StimulusAndStrategyWithoutIndices)
{
    struct Fall {
        int16_t groesse;
        int32_t farbe;
        int leer;
        bool fd;
        bool indizes;
    };
    const Fall faelle[] = {
        {3, 15, 0, true, true}, {10, 15, 0, false, true}, {13, 15, 0, false, true},
        {9, 15, 0, true, true}, {3, 7, 0, false, true},   {3, 15, 1, false, false},
    };
    // Sizes 10 and 13 and colour 7 take away FD alone. The second argument of the calculation
    // takes away all indices and leaves N at 0.
    for (const Fall& f : faelle) {
        GFBerechnung_klasse rec;
        Fuellen(rec, {-2.0f, 0.0f, 2.0f});
        rec.Untersuchung()->Parameter.stimulusSize = f.groesse;
        rec.Untersuchung()->Parameter.stimulusColour = f.farbe;
        GFIndizes& ix = *rec.Indizes();
        ix.SF = 1.0f;
        ix.SFAnzahl = 12;
        ix.Dezile.fill(-1.5f);
        calculate_global_indices(rec, f.leer);
        EXPECT_EQ(ix.FD != kNV, f.fd) << f.groesse << " " << f.farbe << " " << f.leer;
        EXPECT_EQ(ix.N, f.indizes ? 3 : 0);
        EXPECT_EQ(ix.MD, f.indizes ? 0.0f : kNV);
        EXPECT_EQ(ix.PSD, f.indizes ? 2.0f : kNV);
        EXPECT_EQ(ix.LV, f.indizes ? 4.0f : kNV);
        EXPECT_EQ(ix.CLV, f.indizes ? 3.0f : kNV);
        EXPECT_EQ(ix.CPSD != kNV, f.indizes);
        // SF, its count and the deciles are set before the call and must come through unchanged
        // even where the other indices are reset. No ranks were calculated here, so the curve has
        // nothing to read.
        EXPECT_EQ(ix.SF, 1.0f);
        EXPECT_EQ(ix.SFAnzahl, 12);
        EXPECT_EQ(ix.Dezile[0], -1.5f);
    }
}

// A record that is not valid, or whose fill stopped half way, keeps its indices.
TEST(GlobalIndices, UnusableRecordKeepsItsIndices)
{
    // Case 0 clears the valid flag. Cases 1 and 2 keep it at 1 and set the error codes with which
    // a deviation fill stops half way, so the calculation has to check both.
    for (int fall : {0, 1, 2}) {
        GFBerechnung_klasse rec;
        Fuellen(rec, {-2.0f, 0.0f, 2.0f});
        calculate_rank_of_points(rec);
        if (fall == 0)
            *rec.GueltigFlag() = 0;
        else
            *rec.Fehlercode() = fall;
        const GFIndizes vorher = *rec.Indizes();
        calculate_global_indices(rec, 0);
        const GFIndizes& ix = *rec.Indizes();
        EXPECT_EQ(ix.N, vorher.N);
        EXPECT_EQ(ix.MD, vorher.MD);
        EXPECT_EQ(ix.PSD, vorher.PSD);
        EXPECT_EQ(ix.LV, vorher.LV);
        EXPECT_EQ(ix.FD, vorher.FD);
        EXPECT_EQ(ix.CLV, vorher.CLV);
    }
}

// --- Short-term fluctuation ------------------------------------------------------------------

TEST(ShortTermFluctuation, RootOfHalfTheMeanSquaredDifference)
{
    const int16_t differenzen[] = {1, -1, 2, 0, 0, 1, -1, 0, 2, 1};
    for (int anzahl : {10, 9}) {
        std::vector<TestPunkt> punkte;
        for (int k = 0; k < anzahl; ++k)
            punkte.push_back({-27.0 + 3 * k, 3, 20, static_cast<int16_t>(20 + differenzen[k]), 30.0f});
        punkte.push_back({15, -2, 20, 24, 105.0f});    // blind spot: counts
        punkte.push_back({3, 9, 20, 105, 30.0f});      // measured once
        punkte.push_back({9, 9, 100, 100, 30.0f});     // 100 is not below 100
        // The difference 32788 exceeds 16 bits. Its square 1,075,052,944 still fits a signed
        // 32-bit integer, but the two together make 2,150,105,888 and do not, so the sum needs a
        // wider type.
        punkte.push_back({-9, 9, -32768, 20, 30.0f});  // damaged: together beyond 32 bits
        punkte.push_back({-9, 15, -32768, 20, 30.0f});
        auto daten = Exam(punkte);
        GFBerechnung_klasse rec;
        calculate_short_term_fluctuation(*daten, rec);
        // The blind-spot point adds 16, each damaged one 32788².
        const double summe = 13.0 + 16.0 + 2.0 * 32788.0 * 32788.0;
        // Of the additional points the one in the blind spot and the two damaged ones count. The
        // point measured once and the pair at 100 do not.
        const int n = anzahl + 3;
        EXPECT_EQ(rec.Indizes()->SFAnzahl, n);
        EXPECT_FLOAT_EQ(rec.Indizes()->SF, static_cast<float>(std::sqrt(summe / (2.0 * n))));
    }
}

TEST(ShortTermFluctuation, TheWorkedExample)
{
    const int16_t differenzen[] = {1, -1, 2, 0, 0, 1, -1, 0, 2, 1};
    for (int anzahl : {10, 9}) {
        std::vector<TestPunkt> punkte;
        for (int k = 0; k < anzahl; ++k)
            punkte.push_back({-27.0 + 3 * k, 3, 25, static_cast<int16_t>(25 + differenzen[k]), 30.0f});
        auto daten = Exam(punkte);
        GFBerechnung_klasse rec;
        calculate_short_term_fluctuation(*daten, rec);
        EXPECT_EQ(rec.Indizes()->SFAnzahl, anzahl);
        // Ten pairs are needed for a value. With nine the count is still stored, but SF is marked
        // as missing.
        if (anzahl == 10) {
            EXPECT_NEAR(rec.Indizes()->SF, 0.8062f, 5e-5);  // sqrt(13 / 20)
        } else {
            EXPECT_EQ(rec.Indizes()->SF, kNV);
        }
    }
}

// --- Cumulative curve ----------------------------------------------------------------------

// Point i gets the value -0.1 i and so rank i; the deciles show which ranks they took.
TEST(CumulativeCurve, DecilesTakeTheRanksAtTenPerCentSteps)
{
    struct Fall {
        int gerankt;
        std::vector<int> raenge;
    };
    const Fall faelle[] = {
        {52, {0, 5, 10, 15, 20, 25, 31, 36, 41, 46, 51}},
        {22, {0, 2, 4, 6, 8, 10, 13, 15, 17, 19, 21}},
        {76, {0, 8, 15, 23, 30, 38, 45, 53, 60, 68, 75}},
        {21, {}},
    };
    // The step is a hundredth of the ranks less one, so 52 ranks give 0.51 per cent step and 30
    // per cent gives 15.3, rank 15. At 50 per cent 25.5 becomes 25 because the float for 0.51 lies
    // slightly below it, while the exact 0.75 of 76 ranks turns 37.5 into 38. Changing how the
    // product is formed can break these rows. With 21 ranks no curve is made.
    for (const Fall& f : faelle) {
        std::vector<float> werte;
        for (int i = 0; i < f.gerankt; ++i)
            werte.push_back(-0.1f * static_cast<float>(i));
        werte.push_back(105.0f);  // no rank
        GFBerechnung_klasse rec;
        Fuellen(rec, werte);
        ASSERT_EQ(calculate_rank_of_points(rec), f.gerankt);
        // 7 cannot occur among these values, which are 0 or negative apart from the 105, so an
        // entry that was not written is easy to tell.
        rec.Indizes()->Dezile.fill(7.0f);
        calculate_global_indices(rec, 0);
        for (int k = 0; k <= 10; ++k) {
            const float erwartet =
                f.raenge.empty() ? 7.0f : -0.1f * static_cast<float>(f.raenge[static_cast<std::size_t>(k)]);
            EXPECT_EQ(rec.Indizes()->Dezile[static_cast<std::size_t>(k)], erwartet)
                << f.gerankt << " k " << k;
        }
    }
}

TEST(CumulativeCurve, AMissingRankIsReportedOnceAndKeepsItsEntry)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    std::vector<float> werte;
    for (int i = 0; i < 30; ++i)
        werte.push_back(-0.1f * static_cast<float>(i));
    GFBerechnung_klasse rec;
    Fuellen(rec, werte);
    calculate_rank_of_points(rec);
    // Points removed since the ranking: the ranks from 24 on are gone.
    *rec.PunktAnzahl() = 24;
    rec.Indizes()->Dezile.fill(7.0f);
    calculate_global_indices(rec, 0);
    // 30 ranked: s = 0.29f, the ranks 0, 3, 6, 9, 12, 14, 17, 20, 23, 26, 29.
    EXPECT_EQ(rechentest::Fehlerberichte(), 1);
    EXPECT_EQ(rec.Indizes()->Dezile[5], -0.1f * 14.0f);
    EXPECT_EQ(rec.Indizes()->Dezile[8], -0.1f * 23.0f);
    EXPECT_EQ(rec.Indizes()->Dezile[9], 7.0f);
    EXPECT_EQ(rec.Indizes()->Dezile[10], 7.0f);
    EXPECT_EQ(rec.Indizes()->N, 24);
}

// --- The whole chain against the published definitions ---------------------------------------

// Ten points, normal value 30 each, two phases each. By the Octopus definitions, with the defect
// d = normal - measured mean:
//   means 28 27 30 25 29 27 29 25 29 28   defects 2 3 0 5 1 3 1 5 1 2
//   MD = 23 / 10 = 2.3 (loss positive; this system's MD is measured - normal: -2.3)
//   LV = Σ(d - MD)² / (n - 1) = (0.09 + 0.49 + 5.29 + 7.29 + 1.69 + 0.49 + 1.69 + 7.29 + 1.69
//        + 0.09) / 9 = 26.1 / 9 = 2.9, sLV = sqrt(2.9) = 1.70294
//   SF = sqrt(Σ(x2 - x1)² / (2n)): differences 0 2 0 2 0 0 -2 0 2 -2 → sqrt(20 / 20) = 1.0
//   CLV = LV - SF² = 1.9, sqrt(CLV) = 1.37840
TEST(GlobalIndices, SmallExamAgreesWithTheOctopusDefinitions)
{
    const int16_t phasen[10][2] = {{28, 28}, {26, 28}, {30, 30}, {24, 26}, {29, 29},
                                   {27, 27}, {30, 28}, {25, 25}, {28, 30}, {29, 27}};
    const double lagen[10][2] = {{-9, -9}, {-3, -9}, {3, -9}, {9, -9}, {-9, -3},
                                 {-3, -3}, {3, -3},  {-9, 3}, {-3, 3}, {3, 3}};
    std::vector<TestPunkt> punkte;
    for (int i = 0; i < 10; ++i)
        punkte.push_back({lagen[i][0], lagen[i][1], phasen[i][0], phasen[i][1], 30.0f});
    auto daten = Exam(punkte);

    GFBerechnung_klasse rec;
    // The order matters. The points are removed before the ranking, since ranks lost afterwards
    // would leave holes in the curve, and SF must be there before the indices because CLV
    // subtracts its square. The fluctuation reads the phases from the exam, not the deviations in
    // the record.
    fill_calculation_header(*daten, rec);
    fill_points_kind2(*daten, rec, 0);
    remove_excluded_points(rec);
    calculate_short_term_fluctuation(*daten, rec);
    calculate_rank_of_points(rec);
    calculate_global_indices(rec, 0);

    const GFIndizes& ix = *rec.Indizes();
    EXPECT_EQ(ix.N, 10);
    EXPECT_NEAR(ix.MD, -2.3f, 1e-5);
    EXPECT_NEAR(ix.LV, 2.9f, 1e-5);
    EXPECT_NEAR(ix.PSD, 1.70294f, 1e-5);
    EXPECT_EQ(ix.SFAnzahl, 10);
    EXPECT_EQ(ix.SF, 1.0f);
    EXPECT_NEAR(ix.CLV, 1.9f, 1e-5);
    EXPECT_NEAR(ix.CPSD, 1.37840f, 1e-5);
    // Ten ranks are too few for the cumulative curve, so this example covers the indices but not
    // the deciles.
    EXPECT_EQ(*rec.RangAnzahl(), 10);
}

}  // namespace
