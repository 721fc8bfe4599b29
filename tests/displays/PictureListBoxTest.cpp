// The exam picture list box: cells and modes, scrolling by cell fractions, clicks, keys,
// captions and exclusion crosses, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>

#include "core/Datum.h"
#include "displays/base/PictureListBox.h"
#include "displays/base/PictureListOwner.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "tests/displays/ExamBlocks.h"
#include "tests/support/TestEnv.h"
#include "ui/Controls.h"
#include "ui/ResourceManager.h"
#include "visualfield/RawExam.h"

namespace {

// A display form in miniature: the box over the whole reference rectangle, the two bars.
struct Form : QWidget, BildListenBesitzer_klasse {
    explicit Form(QSize groesse)
    {
        resize(groesse.width() + 20, groesse.height() + 20);
        box = new AusgabeListbox_klasse(this);
        box->setGeometry(0, 0, groesse.width(), groesse.height());
        balken1 = new ScrollBar_class(Qt::Horizontal, this);
        balken1->setGeometry(0, groesse.height(), groesse.width(), 20);
        balken2 = new ScrollBar_class(Qt::Vertical, this);
        balken2->setGeometry(groesse.width(), 0, 20, groesse.height());
        referenz.Rechts = groesse.width();
        referenz.Unten = groesse.height();
        referenz.Berechnen();
        box->KlickHandlerSetzen(HandlerLink_class(this, &Form::Klick));
        box->DoppelKlickHandlerSetzen(HandlerLink_class(this, &Form::Doppel));
        box->ShiftKlickHandlerSetzen(HandlerLink_class(this, &Form::Shift));
        box->CtrlKlickHandlerSetzen(HandlerLink_class(this, &Form::Ctrl));
        *box->SelektionPuffer() = &puffer;
        show();
    }
    ~Form() override { box->Terminieren(nullptr); }

    // Builds the box for the keys (trend: raw blocks with the exclusion flag of `aus`).
    void Aufbauen(const std::vector<int>& schluessel, int trend = 0, const std::vector<int>& aus = {})
    {
        Table_class exams;
        Table_class roh;
        for (int k : schluessel) {
            void* kein = nullptr;
            exams.Add(k, kein);
            auto block = BlockAus(Untersuchung());
            rohblock::SchreibI16(block->data(), rohblock::kExamFlag,
                                 std::find(aus.begin(), aus.end(), k) != aus.end() ? 1 : 0);
            rohdaten.push_back(std::make_unique<GFRohdaten_klasse>(*block));
            void* wert = rohdaten.back().get();
            roh.Add(k, wert);
        }
        box->Terminieren(nullptr);
        box->Initialisieren(exams, &ausgabe, &roh, trend);
        box->GeometrieSetzen(this, referenz, 0);
    }
    // Paints, so that the box takes its next key or scroll step.
    void Malen() { box->grab(); }

    QWidget* Formular() override { return this; }
    ScrollBar_class* ScrollBalken(int art) override { return art == 1 ? balken1 : balken2; }
    Rechteck_klasse Referenzrechteck() override { return referenz; }
    int Klick(void* s) { return aufrufe.push_back("click"), s == box; }
    int Doppel(void* s) { return aufrufe.push_back("double"), s == box; }
    int Shift(void* s) { return aufrufe.push_back("shift"), s == box; }
    int Ctrl(void* s) { return aufrufe.push_back("ctrl"), s == box; }

    AusgabeListbox_klasse* box = nullptr;
    ScrollBar_class* balken1 = nullptr;
    ScrollBar_class* balken2 = nullptr;
    Rechteck_klasse referenz;
    Table_class ausgabe;
    Table_class puffer;
    std::vector<std::unique_ptr<GFRohdaten_klasse>> rohdaten;
    std::vector<std::string> aufrufe;
};

ListenMausEreignis Klick(QPoint druck, QPoint los, int klicks = 1, int shift = 0, int ctrl = 0)
{
    ListenMausEreignis m;
    m.Links = 1;
    m.Klicks = static_cast<uint16_t>(klicks);
    m.Druck = druck;
    m.Loslassen = los;
    m.Shift = shift;
    m.Ctrl = ctrl;
    return m;
}

ListenTastenEreignis Taste(int taste, int shift = 0)
{
    ListenTastenEreignis t;
    t.Taste = taste;
    t.Shift = shift;
    return t;
}

struct Beeps {
    Beeps()
    {
        alt = platform::SetBeepHook([this](unsigned) { ++anzahl; });
    }
    ~Beeps() { platform::SetBeepHook(alt); }
    int anzahl = 0;
    platform::BeepHook alt;
};

}  // namespace

