/*
 * Turns Qt's mouse, key, paint and scroll events into calls of stored handlers for a push button,
 * a spin button, a scroll bar, a label and a list box. The button's click handler can be reached
 * by mouse, by keyboard or by click() from code; flags set around these paths let OnClicked tell
 * them apart, so one click does not run the handler twice. A handler may destroy its control, so
 * the button, the spin button and the list box watch themselves with a QPointer across the call
 * and leave their members alone when it is null. The scroll bar keeps its own range and page,
 * derives Qt's range from them, and answers questions about tracking from a cached record.
 */
#include "ui/Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <utility>

#include "ui/DrawingObjects.h"
#include "ui/FormTexts.h"
#include "ui/WindowCall.h"

namespace {
// A control's click and double-click handlers run as calls of the control's window: a close of
// that window while a handler waits in a dialog is put off until the handler has returned.
template <typename Control>
int Aufrufen(const HandlerLink_class& handler, Control* control)
{
    const WindowCall_class aufruf(control);
    return handler.Call(control);
}

ClickModifiers ModifiersOf(Qt::KeyboardModifiers modifiers)
{
    ClickModifiers result;
    result.Shift = modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0;
    result.Ctrl = modifiers.testFlag(Qt::ControlModifier) ? 1 : 0;
    result.Alt = modifiers.testFlag(Qt::AltModifier) ? 1 : 0;
    return result;
}

bool IsEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

// Maps a Qt key to its Windows virtual-key code, which the key record hands to the key handler; a
// key without an entry gives 0.
uint8_t VirtualKeyCode(int qtKey)
{
    // Qt numbers these keys by their upper-case ASCII codes, which are the virtual-key codes as
    // well: Key_A is 0x41 in both.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<uint8_t>(qtKey);
    // Both sides number the function keys in sequence, so F5 becomes 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint8_t>(0x70 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; here it is the same key, and Shift shows in
        // the record's modifiers.
        case Qt::Key_Backtab:
            return 0x09;
        case Qt::Key_Clear:
            return 0x0C;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Control:
            return 0x11;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Pause:
            return 0x13;
        case Qt::Key_CapsLock:
            return 0x14;
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Print:
            return 0x2C;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_Help:
            return 0x2F;
        case Qt::Key_NumLock:
            return 0x90;
        case Qt::Key_ScrollLock:
            return 0x91;
        case Qt::Key_Plus:
            return 0xBB;
        case Qt::Key_Comma:
            return 0xBC;
        case Qt::Key_Minus:
            return 0xBD;
        case Qt::Key_Period:
            return 0xBE;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Button_class

Button_class::Button_class(QWidget* parent) : QPushButton(parent), CommonWindow_class(this)
{
    // Connected first, so it runs before any receiver the parent connects.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

Button_class::~Button_class() = default;

// Like the other handler setters, swaps the new handler in and returns the old one, so a caller
// can put it back later.
HandlerLink_class Button_class::SetClickHandler(const HandlerLink_class& handler)
{
    return std::exchange(clickHandler_, handler);
}

HandlerLink_class Button_class::SetDoubleClickHandler(const HandlerLink_class& handler)
{
    return std::exchange(doubleClickHandler_, handler);
}

HandlerLink_class Button_class::SetKeyHandler(const HandlerLink_class& handler)
{
    return std::exchange(keyHandler_, handler);
}

void Button_class::Show()
{
    if (!inShowMessage_)
        show();
}

void Button_class::Hide()
{
    if (!inShowMessage_)
        hide();
}

// focusInEvent calls this with the flag set, as focusOutEvent does DropFocus and the show and hide
// events do Show and Hide; the flag keeps an event being handled from starting another change of
// the same kind.
void Button_class::TakeFocus()
{
    if (!inFocusMessage_)
        setFocus(Qt::OtherFocusReason);
}

void Button_class::DropFocus()
{
    if (!inFocusMessage_ && hasFocus())
        clearFocus();
}

void Button_class::SetTakesFocus(int on)
{
    takesFocus_ = on ? 1 : 0;
    // Both settings let Tab reach the button; StrongFocus adds focus by mouse click.
    setFocusPolicy(on ? Qt::StrongFocus : Qt::TabFocus);
}

int Button_class::IsOwnerDraw() const
{
    return property(kOwnerDrawProperty).toBool() ? 1 : 0;
}

void Button_class::SetOwnerDraw(int on)
{
    setProperty(kOwnerDrawProperty, on != 0);
    update();
}

void Button_class::ReadModifiers(Qt::KeyboardModifiers modifiers)
{
    Modifiers = ModifiersOf(modifiers);
}

// Runs the click handler directly, without click(), so Qt's clicked signal is not emitted for a
// keyboard click that has a handler. While a mouse release or double click is being handled, the
// call takes the second way even if a handler is set.
void Button_class::KeyboardClick(Qt::KeyboardModifiers modifiers)
{
    if (!inMouseRelease_ && clickHandler_.IsSet()) {
        ReadModifiers(modifiers);
        QPointer<Button_class> alive(this);
        Aufrufen(clickHandler_, this);
        if (alive)
            Modifiers = ClickModifiers{};
        return;
    }
    Modifiers = ClickModifiers{};
    // No handler: the parent gets the click.
    QPointer<Button_class> alive(this);
    // Makes OnClicked return at once for this click, while other receivers of the clicked signal
    // still get it.
    notifying_ = 1;
    click();
    if (alive)
        notifying_ = 0;
}

// Reached through the clicked signal. inMouseRelease_ marks a click from a mouse release and
// notifying_ one from KeyboardClick; what remains is a click from code, and only that runs the
// handler here.
void Button_class::OnClicked()
{
    if (inMouseRelease_) {
        // The click of a mouse release: its handler has run already.
        Modifiers = ClickModifiers{};
        return;
    }
    if (notifying_ || !clickHandler_.IsSet())
        return;
    // A click from code.
    ReadModifiers(QGuiApplication::queryKeyboardModifiers());
    QPointer<Button_class> alive(this);
    Aufrufen(clickHandler_, this);
    if (alive)
        Modifiers = ClickModifiers{};
}

bool Button_class::event(QEvent* e)
{
    // A mnemonic is taken over here so that it goes through KeyboardClick instead of the base
    // class's own click. One shared by several widgets is ambiguous and stays with Qt.
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::ShortcutFocusReason);
        KeyboardClick(QGuiApplication::keyboardModifiers());
        return true;
    }
    return QPushButton::event(e);
}

bool Button_class::eventFilter(QObject* watched, QEvent* e)
{
    // Enter that reaches the dialog goes to its default button.
    if (watched == filterTarget_ && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // The main Enter key with Shift, Ctrl or Alt is not plain and goes on to the dialog.
        // Keypad Enter carries KeypadModifier even when pressed alone, so a test for no modifiers
        // would miss it.
        const bool plainEnter =
            !key->modifiers() || (key->modifiers() & Qt::KeypadModifier && key->key() == Qt::Key_Enter);
        if (IsEnterKey(key->key()) && plainEnter && isDefault() && isVisible()) {
            if (isEnabled())
                KeyboardClick(key->modifiers());
            // Swallowed even when the button is disabled, so that the dialog does not act on the
            // key itself.
            return true;
        }
    }
    return QPushButton::eventFilter(watched, e);
}

void Button_class::mousePressEvent(QMouseEvent* e)
{
    pressed_ = 1;
    if (IsOwnerDraw())
        update();
    QPushButton::mousePressEvent(e);
}

// Qt sends a double click as press, release, double click, release, so the click handler runs for
// both releases, before and after the double-click handler. The base call passes the event on as a
// second press.
void Button_class::mouseDoubleClickEvent(QMouseEvent* e)
{
    pressed_ = 1;
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        QPointer<Button_class> alive(this);
        // Set during the handler too, so a click() made in it does not run the click handler.
        inMouseRelease_ = 1;
        if (doubleClickHandler_.IsSet())
            Aufrufen(doubleClickHandler_, this);
        if (!alive)
            return;
        QPushButton::mouseDoubleClickEvent(e);
        if (alive)
            inMouseRelease_ = 0;
        return;
    }
    QPushButton::mouseDoubleClickEvent(e);
}

