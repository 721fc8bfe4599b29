// The two-eye objects of the right/left display: which exam goes where, the binocular maximum
// with its defect limit, the congruence values and the mirroring of the left eye, and the
// status of a missing eye or of two fields without a common point.
#include <gtest/gtest.h>

#include <memory>

#include "core/Table.h"
#include "displays/rightleft/RightLeftPair.h"
#include "drawing/Surface.h"
#include "tests/displays/PairFixture.h"
#include "visualfield/Calculation.h"

namespace {

using namespace displays;
using paartest::Auge;
using paartest::ExamListe;
using paartest::Feld;

struct PairTest : ::testing::Test {
    void TearDown() override { TemporaerDatenListeTerminieren(temporaer); }

    // Start values as the right/left window sets them before every computation.
    VirtuelleFlaeche_klasse& Flaeche()
    {
        flaeche = std::make_unique<VirtuelleFlaeche_klasse>(nullptr, nullptr, -1);
        flaeche->Bild().Zuruecksetzen();
        flaeche->ZeichenArt = 0;
        flaeche->KleineAbweichungAlsZeichen = 1;
        return *flaeche;
    }

    ExamListe liste;
    Table_class temporaer;
    std::unique_ptr<VirtuelleFlaeche_klasse> flaeche;
};

TEST_F(PairTest, BinocularTakesTheBetterEyeAndMarksDefectsFromMinus30)
{
    // Left eye in cell 0 (even), right eye in cell 1 (odd); the same field places for both.
    liste.Hinzufuegen(0,
                      {.eye = 1, .satzNummer = 0, .punkte = Feld(false, {5, 18, 26, 30}, {35, 30, 30, 30})});
    liste.Hinzufuegen(1,
                      {.eye = 2, .satzNummer = 1, .punkte = Feld(false, {5, 16, 32, 10}, {36, 30, 30, 29})});
    VirtuelleFlaeche_klasse& s = Flaeche();
    ASSERT_EQ(ZweiAugenObjektBerechnen(liste.tabelle, temporaer, s, kBinokular, 0), 0);
    BildDaten& bild = s.Bild();
    ASSERT_EQ(*bild.Punktanzahl(), 4);
    struct Fall {
        float wert;
        int defekt;
    };
    const Fall faelle[] = {
        {-30.0f, 1},  // -30 against -31: the better value, still a defect (the test is "above -30")
        {-12.0f, 0},  // -12 against -14
        {2.0f, 0},    // -4 against +2: the right eye wins
        {0.0f, 0},    // 0 against -19
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bild.PlotEintrag(int16_t(i))->Werte[0], faelle[i].wert) << i;
        EXPECT_EQ(bild.PlotEintrag(int16_t(i))->Absolutdefekt, faelle[i].defekt) << i;
        EXPECT_EQ(bild.PlotEintrag(int16_t(i))->Stufen[0], AbweichungNachGraustufe(faelle[i].wert)) << i;
    }
    EXPECT_EQ(*bild.BerechnetFlag(), 1);
    EXPECT_EQ(*bild.Geraetetyp(), 4);
    EXPECT_EQ(s.ZeichenArt, 2);
    EXPECT_EQ(s.ZeichenUnterArt, 2);
    EXPECT_EQ(s.DifferenzModus, 0);
    EXPECT_EQ(temporaer.GetCount(), 2);

    // The second picture shows the same values as numbers.
    VirtuelleFlaeche_klasse& zweites = Flaeche();
    ZweiAugenObjektBerechnen(liste.tabelle, temporaer, zweites, kBinokular, 1);
    EXPECT_EQ(zweites.ZeichenArt, 1);
    EXPECT_EQ(zweites.Bild().PlotEintrag(0)->Werte[0], -30.0f);
}

