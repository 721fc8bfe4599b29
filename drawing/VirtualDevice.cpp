/*
 * Draws lines, shapes, text and bitmaps into a 32-bit picture in memory and keeps an 8-bit indexed
 * copy of it in step. Pen, brush and text colours go through Mapped, which picks the nearest entry
 * of the colour table built by Einrichten. Painting happens inside a Block: the outermost one
 * creates the painter and, when it ends, closes it and has WriteBack convert the changed rows,
 * while nested ones only count. A size that cannot be used leaves canvas_ null, so no painter is
 * created and drawing calls paint nothing. Tabbed text is laid out by FieldEdges both for
 * measuring and for painting, so the positions agree.
 */
#include "drawing/VirtualDevice.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/FormTexts.h"

namespace {

// The number holds red in its low byte and blue in the third, the reverse of QRgb: 0x0000FF comes
// out as pure red.
QRgb RgbOf(uint32_t colorref)
{
    return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// The squared distance is enough because results are only compared with each other; the largest, 3
// * 255 * 255 = 195075, fits an int easily.
int Distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// The cosmetic dot pattern: three pixels on, three off.
constexpr int kDotRun = 3;

// The stops of a tab array (element 0 the origin, then rising stops; the first one that does not
// rise ends them).
std::vector<int> StopsOf(const int* tabs, int tabCount)
{
    std::vector<int> stops;
    if (tabs && tabCount > 0)
        for (int i = 0; i + 1 < tabCount && tabs[i] >= 0 && tabs[i + 1] > tabs[i]; ++i)
            stops.push_back(tabs[i + 1]);
    // The stops stay relative to the origin. {10, 50, 90, 90, 120} gives 50 and 90: the second 90
    // does not rise, so the 120 behind it is not reached. A negative origin yields no stops at
    // all.
    return stops;
}

int OriginOf(const int* tabs, int tabCount)
{
    return tabs && tabCount > 0 ? tabs[0] : 0;
}

}  // namespace

VirtualDevice_class::VirtualDevice_class(Palette_class* palette, QObject* owner, int16_t bitsPerPixel)
    : owner_(owner)
{
    Einrichten(palette, bitsPerPixel);
}

VirtualDevice_class::VirtualDevice_class(Palette_class* palette, int16_t bitsPerPixel)
{
    Einrichten(palette, bitsPerPixel);
}

VirtualDevice_class::~VirtualDevice_class()
{
    // A QPainter has to be gone before the image it paints on, so it is released here and does not
    // depend on the order in which the members are destroyed.
    painter_.reset();
}

int VirtualDevice_class::Einrichten(Palette_class* palette, int16_t bitsPerPixel)
{
    // An existing picture means the device is already set up; a second call leaves palette, depth
    // and contents as they are and still reports success.
    if (!canvas_.isNull())
        return 1;
    pen = nullptr;
    brush = nullptr;
    font = nullptr;
    if (palette)
        palette_ = palette;
    devicePalette_ = palette_;
    width_ = height_ = 8;
    textColor = 0x000000;
    fillColor = backgroundColor = 0xFFFFFF;

    // Memory contexts here are true colour: the depth is the request when it is below that,
    // capped at 8 bits.
    int bits = 32;
    if (bitsPerPixel >= 1 && bitsPerPixel < bits)
        bits = bitsPerPixel;
    // A request of 1 gives 2 table entries and 4 gives 16; 24, 0 or a negative value all end at 8
    // bits with 256 entries.
    bits_ = std::min(bits, 8);
    const int count = 1 << bits_;
    table_.assign(count, qRgb(0, 0, 0));
    colorsUsed_ = 0;
    // Without a palette, or with only two entries, the table is black followed by white. At 8 bits
    // the entries from 2 on are white as well, but colorsUsed_ stays 2 so that the colour searches
    // ignore them.
    if (count <= 2 || !palette_) {
        for (int i = 0; i < count; ++i)
            table_[i] = i == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        colorsUsed_ = 2;
    }
    if (count > 2 && palette_) {
        // Palette colours fill the front of the table and black pads the rest. The searches rely
        // on the used entries being exactly the first colorsUsed_ ones, so that padding is not
        // offered as a match.
        colorsUsed_ = 0;
        for (int i = 0; i < count; ++i) {
            if (i < palette_->Count()) {
                const Palette_class::Entry e = palette_->GetEntry(i);
                table_[i] = qRgb(e.red, e.green, e.blue);
                ++colorsUsed_;
            } else {
                table_[i] = qRgb(0, 0, 0);
            }
        }
    }
    // The cached answers of Mapped belong to the previous table and must go before MakePicture
    // asks for the fill colour.
    mapped_.clear();
    MakePicture();
    return 1;
}

void VirtualDevice_class::MakePicture()
{
    // The painter must let go of canvas_ before the image is replaced. The copies are dropped too,
    // so that WriteBack cannot take rows of the former picture for unchanged ones.
    painter_.reset();
    canvas_ = QImage();
    sectionImage_ = QImage();
    copied_ = QImage();
    copiedValid_ = false;
    // The product is formed in 64 bits so that two large sides cannot overflow before the
    // comparison. A rejected size leaves canvas_ null while width_ and height_ keep the requested
    // values.
    if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide ||
        int64_t(width_) * height_ > kMaxPixels)
        return;
    canvas_ = QImage(width_, height_, QImage::Format_RGB32);
    if (canvas_.isNull())
        return;
    canvas_.setDotsPerMeterX(12000);
    canvas_.setDotsPerMeterY(12000);
    canvas_.fill(Mapped(fillColor));
    // Converting at once gives the indexed image its contents even if nothing is ever drawn.
    WriteBack();
}

