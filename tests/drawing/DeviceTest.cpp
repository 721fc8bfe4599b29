// The off-screen device: colour tables, sizes, pixel rules of the primitives, texts, blending.
#include <gtest/gtest.h>

#include "drawing/VirtualDevice.h"

namespace {

QRgb At(const VirtualDevice_class& d, int x, int y)
{
    return d.SectionImage().pixel(x, y) | 0xFF000000u;
}
QRgb Rgb(uint32_t colorref)
{
    return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, colorref >> 16);
}

struct Device : VirtualDevice_class {
    using VirtualDevice_class::VirtualDevice_class;
};

}  // namespace

TEST(Device, ColourTableFollowsPaletteAndDepth)
{
    auto palette = Palette_class::CreateProgramPalette();
    struct Case {
        bool withPalette;
        int16_t bits;
        int depth, used;
    } cases[] = {
        {false, -1, 8, 2},                    // no palette: black and white whatever the depth
        {false, 4, 4, 2},  {true, 4, 4, 16},  // paper: the first 16 program colours
        {true, -1, 8, 21},                    // screen: all 21, the rest of the table black
        {true, 1, 1, 2},
    };
    for (const Case& c : cases) {
        Device d(c.withPalette ? palette.get() : nullptr, nullptr, c.bits);
        EXPECT_EQ(d.BitsPerPixel(), c.depth) << c.bits;
        EXPECT_EQ(d.ColorsUsed(), c.used) << c.bits;
        EXPECT_EQ(int(d.ColorTable().size()), 1 << c.depth);
        EXPECT_EQ(d.Groesse(), QSize(8, 8));
        EXPECT_EQ(d.SectionImage().format(), QImage::Format_Indexed8);
    }
}

TEST(Device, ColoursMapToTheNearestTableEntryOnScreenAndPaper)
{
    auto palette = Palette_class::CreateProgramPalette();
    Device screen(palette.get(), nullptr, -1), paper(palette.get(), 4);
    struct Case {
        uint32_t asked, onScreen, onPaper;
    } cases[] = {
        {0x3000FF, 0x3000FF, 0x0000FF}, {0x007800, 0x007800, 0x00A000}, {0x0000C8, 0x0000C8, 0x0000B8},
        {0x00C040, 0x18BF7F, 0x00A000}, {0x00D2D2, 0x00FFFF, 0x00FFFF}, {0xC0C0C0, 0xC0C0C0, 0xC0C0C0},
        {0x808000, 0x808000, 0x808000}, {0x202020, 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen.Mapped(c.asked), Rgb(c.onScreen)) << std::hex << c.asked;
        EXPECT_EQ(paper.Mapped(c.asked), Rgb(c.onPaper)) << std::hex << c.asked;
    }
}

TEST(Device, ResizeClearsAndBoundsTheSize)
{
    auto palette = Palette_class::CreateProgramPalette();
    Device d(palette.get(), nullptr, -1);
    d.fillColor = 0xC0C0C0;
    EXPECT_EQ(d.GroesseSetzen(QSize(40, 30)), 1);
    EXPECT_EQ(At(d, 39, 29), Rgb(0xC0C0C0));
    d.brush = nullptr;
    {
        Brush_class black;
        black.CreateSolid(0);
        d.brush = &black;
        d.RechteckFuellen(QRect(QPoint(0, 0), QSize(10, 10)));
        d.brush = nullptr;
    }
    EXPECT_EQ(At(d, 5, 5), Rgb(0));
    EXPECT_EQ(d.GroesseSetzen(QSize(40, 30)), 1);  // same size: only cleared
    EXPECT_EQ(At(d, 5, 5), Rgb(0xC0C0C0));
    EXPECT_EQ(d.GroesseSetzen(QSize(0, 0)), 1);  // empty: no picture, still a success
    EXPECT_FALSE(d.HasPicture());
    EXPECT_EQ(d.GroesseSetzen(QSize(100000, 100000)), 0);  // absurd: refused, nothing allocated
    EXPECT_FALSE(d.HasPicture());
    d.TextAusgeben(QPoint(1, 1), "x");  // drawing without a picture changes nothing
    EXPECT_EQ(d.GroesseSetzen(QSize(3, 3)), 1);

    Device mono(palette.get(), nullptr, 1);
    mono.fillColor = 0x000000;
    mono.GroesseSetzen(QSize(4, 4));
    mono.HintergrundFuellen();
    EXPECT_EQ(At(mono, 0, 0), Rgb(0xFFFFFF));  // a one-bit device clears to white
}

