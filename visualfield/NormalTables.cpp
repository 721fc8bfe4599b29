#include "visualfield/NormalTables.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "visualfield/ExamData.h"
#include "visualfield/Normals.h"

namespace normtabellen {

int Runden(double wert)
{
    // Values from outside (stimulus durations, luminances) may be anything: what has no whole
    // number in range gives the smallest int, which no rule compares equal to.
    if (!(wert > -2.0e9 && wert < 2.0e9))
        return std::numeric_limits<int>::min();
    return wert > 0 ? static_cast<int>(wert + 0.5) : static_cast<int>(wert - 0.5);
}

namespace {

const normdaten::AltersLinearTabelle& Tabelle(LinearTabelle tabelle)
{
    switch (tabelle) {
        case LinearTabelle::HfaIII14:
        case LinearTabelle::HfaIII17:  // the same normal values as strategy code 14
            return normdaten::HfaIII14;
        case LinearTabelle::HfaIII18:
            return normdaten::HfaIII18;
        case LinearTabelle::HfaIII42:
            return normdaten::HfaIII42;
        case LinearTabelle::HfaV:
            return normdaten::HfaV;
        case LinearTabelle::HfaIIIStandard:
            break;
    }
    return normdaten::HfaIIIStandard;
}

bool Innen(int wert, int obergrenze)
{
    return wert >= 0 && wert <= obergrenze;
}

}  // namespace

Normwert LinearWert(LinearTabelle tabelle, int x, int y, float alter)
{
    const bool umAlter45 = tabelle == LinearTabelle::HfaV;
    Normwert ergebnis;
    if (x == 0 && y == 0) {
        // The foveal value follows its own age line.
        ergebnis.dB = umAlter45 ? static_cast<float>(38.6 - 0.049 * (static_cast<double>(alter) - 45.0))
                                : static_cast<float>(38.0 - 0.057 * static_cast<double>(alter));
        ergebnis.mitWert = true;
        return ergebnis;
    }
    const int i = Runden((x + 3) / 6.0) + 4;
    const int j = Runden((3 - y) / 6.0) + 4;
    if (!Innen(i, 9) || !Innen(j, 9))
        return ergebnis;
    const normdaten::AltersLinearTabelle& t = Tabelle(tabelle);
    const int16_t T = t.T[j][i];
    const int16_t S = t.S[j][i];
    if (T == normdaten::kNA || S == normdaten::kNA) {
        ergebnis.ohneDaten = true;
        return ergebnis;
    }
    // A cell needs both grids: a few edge cells hold an intercept without a slope, and 999 taken
    // as a slope would give a made-up value.
    if (T == normdaten::kOhneWert999 || S == normdaten::kOhneWert999)
        return ergebnis;
    const double alterTerm = umAlter45 ? static_cast<double>(alter) - 45.0 : static_cast<double>(alter);
    ergebnis.dB = static_cast<float>(T / 10.0 - S * alterTerm / 1000.0);
    ergebnis.mitWert = true;
    return ergebnis;
}

Normwert BlauGelbWert(int x, int y, float alter)
{
    Normwert ergebnis;
    const int i = Runden(x / 6.0) + 14;
    const int j = Runden(-y / 6.0) + 14;
    if (!Innen(i, 28) || !Innen(j, 28))
        return ergebnis;
    const int16_t zelle = normdaten::BlauGelb[j][i];
    if (zelle == normdaten::kNA) {
        ergebnis.ohneDaten = true;
        return ergebnis;
    }
    const double alterTerm = (static_cast<double>(alter) - 20.0) * -0.158;
    ergebnis.dB = static_cast<float>(zelle / 10.0 + alterTerm);
    ergebnis.mitWert = zelle != 0;
    return ergebnis;
}

namespace {

// Normal value on the line through a at 20 and b at 60 years.
float ZweiAlterLinie(double a, double b, float alter)
{
    return static_cast<float>(a + (static_cast<double>(alter) - 20.0) * (b - a) / 40.0);
}

Normwert VollfeldWert(const normdaten::ZweiAlterVollfeld& t, int x, int y, float alter)
{
    Normwert ergebnis;
    const int i = Runden(x / 4.0) + 15;
    const int j = Runden(-y / 4.0) + 15;
    if (!Innen(i, 36) || !Innen(j, 34))
        return ergebnis;
    const int16_t A = t.A[j][i];
    const int16_t B = t.B[j][i];
    if (A == normdaten::kNA || B == normdaten::kNA) {
        ergebnis.ohneDaten = true;
        return ergebnis;
    }
    ergebnis.dB = ZweiAlterLinie(A / 10.0, B / 10.0, alter);
    ergebnis.mitWert = A != 0 || B != 0;
    return ergebnis;
}

Normwert ZentralWert(const normdaten::ZweiAlterZentral& t, int x, int y, float alter)
{
    Normwert ergebnis;
    const double yStrich = -y;
    if (!Innen(Runden(x / 2.0) + 15, 30) || !Innen(Runden(yStrich / 2.0) + 15, 30))
        return ergebnis;
    // Two cells, a tenth of a degree to either side, are averaged: a point between cells takes
    // both neighbours, a point on a cell takes that cell twice.
    const int i1 = Runden((x - 0.1) / 2.0) + 15;
    const int j1 = Runden((yStrich - 0.1) / 2.0) + 15;
    const int i2 = Runden((x + 0.1) / 2.0) + 15;
    const int j2 = Runden((yStrich + 0.1) / 2.0) + 15;
    if (!Innen(i1, 30) || !Innen(j1, 30) || !Innen(i2, 30) || !Innen(j2, 30))
        return ergebnis;
    const int16_t werte[4] = {t.A[j1][i1], t.A[j2][i2], t.B[j1][i1], t.B[j2][i2]};
    bool mitWert = false;
    for (const int16_t w : werte) {
        if (w == normdaten::kNA) {
            ergebnis.ohneDaten = true;
            return ergebnis;
        }
        mitWert = mitWert || w != 0;
    }
    const double a = (werte[0] + werte[1]) / 20.0;
    const double b = (werte[2] + werte[3]) / 20.0;
    ergebnis.dB = ZweiAlterLinie(a, b, alter);
    ergebnis.mitWert = mitWert;
    return ergebnis;
}

}  // namespace

Normwert ZweiAlterWert(ZweiAlterTabelle tabelle, int x, int y, float alter)
{
    switch (tabelle) {
        case ZweiAlterTabelle::VollfeldHell:
            return VollfeldWert(normdaten::VollfeldHell, x, y, alter);
        case ZweiAlterTabelle::VollfeldDunkel:
            return VollfeldWert(normdaten::VollfeldDunkel, x, y, alter);
        case ZweiAlterTabelle::Zentral2Grad:
            return ZentralWert(normdaten::Zentral2Grad, x, y, alter);
        case ZweiAlterTabelle::Groesse10:
            break;
    }
    return ZentralWert(normdaten::Groesse10, x, y, alter);
}

Normwert PeristatWert(int x, int y, float gewichtUnten, int dekadeUnten, float gewichtOben, int dekadeOben)
{
    Normwert ergebnis;
    // Nearest catalogue position; the first of equally near ones wins.
    int zone = -1;
    int besterAbstand = 10000;
    for (int k = 0; k < normdaten::PeristatPositionenAnzahl; ++k) {
        const normdaten::PeristatPosition& p = normdaten::PeristatPositionen[k];
        const int abstand = std::abs(p.y - y) + std::abs(p.x - x);
        if (abstand < besterAbstand) {
            besterAbstand = abstand;
            zone = p.zone;
        }
    }
    // With positions missing from the catalogue, only a position that is in it is certain to be
    // the nearest one.
    const bool katalogVoll = normdaten::PeristatPositionenAnzahl >= normdaten::kPeristatPositionenVoll;
    if (!katalogVoll && besterAbstand != 0) {
        ergebnis.ohneDaten = true;
        return ergebnis;
    }
    if (zone < 0 || !Innen(dekadeUnten, 9) || !Innen(dekadeOben, 9))
        return ergebnis;  // far beyond the instrument's field: no normal value
    for (const normdaten::PeristatZone& z : normdaten::PeristatZonen) {
        if (z.zone != zone)
            continue;
        ergebnis.dB = static_cast<float>(static_cast<double>(gewichtUnten) * z.dB[dekadeUnten] +
                                         static_cast<double>(gewichtOben) * z.dB[dekadeOben] - 2.0);
        ergebnis.mitWert = true;
        break;
    }
    return ergebnis;
}

}  // namespace normtabellen

