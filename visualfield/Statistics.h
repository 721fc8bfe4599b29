#pragma once
// Two small numeric services: the mean and spread of point values, and the straight-line fit
// with the certainty of its slope that the trend display runs once per test point.
//
// Point statistics: over point entries of a calculation record, values above 100 are codes and
// are skipped; sums are formed in single precision in entry order; a result that cannot be
// formed is -9999.0. They never fail and return 0.
//
// Regression: the pairs are accumulated in double precision; RegressionBerechnen fits
// y = a + b x and rates the slope with one-sided Student's t critical values (levels 0.90,
// 0.95, 0.975) for min(n - 1, 20) degrees of freedom. The signed significance is one of 0,
// ±50 (not significant, or two pairs or fewer), ±90, ±95, ±97.5 and ±99.9 (every pair on the
// line), its sign that of the slope.
#include <array>
#include <cstdint>

struct GFBerechnungsPunkt;

// Over the first `anzahl` entries whose Wert is at most 100: zahl = their number, mittel =
// mean Wert, mittelGewicht = mean Gewicht (each -9999.0 when none counts), streuung =
// sqrt(max(0, (Σd² - (Σd)² / n) / (n - 1))) (-9999.0 when fewer than 2 count).
int MittelwertStreuungBerechnen(const GFBerechnungsPunkt* punkte, int16_t anzahl, float& mittel,
                                float& streuung, int16_t& zahl, float& mittelGewicht);

// The same mean and spread over the entries whose Region equals `schluessel`.
int MittelwertStreuungNachSchluesselBerechnen(const GFBerechnungsPunkt* punkte, int16_t anzahl,
                                              int16_t schluessel, float& mittel, float& streuung,
                                              int16_t& zahl);

struct Regression_klasse {
    double SummeX;
    double SummeY;
    double SummeXX;
    double SummeYY;
    double SummeXY;
    double Korrelation;            // r, corrected for 8 or more pairs
    double Bestimmtheit;           // r² of the corrected r
    double Sxx;                    // sum of squares of x about its mean
    double AchsenabschnittY;       // a of y = a + b x
    double SteigungY;              // b
    double AchsenabschnittX;       // c of x = c + d y
    double SteigungX;              // d
    double FehlerAchsenabschnitt;  // standard error of a
    double FehlerSteigung;         // standard error of b
    double Standardfehler;         // standard error of estimate
    int16_t Anzahl;                // pairs
    float Signifikanz;             // signed significance of the slope in percent
};

// One-sided critical values of Student's t for 1 to 20 degrees of freedom.
struct TTabellen {
    std::array<float, 20> p90;
    std::array<float, 20> p95;
    std::array<float, 20> p975;
};
const TTabellen& StudentT();

// Sets every field to zero.
void RegressionLoeschen(Regression_klasse& regression);
// Adds the pair (x, y).
void RegressionPunktHinzufuegen(Regression_klasse& regression, float x, float y);
// Computes every result; 0 on success, -1 when no fit can be made: fewer than 2 pairs, all
// pairs at one x (then the slope is 0 and the intercept the mean of y), or a negative sum of
// squares of y.
int16_t RegressionBerechnen(Regression_klasse& regression);
