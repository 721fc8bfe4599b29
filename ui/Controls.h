#pragma once
// Control wrappers: push button, spin button, scroll bar, static text, group box and list box,
// each a Qt widget with the window mixin and event callbacks.
//
// A dialog form (ui/forms/*.ui) gets a wrapper by promoting the control in Designer to the
// wrapper class (header "ui/Controls.h"); the owner then installs handlers on the control of
// its form. Every handler is a HandlerLink_class called with the control itself as the only
// argument; its result is not used. What a handler needs beyond that (modifier keys, the key,
// the scroll kind) it reads from the control's public state. Every setter installs the new
// handler and returns the previous one. A handler that is not set is skipped.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <cstdint>

#include "core/HandlerLink.h"
#include "core/StringClass.h"
#include "ui/CommonWindow.h"

// Modifier keys held at a click: 1 when held.
struct ClickModifiers {
    int32_t Shift = 0;
    int32_t Ctrl = 0;
    int32_t Alt = 0;
};

// The key of the last key release.
struct KeyRecord {
    int32_t Shift = 0;
    int32_t Ctrl = 0;
    int32_t Alt = 0;
    uint16_t RepeatCount = 0;
    uint16_t ScanCode = 0;  // low byte of the hardware scan code
    uint8_t KeyCode = 0;    // Windows virtual-key code (13 Enter, 32 space, 'A'..'Z', '0'..'9', ...)
};

// Push button.
//
// Clicks: a click with the mouse (left press and release inside the button) calls the click
// handler once, from the release, before the button's clicked() signal, which the parent still
// receives. A click from the keyboard (space bar, Enter or Return on a focused default button,
// Enter on the dialog's default button, the button's mnemonic) calls the click handler once and
// no clicked() signal is emitted; without a click handler the keyboard click emits clicked() as
// usual. A call of click() from code emits clicked() and calls the handler once. A press inside
// and a release outside calls nothing. While a click handler runs, Modifiers tells which of
// Shift, Ctrl and Alt were held; they read 0 again afterwards.
//
// Double-clicks call the double-click handler (and, as every click, the click handler from the
// release). Every key release calls the key handler with Key filled (Alt is never recorded for
// Enter).
//
// Show, Hide, TakeFocus and DropFocus act on the button; when the button is shown or hidden,
// or gains or loses the focus, the matching one is called with a guard that makes these base
// versions do nothing, so only an override in a derived class reacts.
//
// Owner-drawn buttons (the dynamic property "ownerDraw" set, as in a form) paint their frame
// (pressed, or raised with the inactive look) and their centred caption themselves.
class Button_class : public QPushButton, public CommonWindow_class {
public:
    static constexpr const char* kOwnerDrawProperty = "ownerDraw";

    explicit Button_class(QWidget* parent = nullptr);
    ~Button_class() override;

    HandlerLink_class SetClickHandler(const HandlerLink_class& handler);
    HandlerLink_class SetDoubleClickHandler(const HandlerLink_class& handler);
    HandlerLink_class SetKeyHandler(const HandlerLink_class& handler);

    virtual void Show();
    virtual void Hide();
    virtual void TakeFocus();
    virtual void DropFocus();

    // The focus-taking switch (on after construction): when off, clicking the button leaves the
    // keyboard focus where it was.
    void SetTakesFocus(int on);
    int TakesFocus() const { return takesFocus_; }
    int IsOwnerDraw() const;
    void SetOwnerDraw(int on);
    // 1 between a mouse press on the button and the release (or the mouse leaving it).
    int IsPressed() const { return pressed_; }

    ClickModifiers Modifiers;
    KeyRecord Key;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ReadModifiers(Qt::KeyboardModifiers modifiers);
    // A click that is not the mouse's: to the handler when set, else to the parent.
    void KeyboardClick(Qt::KeyboardModifiers modifiers);
    void OnClicked();

    HandlerLink_class clickHandler_;
    HandlerLink_class doubleClickHandler_;
    HandlerLink_class keyHandler_;
    int takesFocus_ = 1;
    int inFocusMessage_ = 0;
    int inShowMessage_ = 0;
    int inMouseRelease_ = 0;
    int pressed_ = 0;
    int keyboardDown_ = 0;
    int notifying_ = 0;
    QPointer<QWidget> filterTarget_;
};

// Spin button: two arrows. A left press on the upper half (vertical) or the right half
// (horizontal) calls the up handler, elsewhere the down handler.
class SpinButton_class : public QWidget, public CommonWindow_class {
public:
    explicit SpinButton_class(QWidget* parent = nullptr);
    ~SpinButton_class() override;

    HandlerLink_class SetDownHandler(const HandlerLink_class& handler);
    HandlerLink_class SetUpHandler(const HandlerLink_class& handler);