// --- The table operations of the normal-value object ---------------------------------------------

namespace {

using normtabellen::Normwert;

// Whole degrees of a coordinate in 1/256 degree, truncated toward zero.
int Grad(int16_t wert)
{
    return wert / 256;
}

int PunktZahl(GFDaten_klasse& daten)
{
    const int anzahl = *daten.PunktAnzahl();
    return anzahl < 0 ? 0 : (anzahl > GFDaten_klasse::kMaxPunkte ? GFDaten_klasse::kMaxPunkte : anzahl);
}

// Points of one table run that found a normal value, and points on cells without data.
struct Zaehlung {
    int mitWert = 0;
    int ohneDaten = 0;
    void Punkt(const Normwert& n)
    {
        mitWert += n.mitWert ? 1 : 0;
        ohneDaten += n.ohneDaten ? 1 : 0;
    }
};

// Visits every point of the exam with its whole-degree coordinates (x mirrored for a left eye)
// and stores the value `wert` gives for it.
template <typename Wert>
Zaehlung JederPunkt(GFDaten_klasse& daten, Wert wert)
{
    Zaehlung zaehlung;
    const bool links = daten.UntersuchungsTeil()->eye == 1;
    const int anzahl = PunktZahl(daten);
    for (int16_t i = 0; i < anzahl; ++i) {
        const GFPunktLage* lage = daten.PunktLage(i);
        GFPunktNormwert* normwert = daten.PunktNormwert(i);
        if (!lage || !normwert)
            continue;
        const int x = links ? -Grad(lage->x) : Grad(lage->x);
        const int y = Grad(lage->y);
        const Normwert n = wert(x, y);
        normwert->Normwert = n.dB;
        zaehlung.Punkt(n);
    }
    return zaehlung;
}

}  // namespace

