// The displays end to end: a clinic database made at test time through the database's own
// insert (two patients, both eyes, the same exam twice, a both-eyes and a no-eye exam, HFA and
// Octopus programs of different program classes, exams of one day in one row, an exam with the
// unset date 00.00.1800), opened by the program from its command line; selections in the test
// list show the series in the main window's client area, the display events of the series open
// and close the second displays, and changed exam marks go back to the database or, in a
// write-protected copy, stay changed.
//
// The grabs of the client area (1000 x 700 main window, Liberation Sans 11 px without
// antialiasing, the English bundle) were checked by eye when they were made:
//   - display-left (direction 2): the series container at the left (228 of 1000 pixels, the
//     client area's full height), titled "SERIES ** DIFFERENT ..." (cut by its width), its
//     pictures running down, left eye in the left column, right eye in the right one, a row a
//     day with its date caption, the both-eyes exam marked "BE"; the newest exam (cell 19, the
//     right eye of 14-07-22) framed in red and scrolled into view; beside it from x = 228 the
//     single display of that exam, titled "SINGLE EXAM ** Falk, Bruno  **  Right  14-07-2022",
//     its values, grey scale and data block;
//   - display-top (direction 1): the series across the top quarter over the full width, all ten
//     rows running left to right (right eye on the upper line, left eye on the lower one), the
//     unset date captioned "??-??-??" first, then the exam without eye (20-01-22); the single
//     display of the same exam below it over the full width.
// Both were made again once the series tool bar carried its pictures: in display-top the series
// shows its picture buttons over the list; in display-left the series is too narrow for them and
// its tool bar folded behind the extension arrow; nothing else changed. Made again when the
// narrow series kept its tool bar whole: in display-left the bar from its first button with a
// scroll bar under it, the pictures below that strip. Made once more when the
// series' late focus request stopped taking the activation back: the single display, opened
// last, is the active child (its title bar drawn active, the series' inactive). Made again when
// the data block's lines stopped running past its right edge: in display-left the block's text
// a little smaller, every line whole inside the block ("Fixation target", "Not specified" and
// "Full threshold (1.27cd/m²)" no longer cut); in display-top the block at its own size, the
// strategy line ending in an ellipsis at the block's edge; nothing else changed. Made again when
// the data block's colons and values stood in columns whatever a label's length: in both grabs
// every row's colon starts at one x and every value at another ("Fixation target", "Fixation
// losses", "False positives" and "False negatives" no longer push theirs further right), the
// block at the same size as before; nothing else changed.
// No exam of the fixture is dated today, so no caption carries today's mark (the same grabs came
// with the clock stood at another day).
// display-left and display-top made again when a display's pressed tool-bar button came to be
// drawn sunken in full colour instead of greyed (old against new: only the tool-bar strips).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Events.h"
#include "core/Options.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "displays/series/SeriesList.h"
#include "displays/series/SeriesWindow.h"
#include "platform/ByteOrder.h"
#include "shell/MainFrame.h"
#include "tests/app/AppFixture.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

struct Besuch {
    const char* name;
    int eye;  // 0 none, 1 left, 2 right, 3 both
    int instrument;
    int program;
    const char* programName;
    int tag, monat, jahr;
};

// HFA 24-2 (instrument 0, program 5: class 2005) and Octopus 101 G1 (instrument 12, program 32:
// class 32) never share a trend.
const Besuch kBesuche[] = {
    {"Ebner, Clara", 1, 0, 5, "24-2", 4, 3, 2019},  {"Ebner, Clara", 2, 0, 5, "24-2", 4, 3, 2019},
    {"Ebner, Clara", 1, 0, 5, "24-2", 4, 3, 2019},  // the same exam again
    {"Ebner, Clara", 1, 12, 32, "G1", 10, 6, 2020}, {"Ebner, Clara", 2, 0, 5, "24-2", 11, 1, 2021},
    {"Ebner, Clara", 3, 0, 5, "24-2", 15, 9, 2021}, {"Ebner, Clara", 2, 0, 5, "24-2", 15, 9, 2021},
    {"Ebner, Clara", 0, 0, 5, "24-2", 20, 1, 2022}, {"Ebner, Clara", 1, 0, 5, "24-2", 14, 7, 2022},
    {"Ebner, Clara", 1, 0, 5, "24-2", 0, 0, 1800},  {"Falk, Bruno", 1, 12, 32, "G1", 2, 2, 2018},
    {"Falk, Bruno", 2, 12, 32, "G1", 2, 2, 2018},   {"Falk, Bruno", 2, 12, 32, "G1", 14, 7, 2022},
};

