// The three-dimensional grey picture (drawing kind 5): the grey map of the picture data as a
// height field, sampled on a 31 x 31 grid, turned by Drehwinkel, seen from 45 degrees at the
// tilt Kippwinkel and painted as shaded quadrilaterals from the far cells to the near ones.
#include <cmath>
#include <numbers>

#include "drawing/Surface.h"

namespace {

constexpr int kN = 15;            // grid half size
constexpr int kLeer = 99;         // no value
constexpr int kSichtwinkel = 45;  // degrees

// Halves away from zero.
int Runden(double v)
{
    return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

double Bogen(double grad)
{
    return grad * 2.0 * std::numbers::pi / 360.0;
}

struct Knoten {
    int wert = kLeer;
    QPoint punkt;
};

struct Projektion {
    double H = 0.0;
    int X0 = 0, Y0 = 0, W = 0, D = 0;
};

// The screen point of grid position (c, r) at height `wert`, seen from view angle v.
QPoint Punkt(const Projektion& p, double v, double c, double r, int wert)
{
    const double sv = std::sin(Bogen(v)), cv = std::cos(Bogen(v));
    return QPoint(p.X0 + Runden((c * cv - r * sv) * p.W),
                  p.Y0 - Runden((c * sv + r * cv) * p.D) - Runden(wert * p.H));
}

}  // namespace

void VirtuelleFlaeche_klasse::GrauBildZeichnen()
{
    Block block(*this);
    Grau_klasse *karte = nullptr, *zweite = nullptr, *dritte = nullptr;
    GrauWerteEintragen(&karte, &zweite, &dritte);
    const bool mitKarte = karte && *karte->Status() != 0;

    const double R = MassStabAktuell;
    const double f = R * PixelProGradY;
    const int kipp = Kippwinkel, dreh = Drehwinkel;
    Projektion p;
    p.H = std::sin(Bogen(90 - kipp)) * f * 0.02;
    p.X0 = Mittelpunkt.x();
    p.Y0 = Mittelpunkt.y() - Runden(5 * p.H);
    p.W = Runden(R * PixelProGradX * 0.98);
    p.D = Runden(std::sin(Bogen(kipp)) * f);

    // The grid, node (i, j) at [i + kN][j + kN].
    Knoten gitter[2 * kN + 1][2 * kN + 1];
    const double abtast = Bogen(kSichtwinkel - dreh);
    const double sa = std::sin(abtast), ca = std::cos(abtast);
    const int K = mitKarte ? *karte->RasterKopf() : 0;
    for (int i = kN; i >= -kN; --i)
        for (int j = kN; j >= -kN; --j) {
            const double c = double(j) / kN, r = double(i) / kN;
            int wert = kLeer;
            if (mitKarte) {
                const int A = Runden(K * (c * ca - r * sa));
                const int B = Runden(K * (r * ca + c * sa));
                if (A >= -K && A <= K && B >= -K && B <= K && K <= 31)
                    wert = *karte->Rasterwert(B + 31, A + 31);
            }
            Knoten& k = gitter[i + kN][j + kN];
            k.wert = wert;
            k.punkt = Punkt(p, kSichtwinkel, c, r, wert);
        }

    // The cells, far ones first.
    const bool schwarzWeiss = !Farbig || AusgabeMedium == 2;
    Pen_class stift(0, 1, schwarzWeiss ? 0x000000 : 0x808000);
    Brush_class fuellung;
    pen = &stift;
    for (int i = kN - 1; i >= -kN; --i)
        for (int j = kN - 1; j >= -kN; --j) {
            const Knoten* ecken[4] = {&gitter[i + kN][j + kN], &gitter[i + 1 + kN][j + kN],
                                      &gitter[i + 1 + kN][j + 1 + kN], &gitter[i + kN][j + 1 + kN]};
            int summe = 0;
            bool leer = false;
            for (const Knoten* e : ecken) {
                leer = leer || e->wert == kLeer;
                summe += e->wert;
            }
            const int wert = leer ? kLeer : summe / 4;
            const int stufe = wert < kLeer ? AbweichungNachGraustufe(float(wert)) : 0;
            const uint32_t farbe = GraustufenFarben[std::size_t(stufe)];
            if (farbe == 0)
                continue;
            fuellung.CreateSolid(schwarzWeiss ? 0xFFFFFF : farbe);
            brush = &fuellung;
            const QPoint punkte[5] = {ecken[0]->punkt, ecken[1]->punkt, ecken[2]->punkt, ecken[3]->punkt,
                                      ecken[0]->punkt};
            PolygonFuellen(5, punkte);
        }
    pen = nullptr;
    brush = nullptr;

    // The axis labels, at the height of the first value met along each axis.
    int wertX = kLeer, wertY = kLeer;
    for (int j = kN; j >= -kN && wertX == kLeer; --j)
        wertX = gitter[kN][j + kN].wert;
    for (int i = kN; i >= -kN && wertY == kLeer; --i)
        wertY = gitter[i + kN][kN].wert;
    Font_class schrift;
    SchriftWaehlen(schrift, 18);
    schrift.SetItalic(1);
    schrift.SetTextColor(0xC0C0C0);
    font = &schrift;
    const double aussen = double(Runden(1.07 * kN)) / kN;
    TextAusgeben(Punkt(p, dreh, aussen, 0.0, wertX), "+X");
    TextAusgeben(Punkt(p, dreh, 0.0, aussen, wertY), "+Y ");
    schrift.SetItalic(0);
    font = nullptr;

    // The point symbols over the relief: the scale label (in dark blue between "<< >>" when
    // points lie beyond the scale) and the eye marks, as on the flat maps.
    MassStabTextZeichnen();
}
