// The cumulative distribution diagram: frame, value and rank scales, the normal band and the
// curve of the ranked deviations.
#include <cmath>
#include <vector>

#include "drawing/Surface.h"

namespace {

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Runden(double v)
{
    return static_cast<int>(std::lround(v));
}

constexpr const char* kQuelle = "VFlaech2";

}  // namespace

// Ranks the points, draws the frame, then moves the origin to the diagram's zero point, so that
// the band and curve can work in scaled units from there. The frame has to come before the move,
// since it uses surface coordinates.
void VirtuelleFlaeche_klasse::VerteilungZeichnen()
{
    // Sized for the largest possible number of points, because the ranking gets only a bare
    // pointer and no length.
    std::vector<int16_t> raenge(BildDaten::kMaxPunkte, 0);
    const int n = std::max<int>(0, bild_.RangWerteBerechnen(raenge.data()));
    // A first lower limit below -8 means there is no usable band. Both the band and the colouring
    // of the curve read this flag, so it must be set before them.
    NormBandGueltig = bild_.KurveUntergrenze()[0] >= -8.0f;
    // In and out values: the sign passed in gives the direction of each axis, and the frame method
    // replaces it with pixels per unit.
    float sx = 1.0f, sy = 1.0f;
    Rahmen rahmen;
    const QPoint null = DiagrammRahmenZeichnen(0, n, -35, 11, sx, sy, rahmen);
    const QPoint gespeichert = origin;
    // The returned y counts upwards from the bottom edge, hence the subtraction. From here on y =
    // 0 is the 0 dB line.
    origin = QPoint(rahmen.links + null.x(), rahmen.unten - null.y());
    const int breite = Groesse().width();
    if (n > 0) {
        const bool drucker = AusgabeMedium == 2;
        Pen_class stift(drucker ? kPenSolid : kPenDot, (breite + 500) / 500, drucker ? 0x808080 : 0xC0C0C0);
        const uint32_t hintergrund = backgroundColor;
        // The same grey as GrauPinsel, which fills the frame on the screen; the former colour is
        // put back after the line.
        if (!drucker)
            backgroundColor = 0x808080;
        pen = &stift;
        Linie(QPoint(0, 0), QPoint(Runden(n * sx), 0));
        pen = nullptr;
        backgroundColor = hintergrund;
    }
    // Any other drawing kind gets just the frame and the zero line. The band is drawn first so
    // that the curve lies on top.
    if (ZeichenArt == 8) {
        NormBandZeichnen(sx, sy);
        KumulativeKurveZeichnen(raenge.data(), sx, sy);
    }
    // Without this, everything drawn afterwards would be shifted by the diagram's offset.
    origin = gespeichert;
}

// Draws the scales and the plate and returns the zero point relative to the lower left corner, x
// to the right and y upwards. On a surface 600 high the frame runs from 48 to 516, so -35 to 11 dB
// gives 468 / 46 = 10.17 pixels per dB and y = 35 * 10.17 = 356. The plate uses WeissPinsel or
// GrauPinsel, so the resources must be loaded.
QPoint VirtuelleFlaeche_klasse::DiagrammRahmenZeichnen(int hVon, int hBis, int vVon, int vBis, float& sx,
                                                       float& sy, Rahmen& rahmen)
{
    const QSize g = Groesse();
    Font_class schrift;
    SchriftWaehlen(schrift, g.height() / 20);
    const int w = g.width(), h = g.height();
    rahmen.links = w * 20 / 100;
    rahmen.rechts = w * 92 / 100;
    rahmen.oben = h * 8 / 100;
    rahmen.unten = h * 86 / 100;
    rahmen.breite = rahmen.rechts - rahmen.links;
    rahmen.hoehe = rahmen.unten - rahmen.oben;
    // The per cent axis changes the labels only; the returned scale still counts hVon to hBis.
    if (ProzentAchse)
        SkalaWaagrechtZeichnen(schrift, rahmen, 0, 100, sx >= 0, "[%]");
    else
        SkalaWaagrechtZeichnen(schrift, rahmen, hVon, hBis, sx >= 0, "[N]");
    SkalaSenkrechtZeichnen(schrift, rahmen, vVon, vBis, sy < 0, "[dB]", 0);
    // The font object is local to this method, so the member must not keep pointing at it.
    font = nullptr;

    Pen_class stift(kPenSolid, (w + 400) / 400, 0x000000);
    pen = &stift;
    const QRect flaeche(QPoint(rahmen.links, rahmen.oben), QSize(rahmen.breite, rahmen.hoehe));
    if (AusgabeMedium == 2) {
        brush = &WeissPinsel;
        RechteckZeichnen(flaeche);
    } else {
        brush = &GrauPinsel;
        RechteckFuellen(flaeche);
    }
    brush = nullptr;
    pen = nullptr;

    // An empty range (no ranked point) is taken as one unit wide, so no scale divides by zero.
    const int hBreite = std::max(1, std::abs(hBis - hVon));
    const int vBreite = std::max(1, std::abs(vBis - vVon));
    // The signs have to be read here, before the next two assignments overwrite them with positive
    // scales.
    const bool hRueckwaerts = sx < 0, vRueckwaerts = sy < 0;
    sx = float(rahmen.breite) / float(hBreite);
    sy = float(rahmen.hoehe) / float(vBreite);
    const int x = Runden(-(hRueckwaerts ? hBis : hVon) * double(sx));
    const int y = Runden(-(vRueckwaerts ? vBis : vVon) * double(sy));
    return QPoint(x, y);
}

