// The time-course diagrams of a trend: box plot (kind 9), FD plot (kind 10) and Percy plot
// (kind 12), with their frame, value scale and date scale.
#include <algorithm>
#include <cmath>

#include "core/Options.h"
#include "drawing/Surface.h"

namespace {

// Draws how exam results develop over time, as box plots, an FD curve or eleven percentile curves,
// within a frame with a value scale and a date scale. VerlaufZeichnen copies the trend table into
// verlauf, and the helpers then add heights, time positions and box edges to those elements in a
// fixed order, each step reading what the one before left there. The drawing helpers only read the
// finished elements. Pen, brush, font, origin and background colour are state of the surface
// shared by all of them, so whoever changes one puts it back.
int Runden(double v)
{
    return static_cast<int>(std::lround(v));
}

// The value range of the frame, 42 dB in all. Kind 10 uses the same 42 units: only its scale's
// labels and its mapped values differ.
constexpr int kVon = -31, kBis = 11;
// The FD percentages -102 .. 50 mapped linearly onto -31 .. 11 dB.
constexpr double kFdFaktor = 42.0 / 152.0;
// The dB height at which an FD of 0 lies: -31 + 102 * 42 / 152, about -2.8. An FD of 50 then lands
// at 13.8 - 2.8 = 11, the top of the frame.
constexpr double kFdNull = -31.0 - kFdFaktor * -102.0;

// Language texts of the date-scale units.
constexpr int kTextJahre = 580;
constexpr int kTextMonate = 581;
constexpr int kTextTage = 582;

}  // namespace