// What a dialog showed: its text id, else its text.
std::vector<std::string> Meldungen()
{
    std::vector<std::string> meldungen;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        meldungen.push_back(r.textId ? std::to_string(r.textId) : r.text);
    testenv::Dialogs().ClearShown();
    return meldungen;
}

// The text of the serious-error report.
std::string Bericht(const char* datei, int zeile, const char* funktion, int code)
{
    return std::string("SERIOUS ERROR\n\nFILE:   ") + datei + "\n\nLINE:   " + std::to_string(zeile) +
           "\n\nMESSAGE:   " + funktion + "\n\nCODE:   " + std::to_string(code);
}

// The fixture database "<folder>/Clinic.phf"; its path.
std::string KlinikSchreiben(const std::string& ordner)
{
    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
    Table_class tabelle;
    for (const Besuch& b : kBesuche) {
        anzeigetest::ExamArt art;
        art.name = b.name;
        art.eye = b.eye;
        art.instrumentType = b.instrument;
        art.programCode = b.program;
        art.program = b.programName;
        art.tag = b.tag;
        art.monat = b.monat;
        art.jahr = b.jahr;
        bloecke.push_back(anzeigetest::Exam(art));
        // The eyes of one visit a few minutes apart, as a perimeter examines them.
        rohblock::SchreibI16(bloecke.back()->data(), rohblock::kExamTime + rohblock::kTimeMinute,
                             static_cast<int16_t>(30 + 5 * b.eye));
        void* wert = bloecke.back().get();
        tabelle.Add(static_cast<int32_t>(bloecke.size() - 1), wert);
    }
    const std::string pfad = ordner + "/Clinic.phf";
    VelmorinDatenbank_klasse db;
    // A program run before may have left its viewing-only mode behind.
    const int nurLesen = Laufmodi::Programm().NurLesen;
    Laufmodi::Programm().NurLesen = 0;
    EXPECT_EQ(db.Neu(), 1);
    // Not quiet: a quiet insert of a few exams leaves the second copy of an exam out.
    EXPECT_EQ(db.RohdatenEinfuegen(&tabelle, 0, 0, 0), static_cast<int>(std::size(kBesuche)));
    String_class p = pfad;
    EXPECT_EQ(db.Speichern(p, 0), 1);
    db.Sortieren(0);
    EXPECT_EQ(db.EintragAnzahl(), static_cast<int>(std::size(kBesuche)));
    db.Schliessen();
    Laufmodi::Programm().NurLesen = nurLesen;
    return pfad;
}

struct DisplayEndToEnd : WithDatabases {
    void SetUp() override
    {
        WithDatabases::SetUp();
        alteSchrift = QApplication::font();
        QFont schrift("Liberation Sans");
        schrift.setPixelSize(11);
        schrift.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(schrift);
    }
    void TearDown() override
    {
        if (frame)
            frame->close();
        WithDatabases::TearDown();
        QApplication::setFont(alteSchrift);
    }

