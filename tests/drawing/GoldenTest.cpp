// Every drawing kind of the fixture exam at a screen size (400 x 300, 21 colours) and a printer
// size (1200 x 1200, 16 colours), compared with frozen palette-indexed PNG files made by this
// code. VELMORIN_WRITE_GOLDEN=1 writes them anew.
//
// Checked by eye when they were made (fonts Liberation, 96 dpi, no antialiasing):
//   - numeric maps: field circle, rings at 10/20/30 degrees, axis cross; every point's value
//     centred on its place, coloured by grey class on screen; the blind-spot triangle at
//     (-15, -3), just below that point's value "-5" (made again when the mark stopped being
//     drawn across the value: "-5" whole, the triangle clear of it and of "0" below; on the
//     probability map clear under the symbol); "  30°" centred above the field; the eye text
//     of the left eye at the upper left; the reliability texts at the lower right (false
//     positives red, false negatives "-%"), or the arrow cross with a red upper arm, a yellow
//     ellipse and a dotted lower arm;
//     the significance label "MD 4.2" in red at the upper left; the date in a white box at the
//     top centre; the caption block under the map;
//   - grey maps: cells in their class colours and patterns inside the circle, empty cells
//     showing the light grey background; with numbers on top for kind 3;
//   - probability map: only symbols; legend: four rows, symbols and "P < ..." texts;
//   - cumulative curve: frame filled grey on screen (outlined white on paper), dB scale 10 .. -30
//     on the left with "[dB]" beside 0, rank scale below (0, 20 .. 100 "[%]", or 0 .. 20
//     "[N]"), dotted zero line, the band in yellow (screen) or orange (paper), the falling
//     curve white on screen and black on paper, red where it leaves the band below;
//   - box, FD and Percy plots of five exams over 400 days: frame, dB scale (FD: % scale) on the
//     left, dotted white reference line (FD: at 0 %), boxes with whiskers and median, the
//     unreliable second exam's box yellow, the mean-deviation curve with crosses; eleven Percy
//     curves labelled "0 " .. "100 " at their start, the even ones dotted; month labels
//     "4/23" .. under the frame with the unit caption; the six plot goldens made again when the
//     ticks took the points' scale: each exam at its date against the month ticks (1 March
//     2023 a month before "4/23", 26 December 2023 just after "12/23", 4 April 2024 on "4/24";
//     before, the exams drifted left of their dates and the last tick read "2/24");
//   - curve colours by trend significance (fixture: deciles 0 at +95, 50 at +89.9, 60 at -89.9,
//     90 at -90, 100 at -99.9; second index at -99.9): the Percy curve "0" and its label green,
//     "90" and "100" red, "50" and "60" black like the others; the FD curve, its crosses red;
//   - the cumulative-curve and plot goldens made again when the unit beside the scale's 0 moved
//     half a text height away from it: "[dB]  0", "dB  0", "%  0" with a clear gap, nothing
//     else moved;
//   - the two Percy goldens made again when each curve's label came to stand beside its own
//     curve at its first point, in letters of at least 11 pixels on screen: "0 --" green, "10"
//     .. "80 --" black, "90" and "100 --" red, each on the height of its own curve, none over
//     another or over the first cross (before, labels close together were pushed down, up to
//     a curve and more below their own);
//   - logo at zoom 2 (printer); no-data message centred for kind 14; text block at 1 % / 1 %.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "core/Options.h"
#include "drawing/Surface.h"
#include "tests/drawing/SurfaceFixture.h"
#include "tests/support/GoldenImage.h"
#include "ui/ResourceManager.h"