// The sequence matters: the frame yields sx, sy and VerlaufObergrenze, the heights need sy, the
// time points need sx, the box width needs the time points, and the placing of the boxes needs
// that width. Curves and labels come last, as they read the final box edges.
void VirtuelleFlaeche_klasse::VerlaufZeichnen()
{
    // Cleared before the test for an empty table, so that nothing of an earlier drawing remains
    // when there is nothing to draw.
    verlauf.clear();
    verlaufNachSchluessel.clear();
    VerlaufBeschriftungen.clear();
    Table_class& tabelle = *bild_.TrendListe();
    // At most 1000 exams are taken. Entries without a value are skipped and do not count towards
    // that limit.
    for (Table_class::Pos pos = tabelle.GetStartPosition(); pos && verlauf.size() < 1000;) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        tabelle.GetNextAssoc(pos, schluessel, wert);
        if (!wert)
            continue;
        const TrendEintrag& e = *static_cast<const TrendEintrag*>(wert);
        VerlaufElement el;
        el.schluessel = schluessel;
        el.datum = e.Datum;
        // Layout of werte, used as an index throughout: 0 to 10 the deciles, 11 to 15 the five
        // values of the box, 16 MD, 17 FD. The array hoehen follows the same layout.
        for (int k = 0; k < 11; ++k)
            el.werte[k] = e.Dezile[k];
        for (int k = 0; k < 5; ++k)
            el.werte[11 + k] = e.Kurvenwerte[k];
        el.werte[16] = e.MD;
        el.werte[17] = e.FD;
        for (int k = 0; k < 11; ++k)
            el.signifikanz[k] = e.Bezugsdezile[k];
        el.signifikanz[16] = e.BezugMD;
        el.signifikanz[17] = e.BezugFD;
        el.unzuverlaessig = e.Unzuverlaessig;
        verlauf.push_back(el);
    }
    if (verlauf.empty())
        return;
    // Only indices are sorted. The elements stay in the order of the table, so code that needs the
    // sequence of exams must go through verlaufNachSchluessel, and verlauf must not change its
    // size from here on.
    for (int i = 0; i < int(verlauf.size()); ++i)
        verlaufNachSchluessel.push_back(i);
    std::sort(verlaufNachSchluessel.begin(), verlaufNachSchluessel.end(),
              [&](int a, int b) { return verlauf[a].schluessel < verlauf[b].schluessel; });
    // First and last are meant by key, not by date. All days on the time axis are counted from
    // this first exam.
    const Datum_klasse erstes = verlauf[verlaufNachSchluessel.front()].datum;
    const Datum_klasse letztes = verlauf[verlaufNachSchluessel.back()].datum;
    const int tage = letztes.Differenz(erstes, 0);
    float sx = 1.0f, sy = 1.0f;
    Rahmen rahmen;
    const QPoint null = VerlaufRahmenZeichnen(tage, sx, sy, rahmen);
    const QPoint gespeichert = origin;
    // The origin moves to the left edge of the frame at the height of 0 dB. On a surface 600 high
    // the frame runs from 24 to 498, sy is 474 / 42 = 11.29 and VerlaufObergrenze is -124, so the
    // origin's y is 24 + 124 = 148.
    origin = QPoint(rahmen.links + null.x(), rahmen.oben + null.y());
    const int hoehe = Groesse().height();
    // Moves the boxes to the right, away from the frame's left edge. The date scale gets the same
    // value, otherwise its ticks would not stand under the exams.
    const int verschiebung = Runden(hoehe * 0.06);
    VerlaufHoehenBerechnen(sy);
    VerlaufZeitpunkteBerechnen(sx, erstes);
    const int b = VerlaufBoxBreite();
    VerlaufBoxenSetzen(b, verschiebung);

    const bool drucker = AusgabeMedium == 2;
    {
        Pen_class bezug(drucker ? kPenSolid : kPenDot, 1, drucker ? 0x808080 : 0xFFFFFF);
        const uint32_t hintergrund = backgroundColor;
        backgroundColor = 0xC0C0C0;
        pen = &bezug;
        // The reference line marks the value 0. For kind 10 that is the mapped FD zero, which lies
        // below the origin: with sy = 11.29, y is 31.
        const int y = ZeichenArt == 10 ? -static_cast<int>(kFdNull * sy) : 0;
        Linie(QPoint(0, y), QPoint(rahmen.breite, y));
        // The pen is local to this block, so the surface must let go of it before the block ends.
        pen = nullptr;
        backgroundColor = hintergrund;
    }
    if (ZeichenArt == 9) {
        const int breite = Groesse().width();
        // One pixel wide on surfaces up to 799 wide, two from 800 on.
        Pen_class stift(kPenSolid, (breite + 800) / 800, Farbig ? 0x0000B8 : 0x000000);
        Brush_class gelb;
        gelb.CreateSolid(0x00FFFF);
        pen = &stift;
        for (const VerlaufElement& e : verlauf) {
            // Chosen anew for each exam: only an unreliable one has its box filled yellow.
            brush = e.unzuverlaessig ? &gelb : nullptr;
            const QPoint box[5] = {QPoint(e.links, e.hoehen[12]), QPoint(e.rechts, e.hoehen[12]),
                                   QPoint(e.rechts, e.hoehen[14]), QPoint(e.links, e.hoehen[14]),
                                   QPoint(e.links, e.hoehen[12])};
            PolygonFuellen(5, box);
            brush = nullptr;
            // The upper whisker stops at the top of the frame when its value lies above 11 dB.
            // Smaller y is higher up, hence the maximum.
            const int oben = std::max(e.hoehen[11], VerlaufObergrenze);
            const int mitte = e.links + (e.rechts - e.links) / 2;
            Linie(QPoint(e.links, oben), QPoint(e.rechts, oben));
            Linie(QPoint(e.links, e.hoehen[15]), QPoint(e.rechts, e.hoehen[15]));
            Linie(QPoint(mitte, e.hoehen[12]), QPoint(mitte, oben));
            Linie(QPoint(mitte, e.hoehen[14] - 1), QPoint(mitte, e.hoehen[15]));
            Linie(QPoint(e.links, e.hoehen[13]), QPoint(e.rechts - 1, e.hoehen[13]));
        }
        pen = nullptr;
        // MD runs over the boxes as a thick solid line with crosses, in black whatever its
        // significance.
        VerlaufKurveZeichnen(16, "", 0, 0, 1, 1);
    } else if (ZeichenArt == 10) {
        VerlaufKurveZeichnen(17, "", 0, 1, 1, 1);
    } else {
        // Even deciles are dashed, the labels mark them with " --" to match. Only the median,
        // index 5, gets crosses, and VerlaufBeschriftungenZeichnen keeps its labels off these.
        for (int d = 0; d <= 10; ++d)
            VerlaufKurveZeichnen(d, String_class(), d % 2 == 0, 1, d == 5, 0);
        // Must follow all eleven curves: a label on a curve blanks the area under its letters, and
        // a curve drawn later would run through the text.
        VerlaufBeschriftungenZeichnen();
    }
    origin = QPoint(origin.x(), gespeichert.y());
    Font_class schrift;
    SchriftWaehlen(schrift, hoehe / 30);
    // The date scale adds the frame's left and lower edges itself, so it needs the caller's origin
    // and not the one moved into the frame.
    origin = gespeichert;
    DatumsSkalaZeichnen(schrift, rahmen, tage, sx, erstes, verschiebung);
    font = nullptr;
    pen = nullptr;
}