TEST(PictureListBox, CellsOfKeysAndColumns)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    Form f(QSize(200, 300));
    f.Aufbauen({0, 1, 2, 3, 5});
    AusgabeListbox_klasse& b = *f.box;
    EXPECT_EQ(b.Zeilen(), 3);
    EXPECT_EQ(b.Spalten(), 2);
    EXPECT_EQ(f.ausgabe.GetCount(), 5);
    for (auto [c, r, da] : std::vector<std::tuple<int, int, bool>>{
             {0, 0, true}, {0, 1, true}, {0, 2, false}, {1, 0, true}, {1, 1, true}, {1, 2, true}})
        EXPECT_EQ(b.FlaecheAnZelle(c, r) != nullptr, da) << c << "," << r;
    EXPECT_EQ(b.FlaecheAnZelle(-1, 2), b.FlaecheAnZelle(1, 2));
    // Set up in mode 2 with the first cell selected.
    EXPECT_EQ(*b.Modus(), 2);
    EXPECT_EQ(b.AktuelleZelle(), QPoint(0, 0));
    EXPECT_EQ(f.puffer.GetCount(), 1);

    // A trend of even keys: one column, everything in column 0, mode 1 on one line.
    f.Aufbauen({0, 2, 4}, 1);
    EXPECT_EQ(b.Spalten(), 1);
    for (VirtuelleFlaeche_klasse* s :
         {b.FlaecheAnZelle(-1, 0), b.FlaecheAnZelle(-1, 1), b.FlaecheAnZelle(-1, 2)}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Schluessel[0], 0);
    }
    b.ModusSetzen(1);
    EXPECT_EQ(b.ZelleZuGitter(QPoint(0, 2)), QPoint(2, 0));
    EXPECT_EQ(b.Zellengroesse(), 300);

    // A trend whose exams are all excluded shows the last one made without the mark.
    f.Aufbauen({0, 2, 4, 6}, 1, {0, 2, 4, 6});
    int markiert = 0;
    for (int r = 0; r < 4; ++r)
        markiert += b.FlaecheAnZelle(-1, r)->Bild().Ausschlussmarke;
    EXPECT_EQ(markiert, 3);
    // An empty exam table builds nothing.
    Table_class leer;
    EXPECT_EQ(b.Initialisieren(leer, nullptr, nullptr, 0), -1);
}

