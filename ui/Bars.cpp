/*
 * Turns mouse presses and releases on tool buttons and status panes into calls of a click handler,
 * and supplies the tool buttons' tooltips and the message pane's status text. A press stores the
 * hit index in PressedIndex; a release on the same index counts as a click, and the handler reads
 * PressedIndex to learn which one it was. The tool bar sees its buttons' events through an event
 * filter and queues the handler call, while the status bar calls its handler directly from the
 * event. Either handler may destroy its bar, so both calls are guarded by a QPointer.
 */
#include "ui/Bars.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QToolTip>
#include <utility>

#include "ui/FormTexts.h"
#include "ui/WindowCall.h"

namespace {
// QAction has no indeterminate state of its own, so the bit is kept as a dynamic property on the
// action and read back from there.
constexpr const char* kIndeterminateProperty = "buttonIndeterminate";

// Other buttons, such as back and forward, are ignored and leave PressedIndex as it is.
bool IsMouseButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::MiddleButton || button == Qt::RightButton;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// ToolBar_class

namespace {
// Ends a tool bar button's status text when its command runs: a dialog the command opens takes
// the mouse before the button sees it leave (the leave ends it otherwise).
void StatusTextBeenden(QWidget* bar)
{
    // An empty status tip travels up the parent widgets to the main window, which then clears its
    // status bar's message.
    QStatusTipEvent ende{QString()};
    QCoreApplication::sendEvent(bar, &ende);
}
}  // namespace

ToolBar_class::ToolBar_class(QWidget* parent) : QToolBar(parent), CommonWindow_class(this), buttonInfo_(0) {}

ToolBar_class::~ToolBar_class()
{
    // The table holds plain pointers, so each text must be deleted here. CurrentKey is read
    // straight after GetAnyEntry, as the key of the entry just returned, and the entry leaves the
    // table before its text is deleted.
    while (void* value = buttonInfo_.GetAnyEntry()) {
        buttonInfo_.Remove(buttonInfo_.CurrentKey);
        delete static_cast<String_class*>(value);
    }
}

void ToolBar_class::EnableToolTips(int own)
{
    ownTips_ = own ? 1 : 0;
}

void ToolBar_class::SetTextId(int commandId, int textId)
{
    textIds_[commandId] = textId;
}

String_class ToolBar_class::SetButtonInfo(int commandId, const char* text)
{
    String_class newText = text ? String_class(text) : String_class();
    // The limit itself is already too long: a text of 79 characters stays whole, one of 80 is
    // abbreviated.
    if (newText.size() >= static_cast<std::size_t>(kMaxTipLength))
        newText.Abbreviate(35, 35);
    void* value = buttonInfo_.GetAt(commandId);
    if (!value) {
        if (!newText.empty()) {
            void* stored = new String_class(newText);
            buttonInfo_.Add(commandId, stored);
        }
        return String_class();
    }
    auto* stored = static_cast<String_class*>(value);
    String_class previous = *stored;
    // Null drops the entry, while an empty text keeps it with nothing in it; ToolTipText treats
    // both as no text. The previous text was copied above, because the stored one is deleted or
    // overwritten here.
    if (!text) {
        buttonInfo_.Remove(commandId);
        delete stored;
    } else {
        *stored = newText;
    }
    return previous;
}

QAction* ToolBar_class::AddButton(int commandId, const QIcon& icon, const String_class& text)
{
    // Icon and text are ignored for a separator. It gets the data 0, so looking up command id 0
    // finds the first separator.
    QAction* action = commandId == 0 ? addSeparator() : addAction(icon, WindowText(text));
    action->setData(commandId);
    return action;
}

int ToolBar_class::CommandToIndex(int commandId) const
{
    const QList<QAction*> all = actions();
    for (int i = 0; i < all.size(); ++i)
        if (all[i]->data().toInt() == commandId)
            return i;
    return -1;
}

int ToolBar_class::GetItemID(int index) const
{
    const QList<QAction*> all = actions();
    if (index < 0 || index >= all.size() || all[index]->isSeparator())
        return 0;
    return all[index]->data().toInt();
}

int ToolBar_class::HasButton(int commandId) const
{
    return CommandToIndex(commandId) >= 0 ? 1 : 0;
}

// Sets the whole state at once: a bit that is missing switches its state off. For example, 0x05
// gives an enabled, checked and visible button, while 0 gives a disabled, unchecked one that is
// still visible.
int ToolBar_class::SetButtonState(int commandId, int state)
{
    const int index = CommandToIndex(commandId);
    if (index < 0)
        return 0;
    QAction* action = actions()[index];
    action->setEnabled((state & kEnabled) != 0);
    // Qt ignores a check on an action that is not checkable, so it is made checkable first. It
    // stays checkable when the check is taken away later.
    if (state & kChecked) {
        action->setCheckable(true);
        action->setChecked(true);
    } else if (action->isCheckable()) {
        action->setChecked(false);
    }
    action->setVisible((state & kHidden) == 0);
    action->setProperty(kIndeterminateProperty, (state & kIndeterminate) != 0);
    // The pressed look belongs to the button widget, not to the action, so it can only be set when
    // the action is shown by a QToolButton.
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
        button->setDown((state & kPressed) != 0);
    return 1;
}

int ToolBar_class::GetButtonState(int commandId) const
{
    const int index = CommandToIndex(commandId);
    if (index < 0)
        return -1;
    const QAction* action = actions()[index];
    int state = 0;
    if (action->isEnabled())
        state |= kEnabled;
    if (action->isChecked())
        state |= kChecked;
    if (!action->isVisible())
        state |= kHidden;
    if (action->property(kIndeterminateProperty).toBool())
        state |= kIndeterminate;
    if (const auto* button = qobject_cast<const QToolButton*>(widgetForAction(const_cast<QAction*>(action))))
        if (button->isDown())
            state |= kPressed;
    return state;
}

// Returns the handler that was set before, so a caller can put it back.
HandlerLink_class ToolBar_class::SetClickHandler(const HandlerLink_class& handler)
{
    return std::exchange(clickHandler_, handler);
}

int ToolBar_class::HitTest(QPoint point) const
{
    const QList<QAction*> all = actions();
    for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
        const QWidget* widget = widgetForAction(all[i]);
        // Button geometry is relative to the bar, like the point. Buttons that are not showing are
        // skipped, since their old rectangle could still contain the point.
        if (widget && widget->isVisible() && widget->geometry().contains(point))
            return i;
    }
    return -1;
}