    // Starts the program with the database on its command line, the main window at 1000 x 700.
    void Oeffnen(const std::string& pfad)
    {
        // Not the viewing-only mode; changed exam marks are saved, after a question.
        Optionen_klasse optionen;
        optionen.Einlesen();
        optionen.Daten.SetViewingMode(0);
        optionen.Daten.SetSaveExclusionPattern(1);
        optionen.Daten.SetConfirmExclusionSaving(1);
        optionen.Daten.SetSeriesOrientation(2);
        optionen.Setzen();
        ASSERT_TRUE(Start(pfad));
        app->Hauptfenster()->showNormal();
        app->Hauptfenster()->resize(1000, 700);
        auto frames = Frames();
        ASSERT_EQ(frames.size(), 1u);
        frame = frames[0];
        displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
        ASSERT_NE(displays, nullptr);
        Meldungen();
    }
    // Runs the posted events a few rounds: the series posts its second-window event when it is
    // shown, and that event opens the second display.
    static void Abarbeiten()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    TestlisteListe_klasse* Liste() { return frame->Testliste()->Liste(); }
    void AlleWaehlen()
    {
        Liste()->AlleSelektieren();
        Liste()->AuswahlAktualisieren();
        Abarbeiten();
    }
    // A display event of the series as the program receives it, naming one raster cell.
    void Senden(const char* name, int zelle)
    {
        DisplayEreignis(*app, name, zelle);
        Abarbeiten();
    }
    // Which of single, right/left and trend are visible ("E", "RL", "T").
    std::string Sichtbar() const
    {
        std::string s;
        if (displays->EinzelContainer()->isVisible())
            s += "E";
        if (displays->RechtsLinksContainer()->isVisible())
            s += "RL";
        if (displays->TrendContainer()->isVisible())
            s += "T";
        return s;
    }
    std::string Titel(DisplayContainer_klasse* c) const { return c->windowTitle().toStdString(); }

    QFont alteSchrift;
    DatenbankRahmen_klasse* frame = nullptr;
    DisplayManager_klasse* displays = nullptr;
};

TEST_F(DisplayEndToEnd, SelectionsShowTheSeriesAtItsPlaceWithTitleAndWarnings)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 40139);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55002);
    Oeffnen(KlinikSchreiben(testenv::FreshDir("clinic")));
    AlleWaehlen();
    ASSERT_EQ(displays->AuswahlAnzahl(), 13);
    // One row a day and eye; cell 2r left, 2r + 1 right.
    struct Zelle {
        int zelle;
        const char* name;
        char auge;
        int tag, monat, jahr;
    };
    const Zelle raster[] = {
        {0, "Ebner, Clara", 'S', 0, 0, 1800},   // the unset date sorts before every dated exam
        {2, "Ebner, Clara", 'N', 20, 1, 2022},  // no eye: as if of 1 January 1900, left
        {4, "Falk, Bruno", 'S', 2, 2, 2018},    {5, "Falk, Bruno", 'D', 2, 2, 2018},
        {6, "Ebner, Clara", 'S', 4, 3, 2019},   {7, "Ebner, Clara", 'D', 4, 3, 2019},
        {8, "Ebner, Clara", 'S', 4, 3, 2019},  // the second copy: a row of its own
        {10, "Ebner, Clara", 'S', 10, 6, 2020}, {13, "Ebner, Clara", 'D', 11, 1, 2021},
        {14, "Ebner, Clara", 'B', 15, 9, 2021},  // both eyes first, then the right eye of that day
        {17, "Ebner, Clara", 'D', 15, 9, 2021}, {18, "Ebner, Clara", 'S', 14, 7, 2022},
        {19, "Falk, Bruno", 'D', 14, 7, 2022},
    };
    EXPECT_EQ(displays->ZellenAnzahl(), 20);
    int belegt = 0;
    for (int i = 0; i < displays->ZellenAnzahl(); ++i)
        belegt += displays->Zelle(i) ? 1 : 0;
    EXPECT_EQ(belegt, 13);
    for (const Zelle& z : raster) {
        const GFRohBlock* b = displays->Zelle(z.zelle);
        ASSERT_NE(b, nullptr) << z.zelle;
        const uint8_t* d = b->data();
        EXPECT_EQ(rohblock::LiesText(d, rohblock::kPatientName, rohblock::kPatientNameWidth), z.name)
            << z.zelle;
        EXPECT_EQ(rohblock::LiesI16(d, rohblock::kEye), z.auge) << z.zelle;
        EXPECT_EQ(rohblock::LiesI16(d, 492), z.tag) << z.zelle;
        EXPECT_EQ(rohblock::LiesI16(d, 496), z.monat) << z.zelle;
        EXPECT_EQ(rohblock::LiesI16(d, 500), z.jahr) << z.zelle;
        // The cell is written into the exam id word.
        EXPECT_EQ(platform::LiesI32(d, 8), z.zelle);
    }

    DisplayContainer_klasse* serie = displays->SerieContainer();
    ASSERT_TRUE(serie->isVisible());
    EXPECT_EQ(Titel(serie), "SERIES ** DIFFERENT PATIENTS  **  8L/5R");
    EXPECT_EQ(Meldungen(), std::vector<std::string>{"40139"});
    // At the left 23 % of the main window's client area, the single display of the newest exam
    // (the one the series selects) beside it.
    EXPECT_EQ(serie->mdiArea(), app->Hauptfenster()->Client());
    const ContainerPlatz platz = serie->Platz();
    EXPECT_EQ(serie->geometry(), QRect(platz.Links, platz.Oben, platz.Breite, platz.Hoehe));
    EXPECT_EQ(platz.Links, 0);
    EXPECT_EQ(platz.Breite, 228);
    EXPECT_EQ(Sichtbar(), "E");
    EXPECT_EQ(Titel(displays->EinzelContainer()), "SINGLE EXAM ** Falk, Bruno  **  Right  14-07-2022");
    EXPECT_EQ(displays->EinzelContainer()->Platz().Links, 228);
    EXPECT_EQ(displays->EinzelContainer()->geometry().left(), 228);

    // One patient: the line selector takes every exam of the patient of the first row.
    int zeile = 0;
    Liste()->ZeileAuswaehlen(zeile);
    Liste()->AuswahlAktualisieren();
    Abarbeiten();
    EXPECT_EQ(displays->AuswahlAnzahl(), 10);
    EXPECT_EQ(Titel(serie), "SERIES ** Ebner, Clara  **  7L/3R");
    EXPECT_EQ(Meldungen(), std::vector<std::string>{"40139"});
    EXPECT_EQ(Sichtbar(), "E");
    EXPECT_EQ(Titel(displays->EinzelContainer()), "SINGLE EXAM ** Ebner, Clara  **  Left  14-07-2022");

    // An empty selection: message 55002. The exams of the previous selection went with it, so
    // the displays let go of them and hide.
    Liste()->SelektionPufferEntleeren();
    Liste()->AuswahlAktualisieren();
    Abarbeiten();
    EXPECT_EQ(Meldungen(), std::vector<std::string>{"55002"});
    EXPECT_EQ(displays->AuswahlAnzahl(), 0);
    EXPECT_EQ(displays->Zelle(0), nullptr);
    EXPECT_FALSE(serie->isVisible());
    EXPECT_EQ(Sichtbar(), "");

    // Closing the test list closes the database and its display windows.
    QPointer<DisplayContainer_klasse> serieBleibt = serie;
    QPointer<DisplayContainer_klasse> einzelBleibt = displays->EinzelContainer();
    frame->close();
    frame = nullptr;
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(serieBleibt.isNull());
    EXPECT_TRUE(einzelBleibt.isNull());
    EXPECT_TRUE(app->Hauptfenster()->Client()->subWindowList().isEmpty());
}