void GFNorm_klasse::AltersgrenzeAnwenden()
{
    if (Alter < 20.0f)
        Alter = 20.0f;
}

void GFNorm_klasse::ZaehlungSetzen(int mitWert, int ohneDaten)
{
    punkteMitWert_ = mitWert;
    punkteOhneDaten_ = ohneDaten;
}

void GFNorm_klasse::LinearAnwenden(GFDaten_klasse& daten, normtabellen::LinearTabelle tabelle)
{
    AltersgrenzeAnwenden();
    const float alter = Alter;
    const Zaehlung z =
        JederPunkt(daten, [&](int x, int y) { return normtabellen::LinearWert(tabelle, x, y, alter); });
    ZaehlungSetzen(z.mitWert, z.ohneDaten);
}

void GFNorm_klasse::ZweiAlterAnwenden(GFDaten_klasse& daten, normtabellen::ZweiAlterTabelle tabelle,
                                      bool altersgrenze)
{
    if (altersgrenze)
        AltersgrenzeAnwenden();
    const float alter = Alter;
    const Zaehlung z =
        JederPunkt(daten, [&](int x, int y) { return normtabellen::ZweiAlterWert(tabelle, x, y, alter); });
    ZaehlungSetzen(z.mitWert, z.ohneDaten);
}

