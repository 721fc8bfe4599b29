#pragma once
// Pens, fonts, brushes, bitmaps and palettes of the drawing code.
//
// Each wrapper owns its toolkit object (QPen, QFont, QBrush, QImage, a colour table) and drops
// it when destroyed. A wrapper "has a handle" while its object exists; Handle() numbers every
// creation anew, so a caller can tell whether a setter re-created the object. Pen and font keep
// their logical description (the Windows LOGPEN and LOGFONT fields) and re-create the toolkit
// object when a property changes; a painter that holds the old QPen or QFont must take the new
// one (QtPen(), QtFont()) after a change.
//
// Colours are COLORREF values: red in the low byte, then green, then blue (RgbWert of
// core/Utilities.h).
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StringClass.h"

// COLORREF <-> toolkit colour.
QColor ColorOfRgb(uint32_t colorref);
uint32_t RgbOfColor(const QColor& color);

// Common base: the handle of the toolkit object.
class DrawingObject_class {
public:
    virtual ~DrawingObject_class();
    DrawingObject_class(const DrawingObject_class&) = delete;
    DrawingObject_class& operator=(const DrawingObject_class&) = delete;

    // 0 while the wrapper holds no object; a new number for every creation.
    uint32_t Handle() const { return handle_; }
    // The class's name for the class library's run-time class query.
    virtual const char* RuntimeClassName() const;

protected:
    DrawingObject_class() = default;
    void NewHandle();
    void DropHandle() { handle_ = 0; }

private:
    uint32_t handle_ = 0;
};

// Pen styles (PS_*).
enum : uint32_t {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
    kPenNull = 5,
    kPenInsideFrame = 6,
};

class Pen_class : public DrawingObject_class {
public:
    struct LogPen {
        uint32_t style = kPenNull;
        QPoint width;  // x: the width in logical units
        uint32_t color = 0;
    };

    // Style PS_NULL, width 0, black; the pen is created.
    Pen_class();
    // Copies the logical pen and creates a new pen.
    Pen_class(const Pen_class& other);
    Pen_class(uint32_t style, int width, uint32_t color);
    ~Pen_class() override;

    // A solid black pen of width 1.
    void SetDefault();
    // Each setter re-creates the pen only when the value changes and returns the previous
    // value. A width below 1 becomes 1.
    int SetWidth(int width);
    uint32_t SetColor(uint32_t color);
    uint32_t SetStyle(uint32_t style);

    const LogPen& Logical() const { return log_; }
    // The toolkit pen (Qt::NoPen while there is no pen).
    const QPen& QtPen() const { return pen_; }
    void DeleteObject();

    const char* RuntimeClassName() const override { return "Pen_class"; }

private:
    void Create();

    LogPen log_;
    QPen pen_{Qt::NoPen};
};

// The Windows logical font: 60 bytes, the face name at most 31 characters and a terminator.
struct LogFont {
    int32_t height = 0;       // > 0 cell height, < 0 character height, in pixels; 0 default
    int32_t width = 0;        // average character width; 0 from the height
    int32_t escapement = 0;   // tenths of a degree
    int32_t orientation = 0;  // tenths of a degree
    int32_t weight = 0;       // 100-900; 0 default
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[32] = {};
};
static_assert(sizeof(LogFont) == 60, "LOGFONT is 60 bytes");

// A font of the Windows face `face` in the fonts that stand in for it (platform/FontFaces.h); the
// toolkit's default size. Every font of the program is made through here or Font_class.
QFont FontOfFace(const std::string& face, uint8_t pitchAndFamily = 0);

class Font_class : public DrawingObject_class {
public:
    // The default font: height 16, weight 300, variable pitch of the Swiss family, no face name,
    // black text, alignment 0.
    Font_class();
    // The face name in upper case ("Arial" gives "ARIAL", at most 31 characters) with height 16
    // and weight 500; "DEFAULTFONT" in any letter case gives the default font.
    explicit Font_class(const String_class& faceName);
    // Copies logical font, text colour and alignment and creates a new font.
    Font_class(const Font_class& other);
    ~Font_class() override;