QRgb VirtualDevice_class::Mapped(uint32_t colorref) const
{
    // The top byte is masked off, so numbers differing only there share one cache entry. The cache
    // is filled from this const method and is valid only as long as table_ and colorsUsed_ stay
    // the same.
    const auto found = mapped_.find(colorref & 0xFFFFFF);
    if (found != mapped_.end())
        return found->second;
    const QRgb wanted = RgbOf(colorref);
    QRgb best = table_.empty() ? wanted : table_[0];
    int bestDistance = Distance(wanted, best);
    // The strict comparison below lets the lower index win a tie. With a black and white table
    // 0x808080 becomes white: its distance to black is 3 * 128 * 128 = 49152, to white 3 * 127 *
    // 127 = 48387.
    for (int i = 1; i < colorsUsed_ && i < int(table_.size()); ++i) {
        const int d = Distance(wanted, table_[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = table_[i];
        }
    }
    mapped_.emplace(colorref & 0xFFFFFF, best);
    return best;
}

void VirtualDevice_class::WriteBack()
{
    if (canvas_.isNull()) {
        sectionImage_ = QImage();
        return;
    }
    if (sectionImage_.size() != canvas_.size() || sectionImage_.format() != QImage::Format_Indexed8) {
        // A new indexed image has undefined rows, so every row has to be written, even those whose
        // source did not change.
        copiedValid_ = false;
        sectionImage_ = QImage(canvas_.size(), QImage::Format_Indexed8);
        sectionImage_.setDotsPerMeterX(12000);
        sectionImage_.setDotsPerMeterY(12000);
    }
    QList<QRgb> table(table_.begin(), table_.end());
    sectionImage_.setColorTable(table);
    std::unordered_map<QRgb, uint8_t> index;
    // Running backwards makes the lowest index win when the table holds a colour twice, because it
    // is stored last; this agrees with the tie rule of the nearest-colour search. The alpha byte
    // is forced on since Format_RGB32 does not use it and pixels may differ there.
    for (int i = int(table_.size()) - 1; i >= 0; --i)
        if (i < colorsUsed_)
            index[table_[i] | 0xFF000000u] = uint8_t(i);
    // Only the rows that changed since the last copy are converted (a drawing block touches a
    // few rows of a page), and a row like the one above it is copied whole: the per-pixel work
    // stays with the rows that hold something new.
    const int breite = canvas_.width();
    const size_t zeilenBytes = size_t(breite) * sizeof(QRgb);
    // With another table the same pixel may need another index, so a changed table or used count
    // discards the row comparison just as a changed size does.
    if (copied_.size() != canvas_.size() || copied_.format() != canvas_.format() || tableCopied_ != table_ ||
        colorsCopied_ != colorsUsed_) {
        copied_ = QImage(canvas_.size(), canvas_.format());
        tableCopied_ = table_;
        colorsCopied_ = colorsUsed_;
        copiedValid_ = false;
    }
    QRgb lastColour = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    for (int y = 0; y < canvas_.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(canvas_.constScanLine(y));
        uchar* kopie = copied_.scanLine(y);
        if (copiedValid_ && std::memcmp(in, kopie, zeilenBytes) == 0)
            continue;
        uchar* out = sectionImage_.scanLine(y);
        // The indexed row above is already correct here, whether it was converted in this pass or
        // skipped as unchanged, so its bytes can be taken over.
        if (y > 0 && std::memcmp(in, canvas_.constScanLine(y - 1), zeilenBytes) == 0) {
            std::memcpy(out, sectionImage_.constScanLine(y - 1), size_t(breite));
            std::memcpy(kopie, in, zeilenBytes);
            continue;
        }
        for (int x = 0; x < breite; ++x) {
            const QRgb c = in[x] | 0xFF000000u;
            // Neighbouring pixels mostly share a colour; remembering the last answer, also across
            // rows, spares a hash lookup for each pixel of a run.
            if (!haveLast || c != lastColour) {
                auto at = index.find(c);
                if (at == index.end()) {
                    // A colour from a bitmap: the nearest table entry.
                    uint8_t best = 0;
                    int bestDistance = Distance(c, table_[0]);
                    for (int i = 1; i < colorsUsed_; ++i) {
                        const int d = Distance(c, table_[i]);
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = uint8_t(i);
                        }
                    }
                    // The nearest entry is remembered under the foreign colour, so the table is
                    // searched once per such colour in a pass and not once per pixel.
                    at = index.emplace(c, best).first;
                }
                lastColour = c;
                lastIndex = at->second;
                haveLast = true;
            }
            out[x] = lastIndex;
        }
        std::memcpy(kopie, in, zeilenBytes);
    }
    copiedValid_ = true;
}

