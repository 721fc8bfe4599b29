// The display-window base on a host widget, driven the way a display control drives it: the
// exams handed over, their test types, the zoom steps, the picture windows' placement and
// clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "displays/base/DisplayWindow.h"
#include "displays/base/PictureWindow.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/ExamData.h"

namespace {

using anzeigetest::Exam;
using anzeigetest::ExamArt;

// A bare display window: the base's own answers, plus a list of the commands it received.
class TestFenster : public DisplayFenster_klasse {
public:
    // CommonFormView_class is a virtual base, so the most derived class has to construct it here;
    // the initialiser for it inside DisplayFenster_klasse is not used.
    explicit TestFenster(QWidget* view) : CommonFormView_class(view), DisplayFenster_klasse(view) {}
    int ToolBarBefehl(int id, ToolBar_class*) override
    {
        befehle.push_back(id);
        return 0;
    }
    // Only counts the calls. The zoom test reads the count to see that a changed scale invalidates
    // the output exactly once.
    void AusgabeObjekteListeInvalidisieren() override { ++invalidiert; }
    std::vector<int> befehle;
    int invalidiert = 0;
};

// The keys of a table in ascending order. GetNextAssoc moves `pos` on and the walk ends when it is
// null; sorting afterwards makes the comparison independent of the order in which the table yields
// its entries.
std::vector<int32_t> Schluessel(Table_class& table)
{
    std::vector<int32_t> keys;
    Table_class::Pos pos = table.GetStartPosition();
    while (pos) {
        int32_t k = 0;
        void* v = nullptr;
        table.GetNextAssoc(pos, k, v);
        keys.push_back(k);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(DisplayWindowTest, HandedOverExamsKeepTheirPositions)
{
    QWidget host;
    TestFenster fenster(&host);
    auto a = Exam();
    auto c = Exam({.eye = 1});
    // The null entry leaves a gap instead of closing up: the third exam keeps key 2 and key 1
    // stays absent from both tables.
    fenster.SetData({a.get(), nullptr, c.get()});
    EXPECT_EQ(Schluessel(fenster.Selektion), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Schluessel(fenster.GFDatenListe), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(fenster.AktualisierenFlag, 1);

    // An empty list replaces the earlier selection. All three answers are then 0, also
    // Typ3FlagAlle, although a single exam without any flag gives 1 there.
    fenster.SetData({});
    EXPECT_TRUE(fenster.Selektion.IsEmpty());
    EXPECT_TRUE(fenster.GFDatenListe.IsEmpty());
    EXPECT_EQ(fenster.UntersuchungsTyp(), 0);
    EXPECT_EQ(fenster.Typ3FlagAlle(), 0);
    EXPECT_EQ(fenster.Typ3FlagEiner(), 0);
}

TEST(DisplayWindowTest, TestTypesOfTheExams)
{
    // `typ` is the test type the exams share, or 0 when they differ. `alle` drops to 0 as soon as
    // one type 3 exam lacks its flag, while exams of other types do not count against it. `einer`
    // needs just one flagged type 3 exam: a flagged and an unflagged one give 3, 0, 1.
    struct Fall {
        std::vector<ExamArt> exams;
        int typ, alle, einer;
    };
    const std::vector<Fall> faelle = {
        {{{.testType = 2}}, 2, 1, 0},
        {{{.testType = 2}, {.testType = 3}}, 0, 0, 0},
        {{{.testType = 3, .typ3Flag = 1}, {.testType = 3, .typ3Flag = 1}}, 3, 1, 1},
        {{{.testType = 3, .typ3Flag = 1}, {.testType = 3}}, 3, 0, 1},
        {{{}}, 0, 1, 0},
    };
    for (std::size_t f = 0; f < faelle.size(); ++f) {
        QWidget host;
        TestFenster fenster(&host);
        // `bloecke` owns the exams and `zeiger` only carries their addresses to SetData, so the
        // blocks must outlive the three checks.
        std::vector<std::unique_ptr<GFRohBlock>> bloecke;
        std::vector<const GFRohBlock*> zeiger;
        for (const ExamArt& art : faelle[f].exams) {
            bloecke.push_back(Exam(art));
            zeiger.push_back(bloecke.back().get());
        }
        fenster.SetData(zeiger);
        EXPECT_EQ(fenster.UntersuchungsTyp(), faelle[f].typ) << "case " << f;
        EXPECT_EQ(fenster.Typ3FlagAlle(), faelle[f].alle) << "case " << f;
        EXPECT_EQ(fenster.Typ3FlagEiner(), faelle[f].einer) << "case " << f;
    }
}

TEST(DisplayWindowTest, ZoomSteps)
{
    // A step goes to the next multiple of 5 in its direction, so 23 becomes 20 or 25, while 20
    // moves on to 15. The scale stays within 5 and 90. A command that is neither step is itself
    // the wanted scale: 10 is taken as it is, 200 is cut to 90.
    struct Fall {
        int alt;
        int16_t befehl;
        int neu;
    };
    const Fall faelle[] = {
        {23, DisplayFenster_klasse::kZoomEin, 20},
        {20, DisplayFenster_klasse::kZoomEin, 15},
        {5, DisplayFenster_klasse::kZoomEin, 5},
        {23, DisplayFenster_klasse::kZoomAus, 25},
        {90, DisplayFenster_klasse::kZoomAus, 90},
        {40, 10, 10},
        {40, 200, 90},
    };
    for (const Fall& f : faelle) {
        QWidget host;
        TestFenster fenster(&host);
        fenster.MassStab = f.alt;
        EXPECT_EQ(fenster.Zoom(0, f.befehl), f.neu) << f.alt << " " << f.befehl;
        // At a limit the scale does not change (5 stays 5, 90 stays 90), and then nothing may be
        // invalidated.
        EXPECT_EQ(fenster.invalidiert, f.neu != f.alt ? 1 : 0) << f.alt << " " << f.befehl;
    }
}

TEST(DisplayWindowTest, ZoomWithoutScaleStepsFromThePictureRadius)
{
    // No scale yet: the scale becomes the largest picture radius (30 for the 30-2 grid), and
    // the step is taken from there, not from 0.
    QWidget host;
    host.resize(400, 300);
    TestFenster fenster(&host);
    auto exam = Exam();
    fenster.SetData({exam.get()});
    auto* flaeche = new VirtuelleFlaeche_klasse(nullptr, nullptr, -1);
    *flaeche->Bild().GueltigFlag() = 1;
    *flaeche->Bild().Punktanzahl() = 1;
    // Positions are in 1/256 degree. The point at 27 and 3 degrees lies about 27.2 degrees out,
    // for which a radius of 30 is expected.
    flaeche->Bild().PlotEintrag(0)->X = 27 * 256;
    flaeche->Bild().PlotEintrag(0)->Y = 3 * 256;
    flaeche->Bild().PlotEintrag(0)->Werte = {20.0f, 0.0f, 0.0f};
    fenster.AusgabeObjektEintragen(0, flaeche);
    const int16_t radius = fenster.RadiusMaxInAllenFlaechen(0);
    ASSERT_EQ(radius, 30);
    EXPECT_EQ(fenster.Zoom(0, DisplayFenster_klasse::kZoomEin), 25);
    // Back to no scale, so that this step also starts from the radius: 30 goes out to 35, as 30
    // went in to 25 before.
    fenster.MassStab = 0;
    EXPECT_EQ(fenster.Zoom(0, DisplayFenster_klasse::kZoomAus), 35);
}

TEST(DisplayWindowTest, ToolBarButtonWithoutBarPassesNothing)
{
    QWidget host;
    TestFenster fenster(&host);
    // -1 comes back unchanged, whereas a real button id is answered with 0 when there is no bar.
    // `befehle` then shows that SetToolBarButton did not reach ToolBarBefehl.
    EXPECT_EQ(fenster.ToolBarButtonPruefen(-1), -1);
    EXPECT_EQ(fenster.ToolBarButtonPruefen(50000), 0);
    fenster.SetToolBarButton(50000);
    EXPECT_TRUE(fenster.befehle.empty());
}

TEST(DisplayWindowTest, HideDoesNothingAndShowLaysOutAgain)
{
    QWidget host;
    host.resize(300, 200);
    TestFenster fenster(&host);
    fenster.Hide();
    EXPECT_EQ(fenster.Gezeigt, 0);
    fenster.Show();
    EXPECT_EQ(fenster.Gezeigt, 1);
    EXPECT_TRUE(host.isVisible());
    // Gezeigt is a state and not a counter: a second Show leaves it at 1.
    fenster.Show();
    EXPECT_EQ(fenster.Gezeigt, 1);
}

TEST(PictureWindowTest, KeepsItsRelativePlaceWhenTheDisplayIsResized)
{
    QWidget host;
    host.resize(500, 400);
    TestFenster fenster(&host);
    BildFenster_klasse bild(&host);
    bild.setGeometry(200, 0, 200, 300);
    Rechteck_klasse referenz;
    referenz.Rechts = 400;
    referenz.Unten = 300;
    referenz.Berechnen();
    bild.Initialisieren(&fenster, referenz);
    // The fractions are left, top, width and height against the 400 x 300 reference: 200/400,
    // 0/300, 200/400 and 300/300. The third is the width, not the right edge, which would give
    // 1.0.
    EXPECT_FLOAT_EQ(bild.RelativeLage[0], 0.5f);
    EXPECT_FLOAT_EQ(bild.RelativeLage[1], 0.0f);
    EXPECT_FLOAT_EQ(bild.RelativeLage[2], 0.5f);
    EXPECT_FLOAT_EQ(bild.RelativeLage[3], 1.0f);
    fenster.AnzeigeRechteck.Links = 10;
    fenster.AnzeigeRechteck.Oben = 20;
    fenster.AnzeigeRechteck.Rechts = 410;
    fenster.AnzeigeRechteck.Unten = 320;
    fenster.AnzeigeRechteck.Berechnen();
    // The display area is again 400 x 300 but moved by 10 and 20, so the left edge becomes 10 +
    // 0.5 * 400 = 210 and the top 20 + 0 = 20, with the size unchanged.
    bild.GroesseEinstellen();
    EXPECT_EQ(bild.geometry(), QRect(210, 20, 200, 300));
    ASSERT_NE(bild.Flaeche(), nullptr);
    // The drawing surface has to match the area inside the window's frame, not the outer geometry.
    EXPECT_EQ(bild.Flaeche()->Groesse(), bild.contentsRect().size());
}

TEST(PictureWindowTest, FirstLayoutFillsTheOwnerLessTheMargins)
{
    QWidget host;
    host.resize(300, 200);
    TestFenster fenster(&host);
    BildFenster_klasse bild(&host);
    Rechteck_klasse leer;  // no usable fractions
    bild.Initialisieren(&fenster, leer);
    // A margin of 5 on every side: 300 - 2 * 5 = 290 wide and 200 - 2 * 5 = 190 high.
    EXPECT_EQ(bild.geometry(), QRect(5, 5, 290, 190));
    EXPECT_EQ(bild.RelativModus, 1);
}

TEST(PictureWindowTest, AnExcludedExamIsShownGreyed)
{
    QWidget host;
    host.resize(220, 220);
    TestFenster fenster(&host);
    BildFenster_klasse bild(&host);
    Rechteck_klasse leer;
    bild.Initialisieren(&fenster, leer);
    host.show();
    auto grab = [&] {
        // Asks for a fresh drawing before each grab; otherwise the second image could still show
        // the picture from before the status was changed.
        bild.Flaeche()->NeuZeichnenFlag = 1;
        return bild.grab().toImage();
    };
    const QImage normal = grab();
    bild.Flaeche()->Bild().Untersuchungsstatus = 1;
    const QImage grau = grab();
    ASSERT_EQ(normal.size(), grau.size());
    // `weiss` counts the light pixels (white or light grey) of the normal picture, `weissGrau` the
    // pixels at which the two pictures differ. The outer 10 pixels are left out of both.
    int weiss = 0, weissGrau = 0;
    for (int y = 10; y < normal.height() - 10; ++y)
        for (int x = 10; x < normal.width() - 10; ++x) {
            weiss +=
                (normal.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF || (normal.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
            weissGrau += normal.pixel(x, y) != grau.pixel(x, y);
        }
    // The grey pattern darkens about every second pixel of the light picture.
    EXPECT_GT(weiss, 0);
    // A quarter leaves room for the pattern's exact layout: of 1000 light pixels about 500 should
    // change, and more than 250 are required.
    EXPECT_GT(weissGrau, weiss / 4);
}

TEST(PictureWindowTest, RightClickWithoutPopupMenuIsReported)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    QWidget host;
    TestFenster fenster(&host);
    BildFenster_klasse bild(&host);
    Rechteck_klasse leer;
    bild.Initialisieren(&fenster, leer);
    MausEreignis rechts;
    rechts.right = 1;
    rechts.clicks = 1;
    bild.MausKlick(rechts);
    // A bare display window has no pop-up menu: the click is reported.
    const auto& shown = testenv::Dialogs().Shown();
    // Stops the test here if nothing was reported, since the checks below read the first entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, DialogRequest::Kind::SeriousError);
    EXPECT_NE(shown[0].message.find("MausKlick"), std::string::npos) << shown[0].message;
}

}  // namespace
