// The point maps of the drawing surface: numbers, symbols, trend triangles, the reliability
// display and the corner legends of change maps.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/OptionsRecord.h"
#include "drawing/Surface.h"
#include "ui/WindowText.h"

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain cast would cut both to 2.
int Runden(double v)
{
    return static_cast<int>(std::lround(v));
}

}  // namespace

// The height is the smaller of a share of the scale and a share of the largest radius. With one
// value, scale 30 and radius 27 ask for 2.5 and 2.7 degrees, so 2.5 wins; the radius takes over
// once it falls below five sixths of the scale, or four fifths with two values.
// ZahlenBreiteAufPapier and PunktWerteZeichnen both ask here, so the width measured belongs to the
// size drawn.
int VirtuelleFlaeche_klasse::ZahlenSchriftHoehe(int16_t anzahl) const
{
    const float s = MassStabAktuell;
    const float r = bild_.RadiusMax(0);
    int h;
    if (anzahl <= 1)
        h = std::min(LaengeInPixel(s * 2.5f / 30), LaengeInPixel(r * 3 / 30));
    else
        h = std::min(LaengeInPixel(s * 2 / 30), LaengeInPixel(r * 2.5f / 30));
    if (AusgabeMedium == 2) {
        h = Runden(h * 1.1);
        // On paper a value is never smaller than letters of about 7 points (a small picture
        // of a series page), as far as a value of three letters keeps clear of its neighbour
        // on a grid of 6 degrees.
        h = std::max(h, std::min(KleinsteSeitenZeile(), LaengeInPixel(4.0f)));
    }
    if (h == 7)
        h = 8;
    return h;
}

// Axes, rings and circle go down first, then the values, then the blind-spot marker, which needs
// the boxes of the values already drawn. With aufGrau set, the axes, rings and surrounding texts
// are left out; GraukarteZeichnen draws the same ones itself.
void VirtuelleFlaeche_klasse::ZahlenWerteZeichnen(int16_t aufGrau)
{
    if (aufGrau == 0) {
        AchsenkreuzZeichnen();
        RingeZeichnen();
        AussenkreisZeichnen();
    }
    const int absolut = ZeichenUnterArt == 1 || ZeichenUnterArt == 4 || ZeichenUnterArt == 6;
    const int16_t anzahl = ZweiWerte ? 2 : 1;
    std::vector<QRect> besetzt;
    // Must be set before the first PunktWerteZeichnen, which reads it for its numbers; 0 keeps the
    // letters' own width.
    zahlenBreite_ = AusgabeMedium == 2 ? ZahlenBreiteAufPapier(anzahl, absolut) : 0;
    zahlenKaesten_.clear();
    const int punkte = *bild_.Punktanzahl();
    // Above 399 points an error is reported and no value is drawn. ZahlenBreiteAufPapier and
    // MassStabText keep to the same bound.
    if (punkte > 399) {
        Velmorin_klasse::FehlerMelden(-1, "ZahlenWerteZeichnen", "VFlaech1", 115);
    } else {
        for (int i = 0; i < punkte; ++i) {
            const BildPunkt& p = *bild_.PlotEintrag(int16_t(i));
            // X and Y count 256 steps to the degree, so 768 is 3 degrees. Adding 0.49 before the
            // cut rounds the distance: at scale 30 the point (21, 21), 29.7 out, gives 30 and is
            // drawn, while (27, 15), 30.9 out, gives 31 and is left out.
            const float x = p.X / 256.0f, y = p.Y / 256.0f;
            const int r = static_cast<int>(std::sqrt(x * x + y * y) + 0.49f);
            if (r <= MassStabAktuell)
                PunktWerteZeichnen(anzahl, int16_t(i), PunktInPixel(x, y), absolut, aufGrau, &besetzt);
        }
    }
    // The axes drawn under the values: the blind-spot marker keeps clear of them too.
    std::vector<QRect> achsen;
    if (aufGrau == 0 && MassStabAktuell > 0) {
        const int rx = static_cast<int>(MassStabAktuell * PixelProGradX);
        const int ry = static_cast<int>(MassStabAktuell * PixelProGradY);
        const int cx = Mittelpunkt.x(), cy = Mittelpunkt.y();
        achsen = {QRect(cx - rx, cy, 2 * rx + 1, 1), QRect(cx, cy - ry, 1, 2 * ry + 1)};
    }
    if (!DifferenzModus) {
        // A copy, so that the axes stay out of besetzt: they cross each other, and the pair count
        // below would report that crossing as an overlap.
        std::vector<QRect> hindernisse = besetzt;
        hindernisse.insert(hindernisse.end(), achsen.begin(), achsen.end());
        const QRect marke = BlindenFleckZeichnen(int16_t(ZahlenSchriftHoehe(anzahl)), hindernisse);
        // An empty rectangle means that no marker was drawn.
        if (!marke.isEmpty())
            besetzt.push_back(marke);
    }
    if (AusgabeMedium == 2) {
        // On paper every mark keeps clear of the others, and every value of the axes.
        for (std::size_t i = 0; i < besetzt.size(); ++i)
            for (std::size_t j = i + 1; j < besetzt.size(); ++j)
                if (besetzt[i].intersects(besetzt[j]))
                    ++SeitenZeichenUeberdeckt;
        // zahlenKaesten_ holds numbers and their signs only, so a symbol lying on an axis is not
        // counted.
        for (const QRect& wert : zahlenKaesten_)
            for (const QRect& achse : achsen)
                if (wert.intersects(achse))
                    ++SeitenZeichenUeberdeckt;
    }
    zahlenKaesten_.clear();
    if (aufGrau == 0) {
        MassStabTextZeichnen();
        ZuverlaessigkeitZeichnen();
    }
    if (Farbig && DifferenzModus && SignifikanzLegende)
        SignifikanzLegendeZeichnen();
}

