// Command lines: which words are switches and which name a file, the processing of one command
// line (internal event -1000) and the restart (internal event -1001).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <filesystem>
#include <fstream>

#include "app/CommandSwitches.h"
#include "app/ScriptHandler.h"
#include "app/TorvaleApplication.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "shell/ProgramWindow.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCapture.h"

namespace fs = std::filesystem;

namespace {

// DateiWort passes over the program word and the switches and gives the first word left, or an
// empty string when none is left. The last line with words shows the order: its quoted switch is
// skipped and b.dcm is returned, not c.pdi.
TEST(CommandLine, OnlyTheProgramsSwitchWordsAreSwitchesEveryOtherWordNamesAFile)
{
    // Each line starts with a program word, "T", which is never taken for a file, so "T" alone
    // gives "". Quotes hold blanks inside one word, for a switch too: without them "b.gdt" of the
    // GDT search path would count as a file. A switch word in the middle of a path leaves the path
    // a file.
    const struct {
        const char* line;
        const char* file;
    } cases[] = {
        {"T \"/data/My Docs/exam 1.phf\" /SHOWMAXIMIZED", "/data/My Docs/exam 1.phf"},
        {"T /SEARCH:Miller /home/u/missing.phf", "/home/u/missing.phf"},  // a missing absolute path
        {"T /x:10 /showmaximized /__multi__", ""},
        {"T /UNKNOWN", "/UNKNOWN"},  // no switch of the program: a file that does not exist
        {"T /data/SEARCH:x/COMMAND:y.phf", "/data/SEARCH:x/COMMAND:y.phf"},
        {"T /Mode:GDT /gdt:/tmp/x /Client:MEDI rel/a.phd", "rel/a.phd"},
        {"T \"/GDT_SEARCH:/tmp/a b.gdt\" b.dcm c.pdi", "b.dcm"},
        {"T", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateiWort(String_class(c.line)), c.file) << c.line;

    // IstMulti accepts the lower-case word, while IstNotify below does not. For IstMulti the word
    // must also stand as a switch of its own; as a folder name in a path it gives 0.
    EXPECT_EQ(IstMulti(String_class("T /__multi__")), 1);
    EXPECT_EQ(IstMulti(String_class("T /data/__MULTI__/a.phf")), 0);
    EXPECT_EQ(IstNotify(String_class("T /__NOTIFY__")), 1);
    EXPECT_EQ(IstNotify(String_class("T /__notify__")), 0)
        << "a restart is marked only as the program marks it";

    // A restart keeps the arguments as they were, with one "/__NOTIFY__" at the end.
    EXPECT_EQ(NeustartArgumente(String_class("T /__NOTIFY__ /Search:Miller \"/d/My a.phf\" /__NOTIFY__")),
              (std::vector<std::string>{"/Search:Miller", "/d/My a.phf", "/__NOTIFY__", "/__NOTIFY__"}));
    // The program word is dropped and the mark is added even when there are no arguments to keep.
    EXPECT_EQ(NeustartArgumente(String_class("T")), std::vector<std::string>{"/__NOTIFY__"});
}

struct CommandLines : Started {
    void SetUp() override
    {
        Started::SetUp();
        ASSERT_TRUE(Start(""));
        // Must come before the two clears below, so that the notices and database calls of the
        // start are not counted as a test's own.
        Settle();  // the own command line
        testenv::Dialogs().ClearShown();
        databases.log.clear();
    }
    // Puts a program path in front, since the first word of a line is not read as an argument, and
    // runs the line as internal event -1000. The event carries only the address of the line, so
    // the string stays in scope until Settle has returned.
    void Process(const std::string& arguments)
    {
        const String_class line("/opt/velmorin/Torvale " + arguments);
        app->InternesEreignis(-1000, reinterpret_cast<intptr_t>(&line));
        Settle();
    }
    static void Settle()
    {
        // processEvents does not deliver deferred deletions when no event loop is running, so they
        // are sent explicitly, for all objects. Repeating the round handles events that a deletion
        // or a handler has posted in the one before.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A notice with a text id reads "id text"; one with id 0 is the text alone. An expected string
    // without a number therefore also checks that the notice has no id.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const DialogRequest& shown : testenv::Dialogs().Shown())
            texts.push_back(shown.textId ? std::to_string(shown.textId) + " " + shown.text : shown.text);
        return texts;
    }
};

TEST_F(CommandLines, CommandWordsRunAndEndTheLine)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    // The unknown command ends the line, so /MODE:GDT is never reached. The notice shows the word
    // in capitals, but the stored command line keeps its spelling.
    Process("/COMMAND:xyz /MODE:GDT");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Commandline Parameter unknown\n\n/COMMAND:XYZ"});
    EXPECT_EQ(Zustand().Linkmodus, "") << "a command word leaves the link alone";
    EXPECT_EQ(app->AktuelleKommandozeile, "/opt/velmorin/Torvale /COMMAND:xyz /MODE:GDT");

    Process("/Command:Msg_Close_Wnd");
    EXPECT_EQ(databases.log, std::vector<std::string>{"close all"});

    testenv::Dialogs().ClearShown();
    Process("/COMMAND: /SEARCH:Miller");  // no word: the rest of the line is processed
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(Laufmodi::Programm().Suchtext, "Miller");

    // Comes last because the main window is gone afterwards.
    Process("/COMMAND:close_app");
    EXPECT_EQ(app->StartupWindow->Listening(), 0) << "hand-overs end before the program closes";
    EXPECT_EQ(app->Hauptfenster(), nullptr) << "the main window closed";
}

TEST_F(CommandLines, SearchesLinksAndTheLastCallGoTheirWays)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40131);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // Unlike a command word, a link that fails does not end the line: the search after it still
    // runs. The quotes keep the blank in "Doe, Jo".
    Process("/MODE:nolink \"/SEARCH:Doe, Jo\"");
    EXPECT_EQ(Zustand().Linkmodus, "") << "a link that could not be set up";
    EXPECT_EQ(Laufmodi::Programm().Suchtext, "Doe, Jo");

    testenv::Dialogs().ClearShown();
    // This line holds no search, so the "Doe, Jo" of the line before must be gone. The relative
    // GDT path is named in the notice as resolved against the current folder.
    Process("/data/SEARCH:x/a \"/GDT_SEARCH:req dir/VELMMEDI.GDT\"");
    EXPECT_EQ(Laufmodi::Programm().Suchtext, "") << "a path holding a switch word is no switch";
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "The specified GDT file is missing\n\n" +
                           QDir::current().absoluteFilePath("req dir/VELMMEDI.GDT").toStdString()});

    // An argument of blanks counts as none. The notices were not cleared since the GDT line, hence
    // the look at the last one only.
    Process("\"/SEARCH:   \"");
    EXPECT_EQ(Texts().back(),
              "Velmorin was started with the commandline parameter /SEARCH but without an argument");

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // empty line is processed. Its "medi" appears in the notice as "MEDI".
    std::ofstream(System_klasse::LogVerzeichnis() + "TorvaleLastCall.dat")
        << "Torvale /MODE:ONEPAT /CLIENT:medi\n";
    testenv::Dialogs().ClearShown();
    Process("");
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::InformationTimed);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 40131);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(" MEDI"), std::string::npos);
    fs::remove(System_klasse::LogVerzeichnis() + "TorvaleLastCall.dat");
}

