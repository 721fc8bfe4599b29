// The display manager's windows: container placement, showing and hiding the display kinds,
// a display that cannot be created, and writing changed exam marks back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>

#include "core/OptionsRecord.h"
#include "database/Database.h"
#include "displays/manager/ContainerPlacement.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayControl.h"
#include "displays/manager/DisplayManager.h"
#include "displays/manager/SeriesListCalls.h"
#include "displays/trend/TrendWindow.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamBlocks.h"
#include "tests/support/TestEnv.h"

namespace {

TEST(ContainerPlacement, PercentagesOfTheClientAreaForBothDirections)
{
    struct Fall {
        int art, richtung, ganz, w, h, leiste, status;
        ContainerPlatz erwartet;  // left, top, right, bottom, width, height
    };
    const Fall faelle[] = {
        // Series at the left (direction 2, and any value but 1), the others beside it.
        {151, 2, 0, 1000, 700, 0, 0, {0, 0, 228, 700, 228, 700}},
        {152, 2, 0, 1000, 700, 0, 0, {228, 0, 996, 700, 768, 700}},
        {154, 0, 0, 1000, 700, 0, 0, {228, 0, 996, 700, 768, 700}},
        // Series across the top (direction 1), the others below.
        {151, 1, 0, 1000, 700, 0, 0, {0, 0, 998, 175, 998, 175}},
        {153, 1, 0, 1000, 700, 0, 0, {0, 175, 998, 700, 998, 525}},
        // The whole area.
        {153, 1, 1, 1000, 700, 0, 0, {0, 0, 998, 700, 998, 700}},
        // Docked bars shorten only what reaches the bottom.
        {151, 1, 0, 1000, 700, 28, 22, {0, 0, 998, 175, 998, 175}},
        {152, 1, 0, 1000, 700, 28, 22, {0, 175, 998, 700, 998, 475}},
        {151, 2, 0, 1000, 700, 28, 0, {0, 0, 228, 700, 228, 672}},
        // Rounding half away from zero; only the left edge uses the width less 8.
        {152, 2, 0, 158, 333, 0, 0, {35, 0, 155, 333, 120, 333}},
        // The area without a main window.
        {151, 2, 0, 300, 300, 0, 0, {0, 0, 67, 300, 67, 300}},
    };
    for (const Fall& f : faelle) {
        const ContainerPlatz p =
            ContainerPlatzBerechnen(f.art, f.richtung, f.ganz, f.w, f.h, f.leiste, f.status);
        SCOPED_TRACE(testing::Message() << f.art << " direction " << f.richtung << " full " << f.ganz << " "
                                        << f.w << "x" << f.h);
        EXPECT_EQ(p.Links, f.erwartet.Links);
        EXPECT_EQ(p.Oben, f.erwartet.Oben);
        EXPECT_EQ(p.Rechts, f.erwartet.Rechts);
        EXPECT_EQ(p.Unten, f.erwartet.Unten);
        EXPECT_EQ(p.Breite, f.erwartet.Breite);
        EXPECT_EQ(p.Hoehe, f.erwartet.Hoehe);
    }
}

// A database that records the marks written to it.
class MarkenDatenbank : public Datenbank_klasse {
public:
    int IstSchreibgeschuetzt() override { return Schutz; }
    int RecordMarkieren(void* block, int markieren) override
    {
        Geschrieben.emplace_back(block, markieren);
        return 0;
    }
    int Schutz = 0;
    std::vector<std::pair<void*, int>> Geschrieben;
};

constexpr int kMarkeGeaendert = 178;

class DisplayManagerFenster : public anzeigetest::DisplayEnvironment {
protected:
    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        optionen_.SetSeriesOrientation(2);
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        testenv::Dialogs().ClearShown();
        DisplayEnvironment::TearDown();
    }

    static std::vector<std::string> Meldungen()
    {
        std::vector<std::string> texte;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            texte.push_back(std::to_string(r.textId) + ":" + r.text);
        testenv::Dialogs().ClearShown();
        return texte;
    }
    static Table_class& Zelle(Table_class& t, int zelle)
    {
        t.RemoveAll();
        void* wert = reinterpret_cast<void*>(static_cast<intptr_t>(zelle));
        t.Add(1, wert);
        return t;
    }

