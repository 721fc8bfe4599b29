/*
 * Checks pens, fonts and palettes by three things: the logical values they store, the Qt objects
 * they give out and their handles. A setter's return value is compared with the value before the
 * call, and a handle saved beforehand tells whether the object was made anew or kept. The palette
 * tests read the built-in colours first and then files written for the purpose. There is no
 * fixture, so each test builds the objects it needs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/Utilities.h"
#include "tests/support/TestEnv.h"
#include "ui/DrawingObjects.h"

namespace {
// Compares every byte, including what lies behind the end of the face name. Two fonts with the
// same visible values still differ here if one leaves other bytes there.
bool SameLogFont(const LogFont& a, const LogFont& b)
{
    return std::memcmp(&a, &b, sizeof(LogFont)) == 0;
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = testenv::FreshDir("palette") + "/" + name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller reads it. Binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}
}  // namespace

TEST(DrawingObjectsTest, PenSettersRecreateOnlyOnChange)
{
    Pen_class pen;
    EXPECT_EQ(pen.Logical().style, kPenNull);
    EXPECT_EQ(pen.Logical().width.x(), 0);
    EXPECT_NE(pen.Handle(), 0u);
    EXPECT_EQ(pen.QtPen().style(), Qt::NoPen);

    struct Case {
        int width;
        int stored;
    };
    // Widths below 1 are stored as 1: both 0 and -3 give 1, while 4 stays 4. The return value is
    // the old width, 2, in each case.
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{4, 4}}) {
        SCOPED_TRACE(c.width);
        Pen_class p(kPenSolid, 2, 0);
        EXPECT_EQ(p.SetWidth(c.width), 2);
        EXPECT_EQ(p.Logical().width.x(), c.stored);
        EXPECT_EQ(p.QtPen().width(), c.stored);
    }

    pen.SetDefault();
    EXPECT_EQ(pen.QtPen().style(), Qt::SolidLine);
    EXPECT_EQ(pen.QtPen().width(), 1);
    // The three setters below pass values the default pen already has, so they must not replace
    // the handle.
    const uint32_t handle = pen.Handle();
    EXPECT_EQ(pen.SetWidth(1), 1);
    EXPECT_EQ(pen.SetColor(0), 0u);
    EXPECT_EQ(pen.SetStyle(kPenSolid), kPenSolid);
    EXPECT_EQ(pen.Handle(), handle);

    EXPECT_EQ(pen.SetColor(RgbWert(184, 0, 0)), 0u);
    EXPECT_NE(pen.Handle(), handle);
    EXPECT_EQ(pen.QtPen().color(), QColor(184, 0, 0));
    EXPECT_EQ(pen.SetStyle(kPenDot), kPenSolid);
    EXPECT_EQ(pen.QtPen().style(), Qt::DotLine);

    // A copy has equal values but a handle of its own.
    Pen_class copy(pen);
    EXPECT_NE(copy.Handle(), pen.Handle());
    EXPECT_EQ(copy.Logical().color, pen.Logical().color);
    EXPECT_EQ(copy.QtPen(), pen.QtPen());
    EXPECT_STREQ(copy.RuntimeClassName(), "Pen_class");
}

TEST(DrawingObjectsTest, FontsFromAFaceNameAndTheDefaultFont)
{
    const Font_class standard;
    EXPECT_EQ(standard.Logical().height, 16);
    EXPECT_EQ(standard.Logical().weight, 300);
    EXPECT_EQ(standard.Logical().pitchAndFamily, 0x22);
    EXPECT_EQ(standard.Logical().charSet, 1);
    EXPECT_STREQ(standard.Logical().faceName, "");
    // The name is matched in any case and gives the default font with an empty face name, not a
    // face of that name.
    for (const char* name : {"DEFAULTFONT", "defaultfont", "DefaultFont"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SameLogFont(Font_class(name).Logical(), standard.Logical()));
    }

    // A real face name starts from other values than the default font: weight 500 instead of 300,
    // pitch 0, and the name stored in capitals.
    const Font_class arial("Arial");
    EXPECT_EQ(arial.Logical().weight, 500);
    EXPECT_EQ(arial.Logical().pitchAndFamily, 0);
    EXPECT_EQ(arial.Logical().height, 16);
    EXPECT_STREQ(arial.Logical().faceName, "ARIAL");
    EXPECT_EQ(arial.QtFont().family(), "Liberation Sans");  // its stand-in (platform/FontFaces.h)

    // Of 40 characters 31 are kept, followed by the terminator.
    const Font_class longName(std::string(40, 'x'));
    EXPECT_EQ(std::strlen(longName.Logical().faceName), 31u);

    Font_class copy(arial);
    EXPECT_TRUE(SameLogFont(copy.Logical(), arial.Logical()));
    EXPECT_NE(copy.Handle(), arial.Handle());
}

TEST(DrawingObjectsTest, FontSettersReturnThePreviousValue)
{
    Font_class font("Arial");
    uint32_t handle = font.Handle();
    EXPECT_EQ(font.SetBold(1), 1);  // weight 500 counts as bold already
    EXPECT_EQ(font.Logical().weight, 500);
    EXPECT_EQ(font.Handle(), handle);
    EXPECT_EQ(font.SetBold(0), 1);
    EXPECT_EQ(font.Logical().weight, 400);
    EXPECT_NE(font.Handle(), handle);

    // Angles go in and come back in whole degrees but are stored in tenths, so 90 becomes 900 in
    // both fields.
    EXPECT_EQ(font.SetAngle(90), 0);
    EXPECT_EQ(font.Logical().escapement, 900);
    EXPECT_EQ(font.Logical().orientation, 900);
    handle = font.Handle();
    EXPECT_EQ(font.SetAngle(90), 90);
    EXPECT_EQ(font.Handle(), handle);

    EXPECT_EQ(font.SetItalic(1), 0);
    EXPECT_TRUE(font.QtFont().italic());
    // A negative height is accepted and its amount becomes the pixel size: -20 gives 20.
    EXPECT_EQ(font.SetSize(QSize(0, -20)), QSize(0, 16));
    EXPECT_EQ(font.QtFont().pixelSize(), 20);

    // Alignment and text colour are kept beside the logical font, so changing them leaves the
    // handle alone.
    handle = font.Handle();
    EXPECT_EQ(font.SetTextAlign(26), 0u);
    EXPECT_EQ(font.SetTextColor(RgbWert(0, 0, 255)), 0u);
    EXPECT_EQ(font.SetTextAlign(6), 26u);
    EXPECT_EQ(font.Handle(), handle);
}

TEST(DrawingObjectsTest, FaceNameChangeMakesAWholePointFont)
{
    Font_class font("Arial");
    font.SetBold(1);
    font.SetTextColor(RgbWert(1, 2, 3));
    const uint32_t handle = font.Handle();
    // The name already set, an empty one and a blank one change nothing and return the current
    // name.
    for (const char* same : {"ARIAL", "", "   "}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(font.SetFaceName(same), "ARIAL");
        EXPECT_EQ(font.Handle(), handle);
    }

    EXPECT_EQ(font.SetFaceName("Liberation Serif"), "ARIAL");
    const int dpi = Font_class::ScreenDpiY();
    // The old height 16 is turned into tenths of a point, cut to whole points and turned back into
    // pixels. At 96 dpi that is 120 tenths and height -16; at 120 dpi 96 tenths are cut to 90,
    // which gives -15.
    const int tenths = (static_cast<int>(16 * 10.0 / (dpi / 72.0)) / 10) * 10;
    EXPECT_EQ(font.Logical().height, -static_cast<int>(std::lround(tenths * dpi / 720.0)));
    if (dpi == 96) {
        EXPECT_EQ(font.Logical().height, -16);  // 12 points
    }
    // The weight falls from 500 to 0 and the new name keeps its spelling, while the text colour
    // survives the change.
    EXPECT_EQ(font.Logical().weight, 0);
    EXPECT_STREQ(font.Logical().faceName, "Liberation Serif");
    EXPECT_EQ(font.TextColor(), RgbWert(1, 2, 3));
    EXPECT_NE(font.Handle(), handle);
}

TEST(DrawingObjectsTest, ProgramPaletteHasTheProgramsColours)
{
    const auto palette = Palette_class::CreateProgramPalette();
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->Count(), 21);
    struct Case {
        int index;
        int red, green, blue;
    };
    for (const Case& c :
         {Case{0, 0, 0, 0}, Case{13, 255, 128, 0}, Case{16, 127, 191, 24}, Case{17, 200, 0, 0},
          Case{18, 255, 0, 48}, Case{19, 0, 120, 0}, Case{20, 0, 160, 0}}) {
        SCOPED_TRACE(c.index);
        const Palette_class::Entry e = palette->GetEntry(c.index);
        EXPECT_EQ(e.red, c.red);
        EXPECT_EQ(e.green, c.green);
        EXPECT_EQ(e.blue, c.blue);
        EXPECT_EQ(e.flags, Palette_class::kReserved);
    }
    EXPECT_EQ(palette->ColorTable().value(20), palette->ColorTable().value(2));
    EXPECT_EQ(palette->ColorTable().size(), 21);

    palette->AufGroesseSetzen(2);
    ASSERT_EQ(palette->Count(), 2);
    EXPECT_EQ(palette->ColorTable().value(0), qRgb(0, 0, 0));
    EXPECT_EQ(palette->ColorTable().value(1), qRgb(255, 255, 255));
}

TEST(DrawingObjectsTest, PaletteFileIsReadWithinItsLength)
{
    // Colours start after 24 bytes and take four bytes each, so 12 bytes make three entries and FF
    // 80 00 is the second. The explicit length is needed because the literal contains zero bytes.
    std::string riff(24, '\0');
    riff += std::string("\x10\x20\x30\x00\xFF\x80\x00\x00\x01\x02\x03\x00", 12);
    const auto palette = Palette_class::AusDateiLaden(WriteFile("three.pal", riff));
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->Count(), 3);
    EXPECT_EQ(palette->ColorTable().value(1), qRgb(255, 128, 0));

    // Ten bytes end before the colours begin, and 24 bytes leave no room for one; both give no
    // palette.
    for (const std::string& bytes : {std::string(10, '\0'), std::string(24, '\0')})
        EXPECT_FALSE(Palette_class::AusDateiLaden(WriteFile("short.pal", bytes)));
    EXPECT_FALSE(Palette_class::AusDateiLaden(testenv::FreshDir("nopal") + "/missing.pal"));
}

TEST(DrawingObjectsTest, ColourValuesConvert)
{
    // Three different channel values make a swap of red and blue show up.
    EXPECT_EQ(ColorOfRgb(RgbWert(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(RgbOfColor(QColor(184, 96, 0)), RgbWert(184, 96, 0));
}