namespace {

std::filesystem::path GoldenFolder()
{
    return std::filesystem::path(VELMORIN_DRAWING_TESTS) / "golden";
}

void CheckGolden(const std::string& name, const QImage& actual)
{
    goldenbild::Check(GoldenFolder(), name, actual);
}

struct Variant {
    const char* name;
    int kind, subKind, type;
    void (*adjust)(VirtuelleFlaeche_klasse&);
};

void Nothing(VirtuelleFlaeche_klasse&) {}
void Cross(VirtuelleFlaeche_klasse& s)
{
    s.ZuverlaessigkeitZeigen = 1;
}
void Change(VirtuelleFlaeche_klasse& s)
{
    s.DifferenzModus = 1;
    s.SignifikanzLegende = 1;
}
void Block(VirtuelleFlaeche_klasse& s)
{
    BildTextAusgabe& t = *s.Bild().TextAusgabe();
    t.Text = "Patient: Example, Anna\nProgram: 32  Strategy: Normal\n#RED#Reliability: low";
    t.Schrifthoehe = 6.0f;
}
void Caption(VirtuelleFlaeche_klasse& s)
{
    BildTextAusgabe& t = *s.Bild().TextAusgabe();
    t.Text = "Mean defect 4.2 dB, loss variance 12.1";
    t.Schrifthoehe = 5.0f;
}
void RankAxis(VirtuelleFlaeche_klasse& s)
{
    s.ProzentAchse = 0;
}
void NoData(VirtuelleFlaeche_klasse& s)
{
    *s.Bild().Fehlercode() = 3;
}
void Trend(VirtuelleFlaeche_klasse& s)
{
    fixture::FillTrend(s.Bild(), {0, 120, 121, 300, 400});
}

const Variant kVariants[] = {
    {"numbers", 1, 2, 1, Caption},
    {"numbers_cross", 1, 1, 1, Cross},
    {"change", 1, 2, 14, Change},
    {"grey", 2, 2, 2, Nothing},
    {"grey_numbers", 3, 2, 3, Nothing},
    {"probabilities", 6, 2, 7, Nothing},
    {"text", 7, 0, 30, Block},
    {"legend", 11, 0, 0, Nothing},
    {"logo", 13, 0, 0, Nothing},
    {"no_data_kind", 14, 0, 1, Nothing},
    {"no_data_code", 2, 2, 2, NoData},
    {"cumulative", 8, 2, 8, Nothing},
    {"cumulative_ranks", 8, 2, 8, RankAxis},
    {"box_plot", 9, 0, 32, Trend},
    {"fd_plot", 10, 0, 33, Trend},
    {"percy_plot", 12, 0, 34, Trend},
};

void Prepare(VirtuelleFlaeche_klasse& s, const Variant& v)
{
    fixture::FillExam(s.Bild());
    for (int i = 0; i < *s.Bild().Punktanzahl(); ++i) {
        BildPunkt& p = *s.Bild().PlotEintrag(int16_t(i));
        if (v.kind == 6)
            p.Werte[0] = float(120 + i % 5);
    }
    s.ZeichenArt = v.kind;
    s.ZeichenUnterArt = v.subKind;
    s.ObjektTyp = v.type;
    s.MassStabAktuell = 30;
    s.DatumZeigen = 1;
    s.GruenStufenGetrennt = 1;
    v.adjust(s);
}

struct GoldenTest : ::testing::Test {
    void SetUp() override
    {
        manager.LoadLanguageLibrary(0x409, "", 0);
        ProgrammDatumsformat = 1031;
    }
    void TearDown() override { manager.FreeLanguageLibrary(1); }
    ResourceManager_klasse manager;
    std::unique_ptr<Palette_class> palette = Palette_class::CreateProgramPalette();
};

}  // namespace

TEST_F(GoldenTest, EveryKindOnScreen)
{
    for (const Variant& v : kVariants) {
        VirtuelleFlaeche_klasse s(nullptr, palette.get(), -1);
        s.GroesseAnpassen(QSize(400, 300));
        Prepare(s, v);
        s.Zeichnen();
        EXPECT_EQ(s.SectionImage().colorCount(), 256);
        CheckGolden(std::string("screen_") + v.name, s.SectionImage());
    }
}

TEST_F(GoldenTest, EveryKindOnPaper)
{
    for (const Variant& v : kVariants) {
        VirtuelleFlaeche_klasse s(palette.get(), 4);
        s.AusgabeMedium = 2;
        s.fillColor = 0xFFFFFF;
        s.GroesseAnpassen(QSize(1200, 1200));
        Prepare(s, v);
        s.Zeichnen();
        EXPECT_EQ(s.SectionImage().colorCount(), 16);
        CheckGolden(std::string("paper_") + v.name, s.SectionImage());
    }
}