void Button_class::mouseReleaseEvent(QMouseEvent* e)
{
    pressed_ = 0;
    if (IsOwnerDraw())
        update();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        QPointer<Button_class> alive(this);
        // The handler runs before the base call and so before other receivers of clicked.
        // OnClicked ignores the signal that the base call then emits, because this flag is still
        // set.
        inMouseRelease_ = 1;
        ReadModifiers(e->modifiers());
        if (clickHandler_.IsSet())
            Aufrufen(clickHandler_, this);
        if (!alive)
            return;
        QPushButton::mouseReleaseEvent(e);
        if (!alive)
            return;
        Modifiers = ClickModifiers{};
        inMouseRelease_ = 0;
        return;
    }
    QPushButton::mouseReleaseEvent(e);
}

void Button_class::mouseMoveEvent(QMouseEvent* e)
{
    // Dragging off the button lifts its look, and coming back with the mouse still down does not
    // press it again. The click itself depends on where the release happens.
    if (pressed_ && !rect().contains(e->position().toPoint())) {
        pressed_ = 0;
        update();
    }
    QPushButton::mouseMoveEvent(e);
}

void Button_class::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space) {
        // Repeats from holding the key are swallowed. The click comes with the release, in
        // keyReleaseEvent, and only if keyboardDown_ is still set by then.
        if (!e->isAutoRepeat()) {
            setDown(true);
            keyboardDown_ = 1;
        }
        e->accept();
        return;
    }
    // Enter clicks on the press. Accepting it keeps it from travelling up to the dialog, where
    // eventFilter would click the default button as well.
    if (IsEnterKey(e->key()) && (autoDefault() || isDefault())) {
        e->accept();
        KeyboardClick(e->modifiers());
        return;
    }
    QPushButton::keyPressEvent(e);
}

