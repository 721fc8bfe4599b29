/*
 * Sends mouse, key and slider input to the control classes and checks which handler runs, how
 * often, and what the control reports at that moment. A HandlerLink_class ties a control to a
 * method of a Recorder, which casts the sender back to the control and copies its state during the
 * call, because modifiers are cleared once the handler returns. ButtonDialog adds a shown dialog
 * around a button, so that focus, the default button and the clicked() signal take part. Many
 * checks build on counts left by earlier steps of the same test, so the order of steps matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "ui/Controls.h"

namespace {
// Counts handler calls and keeps what the control showed at each call.
struct Recorder {
    // Shared by all the methods below, so a test that must tell two handlers apart gives each its
    // own Recorder.
    int calls = 0;
    std::vector<ClickModifiers> modifiers;
    std::vector<KeyRecord> keys;
    std::vector<int> kinds;
    std::vector<int> distances;

    // The sender arrives untyped and the cast is unchecked, so this method may only be linked to a
    // Button_class.
    int OnClick(void* sender)
    {
        ++calls;
        modifiers.push_back(static_cast<Button_class*>(sender)->Modifiers);
        return 1;
    }
    int OnKey(void* sender)
    {
        ++calls;
        keys.push_back(static_cast<Button_class*>(sender)->Key);
        return 1;
    }
    // Keeps kind and distance as they are during the call; the drag test compares the distance
    // with the one read before the release.
    int OnScroll(void* sender)
    {
        auto* bar = static_cast<ScrollBar_class*>(sender);
        ++calls;
        kinds.push_back(bar->ScrollKind());
        distances.push_back(bar->GetDistance());
        return 1;
    }
    int OnListClick(void* sender)
    {
        ++calls;
        modifiers.push_back(static_cast<Listbox_class*>(sender)->Modifiers);
        return 1;
    }
    // Does not look at the sender, so it can be linked to a control of any type.
    int Count(void*)
    {
        ++calls;
        return 1;
    }
};

// A dialog with an edit field and one wrapped push button; counts the clicked() signals the
// dialog receives from the button.
struct ButtonDialog {
    // Declared first because the edit field and the button take it as parent in their
    // initialisers. It also deletes both of them.
    QDialog dialog;
    QLineEdit* edit = new QLineEdit(&dialog);
    Button_class* button = new Button_class(&dialog);
    int parentNotifications = 0;

    ButtonDialog()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(button);
        button->setText(QStringLiteral("OK"));
        // Stands for a dialog listening to its button. Comparing this count with the handler's
        // tells whether a click reached the handler, the dialog or both.
        QObject::connect(button, &QPushButton::clicked, &dialog, [this] { ++parentNotifications; });
        dialog.show();
        // Focus and mouse steps need the window on screen. A fatal ASSERT cannot be used in a
        // constructor, since it returns with a value expression, so this one is an EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
};

// Delivers one raw mouse event and returns after it has been handled. A move names no button as
// its cause, while buttons still tells which ones are held; the point may lie outside the widget,
// which a drag needs.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
}  // namespace

TEST(ControlsTest, MouseClickCallsTheHandlerOnceAndTheParentStillHearsIt)
{
    ButtonDialog d;
    Recorder recorder;
    d.button->SetClickHandler(HandlerLink_class(&recorder, &Recorder::OnClick));
    QTest::mouseClick(d.button, Qt::LeftButton);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(d.parentNotifications, 1);

    // Press inside, release outside: nothing.
    QTest::mousePress(d.button, Qt::LeftButton);
    QTest::mouseRelease(d.button, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(d.parentNotifications, 1);

    // Shift is seen during the call and cleared after it.
    QTest::mouseClick(d.button, Qt::LeftButton, Qt::ShiftModifier);
    // Two entries, not three: the release outside the button recorded nothing, so index 1 is the
    // click with Shift.
    ASSERT_EQ(recorder.modifiers.size(), 2u);
    EXPECT_EQ(recorder.modifiers[1].Shift, 1);
    EXPECT_EQ(recorder.modifiers[1].Ctrl, 0);
    EXPECT_EQ(recorder.modifiers[0].Shift, 0);
    EXPECT_EQ(d.button->Modifiers.Shift, 0);
}

TEST(ControlsTest, KeyboardClicksCallTheHandlerOnceAndNotTheParent)
{
    ButtonDialog d;
    Recorder recorder;
    d.button->SetClickHandler(HandlerLink_class(&recorder, &Recorder::OnClick));

    d.button->setFocus();
    // Unlike a mouse click, a click by key is used up by the handler, and the dialog's count stays
    // at 0.
    QTest::keyClick(d.button, Qt::Key_Space);
    EXPECT_EQ(recorder.calls, 1);
    QTest::keyClick(d.button, Qt::Key_Return);  // a focused button in a dialog is the default
    EXPECT_EQ(recorder.calls, 2);
    EXPECT_EQ(d.parentNotifications, 0);

    // Enter elsewhere in the dialog goes to its default button.
    d.button->setDefault(true);
    d.edit->setFocus();
    QTest::keyClick(d.edit, Qt::Key_Return);
    // Enter typed in the edit field is passed on to the default button and ends in the same
    // handler, again without a clicked() signal and without closing the dialog.
    EXPECT_EQ(recorder.calls, 3);
    EXPECT_EQ(d.parentNotifications, 0);
    EXPECT_TRUE(d.dialog.isVisible());

    // A click from code reaches both.
    d.button->click();
    EXPECT_EQ(recorder.calls, 4);
    EXPECT_EQ(d.parentNotifications, 1);

    // Without a handler the keyboard click goes to the parent.
    d.button->SetClickHandler(HandlerLink_class());
    // With no handler set there is nobody to use up the key click, so the dialog's count goes from
    // 1 to 2 while the recorder stays at 4.
    d.button->setFocus();
    QTest::keyClick(d.button, Qt::Key_Space);
    EXPECT_EQ(recorder.calls, 4);
    EXPECT_EQ(d.parentNotifications, 2);
}

TEST(ControlsTest, KeyReleaseRecordsTheKeyAndAltExceptForEnter)
{
    Button_class button;
    Recorder recorder;
    // Setting a handler returns the one it replaces; on a new button that link is not set.
    EXPECT_FALSE(button.SetKeyHandler(HandlerLink_class(&recorder, &Recorder::OnKey)).IsSet());
    // (The test tool also releases the modifier keys; each release is recorded.)
    QTest::keyRelease(&button, Qt::Key_Return, Qt::AltModifier);
    QTest::keyRelease(&button, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
    // Searches by key code because the extra modifier releases make the position in the list
    // unreliable. If the code is missing, the failure is noted and an empty record lets the
    // remaining checks run.
    const auto find = [&](int code) {
        for (const KeyRecord& key : recorder.keys)
            if (key.KeyCode == code)
                return key;
        ADD_FAILURE() << "no release of key " << code;
        return KeyRecord{};
    };
    // 13 is the Windows key code of Enter. Alt was held for this release too, yet it is recorded
    // as 0, in contrast to the letter A.
    const KeyRecord enter = find(13);
    EXPECT_EQ(enter.Alt, 0);
    const KeyRecord a = find('A');
    EXPECT_EQ(a.Alt, 1);
    EXPECT_EQ(a.Shift, 1);
    EXPECT_EQ(a.Ctrl, 0);
    EXPECT_EQ(a.RepeatCount, 1);
    EXPECT_EQ(find(18).KeyCode, 18);  // the Alt key itself
}

TEST(ControlsTest, DoubleClickAndPressedFlag)
{
    ButtonDialog d;
    Recorder clicks;
    Recorder doubles;
    d.button->SetClickHandler(HandlerLink_class(&clicks, &Recorder::Count));
    const HandlerLink_class previous =
        d.button->SetDoubleClickHandler(HandlerLink_class(&doubles, &Recorder::Count));
    EXPECT_FALSE(previous.IsSet());
    // Press, release, double-click, release.
    QTest::mouseClick(d.button, Qt::LeftButton);
    QTest::mouseDClick(d.button, Qt::LeftButton);
    QTest::mouseRelease(d.button, Qt::LeftButton);
    // The double-click goes to its own handler and does not swallow the ordinary clicks around it:
    // one double, two clicks.
    EXPECT_EQ(doubles.calls, 1);
    EXPECT_EQ(clicks.calls, 2);

    // The pressed flag drops when the mouse leaves the button.
    d.button->SetOwnerDraw(1);
    SendMouse(d.button, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
    EXPECT_EQ(d.button->IsPressed(), 1);
    EXPECT_FALSE(d.button->grab().isNull());  // owner-drawn, pressed
    // The left button is still held while the pointer moves to x = -20, so the flag drops by
    // leaving, not by releasing.
    SendMouse(d.button, QEvent::MouseMove, QPoint(-20, 3), Qt::LeftButton);
    EXPECT_EQ(d.button->IsPressed(), 0);
    // Ends the press begun above, so the button does not stay in the middle of a mouse action.
    SendMouse(d.button, QEvent::MouseButtonRelease, QPoint(-20, 3), Qt::NoButton);
}

TEST(ControlsTest, FocusTakingSwitch)
{
    ButtonDialog d;
    d.edit->setFocus();
    d.button->SetTakesFocus(0);
    QTest::mouseClick(d.button, Qt::LeftButton);
    // Asks the dialog which child holds its focus, which does not depend on the window being the
    // active one.
    EXPECT_EQ(d.dialog.focusWidget(), d.edit);
    d.button->SetTakesFocus(1);
    QTest::mouseClick(d.button, Qt::LeftButton);
    EXPECT_EQ(d.dialog.focusWidget(), d.button);
}

TEST(ControlsTest, OnlyADerivedShowOrHideReactsToTheShowMessage)
{
    // Counts calls of the override and then hands over to the base, which does the actual hiding.
    struct Watching : Button_class {
        int hides = 0;
        void Hide() override
        {
            ++hides;
            Button_class::Hide();
        }
    };
    QWidget parent;
    auto* button = new Watching;
    button->setParent(&parent);
    parent.show();
    // This is Qt's own hide(), not the virtual Hide(); the override is reached only through the
    // hide message.
    button->hide();
    EXPECT_EQ(button->hides, 1);
    EXPECT_FALSE(button->isVisible());
    // The qualified name bypasses virtual dispatch and runs the base version directly.
    button->Button_class::Show();
    EXPECT_TRUE(button->isVisible());
    button->Hide();  // from code: counted by the override's own call and once by the hide message
    EXPECT_FALSE(button->isVisible());
    // One call from the hide() above, one from the direct call and one from the message it causes.
    // The nested call finds the button hidden already and adds no further one.
    EXPECT_EQ(button->hides, 3);
}

TEST(ControlsTest, SpinButtonHalvesDecideUpAndDown)
{
    struct Case {
        int horizontal;
        QSize size;
        QPoint at;
        bool up;
    };
    // The cases lie on both sides of the middle. In a 20 high vertical button y = 9 is up and y =
    // 10 down; in a 20 wide horizontal one x = 10 is down and x = 11 up. The middle itself counts
    // as down both times.
    for (const Case& c : {Case{0, {16, 20}, {8, 9}, true}, Case{0, {16, 20}, {8, 10}, false},
                          Case{1, {20, 16}, {10, 8}, false}, Case{1, {20, 16}, {11, 8}, true}}) {
        // Turns the point into one number for the failure message: (8, 9) gives 809.
        SCOPED_TRACE(c.at.x() * 100 + c.at.y());
        SpinButton_class spin;
        spin.Horizontal = c.horizontal;
        spin.resize(c.size);
        Recorder up;
        Recorder down;
        spin.SetUpHandler(HandlerLink_class(&up, &Recorder::Count));
        spin.SetDownHandler(HandlerLink_class(&down, &Recorder::Count));
        QTest::mousePress(&spin, Qt::LeftButton, Qt::NoModifier, c.at);
        QTest::mouseRelease(&spin, Qt::LeftButton, Qt::NoModifier, c.at);
        // Press and release together make one call, and only to the handler of the half that was
        // hit.
        EXPECT_EQ(up.calls, c.up ? 1 : 0);
        EXPECT_EQ(down.calls, c.up ? 0 : 1);
    }
}

TEST(ControlsTest, ScrollBarKindsAndThumbDrag)
{
    QWidget parent;
    auto* bar = new ScrollBar_class(Qt::Vertical, &parent);
    bar->setGeometry(0, 0, 20, 200);
    parent.resize(40, 220);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_EQ(bar->GetTrackPosition(), 0);  // range 0 to 0

    // The bounds are given in reverse and come out as 0 to 100.
    bar->SetRange(100, 0);  // ordered
    EXPECT_EQ(bar->SetPage(10), 0);
    EXPECT_EQ(bar->minimum(), 0);
    // The largest position is the upper bound less the page plus one: 100 - 10 + 1 = 91.
    EXPECT_EQ(bar->maximum(), 91);  // the last position shows the last page
    EXPECT_EQ(bar->SetPosition(20), 20);
    EXPECT_EQ(bar->value(), 20);
    // SetPage returns the page size it replaces, here the 10 set above and before that 0.
    EXPECT_EQ(bar->SetPage(20), 10);

    Recorder recorder;
    bar->SetScrollHandler(HandlerLink_class(&recorder, &Recorder::OnScroll));
    struct Case {
        QAbstractSlider::SliderAction action;
        int kind;
    };
    // Line and page steps each reach the handler before triggerAction returns, so the last
    // recorded kind belongs to the action just sent.
    for (const Case& c : {Case{QAbstractSlider::SliderSingleStepSub, ScrollBar_class::kLineUp},
                          Case{QAbstractSlider::SliderSingleStepAdd, ScrollBar_class::kLineDown},
                          Case{QAbstractSlider::SliderPageStepSub, ScrollBar_class::kPageUp},
                          Case{QAbstractSlider::SliderPageStepAdd, ScrollBar_class::kPageDown}}) {
        bar->triggerAction(c.action);
        ASSERT_FALSE(recorder.kinds.empty());
        EXPECT_EQ(recorder.kinds.back(), c.kind);
    }
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // Still the four calls from the loop: a jump to the end is not reported.
    EXPECT_EQ(recorder.calls, 4);

    // Drag the thumb with the mouse: no call while dragging, kind 1 on release.
    bar->Enable();
    bar->SetPage(20);  // the cache now holds the track position 0
    // Drops the four calls and their kinds, so everything counted from here on belongs to the
    // drag.
    recorder = Recorder{};
    QStyleOptionSlider option;
    // initFrom copies only the general widget state. Range, position, page and step have to be set
    // by hand, or the style would compute the thumb for a different bar and the press would miss
    // it.
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect thumb =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    ASSERT_TRUE(thumb.isValid());
    SendMouse(bar, QEvent::MouseButtonPress, thumb.center(), Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, thumb.center() + QPoint(0, 60), Qt::LeftButton);
    EXPECT_EQ(recorder.calls, 0);
    // The distance can already be read while the thumb is held, although the handler has not been
    // called.
    const int dragged = bar->GetDistance();
    EXPECT_GT(dragged, 0);
    EXPECT_EQ(bar->GetTrackPosition(), bar->sliderPosition());
    SendMouse(bar, QEvent::MouseButtonRelease, thumb.center() + QPoint(0, 60), Qt::NoButton);
    ASSERT_EQ(recorder.kinds.size(), 1u);
    EXPECT_EQ(recorder.kinds[0], ScrollBar_class::kThumbPosition);
    // The release reports the same distance that was read during the drag, so the handler may rely
    // on it.
    EXPECT_EQ(recorder.distances[0], dragged);

    bar->Disable();
    EXPECT_FALSE(bar->isEnabled());
    bar->Enable();
    EXPECT_TRUE(bar->isEnabled());
    // The drag alone leaves no lasting position; after disabling and enabling the bar its value is
    // 0.
    EXPECT_EQ(bar->value(), 0);
}

TEST(ControlsTest, StaticTextListBoxAndGroupBox)
{
    StaticControl_class text;
    // Split for the same reason as any hex escape before a letter from a to f: the e would
    // otherwise extend \xDF.
    text.SetText(
        "Gr\xF6\xDF"
        "e");
    EXPECT_EQ(text.GetText(),
              "Gr\xF6\xDF"
              "e");
    Recorder painted;
    text.SetPaintHandler(HandlerLink_class(&painted, &Recorder::Count));
    text.resize(80, 20);
    text.grab();
    // At least one call, since the number of paint events is up to Qt.
    EXPECT_GE(painted.calls, 1);

    QWidget parent;
    auto* list = new Listbox_class(&parent);
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    list->resize(100, 100);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    Recorder clicks;
    Recorder doubles;
    list->SetClickHandler(HandlerLink_class(&clicks, &Recorder::OnListClick));
    list->SetDoubleClickHandler(HandlerLink_class(&doubles, &Recorder::Count));
    // The list is a scroll area, so its mouse events go to the viewport and not to the list
    // itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    ASSERT_EQ(clicks.calls, 1);
    EXPECT_EQ(clicks.modifiers[0].Shift, 1);
    EXPECT_EQ(list->Modifiers.Shift, 0);
    // The list is 100 high, so y = 150 lies below it and the click count must stay at 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 150));  // outside the list
    EXPECT_EQ(clicks.calls, 1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(doubles.calls, 1);

    GroupBox_class group;
    group.Hide();
    EXPECT_FALSE(group.isVisible());
}
