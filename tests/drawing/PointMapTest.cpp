// Numbers, symbols and reliability of the point maps; text objects.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "drawing/Surface.h"
#include "tests/drawing/SurfaceFixture.h"
#include "tests/support/TestEnv.h"

namespace {

QRgb At(const VirtualDevice_class& d, int x, int y)
{
    return d.SectionImage().pixel(x, y) | 0xFF000000u;
}
QRgb Rgb(uint32_t colorref)
{
    return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, colorref >> 16);
}

int Count(const VirtualDevice_class& d, uint32_t colour)
{
    int n = 0;
    const QImage& image = d.SectionImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(d, x, y) == Rgb(colour))
                ++n;
    return n;
}

struct PointMapTest : ::testing::Test {
    std::unique_ptr<Palette_class> palette = Palette_class::CreateProgramPalette();
    VirtuelleFlaeche_klasse surface{nullptr, palette.get(), -1};
};

}  // namespace

TEST_F(PointMapTest, NumberTextsFollowTheSettings)
{
    OptionsRecord options;
    struct Case {
        const char* what;
        int absolut, plus, small, decimal, reverse, difference, twoValues, trend, kind, optionFlag;
        std::array<float, 3> werte;
        float probability;
        int index;
        const char* text;
    } cases[] = {
        {"small deviation as sign o", 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, {-4.5f, 0, 0}, 0, 0, "o"},
        {"small deviation as sign +", 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, {4.5f, 0, 0}, 0, 0, "+"},
        {"just beyond the sign", 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, {-4.6f, 0, 0}, 0, 0, "-5"},
        {"plus sign", 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, {3.0f, 0, 0}, 0, 0, "+3"},
        {"no plus for zero", 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, {0.2f, 0, 0}, 0, 0, "0"},
        {"negative threshold", 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, {-2.0f, 0, 0}, 0, 0, "<0"},
        {"thresholds keep their sign", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, {12.0f, 0, 0}, 0, 0, "12"},
        {"reversed deviation", 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, {7.0f, 0, 0}, 0, 0, "-7"},
        {"one decimal", 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {-7.26f, 0, 0}, 0, 0, "-7.3"},
        {"halves round away from zero", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, {-6.5f, 0, 0}, 0, 0, "-7"},
        {"change", 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, {20.0f, 14.0f, 0}, 0, 0, "-6"},
        {"change with significance +", 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, {20.0f, 28.0f, 0}, 97.5f, 0, "8+"},
        {"change with significance -", 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, {20.0f, 12.0f, 0}, -99.9f, 0, "-8-"},
        {"trend: first value is the change",
         0,
         0,
         0,
         0,
         0,
         1,
         1,
         1,
         3,
         0,
         {20.0f, 12.0f, 0},
         -99.9f,
         0,
         "-8"},
        {"a code is no number", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, {104.0f, 0, 0}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        options.SetOctopusStyleIndices(c.optionFlag);
        surface.Optionen = &options;
        surface.PlusZeichen = c.plus;
        surface.KleineAbweichungAlsZeichen = c.small;
        surface.EineDezimale = c.decimal;
        surface.VorzeichenUmkehren = c.reverse;
        surface.DifferenzModus = c.difference;
        surface.ZweiWerte = c.twoValues;
        surface.TrendSymbol = c.trend;
        surface.ZeichenArt = c.kind;
        BildPunkt p;
        p.Werte = c.werte;
        p.Wahrscheinlichkeit = c.probability;
        EXPECT_EQ(surface.ZahlenText(p, c.index, c.werte[c.index], c.absolut), c.text) << c.what;
    }
}

TEST_F(PointMapTest, ReliabilityTextsShowTheValueWhateverTheLimitAndNeverDivideByAZeroLimit)
{
    struct Case {
        int16_t value, limit;
        const char* text;
    } cases[] = {{12, 20, "fneg: 12%"},
                 {-1, 20, "fneg: -%"},
                 {-9999, 20, "fneg: -%"},
                 {25, 0, "fneg: 25%"},  // no limit known: the measured value all the same
                 {25, -3, "fneg: 25%"}};
    for (const Case& c : cases) {
        FangVersuch_klasse f;
        f.Prozent = c.value;
        f.Grenzwert = c.limit;
        EXPECT_EQ(VirtuelleFlaeche_klasse::ZuverlaessigkeitText("fneg: ", f), c.text)
            << c.value << "/" << c.limit;
    }
    // Drawn as the arrow cross with a zero limit everywhere: no crash, the arms dotted.
    surface.GroesseAnpassen(QSize(300, 300));
    fixture::FillExam(surface.Bild());
    for (auto& f : surface.Bild().Fangversuche)
        f.Grenzwert = 0;
    surface.ZuverlaessigkeitZeigen = 1;
    surface.Farbig = 0;  // numbers in black, so yellow can only be the ellipse
    surface.MassStabAktuell = 30;
    surface.ZeichenArt = 1;
    surface.ZeichenUnterArt = 2;
    surface.Zeichnen();
    EXPECT_EQ(Count(surface, 0x00FFFF), 0);  // no ratio reached 1: no yellow ellipse
}

TEST_F(PointMapTest, ProbabilityMapsShowOnlyTheirFiveCodes)
{
    surface.GroesseAnpassen(QSize(300, 300));
    fixture::FillExam(surface.Bild());
    BildDaten& bild = surface.Bild();
    *bild.Punktanzahl() = 2;
    bild.PlotEintrag(0)->X = 0;
    bild.PlotEintrag(0)->Y = 0;
    bild.PlotEintrag(0)->Werte = {-20.0f, 105.0f, 105.0f};  // a number: not drawn on kind 6
    bild.PlotEintrag(1)->X = 10 * 256;
    bild.PlotEintrag(1)->Y = 10 * 256;
    bild.PlotEintrag(1)->Werte = {120.0f, 105.0f, 105.0f};  // solid legend symbol
    surface.ZeichenArt = 6;
    surface.ZeichenUnterArt = 2;
    surface.MassStabAktuell = 30;
    surface.UeberschriftZeigen = 0;
    surface.Zeichnen();
    const QPoint symbol = surface.PunktInPixel(10.0f, 10.0f);
    EXPECT_EQ(At(surface, symbol.x(), symbol.y()), Rgb(0));
    // Nothing black near the centre point, where the number would stand.
    const QPoint centre = surface.PunktInPixel(0, 0);
    int black = 0;
    for (int y = centre.y() - 8; y <= centre.y() + 8; ++y)
        for (int x = centre.x() - 12; x <= centre.x() + 12; ++x)
            if (At(surface, x, y) == Rgb(0))
                ++black;
    EXPECT_EQ(black, 0);
}

TEST_F(PointMapTest, TrendTrianglesFollowTheSignificance)
{
    surface.GroesseAnpassen(QSize(1200, 1200));
    fixture::FillExam(surface.Bild());
    BildDaten& bild = surface.Bild();
    *bild.Punktanzahl() = 2;
    bild.PlotEintrag(0)->X = -10 * 256;
    bild.PlotEintrag(0)->Werte = {20.0f, 26.0f, 105.0f};
    bild.PlotEintrag(0)->Wahrscheinlichkeit = 97.5f;
    bild.PlotEintrag(1)->X = 10 * 256;
    bild.PlotEintrag(1)->Werte = {20.0f, 12.0f, 105.0f};
    bild.PlotEintrag(1)->Wahrscheinlichkeit = -99.9f;
    surface.ZeichenArt = 1;
    surface.ZeichenUnterArt = 2;
    surface.DifferenzModus = 1;
    surface.ZweiWerte = 1;
    surface.TrendSymbol = 1;
    surface.Farbig = 0;
    surface.MassStabAktuell = 30;
    surface.UeberschriftZeigen = 0;
    surface.Zeichnen();
    EXPECT_GT(Count(surface, 0x00A000), 10);  // green triangle up
    EXPECT_GT(Count(surface, 0x3000FF), 10);  // red triangle down

    // The triangle stands in the second line of the point, in a cell of the symbol size: the
    // large cell of 16 once the small one would be zoomed twice.
    Font_class schrift;
    surface.SchriftWaehlen(schrift, surface.ZahlenSchriftHoehe(2));
    schrift.SetBold(1);
    surface.font = &schrift;
    const int h100 = surface.TextAusdehnung("100").height();
    surface.font = nullptr;
    const int d = h100 / 8 >= 2 ? 16 * std::max(1, int(h100 / 16.0 + 0.2)) : 8 * std::max(1, h100 / 8);
    const QPoint p = surface.PunktInPixel(-10, bild.PlotEintrag(0)->Y / 256.0f);
    int top = 1200;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 600; ++x)
            if (At(surface, x, y) == Rgb(0x00A000))
                top = std::min(top, y);
    ASSERT_GE(h100, 24);                                              // big enough for the large cell
    EXPECT_EQ(top + 1, p.y() - d / 2 + int(0.5 * d * 1.18)) << h100;  // the outline is 2 wide
}