void VirtualDevice_class::Open()
{
    // The count goes up before the canvas is tested, so Open and Close stay balanced without a
    // picture too. Callers therefore have to check painter_ and not the depth.
    if (depth_++ > 0 || canvas_.isNull())
        return;
    painter_ = std::make_unique<QPainter>(&canvas_);
    // Smoothing would blend edge pixels into colours outside the table, which WriteBack would then
    // have to force onto the nearest entries.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
}

void VirtualDevice_class::Close()
{
    // Only the outermost Close goes on to the conversion, so wrapping many drawing calls in one
    // Block costs a single WriteBack.
    if (--depth_ > 0)
        return;
    depth_ = 0;
    if (painter_) {
        // Painting must be finished before WriteBack reads the pixels of canvas_.
        painter_->end();
        painter_.reset();
        WriteBack();
    }
}

// Tying Open and Close to a scope keeps the count right on the early returns in the drawing
// methods.
VirtualDevice_class::Block::Block(VirtualDevice_class& device) : device_(device)
{
    device_.Open();
}
VirtualDevice_class::Block::~Block()
{
    device_.Close();
}

int VirtualDevice_class::GroesseSetzen(QSize size)
{
    if (depth_ > 0)
        return 0;  // never resized while a block draws into it
    const int w = std::max(0, size.width());
    const int h = std::max(0, size.height());
    // For an unchanged size the picture is kept and only cleared; any other size builds a new one,
    // so the old contents are lost either way.
    if (w == width_ && h == height_ && !canvas_.isNull()) {
        Block block(*this);
        HintergrundFuellen();
        return 1;
    }
    width_ = w;
    height_ = h;
    MakePicture();
    // 0 by 0 counts as a successful request for no picture. 0 by 5, or a size over the limits,
    // returns 0.
    if ((w > 0 || h > 0) && canvas_.isNull())
        return 0;
    return 1;
}