// Returns the average letter width to ask of the font so that neighbours in a row do not touch, or
// 0 where the natural width fits or nothing can be measured.
int VirtuelleFlaeche_klasse::ZahlenBreiteAufPapier(int16_t anzahl, int absolut)
{
    const int punkte = std::min<int>(*bild_.Punktanzahl(), 399);
    if (ZahlenUnterdruecken || punkte < 2)
        return 0;
    Font_class schrift;
    const int hoehe = ZahlenSchriftHoehe(anzahl);
    SchriftWaehlen(schrift, hoehe);
    schrift.SetBold(1);
    // TextAusdehnung measures with the font set here. It is a local object, so the pointer is
    // cleared again before the method can return.
    font = &schrift;
    // The nearest neighbours in a row and the widest value (a signed one stands half a minus
    // sign to the left).
    int abstand = std::numeric_limits<int>::max(), breitester = 0;
    std::vector<QPoint> orte;
    for (int i = 0; i < punkte; ++i) {
        const BildPunkt& p = *bild_.PlotEintrag(int16_t(i));
        const float x = p.X / 256.0f, y = p.Y / 256.0f;
        // The same distance rule as in ZahlenWerteZeichnen; points that are not drawn must not
        // narrow the letters.
        if (static_cast<int>(std::sqrt(x * x + y * y) + 0.49f) > MassStabAktuell)
            continue;
        orte.push_back(PunktInPixel(x, y));
        const float v = p.Werte[0];
        if (v < 100.0f || v == 108.0f) {
            const String_class text = ZahlenText(p, 0, v, absolut);
            if (!text.empty())
                breitester = std::max(breitester, TextAusdehnung(text).width());
        }
    }
    const int minus = TextAusdehnung("-").width();
    const int durchschnitt = QFontMetrics(TextSchrift()).averageCharWidth();
    font = nullptr;
    // One pixel of difference in height still counts as the same row. Points with equal x are
    // passed over, since a gap of 0 would force the narrowest letters.
    for (std::size_t i = 0; i < orte.size(); ++i)
        for (std::size_t j = i + 1; j < orte.size(); ++j)
            if (std::abs(orte[i].y() - orte[j].y()) <= 1 && orte[i].x() != orte[j].x())
                abstand = std::min(abstand, std::abs(orte[i].x() - orte[j].x()));
    if (abstand == std::numeric_limits<int>::max() || breitester <= 0 || durchschnitt <= 0)
        return 0;
    // Half a minus sign on each side and some room: two neighbours keep apart, and a value keeps
    // clear of the axis between them.
    const int luft = minus + 2 * std::max(2, hoehe / 8);
    if (breitester + luft <= abstand)
        return 0;
    // Narrower letters, never below three fifths of their own width.
    const double anteil = std::max(0.6, double(abstand - luft) / breitester);
    // With a spacing of 60, a widest value of 64, a margin of 12 and an average width of 16, the
    // share is 48 / 64 = 0.75 and the result 12. At a spacing of 40 the share would be 0.44, is
    // held at 0.6, and gives 9.
    return std::max(1, static_cast<int>(durchschnitt * anteil));
}

