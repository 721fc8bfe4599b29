// The test-list window driven by keys, clicks and the wheel, offscreen, over a real database.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>

#include "core/Options.h"
#include "database/DeleteDialog.h"
#include "database/RunModes.h"
#include "database/SearchDialog.h"
#include "database/TestListBox.h"
#include "database/TestListFrame.h"
#include "database/TestListWindow.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "platform/QtPath.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/CommonWindow.h"
#include "ui/Controls.h"
#include "ui/DialogHelp.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageBox.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// A database of `anzahl` exams (patients "Pnnn, Test" in name order, `jePatient` exams each) shown
// in a window whose list has `zeilen` whole rows.
struct Testliste {
    explicit Testliste(int anzahl, int zeilen = 20, int zeilenProSeite = 0, int jePatient = 1)
    {
        // The English texts of the tree: captions, column widths, notices.
        EXPECT_TRUE(LoadLanguageTextFile(std::string(VELMORIN_TEST_SOURCE) +
                                         "/../../resources/lang/V_ENGLIS/texts.txt"));
        const std::string ordner = testenv::FreshDir("testliste" + std::to_string(anzahl));
        {
            VelmorinDatenbank_klasse neu;
            neu.Neu();
            // In batches each of which is placed directly (a database without a window sorts none).
            for (int von = 0; von < anzahl; von += 30) {
                ExamTabelle exams;
                for (int k = von; k < std::min(anzahl, von + 30); ++k) {
                    char name[32];
                    std::snprintf(name, sizeof name, "P%03d, Test", k / jePatient);
                    exams.Dazu(Exam(name, k));
                }
                neu.RohdatenEinfuegen(&exams.tabelle, 0, 0, 1);
            }
            String_class pfad = ordner + "/list.phf";
            neu.Speichern(pfad, 0);
            neu.Sortieren(0);
            neu.Schliessen();
        }
        if (zeilenProSeite > 0)
            fenster.Liste()->ZeilenProSeiteSetzen(zeilenProSeite);
        const int hoehe = fenster.Liste()->Zeilenhoehe() * zeilen;
        fenster.Liste()->setFixedSize(640, hoehe);
        fenster.show();
        db.TestlisteSetzen(&fenster);
        EXPECT_EQ(db.Oeffnen(ordner + "/list.phf"), 1);
        EXPECT_EQ(db.Initialisieren(), 1);
        testenv::Dialogs().ClearShown();
        liste = fenster.Liste();
        pieps = 0;
        platform::SetBeepHook([this](unsigned) { ++pieps; });
    }
    ~Testliste()
    {
        platform::SetBeepHook(nullptr);
        db.Schliessen();
        SetLanguageTexts({});
    }
    std::vector<int> Gewaehlt()
    {
        std::vector<int> zeilen;
        for (int z = 0; z < liste->ZeilenInfo().Anzahl; ++z)
            if (liste->Auswahl().GetAt(z))
                zeilen.push_back(z);
        return zeilen;
    }
    void Klick(int zeile, Qt::KeyboardModifiers tasten)
    {
        const int y = (zeile - liste->ZeilenInfo().ErsteSichtbare) * liste->Zeilenhoehe() + 2;
        QTest::mouseClick(liste, Qt::LeftButton, tasten, QPoint(20, y));
    }

    TestlisteFenster_klasse fenster;
    VelmorinDatenbank_klasse db;
    TestlisteListe_klasse* liste = nullptr;
    int pieps = 0;
};

}  // namespace

TEST(TestList, AnEmptyDatabaseShowsItsTextAndHasNoCurrentLine)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(0);
    EXPECT_EQ(t.liste->ZeilenInfo().ErsteSichtbare, -1);
    EXPECT_EQ(t.liste->AktuelleZeile(), -1);
    QTest::keyClick(t.liste, Qt::Key_Return);
    EXPECT_EQ(t.pieps, 1);
    EXPECT_EQ(t.liste->AktuelleZeile(), -1);
    EXPECT_EQ(t.fenster.Feld(4012)->text(), "0");
}