// The database keeps only the four eye letters (any other eye becomes 'N' in its record), but a
// block in memory may carry another: the raster sort reports it and leaves the exam out.
TEST_F(DisplayEndToEnd, AnExamWithAnUnknownEyeIsReportedAndLeftOutOfTheSeries)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 40139);
    Oeffnen(KlinikSchreiben(testenv::FreshDir("clinic")));
    AlleWaehlen();
    Meldungen();
    GFRohBlock* fremd = displays->Zelle(10);
    ASSERT_NE(fremd, nullptr);
    rohblock::SchreibI16(fremd->data(), rohblock::kEye, 'X');
    app->InternesEreignis(-1011, 0);
    Abarbeiten();
    EXPECT_EQ(Meldungen(), (std::vector<std::string>{
                               Bericht("DispMgr", 442, "GFRohdatenInSerieRasterSortieren", -1), "40139"}));
    EXPECT_EQ(displays->AuswahlAnzahl(), 13);
    for (int i = 0; i < displays->ZellenAnzahl(); ++i)
        EXPECT_NE(displays->Zelle(i), fremd) << i;
    EXPECT_EQ(Titel(displays->SerieContainer()), "SERIES ** DIFFERENT PATIENTS  **  7L/5R");
    EXPECT_EQ(Sichtbar(), "E");
}

