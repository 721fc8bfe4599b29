#pragma once
// Drives real modal dialogs in a test: simulated keys and clicks, run against whatever modal
// dialog comes up while the code under test runs.
//
//     DialogDriver driver;
//     driver.Then(Press(Qt::Key_Escape)).Then(Click("button2"));
//     EXPECT_EQ(MessageDialog_class::Question(...), 7);
//     EXPECT_TRUE(driver.Done());
//
// Each time a modal dialog is up that has not been acted on, the next step runs on it (after
// the step's delay). A dialog that is still up 150 ms after a step gets the next step too, so a
// swallowed key can be followed by another. Every wait is bounded: a dialog still up 5 s after
// the last step (or with no step left) is closed with result 2 and the driver reports a time-out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace testui {

using Step = std::function<void(QWidget* dialog)>;

class DialogDriver {
public:
    DialogDriver()
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(10);
    }
    ~DialogDriver() { timer_.stop(); }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    DialogDriver& Then(Step step, int delayMs = 0)
    {
        steps_.push_back({std::move(step), delayMs});
        return *this;
    }

    // All steps ran and no dialog had to be closed by the time-out.
    bool Done() const { return steps_.empty() && !timedOut_; }
    std::size_t Left() const { return steps_.size(); }
    bool TimedOut() const { return timedOut_; }

    // Processes events until `condition` holds or `ms` have passed; true when it holds.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

private:
    struct Pending {
        Step step;
        int delayMs;
    };

    void Tick()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) {
            current_ = nullptr;
            return;
        }
        const qint64 now = clock_.elapsed();
        if (dialog != current_) {
            current_ = dialog;
            since_ = now;
        } else if (acted_ && now - since_ < 150) {
            return;  // give the dialog time to react to the last step
        }
        acted_ = false;
        if (steps_.empty()) {
            if (now - since_ > 5000) {
                timedOut_ = true;
                ADD_FAILURE() << "a dialog stayed up with no step left; closed";
                if (auto* modal = qobject_cast<QDialog*>(dialog))
                    modal->done(2);
                else
                    dialog->close();
            }
            return;
        }
        if (now - since_ < steps_.front().delayMs)
            return;
        Step step = std::move(steps_.front().step);
        steps_.pop_front();
        acted_ = true;
        since_ = now;
        // Run outside this tick: a step may open a nested modal loop, and a timer does not tick
        // again while its own tick still runs.
        QPointer<QWidget> target = dialog;
        QMetaObject::invokeMethod(
            &timer_,
            [target, step] {
                if (target)
                    step(target);
            },
            Qt::QueuedConnection);
    }

    QTimer timer_;
    QElapsedTimer clock_;
    std::deque<Pending> steps_;
    QPointer<QWidget> current_;
    qint64 since_ = 0;
    bool acted_ = false;
    bool timedOut_ = false;
};

// A key press and release at the dialog's focus widget (the dialog itself when none).
inline void SendKey(QWidget* dialog, int key)
{
    QPointer<QWidget> target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
}

// A left click in the middle of a visible button of the dialog.
inline void SendClick(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name << " is hidden";
    QPointer<QAbstractButton> target = button;
    const QPointF middle = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(middle);
    QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    if (target) {
        QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
}

inline Step Press(int key)
{
    return [key](QWidget* dialog) { SendKey(dialog, key); };
}

inline Step Click(const char* name)
{
    return [name](QWidget* dialog) { SendClick(dialog, name); };
}

// Closes the window as its title bar's close button does.
inline Step CloseWindow()
{
    return [](QWidget* dialog) { dialog->close(); };
}

// The captions of the visible push buttons named button1..button3, left to right.
inline std::vector<std::string> VisibleButtons(QWidget* dialog)
{
    std::vector<std::string> captions;
    for (const char* name : {"button1", "button2", "button3"}) {
        auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (button && button->isVisible())
            captions.push_back(button->text().toStdString());
    }
    return captions;
}

}  // namespace testui