String_class ToolBar_class::ToolTipText(int commandId) const
{
    if (commandId < 0 || commandId > 0xFFFF)
        return String_class();
    if (ownTips_) {
        // The command's text: the part after the first line break when there is one.
        const auto eigene = textIds_.find(commandId);
        String_class text;
        text.LoadText(eigene != textIds_.end() ? eigene->second : commandId);
        const std::size_t lineBreak = text.find('\n');
        // "Save the file\nSave" gives "Save". A text without a line break, or with one at the very
        // start, is returned whole.
        if (lineBreak != std::string::npos && lineBreak >= 1)
            text = String_class(text.substr(lineBreak + 1));
        return text;
    }
    auto& table = const_cast<Table_class&>(buttonInfo_);
    const auto* stored = static_cast<const String_class*>(table.GetAt(commandId));
    if (!stored || stored->empty())
        return String_class();
    return String_class(stored->substr(0, kMaxTipLength));
}

// False means that the bar has no text for this button; the event filter then lets the event
// through, and the button shows its action's own tooltip.
bool ToolBar_class::ShowTip(QWidget* button, QEvent* e)
{
    const QList<QAction*> all = actions();
    for (QAction* action : all) {
        if (widgetForAction(action) != button)
            continue;
        if (action->isSeparator())
            return false;
        const String_class text = ToolTipText(action->data().toInt());
        if (text.empty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), WindowText(text), button);
        return true;
    }
    return false;
}

void ToolBar_class::MousePress(QPoint point)
{
    PressedIndex = HitTest(point);
}

void ToolBar_class::MouseRelease(QPoint point)
{
    const int index = HitTest(point);
    // Pressing button 2 and releasing over button 3 does nothing, and neither does a click on a
    // separator, whose id is 0.
    if (index >= 0 && index == PressedIndex && GetItemID(index) != 0 && clickHandler_.IsSet()) {
        StatusTextBeenden(this);
        // The command runs on the next turn of the event loop, once Qt is done with the click, as
        // a command of the menu bar does: it may close the window the bar belongs to.
        QMetaObject::invokeMethod(
            this, [this, index] { KlickAusfuehren(index); }, Qt::QueuedConnection);
    }
    PressedIndex = -1;
}

void ToolBar_class::KlickAusfuehren(int index)
{
    // Checked again, because the handler or the buttons may have changed between the release and
    // this call.
    if (!clickHandler_.IsSet() || GetItemID(index) == 0)
        return;
    // A call of the bar's window: a close of it while the command waits in a dialog is put off
    // until the command has returned.
    const WindowCall_class aufruf(this);
    // The handler may delete the bar; PressedIndex may be written afterwards only if the bar still
    // exists.
    QPointer<ToolBar_class> alive(this);
    PressedIndex = index;
    clickHandler_.Call(this);
    if (alive)
        PressedIndex = -1;
}

