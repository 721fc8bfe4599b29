// The single-exam display on made-up exams: every choice grabbed and compared with its golden
// picture, the start choice on new data, the screening exam's few choices, keys, commands and
// bad exams.
//
// Checked by eye when the goldens were made (660 x 476, Liberation Sans 11 px, aliased):
//   - the tool bar across the top with the pictures of the bundle's strip 228 at 16 x 15, all
//     nineteen buttons in four groups without an overflow arrow, the current choice pressed;
//   - three-picture choices: the large picture on the left (202), two small ones on the right
//     (201 above, 204 below); 50000 the thresholds in black with GREYABS and the exam block;
//     50001 the coloured deviations; 50005 grey scale, cumulative curve with its band and the
//     index block; 50007 the 3-D grey relief turned 45 degrees with "+X"/"+Y ", the scale
//     label "30°" centred above it and the eye mark "RE" at the upper right in dark cyan, and
//     the five small buttons with their icons at the right and bottom edge of the relief (up
//     arrow above down arrow, left and right arrows, the reset ring); 50020 grey scale with
//     deviation classes; 50004 normal values with one decimal; 50030 and 50032 numbers only;
//   - six-picture choices 50028 and 50031 in a 3 x 2 raster, the corrected values captioned
//     "Values (corrected)";
//   - a small picture draws its left caption only where it leaves the right one free (no
//     "Grey scale (absolute)" over "Values (absolute)");
//   - the Octopus exam's grey scales with deviation classes (GREYREL+) and its cumulative
//     curve without "[%]";
//   - the screening exam: 50001 shows the deviations as numbers (type 5) and the exam block,
//     the third picture hidden; every other choice shows the same;
//   - the test-type-3 exam with its flag keeps the start choice of the options.
// Made again when tabbed blocks kept their colons and values in columns whatever a label's
// length: the exam block's colons and values one below the other ("Fixation target", "Fixation
// losses", "False positives", "False negatives" no longer push theirs right), the index block's
// "CPSD" with its colon and value under the others'; nothing else changed.
// The 50005, 50020, 50028 and 50031 goldens made again (compared old against new, pixel
// differences only there): the curve's "[dB]" half a text height clear of its "0", and the
// indices panel captioned "Indices" where it read "Cumulative curve".
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/Options.h"
#include "core/System.h"
#include "displays/base/ModuleForm.h"
#include "displays/base/PictureWindow.h"
#include "displays/single/SingleWindow.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "platform/ByteOrder.h"
#include "tests/displays/DisplayHost.h"
#include "tests/displays/ExamFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/HelpSystem.h"
#include "ui/HelpWindow.h"
#include "ui/WindowSupport.h"