// A database whose share went away is not shown as one without exams, nor with the rows it had:
// at the program's next look at its folder (its tick) the list and its count say that it cannot
// be read now, and show its exams again once it can.
TEST(TestList, ADatabaseThatCannotBeReadIsNotShownEmpty)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Testliste t(3);
    ASSERT_EQ(t.fenster.Feld(4012)->text(), "3");
    const std::string ordner = std::filesystem::path(std::string(t.db.Datenbankpfad)).parent_path().string();
    std::filesystem::rename(ordner, ordner + "-away");
    t.db.DateienWiederAnbinden();  // the tick
    EXPECT_EQ(t.liste->ZeilenInfo().ErsteSichtbare, -1);
    EXPECT_EQ(t.liste->LeerText(), "The database cannot be read now");
    EXPECT_EQ(t.fenster.Feld(4012)->text(), "?");

    std::filesystem::rename(ordner + "-away", ordner);
    EXPECT_TRUE(t.db.DateienWiederAnbinden());
    EXPECT_EQ(t.fenster.Feld(4012)->text(), "3");
    EXPECT_EQ(t.liste->LeerText(), "No exams in this database");
    MessageDialog_class::CloseStanding();
}

// A selection none of whose exams could be read is told once by the reader (which exams), and no
// display is asked to show it (which would tell that no exam is selected on top).
TEST(TestList, ASelectionThatCouldNotBeReadIsToldOnceAndNotShown)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Testliste t(2);
    const std::string phf = std::string(t.db.Datenbankpfad);
    {
        // No exam record shows the patient of its entry any more.
        std::fstream datei(phf, std::ios::in | std::ios::out | std::ios::binary);
        for (std::uintmax_t ab = std::filesystem::file_size(phf) - 2 * 1280;
             ab < std::filesystem::file_size(phf); ab += 1280) {
            datei.seekp(static_cast<std::streamoff>(ab + 8));
            datei << std::string(200, 'X');
        }
    }
    t.liste->Auswahl().RemoveAll();
    void* wert = reinterpret_cast<void*>(intptr_t{-1});
    t.liste->Auswahl().Add(0, wert);
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(t.db.AuswahlLaden(), -1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55000);
}

TEST(TestList, KeysAndClicksSelect)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    Testliste t(40);
    EXPECT_EQ(t.liste->AktuelleZeile(), 0);
    EXPECT_EQ(t.fenster.Feld(4012)->text(), "40");
    t.Klick(5, Qt::NoModifier);
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{5}));

    // Shift+Down twice from line 5 selects 5..7, then a plain Down only line 8.
    QTest::keyClick(t.liste, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(t.liste, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(t.liste->AktuelleZeile(), 7);
    QTest::keyClick(t.liste, Qt::Key_Down);
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{8}));

    // Ctrl+click adds a line, and on a selected line removes it but still makes it current.
    t.Klick(10, Qt::ControlModifier);
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{8, 10}));
    t.Klick(8, Qt::ControlModifier);
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{10}));
    EXPECT_EQ(t.liste->AktuelleZeile(), 8);

    // Shift+click selects the range from the line current before.
    t.Klick(12, Qt::ShiftModifier);
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{8, 9, 10, 11, 12}));
    EXPECT_EQ(t.fenster.Feld(4014)->text(), " 5");

    // A wheel message moves one line whatever its size.
    QWheelEvent rad(QPointF(20, 20), t.liste->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 360),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.liste, &rad);
    EXPECT_EQ(t.liste->AktuelleZeile(), 11);

    // Up at the first line beeps and stays.
    QTest::keyClick(t.liste, Qt::Key_Home);
    EXPECT_EQ(t.liste->AktuelleZeile(), 0);
    t.pieps = 0;
    QTest::keyClick(t.liste, Qt::Key_Up);
    EXPECT_EQ(t.pieps, 1);
    EXPECT_EQ(t.liste->AktuelleZeile(), 0);
    // End shows the last line.
    QTest::keyClick(t.liste, Qt::Key_End);
    EXPECT_EQ(t.liste->AktuelleZeile(), 39);
    EXPECT_EQ(t.liste->ZeilenInfo().LetzteSichtbare, 39);
}

