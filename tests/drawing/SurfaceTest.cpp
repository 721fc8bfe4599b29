// The drawing surface: defaults, picture mapping, fonts, dispatch, colour tables, help ids and
// the placing rules of the labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drawing/Surface.h"
#include "tests/drawing/SurfaceFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"
#include "ui/WindowText.h"

namespace {

QRgb At(const VirtualDevice_class& d, int x, int y)
{
    return d.SectionImage().pixel(x, y) | 0xFF000000u;
}
QRgb Rgb(uint32_t colorref)
{
    return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, colorref >> 16);
}

// Pixels in the rectangle that differ from the background.
int Ink(const VirtualDevice_class& d, QRect area, uint32_t background = 0xC0C0C0)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (At(d, x, y) != Rgb(background))
                ++n;
    return n;
}

struct SurfaceTest : ::testing::Test {
    std::unique_ptr<Palette_class> palette = Palette_class::CreateProgramPalette();
    std::unique_ptr<VirtuelleFlaeche_klasse> Screen(QSize size)
    {
        auto s = std::make_unique<VirtuelleFlaeche_klasse>(nullptr, palette.get(), -1);
        s->GroesseAnpassen(size);
        return s;
    }
    std::unique_ptr<VirtuelleFlaeche_klasse> Printer(QSize size)
    {
        auto s = std::make_unique<VirtuelleFlaeche_klasse>(palette.get(), 4);
        s->AusgabeMedium = 2;
        s->fillColor = 0xFFFFFF;
        s->GroesseAnpassen(size);
        return s;
    }
};

}  // namespace

TEST_F(SurfaceTest, NewSurfaceDefaultsAndResizing)
{
    VirtuelleFlaeche_klasse s(nullptr, palette.get(), -1);
    EXPECT_EQ(s.MassStabAktuell, 90);
    EXPECT_EQ(s.Kippwinkel, 40);
    EXPECT_EQ(s.fillColor, 0xC0C0C0u);
    EXPECT_EQ(s.NeuZeichnenFlag, 1);
    EXPECT_EQ(s.FlaechenGroesse, QSize(8, 8));
    s.NeuZeichnenFlag = 0;
    EXPECT_EQ(s.GroesseAnpassen(QSize(8, 8)), 1);  // same size: flag untouched
    EXPECT_EQ(s.NeuZeichnenFlag, 0);
    EXPECT_EQ(s.GroesseAnpassen(QSize(50, 40)), 1);
    EXPECT_EQ(s.NeuZeichnenFlag, 1);
    EXPECT_EQ(s.FlaechenGroesse, QSize(50, 40));
    EXPECT_EQ(s.GroesseAnpassen(QSize(90000, 90000)), 0);  // no picture can be made
    EXPECT_EQ(s.NeuZeichnenFlag, 0);
}

TEST_F(SurfaceTest, PictureMappingOnScreenAndPaper)
{
    struct Case {
        bool printer;
        QSize size;
        int16_t scale;
        QPoint centre;
        int randX, randY;
        float ppg;
    } cases[] = {
        {false, {400, 300}, 30, {200, 158}, 40, 30, 4.0f},  // 300 x 0.53 in single precision: 158.99..
        {false, {400, 400}, 90, {200, 211}, 40, 40, 320.0f / 2 / 90},  // 211.99998..
        {true, {2000, 2000}, 30, {1000, 1059}, 250, 250, 25.0f},       // 1059.99994..
        {true, {2000, 1000}, 60, {1000, 529}, 250, 125, 750.0f / 2 / 60},
    };
    for (const Case& c : cases) {
        auto s = c.printer ? Printer(c.size) : Screen(c.size);
        s->MassStabAktuell = c.scale;
        s->AbbildungBerechnen();
        EXPECT_EQ(s->Mittelpunkt, c.centre) << c.size.width();
        EXPECT_EQ(s->RandX, c.randX);
        EXPECT_EQ(s->RandY, c.randY);
        EXPECT_FLOAT_EQ(s->PixelProGradX, c.ppg);
        EXPECT_FLOAT_EQ(s->PixelProGradY, c.ppg);
    }
    auto s = Screen({400, 300});
    s->MassStabAktuell = 30;
    s->AbbildungBerechnen();
    EXPECT_EQ(s->PunktInPixel(10.0f, 10.0f), QPoint(240, 118));  // degrees grow right and up
    EXPECT_EQ(s->PunktInPixel(-0.3f, -0.3f), QPoint(199, 159));
    // Far outside the field the products stop at the ends of a short instead of overflowing.
    EXPECT_EQ(s->PunktInPixel(1e9f, -1e9f), QPoint(200 + 32767, 158 + 32768));
}