// Returns the way from the frame's upper left corner to the point of 0 dB on its left edge, and
// hands back the frame with the pixels per day (sx) and per dB (sy).
QPoint VirtuelleFlaeche_klasse::VerlaufRahmenZeichnen(int tage, float& sx, float& sy, Rahmen& rahmen)
{
    const QSize g = Groesse();
    Font_class schrift;
    SchriftWaehlen(schrift, g.height() / 30);
    // At least one day, so that a single exam, or several on one day, do not lead to a division by
    // zero.
    const int zeitBreite = std::max(1, std::abs(tage));
    const int wertBreite = kBis - kVon;
    rahmen.links = g.width() * 8 / 100;
    rahmen.rechts = g.width() * 96 / 100;
    rahmen.oben = g.height() * 4 / 100;
    rahmen.unten = g.height() * 83 / 100;
    rahmen.breite = rahmen.rechts - rahmen.links;
    rahmen.hoehe = rahmen.unten - rahmen.oben;
    sy = float(rahmen.hoehe) / float(wertBreite);
    // The days take up 89 percent of the width; the rest is room for the shift of the boxes and
    // for boxes pushed to the right. 88 days on 880 pixels give 8.9 pixels a day.
    sx = float(rahmen.breite) / float(zeitBreite) * 0.89f;
    if (ZeichenArt == 10)
        SkalaSenkrechtZeichnen(schrift, rahmen, -102, 50, sy < 0, "% ", 0);
    else
        SkalaSenkrechtZeichnen(schrift, rahmen, kVon, kBis, sy < 0, "dB", 0);
    font = nullptr;
    Pen_class stift(kPenSolid, 1, 0x000000);
    pen = &stift;
    const QPoint ecken[5] = {QPoint(rahmen.links, rahmen.oben), QPoint(rahmen.links, rahmen.unten),
                             QPoint(rahmen.rechts, rahmen.unten), QPoint(rahmen.rechts, rahmen.oben),
                             QPoint(rahmen.links, rahmen.oben)};
    Polylinie(5, ecken);
    pen = nullptr;
    // The y of 11 dB as seen from the 0 dB line, thus negative. Box whiskers, curves and label
    // places are all limited by it.
    VerlaufObergrenze = Runden(-kBis * double(sy));
    return QPoint(0, -VerlaufObergrenze);
}

// Turns values into y distances from the 0 dB line, negative upwards and cut to whole pixels: 10
// dB at sy = 11.29 becomes -112.
void VirtuelleFlaeche_klasse::VerlaufHoehenBerechnen(float sy)
{
    for (VerlaufElement& e : verlauf) {
        for (int k = 0; k < 18; ++k)
            e.hoehen[k] = -static_cast<int>(e.werte[k] * sy);
        // Replaces the height the loop has just set for FD, which is a percentage and must first
        // be mapped to the dB range.
        e.hoehen[17] = -static_cast<int>((e.werte[17] * kFdFaktor + kFdNull) * sy);
    }
}