namespace {

using namespace anzeigetest;

struct SingleDisplayTest : DisplayEnvironment {
    // The start choice in the options record the window reads.
    void StartWahl(int auswahl)
    {
        Optionen_klasse optionen;
        optionen.Einlesen();
        optionen.Daten.SetFavouriteSingleDisplay(auswahl);
        optionen.Setzen();
    }
    std::vector<int> SichtbareBilder(EinzelFenster_klasse& f)
    {
        std::vector<int> ids;
        for (BildFenster_klasse* b : f.BildFensterListe())
            if (!b->isHidden())
                ids.push_back(b->ControlId());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(SingleDisplayTest, EveryChoiceOfEveryExamMatchesItsGolden)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Untersuchung {
        const char* name;
        ExamArt art;
    };
    const Untersuchung exams[] = {
        {"hfa", {}},
        {"octopus", {.instrumentType = 12, .programCode = 32, .program = "G1"}},
        {"screening", {.testType = 2}},
        {"type3", {.testType = 3, .typ3Flag = 1}},
    };
    const int auswahlen[] = {50000, 50001, 50004, 50005, 50007, 50020, 50028, 50030, 50031, 50032};
    for (const Untersuchung& u : exams) {
        auto exam = Exam(u.art);
        EinzelFenster_klasse fenster;
        Anzeigen(fenster, {exam.get()});
        for (int auswahl : auswahlen) {
            fenster.AusgabeObjekteListeAktualisieren(auswahl);
            const bool screening = u.art.testType == 2;
            const int erwartet = !screening || auswahl == 50030 || auswahl == 50032 ? auswahl : 50001;
            EXPECT_EQ(fenster.AktuellesAusgabeObjekt, erwartet) << u.name << " " << auswahl;
            if (screening && erwartet == 50001)
                EXPECT_EQ(SichtbareBilder(fenster), (std::vector<int>{201, 202})) << u.name << " " << auswahl;
            CheckGolden(std::string("single_") + u.name + "_" + std::to_string(auswahl),
                        fenster.grab().toImage());
        }
    }
}

TEST_F(SingleDisplayTest, NewDataStartsWithAbsoluteValuesUnlessATypeThreeFlagIsSet)
{
    // The start choice of the options is replaced on new data (pinned as it stands).
    StartWahl(50005);
    auto hfa = Exam();
    EinzelFenster_klasse fenster;
    EXPECT_EQ(fenster.AktuellesAusgabeObjekt, 50005);
    Anzeigen(fenster, {hfa.get()});
    EXPECT_EQ(fenster.AktuellesAusgabeObjekt, 50000);
    EXPECT_EQ(fenster.Darstellungsvariante, 4);

    StartWahl(50009);
    auto typ3 = Exam({.testType = 3, .typ3Flag = 1});
    EinzelFenster_klasse zweites;
    zweites.resize(660, 476);
    zweites.ErstesUpdate();
    zweites.SetData({typ3.get()});
    zweites.AktualisierenFlag = 1;
    zweites.AusgabeObjekteListeAktualisieren(-1);
    EXPECT_EQ(zweites.AktuellesAusgabeObjekt, 50009);
    ASSERT_NE(zweites.AusgabeObjektHolen(0), nullptr);
    EXPECT_EQ(zweites.AusgabeObjektHolen(0)->bild->Flaeche()->ObjektTyp, 27);
    // A request for 50009 is refused by the check and shown as the default 50005.
    zweites.AusgabeObjekteListeAktualisieren(50000);
    zweites.AusgabeObjekteListeAktualisieren(50009);
    EXPECT_EQ(zweites.AktuellesAusgabeObjekt, 50005);
}

TEST_F(SingleDisplayTest, LayoutsSwitchBetweenThreeAndSixPictures)
{
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    Anzeigen(fenster, {exam.get()});
    EXPECT_EQ(SichtbareBilder(fenster), (std::vector<int>{201, 202, 204}));
    fenster.AusgabeObjekteListeAktualisieren(50031);
    EXPECT_EQ(fenster.Darstellungsvariante, 5);
    EXPECT_EQ(SichtbareBilder(fenster), (std::vector<int>{201, 203, 204, 206, 207, 208}));
    EXPECT_EQ(fenster.AusgabeObjekteListe.GetCount(), 6);
    fenster.AusgabeObjekteListeAktualisieren(50000);
    EXPECT_EQ(fenster.AusgabeObjekteListe.GetCount(), 3);
    // The same choice again without a pending update does nothing.
    EXPECT_EQ(fenster.AusgabeObjekteListeAktualisieren(50000), 0);
}

// A display left open all day uses no processor time: once drawn, nothing paints again.
TEST_F(SingleDisplayTest, AtRestNothingIsPainted)
{
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    Anzeigen(fenster, {exam.get()});
    for (int auswahl : {50000, 50031}) {
        fenster.AusgabeObjekteListeAktualisieren(auswahl);
        EXPECT_EQ(anzeigetest::PaintsAtRest(), 0) << auswahl;
    }
}

TEST_F(SingleDisplayTest, ScreeningExamGreysTheOtherChoices)
{
    auto exam = Exam({.testType = 2});
    EinzelFenster_klasse fenster;
    Anzeigen(fenster, {exam.get()});
    ToolBar_class* bar = fenster.ToolBar();
    EXPECT_EQ(bar->GetButtonState(50005) & ToolBar_class::kIndeterminate, ToolBar_class::kIndeterminate);
    EXPECT_EQ(bar->GetButtonState(50001) & ToolBar_class::kIndeterminate, 0);
    EXPECT_EQ(fenster.Typ2Gezeigt, 1);

    // A click on an indeterminate button beeps and changes nothing.
    std::vector<unsigned> beeps;
    auto alt = platform::SetBeepHook([&](unsigned t) { beeps.push_back(t); });
    bar->PressedIndex = bar->CommandToIndex(50005);
    fenster.ToolBarBefehl(0, bar);
    platform::SetBeepHook(alt);
    EXPECT_EQ(beeps.size(), 1u);
    EXPECT_EQ(fenster.AktuellesAusgabeObjekt, 50001);

    QMenu* menu = fenster.PopupMenu();
    fenster.PopupMenuAktualisieren(menu);
    for (QAction* a : menu->actions())
        EXPECT_EQ(a->isEnabled(), a->data().toInt() == 50001) << a->data().toInt();
}

TEST_F(SingleDisplayTest, PopupChoicesShowThePictureTheyStandFor)
{
    const std::pair<int, int> faelle[] = {{50006, 50000}, {50010, 50005}, {50011, 50005}, {50018, 50031}};
    auto exam = Exam();
    for (const auto& [wahl, gezeigt] : faelle) {
        EinzelFenster_klasse fenster;
        Anzeigen(fenster, {exam.get()});
        fenster.MenuBefehl(50001);
        ASSERT_EQ(fenster.AktuellesAusgabeObjekt, 50001);
        fenster.MenuBefehl(wahl);
        EXPECT_EQ(fenster.AktuellesAusgabeObjekt, gezeigt) << wahl;
    }
}

TEST_F(SingleDisplayTest, KeysChooseZoomAndTurn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Fall {
        int sprache;
        Qt::Key key;
        Qt::KeyboardModifiers mod;
        int auswahl;   // expected choice afterwards, 0: unchanged
        int massStab;  // expected scale afterwards, 0: unchanged
    };
    const Fall faelle[] = {
        {1031, Qt::Key_F, Qt::NoModifier, 50005, 0},   {1031, Qt::Key_C, Qt::NoModifier, 0, 0},
        {1031, Qt::Key_W, Qt::NoModifier, 50031, 0},   {9, Qt::Key_C, Qt::NoModifier, 50005, 0},
        {9, Qt::Key_P, Qt::NoModifier, 50031, 0},      {9, Qt::Key_F, Qt::NoModifier, 0, 0},
        {9, Qt::Key_Y, Qt::NoModifier, 50028, 0},      {9, Qt::Key_D, Qt::NoModifier, 50001, 0},
        {9, Qt::Key_R, Qt::ControlModifier, 50032, 0}, {9, Qt::Key_9, Qt::ControlModifier, 50032, 0},
        {9, Qt::Key_1, Qt::NoModifier, 0, 10},         {9, Qt::Key_3, Qt::KeypadModifier, 0, 30},
        {9, Qt::Key_6, Qt::NoModifier, 0, 60},         {9, Qt::Key_9, Qt::NoModifier, 0, 90},
        {9, Qt::Key_Plus, Qt::NoModifier, 50020, 0},   {9, Qt::Key_F11, Qt::ControlModifier, 0, 0},
        {9, Qt::Key_Equal, Qt::NoModifier, 50020, 0},
    };
    auto exam = Exam();
    for (const Fall& f : faelle) {
        EinzelFenster_klasse fenster;
        TestSteuerung steuerung(&fenster);
        fenster.Control = &steuerung;
        Anzeigen(fenster, {exam.get()});
        ProgrammSprache = f.sprache;
        const int vorher = fenster.AktuellesAusgabeObjekt;
        const int massVorher = fenster.MassStab;
        QTest::keyClick(&fenster, f.key, f.mod);
        EXPECT_EQ(fenster.AktuellesAusgabeObjekt, f.auswahl ? f.auswahl : vorher)
            << f.sprache << " " << f.key;
        EXPECT_EQ(fenster.MassStab, f.massStab ? f.massStab : massVorher) << f.sprache << " " << f.key;
    }
}

TEST(KeyRecord, TheFlagsCarryTheScanCodeAndTheRepeatCount)
{
    // X keycode 38 is the A key, scan code 0x1E.
    const QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 38, 0x61, 0, "A", false, 3);
    const TastenEreignis t = TastenEreignisAusQt(a);
    EXPECT_EQ(t.key, 0x41);
    EXPECT_EQ(t.flags, 0x1E);
    EXPECT_EQ(t.repeat, 3);
    EXPECT_EQ(t.shift, 1);
}

TEST_F(SingleDisplayTest, ThreeDimensionalViewTurnsOnlyInItsChoice)
{
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    TestSteuerung steuerung(&fenster);
    fenster.Control = &steuerung;
    Anzeigen(fenster, {exam.get()});
    VirtuelleFlaeche_klasse* f = fenster.AusgabeObjektHolen(0)->bild->Flaeche();
    QTest::keyClick(&fenster, Qt::Key_Left);
    EXPECT_EQ(f->Drehwinkel, 0);
    EXPECT_FALSE(fenster.KnopfMitId(234)->isVisible());

    fenster.AusgabeObjekteListeAktualisieren(50007);
    f = fenster.AusgabeObjektHolen(0)->bild->Flaeche();
    EXPECT_TRUE(fenster.KnopfMitId(234)->isVisible());
    QTest::keyClick(&fenster, Qt::Key_Left);
    EXPECT_EQ(f->Drehwinkel, 355);
    QTest::keyClick(&fenster, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(f->Drehwinkel, 40);
    EXPECT_EQ(fenster.AktuellesAusgabeObjekt, 50007);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&fenster, Qt::Key_Down);
    EXPECT_EQ(f->Kippwinkel, 90);  // never past flat
    QTest::mouseClick(fenster.KnopfMitId(234), Qt::LeftButton);
    EXPECT_EQ(f->Drehwinkel, 0);
    EXPECT_EQ(f->Kippwinkel, 30);
    QTest::mouseClick(fenster.KnopfMitId(231), Qt::LeftButton);
    EXPECT_EQ(f->Kippwinkel, 25);

    // The buttons sit at the right and bottom edges of the relief.
    const QRect relief = fenster.BildFensterMitId(202)->geometry();
    const QRect reset = fenster.KnopfMitId(234)->geometry();
    EXPECT_EQ(reset.right(), relief.right() - 2);
    EXPECT_EQ(reset.bottom(), relief.bottom() - 2);
    // The relief's caption ("Values (relative)") keeps clear of the reset button.
    f->NeuZeichnenFlag = 1;
    f->Zeichnen();
    ASSERT_FALSE(f->UeberschriftOrt.isEmpty());
    EXPECT_FALSE(f->UeberschriftOrt.translated(relief.topLeft()).intersects(reset));
}

// The tool bars take their pictures from the bundle's strips, one a button in the order of the
// commands (a strip out of step with the commands would put wrong pictures on the buttons), and
// the 3-D buttons their icons.
TEST_F(SingleDisplayTest, ToolBarsAndViewButtonsShowTheBundlePictures)
{
    for (int strip : {228, 200}) {
        const std::vector<int>& befehle = ToolBarBefehle(strip);
        EXPECT_EQ(BundleToolBarPictures(strip).size(),
                  static_cast<std::size_t>(
                      std::count_if(befehle.begin(), befehle.end(), [](int id) { return id; })))
            << strip;
    }
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    Anzeigen(fenster, {exam.get()});
    for (QAction* a : fenster.ToolBar()->actions())
        EXPECT_EQ(a->icon().isNull(), a->isSeparator()) << a->data().toInt();
    for (int id : {230, 231, 232, 233, 234}) {
        EXPECT_FALSE(fenster.KnopfMitId(id)->icon().isNull()) << id;
        EXPECT_TRUE(fenster.KnopfMitId(id)->text().isEmpty()) << id;
    }
}

TEST_F(SingleDisplayTest, ShowInOtherDisplayPostsTheRecordNumber)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    struct Empfaenger : QObject {
        bool event(QEvent* e) override
        {
            if (auto* n = dynamic_cast<displays::EreignisNachricht*>(e)) {
                bloecke.push_back(n->Block());
                nachrichten.push_back(n->Message());
                return true;
            }
            return QObject::event(e);
        }
        std::vector<std::vector<intptr_t>> bloecke;
        std::vector<int> nachrichten;
    } empfaenger;
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    TestSteuerung steuerung(&fenster);
    steuerung.Poster.Ziel = &empfaenger;
    steuerung.Poster.Kapazitaet = 1;
    fenster.Control = &steuerung;
    Anzeigen(fenster, {exam.get()});
    for (int schluessel : {0, 1, 2})
        fenster.AusgabeObjektHolen(schluessel)->bild->Flaeche()->ObjektNummer = 1234;
    fenster.ToolBarBefehl(32836);
    fenster.ToolBarBefehl(32837);
    EXPECT_EQ(steuerung.Ergebnis, 0);
    QCoreApplication::sendPostedEvents(&empfaenger);
    ASSERT_EQ(empfaenger.bloecke.size(), 2u);
    EXPECT_EQ(empfaenger.bloecke[0], (std::vector<intptr_t>{1, 1234}));
    EXPECT_EQ(empfaenger.nachrichten[0], platform::RegisterMessageName("Velmorin event: Display OD/OS"));
    EXPECT_EQ(empfaenger.nachrichten[1], platform::RegisterMessageName("Velmorin event: Display Trend"));