void VirtualDevice_class::HintergrundFuellen()
{
    if (canvas_.isNull())
        return;
    Block block(*this);
    // With one bit per pixel the background is white whatever fillColor says.
    const QRgb colour = bits_ == 1 ? qRgb(255, 255, 255) : Mapped(fillColor);
    painter_->fillRect(QRect(0, 0, width_, height_), QColor(colour));
}

void VirtualDevice_class::SetPixel(int x, int y, QRgb colour)
{
    // The test uses width_ and height_, which keep their values even when no picture could be
    // made. PenLine returns without a painter before it gets here, and that protects the scanLine
    // call.
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        reinterpret_cast<QRgb*>(canvas_.scanLine(y))[x] = colour;
}

// A one-pixel line that leaves out its end point (Bresenham), dotted on request with the gaps
// in the background colour.
void VirtualDevice_class::ThinLine(QPoint a, QPoint b, QRgb colour, bool dotted, QRgb gap, int& phase)
{
    // The raster painter draws straight into the canvas, so pixels can be set beside it.
    int x0 = a.x(), y0 = a.y();
    const int x1 = b.x(), y1 = b.y();
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // dy is held negative, so err carries both directions at once. From (0,0) to (3,1) err starts
    // at 2 and the pixels set are (0,0), (1,0) and (2,1); the end point (3,1) is left to the
    // following segment.
    int err = dx + dy;
    // Bound the walk by the length so that far-off coordinates cannot run long.
    int64_t steps = std::max<int64_t>(dx, -int64_t(dy));
    const int64_t limit = int64_t(width_ + height_) * 4 + 8;
    while ((x0 != x1 || y0 != y1) && steps-- > 0) {
        // With runs of three, phases 0 to 2 paint the line colour, 3 to 5 the gap colour, and 6
        // starts over. The phase also advances for pixels outside the picture, so clipping does
        // not shift the pattern.
        const bool on = !dotted || (phase / kDotRun) % 2 == 0;
        SetPixel(x0, y0, on ? colour : gap);
        ++phase;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
        // Skip the part outside the picture quickly when the line is huge.
        if (steps > limit && (x0 < -limit || y0 < -limit || x0 > limit || y0 > limit))
            break;
    }
}