// The display events of the series: each opens its display beside the series and hides the
// other two; the series stays. The notice of a pair of two days comes once, that of a poor trend
// selection once per selection.
TEST_F(DisplayEndToEnd, DisplayEventsOpenOneSecondDisplayBesideTheSeries)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Oeffnen(KlinikSchreiben(testenv::FreshDir("clinic")));
    AlleWaehlen();
    Meldungen();
    struct Schritt {
        const char* ereignis;
        int zelle;
        const char* sichtbar;
        std::vector<std::string> meldungen;
        const char* titel;  // of the display that opened; null: no display opened
    };
    const std::string andere = "Different patients in the series - Trend selects only matching patients !";
    const Schritt schritte[] = {
        // Click: the single display; the unset date is written as it stands.
        {"Velmorin event: Display single", 0, "E", {}, "SINGLE EXAM ** Ebner, Clara  **  Left  00-00-0000"},
        // No eye: "??".
        {"Velmorin event: Display single", 2, "E", {}, "SINGLE EXAM ** Ebner, Clara  **  ??  20-01-2022"},
        // Shift-click on a lone left exam pairs it with the lone right exam of the next row, with
        // the notice of two days, once.
        {"Velmorin event: Display OD/OS",
         10,
         "RL",
         {"55070"},
         "RIGHT AND LEFT EYE ** Ebner, Clara  **  L: 10-06-2020/R: 11-01-2021"},
        {"Velmorin event: Display OD/OS",
         10,
         "RL",
         {},
         "RIGHT AND LEFT EYE ** Ebner, Clara  **  L: 10-06-2020/R: 11-01-2021"},
        // A row of two patients: only the anchor's exam, with the warning.
        {"Velmorin event: Display OD/OS",
         18,
         "RL",
         {"Different patients - no match !"},
         "RIGHT AND LEFT EYE ** Ebner, Clara  **  14-07-2022"},
        // A both-eyes exam never pairs: the right exam alone, under its letter.
        {"Velmorin event: Display OD/OS",
         17,
         "RL",
         {},
         "RIGHT AND LEFT EYE ** Ebner, Clara  **  R: 15-09-2021"},
        // Ctrl-click on the Octopus exam: of the 4 left-eye threshold exams of the patient only
        // the anchor is comparable; the other patient's exam is skipped with its warning; the
        // poor-selection notice comes once per selection. The trend window opens in place of
        // the right/left display.
        {"Velmorin event: Display Trend",
         10,
         "T",
         {andere,
          "Of 4 exams of this patient and eye only 1 could be put into the trend with\n"
          "10-06-2020  (14:35)  Left  Prog: G1\n(program, stimulus or fixation target differ)."},
         nullptr},
        {"Velmorin event: Display Trend", 10, "T", {andere}, nullptr},
        {"Velmorin event: Display single", 7, "E", {}, "SINGLE EXAM ** Ebner, Clara  **  Right  04-03-2019"},
        // Cells outside the raster build nothing (the builders report it): the single display
        // stays as it was; a failed trend selection warns and hides only the trend.
        {"Velmorin event: Display single", 21, "E", {}, "SINGLE EXAM ** Ebner, Clara  **  Right  04-03-2019"},
        {"Velmorin event: Display OD/OS",
         -1,
         "E",
         {Bericht("DispMgr", 1637, "RechtsLinksSelektionAufbauen", -1)},
         nullptr},
        {"Velmorin event: Display Trend",
         40,
         "E",
         {Bericht("DispMgr", 1739, "TrendSelektionAufbauen", -1), "55069"},
         nullptr},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(testing::Message() << s.ereignis << " " << s.zelle);
        Senden(s.ereignis, s.zelle);
        std::vector<std::string> meldungen = Meldungen();
        EXPECT_EQ(meldungen, s.meldungen);
        EXPECT_TRUE(displays->SerieContainer()->isVisible());
        EXPECT_EQ(Sichtbar(), s.sichtbar);
        if (std::string(s.sichtbar) == "T")
            EXPECT_EQ(displays->TrendContainer()->Platz().Links, 228);
        if (s.titel) {
            DisplayContainer_klasse* offen = std::string(s.sichtbar) == "E"
                                                 ? displays->EinzelContainer()
                                                 : displays->RechtsLinksContainer();
            EXPECT_EQ(Titel(offen), s.titel);
            EXPECT_EQ(offen->Platz().Links, 228);
        }
    }

    // A new selection gives the poor-selection notice of the trend once more.
    AlleWaehlen();
    Meldungen();
    Senden("Velmorin event: Display Trend", 10);
    const std::vector<std::string> meldungen = Meldungen();
    ASSERT_EQ(meldungen.size(), 2u);
    EXPECT_EQ(meldungen[1].rfind("Of 4 exams of this patient and eye only 1 ", 0), 0u) << meldungen[1];
}

