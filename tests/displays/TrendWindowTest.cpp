// The trend display window driven the way its control drives it: a series of yearly exams of
// one eye handed over, shown and updated; every trend object in its picture window, the summary
// of the counts, the statuses of series too short or without a spread of ages, the exclusion of
// exams with the marks written into the raw blocks, the learning effect and the reliability
// flag, the mix of perimeter families, and the commands and keys.
//
// The grabs (660 x 476, Liberation Sans without antialiasing, the English bundle) were checked
// by eye when they were made:
//   - trend-boxplot: the tool bar on top (its pictures, the box plot first); on the left the exam
//     list, one column of the right eye's grey scales with their dates as captions and the
//     arcuate defect dark, the scroll bar beside it; on the right the box plot of six yearly
//     exams falling about 1 dB a year with the fitted MD line through the crosses, the MD and
//     FD rates in red under it; below it the summary "6 / 6" in large black figures;
//   - trend-gatt: the same list and summary; on the right the grey map of the point-wise trend,
//     "30°" and "RE" above it and the MD and FD rates at its top.
// trend-boxplot made again when the date axis took the points' scale: each box (17 May of
// 2015 .. 2020) now stands about 0.4 of a year after its year's tick, the last one just right
// of "2020", where before the boxes drifted left of their dates (the 2020 box before its tick).
// Made again when "dB" stood half a text height clear of the scale's "0" (only that moved).
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "displays/base/PictureWindow.h"
#include "displays/manager/SeriesListCalls.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/HelpSystem.h"
#include "ui/WindowSupport.h"

namespace {

using anzeigetest::ExamArt;

constexpr int kMarkeGeaendert = 178;
constexpr int kZuverlaessigkeit = 754;

struct Pieps {
    Pieps()
    {
        alt = platform::SetBeepHook([this](unsigned) { ++anzahl; });
    }
    ~Pieps() { platform::SetBeepHook(alt); }
    int anzahl = 0;
    platform::BeepHook alt;
};

struct TrendWindowTest : anzeigetest::DisplayEnvironment {
    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        Optionen_klasse optionen;
        optionen.Einlesen();
        optionen.Daten.SetInt32At(OptionsRecord::Offset::FavouriteTrend, 0);
        optionen.Daten.SetInt32At(OptionsRecord::Offset::NoPerimeterGroupWarning, 0);
        optionen.Setzen();
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        testenv::Dialogs().ClearShown();
        DisplayEnvironment::TearDown();
    }

    // One exam a year from 2015 on, every value `abfall` dB lower each year.
    void Serie(int anzahl, int abfall = 1, int gleicherTag = 0)
    {
        for (int i = 0; i < anzahl; ++i)
            Dazu({.jahr = gleicherTag ? 2020 : 2015 + i}, abfall * i);
    }
    void Dazu(const ExamArt& art, int abfall)
    {
        bloecke.push_back(anzeigetest::Exam(art));
        uint8_t* d = bloecke.back()->data();
        const int punkte = rohblock::LiesI16(d, rohblock::kPointCount);
        for (int i = 0; i < punkte; ++i) {
            const int v = rohblock::LiesI16(d, rohblock::Value1(i));
            rohblock::SchreibI16(d, rohblock::Value1(i), static_cast<int16_t>(std::max(0, v - abfall)));
        }
    }

    TrendFenster_klasse& Oeffnen()
    {
        fenster = std::make_unique<TrendFenster_klasse>();
        steuerung = std::make_unique<anzeigetest::TestSteuerung>(fenster.get());
        fenster->Control = steuerung.get();
        Anzeigen(*fenster, Block());
        return *fenster;
    }

    // The display block of one eye as the manager builds it: the exams in the cells of the
    // right column (odd keys), the left column empty.
    std::vector<const GFRohBlock*> Block()
    {
        std::vector<const GFRohBlock*> records;
        for (auto& b : bloecke) {
            records.push_back(nullptr);
            records.push_back(b.get());
        }
        return records;
    }
    static int32_t Schluessel(int i) { return 2 * i + 1; }

