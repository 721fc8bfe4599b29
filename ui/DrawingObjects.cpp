/*
 * Turns Windows-style descriptions of pens, fonts, brushes, bitmaps and palettes into Qt objects
 * and colour tables. Pens and fonts keep a logical record as the source of truth: a setter edits
 * the record, and Create then discards the old Qt object, builds a new one from the record and
 * draws a new handle number. The other types have no such record; they drop their content first
 * and take a new handle only once they hold something, so a failed load leaves handle 0. Handle
 * numbers come from one counter shared by all types.
 */
#include "ui/DrawingObjects.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FontFaces.h"
#include "ui/WindowText.h"

namespace {
// Starts at 1 because 0 means no object. Being atomic, it gives objects created on different
// threads different numbers.
std::atomic<uint32_t> g_nextHandle{1};

// Windows' MulDiv: a * b / c in 64 bits, rounded half away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    // A zero divisor gives -1, as the Windows function does, instead of a division fault.
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    // Division truncates toward zero, so a remainder of at least half the divisor moves the
    // quotient one step outward: 5 * 1 / 2 goes from 2 to 3, and -5 * 1 / 2 from -2 to -3. The
    // direction comes from the operands' signs because a quotient of 0 has lost its own, as in -1
    // * 1 / 2, which gives -1.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<int64_t>(c)))
        quotient += (product < 0) != (c < 0) ? -1 : 1;
    return static_cast<int32_t>(quotient);
}

void CopyFaceName(char (&target)[32], const std::string& name)
{
    // Clearing all 32 bytes and copying at most 31 keeps the name terminated, however long the
    // input is.
    std::memset(target, 0, sizeof(target));
    std::memcpy(target, name.data(), std::min<std::size_t>(name.size(), sizeof(target) - 1));
}

std::string FaceNameOf(const LogFont& font)
{
    return std::string(font.faceName, strnlen(font.faceName, sizeof(font.faceName)));
}

// The Windows font families of the pitch-and-family byte.
QFont::StyleHint StyleHintOf(uint8_t pitchAndFamily)
{
    // The high four bits hold the family and the low ones the pitch, so 0x22 is masked to 0x20 and
    // gives SansSerif.
    switch (pitchAndFamily & 0xF0) {
        case 0x10:
            return QFont::Serif;
        case 0x20:
            return QFont::SansSerif;
        case 0x30:
            return QFont::TypeWriter;
        case 0x40:
            return QFont::Cursive;
        case 0x50:
            return QFont::Decorative;
        default:
            return QFont::AnyStyle;
    }
}

bool HasGuiApplication()
{
    // Font metrics and screens need a QGuiApplication. With no application, or only a
    // QCoreApplication, the cast yields null and callers fall back to unmeasured values.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The program's 21 colours, in palette order.
constexpr uint8_t kProgramColours[21][3] = {
    {0, 0, 0},    {0, 0, 184},     {0, 160, 0},     {0, 128, 128},   {184, 0, 0},    {192, 0, 128},
    {184, 96, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 224},     {0, 232, 0},    {0, 255, 255},
    {255, 0, 0},  {255, 128, 0},   {255, 255, 0},   {255, 255, 255}, {127, 191, 24}, {200, 0, 0},
    {255, 0, 48}, {0, 120, 0},     {0, 160, 0},
};
}  // namespace

QFont FontOfFace(const std::string& face, uint8_t pitchAndFamily)
{
    QFont font;
    QStringList families;
    for (const std::string& family : platform::FontFamilies(face, pitchAndFamily))
        families << QString::fromLatin1(family.c_str());  // the table's names are ASCII
    // Qt tries the families in list order; the style hint guides its choice when none of them is
    // installed.
    font.setFamilies(families);
    font.setStyleHint(StyleHintOf(pitchAndFamily));
    return font;
}

QColor ColorOfRgb(uint32_t colorref)
{
    // The top byte is ignored and the result is opaque: 0x00B80000 becomes red 0, green 0, blue
    // 184.
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}