TEST_F(PointMapTest, TextBlockSizesWrapAndColour)
{
    surface.GroesseAnpassen(QSize(300, 200));
    fixture::FillExam(surface.Bild());
    BildTextAusgabe& block = *surface.Bild().TextAusgabe();
    surface.ZeichenArt = 7;
    surface.ObjektTyp = 26;
    struct Case {
        float size;
        const char* text;
        bool drawn, red;
    } cases[] = {
        {0.0f, "Text", false, false},  {101.0f, "Text", false, false},   {10.0f, "   ", false, false},
        {10.0f, "Text", true, false},  {10.0f, "#RED#Text", true, true}, {10.0f, "a #red# b", true, true},
        {100.0f, "Text", true, false},
    };
    for (const Case& c : cases) {
        block.Text = c.text;
        block.Schrifthoehe = c.size;
        surface.Zeichnen();
        EXPECT_EQ(Count(surface, 0x000000) + Count(surface, 0x0000B8) > 0, c.drawn)
            << c.text << " " << c.size;
        EXPECT_EQ(Count(surface, 0x0000B8) > 0, c.red) << c.text;
        EXPECT_EQ(Count(surface, 0x000000) > 0, c.drawn && !c.red) << c.text;
    }
    // A caption under a map whose font comes out below 9 pixels is left out; as a page text
    // (kind 7) it is drawn.
    block.Text = "Caption";
    block.Schrifthoehe = 4.0f;  // 8 pixels of 200
    surface.ZeichenArt = 1;
    surface.MassStabAktuell = 30;
    *surface.Bild().Punktanzahl() = 0;
    surface.ZuverlaessigkeitZeigen = 1;
    surface.UeberschriftZeigen = 0;
    surface.AugeZeigen = 0;
    surface.Zeichnen();
    const int withCaption = Count(surface, 0x000000);
    surface.ZeichenArt = 7;
    surface.Zeichnen();
    EXPECT_GT(Count(surface, 0x000000), withCaption);
}