    OptionsRecord optionen_;
    MarkenDatenbank datenbank_;
    // Two days of one patient, both eyes.
    Auswahl auswahl_{std::vector<Untersuchung>{{'S', 1, 3, 2020}, {'D', 1, 3, 2020}, {'S', 2, 4, 2021}}};
};

TEST_F(DisplayManagerFenster, SingleRightLeftAndTrendExcludeEachOtherTheSeriesStays)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    DisplayManager_klasse m(&datenbank_, &optionen_);
    ASSERT_TRUE(m.SerieContainer() && m.EinzelContainer() && m.RechtsLinksContainer() && m.TrendContainer());
    EXPECT_EQ(m.Container(2), m.TrendContainer());
    EXPECT_EQ(m.Container(3), m.RechtsLinksContainer());

    // Nothing happens before a selection.
    m.DisplayAktivieren(DisplayManager_klasse::kEinzel, 1);
    EXPECT_FALSE(m.EinzelContainer()->isVisible());
    EXPECT_TRUE(Meldungen().empty());

    int32_t ersetzen = 1;
    ASSERT_EQ(m.Initialisieren(auswahl_.Daten(), &ersetzen), 1);
    EXPECT_EQ(ersetzen, 0);
    // Placed anew for direction 2 in the 300 x 300 area of no main window.
    EXPECT_EQ(m.SerieContainer()->geometry(), QRect(0, 0, 67, 300));
    EXPECT_EQ(m.EinzelContainer()->geometry(), QRect(67, 0, 229, 300));

    ASSERT_EQ(m.SerieSelektionAufbauen(), 1);
    m.DisplayAktivieren(DisplayManager_klasse::kSerie, 1);
    EXPECT_TRUE(m.SerieContainer()->isVisible());
    // The series asks for its second display; without a main window that event finds no window.
    testenv::Dialogs().ClearShown();
    ASSERT_NE(m.SerieContainer()->Control(), nullptr);
    EXPECT_EQ(m.SerieContainer()->Control()->Kapazitaet(), m.ZellenAnzahl());
    // The series knows the buttons of the second displays.
    EXPECT_EQ(m.SerieContainer()->CheckToolBarButton(DisplayManager_klasse::kEinzel), 1);

    Table_class zellen;
    ASSERT_EQ(m.EinzelSelektionAufbauen(Zelle(zellen, 0)), 1);
    m.DisplayAktivieren(DisplayManager_klasse::kEinzel, 1);
    EXPECT_TRUE(m.EinzelContainer()->isVisible());
    EXPECT_TRUE(m.SerieContainer()->isVisible());
    ASSERT_NE(m.EinzelContainer()->Control(), nullptr);
    EXPECT_TRUE(m.EinzelContainer()->Control()->HatFenster());
    EXPECT_EQ(m.EinzelContainer()->Control()->Kapazitaet(), 1);
    EXPECT_EQ(m.EinzelContainer()->windowTitle().toStdString(), m.Titel(DisplayManager_klasse::kEinzelTitel));

    ASSERT_EQ(m.RechtsLinksSelektionAufbauen(Zelle(zellen, 0)), 1);
    m.DisplayAktivieren(DisplayManager_klasse::kRechtsLinks, 1);
    EXPECT_TRUE(m.RechtsLinksContainer()->isVisible());
    EXPECT_FALSE(m.EinzelContainer()->isVisible());
    EXPECT_TRUE(m.SerieContainer()->isVisible());
    EXPECT_EQ(m.RechtsLinksContainer()->Control()->Kapazitaet(), 2);

    // An unknown display id warns and changes no window.
    m.DisplayAktivieren(32833, 1);
    EXPECT_EQ(Meldungen(), std::vector<std::string>{"0:The IDD got lost"});
    EXPECT_TRUE(m.RechtsLinksContainer()->isVisible());

    // The single display of a visible pair's cell replaces nothing while only it is shown.
    m.SichtbareDisplaysAktualisieren(Zelle(zellen, 2));
    EXPECT_TRUE(m.RechtsLinksContainer()->isVisible());

    // A window that is no container takes no button.
    QWidget fremd;
    m.DisplayContainerPressButton(&fremd, 32835);

    m.DisplayVerstecken(nullptr);
    for (int art = 0; art < 4; ++art)
        EXPECT_FALSE(m.Container(art)->isVisible()) << art;
    m.AlleDisplaysSchliessen();
    EXPECT_EQ(m.SerieContainer(), nullptr);
    EXPECT_EQ(m.Container(1), nullptr);
}

