/*
 * Turns the deviations of a calculation record into class codes, in place. The instrument group,
 * stimulus and eye are worked out once per record; then each point below 100 goes to the rule of
 * its group. A rule first decides whether it covers the point and the stimulus, then supplies four
 * limits to a shared step test that yields the class. Besides the class, a rule reports whether
 * the point counts as classified, and if none does, the whole record is marked invalid.
 */
#include "visualfield/ProbabilityMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "visualfield/Calculation.h"
#include "visualfield/NormalTables.h"

namespace {

using normtabellen::Runden;
namespace w = wahrscheinlichkeit;

// Fixed limits of the HFA-like types, levels 1 to 4, on the raw and on the adjusted deviation.
constexpr double kGrenzenRoh[4] = {-5.1, -4.6, -3.7, -2.9};
constexpr double kGrenzenAngepasst[4] = {-5.5, -4.5, -3.5, -2.5};
// Level multipliers of the spread grids E and F.
constexpr float kFaktorenE[4] = {3.32f, 2.88f, 2.41f, 1.86f};
// The multipliers fall from level 1 to level 4, so the negated limits made from them rise, as the
// step test needs.
constexpr float kFaktorenF[4] = {4.03f, 3.24f, 2.62f, 1.77f};

// The limit grid sets of normdaten::Grenzraster.
enum Satz { kSatzA = 0, kSatzB = 1, kSatzC = 2, kSatzD = 3 };

enum class Gruppe { Keine, Hfa, Octopus, Octopus900, Octopus900Zentral };

// A type not listed here gets no rule, and its deviations end as kKeineRegel.
Gruppe GruppeVon(int instrumentType)
{
    switch (instrumentType) {
        case 0:
        case 13:
        case 33:
        case 39:
        case 40:
        case 41:
        case 43:
        case 44:
        case 45:
            return Gruppe::Hfa;
        case 1:
        case 2:
        case 7:
        case 8:
        case 9:
        case 12:
        case 17:
        case 18:
            return Gruppe::Octopus;
        case 20:
            return Gruppe::Octopus900;
        case 21:
            return Gruppe::Octopus900Zentral;
        default:
            return Gruppe::Keine;
    }
}

// The duration is held in whole milliseconds so that Ist can compare for equality. The variant is
// left out of Ist because only some rules ask for it.
struct Reiz {
    int groesse;
    int farbe;
    int ms;
    int variante;

