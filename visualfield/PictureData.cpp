/*
 * Derives what a visual field picture shows from its points: the radius to draw, value ranks, grey
 * map entries, and step or symbol codes. Radius and ranks are computed only while GueltigFlag_ is
 * nonzero, and a reset clears that flag. The three methods that set Stufen share this field, so
 * the one called last decides what a point shows. Separately, the object keeps a keyed list of
 * trend records that it allocates itself and frees before each refill and on destruction.
 */
#include "visualfield/PictureData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/Velmorin.h"
#include "visualfield/Normals.h"

namespace {
const char* const kQuelle = "AusgaDat";

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. Clamping comes before the cast
// because converting an out-of-range double to int16_t is undefined. NaN passes through the clamp,
// so callers must sort it out first.
int16_t RundenKurz(double v)
{
    const double r = v > 0 ? v + 0.5 : v - 0.5;
    return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}
}  // namespace

BildDaten::BildDaten()
{
    Zuruecksetzen();
}

BildDaten::~BildDaten()
{
    TrendListeTerminieren();
}

// Leaves the trend list alone; only TrendListeTerminieren empties it.
void BildDaten::Zuruecksetzen()
{
    *GF_klasse::Auge() = 0;
    BerechnetFlag_ = 0;
    GueltigFlag_ = 0;
    Geraetetyp_ = 4;
    Fehlercode_ = 1;
    Beschriftung.clear();
    Punktanzahl_ = 0;
    RangAnzahl_ = 0;
    Untersuchungsstatus = 0;
    Trendmerker.fill(0);
    for (BildPunkt& p : Punkte) {
        // The normal value is carried over the reset of the point, so it survives while every
        // other member returns to its default.
        const float normwert = p.Normwert;
        p = BildPunkt{};
        p.Normwert = normwert;
    }
    TextAusgabe_.Text.clear();
    TextAusgabe_.Schrifthoehe = 50.0f;
    TextAusgabe_.Tabulatoren = 0;
    std::fill(TextAusgabe_.Tabstopps.begin(), TextAusgabe_.Tabstopps.begin() + 20, int16_t{0});
    TextAusgabe_.Reservewert = 1.0f;
    TextAusgabe_.Reserveflag = 0;
}

// Creates one new record per key of the given table; the values stored there are not used. Returns
// the number of records added, without failed allocations and refused keys.
int16_t BildDaten::PlotListeInitialisieren(Table_class& untersuchungen)
{
    TrendListeTerminieren();
    int16_t anzahl = 0;
    Table_class::Pos pos = untersuchungen.GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        untersuchungen.GetNextAssoc(pos, schluessel, wert);
        TrendEintrag* eintrag = new (std::nothrow) TrendEintrag;
        if (!eintrag) {
            Velmorin_klasse::FehlerMelden(-1, "PlotListeInitialisieren", kQuelle, 251);
            continue;
        }
        void* neu = eintrag;
        // A result of 0 means the list did not take the record, so it still belongs to this method
        // and must be deleted here.
        if (TrendListe_.Add(schluessel, neu) == 0) {  // a key given twice: keep the first record
            delete eintrag;
            continue;
        }
        ++anzahl;
    }
    return anzahl;
}

int16_t BildDaten::TrendListeTerminieren()
{
    // The count is taken once beforehand because each pass removes an entry.
    const int anzahl = TrendListe_.GetCount();
    for (int i = 0; i < anzahl; ++i) {
        if (!TrendListe_.GetAnyEntry())
            Velmorin_klasse::FehlerMelden(-1, "TrendListeTerminieren", kQuelle, 291);
        // Key and pointer are copied out before Remove, since the list's current entry cannot be
        // relied on afterwards.
        const int32_t schluessel = TrendListe_.CurrentKey;
        TrendEintrag* eintrag = static_cast<TrendEintrag*>(TrendListe_.CurrentValue);
        TrendListe_.Remove(schluessel);
        delete eintrag;
    }
    return static_cast<int16_t>(anzahl);
}

// Returns -1 without valid data and 0 when no usable radius results, otherwise a step from the
// table below.
int16_t BildDaten::RadiusMax(int filter) const
{
    if (GueltigFlag_ == 0)
        return -1;
    if (Punktanzahl_ >= kMaxPunkte) {
        Velmorin_klasse::FehlerMelden(-1, "RadiusMax", kQuelle, 365);
        return 0;
    }
    int groesster = 0;
    for (int i = 0; i < Punktanzahl_; ++i) {
        const BildPunkt& p = Punkte[i];
        const double x = p.X / 256.0, y = p.Y / 256.0;
        // Adding 0.49 before truncation rounds to the nearest degree: 10.4 gives 10 and 10.6 gives
        // 11.
        int r = static_cast<int>(std::sqrt(x * x + y * y) + 0.49);
        const float w = p.Werte[0];
        // Points without a value (105) count as radius 0 and so do not widen the picture. A
        // nonzero filter also drops values strictly between 100 and 120.
        if (w == 105.0f || (filter != 0 && w > 100.0f && w < 120.0f))
            r = 0;
        groesster = std::max(groesster, r);
    }
    if (groesster < 1 || groesster > 90)
        return 0;
    // Must stay in ascending order, because the first step that is large enough wins: 22 gives 30,
    // 31 gives 31 and 32 gives 35.
    static const int16_t kStufen[] = {5, 10, 12, 15, 20, 30, 31, 35, 40, 45, 50, 60, 70, 80, 90};
    for (int16_t stufe : kStufen)
        if (stufe >= groesster)
            return stufe;
    return 0;
}

