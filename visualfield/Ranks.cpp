#include "visualfield/Ranks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "visualfield/Calculation.h"
#include "visualfield/Normals.h"

namespace {
// Rounds half away from zero and truncates toward zero.
double RundenWeg(double wert)
{
    return std::trunc(wert > 0.0 ? wert + 0.5 : wert - 0.5);
}

int16_t PunkteImRecord(GFBerechnung_klasse& rec)
{
    const int16_t n = *rec.PunktAnzahl();
    if (n < 0)
        return 0;
    return std::min<int16_t>(n, GFBerechnung_klasse::kMaxPunkte);
}
}  // namespace

int16_t RangSchluessel(float wert)
{
    // A value no exam holds ranks as "no value"; every other key fits 16 bits.
    return static_cast<int16_t>(
        RundenWeg(static_cast<double>(GFBerechnung_klasse::GespeicherterWert(wert)) * 10.0));
}

int16_t calculate_rank_of_points(GFBerechnung_klasse& rec, int16_t* rangfolge)
{
    // Pairs (point index, key), as the rank comparison takes them.
    using Paar = std::array<int16_t, 2>;
    std::array<Paar, GFBerechnung_klasse::kMaxPunkte> paare{};
    int16_t anzahl = 0;
    const int16_t punkte = PunkteImRecord(rec);
    for (int16_t i = 0; i < punkte; ++i) {
        const GFBerechnungsPunkt& p = *rec.Punkt(i);
        if (p.ImBlindfleck == 0 && p.Wert < 100.0f)
            paare[static_cast<std::size_t>(anzahl++)] = {i, RangSchluessel(p.Wert)};
    }

    // Highest key first; equal keys keep the order of their points.
    std::stable_sort(paare.begin(), paare.begin() + anzahl,
                     [](const Paar& a, const Paar& b) { return RangVergleich(a.data(), b.data()) < 0; });

    for (int16_t k = 0; k < anzahl; ++k) {
        const int16_t index = paare[static_cast<std::size_t>(k)][0];
        if (rangfolge)
            rangfolge[k] = index;
        rec.Punkt(index)->Rang = k;
    }
    *rec.RangAnzahl() = anzahl;
    return anzahl;
}

void calculate_individual_sensitivity(float perzentil, GFBerechnung_klasse& rec)
{
    if (*rec.DatenArt() != 2) {
        *rec.GueltigFlag() = 0;
        return;
    }
    std::array<int16_t, GFBerechnung_klasse::kMaxPunkte> rangfolge{};
    const int16_t gerankt = calculate_rank_of_points(rec, rangfolge.data());
    // Without a ranked point there is no reference; the position is taken no further than the
    // last ranked point.
    if (gerankt < 1) {
        *rec.GueltigFlag() = 0;
        return;
    }
    const int16_t punkte = PunkteImRecord(rec);
    double position = RundenWeg(punkte * (static_cast<double>(perzentil) / 100.0));
    position = std::clamp(position, 0.0, static_cast<double>(gerankt - 1));
    const float referenz = rec.Punkt(rangfolge[static_cast<std::size_t>(position)])->Wert;

    for (int16_t i = 0; i < punkte; ++i) {
        GFBerechnungsPunkt& p = *rec.Punkt(i);
        if (p.Wert < 100.0f)
            p.Wert -= referenz;
        for (float& phase : p.Messwerte)
            phase = phase >= 100.0f ? GFBerechnung_klasse::kKeinWert : phase - referenz;
    }
    *rec.DatenArt() = 3;
}