TEST(TestList, PagingLoadsAtMostOnePagePerStep)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    Testliste t(250, 20, 100);
    EXPECT_EQ(t.liste->SeitenAnzahl(), 3);
    EXPECT_EQ(t.liste->ZeilenPuffer().GetCount(), 250);
    // Beyond the last page the loader loads nothing.
    int& seite = t.liste->PufferSeite();
    seite = 3;
    EXPECT_EQ(t.db.ZeilenPufferLaden(nullptr), 0);

    Testliste gross(700, 20, 100);
    EXPECT_LE(gross.liste->ZeilenPuffer().GetCount(), 300);
    int vorher = gross.liste->Ladevorgaenge();
    for (int schritt = 0; schritt < 40; ++schritt) {
        QTest::keyClick(gross.liste, Qt::Key_PageDown);
        const int jetzt = gross.liste->Ladevorgaenge();
        EXPECT_LE(jetzt - vorher, 1) << schritt;
        vorher = jetzt;
        EXPECT_LE(gross.liste->ZeilenPuffer().GetCount(), 300);
        // The lines shown are in the buffer.
        EXPECT_NE(gross.liste->ZeilenPuffer().GetAt(gross.liste->ZeilenInfo().LetzteSichtbare), nullptr)
            << schritt;
    }
    EXPECT_EQ(gross.liste->AktuelleZeile(), 699);
    for (int schritt = 0; schritt < 200; ++schritt) {
        QTest::keyClick(gross.liste, Qt::Key_Up);
        const int jetzt = gross.liste->Ladevorgaenge();
        EXPECT_LE(jetzt - vorher, 1) << schritt;
        vorher = jetzt;
        EXPECT_NE(gross.liste->ZeilenPuffer().GetAt(gross.liste->ZeilenInfo().ErsteSichtbare), nullptr)
            << schritt;
    }
}

TEST(TestList, TheDateButtonTogglesItsOrderAndCaption)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(5);
    QPushButton* datum = t.fenster.SortKnopf(4024);
    QTest::mouseClick(datum, Qt::LeftButton);
    EXPECT_EQ(t.db.Sortierung, 1);
    EXPECT_EQ(datum->text(), "DATE >>>");
    QTest::mouseClick(datum, Qt::LeftButton);
    EXPECT_EQ(t.db.Sortierung, 2);
    EXPECT_EQ(datum->text(), "<<< DATE");
    EXPECT_EQ(t.fenster.SortKnopf(4021)->text(), "Patient");
    QTest::mouseClick(t.fenster.SortKnopf(4021), Qt::LeftButton);
    EXPECT_EQ(t.db.Sortierung, 0);
    EXPECT_EQ(t.fenster.SortKnopf(4021)->text(), "PATIENT >>>");
    EXPECT_EQ(datum->text(), "Date");
}

TEST(TestList, TheHeaderButtonsStandOverTheirColumns)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(5);
    t.fenster.layout()->activate();
    const int ids[] = {4021, 4022, 4023, 4024, 4025};
    for (int i = 0; i < 5; ++i) {
        const QPushButton* knopf = t.fenster.SortKnopf(ids[i]);
        const int links = t.liste->mapTo(&t.fenster, QPoint(t.liste->TabulatorStop(i), 0)).x();
        EXPECT_EQ(knopf->x(), links) << ids[i];
        EXPECT_EQ(knopf->width(), t.liste->TabulatorStop(i + 1) - t.liste->TabulatorStop(i)) << ids[i];
    }
}

// Unlisted records a change cut off left in the exam file, as the next open finds them: `leer`
// empty records and `kopien` copies of the exam of the first row; then `ungelistet` rows lose
// their entries (their exams stay, listed by no entry).
void Liegengeblieben(Testliste& t, int leer, int kopien, std::initializer_list<int> ungelistet = {})
{
    const std::string phf = std::string(t.db.Basispfad) + ".phf";
    std::string erster(1280, '\0');
    ASSERT_EQ(t.db.PhfDatei.RecordLesen(static_cast<int>(t.db.PhdDatei.NummerLesen(0)), erster.data()), 0);
    std::ofstream anhang(phf, std::ios::binary | std::ios::app);
    anhang << std::string(static_cast<std::size_t>(leer) * 1280, '\0');
    for (int k = 0; k < kopien; ++k)
        anhang << erster;
    anhang.close();
    if (ungelistet.size() > 0) {
        Table_class weg;
        Auswaehlen(weg, ungelistet);
        ASSERT_EQ(t.db.PhdDatei.RecordLoeschen(weg), 0);
    }
    t.db.ZaehlerAktualisieren();
}