// A block drawn in a small window (bold below 21 pixels) is drawn in its own weight again once
// the window is large: the picture does not depend on the sizes it was drawn at before.
TEST_F(PointMapTest, TextBlockWeightDoesNotStickAfterASmallDraw)
{
    fixture::FillExam(surface.Bild());
    BildTextAusgabe& block = *surface.Bild().TextAusgabe();
    surface.ZeichenArt = 7;
    surface.ObjektTyp = 26;
    block.Text = "Datum\t: 08.09.2018";
    block.Schrifthoehe = 6.0f;
    surface.GroesseAnpassen(QSize(500, 500));  // 30 pixels: regular
    surface.Zeichnen();
    const QImage fresh = surface.SectionImage().copy();
    surface.GroesseAnpassen(QSize(200, 200));  // 12 pixels: bold
    surface.Zeichnen();
    surface.GroesseAnpassen(QSize(500, 500));
    surface.Zeichnen();
    EXPECT_TRUE(surface.SectionImage() == fresh);
}

TEST_F(PointMapTest, WrappingBreaksAtBlanksAndHardWithoutThem)
{
    struct Case {
        const char* text;
        int length;
        const char* lines;
    } cases[] = {
        {"alpha beta gamma", 11, "alpha beta\ngamma"},
        {"alpha\nbeta gamma", 11, "alpha\nbeta gamma"},
        {"abcdefghijklmnop", 5, "abcde\nfghij\nklmno\np"},  // no blank: hard break, no endless walk
        {"ab  cd", 3, "ab\ncd"},
        {"short", 40, "short"},
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtuelleFlaeche_klasse::TextUmbrechen(c.text, c.length), c.lines) << c.text;
}

