// The main menu's commands on a real database through the main window: select all, toggle, the
// sort commands (and their refusal on a write-protected database), the CSV export's proposed
// name, the standard database of the link, and the options sheet turning viewing mode off so that the
// database opens writable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "app/DatabaseWindows.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/Clipboard.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "platform/FileSystem.h"
#include "platform/OpenDocument.h"
#include "shell/CommandIds.h"
#include "shell/GeneralPage.h"
#include "shell/Menu.h"
#include "shell/OptionsSheet.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/HelpWindow.h"
#include "ui/InfoWindow.h"
#include "visualfield/RawBlock.h"

TEST_F(WithDatabases, SelectionAndSortCommandsActOnTheTestListInFront)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 539);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32002);
    const std::string demo = DemoCopy(testenv::FreshDir("menusort"), "Demo");
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    DatenbankRahmen_klasse* frame = Frames().at(0);
    VelmorinDatenbank_klasse* db = frame->Datenbank();
    TestlisteListe_klasse* list = frame->Testliste()->Liste();
    ProgrammFenster_klasse* main = app->Hauptfenster();

    EXPECT_EQ(main->Befehl(32831), 1);
    EXPECT_EQ(list->Auswahl().GetCount(), db->EintragAnzahl());
    list->SelektionPufferEntleeren();
    list->Selektieren(2, 1, 1);
    main->Befehl(32830);  // the current line again: deselected
    EXPECT_EQ(list->Auswahl().GetCount(), 0);

    const std::pair<int, int> sorts[] = {{32814, 5}, {32817, 6}, {32815, 1}, {32816, 2}, {32813, 0}};
    for (const auto& [command, mode] : sorts) {
        main->Befehl(command);
        EXPECT_EQ(db->Sortierung, mode) << command;
    }

    // CSV export: the dialog proposes the first free "<database>_NN.csv" beside the database.
    const std::string base = demo.substr(0, demo.size() - 4);
    std::ofstream(base + "_00.csv") << "x";
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(2);  // cancel the file dialog
    main->Befehl(40022);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, base + "_01.csv");

    // The standard database of the link: after yes its path is in the exchange folder's file.
    testenv::Dialogs().Answer(6);
    main->Befehl(40035);
    EXPECT_EQ(
        System_klasse::ErsteZeileLesen(System_klasse::ExchangeVerzeichnis() + "TorvaleStandardDatabase.txt"),
        String_class(demo));

    // In viewing mode the database opens write-protected: sorting is refused with 32002.
    ProgrammFenster_klasse::AnsichtsmodusSetzen(1);
    frame->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    frame = Frames().at(0);
    ASSERT_NE(frame->Datenbank()->IstSchreibgeschuetzt(), 0);
    testenv::Dialogs().ClearShown();
    main->Befehl(32814);
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown().back().textId, 32002);

    // Viewing mode turned off on the sheet: the windows open again, now writable.
    app->Optionen()->Daten.SetViewingMode(1);
    app->Optionen()->Setzen();
    OptionenDialog_class::SkriptEingaben = [](OptionenDialog_class& sheet) {
        sheet.Allgemein().Element<QCheckBox>(4211)->click();
        sheet.Ok();
    };
    testenv::Dialogs().ClearShown();
    main->Befehl(32820);
    OptionenDialog_class::SkriptEingaben = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(Laufmodi::Programm().NurLesen, 0);
    const auto reopened = Frames();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0]->Datenbank()->IstSchreibgeschuetzt(), 0);
    reopened[0]->close();
}

TEST_F(WithDatabases, CutDeletesNothingWhenTheClipboardDidNotTakeTheExams)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55019);
    const std::string demo = DemoCopy(testenv::FreshDir("menucut"), "Demo");
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    DatenbankRahmen_klasse* frame = Frames().at(0);
    const int64_t before = frame->Datenbank()->EintragAnzahl();
    TestlisteListe_klasse* list = frame->Testliste()->Liste();
    for (int line : {0, 3})
        list->Selektieren(line, 0, 1);
    ASSERT_EQ(list->Auswahl().GetCount(), 2);

    // Without the clipboard object the copy cannot succeed: the warning, and both exams stay.
    ZwischenAblage_klasse* clipboard = Zwischenablage;
    Zwischenablage = nullptr;
    testenv::Dialogs().ClearShown();
    app->Hauptfenster()->Befehl(cmd::kEditCut);
    Zwischenablage = clipboard;
    EXPECT_EQ(frame->Datenbank()->EintragAnzahl(), before);
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown().back().textId, ZwischenAblage_klasse::kNichtUebernommenText);
    EXPECT_EQ(list->Auswahl().GetCount(), 2);
    frame->close();
}