    // A control without exams refuses an event with entries.
    steuerung.Poster.Kapazitaet = 0;
    fenster.ToolBarBefehl(32836);
    EXPECT_EQ(steuerung.Ergebnis, -4);
}

TEST_F(SingleDisplayTest, StartChoiceIsStoredOnYes)
{
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    Anzeigen(fenster, {exam.get()});
    fenster.AusgabeObjekteListeAktualisieren(50020);
    testenv::Dialogs().Answer(7);
    fenster.ToolBarBefehl(4410);
    Optionen_klasse nein;
    nein.Einlesen();
    EXPECT_NE(platform::LiesI32(nein.Daten.RawBytes(), 2574), 50020);
    testenv::Dialogs().Answer(6);
    fenster.ToolBarBefehl(4410);
    Optionen_klasse ja;
    ja.Einlesen();
    EXPECT_EQ(platform::LiesI32(ja.Daten.RawBytes(), 2574), 50020);
}

TEST_F(SingleDisplayTest, BadExamsShowWithoutCrashing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    std::vector<anzeigetest::SchwierigerFall> faelle = anzeigetest::PunktzahlFaelle();
    faelle.push_back({"unknown instrument, no normals", {.instrumentType = 40}});
    faelle.push_back({"a point beyond the field", {.jenseits = true}});
    for (const anzeigetest::SchwierigerFall& f : faelle) {
        auto exam = Exam(f.art);
        EinzelFenster_klasse fenster;
        Anzeigen(fenster, {exam.get()});
        for (int auswahl : {50000, 50001, 50005, 50007, 50020, 50028, 50031, 50032}) {
            fenster.AusgabeObjekteListeAktualisieren(auswahl);
            const QImage bild = fenster.grab().toImage();
            EXPECT_FALSE(bild.isNull()) << f.name << " " << auswahl;
        }
        if (f.art.jenseits) {
            fenster.AusgabeObjekteListeAktualisieren(50001);
            const BildDaten& bild = fenster.AusgabeObjektHolen(0)->bild->Flaeche()->Bild();
            EXPECT_EQ(bild.Fehlercode_, 5) << f.name;
            EXPECT_EQ(bild.GueltigFlag_, 0) << f.name;
        }
        if (f.art.punkte >= 208) {
            fenster.AusgabeObjekteListeAktualisieren(50001);
            String_class text;
            text.LoadText(48);
            EXPECT_EQ(fenster.AusgabeObjektHolen(0)->bild->Flaeche()->Bild().Beschriftung, text) << f.name;
        }
    }
    // No exam at all: reported, the pictures carry no record number.
    EinzelFenster_klasse leer;
    Anzeigen(leer, {});
    EXPECT_FALSE(testenv::Dialogs().Shown().empty());
    testenv::Dialogs().ClearShown();
}

}  // namespace

