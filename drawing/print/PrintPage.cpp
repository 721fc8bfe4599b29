/*
 * Holds the page as palette indices and only ever darkens it, so that whatever is white in a
 * picture leaves the page unchanged. Text goes the same way as pictures: TextAusgeben draws it on
 * a small white picture, hands that to Einblenden and then records the line with its font, so that
 * it can later be laid over the print as text. Einblenden computes in true colour and maps each
 * result back to the nearest of the 16 colours.
 */
#include "drawing/print/PrintPage.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "ui/DrawingObjects.h"
#include "ui/FormTexts.h"

// Built once, on the first call. Entries the program palette does not supply stay white, except
// entry 0, which is black from the start.
const QVector<QRgb>& PrintPage_class::Farbtabelle()
{
    static const QVector<QRgb> tabelle = [] {
        QVector<QRgb> farben(16, qRgb(255, 255, 255));
        farben[0] = qRgb(0, 0, 0);
        const std::unique_ptr<Palette_class> palette = Palette_class::CreateProgramPalette();
        for (int i = 0; palette && i < 16 && i < palette->Count(); ++i) {
            const Palette_class::Entry e = palette->GetEntry(i);
            farben[i] = qRgb(e.red, e.green, e.blue);
        }
        return farben;
    }();
    return tabelle;
}

PrintPage_class::PrintPage_class(QSize groesse)
{
    // A size of zero or less becomes one pixel, since a QImage of empty size would be null.
    const QSize g(std::max(groesse.width(), 1), std::max(groesse.height(), 1));
    sectionImage_ = QImage(g, QImage::Format_Indexed8);
    sectionImage_.setColorTable(Farbtabelle());
    sectionImage_.fill(Farbtabelle().size() - 1);
}

PrintPage_class::~PrintPage_class() = default;

namespace {

// Takes the smallest squared distance in red, green and blue. On a tie the lower index wins,
// because only a smaller distance replaces the best one.
int NaechsteFarbe(QRgb farbe)
{
    const auto& tabelle = PrintPage_class::Farbtabelle();
    int beste = 0;
    int besterAbstand = INT32_MAX;
    for (int i = 0; i < tabelle.size(); ++i) {
        const int dr = qRed(farbe) - qRed(tabelle[i]);
        const int dg = qGreen(farbe) - qGreen(tabelle[i]);
        const int db = qBlue(farbe) - qBlue(tabelle[i]);
        const int abstand = dr * dr + dg * dg + db * db;
        if (abstand < besterAbstand) {
            besterAbstand = abstand;
            beste = i;
        }
    }
    return beste;
}

}  // namespace

void PrintPage_class::Einblenden(int x, int y, const QImage& bild)
{
    if (bild.isNull() || sectionImage_.isNull())
        return;
    const QImage quelle = bild.convertToFormat(QImage::Format_RGB32);
    const auto& tabelle = Farbtabelle();
    std::unordered_map<QRgb, uchar> naechste;
    // The bounds in 64 bits: a corner far off the page (any int) leaves nothing to copy.
    const int64_t qx = x, qy = y;
    // The part of the picture that lies on the page, in picture coordinates. With x = -30, a
    // picture 100 wide and a page 50 wide, x0 is 30 and x1 is 80: columns 30 to 79 land on page
    // columns 0 to 49. With x = 60 both are 0 and nothing is copied.
    const int x0 = static_cast<int>(std::clamp<int64_t>(-qx, 0, quelle.width()));
    const int y0 = static_cast<int>(std::clamp<int64_t>(-qy, 0, quelle.height()));
    const int x1 = static_cast<int>(std::clamp<int64_t>(sectionImage_.width() - qx, 0, quelle.width()));
    const int y1 = static_cast<int>(std::clamp<int64_t>(sectionImage_.height() - qy, 0, quelle.height()));
    for (int sy = y0; sy < y1; ++sy) {
        const auto* q = reinterpret_cast<const QRgb*>(quelle.constScanLine(sy));
        uchar* z = sectionImage_.scanLine(sy + y);
        for (int sx = x0; sx < x1; ++sx) {
            const QRgb s = q[sx] | 0xFF000000u;
            if (s == 0xFFFFFFFFu)
                continue;
            // Yellow on the page (FFFF00) and cyan in the picture (00FFFF) give green (00FF00),
            // which then goes to the nearest table entry.
            const QRgb und = (tabelle[z[sx + x] & 15] & s) | 0xFF000000u;
            auto it = naechste.find(und);
            if (it == naechste.end())
                it = naechste.emplace(und, static_cast<uchar>(NaechsteFarbe(und))).first;
            z[sx + x] = it->second;
        }
    }
}

void PrintPage_class::TextAusgeben(QPoint at, const String_class& text)
{
    if (text.empty() || sectionImage_.isNull())
        return;
    QFont schrift = AktuelleSchrift ? AktuelleSchrift->QtFont() : FontOfFace("Arial");
    if (!AktuelleSchrift)
        schrift.setPixelSize(16);
    // Smoothed edges would have in-between shades, which the mapping to 16 colours would turn into
    // stray pixels.
    schrift.setStyleStrategy(QFont::NoAntialias);
    const QString zeile = WindowText(text);
    const QFontMetrics masse(schrift);
    const QSize groesse(std::min(masse.horizontalAdvance(zeile) + 1, sectionImage_.width()),
                        std::min(masse.height(), sectionImage_.height()));
    if (groesse.isEmpty())
        return;
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(Qt::white);
    {
        // The block ends the painter before the picture is read.
        QPainter maler(&bild);
        maler.setFont(schrift);
        maler.setPen(ColorOfRgb(AktuelleSchrift ? AktuelleSchrift->TextColor() : 0));
        // drawText takes the baseline, so the ascent puts the top of the line at row 0.
        maler.drawText(QPoint(0, masse.ascent()), zeile);
    }
    Einblenden(at.x(), at.y(), bild);
    texte_.push_back({at, zeile, schrift});
}

void PrintPage_class::TextVermerken(QPoint at, const QString& text, const QFont& schrift)
{
    if (!text.trimmed().isEmpty())
        texte_.push_back({at, text, schrift});
}