    int Horizontal = 0;  // 0 after construction: vertical

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    HandlerLink_class downHandler_;
    HandlerLink_class upHandler_;
    int pressedPart_ = 0;  // 1 up, 2 down
};

// Scroll bar with the scroll information of the Windows scroll bars: a range whose maximum
// includes the page (the last position is maximum - page + 1), a page, a position and the track
// position of a dragged thumb. The owner sets range, page and position through this class (not
// through QScrollBar's own setters).
//
// The control keeps a cached copy of the scroll information. SetPage, Enable, Disable and a
// thumb drag refresh it from the control; SetPosition applies the whole cache (range and page
// included) as it stands, and SetRange does not touch it, so an owner sets the range before it
// refreshes the cache with SetPage or Enable.
//
// Scroll notifications call the scroll handler with ScrollKind() set: 4 line up, 5 line down,
// 2 page up, 3 page down, 1 thumb released at a position. Dragging the thumb calls nothing but
// keeps the distance (GetDistance) from the track position at the last left press.
class ScrollBar_class : public QScrollBar, public CommonWindow_class {
public:
    enum : int { kThumbPosition = 1, kPageUp = 2, kPageDown = 3, kLineUp = 4, kLineDown = 5 };
    // Flags of SCROLLINFO's mask.
    enum : uint32_t {
        kRange = 0x1,
        kPage = 0x2,
        kPos = 0x4,
        kDisableNoScroll = 0x8,
        kTrackPos = 0x10,
        kAll = 0x17
    };

    struct ScrollInfo {
        uint32_t size = 28;
        uint32_t mask = 0;
        int32_t minimum = 0;
        int32_t maximum = 0;
        uint32_t page = 0;
        int32_t position = 0;
        int32_t trackPosition = 0;
    };

    explicit ScrollBar_class(QWidget* parent = nullptr);
    ScrollBar_class(Qt::Orientation orientation, QWidget* parent);
    ~ScrollBar_class() override;

    HandlerLink_class SetScrollHandler(const HandlerLink_class& handler);

    // Refreshes the cache, position 0, applies it all, enables the arrows.
    void Enable();
    // Refreshes the cache, position 0 and page = maximum - minimum in the cache, disables the
    // control.
    void Disable();
    void Show();
    void Hide();
    // Returns the previous page.
    int SetPage(int page);
    // Returns the position.
    int SetPosition(int position);
    // Both 0 while the cached range is 0 to 0.
    int GetTrackPosition() const;
    int GetDistance() const;
    // Sets the range (the pair ordered); the cache is not updated.
    void SetRange(int minimum, int maximum);
    int ConvertPosition(int position) const { return position; }

    int ScrollKind() const { return scrollKind_; }
    const ScrollInfo& CachedInfo() const { return info_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Construct();
    void RefreshCache();
    void Apply(uint32_t mask);
    void SyncRange();
    void OnNotification(int code);

    HandlerLink_class scrollHandler_;
    ScrollInfo info_;
    int scrollKind_ = 0;
    int distance_ = 0;
    int trackAtPress_ = 0;
    // The control's range and page, as the Windows scroll bar keeps them.
    int32_t rangeMinimum_ = 0;
    int32_t rangeMaximum_ = 0;
    uint32_t page_ = 0;
};

// Static text. The paint handler is called after the text is painted.
class StaticControl_class : public QLabel, public CommonWindow_class {
public:
    explicit StaticControl_class(QWidget* parent = nullptr);
    ~StaticControl_class() override;

    HandlerLink_class SetPaintHandler(const HandlerLink_class& handler);
    // Keeps the text and shows it.
    void SetText(const String_class& text);
    // The text shown.
    String_class GetText() const;

    virtual void Show();
    virtual void Hide();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    HandlerLink_class paintHandler_;
    String_class text_;
    int inShowMessage_ = 0;
};

class GroupBox_class : public QGroupBox, public CommonWindow_class {
public:
    explicit GroupBox_class(QWidget* parent = nullptr);
    ~GroupBox_class() override;

    virtual void Show();
    virtual void Hide();

private:
    int inShowMessage_ = 0;
};

// List box. A left release inside the list calls the click handler (Modifiers set while it
// runs), a left double-click the double-click handler; both before the list's own processing.
class Listbox_class : public QListWidget, public CommonWindow_class {
public:
    explicit Listbox_class(QWidget* parent = nullptr);
    ~Listbox_class() override;

    HandlerLink_class SetClickHandler(const HandlerLink_class& handler);
    HandlerLink_class SetDoubleClickHandler(const HandlerLink_class& handler);

    ClickModifiers Modifiers;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    HandlerLink_class clickHandler_;
    HandlerLink_class doubleClickHandler_;
    int inMouseRelease_ = 0;
};

// The Windows virtual-key code of a Qt key (0 when there is none).
uint8_t VirtualKeyCode(int qtKey);
