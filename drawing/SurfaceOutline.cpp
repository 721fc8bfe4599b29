// Legends, labels, the field outline and the grey map of the drawing surface.
#include <algorithm>
#include <cmath>

#include "core/Options.h"
#include "drawing/Surface.h"

namespace {

// Language texts of the no-data messages and the headings.
constexpr int kHinweisText33005 = 33005;
constexpr int kHinweisText33006 = 33006;
constexpr int kHinweisText33007 = 33007;
constexpr int kHinweisText33008 = 33008;
constexpr int kHinweisText33009 = 33009;
constexpr int kHinweisText33010 = 33010;
constexpr int kHinweisText33011 = 33011;
constexpr int kHinweisText33012 = 33012;
constexpr int kHinweisText33013 = 33013;
constexpr int kHinweisText33015 = 33015;
constexpr int kHinweisText33016 = 33016;
// Headings, chosen by object type in UeberschriftZeichnen.
constexpr int kTextKopf50100 = 50100;
constexpr int kTextKopf50101 = 50101;
constexpr int kTextKopf50102 = 50102;
constexpr int kTextKopf50103 = 50103;
constexpr int kTextKopf50104 = 50104;
constexpr int kTextKopf50105 = 50105;
constexpr int kTextKopf50106 = 50106;
constexpr int kTextKopf50107 = 50107;
constexpr int kTextKopf50111 = 50111;
constexpr int kTextKopf50113 = 50113;
constexpr int kTextKopf50114 = 50114;
constexpr int kTextKopf50115 = 50115;
constexpr int kTextKopf50117 = 50117;
constexpr int kTextKopf50118 = 50118;
constexpr int kTextKopf50119 = 50119;
constexpr int kTextKopf50121 = 50121;
constexpr int kTextKopf50123 = 50123;
constexpr int kTextKopf50124 = 50124;
constexpr int kTextKopf50125 = 50125;
constexpr int kTextKopf50126 = 50126;
constexpr int kTextKopf50127 = 50127;
constexpr int kTextKopf50128 = 50128;
constexpr int kTextKopf50140 = 50140;
constexpr int kTextKopf50141 = 50141;

String_class Sprachtext(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

}  // namespace

// On paper the colour passed in is ignored: lines are black, and DruckVariante sets their width.
// Circle, rings and axes take their pens from here and so change together.
Pen_class VirtuelleFlaeche_klasse::LinienStift(uint32_t bildschirmFarbe) const
{
    if (AusgabeMedium == 2)
        return Pen_class(kPenSolid, DruckVariante ? 2 : 1, 0x000000);
    return Pen_class(kPenSolid, 1, bildschirmFarbe);
}

// An anchor joins one horizontal bit (0x100 left, 0x10000 centre, 0x1000 right) with one vertical
// bit (0x1 top, 0x100000 middle, 0x10 bottom). In a picture of 600 by 400, 0x1010 gives the point
// (600, 400).
QPoint VirtuelleFlaeche_klasse::AnkerPosition(uint32_t anker, uint32_t& ausrichtung, bool& gedreht) const
{
    const QSize s = Groesse();
    int x = 0, y = 0;
    if (anker & 0x100)
        x = 0;
    if (anker & 0x10000)
        x = s.width() / 2;
    if (anker & 0x1000)
        x = s.width();
    if (anker & 0x1)
        y = 0;
    if (anker & 0x100000)
        y = s.height() / 2;
    if (anker & 0x10)
        y = s.height();
    ausrichtung = 0;
    gedreht = false;
    // The alignment makes the text grow from the anchor into the picture. Texts at the middle of
    // the left and right edges are turned. A combination not listed keeps its point, with
    // alignment 0 and no turn.
    switch (anker) {
        case 0x101:
            ausrichtung = 0;
            break;
        case 0x10001:
            ausrichtung = 6;
            break;
        case 0x1001:
            ausrichtung = 2;
            break;
        case 0x100100:
            ausrichtung = 6;
            gedreht = true;
            break;
        case 0x110000:
            ausrichtung = 30;
            break;
        case 0x101000:
            ausrichtung = 30;
            gedreht = true;
            break;
        case 0x110:
            ausrichtung = 24;
            break;
        case 0x10010:
            ausrichtung = 30;
            break;
        case 0x1010:
            ausrichtung = 26;
            break;
        default:
            break;
    }
    return QPoint(x, y);
}

// Places a text at an edge, corner or centre of the picture. Alignment and angle stay set on the
// caller's font, and the current font is null afterwards, so a caller that wants to measure has to
// set it again. An empty text returns before any of this.
void VirtuelleFlaeche_klasse::TextAnkern(const String_class& text, uint32_t anker, Font_class& schrift,
                                         const QPoint* versatz)
{
    if (text.empty())
        return;
    uint32_t ausrichtung = 0;
    bool gedreht = false;
    QPoint ort = AnkerPosition(anker, ausrichtung, gedreht);
    if (versatz)
        ort += *versatz;
    schrift.SetTextAlign(ausrichtung);
    if (gedreht)
        schrift.SetAngle(90);
    font = &schrift;
    TextAusgeben(ort, text);
    font = nullptr;
}

// Writes the main caption at the lower right and, where there is room, a second one at the lower
// left. The place of the main caption is kept in UeberschriftOrt.
void VirtuelleFlaeche_klasse::UeberschriftZeichnen()
{
    if (!UeberschriftZeigen)
        return;
    const QSize g = Groesse();
    const int w = g.width(), h = g.height();
    // 0.04f lies slightly below 0.04, so a height of 200 gives 7 after the cut and no caption; 201
    // gives 8, the smallest size that goes on.
    int s = static_cast<int>(double(h) * double(0.04f));
    if (s < 8)
        return;
    Font_class schrift;
    // The steps run on from one another: 8 becomes 11, then 13, then 14, while 15 and more stay as
    // they are. Every screen size ends at 13 or above.
    if (AusgabeMedium != 2) {
        if (s < 10)
            s += 3;
        if (s < 12)
            s += 2;
        if (s < 15)
            s += 1;
        schrift.SetTextColor(0x808000);
    } else {
        // On paper a caption is never smaller than the smallest legible line.
        s = std::max(s, KleinsteSeitenZeile());
    }
    // 0 means no caption. A type sets either a text number or a fixed text for the main caption,
    // never both, so loading below overwrites nothing.
    int haupt = 0, unter = 0;
    String_class hauptText, unterText;
    switch (ObjektTyp) {
        case 1:
            haupt = kTextKopf50100;
            break;
        case 2:
        case 3:
        case 4:
            haupt = 50101;
            break;
        case 5:
            haupt = kTextKopf50140;
            break;
        case 6:
            haupt = kTextKopf50141;
            break;
        case 7:
            haupt = kTextKopf50103;
            break;
        case 8:
            haupt = kTextKopf50104;
            break;
        case 9:
            hauptText = "Region";
            break;
        case 10:
            hauptText = "X,Y";
            break;
        case 11:
            haupt = kTextKopf50101;
            unter = kTextKopf50102;
            break;
        case 12:
            haupt = kTextKopf50123;
            break;
        case 13:
            haupt = kTextKopf50100;
            unter = kTextKopf50106;
            break;
        case 14:
        case 15:
            haupt = kTextKopf50101;
            unter = kTextKopf50105;
            break;
        case 16:
        case 17:
            haupt = kTextKopf50101;
            unter = kTextKopf50115;
            break;
        case 18:
            haupt = kTextKopf50117;
            break;
        case 19:
            haupt = kTextKopf50128;
            unter = kTextKopf50105;
            break;
        case 20:
            haupt = kTextKopf50101;
            unter = kTextKopf50107;
            break;
        case 21:
            unter = kTextKopf50124;
            break;
        case 22:
            unter = kTextKopf50125;
            break;
        case 23:
            haupt = kTextKopf50101;
            unter = kTextKopf50126;
            break;
        case 24:
            haupt = kTextKopf50101;
            unter = kTextKopf50118;
            break;
        case 25:
            haupt = kTextKopf50103;
            unter = kTextKopf50119;
            break;
        // This type has a caption only together with error code 6.
        case 27:
            if (*bild_.Fehlercode() == 6)
                hauptText = "IntelliText";
            break;
        case 28:  // the indices panel
            if (AusgabeMedium != 2)
                unter = kTextKopf50111;
            break;
        case 29:
            haupt = kTextKopf50121;
            break;
        case 32:
            haupt = kTextKopf50114;
            break;
        case 33:
            haupt = kTextKopf50113;
            break;
        case 34:
            haupt = kTextKopf50127;
            break;
        default:
            break;
    }
    if (haupt)
        hauptText = Sprachtext(haupt);
    if (unter)
        unterText = Sprachtext(unter);
    SchriftWaehlen(schrift, s);
    // On the screen the 3-D view keeps the corner of its reset button free.
    const int rechts = ObjektTyp == 20 && AusgabeMedium != 2 ? std::max(w / 30, DreiDEckeFrei) : w / 30;
    // At 600 by 400 without the reset button the offset is 20 to the left and 10 up.
    const QPoint hauptVersatz(-rechts, -(h / 40));
    TextAnkern(hauptText, 0x1010, schrift, &hauptVersatz);
    // A caption of 90 by 18 in that picture gives a rectangle from (490, 372), 24 high: 18 above
    // the base line and 6 below. Without a main caption UeberschriftOrt keeps its former value.
    if (!hauptText.empty()) {
        // Right-aligned on its base line; a descender's room below it.
        font = &schrift;
        const QSize ausdehnung = TextAusdehnung(hauptText);
        font = nullptr;
        const int grundlinie = h - h / 40;
        UeberschriftOrt = QRect(w - rechts - ausdehnung.width(), grundlinie - ausdehnung.height(),
                                ausdehnung.width(), ausdehnung.height() + ausdehnung.height() / 3);
    }
    // Texts of up to three characters count as empty. The size test matters on paper only, since
    // the screen sizes above never end below 13.
    if (unterText.size() > 3 && s >= 13) {
        // Only where it stands clearly apart from the main caption, one and a half text heights
        // at least: a narrow picture shows the main one alone.
        font = &schrift;
        // With a width of 600, margins of 20 on each side, a main caption of 90 and s = 16, 600 -
        // 40 - 90 - 24 = 446 pixels are left.
        const int frei =
            w - w / 30 - rechts - (hauptText.empty() ? 0 : TextAusdehnung(hauptText).width() + 3 * s / 2);
        const bool passt = TextAusdehnung(unterText).width() <= frei;
        font = nullptr;
        if (passt) {
            const QPoint unterVersatz(w / 30, -(h / 40));
            TextAnkern(unterText, 0x110, schrift, &unterVersatz);
        }
    }
    font = nullptr;
}

// Writes the reason why there is no data in the middle of the picture; error code 0 draws nothing.
void VirtuelleFlaeche_klasse::HinweisZeichnen()
{
    const int code = *bild_.Fehlercode();
    if (code == 0)
        return;
    const int h = Groesse().height();
    // Each test looks at the size just set, so a smaller picture gives the text a larger share of
    // its height. A height of 120 goes through 10, 12 and 13 to 15; one of 60 ends at the minimum
    // of 10.
    int s = h / 12;
    if (s < 20)
        s = h / 10;
    if (s < 18)
        s = h / 9;
    if (s < 16)
        s = h / 8;
    if (s < 14)
        s = h / 7;
    if (s < 10)
        s = 10;
    // Stays in force for codes that the switch does not list.
    int id = kHinweisText33011;
    switch (code) {
        case 1:
            id = kHinweisText33006;
            break;
        case 2:
            id = kHinweisText33007;
            break;
        case 3:
            id = kHinweisText33015;
            break;
        case 4:
            id = kHinweisText33013;
            break;
        case 5:
            id = kHinweisText33008;
            break;
        case 6:
            id = kHinweisText33009;
            break;
        case 7:
            id = kHinweisText33010;
            break;
        case 8:
            id = kHinweisText33016;
            break;
        case 9:
            id = kHinweisText33005;
            break;
        default:
            break;
    }
    // Comes after the switch because this kind of map has one message of its own, whatever the
    // error code.
    if (ZeichenArt == 14)
        id = kHinweisText33012;
    Font_class schrift;
    schrift.SetTextColor(0x808080);
    SchriftWaehlen(schrift, s);
    TextAnkern(Sprachtext(id), 0x110000, schrift, nullptr);
    font = nullptr;
}

// Writes the picture's label in a corner, coloured by its significance; on the screen only.
void VirtuelleFlaeche_klasse::SignifikanzMarkeZeichnen()
{
    if (AusgabeMedium == 2)
        return;
    // The test for blanks works on a copy; the text drawn is Beschriftung itself.
    String_class marke = bild_.Beschriftung;
    if (marke.TrimIsEmpty())
        return;
    const QSize g = Groesse();
    const int w = g.width(), h = g.height();
    // Heights of 210 to 299 are raised to size 10, and from 780 on the size stays at 25.
    int s = h / 30;
    if (s >= 26)
        s = 25;
    if (s < 7)
        s = 0;
    else if (s < 10)
        s = 10;
    const float p = bild_.Beschriftungswert;
    // The tests run from weak to strong and the last one that holds wins, so their order must
    // stay. 97 passes three of them and ends at 0x00A000, -92 ends at 0x0000C8. Values from -50 to
    // 50 stay grey, while 90 and 95 belong to the stronger level.
    uint32_t farbe = 0x808080;
    if (p > 50)
        farbe = 0x808000;
    if (p >= 90)
        farbe = 0x007800;
    if (p >= 95)
        farbe = 0x00A000;
    if (p < -50)
        farbe = 0x0060B8;
    if (p <= -90)
        farbe = 0x0000C8;
    if (p <= -95)
        farbe = 0x3000FF;
    Font_class schrift;
    schrift.SetTextColor(farbe);
    SchriftWaehlen(schrift, s);
    // These kinds carry the mark at the lower left, the others at the upper left; the vertical
    // offset changes its sign so that it leads into the picture in both cases.
    if (ZeichenArt == 9 || ZeichenArt == 10 || ZeichenArt == 12) {
        const QPoint v(w / 40, -(h / 40));
        TextAnkern(bild_.Beschriftung, 0x110, schrift, &v);
    } else {
        const QPoint v(w / 40, h / 100);
        TextAnkern(bild_.Beschriftung, 0x101, schrift, &v);
    }
    font = nullptr;
}

// Writes the examination date on a white box at the upper edge, centred on the field rather than
// on the picture. Paper and the object types listed below get none.
void VirtuelleFlaeche_klasse::DatumZeichnen()
{
    if (!DatumZeigen || AusgabeMedium == 2)
        return;
    switch (ObjektTyp) {
        case 0:
        case 21:
        case 22:
        case 23:
        case 26:
        case 28:
        case 31:
            return;
        default:
            break;
    }
    const int h = Groesse().height();
    // As with the messages, small pictures give the text a larger share: a height of 150 goes
    // through 15 and 16 to 18, and six tenths of that make a font of 10.
    int c = h / 10;
    if (c < 20)
        c = h / 9;
    if (c < 18)
        c = h / 8;
    if (c < 16)
        c = h / 7;
    if (c < 14)
        c = h / 6;
    if (c < 10)
        c = 10;
    const int groesse = c * 6 / 10;
    Font_class schrift;
    schrift.SetTextAlign(6);
    schrift.SetTextColor(0x0000B8);
    SchriftWaehlen(schrift, groesse);
    backgroundColor = 0xFFFFFF;
    Datum_klasse datum = *bild_.Untersuchungsdatum();
    // The blanks widen the measured text, so the white box stands out a little on both sides of
    // the letters.
    const String_class text = String_class(" ") + datum.AlsText(ProgrammDatumsformat, 4, 0, 0, 1) + " ";
    const int t = TextAusdehnung(text).width();
    const int cx = Mittelpunkt.x();
    Pen_class weiss(kPenSolid, 1, 0xFFFFFF);
    Brush_class weissFlaeche;
    weissFlaeche.CreateSolid(0xFFFFFF);
    pen = &weiss;
    brush = &weissFlaeche;
    // The box has to be painted before the text, which it would cover otherwise. Both start 2
    // pixels above the picture's edge.
    const QPoint box[4] = {QPoint(cx - t / 2, -2), QPoint(cx + t / 2, -2), QPoint(cx + t / 2, groesse - 2),
                           QPoint(cx - t / 2, groesse - 2)};
    PolygonFuellen(4, box);
    pen = nullptr;
    brush = nullptr;
    TextAusgeben(QPoint(cx, -2), text);
    font = nullptr;
}

// Lists the four probability symbols from the bottom up. The first four entries of LegendenSymbole
// are those that PunktWerteZeichnen draws for codes 120 to 123, so texts and table must keep the
// same order.
void VirtuelleFlaeche_klasse::LegendeZeichnen()
{
    const int b = Groesse().height() / 10;
    // The division is a whole one. A height of 200 gives rows of 20, zoom 2, and symbols at 120,
    // 80, 40 and 0.
    const float zoom = float(b / 8);
    Font_class schrift;
    SchriftWaehlen(schrift, b);
    static const char* const kZeilen[4] = {"P < 0.5 %", "P <   1 %", "P <   2 %", "P <   5 %"};
    for (int k = 0; k < 4; ++k) {
        const int y = (6 - 2 * k) * b;
        BitmapZeichnen(QPoint(0, y), LegendenSymbole[k], zoom);
        TextAusgeben(QPoint(2 * b, y), kZeilen[k]);
    }
    font = nullptr;
}

void VirtuelleFlaeche_klasse::LogoZeichnen()
{
    // The zoom is a whole number: heights of 256 to 383 all give 2, and one below 128 gives 0.
    BitmapZeichnen(QPoint(0, 0), LogoBitmap, float(Groesse().height() / 128));
}

// Prepares the grey fields for GraukarteZeichnen and returns how many were handled. All three
// pointers are set and lead into bild_, but outside difference mode only the first field is
// brought up to date.
int VirtuelleFlaeche_klasse::GrauWerteEintragen(Grau_klasse** a, Grau_klasse** b, Grau_klasse** c)
{
    *a = bild_.Graufeld(0);
    *b = bild_.Graufeld(1);
    *c = bild_.Graufeld(2);
    const int n = DifferenzModus ? 3 : 1;
    for (int i = 0; i < n; ++i) {
        Grau_klasse* karte = bild_.Graufeld(int16_t(i));
        if (*bild_.GueltigFlag()) {
            // The grid is set up for the current scale first, then the values are entered, then
            // the field is computed from them. The status becomes 1 only after all three steps; a
            // picture that is not valid gets 0 and none of them.
            karte->RasterInitialisieren(MassStabAktuell, bild_.RadiusMax(0), ZeichenUnterArt, *bild_.Auge());
            bild_.GraufeldWerteEintragen(int16_t(i), int16_t(i));
            karte->GraufeldBerechnen();
            *karte->Status() = 1;
        } else {
            *karte->Status() = 0;
        }
    }
    return n;
}

// Fills the field cell by cell with the pattern of its grey class, then draws the lines and texts
// over it.
void VirtuelleFlaeche_klasse::GraukarteZeichnen(int farbig)
{
    Grau_klasse *k0 = nullptr, *k1 = nullptr, *k2 = nullptr;
    GrauWerteEintragen(&k0, &k1, &k2);
    // A radius of 310 pixels gives cells of 12. The offsets place each cell around its grid point,
    // here 5 to the left and, at the same height, 7 up.
    const int cw = static_cast<int16_t>(MassStabAktuell * PixelProGradX) / 31 + 2;
    const int ch = static_cast<int16_t>(MassStabAktuell * PixelProGradY) / 31 + 2;
    const int ox = cw / 2 - 1, oy = ch / 2 + 1;
    AussenkreisZeichnen();
    const int n = *k0->RasterKopf();
    // Brush and background change only when the class does. No class is -1, so the first cell
    // drawn sets them.
    int vorige = -1;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j) {
            // i runs along x and j along y, as the call of PunktInPixel below shows.
            // WertAusGraufeld takes the y index first, GraumusterWaehlen the x index; swapping
            // them would mirror the map.
            int16_t wert;
            if (!DifferenzModus)
                wert = k0->WertAusGraufeld(int16_t(j), int16_t(i));
            else if (ZeichenArt == 4)
                wert = k1->WertAusGraufeld(int16_t(j), int16_t(i));
            else
                wert = GraumusterWaehlen(int16_t(i), int16_t(j), k0->WertAusGraufeld(int16_t(j), int16_t(i)),
                                         k1->WertAusGraufeld(int16_t(j), int16_t(i)),
                                         k2->WertAusGraufeld(int16_t(j), int16_t(i)));
            // Values from 99 up mean that the cell stays empty.
            if (wert >= 99)
                continue;
            // Fields of kind 2 hold deviations, the others thresholds, and each has its own table
            // of classes.
            const int klasse = k0->Art() == 2 ? AbweichungNachGraustufe(wert) : SchwelleNachGraustufe(wert);
            // Only classes 1 to 10 may index the colours and brushes below.
            if (klasse < 1 || klasse > 10)
                continue;
            if (klasse != vorige) {
                backgroundColor = farbig ? GraustufenFarben[klasse] : 0xFFFFFF;
                brush = &MusterPinsel[klasse];
                vorige = klasse;
            }
            const QPoint p = PunktInPixel(k0->SkalenWert(int16_t(i)), k0->SkalenWert(int16_t(j)));
            RechteckFuellen(QRect(p - QPoint(ox, oy), QSize(cw, ch)));
        }
    // Background and brush are put back before the lines. Rings, axes and texts follow the cells,
    // because the cells would paint over them.
    backgroundColor = 0xC0C0C0;
    brush = nullptr;
    RingeZeichnen();
    AchsenkreuzZeichnen();
    MassStabTextZeichnen();
    ZuverlaessigkeitZeichnen();
}