TEST_F(PointMapTest, CumulativeCurveEdgeCases)
{
    surface.GroesseAnpassen(QSize(300, 200));
    surface.ZeichenArt = 8;
    surface.MassStabAktuell = 30;
    surface.UeberschriftZeigen = 0;
    for (int16_t points : {int16_t(0), int16_t(1)}) {
        fixture::FillExam(surface.Bild());
        *surface.Bild().Punktanzahl() = points;
        surface.Zeichnen();  // frame and scales, no curve, no division by an empty range
        EXPECT_EQ(Count(surface, 0xFFFFFF), 0) << points;
        EXPECT_GT(Count(surface, 0x808080), 0) << points;
    }
    fixture::FillExam(surface.Bild());
    surface.Zeichnen();
    EXPECT_GT(Count(surface, 0x00FFFF), 0);        // the band
    EXPECT_GT(Count(surface, 0x0000FF), 0);        // segments below it
    surface.Bild().KurveUntergrenze()[0] = -8.5f;  // an unusable band: no band, no colours
    surface.Zeichnen();
    EXPECT_EQ(Count(surface, 0x00FFFF), 0);
    EXPECT_EQ(Count(surface, 0x0000FF), 0);
    EXPECT_GT(Count(surface, 0xFFFFFF), 0);
}

