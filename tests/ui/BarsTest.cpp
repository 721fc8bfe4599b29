/*
 * Drives a tool bar and a status bar with synthesized mouse and help events and checks the tips,
 * button states, status text and click calls that come back. Where the mouse is involved, the
 * window is shown first, because the events are aimed at the laid-out geometry of buttons and
 * panes. Clicks stands in for the owner's handler and notes the bar's PressedIndex during the
 * call. The tool bar's handler runs only once the event loop turns, so those tests call
 * processEvents before they count; the status bar's has already run when the simulated click
 * returns.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <string>

#include "ui/Bars.h"
#include "ui/LanguageTexts.h"

namespace {
// Copies PressedIndex inside the call, since it is back at -1 once the click has been dealt with
// and a test could not read it afterwards.
struct Clicks {
    int calls = 0;
    std::vector<int> pressed;
    int OnToolBar(void* sender)
    {
        ++calls;
        pressed.push_back(static_cast<ToolBar_class*>(sender)->PressedIndex);
        return 1;
    }
    int OnStatusBar(void* sender)
    {
        ++calls;
        pressed.push_back(static_cast<StatusBar_class*>(sender)->PressedIndex);
        return 1;
    }
};

// Buttons 100, separator, 101.
struct ToolBarWindow {
    // Must stay declared before `bar`, whose initializer hands this window to the tool bar as its
    // parent; the window then deletes the bar.
    QMainWindow window;
    ToolBar_class* bar = new ToolBar_class(&window);
    ToolBarWindow()
    {
        bar->AddButton(100, QIcon(), "Open");
        // Id 0 makes a separator, which takes an index of its own: "Open" is 0, the separator 1,
        // "Save" 2.
        bar->AddButton(0);
        bar->AddButton(101, QIcon(), "Save");
        bar->actions()[0]->setToolTip(QStringLiteral("usual tip"));
        window.addToolBar(bar);
        window.resize(300, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* Button(int index) const { return bar->widgetForAction(bar->actions()[index]); }
    // A point of button `to` in the coordinates of button `from`.
    QPoint Over(int from, int to) const
    {
        // Button geometry is in the bar's coordinates, so the centre of `to` is mapped from there
        // into `from`. The result lies outside `from` when the two differ, which is what a release
        // after dragging off a button looks like.
        return Button(from)->mapFrom(bar, Button(to)->geometry().center());
    }
};
}  // namespace

TEST(BarsTest, ButtonInfoKeepsTipsAndAbbreviatesLongOnes)
{
    ToolBar_class bar;
    const std::string head(35, 'a');
    const std::string tail(35, 'z');
    struct Case {
        std::string text;
        std::string stored;
    };
    // The limit lies between 79 and 80 characters: 35+15+35 = 85 and 35+10+35 = 80 are cut to the
    // first 35, " ... " and the last 35 (75 in all), while 79 stay whole. Each pass overwrites the
    // entry of id 7, so the 79-character text is the one left for the checks below.
    for (const Case& c : {Case{head + std::string(15, 'm') + tail, head + " ... " + tail},
                          Case{head + std::string(10, 'm') + tail, head + " ... " + tail},
                          Case{std::string(79, 'q'), std::string(79, 'q')}}) {
        SCOPED_TRACE(c.text.size());
        bar.SetButtonInfo(7, c.text.c_str());
        EXPECT_EQ(bar.ToolTipText(7), c.stored);
    }
    EXPECT_EQ(bar.ToolTipText(7).size(), 79u);

    // An empty text for an id without entry stores nothing; no text removes the entry.
    EXPECT_EQ(bar.SetButtonInfo(8, ""), "");
    EXPECT_EQ(bar.ButtonInfoCount(), 1);
    // SetButtonInfo returns the text that stood before the call, so the first removal gives back
    // the old tip and a second one gives "".
    EXPECT_EQ(bar.SetButtonInfo(7, nullptr), std::string(79, 'q'));
    EXPECT_EQ(bar.ButtonInfoCount(), 0);
    EXPECT_EQ(bar.SetButtonInfo(7, nullptr), "");

    // An empty text for an id with an entry replaces it: the bar then leaves the tip alone.
    bar.SetButtonInfo(9, "Nine");
    EXPECT_EQ(bar.SetButtonInfo(9, ""), "Nine");
    // ToolTipText reads "" both for an empty entry and for an id without one; only the count shows
    // that id 9 still has its entry.
    EXPECT_EQ(bar.ButtonInfoCount(), 1);
    EXPECT_EQ(bar.ToolTipText(9), "");
    EXPECT_EQ(bar.ToolTipText(70000), "");
}

TEST(BarsTest, TooltipComesFromTheTableTheActionOrTheCommandText)
{
    ToolBarWindow w;
    w.bar->SetButtonInfo(100, "Open a file");
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w.Button(0)->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers at once, so the tip can be read without waiting for a hover delay.
    QApplication::sendEvent(w.Button(0), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Open a file"));

    w.bar->SetButtonInfo(100, nullptr);
    QApplication::sendEvent(w.Button(0), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("usual tip"));

    // Id 100 lost its table entry above and 101 was given none, so with tips enabled the command
    // text answers: the part after the line break, "Open" for 100.
    SetLanguageTexts({{100, "Opens a file\nOpen"}, {101, "\nSave"}});
    w.bar->EnableToolTips(1);
    EXPECT_EQ(w.bar->ToolTipText(100), "Open");
    EXPECT_EQ(w.bar->ToolTipText(101), "\nSave");  // a break at the start is kept
    // The texts and the shown tip outlive this window, so both are cleared for the next test.
    SetLanguageTexts({});
    QToolTip::hideText();
}

TEST(BarsTest, ToolBarClickNeedsPressAndReleaseOnTheSameButton)
{
    ToolBarWindow w;
    Clicks clicks;
    w.bar->SetClickHandler(HandlerLink_class(&clicks, &Clicks::OnToolBar));

    // The handler runs on the next turn of the event loop, never inside Qt's handling of the
    // click, and sees the button that was clicked.
    QTest::mouseClick(w.Button(0), Qt::LeftButton);
    EXPECT_EQ(clicks.calls, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(clicks.calls, 1);
    EXPECT_EQ(clicks.pressed[0], 0);
    EXPECT_EQ(w.bar->PressedIndex, -1);
    // The right button counts as a click too.
    QTest::mouseClick(w.Button(2), Qt::RightButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(clicks.calls, 2);
    EXPECT_EQ(clicks.pressed[1], 2);

    QTest::mousePress(w.Button(0), Qt::LeftButton);
    // The release goes to the button that was pressed, as Qt's mouse grab does it, but at a
    // position over button 2.
    QTest::mouseRelease(w.Button(0), Qt::LeftButton, Qt::NoModifier, w.Over(0, 2));
    // Without this turn of the event loop an unchanged count would prove nothing, as a call could
    // still be waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.calls, 2);
    QTest::mouseClick(w.Button(1), Qt::LeftButton);  // the separator
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.calls, 2);
    EXPECT_EQ(w.bar->PressedIndex, -1);
}

TEST(BarsTest, ButtonStatesAreTheOwnersToSet)
{
    ToolBar_class bar;
    bar.AddButton(100);
    bar.AddButton(0);
    bar.AddButton(101);
    EXPECT_EQ(bar.HasButton(101), 1);
    EXPECT_EQ(bar.HasButton(102), 0);
    EXPECT_EQ(bar.CommandToIndex(101), 2);
    EXPECT_EQ(bar.GetItemID(1), 0);
    EXPECT_EQ(bar.SetButtonState(101, ToolBar_class::kEnabled | ToolBar_class::kChecked), 1);
    EXPECT_EQ(bar.GetButtonState(101), ToolBar_class::kEnabled | ToolBar_class::kChecked);
    EXPECT_EQ(bar.SetButtonState(100, 0), 1);
    EXPECT_FALSE(bar.actions()[0]->isEnabled());
    // State 0 is a known button that is disabled and unchecked; an unknown id gives -1 instead,
    // and setting its state returns 0.
    EXPECT_EQ(bar.GetButtonState(100), 0);
    EXPECT_EQ(bar.SetButtonState(102, ToolBar_class::kEnabled), 0);
    EXPECT_EQ(bar.GetButtonState(102), -1);
}

TEST(BarsTest, StatusBarPaneClicks)
{
    QMainWindow window;
    auto* bar = new StatusBar_class(&window);
    window.setStatusBar(bar);
    bar->AddPane(0, 1, "Ready");
    bar->AddPane(201, 0, "CAPS");
    bar->AddPane(202, 0, "NUM");
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Clicks clicks;
    bar->SetClickHandler(HandlerLink_class(&clicks, &Clicks::OnStatusBar));
    // Pane centres serve as positions on the bar, because the events below are sent to the bar
    // itself and not to the pane's label.
    const auto centre = [&](int pane) { return bar->Pane(pane)->geometry().center(); };

    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centre(1));
    ASSERT_EQ(clicks.calls, 1);
    EXPECT_EQ(clicks.pressed[0], 1);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, centre(1));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, centre(2));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centre(0));  // the message pane
    EXPECT_EQ(clicks.calls, 1);
    QTest::mouseClick(bar, Qt::MiddleButton, Qt::NoModifier, centre(2));
    EXPECT_EQ(clicks.calls, 2);
    EXPECT_EQ(bar->PressedIndex, -1);
}

// A button's status text ends when the mouse leaves it and when its command runs: a command
// that opens a dialog takes the mouse away before the button sees it leave. Greyed buttons
// show their text on hover as well and must not keep it either.
TEST(BarsTest, StatusTextEndsOnLeaveAndWhenTheCommandRuns)
{
    ToolBarWindow w;
    auto* central = new QWidget;
    w.window.setCentralWidget(central);
    auto* status = new StatusBar_class(&w.window);
    w.window.setStatusBar(status);
    QLabel* pane = status->AddPane(0, 1, "Ready");
    w.bar->actions()[0]->setStatusTip(QStringLiteral("Exports the database as CSV"));
    w.bar->actions()[2]->setStatusTip(QStringLiteral("Saves"));
    // Greys "Save" (index 2), so the cases below cover an enabled and a greyed button, each once
    // left and once clicked.
    w.bar->SetButtonState(101, 0);
    Clicks clicks;
    w.bar->SetClickHandler(HandlerLink_class(&clicks, &Clicks::OnToolBar));
    // Lets the layout settle after the central widget and status bar joined a window already
    // shown; the mouse positions depend on it.
    QCoreApplication::processEvents();

    const struct {
        int index;
        const char* tip;
        bool click;
    } cases[] = {
        {0, "Exports the database as CSV", false},
        {0, "Exports the database as CSV", true},
        {2, "Saves", false},
        {2, "Saves", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.index << (c.click ? " clicked" : " left"));
        QWidget* button = w.Button(c.index);
        // After a click case the mouse still stands on a button, so each case starts from the
        // central widget to make the next move a real entry.
        QTest::mouseMove(central, central->rect().center());
        QTest::mouseMove(button, button->rect().center());
        EXPECT_EQ(pane->text().toStdString(), c.tip);
        if (c.click) {
            // The command's dialog holds the mouse: no leave reaches the button.
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            EXPECT_EQ(pane->text().toStdString(), "Ready");
        } else {
            QTest::mouseMove(central, central->rect().center());
            EXPECT_EQ(pane->text().toStdString(), "Ready");
        }
    }
}
