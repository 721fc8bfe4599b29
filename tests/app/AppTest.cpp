// The application control: start-up order and its failures, the installation check, the
// placement switches, internal and external events, the idle tick, templates and the exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <thread>

#include "app/CommandSwitches.h"
#include "app/DatabaseServices.h"
#include "app/DatabaseWindows.h"
#include "app/DocumentTemplates.h"
#include "app/Events.h"
#include "app/FileTypes.h"
#include "app/InstallationCheck.h"
#include "app/Placement.h"
#include "app/ScriptHandler.h"
#include "app/TickWorker.h"
#include "app/TorvaleApplication.h"
#include "app/WindowOperations.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Table.h"
#include "core/Velmorin.h"
#include "database/Clipboard.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "drawing/print/PrinterObject.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/FileVersion.h"
#include "platform/LocalMessages.h"
#include "platform/OpenDocument.h"
#include "platform/QtPath.h"
#include "platform/Root.h"
#include "shell/ChildFrame.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"
#include "ui/AboutBox.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"
#include "ui/WindowSupport.h"
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;

namespace {

// The line holds the word "reset" twice, once inside a quoted path and once as a folder, and
// neither counts: a switch must begin its own word. Case does not matter, since /x:10 answers to
// "/X:" and /showmaximized to "/SHOWMAXIMIZED".
TEST(Switches, OnlyWordsThatBeginWithTheKeyAreSwitches)
{
    const String_class line("Torvale \"/data/My Reset/x.phf\" /x:10 /showmaximized /data/reset/a.phf");
    EXPECT_EQ(SchalterVorhanden(line, "/RESET"), 0);
    EXPECT_EQ(SchalterVorhanden(line, "/SHOWMAXIMIZED"), 1);
    String_class value;
    EXPECT_EQ(SchalterWert(line, "/X:", value), 1);
    EXPECT_EQ(value, "10");
    // Word 0 is the program, so the quoted path is word 1. It comes back without its quotes and
    // with the blank inside it kept.
    EXPECT_EQ(KommandozeilenWorte(line)[1], "/data/My Reset/x.phf");
}

// Runs the placement switches against an area of 1024 x 740. A rectangle comes back when all four
// numbers are given and usable; otherwise the result is nullopt.
TEST(Placement, CommandLinePlacementFollowsTheRules)
{
    // Worked through: a width of 50 is raised to 200, and a height of 5000 from y 10 is cut to 740
    // - 10 = 730. From x 900 a width of 300 is cut to 1024 - 900 = 124. A start at 2000,900 lies
    // outside the area and moves to 0,0 with its size kept. A missing /DY or a negative x gives no
    // rectangle. 32767 is still accepted and then cut to 1024, while 32768 is refused.
    const struct {
        const char* line;
        std::optional<QRect> rect;
    } cases[] = {
        {"T /X:10 /Y:10 /DX:50 /DY:5000", QRect(10, 10, 200, 730)},
        {"T /X:10 /Y:10 /DX:50", std::nullopt},
        {"T /X:-5 /Y:10 /DX:300 /DY:300", std::nullopt},
        {"T /X:2000 /Y:900 /DX:300 /DY:300", QRect(0, 0, 300, 300)},
        {"T /X:900 /Y:10 /DX:300 /DY:300", QRect(900, 10, 124, 300)},
        // Beyond the 16-bit range a value is refused, never wrapped (65536 is no 0).
        {"T /X:65546 /Y:0 /DX:300 /DY:300", std::nullopt},
        {"T /X:65536 /Y:0 /DX:300 /DY:300", std::nullopt},
        {"T /X:0 /Y:0 /DX:32768 /DY:300", std::nullopt},
        {"T /X:0 /Y:4294967296 /DX:300 /DY:300", std::nullopt},
        {"T /X:0 /Y:0 /DX:32767 /DY:300", QRect(0, 0, 1024, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KommandozeilenPlatzierung(String_class(c.line), 1024, 740), c.rect) << c.line;
    // With both switches on the line the maximized one wins, although it stands second. The result
    // is 3 for maximized, 1 for normal and 0 when neither switch is given.
    EXPECT_EQ(KommandozeilenShowBefehl(String_class("T /SHOWNORMAL /SHOWMAXIMIZED")), 3);
    EXPECT_EQ(KommandozeilenShowBefehl(String_class("T /SHOWNORMAL")), 1);
    EXPECT_EQ(KommandozeilenShowBefehl(String_class("T")), 0);
}

// Each failing case gets its own fresh folder with exactly one bad file, so the name left in
// "first" can be no other. The fourth number plays no part: builds 9, 1 and 0 all go with the same
// program version.
TEST(Installation, EveryPluginMustCarryTheProgramsFirstThreeNumbers)
{
    // The program's own version, and versions of plug-ins built from it.
    int a = 0, b = 0, c = 0;
    // The numbers are taken from the running program instead of being written down here, so the
    // test holds for any version that has at least three numbers.
    ASSERT_EQ(std::sscanf(platform::OwnFileVersion(), "%d.%d.%d", &a, &b, &c), 3);
    // Joins the four numbers with the given separator. The third number is a parameter because the
    // mismatch case needs c + 1; the first two stay the program's own.
    auto version = [&](int third, const char* trenner, int build) {
        return std::to_string(a) + trenner + std::to_string(b) + trenner + std::to_string(third) + trenner +
               std::to_string(build);
    };
    std::string first;
    const std::string good = PluginFolder("plugins-good", version(c, ".", 9));
    EXPECT_EQ(PluginVersionenPruefen(good, first), 1);
    // A version record written the Windows way ("4, 9, 2, 0") carries the same numbers.
    WritePlugin(good, "Semtiva.so", version(c, ", ", 0));
    EXPECT_EQ(PluginVersionenPruefen(good, first), 1);

    const std::string other = PluginFolder("plugins-other", version(c, ".", 1));
    // Only the third number differs, the last one that is compared. The check has to fail and give
    // the file's bare name, without the folder.
    WritePlugin(other, "Kalvenor.so", version(c + 1, ".", 1));
    EXPECT_EQ(PluginVersionenPruefen(other, first), 0);
    EXPECT_EQ(first, "Kalvenor.so");

    const std::string missing = PluginFolder("plugins-missing", version(c, ".", 1));
    // A plug-in that is not there fails the check just as one of another version does, and is
    // named in the same way.
    fs::remove(missing + "Semtiva.so");
    EXPECT_EQ(PluginVersionenPruefen(missing, first), 0);
    EXPECT_EQ(first, "Semtiva.so");

    const std::string unmarked = PluginFolder("plugins-unmarked", version(c, ".", 1));
    // Opening the stream empties the file, so the version mark written by PluginFolder is gone. A
    // module without a mark is refused, not passed over.
    std::ofstream(unmarked + "Brisault.so") << "no mark";
    EXPECT_EQ(PluginVersionenPruefen(unmarked, first), 0);
    EXPECT_EQ(first, "Brisault.so");
}

// Ablauf is the list of steps the application notes while it starts. It is compared as a whole, so
// a step that is added, dropped or moved fails here and has to be entered at its place. The
// options are loaded before the language, and the installation check comes before the main window.
TEST_F(Started, TheStartUpRunsItsStepsInOrderAndShowsTheMainWindow)
{
    ASSERT_TRUE(Start(""));
    const std::vector<std::string> expected{"command line",
                                            "single instance",
                                            "recent files",
                                            "memory manager",
                                            "resource manager",
                                            "options",
                                            "options loaded",
                                            "language",
                                            "help system",
                                            "templates",
                                            "installation check",
                                            "main window",
                                            "clipboard",
                                            "message box",
                                            "script handler",
                                            "receiver manager",
                                            "event table",
                                            "database list",
                                            "target table",
                                            "palette",
                                            "receivers",
                                            "toolbar",
                                            "shown",
                                            "event names",
                                            "command line sent",
                                            "placement",
                                            "started"};
    EXPECT_EQ(app->Ablauf, expected);
    ProgrammFenster_klasse* window = app->Hauptfenster();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(ResourceManager_klasse::Instance(), nullptr);
    // The module title and version; the viewing mode of the options is named after it.
    const String_class viewing = Zustand().NurLesenModus ? String_class(" *** VIEWINGMODE") : String_class();
    EXPECT_EQ(window->Titel(), ResourceManager_klasse::Instance()->ModulTitelErmitteln(1) + viewing);
    EXPECT_NE(window->Titel().find(ResourceManager_klasse::Instance()->VersionsTextErmitteln(1)),
              std::string::npos);
    // The same number of events that the registration test below expects from an empty table; both
    // change together when an event is added.
    EXPECT_EQ(app->Ereignistabelle()->GetCount(), 21);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(Started, PlacementSwitchesPlaceOrShowTheMainWindow)
{
    // The width of 50 comes out as 200, the smallest width the placement gives. The position is
    // taken as it stands.
    ASSERT_TRUE(Start("/X:10 /Y:10 /DX:50 /DY:300"));
    EXPECT_EQ(app->Hauptfenster()->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(app->Hauptfenster()->geometry().width(), 200);
    // Start builds the new application before the assignment to "app" destroys the old one.
    // Without these two steps two application objects would exist at once and the first would go
    // without its exit processing.
    app->ExitInstance();
    app.reset();

    // Without /DY the four numbers are incomplete, so there is no rectangle, and the show switch
    // decides how the window comes up.
    ASSERT_TRUE(Start("/X:10 /Y:10 /DX:50 /SHOWMAXIMIZED"));
    EXPECT_TRUE(app->Hauptfenster()->isMaximized());
}

// SetUp has filled the plug-in folder with files of the program's own version; one of them is
// overwritten here before the start. InitInstance then fails, but the application object stays in
// "app", which is why its steps and its missing window can still be looked at.
TEST_F(Started, APluginOfAnotherVersionEndsTheStartBeforeTheWindowIsShown)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    WritePlugin(plugins, "Brisault.so", "9.9.9.9");
    EXPECT_FALSE(Start(""));
    EXPECT_EQ(app->Hauptfenster(), nullptr);
    EXPECT_EQ(app->Ablauf.back(), "installation check");
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("The program installation is not correct."),
              std::string::npos);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(" Path: "), std::string::npos);
    // The exit processing still runs and writes the last-file record.
    const std::string record = System_klasse::LogVerzeichnis() + "TorvaleLastFile.dat";
    // Removed first, so that the file found afterwards can only come from this exit. TearDown
    // calls ExitInstance once more, because "app" is kept: the exit has to bear a second call.
    fs::remove(record);
    EXPECT_NE(app->ExitInstance(), 0);
    EXPECT_TRUE(fs::exists(record));
}

// The start ends after its second step, before options, language or window exist. In contrast to a
// start that fails at the installation check, the exit writes no last-file record here, so the
// record of a real session would be left as it was.
TEST_F(Started, ACommandForARunningInstanceThatFindsNoneEndsWithoutTouchingAnything)
{
    const std::string record = System_klasse::LogVerzeichnis() + "TorvaleLastFile.dat";
    fs::remove(record);
    EXPECT_FALSE(Start("/COMMAND:SHOW"));
    EXPECT_EQ(app->Ablauf, (std::vector<std::string>{"command line", "single instance"}));
    app->ExitInstance();
    EXPECT_FALSE(fs::exists(record));
}

// The answers are queued before the start, because the question comes up inside InitInstance: 7 is
// No and 6 is Yes. No leads to an ordinary start with a window; Yes resets the options and makes
// InitInstance fail, with "options reset" as the last step. The second start writes the switch in
// small letters on purpose.
TEST_F(Started, ResetAnsweredNoStartsAndAnsweredYesResetsAndEnds)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Answer(7);
    ASSERT_TRUE(Start("/RESET"));
    EXPECT_NE(app->Hauptfenster(), nullptr);
    app->ExitInstance();
    app.reset();

    testenv::Dialogs().Answer(6);  // (the notice after it takes no answer)
    EXPECT_FALSE(Start("/reset"));
    EXPECT_EQ(app->Ablauf.back(), "options reset");
    EXPECT_EQ(app->Hauptfenster(), nullptr);
}

TEST_F(Started, HelpSwitchOpensTheHelpOfTheSystemLanguageAndEnds)
{
    // Taking the list also empties it, so documents opened by earlier tests are not counted below.
    platform::TakeOpenedDocuments();
    EXPECT_FALSE(Start("/?"));
    EXPECT_EQ(app->Ablauf.back(), "help shown");
    const auto opened = platform::TakeOpenedDocuments();
    ASSERT_EQ(opened.size(), 1u);
}

// Two files with names of the same pattern lie in the documents folder, but only one is registered
// as made by this process. The exit must go by that registration and not by the name, or it would
// delete a user's file.
TEST_F(Started, ShutdownWritesTheLastFileAndRemovesOnlyWhatThisProcessMade)
{
    ASSERT_TRUE(Start(""));
    const std::string data = System_klasse::DokumenteVerzeichnis();
    const std::string ours = data + "NONAME1.PHF";
    const std::string theirs = data + "NONAME2.PHF";
    std::ofstream(ours) << "x";
    std::ofstream(theirs) << "x";
    // Registers the path for deletion at the exit. The other file is left out on purpose.
    TorvaleApplikation_klasse::ScratchDateiMerken(ours);
    app->ZuletztGeoeffnet().Hinzufuegen("/data/one.phf");
    app->ExitInstance();
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(theirs));
    // The first line of the record is the file opened last, here the one just put into the recent
    // list. That file need not exist.
    EXPECT_EQ(System_klasse::ErsteZeileLesen(System_klasse::LogVerzeichnis() + "TorvaleLastFile.dat"),
              "/data/one.phf");
    EXPECT_EQ(ResourceManager_klasse::Instance(), nullptr);
    // The exit leaves this file alone, so the test has to remove it; otherwise it would lie in the
    // documents folder for the tests that follow.
    fs::remove(theirs);
}

