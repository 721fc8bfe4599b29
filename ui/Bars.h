#pragma once
// The tool bar and the status bar of the main window and the display windows.
//
// Tool bar: its buttons are QActions whose data() holds the command id (an int); a separator
// counts as a button of command id 0. Clicks (a press and a release of any mouse button on the
// same button) call the click handler on the next turn of the event loop, as a call of the bar's
// window (ui/WindowCall.h); PressedIndex tells the handler which button it was. The
// owner enables, checks and hides buttons itself with SetButtonState.
//
// Tooltips: the bar keeps its own table of tooltip texts by command id (SetButtonInfo). A
// button whose command id has a text in the table shows that text; any other button shows its
// action's tool tip. With the bar's own tooltip control (EnableToolTips(1)) a button shows the
// language text of its command id instead (or of the text id set for it with SetTextId), the
// part after its first line break when it has one.
//
// Status bar: its panes are labels added with AddPane, each with a command id (0 for the message
// pane); a press and a release on the same pane of a non-zero id call the click handler. A
// status text (the first line of a hovered button's or menu item's text) shows in the message
// pane, which takes the bar's width, and the pane's own text comes back when it ends.
#include <QIcon>
#include <QStatusBar>
#include <QToolBar>
#include <map>
#include <vector>

#include "core/HandlerLink.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "ui/CommonWindow.h"

class QAction;
class QLabel;

class ToolBar_class : public QToolBar, public CommonWindow_class {
public:
    // Button states (TBSTATE_*).
    enum : int { kChecked = 0x01, kPressed = 0x02, kEnabled = 0x04, kHidden = 0x08, kIndeterminate = 0x10 };
    // A tooltip text of this length or more is abbreviated to its first and last 35 characters.
    static constexpr int kMaxTipLength = 80;

    explicit ToolBar_class(QWidget* parent = nullptr);
    ~ToolBar_class() override;

    int IsCreated() const { return 1; }
    // 1: the bar's own tooltip control; 0: the application's usual tooltips.
    void EnableToolTips(int own);
    // The language text a button's own tooltip comes from, in place of its command id's.
    void SetTextId(int commandId, int textId);
    // Sets the tooltip text of a command id and returns the previous one (empty for none). No
    // text (null) removes the entry; an empty text for an id without entry stores nothing.
    String_class SetButtonInfo(int commandId, const char* text);
    // Sets the state bits of the button of a command id; 1 when the bar has that button, else 0.
    int SetButtonState(int commandId, int state);
    // The state bits of the button of a command id; -1 when there is none.
    int GetButtonState(int commandId) const;
    // 1 when the command id has a button on the bar.
    int HasButton(int commandId) const;
    HandlerLink_class SetClickHandler(const HandlerLink_class& handler);

    // Adds a button (an action with the command id); 0 adds a separator.
    QAction* AddButton(int commandId, const QIcon& icon = QIcon(), const String_class& text = String_class());
    // The index of the button of a command id (-1 for none), and the command id of a button
    // (0 for a separator or an index outside the bar).
    int CommandToIndex(int commandId) const;
    int GetItemID(int index) const;
    // The index of the button whose rectangle holds the point (bar coordinates), the last one
    // first; -1 for none.
    int HitTest(QPoint point) const;
    // The tooltip text the bar gives for a command id: the table's text (at most 80
    // characters), or with the bar's own tooltip control the command's language text; empty
    // when the bar leaves the tip to the action.
    String_class ToolTipText(int commandId) const;
    // The number of entries in the tooltip table.
    int ButtonInfoCount() const { return buttonInfo_.GetCount(); }

    // The button of the last press, -1 when none; still set while the click handler runs.
    int PressedIndex = -1;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void actionEvent(QActionEvent* e) override;

private:
    // Press and release of a mouse button at `point` (bar coordinates); true when handled.
    void MousePress(QPoint point);
    void MouseRelease(QPoint point);
    // The click handler for the button of the index, posted by the release.
    void KlickAusfuehren(int index);
    bool ShowTip(QWidget* button, QEvent* e);

    Table_class buttonInfo_;  // command id -> owned String_class*
    int ownTips_ = 0;
    std::map<int, int> textIds_;  // command id -> language text id of its own tooltip
    HandlerLink_class clickHandler_;
};

class StatusBar_class : public QStatusBar, public CommonWindow_class {
public:
    explicit StatusBar_class(QWidget* parent = nullptr);
    ~StatusBar_class() override;

    HandlerLink_class SetClickHandler(const HandlerLink_class& handler);

    // Adds a pane showing `text`; `stretch` above 0 lets it take the free width.
    QLabel* AddPane(int commandId, int stretch = 0, const String_class& text = String_class());
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    int PaneCommandId(int index) const;
    QLabel* Pane(int index) const;
    // The index of the pane whose rectangle holds the point, the last one first; -1 for none.
    int HitTest(QPoint point) const;

    // The pane of the last press, -1 when none; still set while the click handler runs.
    int PressedIndex = -1;

protected:
    bool event(QEvent* e) override;

private:
    struct PaneInfo {
        int commandId;
        QLabel* label;
    };
    std::vector<PaneInfo> panes_;
    HandlerLink_class clickHandler_;
    // While a status text shows: the message pane's own text and the status text shown.
    QString eigenerText_;
    QString statusText_;
    bool statusTextZeigt_ = false;
};