    BildDaten& Haupt()
    {
        const TrendFenster_klasse::Objekt* o =
            TrendFenster_klasse::ObjektZu(*fenster->AktuellesAusgabeObjekt());
        BildFenster_klasse* bild = o && o->fenster == 0 ? fenster->BildA() : fenster->BildB();
        return bild->Flaeche()->Bild();
    }
    std::string Zusammenfassung() { return fenster->BildC()->Flaeche()->Bild().TextAusgabe()->Text.c_str(); }
    int Marke(int i, int offset) { return rohblock::LiesI16(bloecke[std::size_t(i)]->data(), offset); }
    void DoppelKlick(int i)
    {
        serienliste::EintragSelektieren(fenster->ListBox(), Schluessel(i));
        fenster->ListeDoppelKlick(fenster->ListBox());
    }
    std::vector<int> Meldungen()
    {
        std::vector<int> ids;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            ids.push_back(r.textId);
        testenv::Dialogs().ClearShown();
        return ids;
    }

    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
    std::unique_ptr<TrendFenster_klasse> fenster;
    std::unique_ptr<anzeigetest::TestSteuerung> steuerung;
};

TEST_F(TrendWindowTest, TenExamsShowEveryObjectInItsWindow)
{
    Serie(10);
    TrendFenster_klasse& w = Oeffnen();
    // Option 0 opens the box plot.
    EXPECT_EQ(*w.AktuellesAusgabeObjekt(), 50014);
    EXPECT_EQ(Zusammenfassung(), "10 / 10");
    EXPECT_FLOAT_EQ(w.BildC()->Flaeche()->Bild().TextAusgabe()->Schrifthoehe, 70.0f);
    struct Fall {
        int id, typ, fenster, zeichenart;
    };
    const Fall faelle[] = {
        {50002, 11, 0, 1}, {50015, 16, 0, 2}, {50016, 17, 0, 3},  {50017, 18, 0, 4},
        {50023, 12, 0, 1}, {50027, 19, 0, 2}, {50009, 27, 1, 7},  {50013, 33, 1, 10},
        {50014, 32, 1, 9}, {50021, 29, 1, 7}, {50029, 34, 1, 12},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.id);
        w.ToolBarBefehl(f.id);
        EXPECT_EQ(*w.AktuellesAusgabeObjekt(), f.id);
        BildFenster_klasse* haupt = f.fenster == 0 ? w.BildA() : w.BildB();
        BildFenster_klasse* andere = f.fenster == 0 ? w.BildB() : w.BildA();
        EXPECT_TRUE(haupt->isVisibleTo(&w));
        EXPECT_FALSE(andere->isVisibleTo(&w));
        const VirtuelleFlaeche_klasse& s = *haupt->Flaeche();
        EXPECT_EQ(s.ObjektTyp, f.typ);
        EXPECT_EQ(s.ZeichenArt, f.zeichenart);
        EXPECT_EQ(*haupt->Flaeche()->Bild().Fehlercode(), 0);
        EXPECT_EQ(Zusammenfassung(), "10 / 10");
    }
    // Every value falls 1 dB a year: the points fall significantly, from their first to their
    // last value, and the index text reports the MD falling.
    w.ToolBarBefehl(50015);
    BildDaten& bild = Haupt();
    int fallend = 0;
    for (int i = 0; i < *bild.Punktanzahl(); ++i)
        if (bild.PlotEintrag(int16_t(i))->Wahrscheinlichkeit <= -90.0f)
            ++fallend;
    EXPECT_GT(fallend, *bild.Punktanzahl() / 2);
    EXPECT_LE(bild.Beschriftungswert, -90.0f);
    EXPECT_NE(std::string(bild.Beschriftung.c_str()).find("MD"), std::string::npos);
    // The commentary names its counts.
    w.ToolBarBefehl(50009);
    EXPECT_NE(std::string(Haupt().TextAusgabe()->Text.c_str()).find("INTELLITEXT"), std::string::npos);
}

TEST_F(TrendWindowTest, TheWindowAsItShows)
{
    Serie(6);
    TrendFenster_klasse& w = Oeffnen();
    anzeigetest::CheckGolden("trend-boxplot", w.grab().toImage());
    w.ToolBarBefehl(50015);
    anzeigetest::CheckGolden("trend-gatt", w.grab().toImage());
}

