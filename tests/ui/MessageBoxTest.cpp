/*
 * Checks the message box that shows a text for some seconds, and the notice box that the layers
 * below the user interface get from NoticeService_class. The fixture fixes the local time at
 * 10:00:00, and a test lets time pass by setting another second. Two clocks are at work: the time
 * a box has been up is reckoned from the fixed local time, while its timer and the sleep in Hide
 * run in real time, which the tests measure with the steady clock.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <memory>

#include "core/NoticeService.h"
#include "platform/Clock.h"
#include "tests/ui/DialogDriver.h"
#include "ui/Application.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageBox.h"

namespace {
using SteadyClock = std::chrono::steady_clock;

platform::LocalDateTime At(int second)
{
    platform::LocalDateTime when;
    when.year = 2026;
    when.month = 3;
    when.day = 14;
    when.hour = 10;
    when.minute = 0;
    when.second = second;
    return when;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetFixedLocalTime(At(0)); }
    void TearDown() override { platform::ClearFixedLocalTime(); }
};
}  // namespace

// CheckIdleTimeout returns 1 while the box stays and 0 once it has hidden it. Show(25) is cut to
// 20, so after 19 seconds the box is still up and after exactly 20 it goes.
TEST_F(MessageBoxTest, ShowIsCappedAtTwentySeconds)
{
    MessageBox_class box(nullptr, 1);
    ASSERT_NE(box.Window(), nullptr);
    box.SetText("Lese Daten");
    box.Show(25);
    EXPECT_EQ(box.DisplaySeconds(), 20);
    EXPECT_TRUE(box.Window()->isVisible());

    platform::SetFixedLocalTime(At(19));
    EXPECT_EQ(box.CheckIdleTimeout(nullptr), 1);
    EXPECT_TRUE(box.Window()->isVisible());
    platform::SetFixedLocalTime(At(20));
    EXPECT_EQ(box.CheckIdleTimeout(nullptr), 0);
    EXPECT_FALSE(box.Window()->isVisible());
}

// CheckIdleTimeout is not called here: the box's own timer has to hide it while WaitFor runs the
// event loop. At(30) puts 30 seconds behind the three boxes, but 0 and negative seconds mean no
// limit, so just the first one goes.
TEST_F(MessageBoxTest, TheTimerHidesTheBoxOnlyWithSecondsGiven)
{
    MessageBox_class timed(nullptr, 1);
    MessageBox_class standing(nullptr, 1);
    MessageBox_class negative(nullptr, 1);
    timed.Show(1);
    standing.Show(0);
    negative.Show(-4);
    EXPECT_EQ(negative.DisplaySeconds(), -4);
    platform::SetFixedLocalTime(At(30));
    EXPECT_TRUE(testui::DialogDriver::WaitFor([&] { return !timed.Window()->isVisible(); }, 3000));
    testui::DialogDriver::WaitFor([] { return false; }, 1200);  // a tick more for the others
    EXPECT_TRUE(standing.Window()->isVisible());
    EXPECT_TRUE(negative.Window()->isVisible());
}

TEST_F(MessageBoxTest, HideKeepsTheBoxForTheRestOfTheMinimumTime)
{
    MessageBox_class box(nullptr, 1);
    box.Show(0);
    platform::SetFixedLocalTime(At(1));  // one calendar second passed since Show
    auto start = SteadyClock::now();
    // Hide(2) asks for two seconds on screen. The fixed clock says one has passed, so it sleeps 2
    // - 1 = 1 real second; the bounds leave room for timer slack but rule out a full two.
    box.Hide(2);
    const auto slept =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
    EXPECT_GE(slept, 950);
    EXPECT_LT(slept, 1900);
    EXPECT_FALSE(box.Window()->isVisible());

    box.Show(0);
    start = SteadyClock::now();
    box.Hide(0);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count(), 500);
    EXPECT_FALSE(box.Window()->isVisible());
}

// A clock set back while a box is up (by hand, or by the time service) counts as no time passed:
// the timer hides the box after its seconds counted from then, and Hide does not sleep for the
// time the clock went back.
TEST_F(MessageBoxTest, AClockSetBackNeitherKeepsTheBoxUpNorHoldsHide)
{
    const auto anHourEarlier = [](int second) {
        platform::LocalDateTime when = At(second);
        when.hour -= 1;
        return when;
    };
    MessageBox_class box(nullptr, 1);
    box.Show(5);
    platform::SetFixedLocalTime(anHourEarlier(0));
    // The clock now reads 09:00:00, an hour before Show. This check restarts the count from here
    // instead of hiding the box, so 09:00:05 is 5 seconds on and ends it.
    EXPECT_EQ(box.CheckIdleTimeout(nullptr), 1);
    platform::SetFixedLocalTime(anHourEarlier(5));
    EXPECT_EQ(box.CheckIdleTimeout(nullptr), 0);
    EXPECT_FALSE(box.Window()->isVisible());

    // Show at 10:00:03 and Hide at 10:00:00 make the elapsed time -3. Used as it is, that would
    // make Hide(0) sleep 0 - (-3) = 3 seconds.
    platform::SetFixedLocalTime(At(3));
    box.Show(0);
    platform::SetFixedLocalTime(At(0));
    const auto start = SteadyClock::now();
    box.Hide(0);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count(), 500);
    EXPECT_FALSE(box.Window()->isVisible());
}

TEST_F(MessageBoxTest, TextAndCaption)
{
    SetLanguageTexts({{700, "Datei wird gelesen."}});
    MessageBox_class box(nullptr, 1);
    EXPECT_EQ(box.Caption, "Velmorin");
    box.SetIcon(32515);
    EXPECT_EQ(box.SetIcon(4711), 0);
    box.SetText("Bitte warten");
    EXPECT_EQ(box.IconId(), 32516);
    box.Show(0);
    // After SetText the title is empty although Caption is set. SetTextId below takes its text
    // from the language table and brings Caption into the title.
    EXPECT_EQ(box.Window()->windowTitle(), "");
    EXPECT_EQ(box.Window()->findChild<QLabel*>("messageText")->text(), "Bitte warten");

    box.SetTextId(700);
    box.Show(0);
    EXPECT_EQ(box.Window()->windowTitle(), "Velmorin");
    EXPECT_EQ(box.Window()->findChild<QLabel*>("messageText")->text(), "Datei wird gelesen.");
    box.Hide(0);
}

TEST_F(MessageBoxTest, PositionOverAWindowAndLiftedAboveTheDesktopBottom)
{
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    MessageBox_class box(nullptr, 1);
    const QSize size = box.Window()->frameGeometry().size();

    box.PositionOverWindow(nullptr);
    EXPECT_EQ(box.Window()->frameGeometry().topLeft(),
              QPoint(desktop.left() + desktop.width() / 2 - size.width() / 2,
                     desktop.top() + desktop.height() / 3));
    EXPECT_TRUE(box.Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QWidget high;
    high.setGeometry(100, 60, 300, 90);
    box.PositionOverWindow(&high);
    const QRect reference = high.frameGeometry();
    EXPECT_EQ(box.Window()->frameGeometry().topLeft(),
              QPoint(reference.left() + reference.width() / 2 - size.width() / 2,
                     reference.top() + reference.height() / 3));

    QWidget low;
    // A third of the height 200 is 66, which would put the box's top at 6 pixels below the
    // desktop's bottom (-60 + 66). It is lifted until its lower edge meets that bottom.
    low.setGeometry(100, desktop.height() - 60, 300, 200);
    box.PositionOverWindow(&low);
    EXPECT_EQ(box.Window()->frameGeometry().top() + size.height(), desktop.top() + desktop.height());
}

TEST_F(MessageBoxTest, AParentWindowThatGoesFirstLeavesTheBoxWithoutAWindow)
{
    auto parent = std::make_unique<QWidget>();
    MessageBox_class box(parent.get(), 1);
    box.Show(0);
    // Deleting a QWidget deletes its children, the box's window among them. The box has to notice
    // and return null, or Show and Hide below would use a deleted window.
    parent.reset();
    EXPECT_EQ(box.Window(), nullptr);
    box.Show(3);  // nothing happens without a window
    box.Hide(0);
}

// The notice box the toolkit hands to the layers below (core/NoticeService.h): this box, centred
// over the program's main window, with the caption and text of each Show, painted on request.
TEST_F(MessageBoxTest, TheNoticeBoxOfTheLayersBelowStandsOverTheMainWindow)
{
    Application_class app;
    QWidget main;
    main.setGeometry(100, 60, 300, 90);
    app.SetMainWindow(&main);
    const std::unique_ptr<NoticeService_class::Box> box = NoticeService_class::OpenBox();
    box->PositionOverMainWindow();
    box->Show("Velmorin", "Bitte warten");
    box->Repaint();

    // The test holds just the Box, so it looks for the window among the visible top-level ones by
    // the title that Show gave it.
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Velmorin")
            window = top;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QLabel*>("messageText")->text(), "Bitte warten");
    const QRect reference = main.frameGeometry();
    EXPECT_NEAR(window->frameGeometry().center().x(), reference.left() + reference.width() / 2, 1);
    EXPECT_EQ(window->frameGeometry().top(), reference.top() + reference.height() / 3);

    box->Show("", "Fertig");
    EXPECT_EQ(window->windowTitle(), "");
    EXPECT_EQ(window->findChild<QLabel*>("messageText")->text(), "Fertig");
    box->Hide(0);
    EXPECT_FALSE(window->isVisible());

    // Begin and End belong in pairs, because Qt keeps override cursors on a stack; after this End
    // no override is left.
    EXPECT_TRUE(NoticeService_class::BeginWaitCursor());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    NoticeService_class::EndWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