// InternesEreignisSenden only posts; the effect comes when the event loop runs. FakeDatabases
// writes each call it gets into its log, and the log is compared whole, so an event that ran twice
// would show as a second entry.
TEST_F(Started, InternalEventsRunOnceAfterThePosterReturnsWithTheirEffects)
{
    ASSERT_TRUE(Start(""));
    ChildFrame_class* first = Child("one");
    ChildFrame_class* second = Child("two");
    QObject* two = databases.owner[second];
    QObject* one = databases.owner[first];
    // Creating the second child came last, so the first one is made active explicitly. The cases
    // with value 0 name no target and must fall back to the active window, which is "one".
    app->Hauptfenster()->Client()->setActiveSubWindow(first);

    // The meaning of the value depends on the code. For -1005 it is the database object, for -1012
    // a window whose database is looked up through "owner", and for -1009 the direction that goes
    // on to the active database. -1002 leaves no trace in the log.
    const struct {
        int code;
        intptr_t value;
        const char* effect;  // null: none
    } cases[] = {
        {-1005, reinterpret_cast<intptr_t>(two), "close two"},
        {-1005, 0, "close one"},
        {-1008, 0, "close all"},
        {-1012, 0, "hide one"},
        {-1012, reinterpret_cast<intptr_t>(second), "hide two"},
        {-1009, 2, "series one 2"},
        {-1002, 0, nullptr},
    };
    for (const auto& c : cases) {
        databases.log.clear();
        app->InternesEreignisSenden(c.code, c.value);
        EXPECT_TRUE(databases.log.empty()) << c.code;  // not inside the post
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const std::vector<std::string> expected =
            c.effect ? std::vector<std::string>{c.effect} : std::vector<std::string>{};
        EXPECT_EQ(databases.log, expected) << c.code;
    }

    // A display-locked database keeps its displays.
    one->setProperty("locked", true);
    databases.log.clear();
    app->InternesEreignisSenden(-1012, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(databases.log.empty());
}

TEST_F(Started, ClosingAllAsksTheDocumentsAndWarnsWhenOneRefuses)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32853);
    ASSERT_TRUE(Start(""));
    EXPECT_EQ(app->AlleDokumenteSchliessen(), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    databases.mayClose = 0;
    EXPECT_EQ(app->AlleDokumenteSchliessen(), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32853);
}