    bool Ist(int g, int f, int m) const { return groesse == g && farbe == f && ms == m; }
};

// One point's classification: its class and whether it counts as classified.
struct Ergebnis {
    // These defaults stand for a rejected point, so a rule turns a point away with a plain "return
    // {}".
    int klasse = w::kNichtKlassifiziert;
    bool klassifiziert = false;
};

// Class 120, raised to 120 + k by every level k (1..4) whose limit the value lies above; the
// tests are not exclusive, so a later level overrides an earlier one.
Ergebnis Stufentest(double d, const double (&grenzen)[4])
{
    Ergebnis e;
    e.klassifiziert = true;
    e.klasse = w::kStufe1;
    // The limits must rise with k for the last hit to be the right class. Against the raw limits,
    // -4.0 lies above -5.1 and -4.6 but not above -3.7, which gives 122; -6.0 passes none and
    // stays 120.
    for (int k = 0; k < 4; ++k)
        if (d > grenzen[k])
            e.klasse = w::kStufe1 + 1 + k;
    return e;
}

bool InnerhalbDreissigGrad(float ecc)
{
    return ecc >= 0.0f && ecc <= 30.0f;
}

// The 4-degree limit grids (Octopus types, type 20, and the HFA-like types' other stimuli).
Ergebnis Grenzraster(float x, float y, double d, const Reiz& reiz, Gruppe gruppe)
{
    // Rows run from positive y to negative y, hence the sign change; adding 8 puts fixation in
    // cell 8. A point at x = -12, y = 9 falls in column 5, row 6.
    y = -y;
    const int gx = Runden(x / 4.0f) + 8;
    const int gy = Runden(y / 4.0f) + 8;
    if (gx < 0 || gx >= normdaten::kGrenzSeite || gy < 0 || gy >= normdaten::kGrenzSeite)
        return {};
    // Level 1 of set A serves as the mask for every set, so this test does not depend on the
    // stimulus.
    if (normdaten::Grenzraster[kSatzA][0][gy][gx] == 0)  // outside the field mask
        return {};

    int satz;
    if (gruppe == Gruppe::Octopus900) {
        if (reiz.Ist(5, 1, 200))
            satz = kSatzB;
        else if (reiz.Ist(3, 15, 100))
            satz = reiz.variante == 20 ? kSatzD : kSatzC;
        else
            return {};
    } else {
        if (reiz.Ist(3, 15, 100))
            satz = kSatzA;
        else if (reiz.Ist(5, 1, 200))
            satz = kSatzB;
        else
            return {};
    }
    double grenzen[4];
    // The grids hold positive tenths of a dB: an entry of 57 becomes the limit -5.7.
    for (int k = 0; k < 4; ++k)
        grenzen[k] = -static_cast<double>(normdaten::Grenzraster[satz][k][gy][gx]) / 10.0;
    return Stufentest(d, grenzen);
}

// The 2-degree spread grids of type 21.
Ergebnis Streuraster(float x, float y, double d, const Reiz& reiz)
{
    // Same orientation as the 4-degree grids, with fixation in cell 15: x = -10, y = 4 falls in
    // column 10, row 13.
    y = -y;
    const int gx = Runden(x / 2.0f) + 15;
    const int gy = Runden(y / 2.0f) + 15;
    if (gx < 0 || gx >= normdaten::kStreuSeite || gy < 0 || gy >= normdaten::kStreuSeite)
        return {};

    const int16_t(*raster)[normdaten::kStreuSeite];
    const float* faktoren;
    if (reiz.Ist(10, 15, 500)) {
        raster = normdaten::StreuungE;
        faktoren = kFaktorenE;
    } else if (reiz.Ist(3, 15, 100)) {
        raster = normdaten::StreuungF;
        faktoren = kFaktorenF;
    } else {
        return {};
    }
    Ergebnis e;
    e.klassifiziert = true;
    const float s = static_cast<float>(raster[gy][gx]) / 10.0f;
    // Without this exit all limits would be 0. Because the mark is already set, an exam whose
    // deviations all fall on such cells still stays valid.
    if (s == 0.0f)
        return e;  // counts as classified, but has no class
    // For grid E an entry of 20 is a spread of 2.0 dB and gives the limits -6.64, -5.76, -4.82 and
    // -3.72, so a deviation of -5.0 becomes class 122.
    double grenzen[4];
    for (int k = 0; k < 4; ++k)
        grenzen[k] = -(static_cast<double>(s) * static_cast<double>(faktoren[k]));
    return Stufentest(d, grenzen);
}

// The HFA-like types: fixed limits within 30 degrees for two stimuli, the grids otherwise.
Ergebnis HfaRegeln(float x, float y, float ecc, float wert, const Reiz& reiz)
{
    const double d = wert;
    if (reiz.Ist(5, 15, 200)) {
        if (!InnerhalbDreissigGrad(ecc))
            return {};
        return Stufentest(d, kGrenzenRoh);
    }
    if (reiz.groesse == 3 && reiz.farbe == 15 && (reiz.ms == 200 || reiz.variante == 64)) {
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        // The deviation is weighted by position, less as n grows. At x = 9, y = -9, n is 90 + 54 +
        // 9 + 25 = 178 and the factor about 1.155, so -4.0 becomes about -4.62 and class 121. The
        // term in x - 4 is not symmetric, so x must already be mirrored for a left eye.
        const int n = 10 * std::abs(iy) + 6 * std::abs(ix) + (iy + 6) * (iy + 6) + (ix - 4) * (ix - 4);
        const float angepasst = static_cast<float>((1.6 - std::sqrt(static_cast<double>(n)) / 30.0) * d);
        if (!InnerhalbDreissigGrad(ecc))
            return {};
        return Stufentest(angepasst, kGrenzenAngepasst);
    }
    // Passing Octopus limits the choice to sets A and B, whatever the strategy variant.
    return Grenzraster(x, y, d, reiz, Gruppe::Octopus);
}

}  // namespace

void calculate_probability_map(GFBerechnung_klasse& rec)
{
    const GFKopfdaten_klasse& u = *rec.Untersuchung();
    const Gruppe gruppe = GruppeVon(u.Kennung.instrumentType);
    // Rounding matters because the duration is a float fraction and the rules compare for exactly
    // 100, 200 or 500.
    const Reiz reiz{u.Parameter.stimulusSize, u.Parameter.stimulusColour,
                    Runden(static_cast<double>(u.Parameter.stimulusDuration) * 1000.0),
                    u.Parameter.strategy.strategyVariant};
    const bool linkesAuge = u.Kennung.eye == 1;

    bool einerKlassifiziert = false;
    const int anzahl = std::clamp<int>(*rec.PunktAnzahl(), 0, GFBerechnung_klasse::kMaxPunkte);
    for (int i = 0; i < anzahl; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(static_cast<int16_t>(i));
        // Written as a negation so that a value that is not a number is skipped too.
        if (!(p.Wert < 100.0f))
            continue;
        // Whole degrees truncated toward zero.
        float x = static_cast<float>(p.X / 256);
        const float y = static_cast<float>(p.Y / 256);
        if (linkesAuge)
            x = -x;
        // The eccentricity keeps its fraction: a stored 7731 is about 30.2 degrees and fails the
        // 30-degree test, though a coordinate of that size is cut to 30.
        const float ecc = static_cast<float>(p.Exzentrizitaet) / 256.0f;

        Ergebnis e;
        switch (gruppe) {
            case Gruppe::Hfa:
                e = HfaRegeln(x, y, ecc, p.Wert, reiz);
                break;
            case Gruppe::Octopus:
            case Gruppe::Octopus900:
                e = Grenzraster(x, y, p.Wert, reiz, gruppe);
                break;
            case Gruppe::Octopus900Zentral:
                e = Streuraster(x, y, p.Wert, reiz);
                break;
            case Gruppe::Keine:
                e.klasse = w::kKeineRegel;
                break;
        }
        einerKlassifiziert = einerKlassifiziert || e.klassifiziert;
        p.Wert = static_cast<float>(e.klasse);
    }

    // Also reached when the record has no points or no value below 100, so a repeated call sets
    // the flags as well.
    if (!einerKlassifiziert) {
        *rec.GueltigFlag() = 0;
        *rec.Fehlercode() = 2;
    }
}
