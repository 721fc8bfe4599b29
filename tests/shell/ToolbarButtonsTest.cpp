// The main window's own tool-bar buttons: the perimeter and agent buttons follow the bindings,
// a perimeter button explains its device, offers its help page and copies its sample exam, and
// the waiting-exams button says why nothing is filed in viewing mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/DialogScript.h"

namespace {

struct Buttons : ShellWindow {
    void SetUp() override
    {
        ShellWindow::SetUp();
        Laufmodi::Programm().NurLesen = 0;
        window->ToolbarInitialisieren();
    }
    void TearDown() override
    {
        ShellWindow::TearDown();
        Laufmodi::Programm().NurLesen = 0;
    }
    // A click on the button of the command id, as the tool bar reports it.
    void Click(int id)
    {
        ToolBar_class* bar = window->Toolbar();
        bar->PressedIndex = bar->CommandToIndex(id);
        window->ToolbarKlick(bar);
    }
    bool Enabled(int id) { return (window->Toolbar()->GetButtonState(id) & ToolBar_class::kEnabled) != 0; }
};

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

}  // namespace

TEST_F(Buttons, ThePerimeterAndAgentButtonsFollowTheBindings)
{
    hooks.receivers.bound[2] = 2;
    hooks.receivers.bound[5] = 14;
    window->UpdateToolbar();
    for (int port = 1; port <= 6; ++port)
        EXPECT_EQ(Enabled(40110 + port), port == 2 || port == 5) << port;
    EXPECT_FALSE(Enabled(40117));
    hooks.receivers.bound.clear();
    hooks.receivers.agent = 1;
    window->UpdateToolbar();
    EXPECT_FALSE(Enabled(40112));
    EXPECT_TRUE(Enabled(40117));
}

TEST_F(Buttons, APerimeterButtonExplainsItsDeviceAndCopiesItsSample)
{
    options->Daten.SetConfiguredDevice(2, 2);
    options->Daten.SetConfiguredDevice(5, 14);
    options->Daten.SetConfiguredDevice(6, 12);
    hooks.receivers.bound = {{2, 2}, {5, 14}, {6, 12}};
    window->UpdateToolbar();
    const String_class copy = options->AustauschVerzeichnis() + "_TestData123.oc1";
    std::filesystem::remove(copy.c_str());

    // Help and sample: the text names the port and the device; SIMULATION copies the sample of
    // the program folder into the exchange folder.
    testenv::Dialogs().Answer(12);  // SIMULATION
    Click(40112);
    String_class expected = Text(40101);
    expected.Replace(
        "%1", "\n\n" + String_class(std::string(19, ' ')) + String_class::DeviceDisplayName(2) + "\n", 1, 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, "COM2 " + expected);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].buttons.size(), 3u);
    EXPECT_TRUE(platform::Exists(copy));
    std::filesystem::remove(copy.c_str());

    // A device whose sample the program folder lacks: a warning naming the missing file.
    options->Daten.SetConfiguredDevice(1, 9);
    hooks.receivers.bound[1] = 9;
    window->UpdateToolbar();
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(12);
    Click(40111);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_EQ(testenv::Dialogs().Shown()[1].textId, 608);
    EXPECT_NE(testenv::Dialogs().Shown()[1].text.find(System_klasse::ApplikationVerzeichnis() +
                                                      "TestdataOcto500.oc5"),
              std::string::npos);

    // Viewing mode: help only; device 12: help only; device 14: the name only.
    const struct {
        int button;
        int viewing;
        int text;
        std::size_t buttons;
    } cases[] = {{40112, 1, 40102, 2}, {40116, 0, 40102, 2}, {40115, 0, 40103, 1}};
    for (const auto& c : cases) {
        Laufmodi::Programm().NurLesen = c.viewing;
        testenv::Dialogs().ClearShown();
        if (c.buttons > 1)  // a choice; the name alone is a notice
            testenv::Dialogs().Answer(11);
        Click(c.button);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u) << c.button;
        String_class first = Text(c.text);
        first = first.substr(0, first.find("%1"));
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(first), std::string::npos) << c.button;
        EXPECT_EQ(testenv::Dialogs().Shown()[0].buttons.size(), c.buttons) << c.button;
    }
}

TEST_F(Buttons, AGreyedButtonDoesNothingAndTheWaitingButtonExplainsViewingMode)
{
    window->UpdateToolbar();
    Click(40112);  // no device: greyed
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    Laufmodi::Programm().NurLesen = 1;
    window->Toolbar()->SetButtonState(40123, ToolBar_class::kEnabled);
    Click(40123);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 40124);
    EXPECT_EQ(testenv::Dialogs().Shown()[1].textId, 4247);
}