// Exams of one day are spread evenly over that day so that they do not coincide: three exams on
// day 5 get 5, 5.33 and 5.67. Here links is still the bare time point; VerlaufBoxenSetzen makes it
// the left edge of the box.
void VirtuelleFlaeche_klasse::VerlaufZeitpunkteBerechnen(float sx, const Datum_klasse& erstes)
{
    for (std::size_t i = 0; i < verlauf.size(); ++i) {
        VerlaufElement& e = verlauf[i];
        const int tag = e.datum.Differenz(erstes, 0);
        int m = 0, k = 0;
        for (std::size_t j = 0; j < verlauf.size(); ++j)
            if (verlauf[j].datum.Differenz(erstes, 0) == tag) {
                // m counts the exams of this day, k the place of this one among them, in the order
                // of verlauf. The exam counts itself, so both are at least 1.
                ++m;
                if (j <= i)
                    ++k;
            }
        e.zeitpunkt = float(tag) + (m >= 2 ? float(k - 1) / float(m) : 0.0f);
        e.links = Runden(e.zeitpunkt * sx);
    }
}

int VirtuelleFlaeche_klasse::VerlaufBoxBreite() const
{
    int kleinste = 10000;
    for (std::size_t i = 0; i + 1 < verlaufNachSchluessel.size(); ++i)
        kleinste = std::min(
            kleinste, verlauf[verlaufNachSchluessel[i + 1]].links - verlauf[verlaufNachSchluessel[i]].links);
    int b = kleinste - 2;
    b = std::min(b, static_cast<int>(Groesse().height() * 0.044));
    return std::max(b, 3);
}

void VirtuelleFlaeche_klasse::VerlaufBoxenSetzen(int breite, int verschiebung)
{
    // Centres each box on its shifted time point.
    for (VerlaufElement& e : verlauf)
        e.links = e.links + verschiebung - breite / 2;
    // Goes by key, because each box is pushed clear of its predecessor, whose right edge must
    // already be final. With width 3, a box from 10 to 13 and the next starting at 12, the overlap
    // is 2 and the next box moves to 14.
    for (std::size_t i = 0; i < verlaufNachSchluessel.size(); ++i) {
        VerlaufElement& e = verlauf[verlaufNachSchluessel[i]];
        if (i > 0) {
            const VerlaufElement& vorher = verlauf[verlaufNachSchluessel[i - 1]];
            // A single push is limited to two box widths and two pixels, however far back the box
            // started.
            const int ueberlappung = std::min(vorher.rechts + 1 - e.links, 2 * breite + 2);
            if (ueberlappung > 0)
                e.links += ueberlappung;
        }
        e.rechts = e.links + breite;
    }
}