TEST_F(PairTest, CongruenceMirrorsOnlyTheLeftEyeBeforeSeekingCommonPoints)
{
    // Keys in the reverse of the cells: the even cell still gives the first value. The left
    // field is the right one mirrored, so only the two points at x = +-9 meet unmirrored.
    liste.Hinzufuegen(0,
                      {.eye = 2, .satzNummer = 3, .punkte = Feld(false, {25, 24, 30, 10}, {30, 30, 30, 30})});
    liste.Hinzufuegen(1,
                      {.eye = 1, .satzNummer = 2, .punkte = Feld(true, {20, 21, 22, 23}, {30, 30, 30, 30})});

    VirtuelleFlaeche_klasse& s = Flaeche();
    ASSERT_EQ(ZweiAugenObjektBerechnen(liste.tabelle, temporaer, s, kKongruenz, 0), 0);
    BildDaten& bild = s.Bild();
    ASSERT_EQ(*bild.Punktanzahl(), 2);
    // Left (-9, 9) -10 meets right (-9, 9) -6; left (9, 9) -9 meets right (9, 9) -5.
    EXPECT_EQ(bild.PlotEintrag(0)->X, -9 * 256);
    EXPECT_EQ(bild.PlotEintrag(0)->Werte, (std::array<float, 3>{-10.0f, -6.0f, 80.0f}));
    EXPECT_EQ(bild.PlotEintrag(1)->Werte, (std::array<float, 3>{-9.0f, -5.0f, 80.0f}));
    EXPECT_EQ(s.ZeichenArt, 2);
    EXPECT_EQ(s.DifferenzModus, 1);
    EXPECT_EQ(s.KleineAbweichungAlsZeichen, 0);
    EXPECT_EQ(s.PlusZeichen, 0);

    VirtuelleFlaeche_klasse& m = Flaeche();
    ASSERT_EQ(ZweiAugenObjektBerechnen(liste.tabelle, temporaer, m, kKongruenzGespiegelt, 1), 0);
    BildDaten& gespiegelt = m.Bild();
    ASSERT_EQ(*gespiegelt.Punktanzahl(), 4);
    const float erwartet[4][2] = {{-10, -5}, {-9, -6}, {-8, 0}, {-7, -20}};
    for (int i = 0; i < 4; ++i) {
        const BildPunkt& p = *gespiegelt.PlotEintrag(int16_t(i));
        EXPECT_EQ(p.Werte[0], erwartet[i][0]) << i;
        EXPECT_EQ(p.Werte[1], erwartet[i][1]) << i;
    }
    EXPECT_EQ(gespiegelt.PlotEintrag(0)->X, 9 * 256);  // the left eye's place, mirrored
    // The second picture: signed differences with their symbols.
    EXPECT_EQ(m.ZeichenArt, 1);
    EXPECT_EQ(m.DifferenzModus, 1);
    EXPECT_EQ(m.PlusZeichen, 1);
    // Differences 5, 3, 8, -13: above 4.5, between, above, below.
    const auto symbol = [&](int i) { return gespiegelt.PlotEintrag(int16_t(i))->Stufen[0]; };
    EXPECT_EQ(symbol(0), symbol(2));
    EXPECT_NE(symbol(0), symbol(1));
    EXPECT_NE(symbol(1), symbol(3));
    EXPECT_NE(symbol(0), symbol(3));
}

TEST_F(PairTest, ARightEyeIsNeverMirrored)
{
    // Two right-eye exams with the same field: mirroring would leave only the x = +-9 points.
    liste.Hinzufuegen(0,
                      {.eye = 2, .satzNummer = 0, .punkte = Feld(false, {25, 24, 30, 10}, {30, 30, 30, 30})});
    liste.Hinzufuegen(1,
                      {.eye = 2, .satzNummer = 1, .punkte = Feld(false, {20, 21, 22, 23}, {30, 30, 30, 30})});
    VirtuelleFlaeche_klasse& s = Flaeche();
    ZweiAugenObjektBerechnen(liste.tabelle, temporaer, s, kKongruenzGespiegelt, 0);
    EXPECT_EQ(*s.Bild().Punktanzahl(), 4);
}

TEST_F(PairTest, AMissingEyeOrNoCommonPointGivesItsStatus)
{
    struct Fall {
        const char* name;
        int32_t zelleA, zelleB;  // -1: no exam
        bool getrennt;           // the second field lies elsewhere
        int32_t status;
    };
    const Fall faelle[] = {
        {"only the right eye", -1, 1, false, kStatusAugeFehlt},
        {"only the left eye", 0, -1, false, kStatusAugeFehlt},
        {"two left-column exams", 0, 2, false, kStatusAugeFehlt},
        {"no common point", 0, 1, true, kStatusKeinGemeinsamerPunkt},
    };
    for (const Fall& f : faelle) {
        for (int typ : {kKongruenz, kKongruenzGespiegelt, kBinokular}) {
            ExamListe l;
            auto feld = Feld(false, {25, 24}, {30, 30});
            auto anderes = feld;
            for (auto& p : anderes)
                p.y = -p.y - 20.0;
            if (f.zelleA >= 0)
                l.Hinzufuegen(0, {.eye = 1, .satzNummer = f.zelleA, .punkte = feld});
            if (f.zelleB >= 0)
                l.Hinzufuegen(1, {.eye = 2, .satzNummer = f.zelleB, .punkte = f.getrennt ? anderes : feld});
            VirtuelleFlaeche_klasse& s = Flaeche();
            EXPECT_EQ(ZweiAugenObjektBerechnen(l.tabelle, temporaer, s, typ, 0), f.status)
                << f.name << " " << typ;
            EXPECT_EQ(*s.Bild().Fehlercode(), f.status) << f.name << " " << typ;
            EXPECT_EQ(*s.Bild().BerechnetFlag(), 0) << f.name << " " << typ;
        }
    }
}

TEST_F(PairTest, TheTemporaryListHoldsTwoFreshRecordsAndEmptiesCompletely)
{
    TemporaerDatenListeInitialisieren(temporaer);
    auto* erster = static_cast<GFBerechnung_klasse*>(temporaer.GetAt(0));
    ASSERT_NE(erster, nullptr);
    ASSERT_NE(temporaer.GetAt(1), nullptr);
    *erster->PunktAnzahl() = 7;
    TemporaerDatenListeInitialisieren(temporaer);
    EXPECT_EQ(temporaer.GetCount(), 2);
    EXPECT_EQ(*static_cast<GFBerechnung_klasse*>(temporaer.GetAt(0))->PunktAnzahl(), 0);
    TemporaerDatenListeTerminieren(temporaer);
    EXPECT_TRUE(temporaer.IsEmpty());
}

}  // namespace
