// The calculation record: its reset, the eccentricity test, the search by rank, and the region
// tests that the fills use.
#include <gtest/gtest.h>

#include "tests/visualfield/CalculationFixture.h"
#include "visualfield/Calculation.h"
#include "visualfield/RegionTests.h"

namespace {

// Expected state after a reset, shared by the fresh record and the reused one so that both are
// held to the same values. The region map, NaheBlindfleck and Zentral are left out because a reset
// does not touch them.
void ErwarteZurueckgesetzt(GFBerechnung_klasse& rec)
{
    EXPECT_EQ(*rec.BerechnetFlag(), 0);
    EXPECT_EQ(*rec.GueltigFlag(), 0);
    EXPECT_EQ(*rec.AnzeigeFlag(), 0);
    EXPECT_EQ(*rec.Untersuchungsstatus(), 0);
    EXPECT_EQ(*rec.Fehlercode(), 1);
    EXPECT_EQ(*rec.DatenArt(), 0);
    EXPECT_EQ(*rec.PunktAnzahl(), 0);
    EXPECT_EQ(*rec.RangAnzahl(), 0);
    // -1 stands for no point, because 0 is already the index of the first one.
    EXPECT_EQ(*rec.Vergleichspunkt(), -1);

    // Every index starts as not available: one no calculation reaches is never read as 0.0.
    const GFIndizes& ix = *rec.Indizes();
    EXPECT_EQ(ix.N, 0);
    EXPECT_EQ(ix.MD, -9999.0f);
    EXPECT_EQ(ix.PSD, -9999.0f);
    EXPECT_EQ(ix.LV, -9999.0f);
    EXPECT_EQ(ix.SFAnzahl, 0);
    EXPECT_EQ(ix.SF, -9999.0f);
    // The reset also takes the deciles and the corrected indices of a previous exam away.
    EXPECT_EQ(ix.CLV, -9999.0f);
    EXPECT_EQ(ix.CPSD, -9999.0f);
    EXPECT_EQ(ix.FD, -9999.0f);
    for (float d : ix.Dezile)
        EXPECT_EQ(d, -9999.0f);

    for (int16_t i = 0; i < GFBerechnung_klasse::kMaxPunkte; ++i) {
        const GFBerechnungsPunkt& p = *rec.Punkt(i);
        ASSERT_EQ(p.Wert, 105.0f) << i;
        ASSERT_EQ(p.Gewicht, 1.0f) << i;
        ASSERT_EQ(p.Rang, -1) << i;
        ASSERT_EQ(p.Region, -1) << i;
        ASSERT_EQ(p.Normwert, 105.0f) << i;
        ASSERT_EQ(p.Messmittel, 105.0f) << i;
        ASSERT_EQ(p.Messwerte[0], 105.0f) << i;
        ASSERT_EQ(p.Messwerte[2], 105.0f) << i;
        ASSERT_EQ(p.Gemessen + p.Absolutdefekt + p.ImBlindfleck + p.X + p.Y + p.Exzentrizitaet, 0) << i;
    }
    EXPECT_EQ(rec.TextAusgabe()->Text, "");
    EXPECT_EQ(rec.TextAusgabe()->Schrifthoehe, 50.0f);
    EXPECT_EQ(rec.TextAusgabe()->Tabulatoren, 0);
    EXPECT_EQ(rec.TextAusgabe()->TabInProzent, 0);
}

TEST(CalculationRecord, FreshRecordIsResetWithIndicesNotAvailable)
{
    GFBerechnung_klasse rec;
    ErwarteZurueckgesetzt(rec);
    EXPECT_EQ(rec.Untersuchung()->Kennung.instrumentType, 4);
    EXPECT_EQ(rec.Untersuchung()->Ergebnis.blindSpotX, 100);
    EXPECT_EQ(rec.Untersuchung()->Parameter.stimulusColour, -1);
    EXPECT_FLOAT_EQ(rec.Untersuchung()->KurveUntergrenze[0], -9.9f);
    EXPECT_EQ(*rec.RegionMittel(1), -9999.0f);
}

TEST(CalculationRecord, ResetClearsAUsedRecordButKeepsTheRegionMapAndPointAreas)
{
    GFBerechnung_klasse rec;
    *rec.BerechnetFlag() = 1;
    *rec.GueltigFlag() = 1;
    *rec.Fehlercode() = 0;
    *rec.DatenArt() = 2;
    *rec.PunktAnzahl() = 3;
    *rec.RangAnzahl() = 3;
    GFIndizes& ix = *rec.Indizes();
    ix.N = 3;
    ix.MD = -4.0f;
    ix.CLV = 2.0f;
    ix.Dezile.fill(-3.0f);
    // Point 399 is the last slot, far beyond the count of 3, so the reset has to walk the whole
    // array and not just the counted points. The braces below fill the members in declaration
    // order; 572 is the distance of (256, 512) from the centre, the root of 327680 being 572.4.
    GFBerechnungsPunkt& p = *rec.Punkt(399);
    p = {1, 1, 1, 1, 1, 256, 512, 4, 572, {3.0f, 4.0f, 5.0f}, -2.0f, 28.0f, -0.3f, 7, 30.0f};
    *rec.RegionKarteName() = "GLAUCOMA";
    *rec.RegionAnzahl() = 9;
    *rec.RegionMittel(3) = -3.0f;
    rec.TextAusgabe()->Text = "MD -4.0";
    rec.TextAusgabe()->Tabulatoren = 1;
    rec.TextAusgabe()->Zusatztext = "second";

    rec.Initialisieren();

    ErwarteZurueckgesetzt(rec);
    EXPECT_EQ(rec.Punkt(399)->NaheBlindfleck, 1);
    EXPECT_EQ(rec.Punkt(399)->Zentral, 1);
    EXPECT_EQ(*rec.RegionKarteName(), "GLAUCOMA");
    EXPECT_EQ(*rec.RegionAnzahl(), 9);
    EXPECT_EQ(*rec.RegionMittel(3), -3.0f);
    EXPECT_EQ(rec.TextAusgabe()->Zusatztext, "second");
}

// Valid indices run from 0 to 399 for points and from 0 to 40 for region means. PunktImRing()
// answers a bad index with 0, the same result as for a point outside the ring.
TEST(CalculationRecord, AccessorsRefuseIndicesOutsideTheRecord)
{
    GFBerechnung_klasse rec;
    EXPECT_EQ(rec.Punkt(-1), nullptr);
    EXPECT_EQ(rec.Punkt(400), nullptr);
    EXPECT_NE(rec.Punkt(399), nullptr);
    EXPECT_EQ(rec.RegionMittel(41), nullptr);
    EXPECT_EQ(rec.RegionMittel(-1), nullptr);
    EXPECT_NE(rec.RegionMittel(40), nullptr);
    EXPECT_EQ(rec.PunktImRing(400, 0, 90), 0);
}

// The ring bounds are whole degrees, the coordinates 1/256 degree: 90 * 256 = 23040. The
// eccentricity is written even when the point lies outside the ring.
TEST(CalculationRecord, PunktImRingIncludesBothBoundsAndWritesTheEccentricity)
{
    struct Fall {
        int16_t x, y;
        int16_t innen, aussen;
        int erwartet;
        int16_t exzentrizitaet;
    };
    // (192, 256) gives the root of 36864 + 65536 = 102400, which is 320. For (23040, 1) the stored
    // eccentricity rounds to 23040, yet the point is out, so the ring test cannot rest on the
    // stored whole number. The far corner is about 46340 away, which int16_t cannot hold, so 32767
    // is stored.
    const Fall faelle[] = {
        {23040, 0, 0, 90, 1, 23040},      // exactly 90 degrees
        {23041, 0, 0, 90, 0, 23041},      // just beyond
        {23040, 1, 0, 90, 0, 23040},      // 90 degrees and 1/256 degree up: beyond
        {0, 0, 0, 90, 1, 0},              // centre
        {896, 0, 0, 90, 1, 896},          // (3.5, 0)
        {192, 256, 0, 90, 1, 320},        // (0.75, 1.0): 1.25 degrees
        {896, 0, 4, 90, 0, 896},          // inside the inner bound
        {-1024, 0, 4, 4, 1, 1024},        // on the inner bound
        {32767, 32767, 0, 90, 0, 32767},  // the far corner does not overflow
    };
    for (const Fall& f : faelle) {
        // A new record for each case, so an eccentricity left by the case before cannot pass for
        // the result.
        GFBerechnung_klasse rec;
        rec.Punkt(5)->X = f.x;
        rec.Punkt(5)->Y = f.y;
        EXPECT_EQ(rec.PunktImRing(5, f.innen, f.aussen), f.erwartet) << f.x << "," << f.y;
        EXPECT_EQ(rec.Punkt(5)->Exzentrizitaet, f.exzentrizitaet) << f.x << "," << f.y;
    }
}

TEST(CalculationRecord, PunktSuchenFindsTheFirstEntryOfARankWithinTheCount)
{
    GFBerechnung_klasse rec;
    *rec.PunktAnzahl() = 3;
    rec.Punkt(0)->Rang = 2;
    rec.Punkt(1)->Rang = 0;
    rec.Punkt(2)->Rang = 0;
    rec.Punkt(3)->Rang = 1;  // beyond the count

    // Points 1 and 2 share rank 0 and the lower index wins. Rank 1 sits at index 3, which a count
    // of 3 excludes, so it is not found.
    EXPECT_EQ(rec.PunktSuchen(0), rec.Punkt(1));
    EXPECT_EQ(rec.PunktSuchen(2), rec.Punkt(0));
    EXPECT_EQ(rec.PunktSuchen(1), nullptr);
    EXPECT_EQ(rec.PunktSuchen(-1), nullptr);  // entries beyond the count carry -1
}

// Coordinates here are whole degrees. Eye 2 has its blind spot at positive x, eye 1 at negative x,
// eye 3 on both sides, and eye 0 has none. The centre is found for eye 0 as well; (4, 4) is inside
// it and (5, 0) outside.
TEST(RegionTests, BlindSpotWiderAreaAndCentre)
{
    struct Fall {
        int auge;
        int16_t x, y;
        int blind, nahe, zentral;
    };
    const Fall faelle[] = {
        {2, 15, -2, 1, 1, 0}, {2, 19, 0, 0, 1, 0},   {1, 15, -2, 0, 0, 0},  {1, -15, -2, 1, 1, 0},
        {3, 15, -2, 1, 1, 0}, {3, -15, -2, 1, 1, 0}, {0, 15, -2, 0, 0, 0},  {2, 12, -5, 1, 1, 0},
        {2, 18, 3, 1, 1, 0},  {2, 11, 0, 0, 1, 0},   {2, 15, 4, 0, 1, 0},   {2, 7, -11, 0, 1, 0},
        {2, 23, 9, 0, 1, 0},  {2, 24, 0, 0, 0, 0},   {2, 15, -12, 0, 0, 0}, {2, 4, 4, 0, 0, 1},
        {2, 5, 0, 0, 0, 0},   {0, -4, -4, 0, 0, 1},  {1, 0, -5, 0, 0, 0},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(IstImBlindfleck(f.auge, f.x, f.y), f.blind) << f.auge << " " << f.x << "," << f.y;
        EXPECT_EQ(IstNaheBlindfleck(f.auge, f.x, f.y), f.nahe) << f.auge << " " << f.x << "," << f.y;
        EXPECT_EQ(IstZentral(f.auge, f.x, f.y), f.zentral) << f.auge << " " << f.x << "," << f.y;
    }
}

TEST(RegionTests, WholeDegreesRoundDown)
{
    // -12.5 degrees is stored as -3200; integer division by 256 would cut toward zero and give
    // -12, not -13. Likewise -1, just below zero, already belongs to degree -1, while 255 still
    // belongs to 0.
    EXPECT_EQ(GanzeGrade(rechentest::Fest(-12.5)), -13);
    EXPECT_EQ(GanzeGrade(rechentest::Fest(-3.5)), -4);
    EXPECT_EQ(GanzeGrade(-384), -2);
    EXPECT_EQ(GanzeGrade(rechentest::Fest(3.9)), 3);
    EXPECT_EQ(GanzeGrade(-1), -1);
    EXPECT_EQ(GanzeGrade(255), 0);
    EXPECT_EQ(GanzeGrade(32767), 127);
    EXPECT_EQ(GanzeGrade(-32768), -128);
}

}  // namespace