// The order matters: sign, then difference, then the small-deviation sign, then the text.
// ZahlenBreiteAufPapier measures the result of this method and PunktWerteZeichnen draws it, so
// both see the same letters.
String_class VirtuelleFlaeche_klasse::ZahlenText(const BildPunkt& p, int i, float v, int absolut) const
{
    if (VorzeichenUmkehren && !absolut)
        v = -v;
    // The difference is second value minus first and replaces v altogether, which is why it needs
    // its own change of sign. It stands in for a lone value, or for the first one when a trend
    // symbol takes the second place.
    if (DifferenzModus) {
        float c = p.Werte[1] - p.Werte[0];
        if (VorzeichenUmkehren)
            c = -c;
        if (!ZweiWerte || (TrendSymbol && i == 0))
            v = c;
    }
    // 4.5 still becomes the sign although it would round to 5; 4.6 is written as a number. In
    // difference mode this tests the difference.
    if (KleineAbweichungAlsZeichen && !absolut && std::abs(v) <= 4.5f)
        v = 108.0f;
    if (!(v < 100.0f || v == 108.0f))
        return String_class();
    if (v == 108.0f)
        return String_class(OptionsFlag() ? "+" : "o");
    String_class text;
    if (absolut && v < 0)
        text = "<0";
    else if (EineDezimale)
        text.FormatFloat(v, 6, 1, 0, 1, 0);
    else
        text = std::to_string(Runden(v));
    // 0.4 rounds to "0" and must not read "+0".
    if (PlusZeichen && v > 0 && text != "0")
        text = "+" + text;
    // The mark tells the direction of a significant change, so "-6" at 97 becomes "-6+". With a
    // trend symbol the triangle already shows it.
    if (DifferenzModus && ZeichenArt == 3 && !TrendSymbol) {
        if (p.Wahrscheinlichkeit >= 95)
            text += "+";
        else if (p.Wahrscheinlichkeit <= -95)
            text += "-";
    }
    return text;
}

String_class VirtuelleFlaeche_klasse::ZuverlaessigkeitText(const char* name, const FangVersuch_klasse& f)
{
    // Only a value that was not measured (negative) shows "-%"; a limit of 0 or below (no limit
    // known, an exam without a valid age) still shows the measured value.
    String_class text = name;
    if (f.Prozent < 0)
        return text + "-%";
    return text + std::to_string(f.Prozent) + "%";
}