// Cut with an exam that cannot be read, and with a clipboard that does not keep the exams: what
// was not copied stays in the database, and the message names it.
TEST_F(WithDatabases, CutLeavesWhatWasNotCopiedAndNamesIt)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55000);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55093);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55019);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 0);
    const std::string demo = DemoCopy(testenv::FreshDir("menucut2"), "Demo");
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    DatenbankRahmen_klasse* frame = Frames().at(0);
    VelmorinDatenbank_klasse* db = frame->Datenbank();
    TestlisteListe_klasse* list = frame->Testliste()->Liste();
    // The directory's line of an entry past its name (date, time, device, program).
    const auto line = [&](int entry) {
        String_class text;
        EXPECT_EQ(db->PhdDatei.EintragLesen(entry), 0);
        db->PhdDatei.EintragAlsText(text);
        return std::string(text.substr(text.find('\t') + 1));
    };
    const auto select = [&](std::initializer_list<int> lines) {
        list->SelektionPufferEntleeren();
        for (int l : lines)
            list->Selektieren(l, 0, 1);
    };
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The exam record of entry 3 overwritten with zeros: it no longer matches its line.
    const int64_t before = db->EintragAnzahl();
    const std::string damaged = line(3);
    ASSERT_EQ(db->PhdDatei.EintragLesen(3), 0);
    const std::vector<char> zeros(static_cast<std::size_t>(db->PhfDatei.RecordLaenge()), '\0');
    ASSERT_EQ(db->PhfDatei.RecordSchreiben(db->PhdDatei.Eintrag().Nummer, zeros.data()), 0);
    select({0, 3});
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(6);  // yes, delete the exam (once: the unread one is not asked about)
    app->Hauptfenster()->Befehl(cmd::kEditCut);
    EXPECT_EQ(db->EintragAnzahl(), before - 1) << "only the exam that was read went";
    EXPECT_EQ(clipboard->mimeData()->data(ZwischenAblage_klasse::kMimeTyp).size(), rohblock::kGroesse);
    bool named = false;
    for (const auto& shown : testenv::Dialogs().Shown())
        named = named || (shown.textId == ZwischenAblage_klasse::kNichtGelesenText &&
                          shown.text.find(damaged) != std::string::npos);
    EXPECT_TRUE(named) << damaged;
    EXPECT_EQ(line(2), damaged) << "the unread exam stays (one line up)";

    // A clipboard that another program takes over at once: nothing is deleted, the warning names
    // the exams.
    bool takingOver = false;
    const QMetaObject::Connection other = QObject::connect(clipboard, &QClipboard::dataChanged, [&] {
        const QMimeData* data = clipboard->mimeData();
        if (takingOver || !data || !data->hasFormat(ZwischenAblage_klasse::kMimeTyp))
            return;
        takingOver = true;
        clipboard->setText("another program's");
        takingOver = false;
    });
    const std::string first = line(0);
    select({0});
    testenv::Dialogs().ClearShown();
    app->Hauptfenster()->Befehl(cmd::kEditCut);
    QObject::disconnect(other);
    EXPECT_EQ(db->EintragAnzahl(), before - 1);
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown().back().textId, ZwischenAblage_klasse::kNichtUebernommenText);
    EXPECT_NE(testenv::Dialogs().Shown().back().text.find(first), std::string::npos)
        << testenv::Dialogs().Shown().back().text;
    EXPECT_EQ(line(0), first);
    frame->close();
}

TEST_F(WithDatabases, TheTestListsContextMenuEndsWithItsHelpItem)
{
    const std::string demo = DemoCopy(testenv::FreshDir("menuhelp"), "Demo");
    ASSERT_TRUE(Start(""));
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    DatenbankRahmen_klasse* frame = Frames().at(0);
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);
    std::vector<int> ids;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            ids.push_back(action->data().toInt());
        menu->setActiveAction(menu->actions().back());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    frame->KontextmenuZeigen(frame->Testliste()->Liste(), QPoint(20, 20));
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), 50152);
    EXPECT_NE(HelpWindow_class::Instance(), nullptr);
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);
    // The menu it was taken from keeps no help item of its own.
    for (QAction* action : frame->Kontextmenu()->Handle()->actions())
        EXPECT_NE(action->data().toInt(), 50152);
    frame->close();
}