// The button of the current choice stands pressed and takes no click, drawn like an available
// button held down (picture in full colour), not greyed like an unavailable one.
TEST_F(TrendWindowTest, ThePressedChoiceIsDrawnInFullColour)
{
    Serie(6);
    TrendFenster_klasse& w = Oeffnen();
    ToolBar_class* bar = w.ToolBar();
    ASSERT_NE(bar, nullptr);
    const int wahl = *w.AktuellesAusgabeObjekt();
    auto* knopf = qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions()[bar->CommandToIndex(wahl)]));
    ASSERT_NE(knopf, nullptr);
    ASSERT_EQ(bar->GetButtonState(wahl), ToolBar_class::kPressed);  // pressed, not enabled
    const QImage gedrueckt = knopf->grab().toImage();
    bar->SetButtonState(wahl, ToolBar_class::kPressed | ToolBar_class::kEnabled);
    const QImage verfuegbarGedrueckt = knopf->grab().toImage();
    bar->SetButtonState(wahl, 0);
    const QImage gesperrt = knopf->grab().toImage();
    EXPECT_EQ(gedrueckt, verfuegbarGedrueckt);
    EXPECT_NE(gedrueckt, gesperrt);
}

// The trend's picture list once drawn asks for no further paint.
TEST_F(TrendWindowTest, AtRestNothingIsPainted)
{
    Serie(6);
    TrendFenster_klasse& w = Oeffnen();
    for (int objekt : {50014, 50015}) {
        w.ToolBarBefehl(objekt);
        EXPECT_EQ(anzeigetest::PaintsAtRest(), 0) << objekt;
    }
}

TEST_F(TrendWindowTest, ShortSeriesAndSeriesOfOneAgeTellTheirStatus)
{
    struct Fall {
        const char* name;
        int anzahl, gleicherTag, id, status;
    };
    const Fall faelle[] = {
        {"one exam, point-wise", 1, 0, 50002, 6},
        {"one exam, box plot", 1, 0, 50014, 6},
        {"two exams, point-wise", 2, 0, 50015, 0},
        {"two exams, index trend", 2, 0, 50021, 6},
        {"two exams, age projection", 2, 0, 50027, 6},
        {"two exams, commentary", 2, 0, 50009, 6},
        {"three exams of one day", 3, 1, 50002, 8},
        // Without a birth date there are no normal values: every point holds the code of a
        // missing normal value, which no line takes, so no point is evaluated.
        {"three exams without a birth date", 3, 2, 50016, 7},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        bloecke.clear();
        Serie(f.anzahl, 1, f.gleicherTag == 1);
        if (f.gleicherTag == 2)
            for (auto& b : bloecke)
                rohblock::SchreibDatum(b->data(), rohblock::kBirthDate, {0, 0, 0, 0});
        TrendFenster_klasse& w = Oeffnen();
        w.ToolBarBefehl(f.id);
        EXPECT_EQ(*Haupt().Fehlercode(), f.status);
        EXPECT_EQ(*Haupt().GueltigFlag() != 0, f.status == 0);
        if (f.anzahl == 2) {
            String_class zuWenige;
            zuWenige.LoadText(33017);
            EXPECT_EQ(Haupt().Beschriftung, zuWenige);
            EXPECT_FLOAT_EQ(Haupt().Beschriftungswert, -95.0f);
        }
    }
}

TEST_F(TrendWindowTest, ADoubleClickExcludesAnExamButTheLastTwoStay)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 599);
    Serie(2);
    TrendFenster_klasse& w = Oeffnen();
    DoppelKlick(0);
    EXPECT_EQ(Zusammenfassung(), "1 / 2");
    EXPECT_EQ(Marke(0, rohblock::kExamFlag), 1);
    EXPECT_EQ(Marke(0, kMarkeGeaendert), 1);
    EXPECT_EQ(Marke(1, rohblock::kExamFlag), 0);
    EXPECT_TRUE(Meldungen().empty());
    // One exam left in: the other stays, with the warning.
    DoppelKlick(1);
    EXPECT_EQ(Meldungen(), std::vector<int>{599});
    EXPECT_EQ(Zusammenfassung(), "1 / 2");
    EXPECT_EQ(Marke(1, rohblock::kExamFlag), 0);
    // Taking the first one back in.
    DoppelKlick(0);
    EXPECT_EQ(Zusammenfassung(), "2 / 2");
    EXPECT_EQ(Marke(0, rohblock::kExamFlag), 0);
    (void)w;

    // New data read the marks back from the raw blocks.
    DoppelKlick(1);
    fenster->SetData(Block());
    fenster->AktualisierenFlag = 1;
    fenster->AusgabeObjekteListeAktualisieren(-1);
    EXPECT_EQ(Zusammenfassung(), "1 / 2");
}