// The reserve line advises Compress for what a compress removes, and only above its share of
// the exam file.
TEST(TestList, ReserveRecordsRaiseTheNoticeAboveTheirShare)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const auto hinweis = [](Testliste& t) {
        t.fenster.StatusAnzeigen(nullptr);
        EXPECT_EQ(!t.fenster.Feld(4016)->isHidden(), !t.fenster.Feld(4015)->isHidden());
        return t.fenster.Feld(4016)->isHidden() ? std::string() : t.fenster.Feld(4016)->text().toStdString();
    };
    {
        // 20 empty records of 440 are few; 21 of 441 less than a twentieth; 30 of 450 are more.
        Testliste t(420);
        Liegengeblieben(t, 20, 0);
        EXPECT_EQ(hinweis(t), "");
        Liegengeblieben(t, 1, 0);
        EXPECT_EQ(hinweis(t), "");
        Liegengeblieben(t, 9, 0);
        EXPECT_EQ(hinweis(t).substr(0, 3), "30 ") << hinweis(t);
    }
    {
        // After a crash: 16 empty records and 15 copies go with a compress; the three exams whose
        // entries went do not, and the compress itself counts the same.
        Testliste t(25);
        Liegengeblieben(t, 16, 15, {3, 7, 11});
        ASSERT_EQ(t.db.Status.Reserve, 34);
        EXPECT_EQ(hinweis(t).substr(0, 3), "31 ") << hinweis(t);
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().Answer(MessageDialogBase::kButton3);  // Cancel
        EXPECT_EQ(t.db.Komprimieren(1, 1), 0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("\n\n3 exam record"), std::string::npos);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(" 31 other"), std::string::npos);
    }
    {
        // A directory emptied: every exam is real and only Repair lists them again.
        Testliste t(35);
        Table_class weg;
        for (int z = 0; z < 35; ++z) {
            void* gewaehlt = reinterpret_cast<void*>(intptr_t{-1});
            weg.Add(z, gewaehlt);
        }
        ASSERT_EQ(t.db.PhdDatei.RecordLoeschen(weg), 0);
        t.db.ZaehlerAktualisieren();
        ASSERT_EQ(t.db.Status.Reserve, 35);
        EXPECT_EQ(hinweis(t), "");
    }

    Testliste t(25);
    // A window too narrow for the count box hides it rather than squeezing it; widened again,
    // box and notice come back.
    Liegengeblieben(t, 30, 0);
    t.fenster.StatusAnzeigen(nullptr);
    t.liste->setMinimumWidth(0);
    t.liste->setMaximumWidth(QWIDGETSIZE_MAX);
    auto* gruppe = t.fenster.findChild<QWidget*>("4010");
    ASSERT_NE(gruppe, nullptr);
    for (int breite : {1200, 300, 1200}) {
        t.fenster.resize(breite, t.fenster.height());
        QApplication::processEvents();
        if (breite == 1200) {
            EXPECT_TRUE(gruppe->isVisible());
            EXPECT_TRUE(t.fenster.Feld(4016)->isVisible());
        }
        if (gruppe->isVisible())
            EXPECT_GE(gruppe->width(), gruppe->sizeHint().width()) << breite;
        EXPECT_TRUE(t.fenster.Knopf(4005)->isVisible()) << breite;
    }
}

TEST(TestList, TheSearchDialogTakesF3AndCancelEmptiesTheText)
{
    DialogScript* script = DialogScript::Installed();
    DialogScript::Install(nullptr);
    struct Fall {
        int art;
        int taste;
        int ergebnis;
        const char* text;
        int laenge;
    } faelle[] = {
        {0, Qt::Key_F3, SuchenDialog_klasse::kWeiter, "Meier, Hans-Peter", 32767},
        {2, Qt::Key_F3, SuchenDialog_klasse::kWeiter, "31.12.2000", 10},
        {0, Qt::Key_Escape, SuchenDialog_klasse::kAbbrechen, "", 32767},
    };
    for (const Fall& f : faelle) {
        SuchenDialog_klasse dialog;
        dialog.SuchArt = f.art;
        dialog.Text = "";
        QTimer::singleShot(0, &dialog, [&] {
            auto* eingabe = dialog.findChild<QLineEdit*>("1143");
            QTest::keyClicks(eingabe, "31.12.2000x");
            if (f.art == 0) {
                eingabe->clear();
                QTest::keyClicks(eingabe, "Meier, Hans-Peter");
            }
            EXPECT_EQ(eingabe->maxLength(), f.laenge);
            QTest::keyClick(eingabe, static_cast<Qt::Key>(f.taste));
        });
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(-5); });
        EXPECT_EQ(dialog.Ausfuehren(), f.ergebnis);
        EXPECT_EQ(dialog.Text, f.text);
    }
    DialogScript::Install(script);
}