// Draws the values of one point stacked around its position, each as a bitmap, a triangle, a
// question mark or a number. What is drawn is entered in besetzt, if given, for the marker
// placement and overlap count of ZahlenWerteZeichnen.
void VirtuelleFlaeche_klasse::PunktWerteZeichnen(int16_t anzahl, int16_t punkt, QPoint position, int absolut,
                                                 int aufGrau, std::vector<QRect>* besetzt)
{
    if (punkt < 0 || punkt >= BildDaten::kMaxPunkte)
        return;
    const BildPunkt& p = *bild_.PlotEintrag(punkt);
    const bool drucker = AusgabeMedium == 2;
    Font_class schrift;
    SchriftWaehlen(schrift, ZahlenSchriftHoehe(anzahl));
    schrift.SetBold(1);
    schrift.SetTextAlign(kTaCenter);
    font = &schrift;
    // Symbols take their size from the height of this text and so grow with the numbers.
    const QSize m100 = TextAusdehnung("100");
    const int w100 = m100.width(), h100 = m100.height();
    (void)w100;
    // Trailing entries of 105 are dropped, so what remains is centred on the point. With n at 0
    // the loop does not run.
    int n = std::min<int>(anzahl, 3);
    while (n > 0 && p.Werte[n - 1] == 105.0f)
        --n;
    int letzter = n - 1;
    const uint32_t schriftFarbe = schrift.TextColor();
    for (int i = 0; i <= letzter; ++i) {
        float v = p.Werte[i];
        // The second place shows the trend instead of a value: 125 from 95 up, 126 from -95 down,
        // otherwise 105, which draws nothing.
        if (DifferenzModus && TrendSymbol && i == 1) {
            v = 105.0f;
            if (p.Wahrscheinlichkeit >= 95)
                v = 125.0f;
            else if (p.Wahrscheinlichkeit <= -95)
                v = 126.0f;
        }
        // This kind of map keeps codes 120 to 124 only. It comes after the trend step, so
        // triangles are dropped here as well.
        if (ZeichenArt == 6 && !(v >= 120.0f && v <= 124.0f))
            v = 105.0f;
        // For the first value, setting letzter to 0 centres the symbol on the point and ends the
        // loop, so no second value follows.
        if (v < 100.0f && p.Absolutdefekt && KleineAbweichungAlsZeichen && !DifferenzModus && aufGrau == 0) {
            v = 101.0f;
            letzter = 0;
        }
        const int code = v < 100.0f ? 0 : static_cast<int>(v);
        const Bitmap_class* klein = nullptr;
        const Bitmap_class* gross = nullptr;
        bool vergroesserbar = false;
        bool symbol = true;
        switch (code) {
            case 101:
                klein = &SymbolPaare[0][0];
                break;
            case 102:
                klein = &SymbolPaare[1][0];
                break;
            case 103:
                klein = &SymbolPaare[2][0];
                gross = &SymbolPaare[2][1];
                vergroesserbar = true;
                break;
            case 106:
            case 121:
                klein = &LegendenSymbole[1];
                break;
            case 107:
            case 123:
                klein = &LegendenSymbole[3];
                break;
            case 120:
                klein = &LegendenSymbole[0];
                break;
            case 122:
                klein = &LegendenSymbole[2];
                break;
            case 124:
                klein = &LegendenSymbole[4];
                break;
            case 125:
            case 126:
                vergroesserbar = true;  // the triangles take the large cell's size
                break;
            case 201:
            case 202:
            case 203:
            case 204:
            case 205:
                klein = &NummernSymbole[code - 201];
                gross = &NummernSymbole[code - 201 + 5];
                vergroesserbar = true;
                break;
            default:
                symbol = false;
                break;
        }
        if (symbol) {
            // From here g shrinks in steps, each cut to whole pixels, because a wider scale leaves
            // less room between points.
            int g = h100;
            if (drucker)
                g = static_cast<int>(g * 0.9);
            if (MassStabAktuell > 70)
                g = static_cast<int>(g * 0.7);
            else if (MassStabAktuell > 50)
                g = static_cast<int>(g * 0.8);
            else if (MassStabAktuell > 30)
                g = static_cast<int>(g * 0.9);
            if (code == 103)
                g = static_cast<int>(g * 0.85);
            int zelle = 8;
            int k = std::max(1, g / 8);
            const Bitmap_class* muster = klein;
            // Large enough symbols change from the 8-pixel to the 16-pixel pattern. At g = 30 a
            // plain symbol gets factor 3 and 24 pixels; an enlargeable one gets 30 / 16 + 0.2 =
            // 2.07, factor 2 and 32 pixels.
            if (k >= 2 && vergroesserbar) {
                zelle = 16;
                k = std::max(1, static_cast<int>(g / 16.0 + 0.2));
                muster = gross;
            }
            const int d = k * (code == 124 ? zelle / 4 : zelle);
            // Two symbols of 24 pixels move by -14 and +14, which leaves 4 pixels between them; a
            // single one does not move.
            const int versatz = static_cast<int>((i - letzter / 2.0) * d * 1.18);
            const QPoint ecke(position.x() - d / 2, position.y() - d / 2 + versatz);
            if (besetzt && (muster || code == 125 || code == 126)) {
                // The triangles ignore the cell size; this side must stay equal to t below, or the
                // box would not match the shape.
                const int seite = code == 125 || code == 126 ? static_cast<int>(h100 * 0.9) : k * zelle;
                besetzt->emplace_back(ecke, QSize(seite, seite));
            }
            if (code == 125 || code == 126) {
                const int t = static_cast<int>(h100 * 0.9);
                const int x = ecke.x(), y = ecke.y();
                Brush_class fuellung;
                Pen_class rand(kPenSolid, 2, 0x000000);
                if (code == 125) {
                    fuellung.CreateSolid(0x00A000);
                    // Colours are written blue, green, red. On the grey map a white edge sets the
                    // triangle off from the pattern.
                    rand.SetColor(aufGrau ? 0xFFFFFF : 0x00A000);
                    const QPoint ecken[4] = {QPoint(x, y + t), QPoint(x + t, y + t), QPoint(x + t / 2, y),
                                             QPoint(x, y + t)};
                    brush = &fuellung;
                    pen = &rand;
                    PolygonFuellen(4, ecken);
                } else {
                    fuellung.CreateSolid(aufGrau ? 0x0000FF : 0x3000FF);
                    rand.SetColor(aufGrau ? 0xFFFFFF : 0x3000FF);
                    const QPoint ecken[4] = {QPoint(x, y), QPoint(x + t, y), QPoint(x + t / 2, y + t),
                                             QPoint(x, y)};
                    brush = &fuellung;
                    pen = &rand;
                    PolygonFuellen(4, ecken);
                }
                // Brush and pen are locals of this block, so the pointers must not outlive it.
                brush = nullptr;
                pen = nullptr;
            } else if (muster) {
                BitmapZeichnen(ecke, *muster, float(k));
            }
            continue;
        }
        if (code == 104) {
            schrift.SetTextColor(aufGrau ? 0xFFFFFF : drucker ? 0x808080 : 0x000000);
            const QSize frage = TextAusdehnung("?");
            const int hoehe = frage.height();
            schrift.SetTextAlign(kTaCenter | kTaTop);
            TextAusgeben(QPoint(position.x(), position.y() - hoehe / 2), "?");
            if (besetzt)
                besetzt->emplace_back(QPoint(position.x() - frage.width() / 2, position.y() - hoehe / 2),
                                      frage);
            schrift.SetTextColor(schriftFarbe);
            continue;
        }
        if (code != 0 && code != 108)
            continue;  // 105 and unknown codes draw nothing
        // Suppresses numbers and their signs only; symbols and question marks have been handled
        // above.
        if (ZahlenUnterdruecken)
            continue;
        String_class text = ZahlenText(p, i, v, absolut);
        if (text.empty())
            continue;
        // Narrower letters for numbers only: a narrow "o" would read as a zero.
        if (zahlenBreite_ > 0) {
            // The font object serves all values of the point, so a sign has to set the width back
            // to 0 after a narrowed number.
            const bool ziffern =
                std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
            schrift.SetSize(QSize(ziffern ? zahlenBreite_ : 0, ZahlenSchriftHoehe(anzahl)));
        }
        uint32_t farbe = schriftFarbe;
        // The clamp keeps the index within the 31 colour classes used below.
        const int klasse = std::clamp(p.Stufen[0], 0, 30);
        if (aufGrau == 1) {
            farbe = klasse == 2 ? 0x202020 : klasse == 1 ? 0x000000 : 0xFFFFFF;
        } else if (Farbig) {
            farbe = SymbolFarben[klasse];
            // Yellow and white would vanish on white paper, so grey replaces them.
            if (drucker && (farbe == 0x00FFFF || farbe == 0xFFFFFF))
                farbe = 0x808080;
        }
        const QSize groesse = TextAusdehnung(text);
        int x = position.x();
        const int y =
            position.y() - groesse.height() / 2 + static_cast<int>((i - letzter / 2.0) * groesse.height());
        // Half a sign to the left puts the digits, not sign and digits together, on the point. The
        // test has to come before the brackets are added, which would hide the sign.
        if (!text.empty() && (text[0] == '+' || text[0] == '-'))
            x -= TextAusdehnung("-").width() / 2;
        if (i == 1 && ObjektTyp != 11 && ObjektTyp != 10)
            text = "(" + text + ")";
        schrift.SetTextColor(farbe);
        schrift.SetTextAlign(kTaCenter | kTaTop);
        TextAusgeben(QPoint(x, y), text);
        if (besetzt) {
            // The value's letters: as wide as its advance, as high as its ink.
            const QFontMetrics masse(TextSchrift());
            const QString zeichen = WindowText(text);
            const int breite = masse.horizontalAdvance(zeichen);
            const QRect tinte = masse.tightBoundingRect(zeichen);
            // y is the top of the line; the ink starts at the ascent plus the negative top of its
            // rectangle, so 20 and -14 give 6 pixels below y.
            besetzt->emplace_back(x - breite / 2, y + masse.ascent() + tinte.top(), breite, tinte.height());
            zahlenKaesten_.push_back(besetzt->back());
        }
        schrift.SetTextColor(schriftFarbe);
    }
    font = nullptr;
}

