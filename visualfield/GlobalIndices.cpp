#include "visualfield/GlobalIndices.h"

#include <algorithm>
#include <cmath>

#include "core/Velmorin.h"
#include "visualfield/Calculation.h"
#include "visualfield/ExamData.h"
#include "visualfield/Statistics.h"

namespace {
constexpr float kNichtVerfuegbar = GFBerechnung_klasse::kNichtVerfuegbar;
constexpr int kMinSFPunkte = 10;
constexpr int kMinRangKurve = 22;

// The deciles: the value at k × 10 per cent of the ranked points, k = 0 the best. The step is
// a float; the rank position is formed in double precision.
void DezileBerechnen(GFBerechnung_klasse& rec)
{
    const int16_t rangAnzahl = *rec.RangAnzahl();
    if (rangAnzahl < kMinRangKurve)
        return;
    const float schritt = static_cast<float>(rangAnzahl - 1) / 100.0f;
    bool gemeldet = false;
    for (int k = 0; k <= 10; ++k) {
        const double position = k * static_cast<double>(schritt) * 10.0 + 0.5;
        const GFBerechnungsPunkt* p = rec.PunktSuchen(static_cast<int16_t>(std::trunc(position)));
        if (!p) {
            // Ranks gone since the ranking (points removed or reordered): one report per call.
            if (!gemeldet)
                Velmorin_klasse::FehlerMelden(-1, "calculate_global_indices", ".\\Source\\CalcFunc", 1874);
            gemeldet = true;
            continue;
        }
        rec.Indizes()->Dezile[static_cast<std::size_t>(k)] = p->Wert;
    }
}
}  // namespace

void calculate_short_term_fluctuation(GFDaten_klasse& daten, GFBerechnung_klasse& rec)
{
    const int anzahl = std::min<int>(*daten.PunktAnzahl(), GFDaten_klasse::kMaxPunkte);
    // 64 bits: the values of a damaged exam may be anything a 16-bit number holds.
    int64_t summe = 0;
    int16_t gezaehlt = 0;
    for (int16_t i = 0; i < anzahl; ++i) {
        const GFPunktErgebnis& e = *daten.PunktErgebnis(i);
        if (e.value1 < 100 && e.value2 < 100) {
            const int64_t d = static_cast<int64_t>(e.value2) - e.value1;
            summe += d * d;
            ++gezaehlt;
        }
    }
    GFIndizes& indizes = *rec.Indizes();
    indizes.SFAnzahl = gezaehlt;
    indizes.SF = gezaehlt < kMinSFPunkte
                     ? kNichtVerfuegbar
                     : static_cast<float>(std::sqrt(static_cast<double>(summe) / (2.0 * gezaehlt)));
}

void calculate_global_indices(GFBerechnung_klasse& rec, int leer)
{
    // A fill that stopped half way leaves points that hold no deviations.
    if (*rec.GueltigFlag() == 0 || *rec.Fehlercode() != 0)
        return;

    GFIndizes& ix = *rec.Indizes();
    const int16_t anzahl = std::clamp<int16_t>(*rec.PunktAnzahl(), 0, GFBerechnung_klasse::kMaxPunkte);
    float mittelGewicht = kNichtVerfuegbar;
    MittelwertStreuungBerechnen(rec.Punkt(0), anzahl, ix.MD, ix.PSD, ix.N, mittelGewicht);
    ix.FD = mittelGewicht;

    ix.LV = ix.PSD == kNichtVerfuegbar ? kNichtVerfuegbar : ix.PSD * ix.PSD;
    if (ix.SF == kNichtVerfuegbar || ix.PSD == kNichtVerfuegbar) {
        ix.CLV = kNichtVerfuegbar;
        ix.CPSD = kNichtVerfuegbar;
    } else {
        const double clv = static_cast<double>(ix.LV) - static_cast<double>(ix.SF) * ix.SF;
        ix.CLV = clv < 0.0 ? 0.0f : static_cast<float>(clv);
        ix.CPSD = static_cast<float>(std::sqrt(static_cast<double>(ix.CLV)));
    }

    if (ix.FD != kNichtVerfuegbar)
        ix.FD *= 100.0f;
    const GFParameterTeil_klasse& parameter = rec.Untersuchung()->Parameter;
    if (parameter.stimulusSize >= 10 || parameter.stimulusColour == 7)
        ix.FD = kNichtVerfuegbar;

    if (leer != 0) {
        ix.MD = kNichtVerfuegbar;
        ix.PSD = kNichtVerfuegbar;
        ix.LV = kNichtVerfuegbar;
        ix.FD = kNichtVerfuegbar;
        ix.CLV = kNichtVerfuegbar;
        ix.CPSD = kNichtVerfuegbar;
        ix.N = 0;
    }

    DezileBerechnen(rec);
}