// InternesEreignis is called directly instead of being posted, so the error values can be read
// right after it without running the event loop.
TEST_F(Started, CodesWithoutAnActionAreLoggedNotShown)
{
    ASSERT_TRUE(Start(""));
    for (int code : {-1010, -1004, -1003, -1024, -999, 5}) {
        // Set back before each code. Otherwise the -11 left by the code before would let a code
        // pass that reports nothing.
        app->SkriptHandler()->LetzterFehlerCode = 0;
        app->InternesEreignis(code, 0);
        EXPECT_EQ(app->SkriptHandler()->LetzterFehlerCode, -11) << code;
        EXPECT_EQ(app->SkriptHandler()->LetzteFehlerZeile, 1176) << code;
    }
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// The tick stops its timer before the work and starts it again afterwards. Import stands in for
// the work, and the tick is called by hand so that the test need not wait out the 3000 ms.
TEST_F(Started, TheIdleTickNeverOverlapsItself)
{
    ASSERT_TRUE(Start(""));
    SkriptHandler_klasse* scripts = app->SkriptHandler();
    ASSERT_TRUE(scripts->Timer()->Active());
    EXPECT_EQ(scripts->Timer()->Interval(), 3000);
    int passes = 0;
    // Starts at -1 so that a pass that never ran cannot be taken for the expected 0.
    int activeDuringPass = -1;
    scripts->Import = [&] {
        ++passes;
        // Read from inside the pass: this value shows that the timer is off during the work. The
        // check after the tick shows that it is on again.
        activeDuringPass = scripts->Timer()->Active();
        // A long pass: the loop runs meanwhile, and no second tick starts.
        QTest::qWait(50);
    };
    scripts->TimerAbgelaufen(nullptr);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(activeDuringPass, 0);
    EXPECT_TRUE(scripts->Timer()->Active());
}

// A share that hangs holds up the tick's worker, never the GUI thread: the tick leaves its work
// (no pass) while the worker has not come back, tells the folder the worker is stuck at once that
// lasts, and works again, the notice taken down, once the worker is free.
TEST_F(Started, TheIdleTickLeavesItsWorkWhileAFolderDoesNotAnswer)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55290);
    ASSERT_TRUE(Start(""));
    SkriptHandler_klasse* scripts = app->SkriptHandler();
    int passes = 0;
    scripts->Import = [&] { ++passes; };
    // A tick with an idle worker comes first. It shows that the counter works, so that the
    // unchanged count further down means the work was left out.
    scripts->TimerAbgelaufen(nullptr);
    ASSERT_EQ(passes, 1) << "the folders answer: the tick works";

    // The clock is fixed and moved by hand below, so the ticks seem to lie three seconds apart
    // while the test itself does not wait.
    platform::SetFixedLocalTime({2026, 3, 2, 10, 0, 0, 0});
    // The worker stuck at a share's folder, as in a call the hanging server never answers.
    TickWorker_klasse& worker = TickWorker_klasse::Programm();
    // The promise is the hanging server: the job waits on the future until set_value is called.
    // The job holds its own copy of the future, not of the promise. If an assertion leaves the
    // test early, the promise is destroyed, which makes the future ready, so the worker thread
    // does not wait for good.
    auto los = std::make_shared<std::promise<void>>();
    std::shared_future<void> frei = los->get_future().share();
    const std::string ordner = "/mnt/praxis/exchange/";
    // The job names the folder it is working on and then blocks. Laeuft is the answer because the
    // job has not come back when the given waiting time of 50 is over.
    ASSERT_EQ(worker.Ausfuehren(
                  [frei, &worker, ordner] {
                      worker.Stelle(ordner);
                      frei.wait();
                  },
                  50),
              TickWorker_klasse::Ergebnis::Laeuft);
    testenv::Dialogs().ClearShown();
    // Six ticks while the worker hangs. Each one must leave the timer running, or the program
    // would not notice when the folder answers again. Together they may show one notice only.
    for (int second : {3, 6, 9, 12, 15, 18}) {
        platform::SetFixedLocalTime({2026, 3, 2, 10, 0, second, 0});
        scripts->TimerAbgelaufen(nullptr);
        EXPECT_TRUE(scripts->Timer()->Active());
    }
    EXPECT_EQ(passes, 1) << "the tick worked while its folders did not answer";
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u) << "told once while it lasts";
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55290);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(ordner), std::string::npos)
        << testenv::Dialogs().Shown()[0].text;
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 1);
    // The program's end waits for the call a moment only, and for one that comes back until it did.
    const auto vorEnde = std::chrono::steady_clock::now();
    EXPECT_FALSE(TickWorker_klasse::AmEndeAbwarten(100));
    EXPECT_LT(std::chrono::steady_clock::now() - vorEnde, std::chrono::seconds(2));

    // Lets the job return. Now the wait at the end succeeds, while the same wait with the job
    // still blocked gave false.
    los->set_value();
    EXPECT_TRUE(TickWorker_klasse::AmEndeAbwarten(5000));
    // The tick goes by the worker's state, so the test waits until the worker names no folder and
    // counts no hanging time. A tick before that could still leave its work out, and the pass
    // count would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.Woran().empty() && worker.HaengtSeitMs() == 0; }, 5000));
    scripts->TimerAbgelaufen(nullptr);
    EXPECT_EQ(passes, 2) << "the folders answer again: the tick works";
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0) << "the notice stands after the folder answered";
    // The fixed time holds for the whole process; left in place it would stop the clock for the
    // tests that run later.
    platform::ClearFixedLocalTime();
}

// Another computer receives: the title names it as its stamp tells it at each tick, also when the
// stamp changes hands without the receiving here changing (a stamp read while it was rewritten).
TEST_F(Started, TheTitleNamesWhoReceivesAsTheStampTellsItAtEachTick)
{
    // The options and the stamp go back as they were, also when the test fails on the way.
    struct Zurueck {
        Optionen_klasse optionen;
        std::string stamp;
        // Runs on each way out of the test, also after a failed assertion. It removes the stamp
        // file and writes back the options read at the start.
        ~Zurueck()
        {
            std::filesystem::remove(stamp);
            optionen.Setzen();
        }
    } zurueck;
    // Has to come before EmpfangEinstellen, which changes the stored options. Read later, the
    // changed settings would be the ones written back.
    zurueck.optionen.Einlesen();
    zurueck.stamp = System_klasse::ExchangeVerzeichnis() + "RxDLL_LastPolling.dat";
    const std::string& stamp = zurueck.stamp;
    importtest::EmpfangEinstellen({{5, 2}}, 0);
    // Writes a whole stamp of three lines, with the computer's name in the third. Opening the file
    // replaces the old contents, so the stamp names one computer at a time.
    const auto stempel = [&](const char* computer) {
        std::ofstream(stamp, std::ios::binary) << "145075\r\nTorvale\r\n" << computer << "\r\n";
    };
    stempel("EMPFANG-A");
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 4248);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    ASSERT_TRUE(Start(""));
    SkriptHandler_klasse* scripts = app->SkriptHandler();
    // An empty pass: the tick looks at the stamp and the title but imports nothing from the
    // exchange folder.
    scripts->Import = [] {};
    // The first round confirms the computer that was there at the start; the second changes the
    // name in the file and nothing else, so only reading the stamp anew can bring the new name
    // into the title.
    for (const char* computer : {"EMPFANG-A", "EMPFANG-B"}) {
        stempel(computer);
        scripts->TimerAbgelaufen(nullptr);
        const std::string title = app->Hauptfenster()->windowTitle().toStdString();
        EXPECT_NE(title.find(computer), std::string::npos) << title;
    }
    // Another step (a window that came up) wrote the title from the stamp in the moment it named
    // nobody: the next tick shows the receiver again, though the stamp names the same one as before.
    std::ofstream(stamp, std::ios::binary) << "145075\r\n";
    app->Hauptfenster()->TitelAktualisieren();
    // The name must really be gone from the title first; otherwise the check after the next tick
    // would find the old text and prove nothing.
    ASSERT_EQ(app->Hauptfenster()->windowTitle().toStdString().find("EMPFANG-B"), std::string::npos);
    stempel("EMPFANG-B");
    scripts->TimerAbgelaufen(nullptr);
    const std::string title = app->Hauptfenster()->windowTitle().toStdString();
    EXPECT_NE(title.find("EMPFANG-B"), std::string::npos) << title;
}

TEST_F(Started, SigtermEndsTheProgramThroughTheOrdinaryExit)
{
    ASSERT_TRUE(Start(""));
    ChildFrame_class* child = Child("one");
    // The guarded pointers become null when their objects are deleted, so they can be asked after
    // the exit, when plain pointers would dangle.
    QPointer<ChildFrame_class> guard(child);
    QPointer<ProgrammFenster_klasse> window(app->Hauptfenster());
    // Must come before the signal is raised: without a handler, SIGTERM ends the test process
    // itself.
    TorvaleApplikation_klasse::SitzungsSignaleEinrichten();
    ::raise(SIGTERM);
    // Waiting runs the event loop, in which the exit takes place. Either outcome counts as closed,
    // a hidden window or a deleted one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, 5000));
    ASSERT_FALSE(databases.log.empty());
    // The databases are asked to close before anything else reaches them.
    EXPECT_EQ(databases.log.front(), "close all");
    // A closed child window is deleted later through a posted event. Sending these events now
    // makes the deletion happen before the guard is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    const std::string record = System_klasse::LogVerzeichnis() + "TorvaleLastFile.dat";
    fs::remove(record);
    app->ExitInstance();
    EXPECT_TRUE(fs::exists(record));
}

// The session ends (and the main window goes) while the waiting-exams button blinks: the blink
// stops there and touches no window after it.
TEST_F(Started, ASessionEndDuringTheWaitingSignalLeavesTheGoneWindowAlone)
{
    ASSERT_TRUE(Start(""));
    QPointer<ProgrammFenster_klasse> window(app->Hauptfenster());
    ASSERT_TRUE(window && window->Toolbar());
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));  // the blink is due
    // Scheduled before the call below, since that call returns only when the blinking is over. The
    // timer fires in the event loop that runs meanwhile, so the window is deleted while the
    // blinking function is still at work.
    QTimer::singleShot(200, [&] {
        app->SitzungBeenden();
        delete window.data();
    });
    TorvaleApplikation_klasse::WartendeDatenMelden();
    // No event loop runs between the call and this line. A null pointer therefore shows that the
    // deletion happened during the blinking and that the function came back without the window.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(app->SitzungBeendet());
    // From now on no dialog keeps the program from ending: a question ends at once as closed.
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(MessageDialog_class::Question(0, "Still there?", 0, 0, 0, ""), kDialogCancel);
    Velmorin_klasse::FehlerMelden(-1, "RecordSchreiben", "FileKlas", 1461);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// A drive root that cannot be written (here a plain file stands where the folder should be):