// Explains the colours of significant change in the two lower corners of the field, losses on the
// left and gains on the right.
void VirtuelleFlaeche_klasse::SignifikanzLegendeZeichnen()
{
    const int s = MassStabAktuell;
    const int h = Groesse().height();
    Font_class schrift;
    SchriftWaehlen(schrift, h / 30);
    font = &schrift;
    const int zeile = TextAusdehnung("Dummy").height();
    struct Seite {
        float x;
        uint32_t ausrichtung;
        uint32_t farben[4];
        const char* zeichen;
    };
    // Only the signs swap with VorzeichenUmkehren; each colour stays on its side.
    // SignifikanzMarkeZeichnen uses the same colours for its levels.
    const Seite seiten[2] = {
        {float(-s), 8, {0x3000FF, 0x0000C8, 0x0060B8, 0x3000FF}, VorzeichenUmkehren ? "+" : "-"},
        {float(s), 10, {0x00A000, 0x007800, 0x808000, 0x00A000}, VorzeichenUmkehren ? "-" : "+"},
    };
    static const char* const kZeilen[3] = {"p>95%", "p>90%", "n.s."};
    for (const Seite& seite : seiten) {
        // The size is chosen anew for each side, because the large sign of the previous side left
        // the font at h / 15.
        SchriftWaehlen(schrift, h / 30);
        schrift.SetTextAlign(seite.ausrichtung);
        const QPoint ecke = PunktInPixel(seite.x, float(-s));
        for (int j = 0; j < 3; ++j) {
            schrift.SetTextColor(seite.farben[j]);
            TextAusgeben(QPoint(ecke.x(), ecke.y() - j * zeile), kZeilen[j]);
        }
        SchriftWaehlen(schrift, h / 15);
        schrift.SetTextColor(seite.farben[3]);
        TextAusgeben(QPoint(ecke.x(), ecke.y() - 5 * zeile / 2), seite.zeichen);
    }
    font = nullptr;
}