// The background's "no open database" text: once a database window opens, all of the
// background is painted again, so no piece of the text stays beside the window.
TEST_F(WithDatabases, OpeningADatabaseRepaintsTheWholeBackground)
{
    const std::string demo = DemoCopy(testenv::FreshDir("background"), "Demo");
    ASSERT_TRUE(Start(""));
    QWidget* viewport = app->Hauptfenster()->Client()->viewport();
    ASSERT_TRUE(viewport->isVisible());
    QCoreApplication::processEvents();
    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } painted;
    viewport->installEventFilter(&painted);
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    viewport->removeEventFilter(&painted);
    // Everything beside the new window was painted.
    const QRegion beside = QRegion(viewport->rect()) - QRegion(Frames().at(0)->geometry());
    EXPECT_TRUE((beside - painted.region).isEmpty()) << (beside - painted.region).boundingRect().x() << " "
                                                     << (beside - painted.region).boundingRect().width();
    Frames().at(0)->close();
}

TEST_F(WithDatabases, TheReportAndWebCommandsOpenTheirDocuments)
{
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse* main = app->Hauptfenster();
    platform::TakeOpenedDocuments();
    main->Befehl(40029);
    main->Befehl(40027);
    const auto opened = platform::TakeOpenedDocuments();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].path, System_klasse::ExchangeVerzeichnis() + "SettingsReport.txt");
    EXPECT_TRUE(platform::Exists(opened[0].path));
    // What the desktop is handed: the report as a file address, the web page as a web address.
    EXPECT_EQ(opened[0].url, "file://" + opened[0].path);
    EXPECT_EQ(opened[1].path.rfind("https://", 0), 0u);
    EXPECT_EQ(opened[1].url, opened[1].path);
}

TEST_F(WithDatabases, TheHelpCommandsShowWhatTheySayAndTellWhyWhenTheyCannot)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 61068);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55160);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55161);
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse* main = app->Hauptfenster();
    // Introduction opens the page of that name; the index then takes the page's place.
    main->Befehl(40002);
    ASSERT_NE(HelpWindow_class::Instance(), nullptr);
    EXPECT_EQ(HelpWindow_class::Instance()->windowTitle().toStdString(), "Introduction");
    main->Befehl(cmd::kHelpIndex);
    EXPECT_TRUE(HelpWindow_class::Instance()->IndexShown());
    EXPECT_EQ(HelpWindow_class::Instance()->TopicPage(), "index.html");
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);

    // Updates without a downloader: where updates come from, and no missing-file path.
    testenv::Dialogs().ClearShown();
    main->Befehl(40024);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 61068);

    // Without the desktop's opener (nothing on the search path) the settings report and the web
    // page each say what happened and where the report or the page is.
    platform::RecordOpenedDocuments(false);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", testenv::FreshDir("no-opener").c_str(), 1);
    testenv::Dialogs().ClearShown();
    main->Befehl(40029);
    main->Befehl(40027);
    setenv("PATH", path.c_str(), 1);
    platform::RecordOpenedDocuments(true);
    const auto& shown = testenv::Dialogs().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].textId, 55160);
    EXPECT_NE(shown[0].text.find(System_klasse::ExchangeVerzeichnis() + "SettingsReport.txt"),
              std::string::npos);
    EXPECT_TRUE(platform::Exists(System_klasse::ExchangeVerzeichnis() + "SettingsReport.txt"));
    EXPECT_EQ(shown[1].textId, 55161);
    EXPECT_NE(shown[1].text.find("https://www.velmorin."), std::string::npos);
}

TEST_F(WithDatabases, TheHelpMenuShowsTheInfoWindowTheHelpAndTheExampleDatabase)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40018);
    ASSERT_TRUE(Start(""));
    ProgrammFenster_klasse* main = app->Hauptfenster();
    // The info window: shown until its OK, then gone.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = InfoFenster != nullptr;
        if (InfoFenster)
            InfoFenster->OnCommand(1, 0);
    });
    main->Befehl(57664);
    EXPECT_TRUE(shown);
    EXPECT_EQ(InfoFenster, nullptr);

    // The first-start questions, cancelled at the first: no longer pending.
    testenv::Dialogs().Answer(2);  // after the window's notice
    main->Befehl(40028);
    EXPECT_EQ(app->Optionen()->Daten.StartCommandFlag(), 0);
    EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);

    main->Befehl(40002);
    ASSERT_NE(HelpWindow_class::Instance(), nullptr);
    EXPECT_EQ(HelpWindow_class::Instance()->TopicPage(), "105538.html");
    HelpWindow_class::HtmlHelp(String_class(), HelpWindow_class::kCloseAll, 0);

    // The example database of the program folder, opened in viewing mode (nothing written).
    ProgrammFenster_klasse::AnsichtsmodusSetzen(1);
    main->Befehl(40025);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->Datenbank()->Datenbankpfad, System_klasse::ApplikationVerzeichnis() + "EXAMPLE.phf");
    EXPECT_GT(frames[0]->Datenbank()->EintragAnzahl(), 0);
    frames[0]->close();
    ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
}