TEST_F(SurfaceTest, LengthsRoundAndKeepSixPixelsOnScreen)
{
    auto screen = Screen({400, 300});
    auto paper = Printer({400, 300});
    for (auto* s : {screen.get(), paper.get()}) {
        s->MassStabAktuell = 30;
        s->AbbildungBerechnen();
    }
    struct Case {
        float degrees;
        int onPaper, onScreen;
    } cases[] = {{0.5f, 2, 6}, {-0.6f, -2, 6}, {2.0f, 8, 8}, {0.375f, 2, 6}};
    // The printer's margins are wider, so its scale differs: take its own pixels per degree.
    for (const Case& c : cases) {
        EXPECT_EQ(screen->LaengeInPixel(c.degrees), c.onScreen) << c.degrees;
        paper->PixelProGradY = 4.0f;
        EXPECT_EQ(paper->LaengeInPixel(c.degrees), c.onPaper) << c.degrees;
    }
}

TEST_F(SurfaceTest, FontHeightsUpToTwentyAreBold)
{
    auto s = Screen({100, 100});
    struct Case {
        int height;
        bool bold;
    } cases[] = {{20, true}, {21, false}, {8, true}};
    for (const Case& c : cases) {
        Font_class font;
        s->SchriftWaehlen(font, c.height);
        EXPECT_EQ(font.Logical().height, c.height);
        EXPECT_EQ(font.Logical().weight > 499, c.bold) << c.height;
        EXPECT_EQ(s->font, &font);
    }
    Font_class keep;
    const int before = keep.Logical().height;
    s->SchriftWaehlen(keep, 0);
    EXPECT_EQ(keep.Logical().height, before);
}

TEST_F(SurfaceTest, UnknownKindIsReportedAndTheDateStillDrawn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    auto s = Screen({300, 200});
    fixture::FillExam(s->Bild());
    s->ObjektTyp = 1;
    s->DatumZeigen = 1;
    s->ZeichenArt = 15;
    s->Zeichnen();
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const DialogRequest& r = testenv::Dialogs().Shown()[0];
    EXPECT_EQ(r.kind, DialogRequest::Kind::SeriousError);
    EXPECT_EQ(r.code, "-1");
    EXPECT_EQ(r.line, "906");
    EXPECT_EQ(r.file, "VFlaech0");
    EXPECT_EQ(r.message, "Zeichnen");
    EXPECT_EQ(s->NeuZeichnenFlag, 0);
    // The date label: a white box at the top centre.
    EXPECT_EQ(At(*s, s->Mittelpunkt.x(), 1), Rgb(0xFFFFFF));
    EXPECT_GT(Ink(*s, QRect(100, 0, 100, 20), 0xFFFFFF), 0);
}

TEST_F(SurfaceTest, GreenClassesOnScreenAndPaper)
{
    struct Case {
        bool printer;
        int separate;
        uint32_t class3, class4, symbol3, symbol4;
    } cases[] = {
        {false, 1, 0x00C040, 0x00A000, 0x00A000, 0x007F00},
        {false, 0, 0x00A000, 0x00A000, 0x007F00, 0x007F00},
        {true, 0, 0x00E800, 0x00E800, 0x007F00, 0x007F00},
        {true, 1, 0x00E800, 0x00A000, 0x00A000, 0x007F00},
    };
    for (const Case& c : cases) {
        auto s = c.printer ? Printer({60, 60}) : Screen({60, 60});
        s->GruenStufenGetrennt = c.separate;
        s->Zeichnen();
        EXPECT_EQ(s->GraustufenFarben[3], c.class3) << c.printer << c.separate;
        EXPECT_EQ(s->GraustufenFarben[4], c.class4);
        EXPECT_EQ(s->SymbolFarben[3], c.symbol3);
        EXPECT_EQ(s->SymbolFarben[4], c.symbol4);
    }
}