// one message names it, and the start goes on without a message for each file it cannot write.
TEST_F(Started, AnUnwritableRootIsToldOnceNamingTheFolder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40018);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string frei = testenv::FreshDir("root-blocked");
    const std::string wurzel = frei + "/root";
    // A file where a folder is needed: nothing can be created below it, not even by the root user,
    // whom missing write permission would not stop.
    std::ofstream(wurzel) << "not a folder";
    // Kept as a string copy, because the text getenv points to may change with the next setenv.
    const std::string vorher = std::getenv("VELMORIN_ROOT") ? std::getenv("VELMORIN_ROOT") : "";
    const std::string konfigVorher = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("VELMORIN_ROOT", wurzel.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (wurzel + "/config").c_str(), 1);
    testenv::Dialogs().ClearShown();
    // Without settings every start is a first start: its question stays unanswered (closed).
    auto unbeantwortet = testenv::Dialogs().onUnanswered;
    testenv::Dialogs().onUnanswered = [](const DialogRequest&) {};
    // The result is not looked at. Whether or not the start comes through is not the point here,
    // only which messages it shows; that is why "app" and its options are tested for null below.
    Start("");
    if (app)
        if (Optionen_klasse* optionen = app->Optionen())
            optionen->Setzen();  // the settings cannot be saved either: no message of its own
    ::setenv("VELMORIN_ROOT", vorher.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", konfigVorher.c_str(), 1);
    if (app)
        app->ExitInstance();
    app.reset();
    testenv::Dialogs().onUnanswered = unbeantwortet;
    // The warnings and error reports: the one naming the folder alone.
    std::vector<std::string> texte;
    // Timed information and questions are left out of the count; warnings and serious errors go
    // in. Exactly one may remain, although both the start and the attempt to save the options meet
    // the blocked folder.
    for (const DialogRequest& shown : testenv::Dialogs().Shown())
        if (shown.kind == DialogRequest::Kind::Warning || shown.kind == DialogRequest::Kind::SeriousError)
            texte.push_back(shown.text);
    ASSERT_EQ(texte.size(), 1u) << ::testing::PrintToString(texte);
    EXPECT_NE(texte[0].find(wurzel), std::string::npos) << texte[0];
}

// A German session: the start-up's questions and warnings come from the German texts, the
// folder and the computer in their places.
TEST_F(Started, AGermanSessionsStartUpMessagesAreGerman)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40018);
    // The pointer itself is kept beside the copy, since null means the variable was not set. At
    // the end it is then removed again and not set to an empty text.
    const char* vorher = std::getenv("LC_ALL");
    const std::string sprachVorher = vorher ? vorher : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    {
        Optionen_klasse options;
        options.Einlesen();
        // Stored before the starts, because the start-up reads its language from the saved
        // options. 1031 is German; 9 at the end goes back to English.
        options.Daten.SetLanguageCode(1031);
        options.Setzen();
    }
    const std::string wurzelFrei = testenv::FreshDir("root-blocked-de");
    const std::string wurzel = wurzelFrei + "/root";
    std::ofstream(wurzel) << "not a folder";
    // One start per case. "vorbereiten" sets up what makes the message appear, "anfaenge" gives
    // the beginnings of the first messages in order, and "enthalten" is looked for in the last of
    // these. The installation case has to stay last: it leaves a plug-in of a wrong version in the
    // folder, which would stop the start of a case after it.
    const struct Fall {
        const char* name;
        const char* arguments;
        std::function<void()> vorbereiten;
        std::vector<std::string> anfaenge;  // how each message shown begins
        std::string enthalten;              // what the last one holds besides
    } faelle[] = {
        {"reset",
         "/RESET",
         [] { testenv::Dialogs().Answer(6); },
         {"Der Kommandozeilenparameter /RESET wurde gefunden.", "Die Optionen sind auf die Standardwerte"},
         "TORVALE.EXE"},
        {"unwritable root",
         "",
         [&wurzel] {
             ::setenv("VELMORIN_ROOT", wurzel.c_str(), 1);
             ::setenv("XDG_CONFIG_HOME", (wurzel + "/config").c_str(), 1);
         },
         {"In den Ordner\n\n     " + wurzel + "/\n\nkann nicht geschrieben werden."},
         "Einstellungen"},
        {"installation",
         "",
         [this] { WritePlugin(plugins, "Brisault.so", "9.9.9.9"); },
         {"Die Programminstallation ist nicht korrekt."},
         "!! \n\n PC: " + std::string(System_klasse::Computername()) + "\n\n Pfad: " + plugins},
    };
    const std::string wurzelVorher = std::getenv("VELMORIN_ROOT") ? std::getenv("VELMORIN_ROOT") : "";
    const std::string konfigVorher = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    auto unbeantwortet = testenv::Dialogs().onUnanswered;
    testenv::Dialogs().onUnanswered = [](const DialogRequest&) {};
    for (const Fall& f : faelle) {
        testenv::Dialogs().ClearShown();
        // Runs after the record of dialogs is cleared and before the start, so queued answers,
        // environment or plug-ins are in place when InitInstance needs them.
        f.vorbereiten();
        Start(f.arguments);
        ::setenv("VELMORIN_ROOT", wurzelVorher.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", konfigVorher.c_str(), 1);
        if (app)
            app->ExitInstance();
        app.reset();
        std::vector<std::string> texte;
        for (const DialogRequest& shown : testenv::Dialogs().Shown())
            if (shown.kind != DialogRequest::Kind::SeriousError)
                texte.push_back(shown.text);
        // More messages than listed are allowed; fewer would make the index below run past the
        // end, so this check ends the test first.
        ASSERT_GE(texte.size(), f.anfaenge.size()) << f.name << ::testing::PrintToString(texte);
        for (std::size_t i = 0; i < f.anfaenge.size(); ++i)
            EXPECT_EQ(texte[i].rfind(f.anfaenge[i], 0), 0u) << f.name << ": " << texte[i];
        EXPECT_NE(texte[f.anfaenge.size() - 1].find(f.enthalten), std::string::npos) << f.name;
    }
    testenv::Dialogs().onUnanswered = unbeantwortet;
    // Puts back the plug-in version that the installation case replaced.
    WritePlugin(plugins, "Brisault.so", platform::OwnFileVersion());
    if (vorher)
        ::setenv("LC_ALL", sprachVorher.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    Optionen_klasse options;
    options.Einlesen();
    options.Daten.SetLanguageCode(9);
    options.Setzen();
    ResourceManager_klasse englisch;
    englisch.FreeLanguageLibrary(1);  // the program's own (English) texts again
}

// Registering fills the table once: the first call gives 1, the second finds the entries and gives
// 0, and the count stays 21. Without a table the answer is 1 as well.
TEST(Events, RegisteringTwiceKeepsTheFirstIdsAndLookupsGiveTheirData)
{
    Table_class table;
    EXPECT_EQ(ExterneEreignisseRegistrieren(&table), 1);
    EXPECT_EQ(ExterneEreignisseRegistrieren(&table), 0);
    EXPECT_EQ(table.GetCount(), 21);
    EXPECT_EQ(ExterneEreignisseRegistrieren(nullptr), 1);

    const int popup = platform::RegisteredMessageId("MSG_POPUP_APP");
    const int open = platform::RegisteredMessageId("GDT_OpenPatient");
    const int single = platform::RegisteredMessageId("Velmorin event: Display single");
    // The layout of a data block: the first element is the number of values, the values follow.
    // Here two values become Daten[1] = 111 and Daten[2] = 222.
    intptr_t array[] = {2, 111, 222};
    // "w" and "l" are the two message parameters and "other" says that the message came from
    // another process. For the open event the value is in "w", so 42 becomes Daten[1]. For the
    // display event "l" is the address of the block above, which has a meaning only inside this
    // process; from another one the event comes through without data. A zero address gives no data
    // either, and a name outside the table gives no event.
    const struct {
        int message;
        intptr_t w, l;
        bool other;
        bool event;
        std::map<int, intptr_t> data;
    } cases[] = {
        {popup, 5, 6, false, true, {}},
        {open, 42, 0x7000, true, true, {{1, 42}}},
        {single, 0, reinterpret_cast<intptr_t>(array), false, true, {{1, 111}, {2, 222}}},
        {single, 0, 0, false, true, {}},
        {single, 0, 0x7000, true, true, {}},  // another process's number is never an address
        {platform::RegisterMessageName("Another program's message"), 0, 0, false, false, {}},
    };
    for (const auto& c : cases) {
        ApplicationEvent event;
        EXPECT_EQ(EreignisAufbauen(table, c.message, c.w, c.l, c.other, event), c.event) << c.message;
        EXPECT_EQ(event.Daten, c.data) << c.message;
    }
    EXPECT_STREQ(EreignisNameZuCode(35021), "MSG_POPUP_APP");
    // An unknown code gives a question mark, not a null pointer, so the result can be printed as
    // it is.
    EXPECT_STREQ(EreignisNameZuCode(1), "?");
}

TEST(Templates, TheProductTemplateComesOnceAndFilesFindTheirTemplateByExtension)
{
    // The template list belongs to the whole process and may hold entries from a start in an
    // earlier test; the counts below need an empty one.
    DokumentVorlagen().clear();
    DokumentVorlagenRegistrieren(nullptr);
    DokumentVorlagenRegistrieren(nullptr);
    int product = 0;
    int octopus = 0;
    // After two registrations the product template is there once but the other one twice: the
    // guard against a second entry covers the product template only.
    for (auto& link : DokumentVorlagen()) {
        product += link->RessourcenId == kProduktDatenbankVorlage;
        octopus += link->RessourcenId == kOcto101Vorlage;
    }
    EXPECT_EQ(product, 1);
    EXPECT_EQ(octopus, 2);
    // The extension is compared without regard to case. A file merely called "phf" has no
    // extension and finds no template.
    ASSERT_NE(VorlageZuDatei("/data/Clinic.PHF"), nullptr);
    EXPECT_EQ(VorlageZuDatei("/data/Clinic.PHF")->RessourcenId, kProduktDatenbankVorlage);
    EXPECT_EQ(VorlageZuDatei("/data/exam.pvd")->RessourcenId, kOcto101Vorlage);
    EXPECT_EQ(VorlageZuDatei("/data/phf"), nullptr);
}

}  // namespace