// Joins the points of one value from exam to exam. The index is that of werte and signifikanz;
// anything outside 0 to 17 draws nothing.
void VirtuelleFlaeche_klasse::VerlaufKurveZeichnen(int index, const String_class& text, int gestrichelt,
                                                   int signifikanzFarben, int kreuze, int dick)
{
    if (verlauf.empty() || index < 0 || index > 17)
        return;
    (void)text;  // the percentile curves are labelled together, after all are drawn
    const int breite = Groesse().width();
    uint32_t farbe = 0x000000;
    if (signifikanzFarben) {
        const float s = verlauf.front().signifikanz[index];
        if (s <= -90)
            farbe = 0x0000B8;
        else if (s >= 90)
            farbe = 0x00A000;
    }
    const uint32_t hintergrund = backgroundColor;
    backgroundColor = 0xC0C0C0;
    Pen_class punktiert(kPenDot, (breite + 1600) / 800, farbe);
    Pen_class duenn(kPenSolid, (breite + 1600) / 1600, farbe);
    // A thick solid line takes the width of the dotted pen: on a surface 1000 wide that is 3
    // pixels instead of 1. The crosses are drawn with this pen too.
    if (dick)
        duenn.SetWidth(punktiert.Logical().width.x());
    const int kreuz = dick ? (breite + 80) / 80 : (breite + 100) / 100;
    // Uses the middle of the box, so the boxes must have been placed even for kinds that show
    // none. Values above the scale run along the top of the frame.
    auto punkt = [&](const VerlaufElement& e) {
        return QPoint(e.links + (e.rechts - e.links) / 2, std::max(e.hoehen[index], VerlaufObergrenze));
    };
    for (const VerlaufElement& e : verlauf) {
        const QPoint p = punkt(e);
        const VerlaufElement* naechstes = nullptr;
        // Looks for the exam with the next higher key, since verlauf itself is not sorted. The
        // last exam finds none and starts no line.
        for (const VerlaufElement& f : verlauf)
            if (f.schluessel > e.schluessel && (!naechstes || f.schluessel < naechstes->schluessel))
                naechstes = &f;
        if (naechstes) {
            pen = gestrichelt ? &punktiert : &duenn;
            Linie(p, punkt(*naechstes));
        }
        if (kreuze) {
            pen = &duenn;
            const int unten = duenn.Logical().width.x() == 1 ? 1 : 0;
            Linie(QPoint(p.x() - kreuz / 2, p.y() - kreuz / 2),
                  QPoint(p.x() + kreuz / 2, p.y() + kreuz / 2 + unten));
            Linie(QPoint(p.x() - kreuz / 2, p.y() + kreuz / 2),
                  QPoint(p.x() + kreuz / 2, p.y() - kreuz / 2 - unten));
        }
    }
    pen = nullptr;
    backgroundColor = hintergrund;
}