void VirtualDevice_class::PenLine(QPoint a, QPoint b, int& phase)
{
    // The origin is added here, so callers pass points without it, or set it to zero first as
    // RechteckZeichnen does.
    a += origin;
    b += origin;
    // Without a pen the line is solid, black and one pixel wide.
    uint32_t style = kPenSolid, colour = 0;
    int width = 1;
    if (pen) {
        style = pen->Logical().style;
        colour = pen->Logical().color;
        width = std::max(1, pen->Logical().width.x());
    }
    if (style == kPenNull || !painter_)
        return;
    if (width <= 1) {
        // Thin lines are set pixel by pixel so that the end point stays out and the dots continue
        // through phase. Wide lines go to the painter, leave phase alone and, when dotted, begin
        // the pattern anew with each segment.
        ThinLine(a, b, Mapped(colour), style == kPenDot, Mapped(backgroundColor), phase);
        return;
    }
    QPen qpen(QColor(Mapped(colour)), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (style == kPenDot) {
        // Dotted as asked, also when wider than one pixel: dots and gaps of the pen's width.
        qpen.setCapStyle(Qt::FlatCap);
        qpen.setDashPattern({1.0, 1.0});
    }
    painter_->setPen(qpen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawLine(a, b);
}

void VirtualDevice_class::Linie(QPoint from, QPoint to)
{
    Block block(*this);
    int phase = 0;
    PenLine(from, to, phase);
    // The position is stored without the origin and moves even when nothing could be painted.
    position_ = to;
}

void VirtualDevice_class::Polylinie(int16_t count, const QPoint* points)
{
    if (count < 2 || !points)
        return;
    Block block(*this);
    // One phase runs through all segments, so the dots do not restart at the corners. A thin pen
    // leaves out the very last point, while each inner corner is set by the segment that starts
    // there.
    int phase = 0;
    for (int i = 1; i < count; ++i)
        PenLine(points[i - 1], points[i], phase);
}

QBrush VirtualDevice_class::FillBrush() const
{
    if (!brush)
        return Qt::NoBrush;
    const QBrush& b = brush->QtBrush();
    if (b.style() == Qt::TexturePattern) {
        // A monochrome pattern: 1-bits in the background colour, 0-bits in the text colour.
        const QImage tile = b.textureImage();
        // The tile is coloured afresh on each call, so a change of textColor or backgroundColor
        // shows in the next fill. Other textures are passed on with their own colours.
        if (!tile.isNull() && (tile.depth() == 1 || tile.colorCount() == 2)) {
            QImage coloured(tile.size(), QImage::Format_RGB32);
            const QRgb one = Mapped(backgroundColor), zero = Mapped(textColor);
            for (int y = 0; y < tile.height(); ++y)
                for (int x = 0; x < tile.width(); ++x)
                    coloured.setPixel(x, y, tile.pixelIndex(x, y) ? one : zero);
            return QBrush(coloured);
        }
        return b;
    }
    if (b.style() == Qt::NoBrush)
        return b;
    return QBrush(QColor(Mapped(RgbOfColor(b.color()))));
}

void VirtualDevice_class::PolygonFuellen(int16_t count, const QPoint* points)
{
    if (count < 1 || !points)
        return;
    Block block(*this);
    if (!painter_)
        return;
    // The painter is not shifted, so the fill needs points that include the origin; PenLine below
    // adds it itself and gets the raw ones.
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << points[i] + origin;
    const QBrush fill = FillBrush();
    if (fill.style() != Qt::NoBrush && count >= 3) {
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(fill);
        painter_->drawPolygon(polygon, Qt::WindingFill);
    }
    // The fill closes itself from the last point to the first, but the outline does not: a closed
    // border needs the first point repeated at the end. The outline comes second so that the fill
    // does not cover it.
    int phase = 0;
    for (int i = 1; i < count; ++i)
        PenLine(points[i - 1], points[i], phase);
}

void VirtualDevice_class::RechteckFuellen(QRect r)
{
    Block block(*this);
    if (!painter_)
        return;
    const QBrush fill = FillBrush();
    if (fill.style() == Qt::NoBrush)
        return;
    const QRect area(QPoint(r.left(), r.top()) + origin, QSize(r.width(), r.height()));
    painter_->fillRect(area, fill);
}

// Rectangles come as (left, top, right, bottom) in a QRect built with QRect(QPoint, QPoint):
// the right and bottom values are the exclusive edges.
void VirtualDevice_class::RechteckZeichnen(QRect r)
{
    Block block(*this);
    if (!painter_)
        return;
    const QRect area(QPoint(r.left(), r.top()) + origin, QSize(r.width(), r.height()));
    const QBrush fill = FillBrush();
    // With corners (0,0) and (10,10) width() is 11, so the fill covers pixels 0 to 9 and the
    // border runs along 0 and 10. The border overlaps the fill at the left and top and adjoins it
    // at the right and bottom.
    if (fill.style() != Qt::NoBrush)
        painter_->fillRect(area.adjusted(0, 0, -1, -1), fill);
    const QPoint tl = area.topLeft(), br = area.topLeft() + QPoint(area.width() - 1, area.height() - 1);
    const QPoint corners[5] = {tl, QPoint(br.x(), tl.y()), br, QPoint(tl.x(), br.y()), tl};
    // The corners already contain the origin and PenLine would add it again, so it is zero during
    // the loop. Nothing may return before it is restored.
    const QPoint saved = origin;
    origin = QPoint();
    int phase = 0;
    for (int i = 1; i < 5; ++i)
        PenLine(corners[i - 1], corners[i] + (i == 4 ? QPoint() : QPoint()), phase);
    origin = saved;
}

void VirtualDevice_class::KreisZeichnen(QRect r)
{
    Block block(*this);
    if (!painter_)
        return;
    // An outlined ellipse reaches one pixel past its rectangle at the right and bottom, so the
    // size is one less: an r of width 11 gives 10 here and the outline spans 11 pixels.
    const QRect area(QPoint(r.left(), r.top()) + origin, QSize(r.width() - 1, r.height() - 1));
    if (area.width() < 0 || area.height() < 0)
        return;
    painter_->setBrush(FillBrush());
    uint32_t style = kPenSolid, colour = 0;
    int width = 1;
    if (pen) {
        style = pen->Logical().style;
        colour = pen->Logical().color;
        width = std::max(1, pen->Logical().width.x());
    }
    if (style == kPenNull) {
        painter_->setPen(Qt::NoPen);
    } else {
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transformation. Unlike in
        // ThinLine, the gaps of a dotted outline leave what lies beneath visible.
        QPen qpen(QColor(Mapped(colour)), width <= 1 ? 0 : width);
        if (style == kPenDot)
            qpen.setDashPattern({double(kDotRun), double(kDotRun)});
        painter_->setPen(qpen);
    }
    painter_->drawEllipse(area);
}

QFont VirtualDevice_class::PaintFont() const
{
    // Measuring and painting both take their font from here; a setting changed in only one of them
    // would make computed widths miss the drawn text. Without a font it is Arial at 16 pixels.
    QFont f = font ? font->QtFont() : FontOfFace("Arial");
    if (!font)
        f.setPixelSize(16);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QSize VirtualDevice_class::TextAusdehnung(const String_class& text) const
{
    const QFontMetrics metrics(PaintFont());
    // The text is measured as a single line: line breaks do not add height and tab stops are not
    // applied.
    return QSize(metrics.horizontalAdvance(WindowText(text)), metrics.height());
}

void VirtualDevice_class::PlainText(QPainter& painter, QPoint at, const QString& text, uint32_t align)
{
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(text);
    int x = 0, y = 0;
    // Bits 2 and 4 of align choose the horizontal placing, 8 and 16 the vertical. Since drawText
    // wants the baseline, top alignment moves down by the ascent and bottom alignment up by the
    // descent. A centred text 40 wide gets x = -20.
    if ((align & 6) == kTaCenter)
        x = -width / 2;
    else if ((align & 6) == kTaRight)
        x = -width;
    if ((align & 24) == kTaBaseline)
        y = 0;
    else if ((align & 24) == kTaBottom)
        y = -metrics.descent();
    else
        y = metrics.ascent();
    const int escapement = font ? font->Logical().escapement : 0;
    painter.save();
    // Moving to the reference point first makes the text turn about that point. The escapement is
    // in tenths of a degree counterclockwise while rotate runs clockwise, so 900 becomes -90 and
    // the text reads upwards.
    painter.translate(at);
    if (escapement != 0)
        painter.rotate(-escapement / 10.0);
    painter.drawText(QPoint(x, y), text);
    painter.restore();
    // The reported box has the origin taken off again and describes the text as if it were not
    // rotated.
    TextGezeichnet(
        QRect(at.x() + x - origin.x(), at.y() + y - metrics.ascent() - origin.y(), width, metrics.height()),
        text, painter.font());
}

void VirtualDevice_class::TextAusgeben(QPoint at, const String_class& text)
{
    Block block(*this);
    if (!painter_ || text.empty())
        return;
    const uint32_t colour = font ? font->TextColor() : textColor;
    painter_->setFont(PaintFont());
    painter_->setPen(QColor(Mapped(colour)));
    PlainText(*painter_, at + origin, WindowText(text), font ? font->TextAlign() : 0);
}

std::vector<int> VirtualDevice_class::FieldEdges(const QFontMetrics& metrics, const QStringList& fields,
                                                 int x, const std::vector<int>& stops, int tabOrigin)
{
    // Without stops a tab advances to the next multiple of eight average characters.
    const int defaultStep = std::max(1, metrics.averageCharWidth() * 8);
    std::vector<int> edges;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            // Stops are compared relative to the tab origin, and a field ending exactly on a stop
            // goes to the next. With x and origin 10, a stop at 50 and a first field 30 wide, rel
            // is 30 and the second field starts at 60. If that is 25 wide, rel is 75, past the
            // stop; a default step of 48 gives 96 and the third starts at 106.
            const int rel = x - tabOrigin;
            int next = -1;
            for (int s : stops)
                if (s > rel) {
                    next = s;
                    break;
                }
            if (next < 0)
                next = (rel / defaultStep + 1) * defaultStep;
            x = tabOrigin + next;
        }
        edges.push_back(x);
        x += metrics.horizontalAdvance(fields[i]);
    }
    return edges;
}

void VirtualDevice_class::TabbedText(QPainter& painter, QPoint at, const QString& text, uint32_t align,
                                     const std::vector<int>& stops, int tabOrigin, int right)
{
    // The right limit applies to left-aligned text only; for other alignments it is ignored.
    const bool limited = right != kNoRightEdge && (align & 6) == kTaLeft;
    if (!text.contains(QLatin1Char('\t')) && !limited) {
        PlainText(painter, at, text, align);
        return;
    }
    const QFontMetrics metrics(painter.font());
    const QStringList fields = text.split(QLatin1Char('\t'));
    const std::vector<int> edges = FieldEdges(metrics, fields, at.x(), stops, tabOrigin);
    for (int i = 0; i < fields.size(); ++i) {
        QString field = fields[i];
        if (limited) {
            // Cut at the right edge with an ellipsis; a field beginning beyond it is left out.
            if (edges[i] >= right)
                break;
            if (edges[i] + metrics.horizontalAdvance(field) > right)
                field = metrics.elidedText(field, Qt::ElideRight, right - edges[i]);
        }
        // Each edge is already the left side of its field, so the horizontal bits are cleared; the
        // vertical ones still apply.
        PlainText(painter, QPoint(edges[i], at.y()), field, align & ~uint32_t(6));
    }
}

void VirtualDevice_class::TextZeilenAusgeben(QPoint at, const String_class& text, const int* tabs,
                                             int tabCount, int right)
{
    Block block(*this);
    if (!painter_)
        return;
    const uint32_t colour = font ? font->TextColor() : textColor;
    painter_->setFont(PaintFont());
    painter_->setPen(QColor(Mapped(colour)));
    const QString all = WindowText(text);
    const QFontMetrics metrics(painter_->font());
    const int h = metrics.height();
    const std::vector<int> stops = StopsOf(tabs, tabCount);
    const int tabOrigin = OriginOf(tabs, tabCount);
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Each line sits an eighth of the line height lower: with a height of 16 the lines are at
        // 2, 18 and 34 below at.y().
        const QPoint p(at.x(), at.y() + i * h + h / 8);
        // The painter works with the origin included, so tab origin and right edge are shifted
        // along with the point. kNoRightEdge is a marker and must stay unshifted, or TabbedText
        // would take it for a real limit.
        TabbedText(*painter_, p + origin, lines[i], font ? font->TextAlign() : 0, stops,
                   tabOrigin + origin.x(), right == kNoRightEdge ? kNoRightEdge : right + origin.x());
    }
}