TEST_F(PointMapTest, TimeCourseSpreadsOneDayAndBoundsTheBoxes)
{
    surface.GroesseAnpassen(QSize(400, 300));
    fixture::FillTrend(surface.Bild(), {0, 0, 0, 60});
    surface.ZeichenArt = 9;
    surface.Zeichnen();
    ASSERT_EQ(surface.verlauf.size(), 4u);
    std::vector<float> sameDay;
    for (const auto& e : surface.verlauf)
        if (e.datum.Differenz(surface.verlauf[surface.verlaufNachSchluessel[0]].datum, 0) == 0)
            sameDay.push_back(e.zeitpunkt);
    std::sort(sameDay.begin(), sameDay.end());
    ASSERT_EQ(sameDay.size(), 3u);
    EXPECT_FLOAT_EQ(sameDay[0], 0.0f);
    EXPECT_FLOAT_EQ(sameDay[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(sameDay[2], 2.0f / 3);
    const int width = surface.VerlaufBoxBreite();
    EXPECT_GE(width, 3);
    EXPECT_LE(width, int(300 * 0.044));
    for (const auto& e : surface.verlauf)
        EXPECT_EQ(e.rechts - e.links, width);

    // FD values of -102 % and 50 % fall on the bottom and the top of the value axis.
    surface.verlauf[0].werte[17] = -102.0f;
    surface.verlauf[1].werte[17] = 50.0f;
    const float sy = 10.0f;
    surface.VerlaufHoehenBerechnen(sy);
    EXPECT_NEAR(surface.verlauf[0].hoehen[17], 31 * sy, 1);
    EXPECT_NEAR(surface.verlauf[1].hoehen[17], -11 * sy, 1);

    // Exams far apart: the widest box is still 4.4 % of the height.
    fixture::FillTrend(surface.Bild(), {0, 400});
    surface.Zeichnen();
    EXPECT_EQ(surface.VerlaufBoxBreite(), int(300 * 0.044));
}

// Exams on known dates lie on the date axis at their dates: between the ticks of their years, at
// their share of the year, in every time-course diagram. The x of each exam's point is read
// against the year ticks drawn under the frame (points and ticks share one scale; the points
// used to stand on a scale 11 % narrower, so the October 2024 exam sat near 2024.2).
TEST_F(PointMapTest, ExamsLieOnTheDateAxisAtTheirDates)
{
    const QSize size(800, 500);
    surface.GroesseAnpassen(size);
    const char* dates[] = {"12.01.2019", "20.07.2020", "03.08.2021", "15.09.2022", "24.10.2024"};
    Datum_klasse jan2020;
    jan2020.AusText("01.01.2020", 1031, 0, 0);
    const int left = size.width() * 8 / 100, right = size.width() * 96 / 100;
    const int bottom = size.height() * 83 / 100, top = size.height() * 4 / 100;
    const int tickRow = bottom + (bottom - top) / 60 / 2 + 1;
    for (int kind : {9, 10, 12}) {
        SCOPED_TRACE(kind);
        fixture::FillTrend(surface.Bild(), {0, 1, 2, 3, 4});
        for (int32_t key = 1; key <= 5; ++key)
            static_cast<TrendEintrag*>(surface.Bild().TrendListe()->GetAt(key))
                ->Datum.AusText(dates[key - 1], 1031, 0, 0);
        surface.ZeichenArt = kind;
        surface.Zeichnen();
        // The ticks: the first dark column of each run on a row through the tick marks.
        std::vector<int> ticks;
        for (int x = left + 1; x < right; ++x)
            if (qGray(At(surface, x, tickRow)) < 64 && qGray(At(surface, x - 1, tickRow)) >= 64)
                ticks.push_back(x);
        ASSERT_GE(ticks.size(), 5u);  // 1 January 2020, 2021 ...
        const double perYear = double(ticks.back() - ticks.front()) / double(ticks.size() - 1);
        for (std::size_t t = 1; t < ticks.size(); ++t)
            EXPECT_NEAR(ticks[t] - ticks[t - 1], perYear, 1.0);
        ASSERT_EQ(surface.verlauf.size(), 5u);
        for (const auto& e : surface.verlauf) {
            const double expected = ticks.front() + e.datum.Differenz(jan2020, 0) / 365.0 * perYear;
            const int x = left + e.links + (e.rechts - e.links) / 2;
            EXPECT_NEAR(x, expected, 2.0) << e.datum.Text.c_str();
        }
    }
}

// Percentile curves that run close together: each of the eleven labels stands beside its own
// curve (centred on the curve's height at the point it is placed at), none covers another or
// a cross of the median, and the letters stay legible (at least 11 pixels a line on screen)
// however small the picture.
TEST_F(PointMapTest, EachPercentileLabelStandsBesideItsOwnCurve)
{
    for (const QSize size : {QSize(600, 450), QSize(390, 290), QSize(470, 200)}) {
        SCOPED_TRACE(size.width());
        surface.GroesseAnpassen(size);
        fixture::FillTrend(surface.Bild(), {0, 120, 300});
        for (int32_t key = 1; key <= 3; ++key) {
            auto* e = static_cast<TrendEintrag*>(surface.Bild().TrendListe()->GetAt(key));
            for (int d = 0; d < 11; ++d)
                e->Dezile[d] = 1.0f - 0.6f * float(d) - float(key);
        }
        surface.ZeichenArt = 12;
        surface.Zeichnen();
        const auto& labels = surface.VerlaufBeschriftungen;
        ASSERT_EQ(labels.size(), 11u);
        // The curve's height at x, between the points of the exams.
        const int links = size.width() * 8 / 100;
        const auto kurve = [&](int d, int x) {
            std::vector<QPoint> p;
            for (const int i : surface.verlaufNachSchluessel) {
                const auto& e = surface.verlauf[std::size_t(i)];
                p.emplace_back(links + e.links + (e.rechts - e.links) / 2,
                               std::max(e.hoehen[std::size_t(d)], surface.VerlaufObergrenze));
            }
            for (std::size_t j = 0; j + 1 < p.size(); ++j)
                if (x >= p[j].x() && x <= p[j + 1].x())
                    return double(p[j].y()) + double(p[j + 1].y() - p[j].y()) * (x - p[j].x()) /
                                                  std::max(1, p[j + 1].x() - p[j].x());
            return double(x < p.front().x() ? p.front().y() : p.back().y());
        };
        std::set<int> kurven;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const auto& l = labels[i];
            kurven.insert(l.index);
            EXPECT_GE(l.kasten.height(), 11) << l.index;
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(l.kasten)) << l.index;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(l.kasten.intersects(labels[j].kasten)) << l.index << " " << labels[j].index;
            // Its place lies on its own curve (the frame's zero is 4 % down plus the top of
            // the scale), the label centred on its height and on it or just beside it.
            const int nullY = size.height() * 4 / 100 - surface.VerlaufObergrenze;
            EXPECT_NEAR(l.anker.y() - nullY, kurve(l.index, l.anker.x() - links), 3.0) << l.index;
            EXPECT_LE(std::abs(l.kasten.center().y() - l.anker.y()), 1) << l.index;
            EXPECT_TRUE(l.kasten.adjusted(-12, 0, 12, 0).contains(l.anker)) << l.index;
        }
        EXPECT_EQ(kurven.size(), 11u);
    }
}