// A database is a pair of files, .phf and .phd, so both are copied under the same name. The path
// goes in on the command line, and Start runs the event that opens it before it returns.
TEST_F(WithDatabases, TheDemoDatabaseOnTheCommandLineShowsItsTestList)
{
    const std::string folder = testenv::FreshDir("demo");
    fs::copy_file(VELMORIN_DEMO_DATABASE, folder + "/Demo.phf");
    fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"), folder + "/Demo.phd");
    ASSERT_TRUE(Start(folder + "/Demo.phf"));
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->Datenbank()->EintragAnzahl(), 34);
    // A fresh installation runs in viewing mode: the database is write-protected.
    EXPECT_EQ(frames[0]->windowTitle().toStdString(), "[Write-protected]   " + folder + "/Demo.phf");
    EXPECT_EQ(frames[0]->Testliste()->Liste()->ZeilenInfo().Anzahl, 34);
    EXPECT_EQ(frames[0]->Testliste()->Feld(4012)->text(), "34");
    // A null window asks for the active database. After the close below the same call has to give
    // null.
    EXPECT_EQ(app->DatenbankZuFensterSuchen(nullptr), frames[0]);
    EXPECT_EQ(app->ZuletztGeoeffneteDatei(0, 1), folder + "/Demo.phf");

    frames[0]->close();
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(app->DatenbankZuFensterSuchen(nullptr), nullptr);
    EXPECT_TRUE(fs::exists(folder + "/Demo.phd"));
}

TEST_F(WithDatabases, ShutdownDeletesOnlyTheEmptyNonamePairsThisProcessMade)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 4246);
    ASSERT_TRUE(Start(""));
    const std::string data = System_klasse::DokumenteVerzeichnis();
    // An empty pair that was there before the program made any. It pushes the new databases to
    // numbers 2 and 3, and the exit must keep it although it is empty, because this process did
    // not make it.
    std::ofstream(data + "NONAME1.phf") << "";
    std::ofstream(data + "NONAME1.phd") << "";
    // A fresh installation starts in viewing mode, where File New makes nothing.
    EXPECT_EQ(Laufmodi::Programm().NurLesen, 1);
    // The command counts as handled (1) even though viewing mode makes it do nothing, so the
    // missing frame is the real check.
    EXPECT_EQ(app->AnwendungsBefehl(cmd::kFileNew), 1);
    EXPECT_TRUE(Frames().empty());
    Laufmodi::Programm().NurLesen = 0;
    EXPECT_EQ(app->AnwendungsBefehl(cmd::kFileNew), 1);
    EXPECT_EQ(app->AnwendungsBefehl(cmd::kFileNew), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->Datenbank()->Datenbankpfad, data + "NONAME2.phf");
    EXPECT_EQ(frames[1]->Datenbank()->Datenbankpfad, data + "NONAME3.phf");

    // One exam in the third pair makes it worth keeping. So of the two pairs made here, the exit
    // deletes number 2, which is empty, and keeps number 3.
    EXPECT_GT(EinPunktExamEinfuegen(*frames[1]->Datenbank(), "Kept, Exam", 1, {1960, 5, 6}, {2024, 2, 3}), 0);

    app->ExitInstance();
    EXPECT_TRUE(fs::exists(data + "NONAME1.phf"));
    EXPECT_TRUE(fs::exists(data + "NONAME1.phd"));
    EXPECT_FALSE(fs::exists(data + "NONAME2.phf"));
    EXPECT_FALSE(fs::exists(data + "NONAME2.phd"));
    EXPECT_TRUE(fs::exists(data + "NONAME3.phf"));
    EXPECT_TRUE(fs::exists(data + "NONAME3.phd"));
    // Drops the application before the files are removed; TearDown then finds no application and
    // runs no second exit.
    app.reset();
    for (const char* name : {"NONAME1.phf", "NONAME1.phd", "NONAME3.phf", "NONAME3.phd"})
        fs::remove(data + name);
}

TEST_F(WithDatabases, TwoDatabasesGetTwoFramesAndClosingAllClosesBoth)
{
    const std::string folder = testenv::FreshDir("two");
    for (const char* name : {"One", "Two"}) {
        fs::copy_file(VELMORIN_DEMO_DATABASE, folder + "/" + name + ".phf");
        fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"),
                      folder + "/" + name + ".phd");
    }
    ASSERT_TRUE(Start(folder + "/One.phf"));
    EXPECT_EQ(app->OpenDocumentFile(folder + "/Two.phf"), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    // The list is a widget deep inside the frame; the lookup has to climb from it to the frame.
    // With null the active one is meant, here the database opened last.
    EXPECT_EQ(app->DatenbankZuFensterSuchen(frames[0]->Testliste()->Liste()), frames[0]);
    EXPECT_EQ(app->DatenbankZuFensterSuchen(nullptr), frames[1]);

    // File Open cancelled opens nothing.
    testenv::Dialogs().Answer(2);
    EXPECT_EQ(app->AnwendungsBefehl(cmd::kFileOpen), 1);
    EXPECT_EQ(Frames().size(), 2u);

    // Each database closes once, although a closed frame is deleted only later.
    DatabaseServices()->AlleDatenbankFensterSchliessen(0);
    // Asked before Frames(), which would carry out the pending deletions. At this moment the
    // closed frames may still exist as objects, and they must not be found any more.
    EXPECT_EQ(app->DatenbankZuFensterSuchen(nullptr), nullptr);
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(Datenbank_klasse::OffeneDatenbanken().empty());
}

