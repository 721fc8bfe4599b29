/*
 * Checks how BildDaten resets, scales, grades, ranks and rasters its points, and how the copy
 * functions fill it from a GFBerechnung_klasse record. Small pictures are built by Punkte, whole
 * records by Record, and most expected numbers follow from the formulas in those two helpers.
 * Fields that an operation must leave alone are first given odd values such as 42 or 7, so that an
 * unwanted write shows. The validity flag and the point count steer most methods, so the tests set
 * them before the call. Pictures are allocated on the heap, one or more per test, and share no
 * state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Table.h"
#include "tests/support/TestEnv.h"
#include "visualfield/Calculation.h"
#include "visualfield/PictureData.h"
#include "visualfield/PictureFill.h"

namespace {

// Coordinates are stored as 1/256 degree in 16 bits, rounded to the nearest unit: 12.3 degrees
// gives 3148.8 and so 3149. The argument must stay below 128 degrees, because 128 * 256 = 32768 no
// longer fits.
int16_t Grad(double g)
{
    return static_cast<int16_t>(std::lround(g * 256.0));
}

// A valid picture with the given points (degrees) and first values.
void Punkte(BildDaten& bild, std::initializer_list<std::array<double, 3>> punkte)
{
    // Without this flag RadiusMax returns -1 and the ranking returns 0, whatever the points hold.
    bild.GueltigFlag_ = 1;
    int16_t i = 0;
    for (const auto& p : punkte) {
        bild.Punkte[i].X = Grad(p[0]);
        bild.Punkte[i].Y = Grad(p[1]);
        bild.Punkte[i].Werte[0] = static_cast<float>(p[2]);
        ++i;
    }
    // The count is the number of points just written; later entries keep their former content and
    // are not part of the picture.
    bild.Punktanzahl_ = i;
}

TEST(PictureDataTest, ResetGivesTheDocumentedStartValues)
{
    auto bild = std::make_unique<BildDaten>();
    // Point 5 lies beyond the point count of this picture, so the test also shows that the reset
    // reaches entries outside the count.
    bild->Punkte[5] = BildPunkt{0, 1, 1, 7, 7, 3, 9, {1, 2, 3}, {4, 5, 6}, 50.0f, 3.0f};
    bild->Fehlercode_ = 0;
    bild->TextAusgabe_.Text = "x";
    bild->TextAusgabe_.Tabstopps[20] = 7;
    bild->Zuruecksetzen();
    EXPECT_EQ(bild->Fehlercode_, 1);
    EXPECT_EQ(bild->GueltigFlag_, 0);
    EXPECT_EQ(bild->Geraetetyp_, 4);
    EXPECT_EQ(bild->Punktanzahl_, 0);
    const BildPunkt& p = bild->Punkte[5];
    EXPECT_EQ(p.Gemessen, 1);
    EXPECT_EQ(p.Rang, -1);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Werte[2], 0.0f);
    EXPECT_EQ(p.Stufen[1], 0);
    EXPECT_EQ(p.Normwert, 3.0f);  // not reset
    EXPECT_EQ(bild->TextAusgabe_.Text, "");
    EXPECT_EQ(bild->TextAusgabe_.Schrifthoehe, 50.0f);
    EXPECT_EQ(bild->TextAusgabe_.Reservewert, 1.0f);
    EXPECT_EQ(bild->TextAusgabe_.Tabstopps[20], 7);  // only the first 20 stops
}

TEST(PictureDataTest, RadiusMaxChoosesTheScaleStep)
{
    // The last case below, with a count of 400, raises a serious error, which has to be permitted
    // beforehand.
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    struct Fall {
        double x, y, wert;
        // The filter decides which codes leave a point out of the radius: with 0 a value of 105 is
        // left out but 110 counts, with 1 a value of 110 is left out but 120 counts.
        int filter;
        int16_t radius;
    };
    // The results fit a distance taken in whole degrees and then raised to the next scale step:
    // 12.3 counts as 12, which is a step itself, while 12.6 counts as 13 and needs 15. In the same
    // way 31.6 counts as 32 and needs 35. Beyond the last step, 90, the result is 0.
    for (const Fall& f : {Fall{12.3, 0, 0, 0, 12},
                          {12.6, 0, 0, 0, 15},
                          {30.6, 0, 0, 0, 31},
                          {0, 31.6, 0, 0, 35},
                          {4.0, 0, 0, 0, 5},
                          {90.0, 0, 0, 0, 90},
                          {95.0, 0, 0, 0, 0},
                          {25.0, 0, 110, 1, 0},
                          {25.0, 0, 110, 0, 30},
                          {25.0, 0, 105, 0, 0},
                          {25.0, 0, 120, 1, 30}}) {
        auto bild = std::make_unique<BildDaten>();
        Punkte(*bild, {{f.x, f.y, f.wert}});
        EXPECT_EQ(bild->RadiusMax(f.filter), f.radius) << f.x << "," << f.y << " " << f.wert;
    }
    // A new picture starts out invalid. Its -1 is distinct from the 0 that stands for a valid
    // picture without a usable radius.
    auto bild = std::make_unique<BildDaten>();
    EXPECT_EQ(bild->RadiusMax(0), -1);  // invalid
    bild->GueltigFlag_ = 1;
    EXPECT_EQ(bild->RadiusMax(0), 0);  // no points
    bild->Punktanzahl_ = 400;
    EXPECT_EQ(bild->RadiusMax(0), 0);
    // Exactly one dialog means that only the count of 400 reported an error; the empty picture and
    // the point at 95 degrees returned 0 silently.
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].line, "365");
}

TEST(PictureDataTest, GreyClassesOfDeviationsAndThresholds)
{
    struct Fall {
        float wert;
        int16_t klasse;
    };
    // The limits 9.5 and 4.5 belong to the class above them: 4.5 gives 2, but 4.4999 gives 3. NaN
    // fails every ordered comparison and ends in class 10, like the lowest deviations.
    for (const Fall& f : {Fall{10.0f, 1},
                          {9.5f, 1},
                          {4.5f, 2},
                          {4.4999f, 3},
                          {0.0f, 4},
                          {-4.5f, 6},
                          {-9.5f, 7},
                          {-14.5f, 9},
                          {-19.5f, 10},
                          {NAN, 10}})
        EXPECT_EQ(AbweichungNachGraustufe(f.wert), f.klasse) << f.wert;
    // Here 40 itself falls into the lower step: 40.1 gives class 1 and 40.0 gives class 2, unlike
    // the deviations, where 9.5 still gets class 1.
    for (const Fall& f : {Fall{40.1f, 1},
                          {40.0f, 2},
                          {30.5f, 3},
                          {26.0f, 4},
                          {21.0f, 6},
                          {16.0f, 7},
                          {11.0f, 8},
                          {6.0f, 9},
                          {5.0f, 10}})
        EXPECT_EQ(SchwelleNachGraustufe(f.wert), f.klasse) << f.wert;
}

TEST(PictureDataTest, SymbolCodesOfProbabilitiesAndDifferences)
{
    auto bild = std::make_unique<BildDaten>();
    // The sign picks the group and the magnitude the step: below 90, from 90 and from 95 give 16,
    // 17 and 18 for positive values, and each code is 3 higher for negative ones. Zero has its own
    // code, 15.
    const float p[] = {95, 90, 89.9f, 0.1f, 0, -0.1f, -90, -95};
    const int32_t code[] = {18, 17, 16, 16, 15, 19, 20, 21};
    bild->Punktanzahl_ = 8;
    for (int i = 0; i < 8; ++i)
        bild->Punkte[i].Wahrscheinlichkeit = p[i];
    EXPECT_EQ(bild->WahrscheinlichkeitsSymboleSetzen(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bild->Punkte[i].Stufen, (std::array<int32_t, 3>{code[i], code[i], code[i]})) << p[i];

    // The symbol follows the second value minus the first. A difference of exactly 4.5 in either
    // direction still counts as none (15); 14.6 - 10 exceeds it and gives 17.
    const float d[] = {4.5f, 4.6f, -4.6f, -4.5f};
    const int32_t dcode[] = {15, 17, 20, 15};
    bild->Punktanzahl_ = 4;
    for (int i = 0; i < 4; ++i) {
        bild->Punkte[i].Werte = {10.0f, 10.0f + d[i], 0.0f};
        // The 7s show that the difference symbols go to the first step only.
        bild->Punkte[i].Stufen = {0, 7, 7};
    }
    bild->DifferenzSymboleSetzen();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bild->Punkte[i].Stufen[0], dcode[i]) << d[i];
        EXPECT_EQ(bild->Punkte[i].Stufen[1], 7);
    }
    // Unlike the call before, this one overwrites all three steps, one per value, with the classes
    // of AbweichungNachGraustufe: 10 gives 1 and 0 gives 4.
    bild->AbweichungsStufenSetzen();
    EXPECT_EQ(bild->Punkte[1].Stufen, (std::array<int32_t, 3>{1, 1, 4}));  // 10, 14.6, 0 dB
}

TEST(PictureDataTest, RankingSkipsBlindSpotAndCodesAndTiesAtHundredths)
{
    auto bild = std::make_unique<BildDaten>();
    Punkte(*bild, {{3, 3, 25.004}, {9, 3, 30}, {15, -3, 20}, {3, 9, 25.001}, {9, 9, 104}});
    bild->Punkte[2].ImBlindfleck = 1;
    bild->Punkte[2].Rang = 7;
    bild->Punkte[4].Rang = 9;
    // The array receives the point index for each rank, the inverse of Rang: point 1 has the
    // highest value, 30, so it gets rank 0 and entry 0 becomes 1.
    int16_t reihenfolge[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(bild->RangWerteBerechnen(reihenfolge), 3);
    EXPECT_EQ(bild->RangAnzahl_, 3);
    EXPECT_EQ(bild->Punkte[1].Rang, 0);
    EXPECT_EQ(reihenfolge[0], 1);
    // 25.004 and 25.001 both rank as 2500: ranks 1 and 2 in either order
    EXPECT_EQ(bild->Punkte[0].Rang + bild->Punkte[3].Rang, 3);
    EXPECT_EQ(bild->Punkte[2].Rang, 7);  // unranked points keep their rank
    EXPECT_EQ(bild->Punkte[4].Rang, 9);

    bild->GueltigFlag_ = 0;
    // An invalid picture ranks nothing, and the order array may be left out.
    EXPECT_EQ(bild->RangWerteBerechnen(nullptr), 0);
}

TEST(PictureDataTest, GreyMapEntryTakesMeasuredPointsBelowHundred)
{
    auto bild = std::make_unique<BildDaten>();
    // Of the four points only the first two are entered: 104 is a code, and the last point is
    // marked as not measured below.
    Punkte(*bild, {{3, 3, -2.5}, {9, 3, 99.4}, {-3, -9, 104}, {-9, 3, 5}});
    bild->Punkte[3].Gemessen = 0;
    bild->Graufelder[1].RasterInitialisieren(30, 30, 2, 2);
    bild->GraufeldWerteEintragen(0, 1);
    bild->GraufeldWerteEintragen(3, 1);  // no such set: nothing
    EXPECT_EQ(bild->Graufelder[1].Eintraege(), 2);
    // Values are entered as whole numbers, with -2.5 rounded away from zero to -3. The lookup
    // takes y before x, as the next check shows: the point at x 9, y 3 is read at (3, 9).
    EXPECT_EQ(bild->Graufelder[1].WertAusGraufeld(3, 3), -3);
    EXPECT_EQ(bild->Graufelder[1].WertAusGraufeld(3, 9), 99);  // 99 reads as empty
}

TEST(PictureDataTest, TrendListHoldsOneRecordPerExamKey)
{
    auto bild = std::make_unique<BildDaten>();
    Table_class tabelle;
    int a = 0;
    // All three keys share the address of a plain int, so the list must be built from the keys
    // alone, without treating the table's values as records.
    for (int32_t key : {5, 40, 700}) {
        void* v = &a;
        tabelle.Add(key, v);
    }
    EXPECT_EQ(bild->PlotListeInitialisieren(tabelle), 3);
    EXPECT_NE(bild->TrendListe_.GetAt(40), nullptr);
    EXPECT_EQ(bild->PlotListeInitialisieren(tabelle), 3);  // rebuilt, not added to
    EXPECT_EQ(bild->TrendListe_.GetCount(), 3);
    // Returns the number of entries it removed and leaves the list ready to be built again.
    EXPECT_EQ(bild->TrendListeTerminieren(), 3);
    EXPECT_TRUE(bild->TrendListe_.IsEmpty());
}

// --- The copies from a calculation record ---------------------------------------------------

std::unique_ptr<GFBerechnung_klasse> Record(int punkte)
{
    auto rec = std::make_unique<GFBerechnung_klasse>();
    *rec->BerechnetFlag() = 1;
    *rec->GueltigFlag() = 1;
    *rec->Fehlercode() = 0;
    *rec->DatenArt() = 2;
    *rec->PunktAnzahl() = static_cast<int16_t>(punkte);
    // Differs from 4, the type a reset picture has, so that a copied header can be told from an
    // untouched one.
    rec->Untersuchung()->Kennung.instrumentType = 13;
    rec->Untersuchung()->Parameter.stimulusSize = 3;
    rec->Untersuchung()->Auge = 2;
    // Nine points make a row, starting at (3, -3) and going down: point 10 lies at (4, -4).
    for (int i = 0; i < punkte; ++i) {
        GFBerechnungsPunkt& p = *rec->Punkt(static_cast<int16_t>(i));
        p.X = Grad(3 + i % 9);
        p.Y = Grad(-3 - i / 9);
        // Value and rank both follow the index, so a value names its rank: -8 can only come from
        // rank 16. The trend test relies on this.
        p.Wert = -0.5f * i;
        p.Messwerte = {30.0f - i, 31.0f, 32.0f};
        p.Rang = static_cast<int16_t>(i);
        p.Gemessen = 1;
        p.Normwert = 30.0f;
    }
    *rec->RangAnzahl() = static_cast<int16_t>(punkte);
    return rec;
}

TEST(PictureDataTest, FullCopyMarksAPointBeyondNinetyDegreesAndGoesOn)
{
    auto rec = Record(3);
    rec->Punkt(1)->X = 23171;  // 90.51 degrees: 91 after rounding
    rec->Punkt(1)->Y = 0;
    auto bild = std::make_unique<BildDaten>();
    // The record's DatenArt is 2, for which only the first value is taken over; 7 and 8 must
    // therefore survive the copy. The point comes after the bad one, so its new first value also
    // shows that the loop did not stop there.
    bild->Punkte[2].Werte = {0, 7, 8};
    BildDatenAusBerechnungKopieren(*rec, *bild);
    EXPECT_EQ(bild->Fehlercode_, 5);
    EXPECT_EQ(bild->GueltigFlag_, 0);
    EXPECT_EQ(bild->Punktanzahl_, 3);
    EXPECT_EQ(bild->Punkte[2].Werte, (std::array<float, 3>{-1.0f, 7.0f, 8.0f}));  // Wert only, DatenArt 2
    EXPECT_EQ(bild->Punkte[2].Rang, 2);
    EXPECT_EQ(bild->Geraetetyp_, 13);
    EXPECT_EQ(bild->Auge_, 2);
    EXPECT_EQ(bild->RadiusMax(0), -1);

    // One stored unit less than the refused value above, so the two cases pin the limit to 1/256
    // degree.
    rec->Punkt(1)->X = 23170;  // 90.508 degrees still rounds to 90
    auto gut = std::make_unique<BildDaten>();
    *rec->DatenArt() = 1;
    BildDatenAusBerechnungKopieren(*rec, *gut);
    EXPECT_EQ(gut->GueltigFlag_, 1);
    // With DatenArt 1 the three single measurements are copied in place of Wert: for point 2 these
    // are 30 - 2, 31 and 32.
    EXPECT_EQ(gut->Punkte[2].Werte, (std::array<float, 3>{28.0f, 31.0f, 32.0f}));
}

TEST(PictureDataTest, FullCopyOfAnInvalidRecordTakesTheHeaderOnly)
{
    auto rec = Record(3);
    *rec->GueltigFlag() = 0;
    *rec->Fehlercode() = 2;
    auto bild = std::make_unique<BildDaten>();
    // The record has 3 points; a count that stays 7 shows that the copy stops before the points.
    bild->Punktanzahl_ = 7;
    BildDatenAusBerechnungKopieren(*rec, *bild);
    EXPECT_EQ(bild->Fehlercode_, 2);
    EXPECT_EQ(bild->Punktanzahl_, 7);
    EXPECT_EQ(bild->Punkte[0].X, 0);
}

TEST(PictureDataTest, PositionCopyKeepsRanksAndValuesAndHeaderCopyTakesTheText)
{
    auto rec = Record(2);
    *rec->BerechnetFlag() = 0;
    auto bild = std::make_unique<BildDaten>();
    // The record holds rank 1 and value -0.5 for this point, so 42 and 3 remain only if the copy
    // skips both.
    bild->Punkte[1].Rang = 42;
    bild->Punkte[1].Werte[0] = 3.0f;
    BildDatenAusBerechnungFuellen(nullptr, *bild);
    EXPECT_EQ(bild->BerechnetFlag_, 0);
    BildDatenAusBerechnungFuellen(rec.get(), *bild);
    // The record's own flag is 0 here, so the picture's flag tells that the fill took place and is
    // not a copy of the record's.
    EXPECT_EQ(bild->BerechnetFlag_, 1);
    EXPECT_EQ(bild->Punkte[1].Rang, 42);
    EXPECT_EQ(bild->Punkte[1].Werte[0], 3.0f);
    EXPECT_EQ(bild->Punkte[1].Normwert, 30.0f);
    EXPECT_EQ(bild->Punkte[1].X, Grad(4));

    auto kopf = std::make_unique<BildDaten>();
    BildDatenKopfFuellen(*rec, *kopf);  // not filled: flags only
    EXPECT_EQ(kopf->Geraetetyp_, 4);
    *rec->BerechnetFlag() = 1;
    rec->TextAusgabe()->Text = "MD\t:\t-2.3 dB";
    // Stop 20 lies just past the 20 that a reset clears, so finding 9 there shows that the copy
    // goes further than the reset.
    rec->TextAusgabe()->Tabstopps[20] = 9;
    rec->TextAusgabe()->Schrifthoehe = 8.0f;
    BildDatenKopfFuellen(*rec, *kopf);
    EXPECT_EQ(kopf->TextAusgabe_.Text, "MD\t:\t-2.3 dB");
    EXPECT_EQ(kopf->TextAusgabe_.Tabstopps[20], 9);
    EXPECT_EQ(kopf->TextAusgabe_.Schrifthoehe, 8.0f);
    EXPECT_EQ(kopf->Geraetetyp_, 13);
}

TEST(PictureDataTest, TrendFillReadsCurvePointsDecilesAndReliability)
{
    auto rec = Record(100);
    for (int i = 0; i < 11; ++i)
        rec->Indizes()->Dezile[i] = 5.0f - i;  // already strictly ordered
    rec->Indizes()->MD = -2.0f;
    rec->Indizes()->FD = 7.0f;
    rec->Untersuchung()->Kennung.examDate.Jahr(2024);
    auto leer = Record(0);
    Table_class tabelle;
    void* v = rec.get();
    // The table holds plain pointers; the records stay owned by rec and leer and must outlive each
    // fill.
    tabelle.Add(1, v);
    v = leer.get();
    tabelle.Add(2, v);
    IndexBezugstabelle bezug{};
    // Each reference value carries its row number, so the expected results name the row read: 112
    // for MD is row 12, 119 for FD is row 19, and 103 is row 3 for decile 3.
    for (int i = 0; i < 20; ++i)
        bezug[i].Bezugswert = 100.0f + i;

    auto bild = std::make_unique<BildDaten>();
    BildDatenListeFuellen(tabelle, bezug, *bild);
    auto* e = static_cast<TrendEintrag*>(bild->TrendListe_.GetAt(1));
    ASSERT_NE(e, nullptr);
    // ranks 0, 16, 50, 83 and 99 of 100 ranked points (Wert = -0.5 × rank here)
    EXPECT_EQ(e->Kurvenwerte, (std::array<float, 5>{0.0f, -8.0f, -25.0f, -41.5f, -49.5f}));
    EXPECT_EQ(e->MD, -2.0f);
    EXPECT_EQ(e->BezugMD, 112.0f);
    EXPECT_EQ(e->BezugFD, 119.0f);
    EXPECT_FLOAT_EQ(e->Dezile[10], -5.0f + 0.3f);
    // Neighbouring deciles stay at least 0.3 apart, falling with the index; 1e-5 allows for float
    // rounding.
    for (int i = 9; i >= 0; --i)
        EXPECT_GE(e->Dezile[i], e->Dezile[i + 1] + 0.3f - 1e-5f);
    EXPECT_EQ(e->Bezugsdezile[3], 103.0f);
    EXPECT_EQ(e->Unzuverlaessig, 0);
    auto* ohnePunkte = static_cast<TrendEintrag*>(bild->TrendListe_.GetAt(2));
    ASSERT_NE(ohnePunkte, nullptr);
    EXPECT_EQ(ohnePunkte->MD, 0.0f);  // skipped: no points

    // 52 ranked points: the 100 % position is the worst point (rank 51), not the second-worst
    *rec->RangAnzahl() = 52;
    // Only the rank count was lowered, the record still has 100 points; the curve positions must
    // therefore follow the rank count.
    BildDatenListeFuellen(tabelle, bezug, *bild);
    // Looked up again, since the second fill need not have kept the entry found before.
    e = static_cast<TrendEintrag*>(bild->TrendListe_.GetAt(1));
    EXPECT_EQ(e->Kurvenwerte[4], -25.5f);
}

TEST(PictureDataTest, UnreliabilityComparesPercentWithItsLimit)
{
    struct Fall {
        int16_t prozent, grenzwert;
        int ergebnis;
    };
    // Reaching the limit is enough (20 of 20), but the percentage must also be above zero: 0
    // against a limit of 0 stays reliable, and so does -9999.
    for (const Fall& f : {Fall{20, 20, 1}, {19, 20, 0}, {1, 0, 1}, {0, 0, 0}, {-9999, 0, 0}, {-9999, 33, 0}})
        EXPECT_EQ(Unzuverlaessig(f.prozent, f.grenzwert), f.ergebnis) << f.prozent << "/" << f.grenzwert;
}
}  // namespace

namespace {
TEST(PictureDataTest, PointCountsBeyondTheEntriesStayInsideTheArrays)
{
    // One count lies above the array size and one below zero, while only ten entries carry data.
    for (int16_t anzahl : {int16_t{500}, int16_t{-3}}) {
        auto rec = Record(10);
        *rec->PunktAnzahl() = anzahl;
        auto bild = std::make_unique<BildDaten>();
        BildDatenAusBerechnungKopieren(*rec, *bild);
        EXPECT_GE(bild->Punktanzahl_, 0);
        EXPECT_LE(bild->Punktanzahl_, BildDaten::kMaxPunkte);
        BildDatenAusBerechnungFuellen(rec.get(), *bild);
        EXPECT_LE(bild->Punktanzahl_, BildDaten::kMaxPunkte);
        // No results are compared from here on; the calls have to get through with the bounded
        // count. The raster has to be set up before values are entered, and entered before the
        // grey field is computed.
        bild->RangWerteBerechnen(nullptr);
        bild->AbweichungsStufenSetzen();
        bild->Graufelder[0].RasterInitialisieren(30, 30, 2, 2);
        bild->GraufeldWerteEintragen(0, 0);
        bild->Graufelder[0].GraufeldBerechnen();
    }
    testenv::Dialogs().ClearShown();
}
}  // namespace

TEST(PictureDataAccessors, IndicesOutsideTheArraysStayInside)
{
    auto bild = std::make_unique<BildDaten>();
    // An index past either end is moved to the nearest valid one: 400 becomes 399 for the plot
    // entries and 3 becomes 2 for the grey fields.
    EXPECT_EQ(bild->PlotEintrag(400), bild->PlotEintrag(399));
    EXPECT_EQ(bild->PlotEintrag(-1), bild->PlotEintrag(0));
    EXPECT_EQ(bild->Graufeld(3), bild->Graufeld(2));
    EXPECT_EQ(bild->Graufeld(-5), bild->Graufeld(0));
}
