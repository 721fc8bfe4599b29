#pragma once
// The program's modeless notice: a small window with an icon and one line of text that a
// caller puts up while it works and takes down afterwards. It takes no input. The caller can
// keep it visible for a minimum time when taking it down (Hide), or let it hide itself after a
// number of seconds (Show, at most 20).
//
//     MessageBox_class box(nullptr, 1);
//     box.SetTextId(id);
//     box.PositionOverWindow(mainWindow);
//     box.Show(0);
//     ...work...
//     box.Hide(2);
//
// The window is made at construction; without a window system (no widget application, or
// another thread) there is none, and Show, Hide and PositionOverWindow do nothing. GUI thread
// only. The window itself (Qt) lives in the implementation.
#include <cstdint>
#include <memory>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class QWidget;
class Timer_class;
class MessageBoxWindow;

class MessageBox_class : public VelmorinLink_klasse {
public:
    // The longest time Show lets the box stand before it hides itself.
    static constexpr int16_t kMaxDisplaySeconds = 20;

    // Creates the (hidden) window over `parent`, caption "Velmorin", the information icon. The
    // second argument is not used.
    MessageBox_class(QWidget* parent, int unused);
    ~MessageBox_class() override;
    MessageBox_class(const MessageBox_class&) = delete;
    MessageBox_class& operator=(const MessageBox_class&) = delete;

    // Accepts IDI_HAND (32513), IDI_QUESTION (32514), IDI_EXCLAMATION (32515) or IDI_ASTERISK
    // (32516) (1); any other id keeps the icon (0).
    int SetIcon(int iconId);
    // Over the desktop, empty caption, information icon, the text.
    void SetText(const String_class& text);
    // As SetText with language text `textId`, but with the caption "Velmorin".
    void SetTextId(int textId);
    // Centres the box horizontally over `window` (the desktop when null) at a third of its
    // height, lifted so that it ends above the desktop's bottom, in the topmost layer.
    void PositionOverWindow(QWidget* window);
    // Puts the window into the topmost layer (flag set) or out of it.
    void SetTopMost(int flag);
    // Shows the box; it hides itself after `seconds` (at most 20) whole seconds of calendar
    // time, checked once a second; 0 or less: it stays until Hide.
    void Show(int16_t seconds);
    // Takes the box down, after keeping it visible until `minimumSeconds` whole calendar
    // seconds have passed since the last Show (the calling thread sleeps for the rest).
    void Hide(int minimumSeconds);
    // The once-a-second check of Show: 1 while the display time runs, else hides the box and
    // returns 0.
    virtual int CheckIdleTimeout(void* timer);

    // Text and caption of the next Show.
    String_class Text;
    String_class Caption;

    int IconId() const { return iconId_; }
    int16_t DisplaySeconds() const { return displaySeconds_; }
    int64_t ShownTime() const { return shownTime_; }
    int TopMost() const { return topMost_; }
    QWidget* Window() const;

private:
    void LoadData();
    // Calendar seconds since Show (never below 0; stores the check time).
    int64_t SecondsShown();

    QWidget* parent_;
    int iconId_ = 32516;
    int64_t shownTime_ = 0;
    int64_t checkTime_ = 0;
    std::unique_ptr<Timer_class> idleTimer_;
    int16_t displaySeconds_ = 0;
    int topMost_ = 0;
    std::unique_ptr<MessageBoxWindow> window_;
};