void GFNorm_klasse::NormHfaIIIStandard(GFDaten_klasse& daten)
{
    LinearAnwenden(daten, normtabellen::LinearTabelle::HfaIIIStandard);
}

void GFNorm_klasse::NormHfaIII14(GFDaten_klasse& daten)
{
    LinearAnwenden(daten, normtabellen::LinearTabelle::HfaIII14);
}

void GFNorm_klasse::NormHfaIII17(GFDaten_klasse& daten)
{
    LinearAnwenden(daten, normtabellen::LinearTabelle::HfaIII17);
}

void GFNorm_klasse::NormHfaIII18(GFDaten_klasse& daten)
{
    LinearAnwenden(daten, normtabellen::LinearTabelle::HfaIII18);
}

void GFNorm_klasse::NormHfaIII42(GFDaten_klasse& daten)
{
    LinearAnwenden(daten, normtabellen::LinearTabelle::HfaIII42);
}

void GFNorm_klasse::NormHfaV(GFDaten_klasse& daten)
{
    LinearAnwenden(daten, normtabellen::LinearTabelle::HfaV);
}

void GFNorm_klasse::NormBlauGelb(GFDaten_klasse& daten)
{
    AltersgrenzeAnwenden();
    const float alter = Alter;
    const Zaehlung z =
        JederPunkt(daten, [&](int x, int y) { return normtabellen::BlauGelbWert(x, y, alter); });
    ZaehlungSetzen(z.mitWert, z.ohneDaten);
}

void GFNorm_klasse::NormVollfeldHell(GFDaten_klasse& daten)
{
    ZweiAlterAnwenden(daten, normtabellen::ZweiAlterTabelle::VollfeldHell, true);
}

void GFNorm_klasse::NormVollfeldDunkel(GFDaten_klasse& daten)
{
    ZweiAlterAnwenden(daten, normtabellen::ZweiAlterTabelle::VollfeldDunkel, true);
}

void GFNorm_klasse::NormZentral2Grad(GFDaten_klasse& daten)
{
    ZweiAlterAnwenden(daten, normtabellen::ZweiAlterTabelle::Zentral2Grad, true);
}

void GFNorm_klasse::NormGroesse10(GFDaten_klasse& daten)
{
    // No age floor: below 20 years the line is extended.
    ZweiAlterAnwenden(daten, normtabellen::ZweiAlterTabelle::Groesse10, false);
}

void GFNorm_klasse::NormPeristat(GFDaten_klasse& daten)
{
    Zaehlung zaehlung;
    const int32_t auge = daten.UntersuchungsTeil()->eye;
    const int anzahl = PunktZahl(daten);
    for (int16_t i = 0; i < anzahl; ++i) {
        const GFPunktLage* lage = daten.PunktLage(i);
        GFPunktNormwert* normwert = daten.PunktNormwert(i);
        if (!lage || !normwert)
            continue;
        // Hundredths of a degree, in single precision as the catalogue was made.
        float x = static_cast<float>(lage->x) / 2.56f;
        float y = static_cast<float>(lage->y) / 2.56f;
        if (auge == 1)
            x = -x;
        if (auge == 2 && x > 0.0f)
            x += 100.0f;
        if (auge == 1 && x < 0.0f)
            x -= 100.0f;
        if (y != 0.0f) {
            y += 50.0f;
            if (y == -450.0f)
                y = -500.0f;
        }
        const Normwert n = normtabellen::PeristatWert(static_cast<int>(x), static_cast<int>(y), GewichtUnten,
                                                      DekadeUnten, GewichtOben, DekadeOben);
        normwert->Normwert = n.dB;
        zaehlung.Punkt(n);
    }
    ZaehlungSetzen(zaehlung.mitWert, zaehlung.ohneDaten);
}