TEST_F(SurfaceTest, HelpIdsByObjectType)
{
    auto s = Screen({10, 10});
    const std::pair<int, int> cases[] = {{2, 50001}, {3, 50001},  {4, 50001}, {30, 208},   {35, 40004},
                                         {0, 40004}, {19, 40004}, {1, 50000}, {34, 50029}, {27, 50009}};
    for (auto [type, id] : cases) {
        s->ObjektTyp = type;
        EXPECT_EQ(s->HilfeKontextId(), id) << type;
    }
}

TEST_F(SurfaceTest, AnchorCodesPlaceAndAlignTexts)
{
    auto s = Screen({300, 200});
    struct Case {
        uint32_t code;
        QPoint at;
        uint32_t align;
        bool turned;
    } cases[] = {
        {0x101, {0, 0}, 0, false},     {0x10001, {150, 0}, 6, false},     {0x1001, {300, 0}, 2, false},
        {0x100100, {0, 100}, 6, true}, {0x110000, {150, 100}, 30, false}, {0x101000, {300, 100}, 30, true},
        {0x110, {0, 200}, 24, false},  {0x10010, {150, 200}, 30, false},  {0x1010, {300, 200}, 26, false},
    };
    for (const Case& c : cases) {
        uint32_t align = 99;
        bool turned = false;
        EXPECT_EQ(s->AnkerPosition(c.code, align, turned), c.at) << std::hex << c.code;
        EXPECT_EQ(align, c.align) << std::hex << c.code;
        EXPECT_EQ(turned, c.turned) << std::hex << c.code;
    }
}

TEST_F(SurfaceTest, HeadingNeedsTwoHundredAndOnePixels)
{
    for (auto [height, drawn] : {std::pair{200, false}, std::pair{201, true}}) {
        auto s = Screen({300, height});
        s->ObjektTyp = 9;  // the literal caption "Region"
        s->UeberschriftZeichnen();
        EXPECT_EQ(Ink(*s, QRect(0, 0, 300, height)) > 0, drawn) << height;
    }
}

// The left caption of the probability map, "Wahrscheinlichkeiten" beside "Werte (relativ)" (in
// German), stands clearly apart from the right one at every picture size that shows both: more
// than one and a half letter heights between their inks.
TEST_F(SurfaceTest, SixPictureCaptionsStandClearlyApart)
{
    ResourceManager_klasse manager;
    ASSERT_EQ(manager.LoadLanguageLibrary(0x407, "", 0), 1);
    int beide = 0;
    for (int seite = 201; seite <= 420; ++seite) {
        auto allein = Screen({seite, seite});
        allein->ObjektTyp = 2;  // "Werte (relativ)" alone
        allein->UeberschriftZeichnen();
        auto paar = Screen({seite, seite});
        paar->ObjektTyp = 24;
        paar->UeberschriftZeichnen();
        int rechtsAnfang = seite, linksEnde = -1, oben = seite, unten = -1;
        for (int y = seite / 2; y < seite; ++y)
            for (int x = 0; x < seite; ++x) {
                const QRgb a = At(*allein, x, y);
                if (a != Rgb(0xC0C0C0)) {
                    rechtsAnfang = std::min(rechtsAnfang, x);
                    oben = std::min(oben, y);
                    unten = std::max(unten, y);
                }
                if (At(*paar, x, y) != a)
                    linksEnde = std::max(linksEnde, x);
            }
        ASSERT_GE(unten, oben) << seite;
        if (linksEnde < 0)
            continue;  // too narrow: the right caption alone
        ++beide;
        const int hoehe = unten - oben + 1;
        EXPECT_GT(2 * (rechtsAnfang - linksEnde - 1), 3 * hoehe) << seite;
    }
    EXPECT_GT(beide, 50);
    manager.FreeLanguageLibrary(1);
}

// Rows of label, "\t:\t" and value under the stops 0, 9 and 10 letter widths: every colon
// starts at the same x and every value at the same x, whether the labels fit before the first
// stop or not, in a wide area and in one narrow enough to make the block smaller (the widest row at
// full size would cross its edge). Where every
// label fits, the colons and values stand where rows without a label put them (the stops as
// stated, pixels as before); a longer label moves both columns right. The x of one row's colon
// (or value) is where the picture first differs from the one drawn without it.
// The indices panel beside the cumulative curve is captioned "Indices" on screen (it was
// captioned with the curve's name); on paper it has no caption of its own.
TEST_F(SurfaceTest, TheIndicesPanelIsCaptionedIndices)
{
    for (const bool paper : {false, true}) {
        auto s = paper ? Printer({450, 300}) : Screen({450, 300});
        fixture::FillExam(s->Bild());
        s->ObjektTyp = 28;
        s->ZeichenArt = 7;
        s->UeberschriftZeigen = 1;
        std::vector<int> ids;
        SetTextLookupObserver([&ids](int id) { ids.push_back(id); });
        s->UeberschriftZeichnen();
        SetTextLookupObserver(nullptr);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 50111), paper ? 0 : 1) << paper;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 50110), 0) << paper;
    }
}