void BildDaten::GraufeldWerteEintragen(int16_t satz, int16_t karte)
{
    if (satz < 0 || satz > 2 || karte < 0 || karte > 2)
        return;
    const int anzahl = std::clamp<int>(Punktanzahl_, 0, kMaxPunkte);
    for (int i = 0; i < anzahl; ++i) {
        const BildPunkt& p = Punkte[i];
        const float w = p.Werte[satz];
        // RundenKurz cannot handle NaN, so such points are skipped before rounding.
        if (std::isnan(w))
            continue;
        const int16_t v = RundenKurz(w);
        // The limit applies to the rounded value, so 99.5 becomes 100 and is left out. Note that y
        // is passed before x.
        if (p.Gemessen != 0 && v < 100)
            Graufelder[karte].WertNachGraufeld(p.Y / 256.0f, p.X / 256.0f, v);
    }
}

// Rank 0 goes to the highest value. Points left out keep their previous Rang, and equal values get
// different ranks in an order qsort does not define. If given, reihenfolge receives the point
// indices by rank and needs room for every ranked point.
int16_t BildDaten::RangWerteBerechnen(int16_t* reihenfolge)
{
    if (GueltigFlag_ == 0)
        return 0;
    const int anzahl = std::clamp<int>(Punktanzahl_, 0, kMaxPunkte);
    int16_t(*paare)[2] = new (std::nothrow) int16_t[std::max(anzahl, 1)][2]();
    if (!paare) {
        Velmorin_klasse::FehlerMelden(-1, "RangWerteBerechnen", kQuelle, 447);
        return 0;
    }
    int n = 0;
    for (int i = 0; i < anzahl; ++i) {
        const BildPunkt& p = Punkte[i];
        // The comparison is false for NaN, so such points are not ranked either.
        if (p.ImBlindfleck == 0 && p.Werte[0] < 100.0f) {
            paare[n][0] = static_cast<int16_t>(i);
            // Scaling by 100 keeps two decimals in the integer sort key: 23.45 becomes 2345.
            // Values below 100 fit at the upper end; very low ones saturate.
            paare[n][1] = RundenKurz(static_cast<double>(p.Werte[0]) * 100.0);
            ++n;
        }
    }
    std::qsort(paare, n, sizeof(paare[0]), RangVergleich);
    for (int j = 0; j < n; ++j) {
        Punkte[paare[j][0]].Rang = static_cast<int16_t>(j);
        if (reihenfolge)
            reihenfolge[j] = paare[j][0];
    }
    RangAnzahl_ = static_cast<int16_t>(n);
    delete[] paare;
    return RangAnzahl_;
}

int16_t BildDaten::AbweichungsStufenSetzen()
{
    const int anzahl = std::clamp<int>(Punktanzahl_, 0, kMaxPunkte);
    for (int i = 0; i < anzahl; ++i)
        for (int k = 0; k < 3; ++k)
            Punkte[i].Stufen[k] = AbweichungNachGraustufe(Punkte[i].Werte[k]);
    return Punktanzahl_;
}

// The tests run from weak to strong on each side and the last match wins: 96 passes 16 and 17 and
// ends at 18, -92 ends at 20. Zero keeps 15.
int16_t BildDaten::WahrscheinlichkeitsSymboleSetzen()
{
    const int anzahl = std::clamp<int>(Punktanzahl_, 0, kMaxPunkte);
    for (int i = 0; i < anzahl; ++i) {
        const float p = Punkte[i].Wahrscheinlichkeit;
        int32_t code = 15;
        if (p > 0)
            code = 16;
        if (p >= 90)
            code = 17;
        if (p >= 95)
            code = 18;
        if (p < 0)
            code = 19;
        if (p <= -90)
            code = 20;
        if (p <= -95)
            code = 21;
        Punkte[i].Stufen.fill(code);
    }
    return Punktanzahl_;
}

// Only Stufen[0] is written; the other two entries keep what an earlier call left. A difference of
// exactly 4.5 in either direction still gives 15.
int16_t BildDaten::DifferenzSymboleSetzen()
{
    const int anzahl = std::clamp<int>(Punktanzahl_, 0, kMaxPunkte);
    for (int i = 0; i < anzahl; ++i) {
        const float d = Punkte[i].Werte[1] - Punkte[i].Werte[0];
        int32_t code = 15;
        if (d > 4.5f)
            code = 17;
        if (d < -4.5f)
            code = 20;
        Punkte[i].Stufen[0] = code;
    }
    return Punktanzahl_;
}

// Each passed bound overwrites the step before it, so the order of the tests matters. -7 passes
// -19.5, -14.5 and -9.5 and ends at 6; 0 gives 4. Steps 5 and 8 are not used here.
int16_t AbweichungNachGraustufe(float d)
{
    int16_t stufe = 10;
    if (d > -19.5f)
        stufe = 9;
    if (d > -14.5f)
        stufe = 7;
    if (d > -9.5f)
        stufe = 6;
    if (d > -4.5f)
        stufe = 4;
    if (d > 0.0f)
        stufe = 3;
    // The bound lies just under 4.5 so that 4.5 itself reaches step 2, whereas -4.5 does not pass
    // its own bound and stays at 6.
    if (d > 4.4999f)
        stufe = 2;
    if (d > 9.4999f)
        stufe = 1;
    return stufe;
}

int16_t SchwelleNachGraustufe(float t)
{
    int16_t stufe = 10;
    if (t > 5.0f)
        stufe = 9;
    if (t > 10.0f)
        stufe = 8;
    if (t > 15.0f)
        stufe = 7;
    if (t > 20.0f)
        stufe = 6;
    if (t > 25.0f)
        stufe = 4;
    if (t > 30.0f)
        stufe = 3;
    if (t > 35.0f)
        stufe = 2;
    if (t > 40.0f)
        stufe = 1;
    return stufe;
}