uint32_t RgbOfColor(const QColor& color)
{
    // A colour may be held in another model such as HSV, so it is converted before its components
    // are read. Alpha is lost.
    const QColor rgb = color.toRgb();
    return static_cast<uint32_t>(rgb.red() & 0xFF) | (static_cast<uint32_t>(rgb.green() & 0xFF) << 8) |
           (static_cast<uint32_t>(rgb.blue() & 0xFF) << 16);
}

// ---------------------------------------------------------------------------------------------
DrawingObject_class::~DrawingObject_class() = default;

const char* DrawingObject_class::RuntimeClassName() const
{
    return "DrawingObject_class";
}

void DrawingObject_class::NewHandle()
{
    // fetch_add returns the value before the increment. When the 32-bit counter wraps it returns 0
    // once, and a second draw skips that number because it would read as no object.
    uint32_t handle = g_nextHandle.fetch_add(1);
    if (handle == 0)
        handle = g_nextHandle.fetch_add(1);
    handle_ = handle;
}

// ---------------------------------------------------------------------------------------------
Pen_class::Pen_class()
{
    Create();
}

// The base class cannot be copied, so it starts fresh with handle 0. Only the logical pen is taken
// over, and Create gives the copy its own number.
Pen_class::Pen_class(const Pen_class& other) : DrawingObject_class(), log_(other.log_)
{
    Create();
}

Pen_class::Pen_class(uint32_t style, int width, uint32_t color)
{
    // The width is recorded as given, without the minimum of 1 that SetWidth applies; Create
    // raises a negative one to 0 for the Qt pen only.
    log_.style = style;
    log_.width = QPoint(width, 0);
    log_.color = color;
    Create();
}

Pen_class::~Pen_class()
{
    DeleteObject();
}

void Pen_class::DeleteObject()
{
    pen_ = QPen(Qt::NoPen);
    DropHandle();
}

// Rebuilds the Qt pen from log_, so log_ must be complete before the call. The handle changes even
// when the description did not, which is why the setters compare first.
void Pen_class::Create()
{
    DeleteObject();
    Qt::PenStyle style = Qt::SolidLine;
    switch (log_.style) {
        case kPenDash:
            style = Qt::DashLine;
            break;
        case kPenDot:
            style = Qt::DotLine;
            break;
        case kPenDashDot:
            style = Qt::DashDotLine;
            break;
        case kPenDashDotDot:
            style = Qt::DashDotDotLine;
            break;
        case kPenNull:
            style = Qt::NoPen;
            break;
        default:  // solid, inside frame
            break;
    }
    QPen pen(ColorOfRgb(log_.color));
    pen.setStyle(style);
    // Width 0 is the thinnest line the device can draw, as in Qt.
    pen.setWidth(std::max(0, log_.width.x()));
    pen_ = pen;
    NewHandle();
}

void Pen_class::SetDefault()
{
    log_.style = kPenSolid;
    log_.width = QPoint(1, 0);
    log_.color = 0;
    Create();
}

int Pen_class::SetWidth(int width)
{
    const int previous = log_.width.x();
    // Limiting before the comparison means SetWidth(0) on a pen of width 1 leaves its handle
    // alone, while on a default pen, whose width is 0, it creates one of width 1 and returns 0.
    width = std::max(width, 1);
    if (width != previous) {
        log_.width = QPoint(width, 0);
        Create();
    }
    return previous;
}

uint32_t Pen_class::SetColor(uint32_t color)
{
    const uint32_t previous = log_.color;
    if (color != previous) {
        log_.color = color;
        Create();
    }
    return previous;
}

uint32_t Pen_class::SetStyle(uint32_t style)
{
    const uint32_t previous = log_.style;
    if (style != previous) {
        log_.style = style;
        Create();
    }
    return previous;
}

// ---------------------------------------------------------------------------------------------
Font_class::Font_class()
{
    MakeDefault();
    Create();
}

Font_class::Font_class(const String_class& faceName)
{
    // The upper-case copy serves both the comparison with the default name and the stored face
    // name; the caller's string stays as it is.
    String_class upper(faceName);
    upper.ToUpper(0);
    if (upper == "DEFAULTFONT") {
        MakeDefault();
    } else {
        log_ = LogFont{};
        log_.height = 16;
        log_.weight = 500;
        log_.charSet = 1;  // DEFAULT_CHARSET: the character set of the system's language
        log_.pitchAndFamily = 0;
        CopyFaceName(log_.faceName, upper);
    }
    textColor_ = 0;
    textAlign_ = 0;
    Create();
}

