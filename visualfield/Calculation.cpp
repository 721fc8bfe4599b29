#include "visualfield/Calculation.h"

#include <cmath>
#include <limits>

namespace {
// The empty normal band of the cumulative curve.
constexpr float kBandLeer = -9.9f;
}  // namespace

GFKopfdaten_klasse::GFKopfdaten_klasse()
{
    KurveUntergrenze.fill(kBandLeer);
    KurveObergrenze.fill(kBandLeer);
}

GFBerechnung_klasse::GFBerechnung_klasse()
{
    // What the reset leaves alone starts as "not available" rather than undefined.
    regionMittel_.fill(kNichtVerfuegbar);
    Initialisieren();
}

bool GFBerechnung_klasse::Verfuegbar(float wert)
{
    return std::isfinite(wert) && wert > kFehltAb;
}

float GFBerechnung_klasse::GespeicherterWert(float wert)
{
    return std::isfinite(wert) && std::fabs(wert) <= kGroessterWert ? wert : kKeinWert;
}

void GFBerechnung_klasse::Initialisieren()
{
    berechnetFlag_ = 0;
    gueltigFlag_ = 0;
    anzeigeFlag_ = 0;
    untersuchungsstatus_ = 0;
    fehlercode_ = 1;

    datenArt_ = 0;
    punktAnzahl_ = 0;
    rangAnzahl_ = 0;
    vergleichspunkt_ = -1;

    // Every index of the previous exam goes: the deciles and the corrected indices too, which a
    // later calculation does not always rewrite (the deciles need 22 ranked points). An index
    // starts as not available: one that no calculation reaches (an exam without normal values,
    // the fluctuation of an exam measured once) is told as missing, never as a value of 0.0.
    indizes_.Dezile.fill(kNichtVerfuegbar);
    indizes_.N = 0;
    indizes_.MD = kNichtVerfuegbar;
    indizes_.PSD = kNichtVerfuegbar;
    indizes_.LV = kNichtVerfuegbar;
    indizes_.CPSD = kNichtVerfuegbar;
    indizes_.CLV = kNichtVerfuegbar;
    indizes_.SFAnzahl = 0;
    indizes_.SF = kNichtVerfuegbar;
    indizes_.FD = kNichtVerfuegbar;

    for (GFBerechnungsPunkt& p : punkte_) {
        p.Gemessen = 0;
        p.Absolutdefekt = 0;
        p.ImBlindfleck = 0;
        p.X = 0;
        p.Y = 0;
        p.Exzentrizitaet = 0;
        p.Rang = -1;
        p.Messwerte.fill(kKeinWert);
        p.Wert = kKeinWert;
        p.Messmittel = kKeinWert;
        p.Normwert = kKeinWert;
        p.Gewicht = 1.0f;
        p.Region = -1;
    }

    textAusgabe_.Zuruecksetzen();
}

GFBerechnungsPunkt* GFBerechnung_klasse::Punkt(int16_t i)
{
    if (i < 0 || i >= kMaxPunkte)
        return nullptr;
    return &punkte_[static_cast<std::size_t>(i)];
}

float* GFBerechnung_klasse::RegionMittel(int16_t i)
{
    if (i < 0 || i >= kRegionen)
        return nullptr;
    return &regionMittel_[static_cast<std::size_t>(i)];
}

int GFBerechnung_klasse::PunktImRing(int16_t i, int16_t innen, int16_t aussen)
{
    GFBerechnungsPunkt* p = Punkt(i);
    if (!p)
        return 0;
    const float x = static_cast<float>(p->X) / 256.0f;
    const float y = static_cast<float>(p->Y) / 256.0f;
    const double r = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
    // The farthest corner (128 degrees on both axes) lies beyond what 16 bits hold.
    const double exzentrizitaet = std::trunc(r * 256.0);
    p->Exzentrizitaet = exzentrizitaet > std::numeric_limits<int16_t>::max()
                            ? std::numeric_limits<int16_t>::max()
                            : static_cast<int16_t>(exzentrizitaet);
    return (innen <= r && r <= aussen) ? 1 : 0;
}

GFBerechnungsPunkt* GFBerechnung_klasse::PunktSuchen(int16_t rang)
{
    if (rang < 0)
        return nullptr;
    const int anzahl = punktAnzahl_ < kMaxPunkte ? punktAnzahl_ : kMaxPunkte;
    for (int i = 0; i < anzahl; ++i)
        if (punkte_[static_cast<std::size_t>(i)].Rang == rang)
            return &punkte_[static_cast<std::size_t>(i)];
    return nullptr;
}
