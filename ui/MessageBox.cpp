/*
 * Shows a notice window that swallows input, and takes it down by timer or by call.
 * MessageBox_class holds the texts, icon and times; MessageBoxWindow is the Qt form it fills
 * through LoadData. Show notes the start time and, for a positive limit, starts a one-second timer
 * that runs CheckIdleTimeout; Hide measures from the same start time and may sleep first. Without
 * a window system the window pointer stays null, and the methods that use it test for that.
 */
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QScreen>
#include <QThread>

#include "core/Timer.h"
#include "platform/Clock.h"
#include "ui/FormTexts.h"
#include "ui/WindowSupport.h"
#include "ui_MessageBox.h"

namespace {
constexpr const char* kTimerName = "_MessBxIdleTimer";
constexpr int kIconHand = 32513;
constexpr int kIconAsterisk = 32516;

bool IsInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
    }
}

// The rectangle of a window in screen coordinates, its frame included.
QRect ScreenRect(const QWidget* widget)
{
    if (widget->isWindow())
        return widget->frameGeometry();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}
}  // namespace

// The box's window: the form; every input to it is swallowed, and the user cannot close it.
class MessageBoxWindow : public QDialog {
public:
    // `holder` is the owner's pointer to this very window. It is only bound here, as the pointer
    // is filled after construction, and it must outlive the window because the destructor uses it.
    MessageBoxWindow(std::unique_ptr<MessageBoxWindow>& holder, QWidget* parent)
        : QDialog(parent), holder_(holder)
    {
        ui_.setupUi(this);
        ApplyFormTexts(this);
        ui_.messageText->setTextFormat(Qt::PlainText);
        installEventFilter(this);
        // The filter reaches only children that exist now, so this has to follow setupUi; a child
        // added later would receive input.
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
        layout()->activate();
    }

    void SetContent(const QString& title, const QString& text, int iconId)
    {
        setWindowTitle(title);
        ui_.messageText->setText(text);
        ui_.iconLabel->setPixmap(SystemIcon(iconId).pixmap(32, 32));
        layout()->activate();
    }

    // Topmost layer on or off; a shown window stays shown.
    void SetTopLayer(bool on)
    {
        // Changing a window flag makes Qt hide the window, so an unchanged layer returns early and
        // a visible window is shown again afterwards.
        if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
            return;
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            show();
    }

    // A parent window that goes first takes this window with it: the box then has none.
    ~MessageBoxWindow() override { (void)holder_.release(); }

    void reject() override {}  // Esc does not close the notice

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // True ends the event here; painting, layout and other events go on as usual.
        return IsInput(event->type()) ? true : QDialog::eventFilter(watched, event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (event->spontaneous())
            event->ignore();
        else
            QDialog::closeEvent(event);
    }

private:
    std::unique_ptr<MessageBoxWindow>& holder_;
    Ui::MessageBox ui_;
};

// Taking the time here lets a Hide without an earlier Show count from construction.
MessageBox_class::MessageBox_class(QWidget* parent, int /*unused*/) : parent_(parent)
{
    shownTime_ = platform::CalendarSeconds();
    if (HasWindowSystem())
        window_ = std::make_unique<MessageBoxWindow>(window_, parent);
    Caption = "Velmorin";
    SetIcon(kIconAsterisk);
}

MessageBox_class::~MessageBox_class()
{
    // reset() empties the pointer before it deletes the window, so the release in the window's
    // destructor finds nothing to give up. If the parent deletes the window first, that release
    // prevents a second delete here.
    window_.reset();
    if (idleTimer_)
        idleTimer_->Stop(kTimerName);
    idleTimer_.reset();
}

QWidget* MessageBox_class::Window() const
{
    return window_.get();
}

int MessageBox_class::SetIcon(int iconId)
{
    if (iconId < kIconHand || iconId > kIconAsterisk)
        return 0;
    iconId_ = iconId;
    return 1;
}

void MessageBox_class::LoadData()
{
    if (window_)
        window_->SetContent(WindowText(Caption), WindowText(Text), iconId_);
}

