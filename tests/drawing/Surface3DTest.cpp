// The three-dimensional grey picture of the fixture exam at 400 x 300: the default view (turn
// 0, tilt 40), the flat view from above (tilt 90) and the monochrome printer form, compared with
// frozen PNG files made by this code (VELMORIN_WRITE_GOLDEN=1 writes them anew).
//
// Checked by eye when they were made (Liberation, 96 dpi, no antialiasing):
//   - tilt 40: the field's grey relief as a rhombus seen from 45 degrees, the cells in their
//     deviation colours, the deep defects lower than the rest, outlined in dark yellow; cells
//     with a corner outside the raster left out (the background shows); "+X" beyond the right
//     corner and "+Y " beyond the upper corner in light grey italics; over it the point
//     symbols of the maps: the scale label "30°" centred above in dark cyan and the left eye's
//     mark "LE" at the upper left in dark red;
//   - tilt 90: no height, the rhombus flat, the same colours, label and eye mark;
//   - printer: every cell white with a black outline, label and eye mark in black.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "drawing/Surface.h"
#include "tests/drawing/SurfaceFixture.h"
#include "tests/support/GoldenImage.h"
#include "ui/ResourceManager.h"

namespace {

void CheckGolden(const std::string& name, const QImage& actual)
{
    goldenbild::Check(std::filesystem::path(VELMORIN_DRAWING_TESTS) / "golden", name, actual);
}

struct Surface3DTest : ::testing::Test {
    void SetUp() override { manager.LoadLanguageLibrary(0x409, "", 0); }
    void TearDown() override { manager.FreeLanguageLibrary(1); }
    void Prepare(VirtuelleFlaeche_klasse& s)
    {
        fixture::FillExam(s.Bild());
        s.ZeichenArt = 5;
        s.ZeichenUnterArt = 2;
        s.ObjektTyp = 20;
        s.MassStabAktuell = 30;
    }
    ResourceManager_klasse manager;
    std::unique_ptr<Palette_class> palette = Palette_class::CreateProgramPalette();
};

TEST_F(Surface3DTest, ViewsOfTheGreyRelief)
{
    struct Fall {
        const char* name;
        int16_t kipp;
        bool drucker;
    };
    for (const Fall& f : {Fall{"relief_tilt40", 40, false}, Fall{"relief_tilt90", 90, false},
                          Fall{"relief_printer", 40, true}}) {
        std::unique_ptr<VirtuelleFlaeche_klasse> s;
        if (f.drucker) {
            s = std::make_unique<VirtuelleFlaeche_klasse>(palette.get(), 4);
            s->AusgabeMedium = 2;
            s->fillColor = 0xFFFFFF;
        } else {
            s = std::make_unique<VirtuelleFlaeche_klasse>(nullptr, palette.get(), -1);
        }
        s->GroesseAnpassen(QSize(400, 300));
        Prepare(*s);
        s->Kippwinkel = f.kipp;
        s->Zeichnen();
        CheckGolden(f.name, s->SectionImage());
    }
}

TEST_F(Surface3DTest, ThePrinterFormHasOnlyBlackAndWhiteCells)
{
    VirtuelleFlaeche_klasse s(palette.get(), 4);
    s.AusgabeMedium = 2;
    s.fillColor = 0xFFFFFF;
    s.GroesseAnpassen(QSize(400, 300));
    Prepare(s);
    s.Zeichnen();
    const QImage& bild = s.SectionImage();
    // Around the centre of the relief only the cells' white and their black outlines.
    for (int y = 140; y < 160; ++y)
        for (int x = 190; x < 210; ++x) {
            const QRgb p = bild.pixel(x, y) & 0xFFFFFF;
            EXPECT_TRUE(p == 0xFFFFFF || p == 0x000000) << x << "," << y << " " << std::hex << p;
        }
}

}  // namespace