namespace {

TEST_F(SingleDisplayTest, AddressBlockFromTheOptionsOrYournameDat)
{
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    Anzeigen(fenster, {exam.get()});
    VirtuelleFlaeche_klasse flaeche(nullptr, nullptr, -1);

    // No extra lines in the options: the first five lines of "YOURNAME.DAT", each cut at 99
    // characters.
    // In a program folder of this test's own: the other display tests read the shared one.
    testenv::OwnProgramFolder programm("programm");
    const std::string pfad = System_klasse::ApplikationVerzeichnis() + "YOURNAME.DAT";
    const std::string lang(150, 'x');
    {
        std::ofstream datei(pfad);
        datei << "Dr. A. Example\n" << lang << "\n\nEye Street 1\n1234 Town\nline 6\nline 7\n";
    }
    fenster.BildObjektBerechnen(&flaeche, 37);
    std::remove(pfad.c_str());
    EXPECT_EQ(flaeche.Bild().TextAusgabe()->Text,
              "Dr. A. Example\n" + std::string(99, 'x') + "\nEye Street 1\n1234 Town\n");
    EXPECT_EQ(flaeche.ZeichenArt, 7);

    // The options' extra lines win.
    Optionen_klasse optionen;
    optionen.Einlesen();
    std::memcpy(optionen.Daten.RawBytes() + 2380, "Clinic", 7);
    std::memcpy(optionen.Daten.RawBytes() + 2430, "Town", 5);
    optionen.Setzen();
    fenster.BildObjektBerechnen(&flaeche, 37);
    EXPECT_EQ(flaeche.Bild().TextAusgabe()->Text, "Clinic\nTown");
}

}  // namespace