void MessageBox_class::SetText(const String_class& text)
{
    // This places the box over the desktop and raises it to the topmost layer, so a caller who
    // wants it over another window must call PositionOverWindow after setting the text.
    PositionOverWindow(nullptr);
    Caption.clear();
    SetIcon(kIconAsterisk);
    Text = text;
    LoadData();
}

void MessageBox_class::SetTextId(int textId)
{
    String_class text;
    text.LoadText(textId);
    PositionOverWindow(nullptr);
    Caption = "Velmorin";
    SetIcon(kIconAsterisk);
    Text = text;
    LoadData();
}

void MessageBox_class::PositionOverWindow(QWidget* window)
{
    if (!window_)
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // With a 1920 x 1080 desktop at (0, 0) as reference and a 400 x 120 box, x is 960 - 200 = 760
    // and y is 1080 / 3 = 360.
    const QRect desktop = screen->geometry();
    const QRect reference = window ? ScreenRect(window) : desktop;
    const QRect box = window_->frameGeometry();
    const int x = reference.left() + reference.width() / 2 - box.width() / 2;
    int y = reference.top() + reference.height() / 3;
    // Summed by hand because QRect::bottom() is one less than top plus height. Over a window with
    // top 900 and height 600, y would be 1100; 1100 + 120 passes 1080, so y becomes 960.
    const int desktopBottom = desktop.top() + desktop.height();
    if (desktopBottom < y + box.height())
        y = desktopBottom - box.height();
    window_->move(x, y);
    window_->SetTopLayer(true);
}

void MessageBox_class::SetTopMost(int flag)
{
    // Kept even without a window. PositionOverWindow changes the layer without touching this
    // value, so it tells the last SetTopMost, not the present layer.
    topMost_ = flag;
    if (window_)
        window_->SetTopLayer(flag != 0);
}

void MessageBox_class::Show(int16_t seconds)
{
    if (!window_)
        return;
    shownTime_ = platform::CalendarSeconds();
    window_->show();
    window_->raise();
    window_->activateWindow();
    LoadData();  // the title is the caption, empty or not
    // A timer still running from an earlier Show would apply its check to this one, so it is
    // stopped before the new limit is set.
    if (idleTimer_)
        idleTimer_->Stop(kTimerName);
    else
        idleTimer_ = std::make_unique<Timer_class>();
    // 60 becomes 20. Zero or a negative number leaves the timer stopped, and the box stands until
    // Hide.
    displaySeconds_ = seconds > kMaxDisplaySeconds ? kMaxDisplaySeconds : seconds;
    if (displaySeconds_ <= 0)
        return;
    idleTimer_->SetHandler(HandlerLink_class(this, &MessageBox_class::CheckIdleTimeout));
    idleTimer_->Start(1000, kTimerName);
}

int64_t MessageBox_class::SecondsShown()
{
    checkTime_ = platform::CalendarSeconds();
    // A clock set back since the box came up: it counts as shown from now on, so neither the
    // timer nor Hide waits for the time the clock went back.
    if (checkTime_ < shownTime_)
        shownTime_ = checkTime_;
    return checkTime_ - shownTime_;
}

int MessageBox_class::CheckIdleTimeout(void* /*timer*/)
{
    // With a limit of 5 the check returns 1 while 0 to 4 seconds have passed and hides the box at
    // 5.
    const int64_t remaining = displaySeconds_ - SecondsShown();
    if (remaining > 0)
        return 1;
    if (window_)
        window_->hide();
    return 0;
}

void MessageBox_class::Hide(int minimumSeconds)
{
    if (!window_)
        return;
    // Painted at once, because the sleep below keeps the event loop from doing it.
    window_->repaint();
    // Hide(2) one second after Show leaves a rest of 1 and sleeps 1000 ms; after five seconds the
    // rest is -3 and the box goes down immediately.
    const int64_t rest = minimumSeconds - SecondsShown();
    if (rest > 0) {
        QThread::msleep(static_cast<unsigned long>(rest * 1000));
        window_->repaint();
    }
    if (idleTimer_)
        idleTimer_->Stop(kTimerName);
    window_->hide();
}