// The road of a Ctrl-click in the series (and of the trend command): the trend's selection is
// built and its container shows the trend window, with no warning; it hides the single display.
TEST_F(DisplayManagerFenster, TheTrendOpensFromItsSelectionAndHidesTheSingleDisplay)
{
    DisplayManager_klasse m(&datenbank_, &optionen_);
    int32_t ersetzen = 0;
    ASSERT_EQ(m.Initialisieren(auswahl_.Daten(), &ersetzen), 1);
    Table_class zellen;
    ASSERT_EQ(m.EinzelSelektionAufbauen(Zelle(zellen, 0)), 1);
    m.DisplayAktivieren(DisplayManager_klasse::kEinzel, 1);
    EXPECT_TRUE(m.EinzelContainer()->isVisible());

    ASSERT_EQ(m.TrendSelektionAufbauen(Zelle(zellen, 0)), 1);
    testenv::Dialogs().ClearShown();
    m.DisplayAktivieren(DisplayManager_klasse::kTrend, 1);
    EXPECT_TRUE(Meldungen().empty());
    EXPECT_TRUE(m.TrendContainer()->isVisible());
    EXPECT_FALSE(m.EinzelContainer()->isVisible());
    ASSERT_NE(m.TrendContainer()->Control(), nullptr);
    EXPECT_TRUE(m.TrendContainer()->Control()->HatFenster());
    EXPECT_EQ(m.TrendContainer()->windowTitle().toStdString(), m.Titel(DisplayManager_klasse::kTrendTitel));
    // The trend knows its own objects and no other display's.
    EXPECT_EQ(m.TrendContainer()->CheckToolBarButton(50014), 1);
    EXPECT_EQ(m.TrendContainer()->CheckToolBarButton(50001), 0);

    // An exam excluded in the trend is marked in the selection's raw exam, and the manager
    // writes the mark into the database.
    TrendFenster_klasse* trend = nullptr;
    for (QWidget* w : m.TrendContainer()->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<TrendFenster_klasse*>(w))
            trend = t;
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->AnzahlGesamt, 2);
    int32_t erste = -1;
    void* wert = nullptr;
    Table_class::Pos p = trend->ListenFlaechen().GetStartPosition();
    if (p)
        trend->ListenFlaechen().GetNextAssoc(p, erste, wert);
    ASSERT_EQ(serienliste::EintragSelektieren(trend->ListBox(), erste), 1);
    trend->ListeDoppelKlick(trend->ListBox());
    EXPECT_EQ(trend->AnzahlAusgeschlossen, 1);
    optionen_.SetSaveExclusionPattern(1);
    optionen_.SetConfirmExclusionSaving(0);
    datenbank_.Geschrieben.clear();
    EXPECT_EQ(m.MarkierungenSpeichern(), 1);
    const auto marke = std::find_if(datenbank_.Geschrieben.begin(), datenbank_.Geschrieben.end(),
                                    [](const auto& w) { return w.second == 1; });
    ASSERT_NE(marke, datenbank_.Geschrieben.end());
    EXPECT_EQ(rohblock::LiesI16(static_cast<GFRohBlock*>(marke->first)->data(), rohblock::kExamFlag), 1);
}

