// The main window's own tool-bar buttons: the perimeter and agent buttons follow the bindings,
// a perimeter button explains its device, offers its help page and copies its sample exam, and
// the waiting-exams button says why nothing is filed in viewing mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/Options.h"
#include "core/System.h"
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/DialogScript.h"
#include "ui/ResourceManager.h"
#include "ui/WindowText.h"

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
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 608);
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
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 4247);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 40124);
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

TEST_F(Buttons, EveryButtonShowsItsToolTipAndItsStatusText)
{
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
    window->ToolbarInitialisieren();
    ToolBar_class* bar = window->Toolbar();
    window->show();
    QCoreApplication::processEvents();
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        const int id = action->data().toInt();
        if (!id)
            continue;
        ++buttons;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << id;
        const String_class text = Text(id);
        const std::size_t lineBreak = text.find('\n');
        ASSERT_NE(lineBreak, std::string::npos) << id;
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(button, &help);
        EXPECT_EQ(QToolTip::text(), WindowText(text.substr(lineBreak + 1))) << id;
        // Hovering shows the first line in the status bar's message pane, which fills the bar.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(window->Statusleiste()->Pane(0)->text(), WindowText(text.substr(0, lineBreak))) << id;
    }
    EXPECT_EQ(buttons, 28);
    QToolTip::hideText();
    resources.FreeLanguageLibrary(1);
}

// The main tool bar in both languages with the tool tip of its open button and the status text
// below it, at the dialog font. Checked by eye: every button has its picture, the tip "Open" /
// "Öffnen" stands beside the open button, the message pane shows the command's first line
// across the bar.
TEST_F(Buttons, TheToolBarWithATipAndTheStatusTextInBothLanguages)
{
    const QFont alt = QApplication::font();
    QApplication::setFont(goldenbild::DialogFont());
    for (const auto& [language, name] : {std::pair{uint16_t{9}, "en"}, {uint16_t{1031}, "de"}}) {
        ResourceManager_klasse resources;
        ASSERT_EQ(resources.LoadLanguageLibrary(language, "", 0), 1);
        // A window of the bundle's pictures.
        std::unique_ptr<ProgrammFenster_klasse> fenster = std::make_unique<ProgrammFenster_klasse>();
        ProgrammFenster_klasse* window = fenster.get();
        window->ToolbarInitialisieren();
        window->resize(1100, 300);
        window->show();
        QCoreApplication::processEvents();
        ToolBar_class* bar = window->Toolbar();
        QWidget* button = bar->widgetForAction(bar->actions().at(bar->CommandToIndex(57601)));
        ASSERT_NE(button, nullptr);
        QHelpEvent help(QEvent::ToolTip, QPoint(8, 8), button->mapToGlobal(QPoint(8, 8)));
        QApplication::sendEvent(button, &help);
        QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), button->mapToGlobal(QPointF(8, 8)));
        QApplication::sendEvent(button, &enter);
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible())
                tip = top;
        ASSERT_NE(tip, nullptr);
        const QImage barImage = bar->grab().toImage();
        const QImage tipImage = tip->grab().toImage();
        const QImage statusImage = window->Statusleiste()->grab().toImage();
        // The bar, the tip below the button as the desktop places it, the status bar at the foot.
        const QPoint tipAt(button->mapTo(bar, QPoint(0, 0)).x() + 8, barImage.height() + 2);
        QImage picture(std::max(barImage.width(), statusImage.width()),
                       barImage.height() + tipImage.height() + 12 + statusImage.height(),
                       QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawImage(0, 0, barImage);
        painter.drawImage(tipAt, tipImage);
        painter.drawImage(0, picture.height() - statusImage.height(), statusImage);
        painter.end();
        goldenbild::Check(VELMORIN_SHELL_GOLDEN, std::string("toolbar-tip-") + name, picture);
        QToolTip::hideText();
        fenster.reset();
        resources.FreeLanguageLibrary(1);
    }
    QApplication::setFont(alt);
}