TEST_F(TrendWindowTest, ALearningEffectMakesTheFirstExamQuestionable)
{
    // The first exam lies 8 dB below the steady later ones.
    Dazu({.jahr = 2015}, 8);
    for (int i = 1; i < 6; ++i)
        Dazu({.jahr = 2015 + i}, 0);
    TrendFenster_klasse& w = Oeffnen();
    EXPECT_EQ(Zusammenfassung(), "6 / 6 (? 1)");
    EXPECT_EQ(w.AnzahlFraglich, 1);
    // Excluding the questionable exams takes out the first one and marks every exam changed.
    w.ToolBarBefehl(50184);
    EXPECT_EQ(Zusammenfassung(), "5 / 6");
    EXPECT_EQ(Marke(0, rohblock::kExamFlag), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Marke(i, kMarkeGeaendert), 1) << i;
    w.ToolBarBefehl(50185);
    EXPECT_EQ(Zusammenfassung(), "6 / 6 (? 1)");
    EXPECT_EQ(Marke(0, rohblock::kExamFlag), 0);

    // Five exams are too few for the rule.
    bloecke.clear();
    Dazu({.jahr = 2015}, 8);
    for (int i = 1; i < 5; ++i)
        Dazu({.jahr = 2015 + i}, 0);
    Oeffnen();
    EXPECT_EQ(Zusammenfassung(), "5 / 5");
}

TEST_F(TrendWindowTest, WhenNoExamIsGoodOneQuestionableExamStays)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 599);
    // Every exam has false positives at 20 %: all are questionable.
    Serie(3);
    for (auto& b : bloecke) {
        rohblock::SchreibI16(b->data(), rohblock::kFalsePositives + rohblock::kCatchAnswers, 2);
        rohblock::SchreibI16(b->data(), rohblock::kFalsePositives + rohblock::kCatchTrials, 10);
    }
    TrendFenster_klasse& w = Oeffnen();
    EXPECT_EQ(Zusammenfassung(), "3 / 3 (? 3)");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Marke(i, kZuverlaessigkeit), 1) << i;
    w.ToolBarBefehl(50184);
    EXPECT_EQ(Meldungen(), std::vector<int>{599});
    EXPECT_EQ(Zusammenfassung(), "1 / 3 (? 1)");
}

TEST_F(TrendWindowTest, ExamsOfTwoFamiliesAreNamedOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 595);
    Serie(2);
    Dazu({.instrumentType = 12, .jahr = 2019}, 2);
    TrendFenster_klasse& w = Oeffnen();
    EXPECT_EQ(Meldungen(), std::vector<int>{595});
    EXPECT_NE(Zusammenfassung().find("\n ! Perimeter-MIX ! #RED#"), std::string::npos);
    EXPECT_FLOAT_EQ(w.BildC()->Flaeche()->Bild().TextAusgabe()->Schrifthoehe, 45.0f);
    w.ToolBarBefehl(50021);
    EXPECT_TRUE(Meldungen().empty());

    // "No warning" set (the options box unchecked): the mix is named in the summary only.
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Daten.SetNoPerimeterGroupWarning(1);
    optionen.Setzen();
    Oeffnen();
    EXPECT_TRUE(Meldungen().empty());
    EXPECT_NE(Zusammenfassung().find("Perimeter-MIX"), std::string::npos);
}