TEST_F(DisplayManagerFenster, ChangedMarksAreWrittenBackAndKeptWhileTheDatabaseIsProtected)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 607);
    struct Fall {
        const char* name;
        int speichern, fragen, schutz, geaendert, antwort;
        int ergebnis;
        bool geschrieben;
        bool flagBleibt;
        std::vector<int> meldungen;
    };
    const Fall faelle[] = {
        {"option off", 0, 1, 0, 1, 0, 1, false, true, {}},
        {"nothing changed", 1, 1, 0, 0, 0, 1, false, false, {}},
        {"protected, asking", 1, 1, 1, 1, 0, 0, false, true, {607}},
        {"protected, silent", 1, 0, 1, 1, 0, 0, false, true, {}},
        {"answer yes", 1, 1, 0, 1, 6, 1, true, false, {0}},
        {"answer no", 1, 1, 0, 1, 7, 1, false, false, {0}},
        {"without asking", 1, 0, 0, 1, 0, 1, true, false, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Auswahl auswahl{std::vector<Untersuchung>{{'S', 1, 3, 2020}, {'D', 1, 3, 2020}}};
        optionen_.SetSaveExclusionPattern(f.speichern);
        optionen_.SetConfirmExclusionSaving(f.fragen);
        datenbank_.Schutz = f.schutz;
        datenbank_.Geschrieben.clear();
        DisplayManager_klasse m(&datenbank_, &optionen_);
        int32_t ersetzen = 0;
        ASSERT_EQ(m.Initialisieren(auswahl.Daten(), &ersetzen), 1);
        rohblock::SchreibI16(auswahl[1]->data(), rohblock::kExamFlag, 1);
        if (f.geaendert)
            rohblock::SchreibI16(auswahl[1]->data(), kMarkeGeaendert, 1);
        if (f.antwort)
            testenv::Dialogs().Answer(f.antwort);
        EXPECT_EQ(m.MarkierungenSpeichern(), f.ergebnis);
        std::vector<int> ids;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            ids.push_back(r.textId);
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(ids, f.meldungen);
        if (f.geschrieben) {
            ASSERT_EQ(datenbank_.Geschrieben.size(), 2u);
            const auto marke = std::find_if(datenbank_.Geschrieben.begin(), datenbank_.Geschrieben.end(),
                                            [&](const auto& w) { return w.first == auswahl[1]; });
            ASSERT_NE(marke, datenbank_.Geschrieben.end());
            EXPECT_EQ(marke->second, 1);
        } else {
            EXPECT_TRUE(datenbank_.Geschrieben.empty());
        }
        EXPECT_EQ(rohblock::LiesI16(auswahl[1]->data(), kMarkeGeaendert) != 0, f.flagBleibt && f.geaendert);
    }
}

// The containers in a client area of their own at a pinned size.
class TestBereich : public ContainerUmgebung {
public:
    TestBereich() { flaeche.resize(800, 500); }
    QMdiArea* Bereich() override { return &flaeche; }
    QSize HauptfensterGroesse() override { return QSize(800, 500); }
    int WerkzeugleisteHoehe() override { return 0; }
    int StatusleisteHoehe() override { return 0; }
    QMdiArea flaeche;
};

// Checked by eye: the series column at the left (23 % of the width), the single display of the
// first exam filling the rest; direction 1 puts the series across the top quarter and the
// single display below it, lower than its legible height: its form keeps that height, its data
// text the size of a full window's, and a bar at its right scrolls it. The series shows its tool
// bar above its list, in the narrow column whole with a scroll bar under it. In manager-top the
// data block's fixation-target value too long for the block ends in an ellipsis at its edge.
// Made again when the data block's colons and values stood in columns whatever a label's length:
// in both pictures the colons one below the other and the values too, "Not specified" now whole
// in manager-top; nothing else changed.
TEST_F(DisplayManagerFenster, TheSeriesAndTheSingleDisplayShareTheClientArea)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    TestBereich bereich;
    ContainerUmgebung::Setzen(&bereich);
    bereich.flaeche.show();
    for (int richtung : {2, 1}) {
        optionen_.SetSeriesOrientation(richtung);
        DisplayManager_klasse m(&datenbank_, &optionen_);
        int32_t ersetzen = 1;
        ASSERT_EQ(m.Initialisieren(auswahl_.Daten(), &ersetzen), 1);
        EXPECT_EQ(m.SerieContainer()->mdiArea(), &bereich.flaeche);
        ASSERT_EQ(m.SerieSelektionAufbauen(), 1);
        m.DisplayAktivieren(DisplayManager_klasse::kSerie, 1);
        Table_class zellen;
        ASSERT_EQ(m.EinzelSelektionAufbauen(Zelle(zellen, 0)), 1);
        m.DisplayAktivieren(DisplayManager_klasse::kEinzel, 1);
        testenv::Dialogs().ClearShown();
        QCoreApplication::processEvents();
        const ContainerPlatz serie = m.SerieContainer()->Platz();
        const ContainerPlatz einzel = m.EinzelContainer()->Platz();
        if (richtung == 2) {
            EXPECT_EQ(QRect(serie.Links, serie.Oben, serie.Breite, serie.Hoehe), QRect(0, 0, 182, 500));
            EXPECT_EQ(einzel.Links, 182);
        } else {
            EXPECT_EQ(QRect(serie.Links, serie.Oben, serie.Breite, serie.Hoehe), QRect(0, 0, 798, 125));
            EXPECT_EQ(einzel.Oben, 125);
        }
        anzeigetest::CheckGolden(richtung == 2 ? "manager-left" : "manager-top",
                                 bereich.flaeche.grab().toImage());
    }
    ContainerUmgebung::Setzen(nullptr);
}