TEST(TestList, TheDeleteDialogEndsWithCancelOnEscape)
{
    DialogScript* script = DialogScript::Installed();
    DialogScript::Install(nullptr);
    LoeschenDialog_class dialog;
    dialog.Text3 = "whole line";
    QTimer::singleShot(0, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-5); });
    EXPECT_EQ(dialog.Ausfuehren(), LoeschenDialog_class::kAbbrechen);
    LoeschenDialog_class ja;
    QTimer::singleShot(0, &ja,
                       [&] { QTest::mouseClick(ja.findChild<QPushButton*>("1045"), Qt::LeftButton); });
    QTimer::singleShot(5000, &ja, [&] { ja.done(-5); });
    EXPECT_EQ(ja.Ausfuehren(), LoeschenDialog_class::kJaAlle);
    DialogScript::Install(script);
}

// Twenty rows at 640 pixels, Liberation Sans 16 px without antialiasing, patient order with
// lines 3 and 4 selected and line 6 current. Checked by eye: the name, birth date, eye, exam
// date, time and instrument/program columns start at their tab stops; the rows of the product
// database stand on dark cyan (0, 128, 128) in black; selected rows are red with yellow text;
// the current row has a dotted frame; the partly shown 21st row is absent.
TEST(TestList, TwentyRowsMatchTheGoldenPicture)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const int alt = ProgrammDatumsformat;
    ProgrammDatumsformat = 1031;
    Testliste t(30);
    t.liste->SelektionPufferEntleeren();
    t.liste->Selektieren(3, 0, 1);
    t.liste->Selektieren(4, 0, 1);
    t.liste->Selektieren(6, 0, 0);
    const QImage bild = t.liste->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ProgrammDatumsformat = alt;
    const std::string golden = std::string(VELMORIN_TEST_SOURCE) + "/golden/testlist-20.png";
    if (!fs::exists(golden) && std::getenv("VELMORIN_WRITE_GOLDEN")) {
        fs::create_directories(fs::path(golden).parent_path());
        bild.save(platform::QtPath(golden));
    }
    const QImage erwartet = QImage(platform::QtPath(golden)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(erwartet.isNull()) << golden;
    EXPECT_EQ(bild, erwartet);
}

// Asked for a display through the Display menu (as the script handler asks, not through a key),
// the list marks the exams of the current row's patient, which the displays are given, and its
// counter counts what it marks.
// A program that views a database another program writes keeps the row the user marked on its
// exam when the other program files exams before it: Enter and the displays act on the marked
// row, which must not become another patient's.
TEST(TestList, AViewersMarkedRowStaysOnItsExamWhenAnotherProgramFilesBeforeIt)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32003);
    Testliste schreiber(12);
    TestlisteFenster_klasse fenster;
    fenster.Liste()->setFixedSize(640, fenster.Liste()->Zeilenhoehe() * 20);
    fenster.show();
    VelmorinDatenbank_klasse leser;
    leser.TestlisteSetzen(&fenster);
    ASSERT_EQ(leser.Oeffnen(std::string(schreiber.db.Datenbankpfad)), 1);
    ASSERT_EQ(leser.IstSchreibgeschuetzt(), 1);
    ASSERT_EQ(leser.Initialisieren(), 1);
    const int y = 5 * fenster.Liste()->Zeilenhoehe() + 2;
    QTest::mouseClick(fenster.Liste(), Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
    int zeile = -1;
    ASSERT_EQ(std::string(fenster.Liste()->AktuellerEintrag(zeile)).substr(0, 10), "P005, Test");

    ExamTabelle neu;
    neu.Dazu(Exam("A000, Erste", 40));
    neu.Dazu(Exam("A001, Zweite", 41));
    ASSERT_EQ(schreiber.db.RohdatenEinfuegen(&neu.tabelle, 0, 0, 1), 2);
    EXPECT_NE(leser.AenderungVonAussenPruefen(), 0);
    const String_class text = fenster.Liste()->AktuellerEintrag(zeile);
    EXPECT_EQ(zeile, 7);
    EXPECT_EQ(std::string(text).substr(0, 10), "P005, Test");
    EXPECT_NE(fenster.Liste()->Auswahl().GetAt(7), nullptr);
    EXPECT_EQ(fenster.Liste()->Auswahl().GetCount(), 1);
    EXPECT_EQ(fenster.Feld(4014)->text(), " 1");
    leser.Schliessen();
}