std::vector<std::pair<QPoint, QString>> VirtualDevice_class::TextZeilenFelder(QPoint at,
                                                                              const String_class& text,
                                                                              const int* tabs,
                                                                              int tabCount) const
{
    // This repeats the layout of TextZeilenAusgeben without painting, in coordinates without the
    // origin and without cutting at a right edge. A change to line height, the h / 8 offset or the
    // tabs has to be made in both.
    const QFontMetrics metrics(PaintFont());
    const int h = metrics.height();
    const std::vector<int> stops = StopsOf(tabs, tabCount);
    const int tabOrigin = OriginOf(tabs, tabCount);
    std::vector<std::pair<QPoint, QString>> result;
    const QStringList lines = WindowText(text).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        const std::vector<int> edges = FieldEdges(metrics, fields, at.x(), stops, tabOrigin);
        for (int k = 0; k < fields.size(); ++k)
            result.emplace_back(QPoint(edges[std::size_t(k)], at.y() + i * h + h / 8), fields[k]);
    }
    return result;
}

int VirtualDevice_class::TextZeilenEnde(int x, const String_class& text, const int* tabs, int tabCount) const
{
    const QFontMetrics metrics(PaintFont());
    const std::vector<int> stops = StopsOf(tabs, tabCount);
    const int tabOrigin = OriginOf(tabs, tabCount);
    int end = x;
    for (const QString& line : WindowText(text).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        const std::vector<int> edges = FieldEdges(metrics, fields, x, stops, tabOrigin);
        // split returns at least one field even for an empty line, so back() is valid. As end
        // starts at x, an empty text ends where it begins.
        end = std::max(end, edges.back() + metrics.horizontalAdvance(fields.back()));
    }
    return end;
}