namespace {

TEST_F(SingleDisplayTest, MouseClicksReachPicturesOrTheDisplay)
{
    struct Fenster : EinzelFenster_klasse {
        void MausKlick(const MausEreignis& m) override { klicks.push_back(m); }
        std::vector<MausEreignis> klicks;
    };
    auto exam = Exam();
    Fenster fenster;
    Anzeigen(fenster, {exam.get()});
    const QPoint gross = fenster.BildFensterMitId(202)->geometry().center();
    const QPoint klein = fenster.BildFensterMitId(201)->geometry().center();
    // Left: pressed on one picture, released on another -> the display.
    QTest::mousePress(&fenster, Qt::LeftButton, {}, gross);
    QTest::mouseRelease(&fenster, Qt::LeftButton, {}, klein);
    ASSERT_EQ(fenster.klicks.size(), 1u);
    EXPECT_EQ(fenster.klicks[0].left, 1);
    EXPECT_EQ(fenster.klicks[0].start, gross);
    EXPECT_EQ(fenster.klicks[0].end, klein);
    // Right: two different pictures -> nobody; a right click on one picture with no menu id
    // only beeps.
    QTest::mousePress(&fenster, Qt::RightButton, {}, gross);
    QTest::mouseRelease(&fenster, Qt::RightButton, {}, klein);
    EXPECT_EQ(fenster.klicks.size(), 1u);
    *fenster.BildFensterMitId(202)->PopupMenuId() = 0;
    int beeps = 0;
    auto alt = platform::SetBeepHook([&](unsigned) { ++beeps; });
    QTest::mousePress(&fenster, Qt::RightButton, {}, gross);
    QTest::mouseRelease(&fenster, Qt::RightButton, {}, gross);
    platform::SetBeepHook(alt);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(fenster.klicks.size(), 1u);
}

}  // namespace