TEST_F(SurfaceTest, TabbedRowsKeepColonsAndValuesInColumns)
{
    struct Case {
        std::vector<std::string> labels;
        int width;
        bool moved;
    } cases[] = {
        {{"Date", "Pupil", "N"}, 600, false},
        {{"Date", "Fixation target", "Pupil", "False negatives"}, 600, true},
        {{"Datum", "Hintergrund", "Fixationsverluste", "Visus"}, 600, true},
        {{"Datum", "Hintergrund", "Fixationsverluste", "Visus"}, 220, true},
    };
    auto draw = [&](int width, const std::vector<std::string>& labels, int row, int without) {
        auto s = Screen({width, 300});
        fixture::FillExam(s->Bild());
        s->ZeichenArt = 7;
        s->ObjektTyp = 26;
        BildTextAusgabe& block = *s->Bild().TextAusgabe();
        block.Schrifthoehe = 6.0f;  // 18 pixels
        block.Tabulatoren = 1;
        block.TabInProzent = 0;
        block.Tabstopps = {0, 9, 10};
        std::string text;
        for (int r = 0; r < int(labels.size()); ++r)
            text += labels[r] + (r == row && without == 1 ? "\t\t" : "\t:\t") +
                    (r == row && without == 2 ? "" : "0.8 (0/402)") + "\n";
        block.Text = text;
        s->Zeichnen();
        return s->SectionImage().copy();
    };
    auto firstDifference = [](const QImage& a, const QImage& b) {
        for (int x = 0; x < a.width(); ++x)
            for (int y = 0; y < a.height(); ++y)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return x;
        return -1;
    };
    // Colon and value x of row r.
    auto columns = [&](int width, const std::vector<std::string>& labels, int r) {
        const QImage whole = draw(width, labels, -1, 0);
        return std::pair(firstDifference(whole, draw(width, labels, r, 1)),
                         firstDifference(whole, draw(width, labels, r, 2)));
    };
    for (const Case& c : cases) {
        const auto stated = columns(c.width, std::vector<std::string>(c.labels.size()), 0);
        ASSERT_GT(stated.first, 0) << c.width;
        ASSERT_GT(stated.second, stated.first) << c.width;
        const auto first = columns(c.width, c.labels, 0);
        EXPECT_EQ(first.first > stated.first, c.moved) << c.labels[1] << " " << c.width;
        for (int r = 1; r < int(c.labels.size()); ++r)
            EXPECT_EQ(columns(c.width, c.labels, r), first) << c.labels[r] << " " << c.width;
    }
    // The narrow area draws the German rows smaller, their columns widened at that size.
    EXPECT_LT(columns(220, cases[3].labels, 0).second, columns(600, cases[3].labels, 0).second);
}

TEST_F(SurfaceTest, RingsLieAtTheScaleSteps)
{
    struct Case {
        int16_t scale;
        std::vector<int> radiiDegrees;
    } cases[] = {{60, {30, 60}}, {30, {10, 20, 30}}, {90, {30, 60, 90}}};
    for (const Case& c : cases) {
        auto s = Screen({400, 300});
        s->MassStabAktuell = c.scale;
        s->AbbildungBerechnen();
        s->RingeZeichnen();
        const int cx = s->Mittelpunkt.x(), cy = s->Mittelpunkt.y();
        // The right edge of each circle: one pixel inside its radius (edges are exclusive).
        std::vector<int> found, expected;
        for (int x = cx + 1; x < 400; ++x)
            if (At(*s, x, cy) == Rgb(0x808080))
                found.push_back(x - cx);
        for (int r : c.radiiDegrees)
            expected.push_back(int(r * s->PixelProGradX) - 1);
        EXPECT_EQ(found, expected) << c.scale;
    }
    auto tiny = Screen({400, 300});
    tiny->MassStabAktuell = 10;
    tiny->AbbildungBerechnen();
    tiny->PixelProGradX = tiny->PixelProGradY = 0.2f;  // ten degrees are two pixels: no ring
    tiny->RingeZeichnen();
    EXPECT_EQ(Ink(*tiny, QRect(0, 0, 400, 300)), 0);
}