// Draws the edge of the field. The radii are cut to whole pixels just as in AchsenkreuzZeichnen,
// so the axes end on the circle; with different pixels per degree in x and y it becomes an
// ellipse.
void VirtuelleFlaeche_klasse::AussenkreisZeichnen()
{
    if (MassStabAktuell <= 0)
        return;
    Pen_class stift = LinienStift(0x808000);
    const int rx = static_cast<int>(MassStabAktuell * PixelProGradX);
    const int ry = static_cast<int>(MassStabAktuell * PixelProGradY);
    const int cx = Mittelpunkt.x(), cy = Mittelpunkt.y();
    pen = &stift;
    brush = nullptr;
    KreisZeichnen(QRect(QPoint(cx - rx, cy - ry), QSize(2 * rx, 2 * ry)));
    pen = nullptr;
}

// Rings stand every 10 degrees, or every 30 above a scale of 50: scale 30 has rings at 30, 20 and
// 10, scale 90 at 90, 60 and 30.
void VirtuelleFlaeche_klasse::RingeZeichnen()
{
    if (MassStabAktuell <= 0)
        return;
    const int schritt = MassStabAktuell > 50 ? 30 : 10;
    // Rings 2 pixels apart or closer would run together. Written as a negation, the test also
    // stops on a value that is not a number.
    if (!(schritt * PixelProGradX > 2.0f))
        return;
    Pen_class stift = LinienStift(0x808080);
    pen = &stift;
    brush = nullptr;
    const int cx = Mittelpunkt.x(), cy = Mittelpunkt.y();
    for (int k = MassStabAktuell / schritt; k >= 1; --k) {
        const int rx = static_cast<int>(k * schritt * PixelProGradX);
        const int ry = static_cast<int>(k * schritt * PixelProGradY);
        KreisZeichnen(QRect(QPoint(cx - rx, cy - ry), QSize(2 * rx, 2 * ry)));
    }
    pen = nullptr;
}