TEST(PictureListBox, ModesPlaceCellsAndSwapTheBars)
{
    Form f(QSize(200, 300));
    f.Aufbauen({0, 1, 2, 3, 5});
    AusgabeListbox_klasse& b = *f.box;
    // Mode 2: rows downwards, column 0 left; s = W / 2.
    EXPECT_EQ(b.Zellengroesse(), 100);
    EXPECT_EQ(b.ZelleZuGitter(QPoint(1, 2)), QPoint(1, 2));
    EXPECT_EQ(b.ZellenRechteck(QPoint(1, 2)), QRect(100, 200, 100, 100));
    EXPECT_EQ(b.BildRechteck(QPoint(1, 2)), QRect(104, 204, 92, 92));
    EXPECT_EQ(b.AktiverBalken(), f.balken2);
    // Mode 1: rows to the right, column 1 on the upper line; s = H / 2.
    b.ModusSetzen(1);
    EXPECT_EQ(b.Zellengroesse(), 150);
    EXPECT_EQ(b.ZelleZuGitter(QPoint(1, 2)), QPoint(2, 0));
    EXPECT_EQ(b.GitterZuZelle(QPoint(2, 1)), QPoint(0, 2));
    b.ModusSetzen(2);
    b.ModusSetzen(1);
    EXPECT_EQ(b.AktiverBalken(), f.balken1);
    EXPECT_FALSE(f.balken1->isHidden());
    EXPECT_TRUE(f.balken2->isHidden());

    // The first cell: (1, 0) when (0, 0) is empty; none when row 0 is empty.
    f.Aufbauen({1, 2});
    EXPECT_EQ(b.AktuelleZelle(), QPoint(1, 0));
    EXPECT_EQ(f.puffer.GetCount(), 1);
    f.Aufbauen({2, 3});
    EXPECT_EQ(b.AktuelleZelle(), QPoint(1, 0));
    QPoint zelle;
    EXPECT_EQ(b.AktuelleFlaeche(zelle), nullptr);
    // The series after an update: the newest exam, made visible.
    f.Aufbauen({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    b.ModusSetzen(2);
    b.StartAuswahlSetzen(0);
    EXPECT_EQ(b.AktuelleZelle(), QPoint(1, 6));
    EXPECT_EQ(b.Position(), 700 - 300);
}

TEST(PictureListBox, ScrollsByCellFractions)
{
    Form f(QSize(200, 300));
    std::vector<int> keys;
    for (int k = 0; k < 20; ++k)
        keys.push_back(k);
    f.Aufbauen(keys);
    AusgabeListbox_klasse& b = *f.box;
    ASSERT_EQ(b.Zellengroesse(), 100);
    EXPECT_EQ(b.Rollbar(), 1);
    EXPECT_EQ(f.balken2->CachedInfo().page, 3000u);
    // A line is a quarter cell, a page a cell; one step per repaint.
    f.balken2->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(b.Position(), 25);
    f.balken2->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(b.Position(), 25);
    f.Malen();
    f.balken2->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(b.Position(), 125);
    EXPECT_EQ(b.Ende(), 425);
    f.Malen();
    f.balken2->triggerAction(QAbstractSlider::SliderPageStepSub);
    f.Malen();
    f.balken2->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(b.Position(), 0);
    // The end stops the step at the content's end and takes the next step at once.
    b.ZelleSichtbarMachen(0, 9);
    EXPECT_EQ(b.Position(), 700);
    f.Malen();
    f.balken2->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(b.Position(), 700);
    // Only the pictures in view are drawn.
    EXPECT_EQ(b.SichtbareFlaechen().size(), 6u);
}

TEST(PictureListBox, ClicksSelectAndCallTheHandlers)
{
    Form f(QSize(200, 300));
    f.Aufbauen({0, 1, 2, 3, 5});
    AusgabeListbox_klasse& b = *f.box;
    Beeps beeps;
    struct Fall {
        ListenMausEreignis maus;
        QPoint zelle;
        std::vector<std::string> aufrufe;
        int pieps;
    };
    const std::vector<Fall> faelle = {
        {Klick({150, 150}, {160, 160}), {1, 1}, {"click"}, 0},
        {Klick({50, 250}, {50, 250}, 1, 1), {1, 1}, {}, 0},  // empty cell (0, 2): nothing
        {Klick({50, 150}, {50, 150}, 1, 1), {0, 1}, {"shift"}, 0},
        {Klick({50, 50}, {50, 50}, 1, 0, 1), {0, 0}, {"ctrl"}, 0},
        {Klick({150, 250}, {150, 250}, 2), {1, 2}, {"double"}, 0},
        {Klick({150, 50}, {150, 150}), {1, 2}, {}, 1},  // released in another cell: beep only
    };
    for (const Fall& fall : faelle) {
        f.aufrufe.clear();
        beeps.anzahl = 0;
        b.MausKlick(fall.maus);
        EXPECT_EQ(b.AktuelleZelle(), fall.zelle);
        EXPECT_EQ(f.aufrufe, fall.aufrufe);
        EXPECT_EQ(beeps.anzahl, fall.pieps);
    }
    // The selection buffer holds the exam of the current cell.
    ASSERT_EQ(f.puffer.GetCount(), 1);
    QPoint zelle;
    Table_class::Pos pos = f.puffer.GetStartPosition();
    int32_t k = 0;
    void* wert = nullptr;
    f.puffer.GetNextAssoc(pos, k, wert);
    EXPECT_EQ(wert, b.AktuelleFlaeche(zelle));
    // Through the window's own mouse events.
    f.aufrufe.clear();
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(b.AktuelleZelle(), QPoint(0, 0));
    EXPECT_EQ(f.aufrufe, std::vector<std::string>{"click"});

    // A window smaller than a pixel per column: no cell size, clicks and keys do nothing.
    b.setGeometry(0, 0, 1, 1);
    ASSERT_EQ(b.Zellengroesse(), 0);
    f.aufrufe.clear();
    b.MausKlick(Klick({0, 0}, {0, 0}));
    b.TasteGedrueckt(Taste(Qt::Key_Down));
    EXPECT_TRUE(f.aufrufe.empty());
}

TEST(PictureListBox, KeysMoveThroughTheCells)
{
    Form f(QSize(200, 300));
    f.Aufbauen({0, 1, 2, 3, 5});
    AusgabeListbox_klasse& b = *f.box;
    struct Fall {
        int modus;
        int taste;
        QPoint nach;
        std::vector<std::string> aufrufe;
    };
    // From (0, 0) each time, keys 0 1 2 3 5.
    const std::vector<Fall> faelle = {
        {2, Qt::Key_Down, {0, 1}, {"click"}},
        {2, Qt::Key_Right, {1, 0}, {"click"}},
        {2, Qt::Key_Up, {0, 0}, {"click"}},
        {2, Qt::Key_PageDown, {1, 2}, {"click"}},  // two rows on; (0, 2) empty: the other column
        {1, Qt::Key_Up, {1, 0}, {"click"}},
        {1, Qt::Key_Right, {0, 1}, {"click"}},
        {1, Qt::Key_PageDown, {0, 0}, {"click"}},  // moves nothing in mode 1
        {2, Qt::Key_Return, {0, 0}, {"double"}},
        {2, Qt::Key_A, {0, 0}, {}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.taste);
        b.ModusSetzen(fall.modus);
        b.ZelleSelektieren(1, 0, 0);
        f.Malen();
        f.aufrufe.clear();
        b.TasteGedrueckt(Taste(fall.taste));
        EXPECT_EQ(b.AktuelleZelle(), fall.nach);
        EXPECT_EQ(f.aufrufe, fall.aufrufe);
    }
    // Page Down from the last row stays there.
    b.ModusSetzen(2);
    b.ZelleSelektieren(1, 1, 2);
    f.Malen();
    b.TasteGedrueckt(Taste(Qt::Key_PageDown));
    EXPECT_EQ(b.AktuelleZelle(), QPoint(1, 2));
    // Enter with Shift but no Shift handler: the double-click handler.
    b.ShiftKlickHandlerSetzen(HandlerLink_class());
    f.aufrufe.clear();
    b.TasteGedrueckt(Taste(Qt::Key_Return, 1));
    EXPECT_EQ(f.aufrufe, std::vector<std::string>{"double"});
    // The wheel steps like the arrows.
    f.Malen();
    b.MausEreignisAufbereiten(0, 120, 10, 10);
    EXPECT_EQ(b.AktuelleZelle(), QPoint(1, 1));
}

TEST(PictureListBox, CaptionsMarkTodayAndCrossesMarkExclusions)
{
    Form f(QSize(100, 300));
    f.Aufbauen({0, 2, 4}, 1, {2});
    AusgabeListbox_klasse& b = *f.box;
    Datum_klasse heute;
    heute.Heute();
    Datum_klasse frueher;
    frueher.AusGepackt((2019u << 16) | (5u << 8) | 3u);
    for (int r = 0; r < 3; ++r) {
        VirtuelleFlaeche_klasse* s = b.FlaecheAnZelle(-1, r);
        s->ObjektTyp = 1;
        s->Bild().Untersuchungsdatum_ = r == 0 ? heute : frueher;
    }
    const QImage bild = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto gelbIn = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += bild.pixelColor(x, y) == QColor(255, 255, 0);
        return n;
    };
    // One column of 100-pixel cells; each caption sits at the foot of its cell.
    ASSERT_EQ(b.Zellengroesse(), 100);
    EXPECT_GT(gelbIn(QRect(0, 60, 100, 40)), 50);  // today's caption on yellow
    EXPECT_EQ(gelbIn(QRect(0, 260, 100, 40)), 0);
    // The excluded exam (row 1) is crossed in yellow through the centre of its inner rectangle.
    EXPECT_EQ(bild.pixelColor(50, 147), QColor(255, 255, 0));
    EXPECT_EQ(gelbIn(QRect(0, 220, 100, 30)), 0);

    // Mode 1 with one column: all pictures on one line, the captions near 95 % of the height.
    b.ModusSetzen(1);
    ASSERT_EQ(b.Zellengroesse(), 300);
    const QImage zeile = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int oben = zeile.height();
    for (int y = 0; y < zeile.height(); ++y)
        for (int x = 0; x < zeile.width(); ++x)
            if (zeile.pixelColor(x, y) == QColor(255, 255, 0))
                oben = std::min(oben, y);
    EXPECT_GT(oben, 240);  // the caption box starts two thirds of a text height above
    EXPECT_LT(oben, 300 * 95 / 100);
}

// Pictures large enough for their caption ("Values (relative)" at the lower right, from 200
// pixels of height): the date box of the row or column stays clear of every caption, which is
// seen whole (its teal text not painted over): a series list of two columns in mode 2, a trend
// list on one line in mode 1.
TEST(PictureListBox, DateBoxesLeaveTheCaptionsFree)
{
    ResourceManager_klasse sprache;
    ASSERT_EQ(sprache.LoadLanguageLibrary(9, "", 0), 1);
    struct Fall {
        QSize groesse;
        std::vector<int> schluessel;
        int modus, trend;
    } faelle[] = {{QSize(600, 900), {0, 1, 2, 3}, 2, 0}, {QSize(900, 300), {0, 2, 4}, 1, 1}};
    for (const Fall& fall : faelle) {
        Form f(fall.groesse);
        f.Aufbauen(fall.schluessel, fall.trend);
        AusgabeListbox_klasse& b = *f.box;
        b.ModusSetzen(fall.modus);
        ASSERT_EQ(b.Zellengroesse(), 300) << fall.modus << " " << b.Spalten();
        for (VirtuelleFlaeche_klasse* s : b.SichtbareFlaechen()) {
            s->ObjektTyp = 2;
            s->NeuZeichnenFlag = 1;
        }
        const QImage bild = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(b.SichtbareFlaechen().empty());
        for (VirtuelleFlaeche_klasse* s : b.SichtbareFlaechen()) {
            const QPoint gitter = b.ZelleZuGitter(QPoint(s->Schluessel[0], s->Schluessel[1]));
            const QRect unterschrift = s->UeberschriftOrt.translated(b.BildRechteck(gitter).topLeft());
            ASSERT_FALSE(unterschrift.isEmpty()) << fall.modus;
            for (VirtuelleFlaeche_klasse* t : b.SichtbareFlaechen())
                EXPECT_FALSE(b.BeschriftungsRechteck(*t).intersects(unterschrift))
                    << fall.modus << " " << s->Schluessel[0] << "," << s->Schluessel[1];
            int tuerkis = 0;
            for (int y = unterschrift.top(); y <= unterschrift.bottom(); ++y)
                for (int x = unterschrift.left(); x <= unterschrift.right(); ++x)
                    tuerkis += bild.valid(x, y) && bild.pixelColor(x, y) == QColor(0, 128, 128);
            EXPECT_GT(tuerkis, 60) << fall.modus;
        }
    }
}