std::vector<int> VirtualDevice_class::TabsAusrichten(int x, const String_class& text, const int* tabs,
                                                     int tabCount, int gap) const
{
    std::vector<int> stops = StopsOf(tabs, tabCount);
    const int tabOrigin = OriginOf(tabs, tabCount);
    const QFontMetrics metrics(PaintFont());
    std::vector<QStringList> rows;
    for (const QString& line : WindowText(text).split(QLatin1Char('\n')))
        rows.push_back(line.split(QLatin1Char('\t')));
    // Stop by stop from the left: the fields before stop j already stand at their own stops. A
    // field reaching the stop it stands before (so that the tab would skip to the next one) moves
    // the stop to where the widest such field ends plus the gap.
    for (std::size_t j = 0; j < stops.size(); ++j) {
        // If no field stands before this stop, the minimum stays and fails the comparison below,
        // so it does not enter the shift arithmetic.
        int widest = std::numeric_limits<int>::min();
        for (const QStringList& fields : rows) {
            // Only a field followed by a tab can push a stop, so the last field of a row is
            // skipped, and empty fields are too.
            if (fields.size() <= qsizetype(j) + 1 || fields[qsizetype(j)].isEmpty())
                continue;
            const std::vector<int> edges = FieldEdges(metrics, fields, x, stops, tabOrigin);
            widest = std::max(widest, edges[j] + metrics.horizontalAdvance(fields[qsizetype(j)]) - tabOrigin);
        }
        if (widest >= stops[j]) {
            // With stops 50 and 100, a first field 60 wide and a gap of 8, the shift is 18 and the
            // stops become 68 and 118; later stops move along so that they keep rising. The gap
            // must be at least 1, because a field ending exactly on its stop would still skip it.
            const int shift = widest + gap - stops[j];
            for (std::size_t k = j; k < stops.size(); ++k)
                stops[k] += shift;
        }
    }
    // The origin goes in front again, so the result has the same form as the tabs array passed in
    // and can be handed to the other text methods.
    std::vector<int> widened{tabOrigin};
    widened.insert(widened.end(), stops.begin(), stops.end());
    return widened;
}