TEST_F(SurfaceTest, ScaleLabelIsFramedOnlyForPointsBeyondTheScale)
{
    auto s = Screen({100, 100});
    BildDaten& bild = s->Bild();
    struct Case {
        int16_t scale;
        float x, y;
        const char* text;
    } cases[] = {
        {90, 95.0f, 0.0f, "  90\xB0"},  // beyond 90 degrees: not counted
        {30, 45.0f, 0.0f, "<<   30\xB0 >>"},  {30, 30.0f, 0.0f, "  30\xB0"},
        {30, 21.5f, 21.5f, "  30\xB0"},        // 30.41 + 0.49 truncates to 30: on the circle
        {30, 30.52f, 0.0f, "<<   30\xB0 >>"},  // 30.52 + 0.49 truncates to 31
    };
    for (const Case& c : cases) {
        bild.Zuruecksetzen();
        *bild.Punktanzahl() = 1;
        bild.PlotEintrag(0)->X = int16_t(c.x * 256);
        bild.PlotEintrag(0)->Y = int16_t(c.y * 256);
        s->MassStabAktuell = c.scale;
        EXPECT_EQ(s->MassStabText(), c.text) << c.x << "," << c.y;
    }
}

// The unit beside the scale's 0 stands clear of it: drawn once without and once with the unit,
// the unit's ink (the difference) ends at least two blank columns before the figures' ink in the
// rows they share, at every size a curve picture is drawn.
TEST_F(SurfaceTest, TheScaleUnitStandsClearOfItsZero)
{
    for (const QSize size : {QSize(300, 220), QSize(400, 300), QSize(600, 450), QSize(200, 150)}) {
        SCOPED_TRACE(size.width());
        const auto draw = [&](const char* unit) {
            auto s = Screen(size);
            s->HintergrundFuellen();
            Font_class font;
            s->SchriftWaehlen(font, size.height() / 20);
            VirtuelleFlaeche_klasse::Rahmen frame;
            frame.links = size.width() * 20 / 100;
            frame.rechts = size.width() * 92 / 100;
            frame.oben = size.height() * 8 / 100;
            frame.unten = size.height() * 86 / 100;
            frame.breite = frame.rechts - frame.links;
            frame.hoehe = frame.unten - frame.oben;
            s->SkalaSenkrechtZeichnen(font, frame, 10, -35, 1, unit, 0);
            return s->SectionImage().copy();
        };
        const QImage bare = draw(""), withUnit = draw("[dB]");
        int unitRight = -1, top = size.height(), bottom = -1;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (bare.pixel(x, y) != withUnit.pixel(x, y)) {
                    unitRight = std::max(unitRight, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(unitRight, 0);
        int zeroLeft = size.width();
        const QRgb background = bare.pixel(0, 0);
        for (int y = top; y <= bottom; ++y)
            for (int x = unitRight + 1; x < size.width() * 20 / 100 - 1; ++x)
                if (bare.pixel(x, y) != background) {
                    zeroLeft = std::min(zeroLeft, x);
                    break;
                }
        EXPECT_GE(zeroLeft - unitRight - 1, 2);
    }
}

// The two-eye caption "LE+RE" at the upper right of a field stays clear of the field's circle
// (it used to reach into it at the right/left display's size): no pixel of its colour lies
// within the circle, and it is still drawn.
TEST_F(SurfaceTest, TheTwoEyeCaptionStaysOutsideTheCircle)
{
    ResourceManager_klasse manager;
    ASSERT_EQ(manager.LoadLanguageLibrary(0x409, "", 0), 1);
    for (const QSize size : {QSize(330, 440), QSize(400, 300), QSize(300, 400), QSize(600, 450)}) {
        SCOPED_TRACE(size.width());
        auto s = Screen(size);
        fixture::FillExam(s->Bild());
        *s->Bild().Auge() = 4;
        s->MassStabAktuell = 30;
        s->ObjektTyp = 13;
        s->ZeichenArt = 2;
        s->Zeichnen();
        const double rx = s->MassStabAktuell * s->PixelProGradX, ry = s->MassStabAktuell * s->PixelProGradY;
        ASSERT_GT(rx, 10.0);
        int caption = 0, inside = 0;
        for (int y = 0; y < s->Mittelpunkt.y(); ++y)
            for (int x = s->Mittelpunkt.x(); x < size.width(); ++x)
                if (At(*s, x, y) == Rgb(0x0000B8)) {
                    ++caption;
                    const double dx = (x - s->Mittelpunkt.x()) / rx, dy = (y - s->Mittelpunkt.y()) / ry;
                    if (dx * dx + dy * dy < 1.0)
                        ++inside;
                }
        EXPECT_GT(caption, 20);
        EXPECT_EQ(inside, 0);
    }
}

TEST_F(SurfaceTest, LegendRowsFollowTheHeight)
{
    for (auto [height, zoomed] : {std::pair{80, true}, std::pair{79, false}}) {
        auto s = Screen({200, height});
        fixture::FillExam(s->Bild());
        s->ZeichenArt = 11;
        s->Zeichnen();
        // The solid symbol of "P < 0.5 %" at y = 6 b, b = height / 10; zoom b / 8 (1 or 0).
        const int b = height / 10;
        EXPECT_EQ(At(*s, 3, 6 * b + 3) == Rgb(0), zoomed) << height;
        EXPECT_EQ(Ink(*s, QRect(0, 0, 8, height)) > 0, zoomed) << height;
    }
}

TEST_F(SurfaceTest, TooManyPointsAreReportedWithoutDrawingThem)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    auto s = Screen({300, 300});
    fixture::FillExam(s->Bild());
    *s->Bild().Punktanzahl() = 400;
    s->ZeichenArt = 1;
    s->ZeichenUnterArt = 2;
    s->MassStabAktuell = 30;
    s->Zeichnen();
    bool reported = false;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.message == "ZahlenWerteZeichnen" && r.line == "115" && r.code == "-1")
            reported = true;
    EXPECT_TRUE(reported);
    EXPECT_EQ(s->NeuZeichnenFlag, 0);
}