// The series window itself posts the events: its tool-bar commands with the exam under its
// cursor, a double click in its list; they reach the program as the events above do.
TEST_F(DisplayEndToEnd, TheSeriesWindowPostsItsEventsToTheProgram)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 40139);
    Oeffnen(KlinikSchreiben(testenv::FreshDir("clinic")));
    AlleWaehlen();
    Meldungen();
    SerieFenster_klasse* fenster = nullptr;
    for (QWidget* w : displays->SerieContainer()->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<SerieFenster_klasse*>(w))
            fenster = f;
    ASSERT_NE(fenster, nullptr);

    struct Knopf {
        int zelle, knopf;
        const char* sichtbar;
        const char* titel;
    };
    const Knopf knoepfe[] = {
        {6, 32836, "RL", "RIGHT AND LEFT EYE ** Ebner, Clara  **  04-03-2019"},
        {5, 32835, "E", "SINGLE EXAM ** Falk, Bruno  **  Right  02-02-2018"},
        {14, 32836, "RL", "RIGHT AND LEFT EYE ** Ebner, Clara  **  15-09-2021"},
    };
    for (const Knopf& k : knoepfe) {
        SCOPED_TRACE(k.zelle);
        EXPECT_EQ(displays->SerieCursorSetzen(k.zelle), 0);
        displays->DisplayContainerPressButton(displays->SerieContainer(), k.knopf);
        Abarbeiten();
        EXPECT_TRUE(displays->SerieContainer()->isVisible());
        EXPECT_EQ(Sichtbar(), k.sichtbar);
        EXPECT_EQ(Titel(k.knopf == 32835 ? displays->EinzelContainer() : displays->RechtsLinksContainer()),
                  k.titel);
    }
    EXPECT_EQ(Meldungen(), std::vector<std::string>{});

    // A double click on the first exam, the list paged up to its top by its scroll bar.
    for (QScrollBar* b : fenster->findChildren<QScrollBar*>())
        for (int seite = 0; b->isVisible() && seite < 12; ++seite) {
            b->triggerAction(QAbstractSlider::SliderPageStepSub);
            Abarbeiten();
        }
    fenster->grab();
    QWidget* liste = serienliste::Fenster(fenster->ListBox());
    ASSERT_NE(liste, nullptr);
    const QPoint links(liste->width() / 4, liste->width() / 4);
    for (QEvent::Type art : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                             QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(art, links, liste->mapToGlobal(links), Qt::LeftButton,
                      art == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(liste, &e);
    }
    Abarbeiten();
    EXPECT_EQ(Sichtbar(), "E");
    EXPECT_EQ(Titel(displays->EinzelContainer()), "SINGLE EXAM ** Ebner, Clara  **  Left  00-00-0000");
    EXPECT_EQ(Meldungen(), std::vector<std::string>{});
}