void VirtuelleFlaeche_klasse::AchsenkreuzZeichnen()
{
    if (MassStabAktuell <= 0)
        return;
    Pen_class stift = LinienStift(0x808080);
    pen = &stift;
    const int rx = static_cast<int>(MassStabAktuell * PixelProGradX);
    const int ry = static_cast<int>(MassStabAktuell * PixelProGradY);
    const int cx = Mittelpunkt.x(), cy = Mittelpunkt.y();
    Linie(QPoint(cx - rx, cy), QPoint(cx + rx, cy));
    Linie(QPoint(cx, cy - ry), QPoint(cx, cy + ry));
    pen = nullptr;
}

// Draws the blind spot as an open triangle near its true place without covering the boxes given.
// Returns the box of the triangle, or an empty rectangle if none is drawn, so that
// ZahlenWerteZeichnen can add it to its marks.
QRect VirtuelleFlaeche_klasse::BlindenFleckZeichnen(int16_t groesse, const std::vector<QRect>& besetzt)
{
    const float x = *bild_.BlindfleckX(), y = *bild_.BlindfleckY();
    if (*bild_.Geraetetyp() == 11 || x == 0.0f)
        return QRect();
    // The coordinates are cut to whole degrees first, so a blind spot at 15.5 still passes at
    // scale 15.
    if (!(std::abs(static_cast<int>(x)) < 91 && std::abs(static_cast<int>(x)) <= MassStabAktuell &&
          std::abs(static_cast<int>(y)) <= MassStabAktuell))
        return QRect();
    Pen_class stift =
        AusgabeMedium == 2 ? Pen_class(kPenSolid, 2, 0x000000) : Pen_class(kPenSolid, 1, 0xFFFFFF);
    // A font size of 20 gives a side of 16 and a half side of 8: the base lies 8 below the point
    // and the tip 8 above it.
    int a = groesse * 4 / 5, d = a / 2;
    QPoint p = PunktInPixel(x, y);
    // The triangle with its pen's width; when it would cover a value or a symbol (the blind spot
    // often lies on or beside a tested point), it goes just below the values it meets, else just
    // above, else beside them, left or right; where none of these places is free, the same at
    // three quarters and at half its size. Failing all, it stays at the blind spot at full size.
    const int rand = stift.Logical().width.x() + 1;
    // Both helpers hold a and d by reference, so they follow the smaller sizes tried in the loop.
    // With a = 16 and a margin of 3 the box around (100, 100) starts at (89, 89) and is 22 wide.
    const auto flaeche = [&](QPoint q) {
        return QRect(q.x() - d - rand, q.y() + d - a - rand, a + 2 * rand, a + 2 * rand);
    };
    // Joins all boxes that the triangle would touch, so the places tried below lie beyond the
    // whole group and not just beyond one value. A null rectangle means that the place is free.
    const auto getroffen = [&](QPoint q) {
        QRect alle;
        for (const QRect& r : besetzt)
            if (r.intersects(flaeche(q)))
                alle |= r;
        return alle;
    };
    const QRect innen(QPoint(0, 0), Groesse());
    const int volleSeite = a;
    const QPoint blindfleck = p;
    bool frei = getroffen(p).isNull();
    // teil counts quarters: a side of 16 is tried at 16, 12 and 8, but never below 3.
    for (int teil = 4; teil >= 2 && !frei; --teil) {
        a = std::max(3, volleSeite * teil / 4);
        d = a / 2;
        // Measured again for each size, since a smaller triangle touches fewer boxes and may fit
        // at the blind spot itself.
        const QRect bedeckt = getroffen(blindfleck);
        if (bedeckt.isNull()) {
            p = blindfleck;
            frei = true;
            break;
        }
        // The sums put the triangle's box right outside the group. With the group ending at 120, a
        // = 16, d = 8 and a margin of 3, the point goes to 132 and the box starts at 121.
        const QPoint orte[4] = {QPoint(blindfleck.x(), bedeckt.bottom() + 1 + rand + a - d),
                                QPoint(blindfleck.x(), bedeckt.top() - 1 - rand - d),
                                QPoint(bedeckt.left() - 1 - rand - a + d, blindfleck.y()),
                                QPoint(bedeckt.right() + 1 + rand + d, blindfleck.y())};
        // Beyond the group there may be further marks or the picture's edge, so both are tested
        // again. The first place that passes wins.
        for (const QPoint& ort : orte)
            if (getroffen(ort).isNull() && innen.contains(flaeche(ort))) {
                p = ort;
                frei = true;
                break;
            }
    }
    // The loop has left the half size in a and d, which flaeche and the points below still read.
    if (!frei) {
        a = volleSeite;
        d = a / 2;
        p = blindfleck;
    }
    const QPoint punkte[4] = {QPoint(p.x() - d, p.y() + d), QPoint(p.x() - d + a, p.y() + d),
                              QPoint(p.x() - 2 * d + a, p.y() + d - a), QPoint(p.x() - d, p.y() + d)};
    pen = &stift;
    Polylinie(4, punkte);
    pen = nullptr;
    // The margin for the search is taken off again except for one pixel, so the caller counts
    // overlaps with the drawn line and not with the free room around it.
    return flaeche(p).adjusted(rand - 1, rand - 1, 1 - rand, 1 - rand);
}