Font_class::Font_class(const Font_class& other)
    : DrawingObject_class(), log_(other.log_), textColor_(other.textColor_), textAlign_(other.textAlign_)
{
    Create();
}

Font_class::~Font_class()
{
    DeleteObject();
}

// Fills in the description only. The Qt font and the handle do not change until Create runs, so
// callers must follow with it.
void Font_class::MakeDefault()
{
    log_ = LogFont{};
    log_.height = 16;
    log_.weight = 300;
    log_.charSet = 1;            // DEFAULT_CHARSET
    log_.pitchAndFamily = 0x22;  // variable pitch, Swiss family
    textColor_ = 0;
    textAlign_ = 0;
}

void Font_class::DeleteObject()
{
    font_ = QFont();
    DropHandle();
}

int Font_class::ScreenDpiY()
{
    if (HasGuiApplication()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Rounded to whole pixels per inch; a value of 0 or less falls through to 96, so
            // callers can divide by the result.
            const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
            if (dpi > 0)
                return dpi;
        }
    }
    return 96;
}

// Builds the Qt font from log_. The size must be settled before the width, because the stretch is
// measured against the natural width at the final size. A height of 0 leaves Qt's default size.
void Font_class::Create()
{
    DeleteObject();
    QFont font = FontOfFace(FaceNameOf(log_), log_.pitchAndFamily);
    // The low two bits are the pitch, with 1 for fixed. The default font's 0x22 gives 2, variable,
    // and skips this.
    if ((log_.pitchAndFamily & 0x03) == 1)
        font.setFixedPitch(true);
    // Both scales agree in range, so the weight passes through unchanged up to Qt's limit of 1000;
    // 0 or less stands for the default and becomes Normal.
    font.setWeight(log_.weight <= 0 ? QFont::Normal
                                    : static_cast<QFont::Weight>(std::min(log_.weight, 1000)));
    font.setItalic(log_.italic != 0);
    font.setUnderline(log_.underline != 0);
    font.setStrikeOut(log_.strikeOut != 0);

    const bool measurable = HasGuiApplication();
    if (log_.height < 0) {
        font.setPixelSize(-log_.height);
    } else if (log_.height > 0) {
        // A positive height is the cell height (ascent + descent); Qt sizes by the em.
        font.setPixelSize(log_.height);
        // The font is first set with the wanted cell height as its em size, measured, then scaled
        // down in proportion. If height 16 measures as a cell of 19, the size becomes 16 * 16 / 19
        // = 13.47, rounded to 13. Without a GUI application nothing can be measured and the size
        // stays 16.
        if (measurable) {
            const int cell = QFontMetrics(font).height();
            if (cell > 0)
                font.setPixelSize(
                    std::max(1, static_cast<int>(std::lround(double(log_.height) * log_.height / cell))));
        }
    }
    if (log_.width != 0 && measurable) {
        const int natural = QFontMetrics(font).averageCharWidth();
        // The stretch is a percentage of the natural width: a wanted width of 10 against a natural
        // 8 gives 125. The limits 1 and 4000 are those setStretch accepts, and a zero average
        // would divide by zero.
        if (natural > 0)
            font.setStretch(
                std::clamp(static_cast<int>(std::lround(100.0 * std::abs(log_.width) / natural)), 1, 4000));
    }
    font_ = font;
    NewHandle();
}

QSize Font_class::SetSize(QSize size)
{
    const QSize previous(log_.width, log_.height);
    log_.width = size.width();
    log_.height = size.height();
    // Unlike the setters below, this one makes no comparison, so the handle changes even for the
    // same size.
    Create();
    return previous;
}

int Font_class::SetItalic(int flag)
{
    const int previous = log_.italic;
    // The flag is compared and stored as a byte, not as yes or no: going from 1 to 2 creates a new
    // font, and 256 counts as 0.
    if (static_cast<uint8_t>(flag) != log_.italic) {
        log_.italic = static_cast<uint8_t>(flag);
        Create();
    }
    return previous;
}