// A left click on a picture shows that picture's help page beside the display; the display stays
// the active window with its focus, so its letter keys go on choosing pictures.
TEST_F(SingleDisplayTest, APicturesHelpLeavesTheKeysWithTheDisplay)
{
    Application_class anwendung;
    HilfeSystem_klasse hilfe;
    hilfe.SetHelpFile(&anwendung, "", 9);  // the shipped English pages
    anwendung.SetHelpSystem(&hilfe);
    hilfe.CloseAll();
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    TestSteuerung steuerung(&fenster);
    fenster.Control = &steuerung;
    Anzeigen(fenster, {exam.get()});
    QApplication::setActiveWindow(&fenster);
    fenster.setFocus();
    QWidget* fokus = QApplication::focusWidget();
    ASSERT_NE(fokus, nullptr);

    BildFenster_klasse* bild = fenster.BildFensterMitId(202);
    const QPoint mitte = bild->geometry().center();
    QTest::mousePress(&fenster, Qt::LeftButton, {}, mitte);
    QTest::mouseRelease(&fenster, Qt::LeftButton, {}, mitte);
    HelpWindow_class* fenster2 = HelpWindow_class::Instance();
    ASSERT_NE(fenster2, nullptr);
    EXPECT_TRUE(fenster2->isVisible());
    EXPECT_EQ(fenster2->TopicPage(), std::to_string(0x10000 + bild->Flaeche()->HilfeKontextId()) + ".html");
    EXPECT_TRUE(fenster2->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::activeWindow(), &fenster);
    EXPECT_EQ(QApplication::focusWidget(), fokus);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D);
    EXPECT_EQ(fenster.AktuellesAusgabeObjekt, 50001);
    hilfe.CloseAll();
    anwendung.SetHelpSystem(nullptr);
}

// The exam-data box looks the same before and after the 3-D view was shown: the relief leaves
// no font, angle or alignment behind.
TEST_F(SingleDisplayTest, TheExamDataBoxIsTheSameAfterTheThreeDimensionalView)
{
    Optionen_klasse optionen;  // the pictures' face of the options, as a clinic sets it
    optionen.Einlesen();
    optionen.Daten.SetFontFace("Arial");
    optionen.Setzen();
    auto exam = Exam();
    EinzelFenster_klasse fenster;
    Anzeigen(fenster, {exam.get()});
    for (int danach : {50000, 50028, 50031, 50005}) {
        EinzelFenster_klasse frisch;
        Anzeigen(frisch, {exam.get()});
        frisch.AusgabeObjekteListeAktualisieren(danach);
        const QImage vorher = frisch.grab().toImage();
        fenster.AusgabeObjekteListeAktualisieren(50007);
        fenster.grab();
        fenster.AusgabeObjekteListeAktualisieren(danach);
        EXPECT_EQ(fenster.grab().toImage(), vorher) << danach;
    }
    optionen.Daten.SetFontFace("");
    optionen.Setzen();
}
