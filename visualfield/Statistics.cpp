/*
 * Reduces point values to mean and spread, and fits a straight line to accumulated pairs. Both
 * point functions run their entries through the same accumulator and differ only in which entries
 * they let in. A fit takes three steps on one record: clear it, add pairs, then compute. Computing
 * reads only the sums and the count and writes only result fields, so more pairs may be added and
 * the fit computed again.
 */
#include "visualfield/Statistics.h"

#include <algorithm>
#include <cmath>

#include "visualfield/Calculation.h"

namespace {
constexpr float kNichtVerfuegbar = GFBerechnung_klasse::kNichtVerfuegbar;

// Single-precision sums over the counted values.
struct Summen {
    float d = 0.0f;
    float dd = 0.0f;
    float w = 0.0f;
    int16_t n = 0;

    // The caller filters; whatever arrives here counts towards the mean, the spread and the mean
    // weight alike.
    void Addieren(const GFBerechnungsPunkt& p)
    {
        d += p.Wert;
        dd += p.Wert * p.Wert;
        w += p.Gewicht;
        ++n;
    }

    float Mittel() const { return n < 1 ? kNichtVerfuegbar : d / static_cast<float>(n); }
    float MittelGewicht() const { return n < 1 ? kNichtVerfuegbar : w / static_cast<float>(n); }
    float Streuung() const
    {
        // A single value has a mean but no spread, since the divisor n - 1 would be 0.
        if (n < 2)
            return kNichtVerfuegbar;
        const double sd = d;
        // Values 1, 2, 3 give d = 6 and dd = 14, so (14 - 36 / 3) / 2 = 1. Rounding in the float
        // sums can push nearly equal values slightly below 0, which the max below keeps away from
        // the root.
        const double varianz = (static_cast<double>(dd) - sd * sd / n) / (n - 1);
        return static_cast<float>(std::sqrt(std::max(0.0, varianz)));
    }
};
}  // namespace

int MittelwertStreuungBerechnen(const GFBerechnungsPunkt* punkte, int16_t anzahl, float& mittel,
                                float& streuung, int16_t& zahl, float& mittelGewicht)
{
    Summen summen;
    // A null pointer or a count of 0 or less adds nothing, so the results become the not-available
    // value. A NaN fails the comparison and is skipped too.
    for (int16_t i = 0; punkte && i < anzahl; ++i)
        if (punkte[i].Wert <= 100.0f)
            summen.Addieren(punkte[i]);
    zahl = summen.n;
    mittel = summen.Mittel();
    mittelGewicht = summen.MittelGewicht();
    streuung = summen.Streuung();
    return 0;
}

int MittelwertStreuungNachSchluesselBerechnen(const GFBerechnungsPunkt* punkte, int16_t anzahl,
                                              int16_t schluessel, float& mittel, float& streuung,
                                              int16_t& zahl)
{
    Summen summen;
    for (int16_t i = 0; punkte && i < anzahl; ++i)
        if (punkte[i].Region == schluessel && punkte[i].Wert <= 100.0f)
            summen.Addieren(punkte[i]);
    zahl = summen.n;
    mittel = summen.Mittel();
    streuung = summen.Streuung();
    return 0;
}

const TTabellen& StudentT()
{
    // Built once, on the first call; callers share this one object by reference. Index 0 of each
    // row belongs to 1 degree of freedom.
    static const TTabellen tabellen = {
        {3.078f, 1.886f, 1.638f, 1.533f, 1.476f, 1.440f, 1.415f, 1.397f, 1.383f, 1.372f,
         1.363f, 1.356f, 1.350f, 1.345f, 1.341f, 1.337f, 1.333f, 1.330f, 1.328f, 1.325f},
        {6.314f, 2.920f, 2.353f, 2.132f, 2.015f, 1.943f, 1.895f, 1.860f, 1.833f, 1.812f,
         1.796f, 1.782f, 1.771f, 1.761f, 1.753f, 1.746f, 1.740f, 1.734f, 1.729f, 1.725f},
        {12.706f, 4.303f, 3.182f, 2.776f, 2.571f, 2.447f, 2.365f, 2.306f, 2.262f, 2.228f,
         2.201f,  2.179f, 2.160f, 2.145f, 2.131f, 2.120f, 2.110f, 2.101f, 2.093f, 2.086f},
    };
    return tabellen;
}