TEST(TestList, TheDisplayMenuMarksThePatientsExamsAndTheCounterCountsThem)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(12, 20, 0, 4);
    t.Klick(5, Qt::NoModifier);
    ASSERT_EQ(t.fenster.Feld(4014)->text(), " 1");
    t.liste->AuswahlAnzeigen();
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(t.db.Rohdatentabelle.GetCount(), 4);
    EXPECT_EQ(t.fenster.Feld(4014)->text(), " 4");
}

TEST(TestList, TheShowButtonSelectsThePatientsExamsAndLoadsThem)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(12);
    t.Klick(4, Qt::NoModifier);
    ASSERT_EQ(t.db.Rohdatentabelle.GetCount(), 0);
    QTest::mouseClick(t.fenster.Knopf(4005), Qt::LeftButton);
    // Each patient has one exam: the selection is the current line, and it is loaded.
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{4}));
    EXPECT_EQ(t.db.Rohdatentabelle.GetCount(), 1);
    EXPECT_EQ(t.fenster.Feld(4014)->text(), " 1");
    EXPECT_EQ(t.pieps, 0);

    // An empty database has no current line: the button only beeps.
    Testliste leer(0);
    QTest::mouseClick(leer.fenster.Knopf(4005), Qt::LeftButton);
    EXPECT_EQ(leer.pieps, 1);
    EXPECT_EQ(leer.db.Rohdatentabelle.GetCount(), 0);
}

TEST(TestList, TheSearchButtonOpensTheSearchAndTheButtonsPassPagingKeysToTheList)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    Testliste t(40);
    t.fenster.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&t.fenster));
    testenv::Dialogs().Answer(SuchenDialog_klasse::kAbbrechen);
    QTest::mouseClick(t.fenster.Knopf(4007), Qt::LeftButton);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Question);

    // Down on a button moves the list's current line; other keys stay with the button.
    for (int id : {4005, 4007, 57670}) {
        Button_class* knopf = t.fenster.Knopf(id);
        knopf->setFocus();
        const int vorher = t.liste->AktuelleZeile();
        QTest::keyClick(knopf, Qt::Key_Down);
        EXPECT_EQ(t.liste->AktuelleZeile(), vorher + 1) << id;
        EXPECT_TRUE(t.liste->hasFocus()) << id;
        QTest::keyClick(knopf, Qt::Key_Right);
        EXPECT_EQ(t.liste->AktuelleZeile(), vorher + 1) << id;
    }
    EXPECT_EQ(t.Gewaehlt(), (std::vector<int>{3}));
    t.liste->setFocus();
    // Tab in the list goes to the show button.
    QTest::keyClick(t.liste, Qt::Key_Tab);
    EXPECT_TRUE(t.fenster.Knopf(4005)->hasFocus());
}

TEST(TestList, TheFormsToolTipsComeAfterItsShortDelayAndItsHelpHasItsContext)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(3);
    auto delay = [](QWidget* w) { return w->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, w); };
    for (QWidget* w : std::initializer_list<QWidget*>{t.liste, t.fenster.Knopf(4005), t.fenster.Knopf(4007),
                                                      t.fenster.SortKnopf(4022), t.fenster.SortKnopf(4026)}) {
        EXPECT_FALSE(w->toolTip().isEmpty());
        EXPECT_EQ(delay(w), 200);
    }
    // The help button has no tool tip and keeps the desktop's delay.
    EXPECT_NE(delay(t.fenster.Knopf(57670)), 200);
    EXPECT_EQ(t.fenster.property(DialogHelp_class::kContextHelpProperty).toInt(), 131222);
}