TEST_F(PointMapTest, DateScaleLabels)
{
    Datum_klasse start;
    start.AusText("28.02.2007", 1031, 0, 0);
    Datum_klasse monthStart;
    start.TageBisMonatsende(monthStart);  // 1 March 2007
    struct Case {
        int unit, format;
        const Datum_klasse* from;
        int steps;
        const char* text;
    } cases[] = {
        {1, 1031, &start, 0, "28-2"},        {1, 1031, &start, 2, "2-3"},
        {1, 1033, &start, 2, "3/2"},         {30, 1031, &monthStart, 0, "3/07"},
        {30, 1031, &monthStart, 11, "2/08"}, {365, 1031, &start, 3, "2010"},
    };
    const int saved = ProgrammDatumsformat;
    for (const Case& c : cases) {
        ProgrammDatumsformat = c.format;
        EXPECT_EQ(VirtuelleFlaeche_klasse::DatumsBeschriftung(c.unit, *c.from, c.steps), c.text)
            << c.unit << " " << c.steps;
    }
    ProgrammDatumsformat = saved;
}

TEST_F(PointMapTest, TimeCourseCurvesTakeTheColourOfTheFirstExamsSignificance)
{
    surface.GroesseAnpassen(QSize(400, 300));
    struct Case {
        int kind, index;
        float first, others;
        uint32_t colour;  // 0: black
    } cases[] = {
        {12, 5, -95.0f, 95.0f, 0x0000B8}, {12, 5, 90.0f, -99.9f, 0x00A000}, {12, 10, -90.0f, 0.0f, 0x0000B8},
        {12, 0, -89.9f, -99.9f, 0},       {10, 17, -95.0f, 0.0f, 0x0000B8}, {10, 17, 97.5f, 0.0f, 0x00A000},
        {9, 16, 99.9f, 99.9f, 0},  // the mean-deviation curve of the box plot is never coloured
    };
    for (const Case& c : cases) {
        fixture::FillTrend(surface.Bild(), {0, 120, 300});
        surface.ZeichenArt = c.kind;
        surface.Zeichnen();  // finds the first exam of the table's walk
        const int32_t first = surface.verlauf.front().schluessel;
        for (int32_t key = 1; key <= 3; ++key) {
            auto* e = static_cast<TrendEintrag*>(surface.Bild().TrendListe()->GetAt(key));
            const float s = key == first ? c.first : c.others;
            e->Bezugsdezile.fill(0.0f);
            e->BezugMD = e->BezugFD = 0.0f;
            if (c.index <= 10)
                e->Bezugsdezile[c.index] = s;
            else if (c.index == 16)
                e->BezugMD = s;
            else
                e->BezugFD = s;
        }
        surface.Zeichnen();
        if (c.kind != 9) {  // the boxes are dark red
            EXPECT_EQ(Count(surface, 0x0000B8) > 0, c.colour == 0x0000B8) << c.kind << " " << c.index;
        }
        EXPECT_EQ(Count(surface, 0x00A000) > 0, c.colour == 0x00A000) << c.kind << " " << c.index;
    }
}