int Font_class::SetBold(int flag)
{
    const int previous = log_.weight > 499 ? 1 : 0;
    // Compares the bold state, not the weight, so a font that is already on the wanted side keeps
    // its exact weight: SetBold(1) leaves 500 and SetBold(0) leaves 300.
    if ((flag != 0 ? 1 : 0) != previous) {
        log_.weight = flag ? 700 : 400;
        Create();
    }
    return previous;
}

int Font_class::SetAngle(int degrees)
{
    // Compared in whole degrees, since tenths are cut off by the division. Create does not read
    // the angle, so it is found only in Logical(), not in the Qt font.
    const int previous = log_.orientation / 10;
    if (degrees != previous) {
        log_.escapement = degrees * 10;
        log_.orientation = degrees * 10;
        Create();
    }
    return previous;
}

uint32_t Font_class::SetTextAlign(uint32_t flags)
{
    const uint32_t previous = textAlign_;
    textAlign_ = flags;
    return previous;
}

uint32_t Font_class::SetTextColor(uint32_t color)
{
    const uint32_t previous = textColor_;
    textColor_ = color;
    return previous;
}

String_class Font_class::SetFaceName(const String_class& name)
{
    const String_class previous(FaceNameOf(log_));
    if (name.empty() || name.IsBlank() || name == previous)
        return previous;
    DeleteObject();
    const int dpi = ScreenDpiY();
    // Point size in tenths, cut to whole points.
    int32_t tenths = static_cast<int32_t>(log_.height * 10.0 / (dpi / 72.0));
    tenths = (tenths / 10) * 10;
    // What a point font of that size and face holds (the height as a character height).
    LogFont created;
    created.height = -std::abs(MulDiv(tenths, dpi, 720));
    created.charSet = 1;  // DEFAULT_CHARSET
    CopyFaceName(created.faceName, name);
    // Replaces the whole record, so weight, italic, width and angle are reset. Text colour and
    // alignment are kept outside it and survive.
    log_ = created;
    Create();
    return previous;
}

// ---------------------------------------------------------------------------------------------
Bitmap_class::Bitmap_class() = default;

Bitmap_class::~Bitmap_class()
{
    DeleteObject();
}

int Bitmap_class::Load(const String_class& path)
{
    // The old picture goes before the file is read, so after a failed load the object is empty and
    // not still showing the previous picture.
    DeleteObject();
    QImage image;
    if (!image.load(WindowText(platform::PathOnDisk(path))))
        return 0;
    Attach(image);
    return 1;
}

void Bitmap_class::Attach(const QImage& image)
{
    DeleteObject();
    // A null image ends here with the old picture gone and handle 0.
    if (image.isNull())
        return;
    image_ = image;
    NewHandle();
}

void Bitmap_class::DeleteObject()
{
    image_ = QImage();
    DropHandle();
}

// ---------------------------------------------------------------------------------------------
Brush_class::Brush_class() = default;

Brush_class::~Brush_class()
{
    DeleteObject();
}

void Brush_class::CreateSolid(uint32_t color)
{
    Attach(QBrush(ColorOfRgb(color)));
}

void Brush_class::CreatePattern(const Bitmap_class& bitmap)
{
    // Needed here although Attach does it too: with an empty bitmap Attach is never reached, and
    // the old brush would otherwise remain.
    DeleteObject();
    if (bitmap.Image().isNull())
        return;
    // The brush holds its own reference to the image data, so the bitmap may be reloaded or
    // destroyed afterwards.
    Attach(QBrush(bitmap.Image()));
}

void Brush_class::Attach(const QBrush& brush)
{
    DeleteObject();
    brush_ = brush;
    NewHandle();
}

void Brush_class::DeleteObject()
{
    brush_ = QBrush();
    DropHandle();
}

// ---------------------------------------------------------------------------------------------
Palette_class::Palette_class() = default;

Palette_class::~Palette_class()
{
    DeleteObject();
}

void Palette_class::DeleteObject()
{
    entries_.clear();
    DropHandle();
}

