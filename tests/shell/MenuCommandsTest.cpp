// Menu commands that need no database: the first-start questions and what each answer sets in
// the options record, the system information, the display and view commands' events, and the
// link mode's refusal of a standard database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>

#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/DialogScript.h"
#include "ui/ResourceManager.h"

namespace {

struct Commands : ShellWindow {
    void SetUp() override
    {
        ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
        ShellWindow::SetUp();
        std::filesystem::remove(options->MarkerPfad().c_str());
    }
    void TearDown() override
    {
        std::filesystem::remove(options->MarkerPfad().c_str());
        ShellWindow::TearDown();
        ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
        resources.FreeLanguageLibrary(1);
    }
    std::vector<int> ShownIds()
    {
        std::vector<int> ids;
        for (const DialogRequest& shown : testenv::Dialogs().Shown())
            ids.push_back(shown.textId);
        return ids;
    }

    ResourceManager_klasse resources;
};

}  // namespace

TEST_F(Commands, EachWayThroughTheFirstStartQuestionsSetsTheRecordAsAnswered)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40018);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const struct {
        const char* what;
        std::vector<int> answers;  // to the questions: 6 yes, 7 no, 2 cancel (a notice takes none)
        int viewing;               // -1: left as it was (1)
        int importShown;           // record 2276; -1: left (1)
        bool portsReset;
        bool userSpecific;
        int lastText;  // the text the questions end with (a question's id for cancel)
    } cases[] = {
        {"cancel at once", {2}, -1, -1, false, false, 701},
        {"no perimeter here", {7, 7}, 0, -1, false, false, 711},
        {"viewing only, per user", {6, 6, 6}, 1, 1, true, true, 708},
        {"receiving", {7, 6, 7, 6}, 0, 0, false, false, 709},
        {"neither", {7, 6, 7, 7}, -1, -1, false, false, 710},
    };
    for (const auto& c : cases) {
        options->Standardwerte();
        options->Daten.SetConfiguredDevice(5, 14);
        options->Daten.SetViewingMode(1);
        options->Setzen();
        ProgrammFenster_klasse::AnsichtsmodusSetzen(1);
        std::filesystem::remove(options->MarkerPfad().c_str());
        testenv::Dialogs().ClearShown();
        for (int answer : c.answers)
            testenv::Dialogs().Answer(answer);
        hooks.log.clear();
        Menu_klasse menu;
        menu.HilfeHandler(40028);
        EXPECT_EQ(testenv::Dialogs().Pending(), 0u) << c.what;
        // Leaving the viewing mode opens the databases again, writable.
        EXPECT_EQ(hooks.log,
                  c.viewing == 0 ? std::vector<std::string>{"reopen 0"} : std::vector<std::string>{})
            << c.what;
        const OptionsRecord stored = Stored();
        EXPECT_EQ(stored.StartCommandFlag(), 0) << c.what;
        EXPECT_EQ(stored.ViewingMode(), c.viewing < 0 ? 1 : c.viewing) << c.what;
        EXPECT_EQ(Laufmodi::Programm().NurLesen, c.viewing < 0 ? 1 : c.viewing) << c.what;
        EXPECT_EQ(stored.ImportWithoutShowing(), c.importShown < 0 ? 1 : c.importShown) << c.what;
        EXPECT_EQ(stored.ConfiguredDevice(5), c.portsReset ? 4 : 14) << c.what;
        EXPECT_EQ(platform::Exists(options->MarkerPfad()), c.userSpecific) << c.what;
        // The first notice is the window's return to its first place.
        ASSERT_FALSE(testenv::Dialogs().Shown().empty());
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 40018) << c.what;
        String_class last;
        last.LoadText(c.lastText);
        ASSERT_FALSE(last.empty());
        EXPECT_NE(testenv::Dialogs().Shown().back().text.find(last), std::string::npos) << c.what;
    }
}

TEST_F(Commands, TheSystemInformationNamesTheFoldersAndTheParameterOnlyWhenThereIsOne)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    Laufmodi::Programm().Kommandozeile = "";
    Menu_klasse menu;
    menu.HilfeHandler(40026);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const std::string text = testenv::Dialogs().Shown()[0].text;
    EXPECT_EQ(text.rfind("PC:  " + System_klasse::Computername() + "    USER:  ", 0), 0u);
    EXPECT_NE(text.find("\n\nCommand Line (CP-850):  "), std::string::npos);
    EXPECT_EQ(text.find("\n\nParameter:"), std::string::npos);
    EXPECT_NE(text.find("\n\nExchange directory:   " + System_klasse::ExchangeVerzeichnis()),
              std::string::npos);
    EXPECT_NE(text.find("\n\nLog file directory:   " + System_klasse::LogVerzeichnis()), std::string::npos);

    testenv::Dialogs().ClearShown();
    Laufmodi::Programm().Kommandozeile = "/NAME:Test";
    menu.HilfeHandler(40026);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("\n\nParameter:  /NAME:Test"), std::string::npos);
    Laufmodi::Programm().Kommandozeile = "";
}

TEST_F(Commands, TheLinkModeHasNoStandardDatabaseAndTheUpdateCommandOnlyInforms)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 61068);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    hooks.link = 1;
    Menu_klasse menu;
    menu.Befehl(40035);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, "No standard database with LinkMode");
    EXPECT_FALSE(platform::Exists(System_klasse::ExchangeVerzeichnis() + "TorvaleStandardDatabase.txt"));

    testenv::Dialogs().ClearShown();
    menu.Befehl(40024);
    // Without a downloader: one notice that updates come with the system's packages (no
    // missing-file path), and the program goes on.
    EXPECT_EQ(ShownIds(), (std::vector<int>{61068}));
    EXPECT_TRUE(System_klasse::WartendesSetup.empty());
}

TEST_F(Commands, TheDisplayAndViewCommandsPostTheirInternalEvents)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 61501);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 40018);
    const struct {
        int command;
        int code;
        intptr_t value;
    } cases[] = {
        {32835, -1015, 0}, {32836, -1016, 0}, {32837, -1017, 0}, {40010, -1009, 0}, {40011, -1018, 0},
        {40016, -1008, 0}, {40017, -1009, 0}, {32844, -1005, 0}, {40020, -1019, 0},
    };
    Menu_klasse menu;
    for (const auto& c : cases) {
        hooks.internal.clear();
        testenv::Dialogs().ClearShown();
        menu.Befehl(c.command);
        QCoreApplication::processEvents();
        EXPECT_EQ(hooks.internal, (std::vector<std::pair<int, intptr_t>>{{c.code, c.value}})) << c.command;
    }
    // 40017 first says that the window goes back to its first place.
    EXPECT_EQ(ShownIds(), std::vector<int>{});
    // The series directions turn a series shown (see the display menu's tests); with no series
    // and no test list they say why nothing comes.
    for (int command : {32833, 32834}) {
        hooks.internal.clear();
        testenv::Dialogs().ClearShown();
        menu.Befehl(command);
        QCoreApplication::processEvents();
        EXPECT_TRUE(hooks.internal.empty()) << command;
        EXPECT_EQ(ShownIds(), std::vector<int>{61501}) << command;
    }
    testenv::Dialogs().ClearShown();
    menu.Befehl(40017);
    EXPECT_EQ(ShownIds(), std::vector<int>{40018});
}