void VirtualDevice_class::BitmapZeichnen(QPoint at, const Bitmap_class& bitmap, float zoom)
{
    const QImage& image = bitmap.Image();
    if (image.isNull())
        return;
    // Fractions are cut off: 15 pixels at a zoom of 1.5 become 22. A zoom of zero or below leaves
    // no size and nothing is drawn.
    const int w = static_cast<int>(image.width() * zoom);
    const int h = static_cast<int>(image.height() * zoom);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return;
    Block block(*this);
    if (!painter_)
        return;
    // The image keeps its own colours on the canvas; WriteBack finds the nearest table entries for
    // them.
    painter_->drawImage(QRect(at + origin, QSize(w, h)), image.convertToFormat(QImage::Format_RGB32));
}

void VirtualDevice_class::DeviceEinblenden(int x, int y, const VirtualDevice_class& other, int copy)
{
    // A device is not drawn into itself, since its canvas would be source and target of the same
    // painter.
    if (other.canvas_.isNull() || &other == this)
        return;
    Block block(*this);
    if (!painter_)
        return;
    // The painter may belong to an outer Block, so the changed composition mode must not outlast
    // this call.
    painter_->save();
    // A non-zero copy replaces the target pixels. Otherwise both are combined bit by bit with AND:
    // white in the source leaves the target as it is, black turns it black.
    painter_->setCompositionMode(copy ? QPainter::CompositionMode_Source
                                      : QPainter::RasterOp_SourceAndDestination);
    // x and y count from the corner of the canvas; the origin is not added here.
    painter_->drawImage(QPoint(x, y), other.canvas_);
    painter_->restore();
}