void VirtuelleFlaeche_klasse::VerlaufBeschriftungenZeichnen()
{
    // Each percentile curve's label stands beside its own curve, centred on the curve's height
    // at one of its points: before its first point, else after its last one, else after one of
    // the points between, wherever it meets no label placed before and no exam's cross. Curves
    // that run close together so get their labels at different exams. Where no place is free,
    // the one that overlaps least.
    if (verlauf.size() < 2)
        return;
    const QSize g = Groesse();
    const int breite = g.width();
    // On paper a label is never smaller than the smallest line allowed for page texts, which
    // depends on the resolution: 13 pixels at 100 dots per inch.
    const int kleinste = AusgabeMedium == 2 ? KleinsteSeitenZeile() : 11;
    Font_class schrift;
    SchriftWaehlen(schrift, std::max(g.height() / 40, kleinste));
    schrift.SetTextAlign(0);
    font = &schrift;
    const int kreuz = (breite + 100) / 100;
    const int abstand = std::max(2, kreuz / 2);
    std::vector<const VerlaufElement*> folge;
    for (const int i : verlaufNachSchluessel)
        folge.push_back(&verlauf[std::size_t(i)]);
    // Gives surface coordinates with the origin already added, so that places can be compared with
    // the surface's edges.
    const auto punkt = [&](const VerlaufElement& e, int d) {
        return QPoint(origin.x() + e.links + (e.rechts - e.links) / 2,
                      origin.y() + std::max(e.hoehen[std::size_t(d)], VerlaufObergrenze));
    };
    // The crosses of the median's points: no label covers one.
    std::vector<QRect> belegt;
    for (const VerlaufElement* e : folge) {
        const QPoint p = punkt(*e, 5);
        belegt.emplace_back(p.x() - kreuz / 2 - 1, p.y() - kreuz / 2 - 1, kreuz + 3, kreuz + 3);
    }
    // The area a place would cover of crosses and earlier labels; 0 means free. A place reaching
    // beyond the surface is charged its own full area on top, so it is taken only if the others
    // are at least as bad.
    const auto ueberlappung = [&](const QRect& r) {
        long flaeche = 0;
        if (r.left() < 0 || r.right() >= breite || r.top() < 0 || r.bottom() >= g.height())
            flaeche += long(r.width()) * r.height();
        for (const QRect& b : belegt)
            flaeche += long((r & b).width()) * (r & b).height();
        for (const VerlaufBeschriftung& b : VerlaufBeschriftungen) {
            // Placed labels count as one pixel larger on each side, which keeps neighbouring
            // labels from touching.
            const QRect a = b.kasten.adjusted(-1, -1, 1, 1);
            flaeche += long((r & a).width()) * (r & a).height();
        }
        return flaeche;
    };
    // From 100 down to 0, so the upper curves have first choice and the lower ones must give way
    // to them.
    for (int d = 10; d >= 0; --d) {
        const String_class text = String_class(std::to_string(d * 10)) + (d % 2 == 0 ? " --" : "");
        const QSize m = TextAusdehnung(text);
        struct Ort {
            QRect kasten;
            QPoint anker;
        };
        std::vector<Ort> orte;
        const QPoint erster = punkt(*folge.front(), d);
        orte.push_back(
            {QRect(QPoint(erster.x() - kreuz / 2 - abstand - m.width(), erster.y() - m.height() / 2), m),
             erster});
        const QPoint letzter = punkt(*folge.back(), d);
        orte.push_back(
            {QRect(QPoint(letzter.x() + kreuz / 2 + abstand, letzter.y() - m.height() / 2), m), letzter});
        // On the curve between two exams, at a quarter, half and three quarters of the way.
        for (std::size_t j = 0; j + 1 < folge.size(); ++j) {
            const QPoint a = punkt(*folge[j], d), b = punkt(*folge[j + 1], d);
            // Halfway is tried first. Among equally good places the earlier one wins, because only
            // a smaller overlap replaces it.
            for (const int viertel : {2, 1, 3}) {
                const QPoint p(a.x() + (b.x() - a.x()) * viertel / 4, a.y() + (b.y() - a.y()) * viertel / 4);
                orte.push_back({QRect(QPoint(p.x() - m.width() / 2, p.y() - m.height() / 2), m), p});
            }
        }
        const Ort* bester = &orte.front();
        // -1 stands for nothing tried yet, so the first place is taken whatever it overlaps.
        long wenigste = -1;
        for (const Ort& o : orte) {
            const long u = ueberlappung(o.kasten);
            if (wenigste < 0 || u < wenigste) {
                wenigste = u;
                bester = &o;
            }
            if (u == 0)
                break;
        }
        uint32_t farbe = 0x000000;
        const float s = verlauf.front().signifikanz[std::size_t(d)];
        if (s <= -90)
            farbe = 0x0000B8;
        else if (s >= 90)
            farbe = 0x00A000;
        schrift.SetTextColor(farbe);
        const QPoint gespeichert = origin;
        // The places already contain the origin; left in force, it would be added a second time.
        origin = QPoint();
        // Only the places between two exams contain their anchor. Those before the first and after
        // the last point stand beside the curve and need no blanking.
        if (bester->kasten.contains(bester->anker)) {
            // On its curve: the curve's line gives way under the letters.
            Brush_class grund;
            grund.CreateSolid(backgroundColor);
            Pen_class ohne(kPenSolid, 1, backgroundColor);
            brush = &grund;
            pen = &ohne;
            const QRect k = bester->kasten.adjusted(-1, 0, 1, 0);
            const QPoint ecken[5] = {k.topLeft(), k.topRight(), k.bottomRight(), k.bottomLeft(), k.topLeft()};
            PolygonFuellen(5, ecken);
            brush = nullptr;
            pen = nullptr;
        }
        TextAusgeben(bester->kasten.topLeft(), text);
        origin = gespeichert;
        // Also needed within this loop: the overlap test for the next labels reads this list.
        VerlaufBeschriftungen.push_back({d, bester->kasten, bester->anker});
    }
    font = nullptr;
}