void Button_class::keyReleaseEvent(QKeyEvent* e)
{
    if (e->isAutoRepeat()) {
        QPushButton::keyReleaseEvent(e);
        return;
    }
    const uint8_t code = VirtualKeyCode(e->key());
    Key = KeyRecord{};
    Key.Shift = e->modifiers().testFlag(Qt::ShiftModifier) ? 1 : 0;
    Key.Ctrl = e->modifiers().testFlag(Qt::ControlModifier) ? 1 : 0;
    Key.Alt = code != 13 && e->modifiers().testFlag(Qt::AltModifier) ? 1 : 0;
    Key.KeyCode = code;
    // Keeps the low byte only: a native code of 0x11C becomes 0x1C.
    Key.ScanCode = static_cast<uint16_t>(e->nativeScanCode() & 0xFF);
    Key.RepeatCount = static_cast<uint16_t>(std::max(1, e->count()));
    QPointer<Button_class> alive(this);
    if (keyHandler_.IsSet())
        keyHandler_.Call(this);
    if (!alive)
        return;
    // The key handler has run before this click. Without keyboardDown_ the space bar was pressed
    // elsewhere or the focus was lost in between, and no click follows.
    if (e->key() == Qt::Key_Space && keyboardDown_) {
        keyboardDown_ = 0;
        setDown(false);
        e->accept();
        KeyboardClick(e->modifiers());
        return;
    }
    QPushButton::keyReleaseEvent(e);
}

void Button_class::focusInEvent(QFocusEvent* e)
{
    inFocusMessage_ = 1;
    QPushButton::focusInEvent(e);
    TakeFocus();
    inFocusMessage_ = 0;
}

void Button_class::focusOutEvent(QFocusEvent* e)
{
    // Losing the focus with the space bar down cancels the click. A popup takes the focus only for
    // a time, so the press is kept then.
    if (keyboardDown_ && e->reason() != Qt::PopupFocusReason) {
        keyboardDown_ = 0;
        setDown(false);
    }
    inFocusMessage_ = 1;
    QPushButton::focusOutEvent(e);
    DropFocus();
    inFocusMessage_ = 0;
}

void Button_class::showEvent(QShowEvent* e)
{
    QWidget* top = window();
    // The filter that catches Enter must sit on the window the button is in now; after a move to
    // another window it is taken off the old one. A button that is itself a window gets none.
    if (top != this && top != filterTarget_) {
        if (filterTarget_)
            filterTarget_->removeEventFilter(this);
        filterTarget_ = top;
        top->installEventFilter(this);
    }
    inShowMessage_ = 1;
    QPushButton::showEvent(e);
    Show();
    inShowMessage_ = 0;
}

void Button_class::hideEvent(QHideEvent* e)
{
    inShowMessage_ = 1;
    QPushButton::hideEvent(e);
    Hide();
    inShowMessage_ = 0;
}

