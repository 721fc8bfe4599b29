// The probability map: the class of each deviation by instrument group, stimulus and place, and
// the record's outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "visualfield/Calculation.h"
#include "visualfield/NormalTables.h"
#include "visualfield/ProbabilityMap.h"

namespace {

// The examination settings that select a rule for the map. The strategy variant comes last with a
// default, so that cases which don't depend on it can leave it out.
struct Reiz {
    int typ;
    int groesse;
    int farbe;
    // In seconds; the rules go by whole milliseconds, so 0.1004 still matches 100 ms and 0.1006
    // does not.
    float dauer;
    int variante = 0;
};

const Reiz kHfaV{0, 5, 15, 0.2f};
const Reiz kHfaIII{0, 3, 15, 0.2f};
// This combination selects grid set A, the next one set B.
const Reiz kOctopusIII{1, 3, 15, 0.1f};
const Reiz kOctopusBlau{1, 5, 1, 0.2f};

struct Punkt {
    double x;
    double y;
    // Below 100 a deviation that is to be classified; from 100 on a code that the map leaves
    // alone.
    float wert;
};

int16_t Grad256(double grad)
{
    // -128 degrees gives -32768, the lowest value 16 bits can hold, and is used as the extreme
    // case below; +128 would not fit.
    return static_cast<int16_t>(std::lround(grad * 256.0));
}

// A record as the threshold fill leaves it: valid, its eccentricities written.
std::unique_ptr<GFBerechnung_klasse> Satz(const Reiz& reiz, int auge, const std::vector<Punkt>& punkte)
{
    auto rec = std::make_unique<GFBerechnung_klasse>();
    GFKopfdaten_klasse& u = *rec->Untersuchung();
    // 1 is the left eye, whose x is mirrored before the lookup, and 2 the right eye.
    u.Kennung.eye = auge;
    u.Kennung.instrumentType = reiz.typ;
    u.Parameter.stimulusSize = static_cast<int16_t>(reiz.groesse);
    u.Parameter.stimulusColour = reiz.farbe;
    u.Parameter.stimulusDuration = reiz.dauer;
    u.Parameter.strategy.strategyVariant = reiz.variante;
    *rec->PunktAnzahl() = static_cast<int16_t>(punkte.size());
    for (std::size_t i = 0; i < punkte.size(); ++i) {
        const auto n = static_cast<int16_t>(i);
        rec->Punkt(n)->X = Grad256(punkte[i].x);
        rec->Punkt(n)->Y = Grad256(punkte[i].y);
        rec->Punkt(n)->Wert = punkte[i].wert;
        // Called for the eccentricity it stores in the point, not for its answer. It needs X and
        // Y, so it has to follow them.
        rec->PunktImRing(n, 0, 90);
    }
    *rec->GueltigFlag() = 1;
    *rec->Fehlercode() = 0;
    return rec;
}

TEST(ProbabilityMapTest, ClassOfOnePoint)
{
    struct Fall {
        const char* was;
        Reiz reiz;
        int auge;
        Punkt punkt;
        // 120 is the most severe class, below the level-1 limit; 121 to 123 follow for levels 2 to
        // 4, and 124 is within normal limits. 104 means that no limit applies at this place or
        // stimulus, 105 that the instrument type has no rule.
        float klasse;
        bool klassifiziert;
        // In 1/256 degree, like the coordinates: 7680 is 30 degrees exactly and 7681 the first
        // value beyond.
        int exzentrizitaet = -1;  // -1: as the coordinates give it
    };
    // For the 4-degree grids, column 8 is fixation. The columns fit cutting x to whole degrees,
    // moving it 2 away from zero and dividing by 4 without remainder: 12 gives 8 + 3 = 11, 2 gives
    // 9 and -2 gives 7, whereas -1.5 becomes -1, then -3, and stays in column 8. For a left eye 12
    // turns into -12 and gives column 5.
    const Fall faelle[] = {
        // HFA-like types, size V: fixed limits on the deviation within 30 degrees.
        {"-5.1f lies above the double -5.1", kHfaV, 2, {3, 3, -5.1f}, 121, true},
        {"below the level-1 limit", kHfaV, 2, {3, 3, -5.2f}, 120, true},
        {"-2.9f lies below the double -2.9", kHfaV, 2, {3, 3, -2.9f}, 123, true},
        {"within normal limits", kHfaV, 2, {3, 3, 0.0f}, 124, true},
        {"exactly 30 degrees", kHfaV, 2, {3, 3, 0.0f}, 124, true, 7680},
        {"just beyond 30 degrees", kHfaV, 2, {3, 3, 0.0f}, 104, false, 7681},
        {"type 45 belongs to the HFA group", {45, 5, 15, 0.2f}, 2, {3, 3, -5.1f}, 121, true},
        {"a code stays", kHfaV, 2, {3, 3, 105.0f}, 105, false},
        {"100 is no deviation", kHfaV, 2, {3, 3, 100.0f}, 100, false},
        {"just below 100", kHfaV, 2, {3, 3, 99.9f}, 124, true},
        // Size III: fixed limits on the adjusted deviation; y as stored, x mirrored.
        {"adjusted at (4, -6)", kHfaIII, 2, {4, -6, -4.0f}, 121, true},
        {"y enters unflipped", kHfaIII, 2, {4, 6, -4.0f}, 122, true},
        {"left eye: (-4, -6) is looked up at (4, -6)", kHfaIII, 1, {-4, -6, -3.6f}, 121, true},
        {"right eye at (-4, -6)", kHfaIII, 2, {-4, -6, -3.6f}, 122, true},
        {"strategy variant 64 at 100 ms", {0, 3, 15, 0.1f, 64}, 2, {4, -6, -4.0f}, 121, true},
        {"adjusted rule beyond 30 degrees", kHfaIII, 2, {4, -6, -4.0f}, 104, false, 7681},
        {"variant 20 at 100 ms uses grid set A", {0, 3, 15, 0.1f, 20}, 2, {0, 0, -8.5f}, 121, true},
        {"grid set A keeps its mask", {0, 3, 15, 0.1f, 20}, 2, {32, 32, 0.0f}, 104, false},
        // Octopus types: 4-degree grids.
        {"right eye x = +12: column 11", kOctopusIII, 2, {12, 0, -7.4f}, 120, true},
        {"left eye x = +12: column 5", kOctopusIII, 1, {12, 0, -7.4f}, 121, true},
        {"x = +2 rounds to column 9", kOctopusIII, 2, {2, 0, -8.25f}, 120, true},
        {"x = -2 rounds to column 7", kOctopusIII, 2, {-2, 0, -8.25f}, 121, true},
        {"x = -1.5 truncates to -1: column 8", kOctopusIII, 2, {-1.5, 0, -7.5f}, 122, true},
        {"top of the mask", kOctopusIII, 2, {0, 32, 0.0f}, 124, true},
        {"corner outside the mask", kOctopusIII, 2, {32, 32, 0.0f}, 104, false},
        {"beyond the grid", kOctopusIII, 2, {40, 0, 0.0f}, 104, false},
        {"far outside", kOctopusIII, 2, {-128, -128, 0.0f}, 104, false},
        {"set A at fixation", kOctopusIII, 2, {0, 0, -11.0f}, 120, true},
        {"set B at fixation", kOctopusBlau, 2, {0, 0, -11.0f}, 121, true},
        {"type 17 with set A", {17, 3, 15, 0.1f}, 2, {0, 0, -11.0f}, 120, true},
        {"no rule for 200 ms", {1, 3, 15, 0.2f}, 2, {0, 0, -1.0f}, 104, false},
        {"0.1004 s is 100 ms", {1, 3, 15, 0.1004f}, 2, {0, 0, 0.0f}, 124, true},
        {"0.1006 s is 101 ms", {1, 3, 15, 0.1006f}, 2, {0, 0, 0.0f}, 104, false},
        // Type 20.
        {"type 20 with set B", {20, 5, 1, 0.2f}, 2, {0, 0, -11.0f}, 121, true},
        {"type 20 outside the mask", {20, 3, 15, 0.1f}, 2, {32, 32, 0.0f}, 104, false},
        {"type 20 without a rule", {20, 3, 15, 0.2f}, 2, {0, 0, 0.0f}, 104, false},
        // Type 21: spread grids.
        {"spread grid E", {21, 10, 15, 0.5f}, 2, {0, 0, -9.0f}, 121, true},
        {"spread grid F", {21, 3, 15, 0.1f}, 2, {0, 0, -9.0f}, 122, true},
        {"empty spread cell counts as classified", {21, 10, 15, 0.5f}, 2, {-30, 30, -9.0f}, 104, true},
        {"beyond the spread grid", {21, 3, 15, 0.1f}, 2, {32, 0, -9.0f}, 104, false},
        {"type 21 without a rule", {21, 5, 1, 0.2f}, 2, {0, 0, -9.0f}, 104, false},
        // Types without a rule.
        {"type 3", {3, 3, 15, 0.1f}, 2, {0, 0, -9.0f}, 105, false},
        {"type 46", {46, 3, 15, 0.1f}, 2, {0, 0, -9.0f}, 105, false},
        {"type -1", {-1, 3, 15, 0.1f}, 2, {0, 0, -9.0f}, 105, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        auto rec = Satz(f.reiz, f.auge, {f.punkt});
        // Replaces the eccentricity that Satz derived from the coordinates, so it has to come
        // after Satz and before the calculation.
        if (f.exzentrizitaet >= 0)
            rec->Punkt(0)->Exzentrizitaet = static_cast<int16_t>(f.exzentrizitaet);
        calculate_probability_map(*rec);
        EXPECT_EQ(rec->Punkt(0)->Wert, f.klasse);
        // With a single point, the record's outcome shows whether that point counted as
        // classified. The class alone does not tell: an empty spread cell gives 104 and still
        // counts, other cases with 104 don't.
        EXPECT_EQ(*rec->GueltigFlag(), f.klassifiziert ? 1 : 0);
        EXPECT_EQ(*rec->Fehlercode(), f.klassifiziert ? 0 : 2);
    }
}

TEST(ProbabilityMapTest, Type20ChoosesSetDForStrategyVariant20)
{
    // At (-32, 0) the level-1 limit of set D lies below that of set C.
    const int16_t c1 = normdaten::Grenzraster[2][0][8][0];
    // The indices are set, level, row and column; row 8 and column 0 belong to (-32, 0). The
    // limits are positive tenths of a dB, so a larger number is a lower limit.
    const int16_t d1 = normdaten::Grenzraster[3][0][8][0];
    // Guards the premise: if set C's limit were not above set D's, the same deviation could not
    // tell the two sets apart.
    ASSERT_LT(c1, d1);
    // Lies 0.01 dB below set C's limit but above set D's, as the tables differ by at least a whole
    // tenth: with c1 = 100 it is -10.01, while set D's limit is -10.1 or lower.
    const float d = -static_cast<float>(c1) / 10.0f - 0.01f;

    auto rec = Satz({20, 3, 15, 0.1f, 0}, 2, {{-32, 0, d}});
    calculate_probability_map(*rec);
    EXPECT_EQ(rec->Punkt(0)->Wert, 120.0f);

    rec = Satz({20, 3, 15, 0.1f, 20}, 2, {{-32, 0, d}});
    calculate_probability_map(*rec);
    // Anything but 120 proves the other set; the exact class depends on set D's remaining levels.
    EXPECT_GE(rec->Punkt(0)->Wert, 121.0f);
    EXPECT_LE(rec->Punkt(0)->Wert, 124.0f);
}

TEST(ProbabilityMapTest, GridLimitsCompareInDouble)
{
    // A deviation equal to a level-4 limit in single precision: above the double limit it is
    // within normal limits (124), below it at level 4 (123).
    int gefunden = 0;
    for (int r = 0; r < normdaten::kGrenzSeite; ++r) {
        for (int c = 0; c < normdaten::kGrenzSeite; ++c) {
            const int16_t v = normdaten::Grenzraster[0][3][r][c];
            // Skips cells without a positive limit and cells whose level-3 limit is not lower than
            // the level-4 one, where a value just below level 4 could be classed as level 3
            // instead.
            if (v <= 0 || normdaten::Grenzraster[0][2][r][c] <= v)
                continue;
            const float d = -static_cast<float>(v) / 10.0f;
            const double genau = -static_cast<double>(v) / 10.0;
            // Tenths that a float holds exactly, such as 2.5, give the same result in both
            // precisions and show nothing.
            if (static_cast<double>(d) == genau)
                continue;
            // Bit 1 stands for a float above the double limit, as with 51 tenths, bit 2 for one
            // below it, as with 29. One cell for each direction is enough.
            const int bit = static_cast<double>(d) > genau ? 1 : 2;
            if (gefunden & bit)
                continue;
            gefunden |= bit;
            SCOPED_TRACE(testing::Message() << "cell (" << r << ", " << c << ") = " << v);
            // Inverts the lookup: row and column 8 are fixation, and rows run downwards, so row 6,
            // column 10 is (8, 8). The right eye keeps x from being mirrored.
            auto rec = Satz(kOctopusIII, 2, {{4.0 * (c - 8), -4.0 * (r - 8), d}});
            calculate_probability_map(*rec);
            EXPECT_EQ(rec->Punkt(0)->Wert, bit == 1 ? 124.0f : 123.0f);
        }
    }
    // Both directions must have turned up; otherwise the loops could end without having checked
    // anything.
    EXPECT_EQ(gefunden, 3);
}

TEST(ProbabilityMapTest, OnlyDeviationsAreReplaced)
{
    auto rec =
        Satz(kHfaV, 2, {{3, 3, 105.0f}, {3, -3, -5.1f}, {9, 3, 101.0f}, {9, -3, 100.0f}, {-9, 3, -30.0f}});
    // An entry beyond the point count stays as it is.
    rec->Punkt(5)->Wert = -3.0f;
    calculate_probability_map(*rec);
    const float erwartet[] = {105.0f, 121.0f, 101.0f, 100.0f, 120.0f, -3.0f};
    for (int16_t i = 0; i < 6; ++i)
        EXPECT_EQ(rec->Punkt(i)->Wert, erwartet[i]) << i;
    // Two classified points are enough to keep the record valid, although the other three hold
    // codes.
    EXPECT_EQ(*rec->GueltigFlag(), 1);
    EXPECT_EQ(*rec->Fehlercode(), 0);
}

TEST(ProbabilityMapTest, NoClassifiedPointMakesTheMapUnavailable)
{
    // A second run finds only class codes.
    auto rec = Satz(kOctopusIII, 2, {{0, 0, -3.0f}, {6, 6, -20.0f}});
    calculate_probability_map(*rec);
    EXPECT_EQ(*rec->GueltigFlag(), 1);
    // The codes written by the first run are not below 100, so no point is left to classify. The
    // function must therefore run just once on a set of deviations.
    calculate_probability_map(*rec);
    EXPECT_EQ(*rec->GueltigFlag(), 0);
    EXPECT_EQ(*rec->Fehlercode(), 2);
    EXPECT_EQ(rec->Punkt(0)->Wert, 124.0f);

    // A record without points replaces the fill's code.
    rec = Satz(kOctopusIII, 2, {});
    *rec->GueltigFlag() = 0;
    *rec->Fehlercode() = 4;
    calculate_probability_map(*rec);
    EXPECT_EQ(*rec->GueltigFlag(), 0);
    EXPECT_EQ(*rec->Fehlercode(), 2);

    // The flags are not tested first: an invalid record is classified, and stays invalid.
    rec = Satz(kOctopusIII, 2, {{0, 0, -3.0f}});
    *rec->GueltigFlag() = 0;
    *rec->Fehlercode() = 5;
    calculate_probability_map(*rec);
    EXPECT_EQ(rec->Punkt(0)->Wert, 124.0f);
    // A classified point leaves both flags as they were; they are written only when no point could
    // be classified.
    EXPECT_EQ(*rec->GueltigFlag(), 0);
    EXPECT_EQ(*rec->Fehlercode(), 5);
}

TEST(ProbabilityMapTest, PointCountOutsideTheRecordIsBounded)
{
    auto rec = Satz(kOctopusIII, 2, {});
    // The last entry of the record. Its coordinates were never set and stay at fixation, where a
    // deviation of 0 is within normal limits; its class shows that the bounded count still
    // includes it.
    rec->Punkt(399)->Wert = 0.0f;
    *rec->PunktAnzahl() = 32767;
    calculate_probability_map(*rec);
    EXPECT_EQ(rec->Punkt(399)->Wert, 124.0f);  // at (0, 0)
    EXPECT_EQ(*rec->GueltigFlag(), 1);

    rec = Satz(kOctopusIII, 2, {});
    rec->Punkt(0)->Wert = 0.0f;
    *rec->PunktAnzahl() = -5;
    calculate_probability_map(*rec);
    // A negative count means no points: the deviation stays unclassified, and the record ends like
    // an empty one.
    EXPECT_EQ(rec->Punkt(0)->Wert, 0.0f);
    EXPECT_EQ(*rec->Fehlercode(), 2);
}

}  // namespace
