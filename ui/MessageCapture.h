#pragma once
// The program's start-up window: an invisible frame window with two jobs.
//
// It receives the program's own registered messages during and after start-up. A second start
// of the program hands its command line to it (platform::SendWindowMessage to the title
// "Velmorin Shell", message "Velmorin event: Commandline", wParam -1, the command line as the
// message's text), and the application sends its own command line through it, so that both
// arrive on one road as internal event -1000. "Velmorin event: Internal" with wParam 28 brings
// the main window forward (lParam 1: into the foreground), with wParam 0xE101 it opens the file
// named in the message's text as a document (queued to the main window, so after the internal
// event of a command line that arrived before it). Every other registered message goes to the
// application's event dispatch. The window listens for messages from other processes under its
// title (platform::WindowMessageServer): made with "Velmorin temporary startup", it is given the
// title "Velmorin Shell" by the single-instance step when no other instance runs.
//
// It is the busy lock: between Capture and Release it holds the mouse and the keyboard, so that
// clicks and keys anywhere in the program only beep; a click on the Ok button of an open
// information window and Enter or Esc still reach that window (it is offered every left button
// press and release and every key first).
//
// The application keeps a pointer to it (Application_class::StartupWindow), which the
// destructor clears. While it exists it is the program's capture holder (CaptureHolder_class).
// GUI thread only.
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "core/StringClass.h"
#include "ui/CaptureHolder.h"

namespace platform {
class WindowMessageEvent;
class WindowMessageServer;
}  // namespace platform

class MessageCapture_class : public QMainWindow, public CaptureHolder_class {
public:
    static constexpr const char* kTemporaryTitle = "Velmorin temporary startup";
    static constexpr const char* kShellTitle = "Velmorin Shell";

    // Made invisible and disabled, with the title; listening, not capturing.
    explicit MessageCapture_class(const String_class& title = kTemporaryTitle);
    ~MessageCapture_class() override;
    MessageCapture_class(const MessageCapture_class&) = delete;
    MessageCapture_class& operator=(const MessageCapture_class&) = delete;

    // When not capturing: remembers the focus window, takes the focus from it and holds mouse
    // and keyboard. A second Capture does nothing.
    void Capture() override;
    // When capturing: gives the focus back to the remembered window and lets mouse and keyboard
    // go.
    void Release() override;
    // The capturing flag.
    int IstAktiv() const override { return capturing_; }
    // Release, then the registered messages get default processing only (before the program
    // closes or restarts).
    void Deactivate();
    // Internal event 28: with `flag` set the main window becomes the foreground window; while
    // capturing, the main window's active child frame is left without an active view.
    void ActivateMainWindow(int flag);

    // 1 until Deactivate.
    int Listening() const { return listening_; }
    // True while other processes can reach the window under its title.
    bool Reachable() const;

protected:
    // The window procedure of the registered messages.
    bool event(QEvent* event) override;
    // The busy lock: the input of every window while capturing.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new title: listen under it.
    void changeEvent(QEvent* event) override;

private:
    // True when the message was handled (no default processing).
    bool HandleRegisteredMessage(platform::WindowMessageEvent& message);
    // True when the input event was taken by the busy lock.
    bool BusyInput(QWidget* target, QEvent* event);

    int listening_ = 1;
    int capturing_ = 0;
    QPointer<QWidget> rememberedFocus_;
    int commandlineMessage_ = 0;
    int internalMessage_ = 0;
    bool applicationActive_ = false;
    std::unique_ptr<platform::WindowMessageServer> server_;
};