void Button_class::paintEvent(QPaintEvent* e)
{
    if (!IsOwnerDraw()) {
        QPushButton::paintEvent(e);
        return;
    }
    QPainter painter(this);
    QFont font = FontOfFace("Arial");
    font.setPointSize(8);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (pressed_) {
        option.state |= QStyle::State_Sunken;
    } else {
        option.state |= QStyle::State_Raised;
        option.state &= ~QStyle::State_Enabled;  // the inactive look
    }
    // Draws the bevel without a label; the text follows separately in the normal button text
    // colour and so does not take on the inactive look.
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const int shift = pressed_ ? 2 : 1;
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

// ---------------------------------------------------------------------------------------------
// SpinButton_class

SpinButton_class::SpinButton_class(QWidget* parent) : QWidget(parent), CommonWindow_class(this) {}

SpinButton_class::~SpinButton_class() = default;

HandlerLink_class SpinButton_class::SetDownHandler(const HandlerLink_class& handler)
{
    return std::exchange(downHandler_, handler);
}

HandlerLink_class SpinButton_class::SetUpHandler(const HandlerLink_class& handler)
{
    return std::exchange(upHandler_, handler);
}

QSize SpinButton_class::sizeHint() const
{
    return Horizontal ? QSize(32, 16) : QSize(16, 24);
}

// Calls the handler once per press; holding the mouse button down does not repeat it. A quick
// second click arrives as a double click, which QWidget passes on to this method, so it counts as
// well.
void SpinButton_class::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint at = e->position().toPoint();
    // Up is the right half when horizontal, otherwise the upper half: at a height of 24, y 11 is
    // up and y 12 is down.
    const bool up = Horizontal ? at.x() > width() / 2 : at.y() < height() / 2;
    QPointer<SpinButton_class> alive(this);
    const HandlerLink_class& handler = up ? upHandler_ : downHandler_;
    if (handler.IsSet())
        handler.Call(this);
    if (!alive)
        return;
    // 1 is up, 2 is down and 0 neither. Set after the handler, so the part looks sunken only once
    // the handler has returned.
    pressedPart_ = up ? 1 : 2;
    update();
    e->accept();
}

void SpinButton_class::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressedPart_) {
        pressedPart_ = 0;
        update();
    }
    QWidget::mouseReleaseEvent(e);
}

void SpinButton_class::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    QRect upRect;
    QRect downRect;
    // The second part takes the odd pixel: a height of 25 splits into 12 and 13.
    if (Horizontal) {
        downRect = QRect(0, 0, all.width() / 2, all.height());
        upRect = QRect(all.width() / 2, 0, all.width() - all.width() / 2, all.height());
    } else {
        upRect = QRect(0, 0, all.width(), all.height() / 2);
        downRect = QRect(0, all.height() / 2, all.width(), all.height() - all.height() / 2);
    }
    const auto drawPart = [&](const QRect& part, bool sunken, QStyle::PrimitiveElement arrow) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = part;
        option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        style()->drawPrimitive(arrow, &option, &painter, this);
    };
    drawPart(upRect, pressedPart_ == 1,
             Horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowUp);
    drawPart(downRect, pressedPart_ == 2,
             Horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowDown);
}

// ---------------------------------------------------------------------------------------------
// ScrollBar_class

ScrollBar_class::ScrollBar_class(QWidget* parent) : QScrollBar(parent), CommonWindow_class(this)
{
    Construct();
}

ScrollBar_class::ScrollBar_class(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), CommonWindow_class(this)
{
    Construct();
}

ScrollBar_class::~ScrollBar_class() = default;

void ScrollBar_class::Construct()
{
    SyncRange();
    setValue(0);
    // Qt emits actionTriggered after moving the slider position but before changing value(), so a
    // handler called from here still sees the old value. Letting go of the thumb has a signal of
    // its own and gets code 4.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                OnNotification(0);
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                OnNotification(1);
                break;
            case QAbstractSlider::SliderPageStepSub:
                OnNotification(2);
                break;
            case QAbstractSlider::SliderPageStepAdd:
                OnNotification(3);
                break;
            case QAbstractSlider::SliderMove:
                OnNotification(5);
                break;
            case QAbstractSlider::SliderToMinimum:
                OnNotification(6);
                break;
            case QAbstractSlider::SliderToMaximum:
                OnNotification(7);
                break;
            default:
                OnNotification(8);
                break;
        }
    });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { OnNotification(4); });
}