// The rules run on the frame's own menu while its test list is active. Menu 131 carries only a
// few of the commands, so a sub-menu with every command the rules name is added to it.
TEST_F(WithDatabases, TheActiveTestListEnablesAndChecksTheMenuByItsRules)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32003);
    const std::string folder = testenv::FreshDir("rules");
    const std::string demo = DemoCopy(folder, "Demo");
    ASSERT_TRUE(Start(""));
    Laufmodi& modi = Laufmodi::Programm();
    // Switched off before the database is opened: one opened in viewing mode would be
    // write-protected, and the writable cases below could not hold.
    modi.NurLesen = 0;
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    DatenbankRahmen_klasse* frame = frames[0];
    TestlisteFenster_klasse* list = frame->Testliste();
    EXPECT_EQ(app->Hauptfenster()->AktuellesMenu(), frame->Menu());
    EXPECT_EQ(frame->windowTitle().toStdString(), demo);

    // All the commands that the rules are checked for. 57607 is in none of the expected sets
    // below, so it has to stay disabled in every case.
    const int ids[] = {57600, 57601, 57604, 57607, 40022, 40035, 40020, 32831, 32830, 32829, 32838, 32852,
                       57634, 57635, 32827, 57637, 32813, 32814, 32815, 32816, 32817, 32818, 32819, 32821};
    QMenu* rules = frame->Menu()->Handle()->addMenu("rules");
    for (int id : ids)
        rules->addAction(QString::number(id))->setData(id);
    // Collects the enabled commands as a set, so one comparison per case finds both a command
    // wrongly enabled and one wrongly disabled.
    auto enabled = [&] {
        std::set<int> on;
        for (int id : ids)
            if (ActionOf(rules, id)->isEnabled())
                on.insert(id);
        return on;
    };
    // The commands that stay enabled in all four cases. The other sets are built from it, so a
    // change here reaches each case.
    const std::set<int> lookUp = {57601, 40022, 32831, 32830, 32829, 32838, 32852};
    std::set<int> writable = lookUp;
    writable.insert(
        {57600, 57604, 40035, 57634, 57635, 32827, 32813, 32814, 32815, 32816, 32817, 32818, 32819, 32821});
    std::set<int> viewing = lookUp;
    viewing.insert(40035);
    // Without a selection the three commands that need one go away, and 57637 comes in because the
    // clipboard holds exams.
    std::set<int> pasteOnly = writable;
    for (int id : {57634, 57635, 32827})
        pasteOnly.erase(id);
    pasteOnly.insert(57637);
    // With a link to practice software 40035 is disabled and 40020 takes its place; everything
    // else is as in the writable case.
    std::set<int> linked = writable;
    linked.erase(40035);
    linked.insert(40020);
    struct Case {
        const char* what;
        int viewingMode;
        const char* link;
        bool selection;
        bool clipboard;
        std::set<int> on;
    } cases[] = {
        {"writable, a line selected", 0, "", true, false, writable},
        {"viewing mode", 1, "", true, false, viewing},
        {"nothing selected, exams on the clipboard", 0, "", false, true, pasteOnly},
        {"practice-software link", 0, "GDT", true, false, linked},
    };
    // Each round sets mode, link, selection and clipboard anew before the menu is refreshed, so no
    // case depends on what the one before left behind.
    for (const Case& c : cases) {
        modi.NurLesen = c.viewingMode;
        modi.LinkName = c.link;
        if (c.selection)
            list->Liste()->Selektieren(0, 1, 1);
        else
            list->Liste()->SelektionPufferEntleeren();
        // The clipboard takes ownership of this object, so it is not deleted here. The content is
        // only "x" in both cases: the paste command goes by the format that is offered, not by the
        // data.
        auto* data = new QMimeData();
        data->setData(c.clipboard ? ZwischenAblage_klasse::kMimeTyp : "text/plain", "x");
        QGuiApplication::clipboard()->setMimeData(data);
        list->MenuAktualisieren();
        EXPECT_EQ(enabled(), c.on) << c.what;
        // The child menu's own items follow the same rules.
        EXPECT_EQ(ActionOf(frame->Menu()->Handle(), 57600)->isEnabled(), c.on.count(57600) == 1) << c.what;
        // The tool bar's copy button follows the selection.
        list->SpaltenKoepfeAktualisieren();
        const int copy = app->Hauptfenster()->Werkzeugleiste()->GetButtonState(57634);
        EXPECT_EQ((copy & ToolBar_class::kEnabled) != 0, c.selection && !c.viewingMode) << c.what;
    }
    modi.NurLesen = 0;
    modi.LinkName = "";
    QGuiApplication::clipboard()->clear();

    // The radio mark follows the sort mode the header buttons choose.
    QTest::mouseClick(list->SortKnopf(4024), Qt::LeftButton);
    // Two clicks on the same header button: the first chooses mode 32815, the second moves on to
    // 32816. The mark is exclusive, so the mode before it must lose its check.
    EXPECT_TRUE(ActionOf(rules, 32815)->isChecked());
    EXPECT_FALSE(ActionOf(rules, 32813)->isChecked());
    QTest::mouseClick(list->SortKnopf(4024), Qt::LeftButton);
    EXPECT_TRUE(ActionOf(rules, 32816)->isChecked());
    EXPECT_FALSE(ActionOf(rules, 32815)->isChecked());

    // A second window over the same files opens write-protected, with the title mark; the
    // first one, no longer active, leaves the menu alone.
    ASSERT_NE(DatenbankRahmen_klasse::Oeffnen(demo), nullptr);
    frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    DatenbankRahmen_klasse* second = frames[1];
    EXPECT_EQ(app->Hauptfenster()->AktuellesMenu(), second->Menu());
    String_class mark;
    mark.LoadText(32010);
    EXPECT_FALSE(mark.empty());
    EXPECT_EQ(second->windowTitle(), WindowText("[" + mark + "]   " + demo));
    EXPECT_FALSE(second->windowIcon().isNull());
    EXPECT_FALSE(ActionOf(second->Menu()->Handle(), 57634) == nullptr);
    modi.NurLesen = 1;
    // A refresh by the window that is not active. In viewing mode 57600 would be disabled, as the
    // table above shows; that it stays enabled proves that the call changed nothing.
    list->MenuAktualisieren();
    EXPECT_TRUE(ActionOf(rules, 57600)->isEnabled());
    modi.NurLesen = 0;

    // The active protected window notices the other's insert at its idle check.
    ASSERT_EQ(EinPunktExamEinfuegen(*frame->Datenbank(), "Later, Lena", 2, {1970, 1, 2}, {2025, 3, 4}), 1);
    const std::string phd = folder + "/Demo.phd";
    // The file time is moved three seconds on, so the change can be seen however coarsely the file
    // system keeps its times.
    fs::last_write_time(phd, fs::last_write_time(phd) + std::chrono::seconds(3));
    testenv::Dialogs().ClearShown();
    // Calls the idle check directly with the database's own timer instead of waiting for it to
    // fire. The window tells of the change once and shows 34 + 1 = 35 exams, still
    // write-protected.
    second->Datenbank()->Leerlauf(second->Datenbank()->LeerlaufTimer());
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32003);
    EXPECT_EQ(second->Testliste()->Feld(4012)->text(), "35");
    EXPECT_EQ(second->windowTitle(), WindowText("[" + mark + "]   " + demo));

    // Both frames fit the main window's client area, at most 750 x 900.
    for (DatenbankRahmen_klasse* f : {frame, second}) {
        EXPECT_LE(f->width(), 750);
        EXPECT_LE(f->height(), 900);
        EXPECT_TRUE(
            QRect(QPoint(0, 0), app->Hauptfenster()->Client()->viewport()->size()).contains(f->geometry()));
    }
    second->close();
}

