#pragma once
// The off-screen device under everything the program draws for screen and paper.
//
// The picture is a palette-indexed image (1 to 8 bits per pixel worth of colours, the colour
// table taken from the program palette) that windows show and the printer copies. Drawing
// happens on a true-colour canvas behind it: every colour a pen, brush or text asks for is first
// mapped to the nearest colour of the table, nothing is antialiased, and at the end of each
// drawing block the canvas is written back into the indexed image, so both always hold the same
// picture.
//
// The device keeps the classic device-context rules so that the drawing routines read like the
// rules they follow: rectangles and ellipses leave out their right and bottom edge, a line of
// width 1 leaves out its last pixel, polygon outlines are not closed, a text is placed by its
// alignment flags (TA_*), a monochrome pattern brush paints its 1-bits in the background colour
// and its 0-bits in the text colour, and dotted pens fill their gaps with the background colour.
//
// A drawing block (Block) is opened around every primitive; blocks nest, so a caller that
// draws many primitives opens one around all of them and the canvas is written back once.
//
// The device does not own its pen, brush, font or palette: the caller sets the pointer before
// a primitive and usually resets it to null afterwards. GUI thread only (the printer's thread
// uses the page devices it owns).
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/StringClass.h"
#include "ui/DrawingObjects.h"
#include "ui/VirtualDeviceView.h"

class QFontMetrics;
class QObject;

// Text alignment flags.
enum : uint32_t {
    kTaLeft = 0,
    kTaRight = 2,
    kTaCenter = 6,
    kTaTop = 0,
    kTaBottom = 8,
    kTaBaseline = 24,
};

class VirtualDevice_class : public VirtualDeviceView_class {
public:
    // The largest side and area a device accepts; a larger size makes no picture (as a failed
    // bitmap does) instead of an allocation the machine cannot give.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(8192) * 8192;

    // Screen device: drawn for `owner` (may be null). Printer and page devices: no owner.
    // Bits per pixel: 1..8 asks for that depth, anything else the screen's (capped at 8).
    VirtualDevice_class(Palette_class* palette, QObject* owner, int16_t bitsPerPixel);
    VirtualDevice_class(Palette_class* palette, int16_t bitsPerPixel);
    virtual ~VirtualDevice_class();
    VirtualDevice_class(const VirtualDevice_class&) = delete;
    VirtualDevice_class& operator=(const VirtualDevice_class&) = delete;

    // Set-up: colour table, header, an 8 x 8 picture. Does nothing once a picture exists.
    int Einrichten(Palette_class* palette, int16_t bitsPerPixel);

    // Resizes and clears to the fill colour. 1, or 0 when the size is not empty and no picture
    // could be made. Logical units are pixels.
    int GroesseSetzen(QSize size);
    int GroesseSetzenLogisch(QSize size) { return GroesseSetzen(size); }
    QSize Groesse() const { return QSize(width_, height_); }
    QSize ZeichnenVorbereiten() const { return Groesse(); }

    // Fills the whole picture with the fill colour (on a 1-bit device: white).
    void HintergrundFuellen();

    void MoveTo(QPoint p) { position_ = p; }
    void LineTo(QPoint p) { Linie(position_, p); }
    void Linie(QPoint from, QPoint to);
    // Open line through the points in order.
    void Polylinie(int16_t count, const QPoint* points);
    // Winding-filled polygon with the brush, then the open outline with the pen.
    void PolygonFuellen(int16_t count, const QPoint* points);
    // Brush only, right and bottom edge left out.
    void RechteckFuellen(QRect rectangle);
    // Outline with the pen and fill with the brush.
    void RechteckZeichnen(QRect rectangle);
    void KreisZeichnen(QRect rectangle);
    void TextAusgeben(QPoint at, const String_class& text);
    // Lines separated by line feeds; `tabs`: element 0 the origin, then rising stops. With a
    // right edge, left-aligned lines end there: a field that would cross it is cut with an
    // ellipsis.
    static constexpr int kNoRightEdge = std::numeric_limits<int>::max();
    void TextZeilenAusgeben(QPoint at, const String_class& text, const int* tabs, int tabCount,
                            int right = kNoRightEdge);
    // Where TextZeilenAusgeben puts each field of those lines (top-left corners), and the font.
    std::vector<std::pair<QPoint, QString>> TextZeilenFelder(QPoint at, const String_class& text,
                                                             const int* tabs, int tabCount) const;
    QFont TextSchrift() const { return PaintFont(); }
    // Where the widest of those lines ends when they begin at x, in the current font.
    int TextZeilenEnde(int x, const String_class& text, const int* tabs, int tabCount) const;
    // The tabs of those lines (element 0 the origin, then the rising stops) moved so that every
    // field stands at its own stop, the n-th field of a line at the (n-1)-th stop, in the current
    // font: where a field of any line reaches that stop, the stop and all after it move right
    // until the widest such field ends `gap` before it. Stops that every field ends before are
    // kept as they are.
    std::vector<int> TabsAusrichten(int x, const String_class& text, const int* tabs, int tabCount,
                                    int gap) const;
    // The bitmap scaled by `zoom` (each side truncated), top-left at `at`.
    void BitmapZeichnen(QPoint at, const Bitmap_class& bitmap, float zoom);
    // Another device's picture at (x, y): copied, or AND-combined with what is there.
    void DeviceEinblenden(int x, int y, const VirtualDevice_class& other, int copy);