// The surroundings of an activation: menus of a chosen number of top-level items (the first
// holding the commands the activation sets), the test list's menu, the modes, and what the
// container asked of the main window.
class MenuBereich : public TestBereich {
public:
    MenuBereich()
    {
        testliste.addMenu("File")->addAction("Print")->setData(57607);
        ActionVon(&testliste, 57607)->setEnabled(false);
    }
    ContainerMenu MenuErzeugen() override
    {
        ContainerMenu neu;
        neu.objekt = new QObject();
        neu.menu = new QMenu();
        for (int i = 0; i < eintraege; ++i) {
            QMenu* unter = neu.menu->addMenu(QString::number(i));
            if (i == 0)
                for (int id : {57600, 57601, 40020})
                    unter->addAction(QString::number(id))->setData(id);
        }
        return neu;
    }
    void MdiMenuSetzen(QObject* objekt) override { mdiMenu = objekt; }
    QMenu* TestlistenMenu(void*) override { return &testliste; }
    int NurAnsehen() override { return nurAnsehen; }
    String_class LinkmodusText() override { return link; }
    void ToolbarZustandAktualisieren() override { ++leiste; }
    int IstAktivesKind(QWidget* fenster) override { return fenster && fenster == flaeche.activeSubWindow(); }

    static QAction* ActionVon(QMenu* menu, int id)
    {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                if (QAction* innen = ActionVon(a->menu(), id))
                    return innen;
            } else if (a->data().toInt() == id) {
                return a;
            }
        }
        return nullptr;
    }
    static std::vector<std::string> Titel(QMenu* menu)
    {
        std::vector<std::string> titel;
        for (QAction* a : menu->actions())
            titel.push_back(a->text().toStdString());
        return titel;
    }

    int eintraege = 6;
    int nurAnsehen = 0;
    String_class link;
    QMenu testliste;
    QObject* mdiMenu = nullptr;
    int leiste = 0;
};

TEST(DisplayContainerMenu, DeactivationRemovesTwoItemsOnlyFromMenusOfMoreThanFour)
{
    const struct {
        int anzahl;
        bool systemMenu;
        std::vector<int> positionen;
    } faelle[] = {
        {3, false, {}},     {4, false, {}}, {5, false, {0, 3}},
        {7, false, {0, 3}}, {5, true, {}},  {6, true, {1, 4}},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(DisplayContainer_klasse::EntfernPositionen(f.anzahl, f.systemMenu), f.positionen)
            << f.anzahl << (f.systemMenu ? " behind a system menu" : "");
    EXPECT_EQ(DisplayContainer_klasse::HilfeKontext(151), 4);
    EXPECT_EQ(DisplayContainer_klasse::HilfeKontext(152), 6);
    EXPECT_EQ(DisplayContainer_klasse::HilfeKontext(153), 7);
    EXPECT_EQ(DisplayContainer_klasse::HilfeKontext(154), 8);
}

TEST_F(DisplayManagerFenster, ActivationInstallsAFullMenuWithItsCommandStatesAndTheFocus)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    MenuBereich bereich;
    ContainerUmgebung::Setzen(&bereich);
    bereich.flaeche.show();
    QApplication::setActiveWindow(&bereich.flaeche);
    DisplayManager_klasse m(&datenbank_, &optionen_);
    int32_t ersetzen = 0;
    ASSERT_EQ(m.Initialisieren(auswahl_.Daten(), &ersetzen), 1);
    ASSERT_EQ(m.SerieSelektionAufbauen(), 1);
    m.DisplayAktivieren(DisplayManager_klasse::kSerie, 1);
    DisplayContainer_klasse* serie = m.SerieContainer();
    // The form was created in this call: the container was activated once.
    ASSERT_NE(serie->MenuObjekt(), nullptr);
    EXPECT_EQ(bereich.mdiMenu, serie->MenuObjekt());
    EXPECT_GE(bereich.leiste, 1);
    EXPECT_TRUE(MenuBereich::ActionVon(&bereich.testliste, 57607)->isEnabled());
    EXPECT_EQ(serie->property("contextHelpId").toInt(), 4);
    // Once the activation's events have run, the keys go to the display.
    QCoreApplication::processEvents();
    if (QWidget* fokus = bereich.flaeche.focusWidget())
        fokus->clearFocus();
    serie->Aktivierung(true);
    EXPECT_EQ(bereich.flaeche.focusWidget(), nullptr);
    QCoreApplication::processEvents();
    QWidget* fokus = bereich.flaeche.focusWidget();
    EXPECT_TRUE(fokus && serie->isAncestorOf(fokus));

    const std::vector<std::string> voll = MenuBereich::Titel(serie->Menu());
    const struct {
        int nurAnsehen;
        const char* link;
        bool neu, link40020;
    } faelle[] = {
        {0, "", true, false}, {0, "GDT", true, true}, {1, "GDT", false, false}, {1, "", false, false}};
    for (const auto& f : faelle) {
        bereich.nurAnsehen = f.nurAnsehen;
        bereich.link = f.link;
        // Deactivated: two items gone from the six, the main window's record cleared ...
        serie->Aktivierung(false);
        EXPECT_EQ(bereich.mdiMenu, nullptr);
        EXPECT_EQ(MenuBereich::Titel(serie->Menu()), (std::vector<std::string>{"1", "2", "3", "5"}));
        // ... and activated again: the whole menu with the states of the modes.
        serie->Aktivierung(true);
        SCOPED_TRACE(testing::Message() << "viewing " << f.nurAnsehen << " link '" << f.link << "'");
        EXPECT_EQ(bereich.mdiMenu, serie->MenuObjekt());
        EXPECT_EQ(MenuBereich::Titel(serie->Menu()), voll);
        EXPECT_TRUE(MenuBereich::ActionVon(serie->Menu(), 57601)->isEnabled());
        EXPECT_EQ(MenuBereich::ActionVon(serie->Menu(), 57600)->isEnabled(), f.neu);
        EXPECT_EQ(MenuBereich::ActionVon(serie->Menu(), 40020)->isEnabled(), f.link40020);
    }

    // A menu of four items loses none.
    bereich.eintraege = 4;
    serie->Aktivierung(true);
    serie->Aktivierung(false);
    EXPECT_EQ(MenuBereich::Titel(serie->Menu()), (std::vector<std::string>{"0", "1", "2", "3"}));
    m.AlleDisplaysSchliessen();
    ContainerUmgebung::Setzen(nullptr);
}