TEST(Device, RightAndBottomEdgesAndLineEndsAreLeftOut)
{
    auto palette = Palette_class::CreateProgramPalette();
    Device d(palette.get(), nullptr, -1);
    d.GroesseSetzen(QSize(20, 20));
    Brush_class black;
    black.CreateSolid(0);
    d.brush = &black;
    d.RechteckFuellen(QRect(QPoint(2, 2), QSize(5, 5)));  // 2..6 filled, 7 not
    EXPECT_EQ(At(d, 2, 2), Rgb(0));
    EXPECT_EQ(At(d, 6, 6), Rgb(0));
    EXPECT_EQ(At(d, 7, 6), Rgb(0xFFFFFF));
    EXPECT_EQ(At(d, 6, 7), Rgb(0xFFFFFF));
    d.brush = nullptr;

    Pen_class red(kPenSolid, 1, 0x0000B8);
    d.pen = &red;
    d.Linie(QPoint(10, 10), QPoint(15, 10));
    EXPECT_EQ(At(d, 10, 10), Rgb(0x0000B8));
    EXPECT_EQ(At(d, 14, 10), Rgb(0x0000B8));
    EXPECT_EQ(At(d, 15, 10), Rgb(0xFFFFFF));  // the end point is not drawn

    // Polygon outlines are not closed: the last edge back to the start is missing.
    const QPoint open[3] = {QPoint(2, 15), QPoint(8, 15), QPoint(8, 19)};
    d.PolygonFuellen(3, open);
    EXPECT_EQ(At(d, 5, 15), Rgb(0x0000B8));
    EXPECT_EQ(At(d, 5, 17), Rgb(0xFFFFFF));
}

TEST(Device, DottedPensAndPatternBrushesUseTheBackgroundColour)
{
    auto palette = Palette_class::CreateProgramPalette();
    Device d(palette.get(), nullptr, -1);
    d.GroesseSetzen(QSize(16, 16));
    d.backgroundColor = 0x808080;
    Pen_class dots(kPenDot, 1, 0x000000);
    d.pen = &dots;
    d.Linie(QPoint(0, 0), QPoint(12, 0));
    for (int x = 0; x < 12; ++x)  // three on, three off, gaps in the background colour
        EXPECT_EQ(At(d, x, 0), (x / 3) % 2 == 0 ? Rgb(0) : Rgb(0x808080)) << x;

    // A pattern of 1-bits on the left half: they take the background colour, 0-bits the text
    // colour.
    QImage tile(8, 8, QImage::Format_Mono);
    tile.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, x < 4 ? 1 : 0);
    Bitmap_class bitmap;
    bitmap.Attach(tile);
    Brush_class pattern;
    pattern.CreatePattern(bitmap);
    d.brush = &pattern;
    d.backgroundColor = 0x00A000;
    d.textColor = 0x000000;
    d.RechteckFuellen(QRect(QPoint(0, 8), QSize(8, 8)));
    EXPECT_EQ(At(d, 1, 9), Rgb(0x00A000));
    EXPECT_EQ(At(d, 6, 9), Rgb(0x000000));
}