    // Width and height of a text in the current font (in the system font without one).
    QSize TextAusdehnung(const String_class& text) const;

    virtual void Zeichnen() {}

protected:
    // Each text as it is drawn: its box on the device (unturned), the text and its font.
    virtual void TextGezeichnet(const QRect& box, const QString& text, const QFont& schrift)
    {
        (void)box;
        (void)text;
        (void)schrift;
    }

public:
    // Drawing state.
    Pen_class* pen = nullptr;
    Brush_class* brush = nullptr;
    Font_class* font = nullptr;
    uint32_t fillColor = 0xFFFFFF;
    uint32_t backgroundColor = 0xFFFFFF;
    uint32_t textColor = 0x000000;
    // The drawing origin: added to every coordinate.
    QPoint origin;

    int BitsPerPixel() const { return bits_; }
    int ColorsUsed() const { return colorsUsed_; }
    const std::vector<QRgb>& ColorTable() const { return table_; }
    QObject* Owner() const { return owner_; }
    bool HasPicture() const { return !canvas_.isNull(); }
    // The colour a COLORREF is drawn in: the nearest entry of the colour table.
    QRgb Mapped(uint32_t colorref) const;

    // Opens a drawing block for its lifetime; blocks nest.
    class Block {
    public:
        explicit Block(VirtualDevice_class& device);
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        QPainter* Painter() const { return device_.painter_.get(); }

    private:
        VirtualDevice_class& device_;
    };

private:
    friend class Block;
    void Open();
    void Close();
    void WriteBack();
    void MakePicture();
    void SetPixel(int x, int y, QRgb colour);
    void ThinLine(QPoint a, QPoint b, QRgb colour, bool dotted, QRgb gap, int& phase);
    void PenLine(QPoint a, QPoint b, int& phase);
    QBrush FillBrush() const;
    QFont PaintFont() const;
    void PlainText(QPainter& painter, QPoint at, const QString& text, uint32_t align);
    void TabbedText(QPainter& painter, QPoint at, const QString& text, uint32_t align,
                    const std::vector<int>& stops, int tabOrigin, int right);
    // The left edge of each tab-separated field of a line that begins at x.
    static std::vector<int> FieldEdges(const QFontMetrics& metrics, const QStringList& fields, int x,
                                       const std::vector<int>& stops, int tabOrigin);

    QObject* owner_ = nullptr;
    Palette_class* palette_ = nullptr;
    int bits_ = 8;
    int colorsUsed_ = 2;
    std::vector<QRgb> table_;  // 2^bits entries
    int width_ = 8;
    int height_ = 8;
    QPoint position_;
    QImage canvas_;  // true colour, every pixel a table colour
    // The canvas as it was at the last copy into the section image, and the table it was copied
    // with: rows that still match it need no new copy.
    QImage copied_;
    std::vector<QRgb> tableCopied_;
    int colorsCopied_ = 0;
    bool copiedValid_ = false;
    std::unique_ptr<QPainter> painter_;
    int depth_ = 0;
    mutable std::unordered_map<uint32_t, QRgb> mapped_;
};