namespace {

// Chooses the label distance from the width of the range: 46 dB gives 10. A range of 1 or less
// gives 0, which tells the caller to draw no scale.
int SenkrechterSchritt(int breite)
{
    if (breite > 310)
        return 100;
    if (breite > 120)
        return 50;
    if (breite > 60)
        return 20;
    if (breite > 10)
        return 10;
    if (breite > 1)
        return 1;
    return 0;
}

// The limits lie higher than on the vertical axis, so labels get sparse later: a range of 130
// steps by 20 here but by 50 there.
int WaagrechterSchritt(int breite)
{
    if (breite > 310)
        return 100;
    if (breite > 135)
        return 50;
    if (breite > 65)
        return 20;
    if (breite > 10)
        return 10;
    if (breite > 1)
        return 1;
    return 0;
}

}  // namespace

// With `richtung` 0 the values fall from top to bottom. For -35 to 11 on a frame 468 high starting
// at 48, t is 10 and r is 1, so `erster` is 10 and the step 102 pixels. The label 10 stands at y =
// 58 and 0 at 160, the same height as the zero line set by VerteilungZeichnen.
void VirtuelleFlaeche_klasse::SkalaSenkrechtZeichnen(Font_class& schrift, const Rahmen& rahmen, int von,
                                                     int bis, int richtung, const String_class& einheit,
                                                     int seite)
{
    const int breite = std::abs(von - bis);
    const int schritt = SenkrechterSchritt(breite);
    if (schritt == 0)
        return;
    const int unten = std::min(von, bis), oben = std::max(von, bis);
    const int t = richtung ? (unten / schritt) * schritt : (oben / schritt) * schritt;
    const int r = richtung ? unten - t : oben - t;
    const int pixelSchritt = Runden(double(rahmen.hoehe) * schritt / breite);
    const int erster = Runden(double(rahmen.hoehe) * r / breite);
    schrift.SetTextAlign(seite == 0 ? 26 : 24);
    // Must be selected before the measuring below, which takes the text height from the current
    // font.
    font = &schrift;
    const int textHoehe = TextAusdehnung("0").height();
    Pen_class stift(kPenSolid, (Groesse().width() + 800) / 800, 0x000000);
    pen = &stift;
    const int strich = rahmen.breite / 60;
    const int kante = seite == 0 ? rahmen.links : rahmen.rechts;
    // Side 0 puts ticks and figures to the left of the frame, any other side to the right.
    const int aussen = seite == 0 ? kante - strich : kante + strich;
    const int richtungX = seite == 0 ? -1 : 1;
    for (int k = 0; k <= (breite + 1) / schritt; ++k) {
        const int wert = richtung ? t + k * schritt : t - k * schritt;
        // Drops multiples of the step that fall outside the range, such as a start value cut
        // towards zero.
        if (wert < unten || wert > oben)
            continue;
        const int y = rahmen.oben + erster + k * pixelSchritt;
        Linie(QPoint(aussen, y), QPoint(kante, y));
        // Only the printed figure changes its sign; the position still follows `wert`.
        const int gezeigt = VorzeichenUmkehren ? -wert : wert;
        const String_class zahl(std::to_string(gezeigt));
        const int x = aussen + richtungX * (textHoehe / 10);
        TextAusgeben(QPoint(x, y + textHoehe / 4), zahl);
        // The unit stands beside the zero label, so a range that does not contain 0 shows none.
        if (wert == 0) {
            const QSize e = TextAusdehnung(einheit);
            const int zahlBreite = TextAusdehnung(zahl).width();
            // Half a text height between the figure and its unit, so that "[dB]" stands clear of
            // the "0" whatever the glyphs' side bearings.
            TextAusgeben(
                QPoint(x + richtungX * (zahlBreite + std::max(2, e.height() / 2)), y + textHoehe / 4),
                einheit);
        }
    }
    pen = nullptr;
    font = nullptr;
}