HandlerLink_class ScrollBar_class::SetScrollHandler(const HandlerLink_class& handler)
{
    return std::exchange(scrollHandler_, handler);
}

void ScrollBar_class::RefreshCache()
{
    info_.size = sizeof(ScrollInfo);
    info_.mask = kAll;
    info_.minimum = rangeMinimum_;
    info_.maximum = rangeMaximum_;
    info_.page = page_;
    info_.position = value();
    info_.trackPosition = sliderPosition();
}

// The range kept here includes the page, while Qt's maximum is the last position a page can start
// at. For 0 to 99 and page 10 that is 99 - 10 + 1 = 90. A page larger than the range is cut to it:
// 0 to 9 with page 50 gives page 10 and the single position 0. Page 0 leaves the maximum as it is.
void ScrollBar_class::SyncRange()
{
    // Computed in 64 bits, since the span between the limits of int does not fit in 32.
    const int64_t span = static_cast<int64_t>(rangeMaximum_) - rangeMinimum_ + 1;
    if (static_cast<int64_t>(page_) > std::max<int64_t>(span, 0))
        page_ = static_cast<uint32_t>(std::max<int64_t>(span, 0));
    int64_t last = page_ > 0 ? static_cast<int64_t>(rangeMaximum_) - page_ + 1 : rangeMaximum_;
    last = std::max<int64_t>(last, rangeMinimum_);
    setRange(rangeMinimum_, static_cast<int>(last));
    setPageStep(static_cast<int>(std::min<uint32_t>(page_, 0x7FFFFFFF)));
}

// Writes the parts of info_ named by the mask to the control, so those parts must be filled
// beforehand. The position comes last because setValue() clamps to the range just set. A maximum
// below the minimum is raised to it.
void ScrollBar_class::Apply(uint32_t mask)
{
    if (mask & kRange) {
        rangeMinimum_ = info_.minimum;
        rangeMaximum_ = std::max(info_.maximum, info_.minimum);
    }
    if (mask & kPage)
        page_ = info_.page;
    if (mask & (kRange | kPage))
        SyncRange();
    if (mask & kPos)
        setValue(info_.position);
    update();
}

void ScrollBar_class::Enable()
{
    RefreshCache();
    info_.position = 0;
    Apply(kRange | kPage | kPos);
    setEnabled(true);
}

void ScrollBar_class::Disable()
{
    RefreshCache();
    info_.position = 0;
    info_.page = static_cast<uint32_t>(info_.maximum - info_.minimum);
    // Applied with the disable-instead-of-hide flag alone: nothing of the cache changes the
    // control.
    setEnabled(false);
}

void ScrollBar_class::Show()
{
    show();
}

void ScrollBar_class::Hide()
{
    hide();
}

int ScrollBar_class::SetPage(int page)
{
    distance_ = 0;
    RefreshCache();
    const int previous = static_cast<int>(info_.page);
    info_.page = static_cast<uint32_t>(std::max(page, 0));
    // The current position is applied again and may be clamped: for 0 to 99 at position 90, a page
    // of 20 lowers the last position to 80.
    Apply(kRange | kPage | kPos);
    return previous;
}

int ScrollBar_class::SetPosition(int position)
{
    distance_ = 0;
    info_.position = position;
    Apply(kRange | kPage | kPos);
    return position;
}

int ScrollBar_class::GetTrackPosition() const
{
    return info_.minimum == 0 && info_.maximum == 0 ? 0 : info_.trackPosition;
}

int ScrollBar_class::GetDistance() const
{
    return info_.minimum == 0 && info_.maximum == 0 ? 0 : distance_;
}

void ScrollBar_class::SetRange(int minimum, int maximum)
{
    distance_ = 0;
    // Limits in the wrong order are swapped, so SetRange(10, 2) means 2 to 10.
    if (maximum < minimum)
        std::swap(minimum, maximum);
    rangeMinimum_ = minimum;
    rangeMaximum_ = maximum;
    SyncRange();
}

void ScrollBar_class::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        trackAtPress_ = info_.trackPosition;
        distance_ = 0;
    }
    QScrollBar::mousePressEvent(e);
}