bool ToolBar_class::event(QEvent* e)
{
    // A button ignores clicks other than left ones, so Qt passes them on to the bar after the
    // event filter has already seen them. The second press only stores the same index again, and
    // the second release finds PressedIndex at -1, so the click still counts once.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (IsMouseButton(mouse->button())) {
            if (e->type() == QEvent::MouseButtonPress)
                MousePress(mouse->position().toPoint());
            else
                MouseRelease(mouse->position().toPoint());
        }
    }
    return QToolBar::event(e);
}

bool ToolBar_class::eventFilter(QObject* watched, QEvent* e)
{
    auto* button = qobject_cast<QWidget*>(watched);
    if (button && button->parentWidget() == this) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(e);
                if (IsMouseButton(mouse->button())) {
                    // Mouse positions arrive relative to the button, but HitTest expects bar
                    // coordinates: x 5 in a button that starts at 60 becomes 65.
                    const QPoint point = button->mapTo(this, mouse->position().toPoint());
                    if (e->type() == QEvent::MouseButtonPress)
                        MousePress(point);
                    else
                        MouseRelease(point);
                }
                // Presses and releases are only observed, not consumed, so the button still gets
                // them and draws itself as usual.
                break;
            }
            case QEvent::ToolTip:
                if (ShowTip(button, e))
                    return true;
                break;
            default:
                break;
        }
    }
    return QToolBar::eventFilter(watched, e);
}

void ToolBar_class::actionEvent(QActionEvent* e)
{
    // The base class must run first: it creates the widget for a new action, and before that there
    // is nothing to install the filter on.
    QToolBar::actionEvent(e);
    if (e->type() == QEvent::ActionAdded)
        if (QWidget* widget = widgetForAction(e->action()))
            widget->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// StatusBar_class

StatusBar_class::StatusBar_class(QWidget* parent) : QStatusBar(parent), CommonWindow_class(this)
{
    // The bar's own message area has no width beside a stretching message pane: the pane shows it.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& text) {
        QLabel* pane = nullptr;
        for (const PaneInfo& info : panes_)
            if (info.commandId == 0) {
                pane = info.label;
                break;
            }
        if (!pane)
            return;
        if (!text.isEmpty()) {
            // Only the first status text saves the pane's own text. With "Ready" in the pane,
            // "Open" and then "Save" leave "Ready" saved, and the empty text at the end brings it
            // back.
            if (!statusTextZeigt_)
                eigenerText_ = pane->text();
            statusTextZeigt_ = true;
            statusText_ = text;
            pane->setText(text);
        } else if (statusTextZeigt_) {
            // A text the owner set meanwhile stays.
            if (pane->text() == statusText_)
                pane->setText(eigenerText_);
            statusTextZeigt_ = false;
        }
    });
}

StatusBar_class::~StatusBar_class() = default;

HandlerLink_class StatusBar_class::SetClickHandler(const HandlerLink_class& handler)
{
    return std::exchange(clickHandler_, handler);
}

QLabel* StatusBar_class::AddPane(int commandId, int stretch, const String_class& text)
{
    auto* label = new QLabel(WindowText(text), this);
    // Clicks on a pane are the bar's.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Permanent widgets are not covered by temporary messages. A negative stretch counts as 0.
    addPermanentWidget(label, std::max(stretch, 0));
    // The index of a pane is its order of adding. The bar owns the label as its parent, and the
    // list keeps a plain pointer, so a label must not be deleted while the bar is in use.
    panes_.push_back(PaneInfo{commandId, label});
    return label;
}

int StatusBar_class::PaneCommandId(int index) const
{
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].commandId : 0;
}

QLabel* StatusBar_class::Pane(int index) const
{
    return index >= 0 && index < PaneCount() ? panes_[static_cast<std::size_t>(index)].label : nullptr;
}

int StatusBar_class::HitTest(QPoint point) const
{
    // Of overlapping panes the one added last wins; hidden ones are skipped.
    for (int i = PaneCount() - 1; i >= 0; --i) {
        const QLabel* label = panes_[static_cast<std::size_t>(i)].label;
        if (label->isVisible() && label->geometry().contains(point))
            return i;
    }
    return -1;
}

bool StatusBar_class::event(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (IsMouseButton(mouse->button())) {
            const int index = HitTest(mouse->position().toPoint());
            if (e->type() == QEvent::MouseButtonPress) {
                PressedIndex = index;
            } else {
                // PressedIndex still holds the pane during the call and is reset only afterwards,
                // also when the release missed the pane.
                if (index >= 0 && index == PressedIndex && PaneCommandId(index) != 0 &&
                    clickHandler_.IsSet()) {
                    QPointer<StatusBar_class> alive(this);
                    clickHandler_.Call(this);
                    // If the handler destroyed the bar, neither its members nor the base class may
                    // be touched any more, so the event ends here as handled.
                    if (!alive)
                        return true;
                }
                PressedIndex = -1;
            }
        }
    }
    return QStatusBar::event(e);
}