TEST(TestList, TypedLettersJumpOnlyInNameOrder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(30);
    t.fenster.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&t.fenster));
    // Sorted by exam date, newest first: a letter does not search.
    QTest::mouseClick(t.fenster.SortKnopf(4024), Qt::LeftButton);
    QTest::mouseClick(t.fenster.SortKnopf(4024), Qt::LeftButton);
    ASSERT_EQ(t.db.Sortierung, 2);
    t.Klick(6, Qt::NoModifier);
    QTest::keyClick(t.liste, Qt::Key_P);
    EXPECT_EQ(t.liste->AktuelleZeile(), 6);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    QTest::mouseClick(t.fenster.SortKnopf(4021), Qt::LeftButton);
    ASSERT_EQ(t.db.Sortierung, 0);
    // The sort hands the focus to the show button.
    EXPECT_TRUE(t.fenster.Knopf(4005)->hasFocus());
    // Every name starts with "P": the search goes on from the line after the current one.
    t.Klick(6, Qt::NoModifier);
    QTest::keyClick(t.liste, Qt::Key_P);
    EXPECT_EQ(t.liste->AktuelleZeile(), 7);
}

TEST(TestList, TheImportNoticeShowsTheCountBeforeItsText)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(3);
    struct Fall {
        int anzahl;
        int flag;
        const char* text;
    } faelle[] = {{5, 0, "5  new exams were filed in the database."},
                  {2, 1, "2  New exams were filed."},
                  {0, 1, "New exams were filed."},
                  {-1, 0, "new exams were filed in the database."}};
    for (const Fall& f : faelle) {
        t.fenster.ImportMeldungZeigen(f.anzahl, f.flag);
        ASSERT_NE(t.fenster.ImportMeldung(), nullptr);
        EXPECT_EQ(t.fenster.ImportMeldung()->Text, f.text) << f.anzahl;
        EXPECT_EQ(t.fenster.ImportMeldung()->DisplaySeconds(), 3);
        EXPECT_TRUE(t.fenster.ImportMeldung()->Window()->isVisible());
    }
}

TEST(TestList, AWriteProtectedDatabaseMarksItsTitleAndTellsWhenReceiversAreSet)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 32002);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32005);
    Testliste t(3);
    EXPECT_EQ(t.fenster.windowTitle().toStdString(), t.db.Datenbankpfad);
    EXPECT_EQ(t.fenster.SortKnopf(4021)->toolTip(), "Sort by patient name");
    EXPECT_EQ(t.fenster.Liste()->toolTip(), "Database Window");

    // A second window over the same files, while the first holds them for writing.
    Optionen_klasse optionen;
    optionen.Daten.SetConfiguredDevice(2, 1);
    Laufmodi::Programm().Optionen = &optionen;
    struct Zurueck {
        ~Zurueck() { Laufmodi::Programm().Optionen = nullptr; }
    } zurueck;
    TestlisteFenster_klasse fenster;
    VelmorinDatenbank_klasse zweite;
    zweite.TestlisteSetzen(&fenster);
    ASSERT_EQ(zweite.Oeffnen(t.db.Datenbankpfad), 1);
    ASSERT_EQ(zweite.Initialisieren(), 1);
    EXPECT_EQ(fenster.windowTitle().toStdString(), "[Write-protected]   " + zweite.Datenbankpfad);
    fenster.show();
    QTest::qWaitForWindowExposed(&fenster);
    for (int k = 0; k < 100 && testenv::Dialogs().Shown().empty(); ++k)
        QTest::qWait(20);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32005);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::InformationTimed);

    // Sorting is refused with its reason.
    QTest::mouseClick(fenster.SortKnopf(4022), Qt::LeftButton);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_EQ(testenv::Dialogs().Shown()[1].textId, 32002);
    EXPECT_NE(zweite.Sortierung, 5);
    zweite.Schliessen();
}

TEST(TestList, ARightClickWithoutAFrameMenuIsReported)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    Testliste t(3);
    QTest::mouseClick(t.liste, Qt::RightButton, Qt::NoModifier, QPoint(20, 5));
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::SeriousError);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].line, "1557");
}