// Counterpart of the vertical scale, with ticks and figures below the frame. For 0 to 54 ranks the
// step is 10 and k runs to 55 / 10 = 5, giving the labels 0 to 50.
void VirtuelleFlaeche_klasse::SkalaWaagrechtZeichnen(Font_class& schrift, const Rahmen& rahmen, int von,
                                                     int bis, int richtung, const String_class& einheit)
{
    const int breite = std::abs(von - bis);
    const int schritt = WaagrechterSchritt(breite);
    if (schritt == 0)
        return;
    const int links = std::min(von, bis), rechts = std::max(von, bis);
    const int t = richtung ? (links / schritt) * schritt : (rechts / schritt) * schritt;
    const int r = richtung ? links - t : rechts - t;
    const int pixelSchritt = Runden(double(rahmen.breite) * schritt / breite);
    const int erster = Runden(double(rahmen.breite) * r / breite);
    schrift.SetTextAlign(6);
    font = &schrift;
    const int textHoehe = TextAusdehnung("0").height();
    Pen_class stift(kPenSolid, (Groesse().width() + 800) / 800, 0x000000);
    pen = &stift;
    const int strichEnde = rahmen.unten + rahmen.hoehe / 60;
    const int zahlY = strichEnde + textHoehe / 50;
    for (int k = 0; k <= (breite + 1) / schritt; ++k) {
        const int wert = richtung ? t + k * schritt : t - k * schritt;
        if (wert < links || wert > rechts)
            continue;
        const int x = rahmen.links + erster + k * pixelSchritt;
        Linie(QPoint(x, strichEnde), QPoint(x, rahmen.unten));
        TextAusgeben(QPoint(x, zahlY), String_class(std::to_string(wert)));
    }
    const int einheitHoehe = TextAusdehnung(einheit).height();
    // Set at five sixths of the width and most of a line lower, clear of the row of figures.
    TextAusgeben(QPoint(rahmen.links + rahmen.breite * 5 / 6, zahlY + einheitHoehe * 4 / 5), einheit);
    pen = nullptr;
    font = nullptr;
}

// Joins 21 limit values, evenly spread over the ranks, by 20 segments each for the lower and upper
// line; both arrays must therefore hold entries 0 to 20. On a frame 576 pixels wide that `sx`
// spans with n ranks, each segment is 28.8 pixels long before rounding.
void VirtuelleFlaeche_klasse::NormBandZeichnen(float sx, float sy)
{
    if (!NormBandGueltig)
        return;
    const int n = *bild_.RangAnzahl();
    const float* unten = bild_.KurveUntergrenze();
    const float* oben = bild_.KurveObergrenze();
    Pen_class stift(kPenSolid, (Groesse().width() + 400) / 400, AusgabeMedium == 2 ? 0x0060B8 : 0x00FFFF);
    pen = &stift;
    for (int j = 0; j < 20; ++j) {
        const int x1 = Runden(double(n) * j * sx / 20), x2 = Runden(double(n) * (j + 1) * sx / 20);
        Linie(QPoint(x1, Runden(-(unten[j] * sy))), QPoint(x2, Runden(-(unten[j + 1] * sy))));
        Linie(QPoint(x1, Runden(-(oben[j] * sy))), QPoint(x2, Runden(-(oben[j + 1] * sy))));
    }
    pen = nullptr;
}

// Spreads the n ranked points over the full width, the first at 0 and the last at n * sx, and
// colours each segment by where its right end lies against the norm band. It needs NormBandGueltig
// and the moved origin from VerteilungZeichnen.
void VirtuelleFlaeche_klasse::KumulativeKurveZeichnen(const int16_t* raenge, float sx, float sy)
{
    if (!raenge) {
        Velmorin_klasse::FehlerMelden(-1, "KumulativeKurveZeichnen", kQuelle, 396);
        return;
    }
    // The upper limit keeps the reads inside `raenge`, which the caller sizes to kMaxPunkte.
    const int n = std::clamp<int>(*bild_.RangAnzahl(), 0, BildDaten::kMaxPunkte);
    const bool drucker = AusgabeMedium == 2;
    const float* unten = bild_.KurveUntergrenze();
    const float* oben = bild_.KurveObergrenze();
    Pen_class stift(kPenSolid, (Groesse().width() + 150) / 150, drucker ? 0x000000 : 0xFFFFFF);
    auto wert = [&](int rang) {
        // A rank entry outside the point table is pulled to its nearest end before it serves as an
        // index. The value is rounded to a whole number, and the comparison with the band uses
        // that rounded value.
        const int punkt = std::clamp<int>(raenge[rang], 0, BildDaten::kMaxPunkte - 1);
        return Runden(bild_.PlotEintrag(int16_t(punkt))->Werte[0]);
    };
    // With fewer than two points the loop does not run, which also keeps n - 1 from being a zero
    // divisor.
    for (int i = 0; i + 1 < n; ++i) {
        const int x1 = Runden(double(n) * i * sx / (n - 1));
        const int x2 = Runden(double(n) * (i + 1) * sx / (n - 1));
        const int v1 = wert(i), v2 = wert(i + 1);
        uint32_t farbe = drucker ? 0x000000 : 0xFFFFFF;
        if (NormBandGueltig && (!drucker || Farbig)) {
            // Picks the band entry nearest to the segment's right end: for n = 54 and i = 26, 27 /
            // 53 * 20 = 10.19 gives entry 10. Values between or on the limits keep the plain
            // colour, as does everything on a printer without colour.
            const int j = std::clamp(Runden(double(i + 1) / double(n - 1) * 20), 0, 20);
            if (v2 < unten[j])
                farbe = 0x0000FF;
            else if (v2 > oben[j])
                farbe = 0x00E800;
        }
        stift.SetColor(farbe);
        pen = &stift;
        Linie(QPoint(x1, Runden(-(v1 * sy))), QPoint(x2, Runden(-(v2 * sy))));
    }
    pen = nullptr;
}