TEST(Device, TextLinesStandOneTextHeightApartWithTabStops)
{
    auto palette = Palette_class::CreateProgramPalette();
    Device d(palette.get(), nullptr, -1);
    d.GroesseSetzen(QSize(200, 80));
    Font_class font;
    font.SetSize(QSize(0, 16));
    d.font = &font;
    const int h = d.TextAusdehnung("A").height();
    d.TextZeilenAusgeben(QPoint(0, 0), "A\nA", nullptr, 0);
    auto inked = [&](int y) {
        for (int x = 0; x < 40; ++x)
            if (At(d, x, y) == Rgb(0))
                return true;
        return false;
    };
    int top1 = 0;
    while (top1 < 80 && !inked(top1))
        ++top1;
    int gap = top1;
    while (gap < 80 && inked(gap))
        ++gap;
    int top2 = gap;
    while (top2 < 80 && !inked(top2))
        ++top2;
    ASSERT_GE(top1, h / 8);
    EXPECT_EQ(top2 - top1, h);

    // Stops {0, 50, 100, 0}: two stops, origin 0; the second field starts at 50.
    d.GroesseSetzen(QSize(200, 80));
    const int tabs[4] = {0, 50, 100, 0};
    d.TextZeilenAusgeben(QPoint(0, 0), "\tI", tabs, 4);
    int firstInk = -1;
    for (int x = 0; x < 200 && firstInk < 0; ++x)
        for (int y = 0; y < 30; ++y)
            if (At(d, x, y) == Rgb(0)) {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, 50);
    EXPECT_LT(firstInk, 56);
}

// A tabbed line measured and drawn alike: without an edge its ink ends where TextZeilenEnde says;
// with a right edge nothing is drawn beyond it and the cut field ends in an ellipsis near it.
TEST(Device, TabbedLinesMeasuredAndCutAtTheRightEdge)
{
    auto palette = Palette_class::CreateProgramPalette();
    Font_class font;
    font.SetSize(QSize(0, 16));
    const int tabs[4] = {0, 150, 160, 0};
    const String_class text = "Kurz\t:\tkurz\nFixationsverluste\t:\t0% (0/402) und mehr";
    auto lastInk = [](const Device& d) {
        int last = -1;
        for (int x = 0; x < d.Groesse().width(); ++x)
            for (int y = 0; y < d.Groesse().height(); ++y)
                if (At(d, x, y) == Rgb(0))
                    last = x;
        return last;
    };
    Device wide(palette.get(), nullptr, -1);
    wide.GroesseSetzen(QSize(600, 50));
    wide.font = &font;
    const int end = wide.TextZeilenEnde(3, text, tabs, 4);
    wide.TextZeilenAusgeben(QPoint(3, 0), text, tabs, 4);
    EXPECT_GT(end, 200);
    EXPECT_LT(lastInk(wide), end);
    EXPECT_GE(lastInk(wide), end - 3);

    for (int edge : {200, 250, end - 1}) {
        Device cut(palette.get(), nullptr, -1);
        cut.GroesseSetzen(QSize(600, 50));
        cut.font = &font;
        cut.TextZeilenAusgeben(QPoint(3, 0), text, tabs, 4, edge);
        EXPECT_LT(lastInk(cut), edge) << edge;
        EXPECT_GT(lastInk(cut), edge - 20) << edge;
    }
    // A line that fits is drawn whole with the edge at its end.
    Device fits(palette.get(), nullptr, -1);
    fits.GroesseSetzen(QSize(600, 50));
    fits.font = &font;
    fits.TextZeilenAusgeben(QPoint(3, 0), text, tabs, 4, end);
    EXPECT_EQ(fits.SectionImage(), wide.SectionImage());
}

TEST(Device, AndBlendingKeepsDarkPixelsOfBoth)
{
    auto palette = Palette_class::CreateProgramPalette();
    Device page(palette.get(), 4), part(palette.get(), 4);
    page.GroesseSetzen(QSize(10, 10));
    part.GroesseSetzen(QSize(4, 4));
    Brush_class black;
    black.CreateSolid(0);
    page.brush = &black;
    page.RechteckFuellen(QRect(QPoint(0, 0), QSize(2, 10)));
    part.brush = &black;
    part.RechteckFuellen(QRect(QPoint(3, 0), QSize(1, 4)));
    page.DeviceEinblenden(1, 0, part, 0);
    EXPECT_EQ(At(page, 0, 0), Rgb(0));         // page ink stays
    EXPECT_EQ(At(page, 2, 0), Rgb(0xFFFFFF));  // white of the part leaves the page alone
    EXPECT_EQ(At(page, 4, 0), Rgb(0));         // ink of the part arrives
    page.DeviceEinblenden(0, 0, part, 1);
    EXPECT_EQ(At(page, 0, 0), Rgb(0xFFFFFF));  // a plain copy replaces
}