TEST_F(SurfaceTest, EmptyPictureDataAndOddScalesDrawNoMap)
{
    for (int16_t scale : {int16_t(0), int16_t(-5), int16_t(91)}) {
        auto s = Screen({200, 200});
        fixture::FillExam(s->Bild());
        s->MassStabAktuell = scale;
        s->ZeichenArt = 2;
        s->UeberschriftZeigen = 0;
        s->Zeichnen();  // no grey map, no division by a zero scale
        EXPECT_EQ(s->NeuZeichnenFlag, 0);
    }
    auto s = Screen({200, 200});
    s->ZeichenArt = 3;  // never filled: the no-data path
    s->Zeichnen();
    EXPECT_EQ(s->NeuZeichnenFlag, 0);
}

// Lines too long for a printed text object's area are broken between words: every word kept
// with the blanks that stood before it (a word after a run of blanks once lost them), each
// line within the width, a continuation line indented; a tabbed table row is never broken.
TEST_F(SurfaceTest, PrintedLinesBreakBetweenWords)
{
    const std::string text = "Velmorin Gesichtsfeld-Untersuchungsverwaltung   verbessern sich signifikant";
    auto s = Printer(QSize(360, 60));
    Font_class schrift;
    s->SchriftWaehlen(schrift, 16);
    const std::string umbrochen = s->ZeilenUmbrechen(0, (text + "\nA\tB").c_str()).c_str();
    std::vector<std::string> zeilen;
    std::stringstream in(umbrochen);
    for (std::string z; std::getline(in, z);)
        zeilen.push_back(z);
    ASSERT_GE(zeilen.size(), 3u);
    std::string zusammen;
    for (std::size_t i = 0; i + 1 < zeilen.size(); ++i) {
        EXPECT_LE(s->TextAusdehnung(zeilen[i].c_str()).width(), 360) << zeilen[i];
        if (i > 0)
            EXPECT_EQ(zeilen[i].rfind("  ", 0), 0u) << zeilen[i];
        zusammen += (i ? " " : "") + zeilen[i];
    }
    EXPECT_EQ(WindowText(zusammen).simplified(), WindowText(text).simplified());
    EXPECT_EQ(umbrochen.find("sichsignifikant"), std::string::npos);
    EXPECT_EQ(zeilen.back(), "A\tB");
    s->font = nullptr;
}