TEST_F(DisplayManagerFenster, TheActiveContainerIsFoundOnlyWhileTheMainWindowHasItActive)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    DisplayManager_klasse ohne(&datenbank_, &optionen_);
    EXPECT_EQ(ohne.AktivenContainerFinden(nullptr), nullptr);
    ohne.AlleDisplaysSchliessen();

    MenuBereich bereich;
    ContainerUmgebung::Setzen(&bereich);
    bereich.flaeche.show();
    QApplication::setActiveWindow(&bereich.flaeche);
    DisplayManager_klasse m(&datenbank_, &optionen_);
    int32_t ersetzen = 0;
    ASSERT_EQ(m.Initialisieren(auswahl_.Daten(), &ersetzen), 1);
    EXPECT_EQ(m.AktivenContainerFinden(nullptr), nullptr);
    ASSERT_EQ(m.SerieSelektionAufbauen(), 1);
    m.DisplayAktivieren(DisplayManager_klasse::kSerie, 1);
    Table_class zellen;
    ASSERT_EQ(m.EinzelSelektionAufbauen(Zelle(zellen, 0)), 1);
    m.DisplayAktivieren(DisplayManager_klasse::kEinzel, 1);
    EXPECT_EQ(m.AktivenContainerFinden(nullptr), m.EinzelContainer());
    EXPECT_EQ(m.AktivenContainerFinden(m.EinzelContainer()), m.EinzelContainer());
    EXPECT_EQ(m.AktivenContainerFinden(m.SerieContainer()), nullptr);
    bereich.flaeche.setActiveSubWindow(m.SerieContainer());
    EXPECT_EQ(m.AktivenContainerFinden(nullptr), m.SerieContainer());
    // A window of the area that is no container of this manager.
    QMdiSubWindow* fremd = bereich.flaeche.addSubWindow(new QWidget());
    fremd->show();
    bereich.flaeche.setActiveSubWindow(fremd);
    EXPECT_EQ(m.AktivenContainerFinden(nullptr), nullptr);
    m.AlleDisplaysSchliessen();
    ContainerUmgebung::Setzen(nullptr);
}

}  // namespace