// A right click in the list opens sub-menu 1 of the frame's menu (the edit menu); its command
// reaches the frame's menu object once.
TEST_F(WithDatabases, ARightClickInTheListOpensTheEditMenuAndRunsItsCommand)
{
    const std::string folder = testenv::FreshDir("popup");
    const std::string demo = DemoCopy(folder, "Demo");
    ASSERT_TRUE(Start(""));
    Laufmodi::Programm().NurLesen = 0;
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    DatenbankRahmen_klasse* frame = frames[0];
    TestlisteListe_klasse* list = frame->Testliste()->Liste();
    list->Selektieren(0, 0, 1);
    // Emptied first, so that exams found on the clipboard at the end can only come from the menu's
    // copy command.
    QGuiApplication::clipboard()->clear();

    std::vector<int> shown;
    // The click below opens the menu and does not return until it is closed, so the work on the
    // menu has to be scheduled before. It runs inside the menu's own event loop: it notes the
    // entries, then chooses copy with the return key, which closes the menu.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // If another widget or none is open, nothing is noted, and the comparison of the entries
        // fails with an empty list instead of a crash.
        if (!popup)
            return;
        for (QAction* action : popup->actions())
            shown.push_back(Menu_class::ActionId(action));
        popup->setActiveAction(ActionOf(popup, cmd::kEditCopy));
        QTest::keyClick(popup, Qt::Key_Return);
    });
    // Never left open.
    QTimer::singleShot(3000, [] {
        // If the first timer did not close the menu, this one does; otherwise the click would
        // never come back. It captures nothing, so it may fire after the test has ended.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::mouseClick(list, Qt::RightButton, Qt::NoModifier, QPoint(20, 5));
    // The edit menu: cut, copy, paste; select all, toggle; show, refresh; patient data, search,
    // search again; then the context menu's help (separators carry no id).
    EXPECT_EQ(shown, (std::vector<int>{cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste, 0, 32831, 32830, 0,
                                       32838, 32852, 0, cmd::kEditPatient, 32829, 32811, 0, 50152}));
    // The copy ran on the frame's menu object: the selected exam is on the clipboard.
    EXPECT_EQ(Zwischenablage->FormatVorhanden(), 1);
    ASSERT_NE(frame->Kontextmenu(), nullptr);
    EXPECT_EQ(frame->Kontextmenu()->owner.data(), static_cast<QWidget*>(frame->Testliste()));
}

TEST_F(Started, TheApplicationObjectsOfStartAndUseGoAtTheExit)
{
    ASSERT_TRUE(Start(""));
    ASSERT_NE(Zwischenablage, nullptr);
    // The printer and the info window come with their first use; the exit takes them too.
    AktuellerDrucker = new Printer_klasse();
    // The window is handed over to the global pointer and not deleted here: the exit clears this
    // pointer together with the printer and the clipboard.
    InfoFenster = new StartInfo_klasse(app->Hauptfenster());
    app->ExitInstance();
    EXPECT_EQ(Zwischenablage, nullptr);
    EXPECT_EQ(AktuellerDrucker, nullptr);
    EXPECT_EQ(InfoFenster, nullptr);
    EXPECT_EQ(app->Ablauf.back(), "cleaned up");
    // ExitInstance has already run; with no application left, TearDown does not call it again.
    app.reset();
}

TEST_F(Started, TheFileTypesAreRegisteredWithTheDesktopOfTheUser)
{
    ASSERT_TRUE(Start(""));
    // The files go into the data folder of the user's home, where the desktop looks for a user's
    // own entries, so no administrator rights are needed.
    const std::string data = std::string(getenv("HOME")) + "/.local/share/";
    std::ifstream desktopFile(data + "applications/velmorin-torvale.desktop");
    const std::string desktop((std::istreambuf_iterator<char>(desktopFile)), {});
    EXPECT_NE(desktop.find("MimeType=application/x-velmorin-database;application/x-velmorin-octopus101;"),
              std::string::npos);
    EXPECT_NE(desktop.find("Exec=" + DesktopExec(platform::ProgramPath()) + "\n"), std::string::npos);
    std::ifstream mimeFile(data + "mime/packages/velmorin-torvale.xml");
    const std::string mime((std::istreambuf_iterator<char>(mimeFile)), {});
    EXPECT_NE(mime.find("<glob pattern=\"*.phf\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.pvd\"/>"), std::string::npos);

    // A program path is quoted and escaped as a desktop entry wants it; a control character
    // registers nothing.
    EXPECT_EQ(DesktopExec("/opt/My Apps/Torvale"), "\"/opt/My Apps/Torvale\" %f");
    // Two layers of escaping lie on top of each other. Inside the quotes a quote, a dollar sign or
    // a backslash gets a backslash before it, and the entry's string value then doubles each
    // backslash. So a quote ends up behind two backslashes and a single backslash becomes four.
    // The percent sign is doubled, because a single one begins a placeholder such as %f, which
    // stands for the opened file.
    EXPECT_EQ(DesktopExec("/opt/a\"b$c%d\\e/Torvale"), "\"/opt/a\\\\\"b\\\\$c%%d\\\\\\\\e/Torvale\" %f");
    EXPECT_EQ(DesktopExec("/opt/a\nb/Torvale"), "");
}

TEST_F(WithDatabases, CopyAndPasteCarryTheSelectedExamsIntoTheActiveDatabase)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const std::string folder = testenv::FreshDir("edit");
    fs::copy_file(VELMORIN_DEMO_DATABASE, folder + "/One.phf");
    fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"), folder + "/One.phd");
    // A fresh installation runs in viewing mode; the databases open writable after it.
    ASSERT_TRUE(Start(""));
    Laufmodi::Programm().NurLesen = 0;
    ASSERT_EQ(app->OpenDocumentFile(folder + "/One.phf"), 1);
    EXPECT_EQ(app->AnwendungsBefehl(cmd::kFileNew), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    MainFrameClient_class* area = app->Hauptfenster()->Client();
    // The child icon, the program's icon of every other window and the tool-bar pictures come
    // from the language bundle.
    EXPECT_FALSE(frames[0]->windowIcon().isNull());
    // Without this check two missing icons would give two equal empty images, and the comparison
    // below would pass.
    ASSERT_FALSE(BundleIcon(128, QIcon()).isNull());
    EXPECT_EQ(app->Hauptfenster()->windowIcon().pixmap(32).toImage(),
              BundleIcon(128, QIcon()).pixmap(32).toImage());
    for (QAction* button : app->Hauptfenster()->Toolbar()->actions())
        EXPECT_FALSE(button->icon().isNull()) << button->data().toInt();

    // Edit commands go to the active database, so the window is made active before each one.
    area->setActiveSubWindow(frames[0]);
    for (int line : {0, 4, 7})
        frames[0]->Testliste()->Liste()->Selektieren(line, 0, 1);
    ASSERT_EQ(frames[0]->Testliste()->Liste()->Auswahl().GetCount(), 3);
    EXPECT_EQ(app->Hauptfenster()->Befehl(cmd::kEditCopy), 1);
    EXPECT_EQ(Zwischenablage->FormatVorhanden(), 1);

    area->setActiveSubWindow(frames[1]);
    EXPECT_EQ(app->Hauptfenster()->Befehl(cmd::kEditPaste), 1);
    EXPECT_EQ(frames[1]->Datenbank()->EintragAnzahl(), 3);

    // Cut takes them out of the first database after copying them.
    area->setActiveSubWindow(frames[0]);
    // Selected again rather than relying on the selection made for the copy, because other windows
    // have been active since.
    for (int line : {0, 4, 7})
        frames[0]->Testliste()->Liste()->Selektieren(line, 0, 1);
    // One answer covers all three exams; the database goes from 34 to 31.
    testenv::Dialogs().Answer(1045);  // yes to all
    EXPECT_EQ(app->Hauptfenster()->Befehl(cmd::kEditCut), 1);
    EXPECT_EQ(frames[0]->Datenbank()->EintragAnzahl(), 31);
    EXPECT_EQ(Zwischenablage->FormatVorhanden(), 1);

    // In viewing mode a database takes no exams; one opened in it is write-protected, and the
    // notice says why.
    Laufmodi::Programm().NurLesen = 1;
    // This database was opened writable before the mode was switched on, and the paste is refused
    // all the same. The copy made below is opened while the mode is on, which makes it
    // write-protected from the start and brings the notice.
    area->setActiveSubWindow(frames[1]);
    app->Hauptfenster()->Befehl(cmd::kEditPaste);
    EXPECT_EQ(frames[1]->Datenbank()->EintragAnzahl(), 3);
    fs::copy_file(folder + "/One.phf", folder + "/Viewed.phf");
    fs::copy_file(folder + "/One.phd", folder + "/Viewed.phd");
    ASSERT_EQ(app->OpenDocumentFile(folder + "/Viewed.phf"), 1);
    const auto viewed = Frames();
    ASSERT_EQ(viewed.size(), 3u);
    area->setActiveSubWindow(viewed[2]);
    testenv::Dialogs().ClearShown();
    app->Hauptfenster()->Befehl(cmd::kEditPaste);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 4242);
    EXPECT_EQ(viewed[2]->Datenbank()->EintragAnzahl(), 31);
    // The mode belongs to the whole process, so it is switched back for what follows.
    Laufmodi::Programm().NurLesen = 0;
}

TEST_F(WithDatabases, TheEditPatientCommandCorrectsTheSelectedExams)
{
    const std::string folder = testenv::FreshDir("patient");
    const std::string demo = DemoCopy(folder, "Demo");
    ASSERT_TRUE(Start(""));
    Laufmodi::Programm().NurLesen = 0;
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    VelmorinDatenbank_klasse* db = frames[0]->Datenbank();
    const int anzahl = db->EintragAnzahl();
    for (int line : {0, 1})
        frames[0]->Testliste()->Liste()->Selektieren(line, 0, 1);

    // A hook that fills in the dialog as a user would. It is static and would act on each later
    // dialog of this class, so it is taken away again right after the command.
    PatientenDatenDialog_class::SkriptEingaben = [](PatientenDatenDialog_class& dialog) {
        dialog.FeldSetzen(4111, "Umbenannt, Uwe");
    };
    testenv::Dialogs().ClearShown();
    // The answers are used in the order they are queued: first the button that closes the dialog,
    // then the reply to the question that follows. No answer may be left over, which shows that
    // both dialogs came.
    testenv::Dialogs().Answer(PatientenDatenDialog_class::kAnwenden);
    testenv::Dialogs().Answer(11);  // change the exams in the database
    EXPECT_EQ(app->Hauptfenster()->Befehl(cmd::kEditPatient), 1);
    PatientenDatenDialog_class::SkriptEingaben = nullptr;
    EXPECT_EQ(testenv::Dialogs().Pending(), 0u);

    EXPECT_EQ(db->EintragAnzahl(), anzahl);
    int umbenannt = 0;
    // Reads every exam back from the database instead of trusting the list. The name was made up
    // for this test, so exactly the two selected exams may carry it, and the unchanged count shows
    // that they were corrected and not added again.
    for (int i = 0; i < db->EintragAnzahl(); ++i) {
        GFRohdaten_klasse exam;
        ASSERT_EQ(db->RohdatenNachIndexLesen(i, exam), 1);
        umbenannt += exam.PatientDaten()->patientName == "Umbenannt, Uwe" ? 1 : 0;
    }
    EXPECT_EQ(umbenannt, 2);
}