// Closing the series writes the marks changed in the displays back after question 594; a
// write-protected copy (a read-only file pair) warns with 607 and keeps them changed, so that
// nothing the user did is lost without a word.
TEST_F(DisplayEndToEnd, ClosingTheSeriesSavesChangedMarksOrKeepsThemInAWriteProtectedCopy)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 607);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 40139);
    for (const bool geschuetzt : {false, true}) {
        SCOPED_TRACE(geschuetzt ? "write-protected" : "writable");
        const std::string ordner = testenv::FreshDir(geschuetzt ? "protected" : "writable");
        const std::string pfad = KlinikSchreiben(ordner);
        if (geschuetzt)
            for (const char* endung : {".phf", ".phd"})
                fs::permissions(ordner + "/Clinic" + endung,
                                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                fs::perm_options::remove);
        Oeffnen(pfad);
        EXPECT_EQ(frame->Datenbank()->IstSchreibgeschuetzt(), geschuetzt ? 1 : 0);
        AlleWaehlen();
        Meldungen();
        // The displays changed the marks of two exams: cell 10, and cell 6, whose exam the series
        // holds a second time in cell 8 (unchanged there).
        Senden("Velmorin event: Display single", 10);
        GFRohBlock* zelle = displays->Zelle(10);
        ASSERT_NE(zelle, nullptr);
        for (int geaendert : {10, 6}) {
            rohblock::SchreibI16(displays->Zelle(geaendert)->data(), rohblock::kExamFlag, 1);
            rohblock::SchreibI16(displays->Zelle(geaendert)->data(), 178, 1);
        }
        if (!geschuetzt)
            testenv::Dialogs().Answer(6);
        displays->SerieContainer()->close();
        Abarbeiten();
        EXPECT_FALSE(displays->SerieContainer()->isVisible());
        EXPECT_EQ(Sichtbar(), "");
        const std::vector<std::string> meldungen = Meldungen();
        ASSERT_EQ(meldungen.size(), 1u);
        if (geschuetzt) {
            EXPECT_EQ(meldungen[0], "607");
            EXPECT_EQ(rohblock::LiesI16(zelle->data(), 178), 1);
        } else {
            EXPECT_EQ(meldungen[0], "Save the exclusions changed in the displays for Ebner, Clara?");
            EXPECT_EQ(rohblock::LiesI16(zelle->data(), 178), 0);
            // The record carries the mark: the exam read anew has it.
            AlleWaehlen();
            Meldungen();
            ASSERT_NE(displays->Zelle(10), nullptr);
            EXPECT_EQ(rohblock::LiesI16(displays->Zelle(10)->data(), rohblock::kExamFlag), 1);
            EXPECT_EQ(rohblock::LiesI16(displays->Zelle(7)->data(), rohblock::kExamFlag), 0);
            // The unchanged second copy does not write the old mark over the change: one of the
            // two records carries it.
            ASSERT_NE(displays->Zelle(8), nullptr);
            EXPECT_EQ(rohblock::LiesI16(displays->Zelle(6)->data(), rohblock::kExamFlag) +
                          rohblock::LiesI16(displays->Zelle(8)->data(), rohblock::kExamFlag),
                      1);
            // A new selection frees the exams of the old one: their changed marks are saved
            // first, and the displays no longer hold any of them.
            rohblock::SchreibI16(displays->Zelle(7)->data(), rohblock::kExamFlag, 1);
            rohblock::SchreibI16(displays->Zelle(7)->data(), 178, 1);
            testenv::Dialogs().Answer(6);
            AlleWaehlen();
            EXPECT_EQ(Meldungen(),
                      (std::vector<std::string>{
                          "Save the exclusions changed in the displays for Ebner, Clara?", "40139"}));
            ASSERT_NE(displays->Zelle(7), nullptr);
            EXPECT_EQ(rohblock::LiesI16(displays->Zelle(7)->data(), rohblock::kExamFlag), 1);
        }
        frame->close();
        frame = nullptr;
        app->ExitInstance();
        app.reset();
    }
}

// The client area with the series and the single display of the newest exam, in both output
// directions (what was checked: see the top of this file).
TEST_F(DisplayEndToEnd, GrabsOfTheClientAreaInBothDirections)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 40139);
    Oeffnen(KlinikSchreiben(testenv::FreshDir("clinic")));
    AlleWaehlen();
    Meldungen();
    QWidget* bereich = app->Hauptfenster()->Client();
    ASSERT_EQ(Sichtbar(), "E");
    goldenbild::Check(VELMORIN_APP_GOLDEN, "display-left", bereich->grab().toImage());

    app->InternesEreignis(-1009, 1);
    Abarbeiten();
    Meldungen();
    EXPECT_EQ(displays->SerieContainer()->Platz().Oben, 0);
    EXPECT_EQ(displays->SerieContainer()->Platz().Breite, 998);
    EXPECT_EQ(displays->EinzelContainer()->Platz().Oben, displays->SerieContainer()->Platz().Unten);
    ASSERT_EQ(Sichtbar(), "E");
    goldenbild::Check(VELMORIN_APP_GOLDEN, "display-top", bereich->grab().toImage());
}

}  // namespace
