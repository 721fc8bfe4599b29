#pragma once
// A hand-made exam for the drawing tests: 24 points of a 30-degree field, with thresholds,
// deviations, grey classes and probability codes, an eye, a date, a blind spot and the
// reliability counts.
#include <cmath>
#include <vector>

#include "drawing/Surface.h"

namespace fixture {

inline void FillExam(BildDaten& bild)
{
    bild.Zuruecksetzen();
    *bild.BerechnetFlag() = 1;
    *bild.GueltigFlag() = 1;
    *bild.Fehlercode() = 0;
    *bild.Auge() = 1;
    *bild.Geraetetyp() = 4;
    bild.Untersuchungsdatum()->Gepackt = 0;
    bild.Untersuchungsdatum()->AusText("12.03.2024", 1031, 0, 0);
    *bild.BlindfleckX() = -15.0f;
    *bild.BlindfleckY() = -3.0f;
    int n = 0;
    for (int y = -15; y <= 15; y += 6)
        for (int x = -21; x <= 21; x += 6) {
            if (std::abs(x) + std::abs(y) > 33 || n >= 24)
                continue;
            BildPunkt& p = *bild.PlotEintrag(int16_t(n));
            p.X = int16_t(x * 256);
            p.Y = int16_t(y * 256);
            p.Gemessen = 1;
            const float deviation = float(((x + 21) * 7 + (y + 15) * 3) % 23) - 14.0f;
            p.Werte = {deviation, 28.0f + deviation / 2, 105.0f};
            p.Stufen = {AbweichungNachGraustufe(deviation), 1, 1};
            p.Wahrscheinlichkeit = deviation < -10 ? -99.9f : deviation > 6 ? 97.5f : 0.0f;
            p.Absolutdefekt = deviation < -12 ? 1 : 0;
            ++n;
        }
    *bild.Punktanzahl() = int16_t(n);
    bild.Fangversuche[0].Prozent = 10;  // fixation losses
    bild.Fangversuche[0].Grenzwert = 20;
    bild.Fangversuche[1].Prozent = 25;  // false positives: too many
    bild.Fangversuche[1].Grenzwert = 20;
    bild.Fangversuche[2].Prozent = -9999;  // false negatives: not measured
    bild.Fangversuche[2].Grenzwert = 20;
    for (int j = 0; j < 21; ++j) {  // the normal band of the cumulative curve
        bild.KurveUntergrenze()[j] = 1.0f - 0.35f * float(j);
        bild.KurveObergrenze()[j] = 4.0f - 0.2f * float(j);
    }
    bild.Beschriftung = "MD 4.2";
    bild.Beschriftungswert = -97.0f;
}

}  // namespace fixture

namespace fixture {

// A trend of exams on the given days after 1 March 2023 (keys in time order), each with deciles,
// box values, mean deviation and second index drifting downwards, and the trend significances
// of the deciles, the mean deviation and the second index.
inline void FillTrend(BildDaten& bild, const std::vector<int>& tage)
{
    FillExam(bild);
    Table_class schluessel;
    for (std::size_t i = 0; i < tage.size(); ++i) {
        void* nichts = nullptr;
        schluessel.Add(int32_t(i + 1), nichts);
    }
    bild.PlotListeInitialisieren(schluessel);
    for (std::size_t i = 0; i < tage.size(); ++i) {
        auto* e = static_cast<TrendEintrag*>(bild.TrendListe()->GetAt(int32_t(i + 1)));
        e->Datum.AusText("01.03.2023", 1031, 0, 0);
        e->Datum.TageAddieren(tage[i]);
        const float drift = -1.5f * float(i);
        for (int d = 0; d < 11; ++d)
            e->Dezile[d] = 6.0f - 2.2f * float(d) + drift;
        e->Kurvenwerte = {5.0f + drift, 2.0f + drift, -1.0f + drift, -5.0f + drift, -14.0f + drift};
        e->MD = 1.0f - drift;
        e->FD = 20.0f + 4.0f * drift;
        e->Unzuverlaessig = i == 1 ? 1 : 0;
        // The trend significances, the same in every exam: the best decile rises (green), the
        // deciles 90 and 100 fall (red), 50 and 60 stay just inside; the second index falls (red).
        e->Bezugsdezile = {95.0f, 0.0f, 0.0f, 0.0f, 0.0f, 89.9f, -89.9f, 0.0f, 0.0f, -90.0f, -99.9f};
        e->BezugMD = -97.5f;
        e->BezugFD = -99.9f;
    }
}

}  // namespace fixture
