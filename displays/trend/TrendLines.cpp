/*
 * Fits straight lines to values over age and derives what the trend shows from them. Point and
 * index trends share one least-squares fit and differ in whether codes above 100 are left out;
 * point trends then add the projection, the mark and the plot significance.
 */
#include "displays/trend/TrendLines.h"

#include <cmath>

#include "visualfield/Statistics.h"

namespace {

TrendLinie Ausgleichen(const std::vector<float>& alter, const std::vector<float>& werte, bool nurMesswerte)
{
    TrendLinie l;
    if (alter.empty() || alter.size() != werte.size())
        return l;
    Regression_klasse r;
    RegressionLoeschen(r);
    for (std::size_t i = 0; i < werte.size(); ++i)
        if (!nurMesswerte || werte[i] <= 100.0f)
            RegressionPunktHinzufuegen(r, alter[i], werte[i]);
    const int16_t ergebnis = RegressionBerechnen(r);
    // Set before the early return, because values at a single age give no line and the caller
    // needs the cause.
    l.ohneStreuung = r.Anzahl >= 2 && r.Sxx <= 0.0;
    if (ergebnis != 0)
        return l;
    l.linie = true;
    l.a = r.AchsenabschnittY;
    l.b = r.SteigungY;
    l.r = r.Korrelation;
    l.r2 = r.Bestimmtheit;
    l.signifikanz = r.Signifikanz;
    l.start = l.a + l.b * alter.front();
    l.ende = l.a + l.b * alter.back();
    return l;
}

}  // namespace

TrendLinie PunktTrend(const std::vector<float>& alter, const std::vector<float>& werte, int typ)
{
    TrendLinie l = Ausgleichen(alter, werte, true);
    if (!l.linie)
        return l;
    const bool signifikant = std::fabs(l.signifikanz) >= 90.0f;
    if (typ == 19) {
        // The projection stops at -30: a = 10 and b = -0.5 give -40, so -30. A rising line is not
        // carried beyond its present end value if that is above 0, and otherwise not beyond 0.
        double projektion = l.a + l.b * 100.0;
        if (projektion < -30.0)
            projektion = -30.0;
        if (l.b > 0.0) {
            if (l.ende > 0.0)
                projektion = l.ende;
            else if (projektion >= 0.0)
                projektion = 0.0;
        }
        l.start = signifikant ? projektion : l.ende;
        l.ende = projektion;
    }
    l.punktSignifikanz = std::fabs(l.start - l.ende) < 0.5 ? 0.0f : l.signifikanz;
    l.marke = signifikant ? 80.0f : 0.0f;
    return l;
}

TrendLinie IndexTrend(const std::vector<float>& alter, const std::vector<float>& werte)
{
    return Ausgleichen(alter, werte, false);
}

std::pair<int, int> LernEffekt(float md1, float md2, double linie1, double linie2)
{
    // With MD -6 and -5 against line values -3 and -3.5, -4 lies below both, and the second MD is
    // higher, so both flags are 1.
    int l1 = md1 + 2.0 < linie1 ? 1 : 0;
    int l2 = 0;
    if (md2 + 1.0 < linie2 && md1 < md2)
        l1 = l2 = 1;
    return {l1, l2};
}