    // Sets width and height and re-creates the font; returns the previous (width, height).
    QSize SetSize(QSize size);
    // The setters below re-create the font only when the value changes; each returns the
    // previous setting.
    int SetItalic(int flag);
    // Bold is a weight above 499; setting it gives 700, clearing it 400.
    int SetBold(int flag);
    // Escapement and orientation become degrees x 10; returns the previous orientation / 10.
    int SetAngle(int degrees);
    // Text alignment (TA_* flags) and text colour travel with the font; no re-creation.
    uint32_t SetTextAlign(uint32_t flags);
    uint32_t SetTextColor(uint32_t color);
    // Makes a font of the named face in the point size nearest below the current height (whole
    // points at the screen's vertical resolution) and takes over all its fields: the other
    // properties go back to those of a new point font. An empty or blank name, or the current
    // name, changes nothing. Returns the previous face name.
    String_class SetFaceName(const String_class& name);

    const LogFont& Logical() const { return log_; }
    uint32_t TextColor() const { return textColor_; }
    uint32_t TextAlign() const { return textAlign_; }
    const QFont& QtFont() const { return font_; }
    void DeleteObject();

    const char* RuntimeClassName() const override { return "Font_class"; }

    // The screen's vertical resolution in pixels per inch (96 without a screen).
    static int ScreenDpiY();

private:
    void MakeDefault();
    void Create();

    LogFont log_;
    uint32_t textColor_ = 0;
    uint32_t textAlign_ = 0;
    QFont font_;
};

class Bitmap_class : public DrawingObject_class {
public:
    Bitmap_class();
    ~Bitmap_class() override;

    // Loads a picture file (BMP, PNG); 1 on success, 0 when it cannot be read (no bitmap then).
    int Load(const String_class& path);
    // Takes `image` as the bitmap; a null image leaves none.
    void Attach(const QImage& image);
    const QImage& Image() const { return image_; }
    void DeleteObject();

    const char* RuntimeClassName() const override { return "Bitmap_class"; }

private:
    QImage image_;
};

class Brush_class : public DrawingObject_class {
public:
    Brush_class();
    ~Brush_class() override;

    void CreateSolid(uint32_t color);
    // A brush that repeats the bitmap; nothing when the bitmap holds no picture.
    void CreatePattern(const Bitmap_class& bitmap);
    void Attach(const QBrush& brush);
    const QBrush& QtBrush() const { return brush_; }
    void DeleteObject();

    const char* RuntimeClassName() const override { return "Brush_class"; }

private:
    QBrush brush_;
};

class Palette_class : public DrawingObject_class {
public:
    static constexpr uint8_t kReserved = 0x01;  // PC_RESERVED

    struct Entry {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        uint8_t flags = 0;
    };

    // No palette yet.
    Palette_class();
    ~Palette_class() override;

    // The program palette: the 21 colours of the program, each reserved. Null when it cannot be
    // made.
    static std::unique_ptr<Palette_class> CreateProgramPalette();
    // Reads a RIFF palette file: 24 header bytes, then 4 bytes per entry (red, green, blue,
    // unused), every entry reserved. Null when the file cannot be read or holds no entry.
    static std::unique_ptr<Palette_class> AusDateiLaden(const String_class& path);

    // Makes the palette from the entries; 1 on success, 0 for none (no palette then).
    int Create(const std::vector<Entry>& entries);
    // Resizes the palette (new entries black). For 2 the first two entries first become the
    // palette's colours nearest to black and nearest to white.
    void AufGroesseSetzen(int count);

    int Count() const { return static_cast<int>(entries_.size()); }
    // Entry `index`; a black entry for an index outside the palette.
    Entry GetEntry(int index) const;
    // The entry nearest to a colour (GetNearestPaletteIndex); -1 for an empty palette.
    int NearestIndex(uint32_t color) const;
    // The colours as the colour table of an indexed image.
    QList<QRgb> ColorTable() const;
    void DeleteObject();

    const char* RuntimeClassName() const override { return "Palette_class"; }

private:
    std::vector<Entry> entries_;
};