TEST_F(TrendWindowTest, KeysChooseObjectsOnlyWithoutCtrl)
{
    Serie(3);
    TrendFenster_klasse& w = Oeffnen();
    auto taste = [&](int key, int ctrl = 0) {
        TastenEreignis t;
        t.key = static_cast<uint8_t>(key);
        t.ctrl = ctrl;
        w.TasteGedrueckt(t);
        return *w.AktuellesAusgabeObjekt();
    };
    const std::pair<int, int> tasten[] = {{'N', 50002}, {'G', 50015}, {0x6B, 50016}, {'S', 50017},
                                          {'D', 50023}, {'T', 50009}, {'X', 50009},  {'F', 50013},
                                          {'B', 50014}, {'I', 50021}, {'P', 50029}};
    for (const auto& [key, id] : tasten)
        EXPECT_EQ(taste(key), id) << key;
    EXPECT_EQ(taste('N', 1), 50029);
    const int massStab = w.MassStab;
    taste('3', 1);
    EXPECT_EQ(w.MassStab, massStab);
    taste('3');
    EXPECT_EQ(w.MassStab, 30);
    // Q twice leaves the switch and its button as they were.
    const int option = w.Anzeigeoption;
    taste('Q');
    taste('Q');
    EXPECT_EQ(w.Anzeigeoption, option);
    EXPECT_EQ(w.ToolBar()->GetButtonState(50183), option ? 4 : 2);
}

TEST_F(TrendWindowTest, TheToolBarReportsItsChoiceAndBeepsForAGreyedButton)
{
    Serie(3);
    TrendFenster_klasse& w = Oeffnen();
    ToolBar_class& bar = *w.ToolBar();
    // One picture of the bundle's strip for each button.
    const std::vector<int>& befehle = ToolBarBefehle(205);
    EXPECT_EQ(
        BundleToolBarPictures(205).size(),
        static_cast<std::size_t>(std::count_if(befehle.begin(), befehle.end(), [](int id) { return id; })));
    for (QAction* a : bar.actions())
        EXPECT_EQ(a->icon().isNull(), a->isSeparator()) << a->data().toInt();
    w.ToolBarBefehl(50023);
    EXPECT_EQ(bar.GetButtonState(50023), 2);
    EXPECT_EQ(bar.GetButtonState(50014), 4);
    Pieps pieps;
    bar.SetButtonState(50002, 16);
    const auto aktionen = bar.actions();
    for (int i = 0; i < aktionen.size(); ++i)
        if (aktionen[i]->data().toInt() == 50002)
            bar.PressedIndex = i;
    w.ToolBarBefehl(0, &bar);
    EXPECT_EQ(pieps.anzahl, 1);
    EXPECT_EQ(*w.AktuellesAusgabeObjekt(), 50023);

    // The start choice is stored only on Yes.
    testenv::Dialogs().Answer(6);
    w.ToolBarBefehl(4410);
    Optionen_klasse optionen;
    optionen.Einlesen();
    EXPECT_EQ(optionen.Daten.Int32At(OptionsRecord::Offset::FavouriteTrend), 50023);
}

// A right click sets the help topic of the element under the press: the list, the summary or
// the window; on the shown main picture the picture's own topic. Then the pop-up menu opens.
TEST_F(TrendWindowTest, RightClicksChooseTheHelpTopicOfTheElement)
{
    Serie(3);
    TrendFenster_klasse& w = Oeffnen();
    w.show();
    Application_class app;
    HilfeSystem_klasse hilfe;
    app.SetHelpSystem(&hilfe);
    auto klick = [&](QWidget* ziel, QPoint lokal) {
        MausEreignis e;
        e.right = 1;
        e.clicks = 1;
        e.startScreen = e.endScreen = ziel->mapToGlobal(lokal);
        e.start = e.end = w.mapFromGlobal(e.startScreen);
        w.MausKlick(e);
        w.PopupMenu()->hide();
        return std::string(hilfe.ThemaName().c_str()) + std::to_string(hilfe.ThemaNummer());
    };
    EXPECT_EQ(klick(w.ListenFenster(), QPoint(5, 5)), "IDX_49");
    EXPECT_EQ(klick(w.BildC(), QPoint(5, 5)), "ID_208");
    EXPECT_EQ(klick(&w, QPoint(w.width() - 2, 2)), "IDX_8");
    // The box plot's window B is shown; A lies hidden at the same place and takes nothing.
    ASSERT_FALSE(w.BildA()->isVisible());
    klick(w.BildB(), QPoint(20, 20));
    EXPECT_EQ(hilfe.ThemaNummer(), w.BildB()->Flaeche()->HilfeKontextId());
    app.SetHelpSystem(nullptr);
}

}  // namespace