// Chooses the unit by the span: days below 91 days, months up to 1109 days, years beyond. Ticks
// are set until one falls outside the frame.
void VirtuelleFlaeche_klasse::DatumsSkalaZeichnen(Font_class& schrift, const Rahmen& rahmen, int tage,
                                                  float sx, const Datum_klasse& erstes, int verschiebung)
{
    const int d = std::max(1, tage);
    int einheit = 365, textId = kTextJahre;
    if (d < 91) {
        einheit = 1;
        textId = kTextTage;
    } else if (d / 30 < 37) {
        einheit = 30;
        textId = kTextMonate;
    }
    font = &schrift;
    const int beschriftung = std::max(1, TextAusdehnung("XXXX/XX").width());
    const int textHoehe = TextAusdehnung("0").height();
    const int plaetze = std::max(1, rahmen.breite / beschriftung - 1);
    // Units per tick, so that the labels find room: 60 days on 880 pixels with labels 70 wide
    // leave 11 places, and 60 / 11 gives a tick every 5 days.
    const int schritt = std::max(1, Runden(double(d) / einheit / plaetze));
    // The ticks stand on the points' own scale (sx pixels a day, from the first exam plus the
    // shift of the boxes), each on the day it names: an exam drawn between two ticks lies
    // between their dates.
    Datum_klasse ende = erstes;
    if (einheit == 30)
        erstes.TageBisMonatsende(ende);
    else if (einheit == 365)
        erstes.TageBisJahresende(ende);
    // Each tick is counted from ende and not from the tick before it. DatumsBeschriftung counts
    // from the same start by the same number of steps, so mark and label name the same date.
    auto tickDatum = [&](int k) {
        Datum_klasse t = ende;
        if (einheit == 1)
            t.TageAddieren(k * schritt);
        else if (einheit == 30)
            t.MonateAddieren(k * schritt);
        else
            t.JahreAddieren(k * schritt);
        return t;
    };
    Pen_class stift(kPenSolid, (Groesse().width() + 800) / 800, 0x000000);
    pen = &stift;
    Linie(QPoint(rahmen.links, rahmen.unten), QPoint(rahmen.rechts, rahmen.unten));
    schrift.SetTextAlign(6);
    schrift.SetTextColor(0x000000);
    const int strich = rahmen.hoehe / 60;
    // With sx from VerlaufRahmenZeichnen and a span that is not negative, the product is about
    // 0.89 of the width, so a scale in days labels every second tick.
    const bool jedeZweite = einheit == 1 && double(d) * sx > 0.85 * rahmen.breite;
    for (int k = 0; k < 10000; ++k) {
        const int x = rahmen.links + verschiebung + Runden(tickDatum(k).Differenz(erstes, 0) * double(sx));
        // The first tick beyond the right edge ends the scale. The name of the unit is written
        // only here, once, centred below the labels.
        if (x > rahmen.rechts) {
            String_class einheitText;
            einheitText.LoadText(textId);
            TextAusgeben(
                QPoint(rahmen.links + rahmen.breite / 2, rahmen.unten + strich + textHoehe + textHoehe / 25),
                einheitText);
            schrift.SetTextAlign(24);
            break;
        }
        Linie(QPoint(x, rahmen.unten), QPoint(x, rahmen.unten + strich));
        if (jedeZweite && k % 2 == 1)
            continue;
        const String_class text = DatumsBeschriftung(einheit, ende, k * schritt);
        TextAusgeben(QPoint(x, rahmen.unten + strich + textHoehe / 50), text);
    }
    pen = nullptr;
    font = nullptr;
}

// Days read "3/14" for date format 1033 and "14-3" otherwise, months "3/07" with a two-digit year,
// and years as the plain number.
String_class VirtuelleFlaeche_klasse::DatumsBeschriftung(int einheit, const Datum_klasse& start, int schritte)
{
    Datum_klasse t = start;
    if (einheit == 1) {
        t.TageAddieren(schritte);
        const int tag = t.Tag(255), monat = t.Monat(255);
        return ProgrammDatumsformat == 1033 ? std::to_string(monat) + "/" + std::to_string(tag)
                                            : std::to_string(tag) + "-" + std::to_string(monat);
    }
    if (einheit == 30) {
        t.MonateAddieren(schritte);
        const int jahr = t.Jahr(3333) % 100;
        return std::to_string(t.Monat(255)) + "/" + (jahr < 10 ? "0" : "") + std::to_string(jahr);
    }
    // For years only the number counts, so the steps are added to it without moving the date.
    return std::to_string(t.Jahr(3333) + schritte);
}