TEST_F(CommandLines, ARestartStartsTheProgramWithTheSameArgumentsAndCloses)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32853);
    std::vector<std::vector<std::string>> started;
    // Stands in for the real start of a process: it records the arguments and reports success.
    app->NeustartStarter = [&](const std::string&, const std::vector<std::string>& arguments,
                               const std::string&) {
        started.push_back(arguments);
        return true;
    };
    platform::SetCommandLineOverride("/opt/velmorin/Torvale /__NOTIFY__ /Search:Miller");
    // A refused close cancels the restart: nothing is started and the main window stays.
    databases.mayClose = 0;  // a document that does not close
    app->InternesEreignis(-1001, 0);
    EXPECT_TRUE(started.empty());
    ASSERT_NE(app->Hauptfenster(), nullptr);

    databases.mayClose = 1;
    app->InternesEreignis(-1001, 0);
    ASSERT_EQ(started.size(), 1u);
    // The mark at the front of the command line is not passed on; the new process gets a single
    // one, at the end.
    EXPECT_EQ(started[0], (std::vector<std::string>{"/Search:Miller", "/__NOTIFY__"}));
    EXPECT_EQ(app->StartupWindow->Listening(), 0);
    // The window is checked only after pending events and deferred deletions have run.
    Settle();
    EXPECT_EQ(app->Hauptfenster(), nullptr);
}