void RegressionLoeschen(Regression_klasse& regression)
{
    regression = Regression_klasse{};
}

void RegressionPunktHinzufuegen(Regression_klasse& regression, float x, float y)
{
    const double dx = x;
    const double dy = y;
    ++regression.Anzahl;
    regression.SummeX += dx;
    regression.SummeY += dy;
    regression.SummeXX += dx * dx;
    regression.SummeYY += dy * dy;
    regression.SummeXY += dx * dy;
}

int16_t RegressionBerechnen(Regression_klasse& r)
{
    const int n = r.Anzahl;
    // Returns before any result is written, so the result fields keep what they held.
    if (n < 2)
        return -1;

    r.Sxx = r.SummeXX - r.SummeX * r.SummeX / n;
    const double syy = r.SummeYY - r.SummeY * r.SummeY / n;
    const double sxy = r.SummeXY - r.SummeX * r.SummeY / n;

    // Without spread in x the divisions by Sxx below are impossible; only the line y on x is
    // filled in.
    if (r.Sxx <= 0.0) {
        r.SteigungY = 0.0;
        r.AchsenabschnittY = r.SummeY / n;
        return -1;
    }
    r.SteigungY = sxy / r.Sxx;
    // Pairs (0,1), (1,3), (2,5) give Sxx = 2 and sxy = 4, so the slope is 2 and the intercept (9 *
    // 5 - 13 * 3) / (3 * 2) = 1.
    r.AchsenabschnittY = (r.SummeY * r.SummeXX - r.SummeXY * r.SummeX) / (n * r.Sxx);

    if (syy < 0.0) {
        r.SteigungX = 0.0;
        r.AchsenabschnittX = r.SummeX / n;
        return -1;
    }
    if (syy == 0.0) {
        // Every y alike: the line x on y is not defined; it stands at the mean of x.
        r.SteigungX = 0.0;
        r.AchsenabschnittX = r.SummeX / n;
    } else {
        r.SteigungX = sxy / syy;
        r.AchsenabschnittX = (r.SummeX * r.SummeYY - r.SummeY * r.SummeXY) / (n * syy);
    }

    double korrelation = syy > 0.0 ? sxy / std::sqrt(r.Sxx * syy) : 0.0;
    // For 8 pairs and r = 0.5 the factor is 1 + 0.75 / 10 = 1.075, giving 0.5375.
    if (n >= 8)
        korrelation *= 1.0 + (1.0 - korrelation * korrelation) / (2.0 * n - 6.0);
    r.Korrelation = korrelation;
    r.Bestimmtheit = korrelation * korrelation;

    const double rest = syy - sxy * sxy / r.Sxx;
    // Two pairs leave no residual freedom, and rounding can make the remainder negative; both
    // count as error 0.
    r.Standardfehler = (rest >= 0.0 && n > 2) ? std::sqrt(rest / (n - 2)) : 0.0;
    r.FehlerSteigung = r.Standardfehler / std::sqrt(r.Sxx);
    r.FehlerAchsenabschnitt = std::sqrt(r.SummeXX / n) * r.FehlerSteigung;

    float signifikanz = 50.0f;
    // Guards the division for t; an error of 0 stands for a perfect fit.
    if (r.FehlerSteigung == 0.0) {
        signifikanz = 99.9f;
    } else {
        const double t = std::fabs(r.SteigungY) / r.FehlerSteigung;
        // Ten pairs use index 8, 30 pairs the last index 19. At index 8, t = 2.0 passes 1.383 and
        // 1.833 but not 2.262, so the level is 95.
        const std::size_t zeile = static_cast<std::size_t>(std::min(n - 1, 20) - 1);
        const TTabellen& tab = StudentT();
        if (t >= tab.p90[zeile])
            signifikanz = 90.0f;
        if (t >= tab.p95[zeile])
            signifikanz = 95.0f;
        if (t >= tab.p975[zeile])
            signifikanz = 97.5f;
    }
    // Must follow the rating above: two pairs have error 0 and would otherwise keep 99.9.
    if (n <= 2)
        signifikanz = 50.0f;
    if (r.SteigungY == 0.0)
        signifikanz = 0.0f;
    else if (r.SteigungY < 0.0)
        signifikanz = -signifikanz;
    r.Signifikanz = signifikanz;
    return 0;
}