// Writes the eye beside the field and the scale above it. The scale text warns in its own form
// when tested points lie outside the field.
void VirtuelleFlaeche_klasse::MassStabTextZeichnen()
{
    if (MassStabAktuell < 1)
        return;
    const bool drucker = AusgabeMedium == 2;
    const String_class text = MassStabText();
    // MassStabText puts "<<" in front when points lie beyond the scale; this test depends on that
    // spelling.
    const bool jenseits = text.rfind("<<", 0) == 0;
    const int h = Groesse().height();
    int s = static_cast<int>(double(h) * double(0.09f));
    // Unlike the steps of the caption these exclude one another: 9 becomes 12 and stays there. On
    // the screen a size below 6 drops both texts.
    if (!drucker) {
        if (s < 6)
            s = 0;
        else if (s < 8)
            s += 4;
        else if (s < 10)
            s += 3;
        else if (s < 12)
            s += 2;
        else if (s < 15)
            s += 1;
    }
    if (s < 1)
        return;
    const int cx = Mittelpunkt.x(), cy = Mittelpunkt.y();
    const uint32_t grundfarbe = drucker ? 0x000000 : 0x808000;
    const int auge = *bild_.Auge();
    // Eye 1 stands on the left, 2 on the right, 3 on both sides, and 4 joins both names on the
    // right.
    if (AugeZeigen && auge != 0) {
        Font_class schrift;
        schrift.SetItalic(0);
        SchriftWaehlen(schrift, s);
        schrift.SetBold(1);
        const int y = cy - static_cast<int>(MassStabAktuell * PixelProGradY * 1.1f);
        // Beside the field, but never beyond the picture's edge (a narrow picture).
        const int xl = std::max(cx - static_cast<int>(MassStabAktuell * PixelProGradX * 1.1f), 2);
        const int xr =
            std::min(cx + static_cast<int>(MassStabAktuell * PixelProGradX * 1.1f), Groesse().width() - 2);
        auto augentext = [](int code) {
            String_class t;
            t.SetEyeText(code, 0, 1, 0);
            return t;
        };
        const uint32_t rot = drucker ? 0x000000 : 0x0000B8;
        font = &schrift;
        // On paper the eye of the map stays searchable text of the page.
        textVermerken_ = true;
        if (auge == 1) {
            schrift.SetTextColor(rot);
            schrift.SetTextAlign(kTaLeft);
            TextAusgeben(QPoint(xl, y), augentext(1));
        } else if (auge == 2) {
            schrift.SetTextColor(grundfarbe);
            schrift.SetTextAlign(kTaRight);
            TextAusgeben(QPoint(xr, y), augentext(2));
        } else if (auge == 3) {
            String_class t = augentext(3);
            // toupper is defined for values of unsigned char only, so a negative char has to be
            // converted first.
            for (char& ch : t)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            t = String_class(t.substr(0, 3));
            schrift.SetTextColor(rot);
            schrift.SetTextAlign(kTaRight);
            TextAusgeben(QPoint(xr, y), t);
            schrift.SetTextAlign(kTaLeft);
            TextAusgeben(QPoint(xl, y), t);
        } else if (auge == 4) {
            const String_class t = augentext(1) + "+" + augentext(2);
            // Wider than one eye's text, it would reach into the field's circle: its font
            // shrinks (to half at most) until the text's lower edge stays clear of the circle.
            const double rx = MassStabAktuell * PixelProGradX + 2, ry = MassStabAktuell * PixelProGradY + 2;
            // Tests the point of the text's lower edge nearest to the centre against the ellipse,
            // with 2 pixels to spare. With centre (300, 300), radius 200, xr = 520 and y = 80, a
            // text of 300 by 24 gives 0 and -0.97, which is inside; one 150 wide gives 0.35 and
            // -0.97, a sum of 1.06, and keeps its size.
            const auto imKreis = [&](QSize e) {
                if (rx <= 2 || ry <= 2)
                    return false;
                const int naechstesX = std::clamp(cx, xr - e.width(), xr);
                const double dx = (naechstesX - cx) / rx, dy = (y + e.height() - cy) / ry;
                return dx * dx + dy * dy < 1.0;
            };
            // The text is measured at the present size before the next smaller one is set, so the
            // loop stops at the first size that fits. From s = 20 it goes down to 10.
            for (int g = s - 1; g >= std::max(1, s / 2) && imKreis(TextAusdehnung(t)); --g) {
                SchriftWaehlen(schrift, g);
                schrift.SetBold(1);
            }
            schrift.SetTextColor(rot);
            schrift.SetTextAlign(kTaRight);
            TextAusgeben(QPoint(xr, y), t);
        }
        // Must be switched off before the scale is written, which is not meant to be noted as text
        // of the page.
        textVermerken_ = false;
        font = nullptr;
    }
    Font_class zeichen(String_class("Symbol"));
    SchriftWaehlen(zeichen, jenseits ? static_cast<int>(s * 1.05) : s);
    zeichen.SetBold(0);
    zeichen.SetItalic(0);
    zeichen.SetTextColor(jenseits && !drucker ? 0x0000B8 : grundfarbe);
    zeichen.SetTextAlign(kTaBottom);
    font = &zeichen;
    const int breite = TextAusdehnung(text).width();
    // The alignment covers the vertical only, so half the width is taken off here to centre the
    // text over the field.
    TextAusgeben(QPoint(cx - breite / 2, cy - static_cast<int>(MassStabAktuell * PixelProGradY * 1.02f)),
                 text);
    font = nullptr;
    textColor = 0x000000;
}

// Gives the scale in degrees, framed by "<<" and ">>" when a point within 90 degrees lies outside
// it. These are the points that ZahlenWerteZeichnen leaves out, since both round the distance in
// the same way: at scale 30 a point at (27, 15) gives 31 and sets the frame.
String_class VirtuelleFlaeche_klasse::MassStabText() const
{
    bool jenseits = false;
    // The accessors are not const; the picture is only read here.
    BildDaten& bild = const_cast<BildDaten&>(bild_);
    const int anzahl = *bild.Punktanzahl();
    // With 400 points or more, where ZahlenWerteZeichnen draws no values, the frame is left out
    // too.
    if (anzahl < 400)
        for (int i = 0; i < anzahl; ++i) {
            const BildPunkt& p = *bild.PlotEintrag(int16_t(i));
            const double x = p.X / 256.0, y = p.Y / 256.0;
            const int e = static_cast<int>(std::sqrt(x * x + y * y) + 0.49);
            if (e <= 90 && e > MassStabAktuell)
                jenseits = true;
        }
    String_class text = "  " + std::to_string(MassStabAktuell) + "\xB0";
    if (jenseits)
        text = "<< " + text + " >>";
    return text;
}