// The standard database of the exchange folder opens when no database is open; one that does
// not open is named in a warning and nothing more of the line runs.
TEST_F(WithDatabases, TheStandardDatabaseOpensWhenNoneIsOpen)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    ASSERT_TRUE(Start(""));
    Frames();  // the own command line
    const std::string folder = testenv::FreshDir("standard");
    const std::string demo = DemoCopy(folder, "Praxis");
    const std::string file = System_klasse::ExchangeVerzeichnis() + "TorvaleStandardDatabase.txt";
    std::ofstream(file) << demo << "\n";
    testenv::Dialogs().ClearShown();
    const String_class line("Torvale");
    app->InternesEreignis(-1000, reinterpret_cast<intptr_t>(&line));
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Zustand().Standarddatenbank, demo);
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::InformationTimed);
    // rfind with position 0 tests for a prefix, leaving the rest of the text open.
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text.rfind("Opening the standard database\n\n", 0), 0u);

    // The standard database is tried only while none is open, so the first one has to close before
    // the failing case.
    Frames()[0]->close();
    ASSERT_TRUE(Frames().empty());
    // 9 characters of "/nowhere/", 36 of "x" and 4 of ".phf" make 49. The opening notice keeps the
    // first 40, thus 31 of the "x", and adds four dots; the failure warning names the path in
    // full.
    const std::string missing = "/nowhere/" + std::string(36, 'x') + ".phf";  // 46 characters
    std::ofstream(file) << missing << "\n";
    testenv::Dialogs().ClearShown();
    const String_class search("Torvale /SEARCH:Miller");
    app->InternesEreignis(-1000, reinterpret_cast<intptr_t>(&search));
    const auto& shown = testenv::Dialogs().Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].text.find("\n\n" + missing.substr(0, 40) + "....\n\n"), std::string::npos);
    EXPECT_EQ(shown[1].textId, 55064) << "the file does not exist";
    EXPECT_EQ(shown[2].text, "Failed opening the standard database\n\n" + missing +
                                 "\n\nCheck the definition in the file  \"TorvaleStandardDatabase.txt\"");
    EXPECT_EQ(Zustand().Standarddatenbank, "");
    EXPECT_EQ(Laufmodi::Programm().Suchtext, "") << "the line ended before the search";
    fs::remove(file);
}

}  // namespace

namespace {

TEST_F(CommandLines, TheChangePageSwitchStoresTheLineInCodePage850)
{
    // The same letter, u with diaeresis, is FC in Windows-1252 and 81 in code page 850. The search
    // text holds 81 as well, so the line is converted before its search switch is read.
    Process("/CHANGEPAGE /SEARCH:M\xFCller");
    EXPECT_EQ(app->AktuelleKommandozeile, "/opt/velmorin/Torvale /CHANGEPAGE /SEARCH:M\x81ller");
    EXPECT_EQ(Laufmodi::Programm().Suchtext, "M\x81ller");
}

// The raw-data view opens a "Dummy" database of the data folder read-only and minimised; at the
// end the pair this process made goes.
TEST_F(WithDatabases, TheRawDataViewOpensADummyDatabaseThatGoesAtTheEnd)
{
    ASSERT_TRUE(Start("/SHOWRAWDATA"));
    const std::string dummy = System_klasse::DokumenteVerzeichnis() + "Dummy.phf";
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->Datenbank()->Datenbankpfad, dummy);
    EXPECT_TRUE(frames[0]->isMinimized());
    EXPECT_EQ(Laufmodi::Programm().Rohdaten, 1);
    EXPECT_EQ(Laufmodi::Programm().NurLesen, 1);
    EXPECT_TRUE(fs::exists(dummy));
    // The files are checked only after the application has ended and been destroyed, as the pair
    // stays on disk while it runs.
    app->ExitInstance();
    app.reset();
    EXPECT_FALSE(fs::exists(dummy));
    EXPECT_FALSE(fs::exists(System_klasse::DokumenteVerzeichnis() + "Dummy.phd"));
    // These modes are reached through static accessors and outlive the application object, so they
    // are set back by hand; otherwise later tests in the same process would begin read-only.
    Laufmodi::Programm().Rohdaten = 0;
    Laufmodi::Programm().NurLesen = 0;
    Zustand().NurLesenModus = 0;
}

}  // namespace