namespace {
// A frame of the practice-software link: its database is the one shown.
struct LinkRahmen : TestlisteRahmen {
    QMenu* AktuellesMenu() override { return nullptr; }
    void TitelUndIconSetzen(const String_class& text, int id) override
    {
        titel = text;
        icon = id;
    }
    void NachVorneHolen() override {}
    void ToolbarZustandAktualisieren() override {}
    void ToolbarKnopfSetzen(int, int) override {}
    void KontextmenuZeigen(QWidget*, const QPoint&) override {}
    int ZwischenablageHatUntersuchungen() override { return 0; }
    String_class LinkDatenbankName() override { return name; }
    int IstLinkTestliste() override { return 1; }

    String_class name;
    String_class titel;
    int icon = 0;
};
}  // namespace

TEST(TestList, ThePracticeSoftwaresListNamesItsPatientAndAsksBeforeHandingOver)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(5);
    LinkRahmen rahmen;
    rahmen.name = t.db.Datenbankpfad;
    t.fenster.RahmenSetzen(&rahmen);
    t.db.LinkName = "Meier, Eva";
    t.db.LinkPatientenID = "77";
    ASSERT_EQ(t.db.Initialisieren(), 1);
    EXPECT_EQ(t.fenster.Knopf(4005)->text(), "HAND OVER");
    EXPECT_EQ(rahmen.titel, "Meier, Eva (ID 77) - " + t.db.Datenbankpfad);
    EXPECT_EQ(rahmen.icon, 130);

    t.liste->Selektieren(1, 0, 1);
    testenv::Dialogs().Answer(7);
    QTest::mouseClick(t.fenster.Knopf(4005), Qt::LeftButton);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Question);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text,
              "2  exams are handed over to the practice software. Continue?");
    // Nothing is loaded for the displays.
    EXPECT_EQ(t.db.Rohdatentabelle.GetCount(), 0);
    t.fenster.RahmenSetzen(nullptr);
}

// The German bundle's texts are code page 1252: every one of them reaches a window as the text it
// is (no replacement character, no UTF-8 read as 1252) and comes back unchanged; the headings of
// the list show their umlauts.
TEST(TestList, GermanTextsReachTheWindowsUnchanged)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Testliste t(3);
    ResourceManager_class bundles;
    ASSERT_EQ(bundles.LoadLanguageLibrary(0x407, "", 0), 1);
    QFile datei(platform::QtPath(BundleResourcePath("texts.txt")));
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    const std::map<int, std::string> texte = ParseLanguageTexts(datei.readAll().toStdString());
    ASSERT_GT(texte.size(), 300u);
    QLabel feld;
    int umlaute = 0;
    for (const auto& [id, text] : texte) {
        SetWindowTextOf(&feld, String_class(text));
        const QString gezeigt = feld.text();
        EXPECT_FALSE(gezeigt.contains(QChar(0xFFFD))) << id;
        EXPECT_FALSE(gezeigt.contains(QStringLiteral("\u00C3"))) << id << ": UTF-8 read as 1252";
        EXPECT_EQ(WindowTextOf(&feld), String_class(text)) << id;
        umlaute += gezeigt.contains(QRegularExpression(QStringLiteral("[\u00E4\u00F6\u00FC\u00DF]"))) ? 1 : 0;
    }
    EXPECT_GT(umlaute, 50);

    t.fenster.SpaltenKoepfeAktualisieren();
    t.fenster.MenuUndKoepfeAktualisieren();
    QStringList koepfe;
    for (const QWidget* w : t.fenster.findChildren<QWidget*>()) {
        QString text = w->toolTip() + w->windowTitle();
        if (const auto* knopf = qobject_cast<const QAbstractButton*>(w))
            text += knopf->text();
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text += label->text();
        if (const auto* gruppe = qobject_cast<const QGroupBox*>(w))
            text += gruppe->title();
        EXPECT_FALSE(text.contains(QChar(0xFFFD))) << text.toStdString();
        koepfe << text;
    }
    EXPECT_TRUE(koepfe.join('|').contains(QString::fromUtf8("Ger\u00e4t"))) << koepfe.join('|').toStdString();
    bundles.FreeLanguageLibrary(1);
}