int Palette_class::Create(const std::vector<Entry>& entries)
{
    // Comes before the check for an empty list, so a failed call also discards the previous
    // palette.
    DeleteObject();
    if (entries.empty())
        return 0;
    entries_ = entries;
    NewHandle();
    return 1;
}

std::unique_ptr<Palette_class> Palette_class::CreateProgramPalette()
{
    std::vector<Entry> entries;
    entries.reserve(std::size(kProgramColours));
    for (const auto& colour : kProgramColours)
        entries.push_back(Entry{colour[0], colour[1], colour[2], kReserved});
    auto palette = std::make_unique<Palette_class>();
    if (!palette->Create(entries))
        return nullptr;
    return palette;
}

std::unique_ptr<Palette_class> Palette_class::AusDateiLaden(const String_class& path)
{
    constexpr std::size_t kHeader = 24;
    constexpr std::size_t kMaxBytes = kHeader + 4 * 65536;  // a palette holds at most 65536 entries
    std::string bytes;
    if (!platform::ReadWholeFile(platform::PathOnDisk(path), bytes))
        return nullptr;
    const std::size_t length = bytes.size();
    // The size is checked after the whole file has been read. A file of exactly 24 bytes passes,
    // but it yields no entries, so Create refuses it below and the result is still null.
    if (length > kMaxBytes || length < kHeader)
        return nullptr;
    std::vector<Entry> entries;
    // The header is skipped by length alone, and an incomplete last entry is dropped: a file of 34
    // bytes gives two entries and leaves 2 bytes unused. The fourth byte of each entry is replaced
    // by the reserved flag.
    for (std::size_t at = kHeader; at + 4 <= length; at += 4) {
        entries.push_back(Entry{static_cast<uint8_t>(bytes[at]), static_cast<uint8_t>(bytes[at + 1]),
                                static_cast<uint8_t>(bytes[at + 2]), kReserved});
    }
    auto palette = std::make_unique<Palette_class>();
    if (!palette->Create(entries))
        return nullptr;
    return palette;
}

void Palette_class::AufGroesseSetzen(int count)
{
    if (count < 1 || entries_.empty())
        return;
    if (count == 2) {
        // Both colours are searched and copied before anything is written, because overwriting
        // entry 0 could destroy the one nearest to white. In the program palette black is entry 0
        // and white entry 15, so white moves to entry 1 before the rest is cut off. The two slots
        // keep their own flags.
        const Entry nearBlack = entries_[static_cast<std::size_t>(NearestIndex(0x000000))];
        const Entry nearWhite = entries_[static_cast<std::size_t>(NearestIndex(0xFFFFFF))];
        entries_[0] = Entry{nearBlack.red, nearBlack.green, nearBlack.blue, entries_[0].flags};
        if (entries_.size() > 1)
            entries_[1] = Entry{nearWhite.red, nearWhite.green, nearWhite.blue, entries_[1].flags};
    }
    // Entries added by growing are all zero, so they lack the reserved flag too. The handle stays
    // the same, so a caller cannot detect a resize by it.
    entries_.resize(static_cast<std::size_t>(count));
}

Palette_class::Entry Palette_class::GetEntry(int index) const
{
    if (index < 0 || index >= Count())
        return Entry{};
    return entries_[static_cast<std::size_t>(index)];
}

// Compares squared distances, at most 3 * 255 * 255 = 195075, which fits an int and needs no
// square root.
int Palette_class::NearestIndex(uint32_t color) const
{
    const int red = static_cast<int>(color & 0xFF);
    const int green = static_cast<int>((color >> 8) & 0xFF);
    const int blue = static_cast<int>((color >> 16) & 0xFF);
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < Count(); ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        const int dr = e.red - red;
        const int dg = e.green - green;
        const int db = e.blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win a tie: the program palette holds green
        // 160 at entries 2 and 20, and a search for it returns 2.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QList<QRgb> Palette_class::ColorTable() const
{
    QList<QRgb> table;
    table.reserve(Count());
    for (const Entry& e : entries_)
        table.append(qRgb(e.red, e.green, e.blue));
    return table;
}