// Calls the handler for codes 0 to 4. Dragging (5) only refreshes the record and the distance, and
// higher codes do neither. With a track position of 10 recorded at the press and the thumb dragged
// to 35, the distance is 25, and the handler hears of it on release, with code 4.
void ScrollBar_class::OnNotification(int code)
{
    scrollKind_ = 0;
    switch (code) {
        case 0:
            scrollKind_ = kLineUp;
            break;
        case 1:
            scrollKind_ = kLineDown;
            break;
        case 2:
            scrollKind_ = kPageUp;
            break;
        case 3:
            scrollKind_ = kPageDown;
            break;
        case 4:
            scrollKind_ = kThumbPosition;
            break;
        case 5:
            RefreshCache();
            break;
        default:
            break;
    }
    if (code <= 5)
        distance_ = info_.trackPosition - trackAtPress_;
    if (scrollKind_ != 0 && scrollHandler_.IsSet())
        scrollHandler_.Call(this);
}

// ---------------------------------------------------------------------------------------------
// StaticControl_class

StaticControl_class::StaticControl_class(QWidget* parent) : QLabel(parent), CommonWindow_class(this) {}

StaticControl_class::~StaticControl_class() = default;

HandlerLink_class StaticControl_class::SetPaintHandler(const HandlerLink_class& handler)
{
    return std::exchange(paintHandler_, handler);
}

void StaticControl_class::SetText(const String_class& text)
{
    // The text as given is kept beside the label's own; GetText reads the label and so also sees
    // text set by other means.
    text_ = text;
    setText(WindowText(text));
}

String_class StaticControl_class::GetText() const
{
    return String_class(TextOfWindow(text()));
}

void StaticControl_class::Show()
{
    if (!inShowMessage_)
        show();
}

void StaticControl_class::Hide()
{
    if (!inShowMessage_)
        hide();
}

void StaticControl_class::paintEvent(QPaintEvent* e)
{
    // The label has finished painting when the handler runs, so the handler draws on top of it. It
    // still runs inside the paint event, where BitmapZeichnen can open a painter on this control.
    QLabel::paintEvent(e);
    if (paintHandler_.IsSet())
        paintHandler_.Call(this);
}

// ---------------------------------------------------------------------------------------------
// GroupBox_class

GroupBox_class::GroupBox_class(QWidget* parent) : QGroupBox(parent), CommonWindow_class(this) {}

GroupBox_class::~GroupBox_class() = default;

void GroupBox_class::Show()
{
    if (!inShowMessage_)
        show();
}

void GroupBox_class::Hide()
{
    if (!inShowMessage_)
        hide();
}

// ---------------------------------------------------------------------------------------------
// Listbox_class

Listbox_class::Listbox_class(QWidget* parent) : QListWidget(parent), CommonWindow_class(this) {}

Listbox_class::~Listbox_class() = default;

HandlerLink_class Listbox_class::SetClickHandler(const HandlerLink_class& handler)
{
    return std::exchange(clickHandler_, handler);
}

HandlerLink_class Listbox_class::SetDoubleClickHandler(const HandlerLink_class& handler)
{
    return std::exchange(doubleClickHandler_, handler);
}

void Listbox_class::mouseReleaseEvent(QMouseEvent* e)
{
    // A list widget gets mouse positions relative to its viewport, so the hit test uses that
    // rectangle rather than the whole widget with its frame and scroll bars.
    if (e->button() == Qt::LeftButton && viewport()->rect().contains(e->position().toPoint())) {
        QPointer<Listbox_class> alive(this);
        inMouseRelease_ = 1;
        Modifiers = ModifiersOf(e->modifiers());
        if (clickHandler_.IsSet())
            Aufrufen(clickHandler_, this);
        if (!alive)
            return;
        QListWidget::mouseReleaseEvent(e);
        if (!alive)
            return;
        Modifiers = ClickModifiers{};
        inMouseRelease_ = 0;
        return;
    }
    QListWidget::mouseReleaseEvent(e);
}

void Listbox_class::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && viewport()->rect().contains(e->position().toPoint())) {
        QPointer<Listbox_class> alive(this);
        inMouseRelease_ = 1;
        // Unlike a click, a double click does not fill Modifiers for its handler.
        if (doubleClickHandler_.IsSet())
            Aufrufen(doubleClickHandler_, this);
        if (!alive)
            return;
        QListWidget::mouseDoubleClickEvent(e);
        if (alive)
            inMouseRelease_ = 0;
        return;
    }
    QListWidget::mouseDoubleClickEvent(e);
}