TEST_F(WithDatabases, ReopeningAllWindowsOpensEachDatabaseAgainAndCascades)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string folder = testenv::FreshDir("reopen");
    for (const char* name : {"One", "Two"}) {
        fs::copy_file(VELMORIN_DEMO_DATABASE, folder + "/" + name + ".phf");
        fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"),
                      folder + "/" + name + ".phd");
    }
    ASSERT_TRUE(Start(""));
    // With none open the notice comes all the same.
    testenv::Dialogs().ClearShown();
    // The argument decides about the notice: 1 shows it, even with no window to reopen, and 0
    // below keeps silent.
    AlleDatenbankFensterWiederOeffnen(1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_TRUE(Frames().empty());

    ASSERT_EQ(app->OpenDocumentFile(folder + "/One.phf"), 1);
    ASSERT_EQ(app->OpenDocumentFile(folder + "/Two.phf"), 1);
    const auto before = Frames();
    ASSERT_EQ(before.size(), 2u);
    testenv::Dialogs().ClearShown();
    AlleDatenbankFensterWiederOeffnen(0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    // The frames are fetched anew because reopening replaces them; the earlier pointers must not
    // be used after it. The order of the databases is kept.
    const auto after = Frames();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]->Datenbank()->Datenbankpfad, folder + "/One.phf");
    EXPECT_EQ(after[1]->Datenbank()->Datenbankpfad, folder + "/Two.phf");
    EXPECT_EQ(after[0]->Datenbank()->EintragAnzahl(), 34);
    EXPECT_NE(after[0]->pos(), after[1]->pos());  // cascaded
    // Two entries, not four: the databases of the old windows are closed and gone from the list.
    EXPECT_EQ(Datenbank_klasse::OffeneDatenbanken().size(), 2u);
}

TEST_F(Started, TheMainWindowComesToTheFrontAndStaysMaximised)
{
    ASSERT_TRUE(Start("/SHOWMAXIMIZED"));
    ASSERT_TRUE(app->Hauptfenster()->isMaximized());
    // Bringing a window forward must not set it back to its normal size, so the maximized state is
    // checked again afterwards.
    HauptfensterNachVorne();
    EXPECT_TRUE(app->Hauptfenster()->isVisible());
    EXPECT_TRUE(app->Hauptfenster()->isMaximized());
}

TEST_F(Started, TheNewVersionNoticeTakesItsMarkerAwayAndOffersWhatIsNew)
{
    ASSERT_TRUE(Start(""));
    const std::string marker = System_klasse::ExchangeVerzeichnis() + "NewVersion.txt";
    // Without the marker nothing is asked.
    testenv::Dialogs().ClearShown();
    app->InternesEreignisSenden(-1022, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    std::ofstream(marker) << "4.9";
    // 7 is No. The marker goes all the same, so the user is asked once per new version and not at
    // each event.
    testenv::Dialogs().Answer(7);
    app->InternesEreignisSenden(-1022, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fs::exists(marker));
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 40003);
}

// Selecting exams in the test list shows the series at the side of the main window; the single,
// right/left and trend displays that the series asks for exclude each other while the series
// stays; hiding the displays keeps the changed marks of a write-protected database.
TEST_F(WithDatabases, SelectingInTheTestListShowsTheSeriesAndItsSecondDisplays)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string folder = testenv::FreshDir("displays");
    fs::copy_file(VELMORIN_DEMO_DATABASE, folder + "/Demo.phf");
    fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"), folder + "/Demo.phd");
    ASSERT_TRUE(Start(folder + "/Demo.phf"));
    auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    DatenbankRahmen_klasse* frame = frames[0];
    auto* displays = dynamic_cast<DisplayManager_klasse*>(frame->Datenbank()->DisplayManager());
    ASSERT_NE(displays, nullptr);

    testenv::Dialogs().ClearShown();
    frame->Testliste()->Liste()->AlleSelektieren();
    // Selecting alone marks the lines; this call passes the selection on to the displays. Events
    // are run afterwards so that the windows can come up.
    frame->Testliste()->Liste()->AuswahlAktualisieren();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(displays->AuswahlAnzahl(), 34);

    DisplayContainer_klasse* serie = displays->SerieContainer();
    ASSERT_TRUE(serie->isVisible());
    // Four patients in the demo database, seventeen exams of each eye.
    EXPECT_EQ(serie->windowTitle().toStdString(), "SERIES ** DIFFERENT PATIENTS  **  17L/17R");
    EXPECT_EQ(serie->mdiArea(), app->Hauptfenster()->Client());
    // At the left of the main window's client area (direction 2 by default).
    const ContainerPlatz platz = serie->Platz();
    EXPECT_EQ(serie->geometry(), QRect(platz.Links, platz.Oben, platz.Breite, platz.Hoehe));
    EXPECT_EQ(platz.Links, 0);
    // The series takes 23 percent of the main window's width less 2: at a width of 1000 that is
    // 230 - 2 = 228. One pixel either way is allowed.
    EXPECT_NEAR(platz.Breite, app->Hauptfenster()->width() * 23 / 100 - 2, 1);

    // Sends the event as a display would, with the number of the raster cell as its first value,
    // and runs the event loop so that the windows have changed before the checks.
    auto senden = [&](const char* name, int zelle) {
        ApplicationEvent event;
        event.Ereignisname = name;
        event.Daten[1] = zelle;
        event.Anzahl = 1;
        app->ExternesEreignis(&event);
        QCoreApplication::processEvents();
    };
    // Click: the single display; Shift-click: the pair; Ctrl-click: the trend in their place.
    senden("Velmorin event: Display single", 0);
    EXPECT_TRUE(displays->EinzelContainer()->isVisible());
    EXPECT_TRUE(serie->isVisible());
    const QRect einzel = displays->EinzelContainer()->geometry();
    EXPECT_GE(einzel.left(), serie->geometry().right());
    senden("Velmorin event: Display OD/OS", 0);
    // The second displays share the room beside the series: showing the pair hides the single
    // display, and the trend then hides the pair, while the series stays.
    EXPECT_TRUE(displays->RechtsLinksContainer()->isVisible());
    EXPECT_FALSE(displays->EinzelContainer()->isVisible());
    EXPECT_TRUE(serie->isVisible());
    testenv::Dialogs().ClearShown();
    senden("Velmorin event: Display Trend", 0);
    EXPECT_FALSE(displays->RechtsLinksContainer()->isVisible());
    EXPECT_TRUE(displays->TrendContainer()->isVisible());
    EXPECT_GE(displays->TrendContainer()->geometry().left(), serie->geometry().right());
    EXPECT_TRUE(serie->isVisible());
    testenv::Dialogs().ClearShown();

    // The series direction across the top places the series and the second display anew.
    senden("Velmorin event: Display single", 1);
    // Direction 1 puts the series along the top. The second display then starts where the series
    // ends, at its lower edge, and moves to the left border.
    app->InternesEreignis(-1009, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(serie->Platz().Oben, 0);
    EXPECT_EQ(displays->EinzelContainer()->Platz().Oben, serie->Platz().Unten);
    EXPECT_EQ(displays->EinzelContainer()->Platz().Links, 0);

    // Closing the displays of the write-protected database keeps a changed mark.
    ASSERT_NE(app->Optionen(), nullptr);
    // Saving of changed marks is switched on and its question switched off, so only the write
    // protection can stand between the mark and the saving.
    app->Optionen()->Daten.SetSaveExclusionPattern(1);
    app->Optionen()->Daten.SetConfirmExclusionSaving(0);
    GFRohBlock* zelle = displays->Zelle(0);
    ASSERT_NE(zelle, nullptr);
    // Changes a 16-bit value directly in the exam's block in memory, as a user's change would.
    // After the displays are hidden it must still read 1, so hiding may neither reset nor reload
    // the block.
    rohblock::SchreibI16(zelle->data(), 178, 1);
    app->InternesEreignis(-1012, reinterpret_cast<intptr_t>(serie));
    QCoreApplication::processEvents();
    EXPECT_FALSE(serie->isVisible());
    EXPECT_FALSE(displays->EinzelContainer()->isVisible());
    EXPECT_EQ(rohblock::LiesI16(zelle->data(), 178), 1);

    frame->close();
    EXPECT_TRUE(Frames().empty());
}

// A database in a folder whose name holds an umlaut ("Praxis Mü", UTF-8 on disk): named as the
// program names paths (code page 1252), it opens writable and its window shows the folder's name.
TEST_F(WithDatabases, ADatabaseInAFolderWithAnUmlautShowsItsNameInTheTitle)
{
    const std::string base = testenv::FreshDir("umlaut-db");
    // The folder is made on disk with the two UTF-8 bytes of the umlaut, while the path given to
    // the program below has the single byte of code page 1252. If the program did not convert
    // between them, the file would not be found.
    fs::create_directories(base + "/Praxis M\xc3\xbc");
    DemoCopy(base + "/Praxis M\xc3\xbc", "Demo");
    const std::string demo = base + "/Praxis M\xfc/Demo.phf";
    ASSERT_TRUE(Start(""));
    Laufmodi::Programm().NurLesen = 0;
    ASSERT_EQ(app->OpenDocumentFile(demo), 1);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->windowTitle(), QString::fromUtf8(base + "/Praxis M\xc3\xbc/Demo.phf"));
    // The name a dialog gives comes back as the program's path.
    EXPECT_EQ(platform::PathFromQt(frames[0]->windowTitle()), demo);
    frames[0]->close();
    EXPECT_TRUE(Frames().empty());
}