// Shows the catch trials either as three lines of text or as a cross of arrows in a circle, where
// an arm as long as the radius means that the limit is reached.
void VirtuelleFlaeche_klasse::ZuverlaessigkeitZeichnen()
{
    if (DifferenzModus)
        return;
    const bool drucker = AusgabeMedium == 2;
    bool texte;
    // On the screen the flag chooses between cross and text. On paper it decides whether anything
    // appears, and DruckVariante chooses the form.
    if (!drucker)
        texte = !ZuverlaessigkeitZeigen;
    else if (!ZuverlaessigkeitZeigen)
        return;
    else
        texte = DruckVariante != 0;
    const float s = MassStabAktuell;
    // Value and limit: false negatives, fixation losses, false positives.
    const FangVersuch_klasse* records[3] = {&bild_.Fangversuche[2], &bild_.Fangversuche[0],
                                            &bild_.Fangversuche[1]};
    // A limit of 0 or below cannot be divided by: such a value counts as not measured.
    auto quote = [](const FangVersuch_klasse& f) {
        if (f.Prozent < 0 || f.Grenzwert <= 0)
            return -1.0;
        return double(f.Prozent) / double(f.Grenzwert);
    };
    const int h = Groesse().height();
    if (texte) {
        int groesse = drucker ? h / 27 : std::min(h / 25, 25);
        // On the screen the text starts at a height of 200, on paper at 216.
        if (groesse < 8)
            return;
        Font_class schrift;
        SchriftWaehlen(schrift, groesse);
        schrift.SetTextAlign(10);
        font = &schrift;
        const int zeile = TextAusdehnung("Dummy").height();
        const QPoint ort = PunktInPixel(s * 1.13f, -s * 0.95f);
        static const char* const kNamen[3] = {"fneg: ", "malfix: ", "fpos: "};
        for (int j = 0; j < 3; ++j) {
            const FangVersuch_klasse& f = *records[j];
            const bool gemessen = f.Prozent >= 0 && f.Grenzwert > 0;
            const String_class text = ZuverlaessigkeitText(kNamen[j], f);
            // Red needs a value above its limit; in the cross a value equal to it (quote 1.0)
            // already counts.
            schrift.SetTextColor(gemessen && f.Prozent > f.Grenzwert ? 0x3000FF : 0x000000);
            TextAusgeben(QPoint(ort.x(), ort.y() - j * zeile), text);
        }
        font = nullptr;
        return;
    }
    const int ax = static_cast<int>(s * PixelProGradX * 0.16f);
    const int ay = static_cast<int>(s * PixelProGradY * 0.16f);
    // The circle's radius is 16 % of the field's; below 7 pixels the cross could not be read.
    if (ax < 7)
        return;
    const QPoint c(Mittelpunkt.x() + static_cast<int>(s * PixelProGradX * 0.95f),
                   Mittelpunkt.y() + static_cast<int>(s * PixelProGradY * 0.78f));
    const bool unzuverlaessig = bild_.Untersuchungsstatus != 0;
    const double fneg = quote(*records[0]), fix = quote(*records[1]), fpos = quote(*records[2]);
    const bool gelb = fneg >= 1.0 || fix >= 1.0 || fpos >= 1.0 || unzuverlaessig;
    backgroundColor = drucker ? 0xFFFFFF : 0xC0C0C0;
    Pen_class rand = unzuverlaessig ? Pen_class(kPenSolid, 1, 0x3000FF)
                     : drucker      ? Pen_class(kPenSolid, 2, 0x000000)
                                    : Pen_class(kPenSolid, 1, 0x808080);
    Brush_class gelbPinsel;
    gelbPinsel.CreateSolid(0x00FFFF);
    pen = &rand;
    brush = gelb ? &gelbPinsel : nullptr;
    KreisZeichnen(QRect(QPoint(c.x() - ax, c.y() - ay), QSize(2 * ax, 2 * ay)));
    brush = nullptr;
    struct Arm {
        double quote;
        int dx, dy;
    };
    // False positives point up, false negatives down; fixation losses are drawn to both sides with
    // the same length.
    const Arm arme[4] = {{fpos, 0, -1}, {fneg, 0, 1}, {fix, -1, 0}, {fix, 1, 0}};
    for (const Arm& arm : arme) {
        // A missing value is a dotted arm of full length, so it cannot be taken for a good result
        // of length 0.
        if (arm.quote < 0) {
            Pen_class punkte(kPenDot, 1, drucker ? 0x808080 : 0x000000);
            pen = &punkte;
            Linie(c, QPoint(c.x() + arm.dx * ax, c.y() + arm.dy * ax));
            continue;
        }
        // With ax = 40, a value of 5 against a limit of 20 gives 10 pixels, one at its limit ends
        // on the circle, and 50 against 20 is held at 1.5, or 60 pixels.
        const double q = std::min(arm.quote, 1.5);
        const int l = static_cast<int>(q * ax);
        const int w = ax / 8;
        const uint32_t farbe = q >= 1.0 ? 0x3000FF : drucker ? 0x000000 : 0x00A000;
        Pen_class strich(kPenSolid, w, farbe);
        pen = &strich;
        const QPoint spitze(c.x() + arm.dx * l, c.y() + arm.dy * l);
        Linie(c, spitze);
        // The head is two line widths long, or one where the arm is short, and is left out if even
        // that does not fit. At w = 5 an arm of 15 gets 10, one of 10 gets 5, and one of 9 gets
        // none.
        int kopf = 2 * w;
        if (l - w < 2 * w)
            kopf = w;
        if (kopf <= l - w && kopf > 0) {
            Pen_class kopfStift(kPenSolid, std::max(w - 1, 1), farbe);
            pen = &kopfStift;
            const QPoint zurueck(spitze.x() - arm.dx * kopf, spitze.y() - arm.dy * kopf);
            const QPoint seite(arm.dy * w, arm.dx * w);
            Linie(spitze, zurueck + seite);
            Linie(spitze, zurueck - seite);
        }
    }
    // The last pen was a local of the loop, so the pointer must be cleared before anything else
    // draws.
    pen = nullptr;
    brush = nullptr;
    backgroundColor = 0xC0C0C0;
}