// The blind spot lies on a tested point (-15, -3) of the fixture: its triangle must leave that
// value's text whole (it used to be drawn across it) and still be seen, on screen and on paper,
// with the one point alone and with its neighbours around it.
TEST_F(PointMapTest, BlindSpotMarkLeavesTheValuesReadable)
{
    const auto render = [&](bool screen, bool alone, bool mark, bool numbers) {
        std::unique_ptr<VirtuelleFlaeche_klasse> s =
            screen ? std::make_unique<VirtuelleFlaeche_klasse>(nullptr, palette.get(), -1)
                   : std::make_unique<VirtuelleFlaeche_klasse>(palette.get(), 4);
        if (!screen) {
            s->AusgabeMedium = 2;
            s->fillColor = 0xFFFFFF;
        }
        s->GroesseAnpassen(screen ? QSize(400, 300) : QSize(1200, 1200));
        BildDaten& bild = s->Bild();
        fixture::FillExam(bild);
        if (alone) {
            for (int i = 0; i < *bild.Punktanzahl(); ++i)
                if (bild.PlotEintrag(int16_t(i))->X == -15 * 256 &&
                    bild.PlotEintrag(int16_t(i))->Y == -3 * 256)
                    *bild.PlotEintrag(0) = *bild.PlotEintrag(int16_t(i));
            *bild.Punktanzahl() = 1;
        }
        if (!mark)
            *bild.BlindfleckX() = 0.0f;
        s->ZahlenUnterdruecken = numbers ? 0 : 1;
        s->MassStabAktuell = 30;
        s->ZeichenArt = 1;
        s->ZeichenUnterArt = 2;
        s->ObjektTyp = 1;
        s->Zeichnen();
        return s->SectionImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto changed = [](const QImage& a, const QImage& b) {
        std::vector<QPoint> points;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    points.emplace_back(x, y);
        return points;
    };
    for (bool screen : {true, false})
        for (bool alone : {true, false}) {
            const QImage withMark = render(screen, alone, true, true);
            const std::vector<QPoint> text =
                changed(render(screen, alone, false, true), render(screen, alone, false, false));
            const std::vector<QPoint> mark = changed(withMark, render(screen, alone, false, true));
            ASSERT_FALSE(text.empty());
            EXPECT_GT(mark.size(), 10u) << screen << alone;  // the triangle is still drawn
            QRect box;
            for (const QPoint& p : text)
                box |= QRect(p, QSize(1, 1));
            for (const QPoint& p : mark) {
                // Alone: nothing of the mark inside the value's text rectangle; among the
                // neighbours: no value pixel touched.
                if (alone)
                    ASSERT_FALSE(box.contains(p)) << screen << " " << p.x() << "," << p.y();
                else
                    ASSERT_TRUE(std::find(text.begin(), text.end(), p) == text.end())
                        << screen << " " << p.x() << "," << p.y();
            }
        }
}

// The values of a small printed map (a series page: 300 x 260 thousandths of an A4 page, here
// at 100 dpi) in letters of about 7 points at least, where they were once about 4 points.
TEST_F(PointMapTest, ValuesOfASmallPrintedMapAreLegible)
{
    VirtuelleFlaeche_klasse seite(palette.get(), 4);
    seite.AusgabeMedium = 2;
    seite.fillColor = 0xFFFFFF;
    seite.GroesseAnpassen(QSize(248, 304));
    fixture::FillExam(seite.Bild());
    seite.ZeichenArt = 1;
    seite.ZeichenUnterArt = 2;
    seite.MassStabAktuell = 30;
    seite.Zeichnen();
    // The smallest legible printed line at 100 dpi is 8 points, 12 pixels.
    EXPECT_GE(seite.ZahlenSchriftHoehe(1), 11);
    EXPECT_GE(seite.ZahlenSchriftHoehe(2), 11);
}
