#pragma once
// The application object of the main program, as far as the toolkit's windows use it: the main
// window, the start-up window, the command line, the program's own registered messages, the
// event dispatch, opening a document and context help.
//
// The Qt application object (QApplication) is made by the program's entry point; this object
// stands beside it and keeps what the program adds. There is one per program, reachable through
// Instance() while it exists. The application control builds on it (single instance, the event
// table, the start-up and shutdown steps); the operations that it overrides are virtual here and
// do nothing in this class.
//
// Registered messages: the constructor registers the program's four messages (see the names
// below) with platform::RegisterMessageName and keeps their ids. A registered message is a
// platform::WindowMessageEvent of that id; InternesEreignisSenden posts "Velmorin event:
// Internal" to the main window, which carries the internal event out when it receives it.
//
// Help: while a help system is set, the application is the toolkit's help connection
// (DialogHelp_class), so the dialogs' Help buttons reach it. GUI thread only.
#include <QPointer>
#include <cstdint>
#include <deque>
#include <string>

#include "core/StringClass.h"
#include "ui/DialogHelp.h"

class QObject;
class QWidget;
class MessageCapture_class;
class HilfeSystem_klasse;

// A message as the application's event dispatch receives it (the platform's message record).
struct WindowMessageRecord {
    QObject* window = nullptr;
    int message = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Set when the message came from another process: wParam and lParam are then plain numbers
    // and must never be taken for addresses.
    bool fromOtherProcess = false;
    // The text that came with the message (code page 1252 bytes).
    std::string text;
};

class Application_class : public DialogHelp_class {
public:
    // Names of the program's registered messages.
    static constexpr const char* kUserInterfaceName = "Velmorin event: User Interface";
    static constexpr const char* kInternalName = "Velmorin event: Internal";
    static constexpr const char* kCommandlineName = "Velmorin event: Commandline";
    static constexpr const char* kSystemBugfixName = "Velmorin event: System bugfix";

    // The internal event that carries a command line (its value: the address of Kommandozeile).
    static constexpr int kCommandLineEvent = -1000;
    // Internal event codes the start-up window handles itself: bring the main window forward,
    // and the platform's File-Open command (open the file named in the message's text).
    static constexpr int kActivateEvent = 28;
    static constexpr int kFileOpenCommand = 0xE101;

    // The topic of the main window, asked for when help has no context.
    static constexpr int kMainWindowHelpTopic = 131200;

    // Becomes the program's application object; registers the four messages; clears the
    // start-up window pointer and the program parameter text.
    Application_class();
    ~Application_class() override;
    Application_class(const Application_class&) = delete;
    Application_class& operator=(const Application_class&) = delete;

    // The program's application object, or null.
    static Application_class* Instance();

    // Ids of the four registered messages.
    static int UserInterfaceMessage();
    static int InternalMessage();
    static int CommandlineMessage();
    static int SystemBugfixMessage();

    // The platform application's main window; null before it is made and once it is gone.
    QWidget* MainWindow() const { return mainWindow_; }
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }

    // Posts "Velmorin event: Internal" with the code as wParam and `value` as lParam to the main
    // window; nothing when there is no main window. Returns at once.
    void InternesEreignisSenden(int code, intptr_t value);

    // The event dispatch: looks the message up in the event table and runs the event. Nothing in
    // this class.
    virtual void EreignisNachschlagen(const WindowMessageRecord& message);

    // The platform application's "open this file as a document"; 1 when a document was opened.
    // Nothing in this class (0).
    virtual int OpenDocumentFile(const String_class& path);

    // Context help (DialogHelp_class): with a window and data 0 the window's context help id
    // stands for data; command 1 (context) without an id becomes 3 (index); command 3 without
    // an id shows the main window's topic, command 3 with data 1 the index, every other case the
    // topic `data`. Nothing without a help system.
    void HilfeAufrufen(QWidget* window, int command, int data) override;
    // A message dialog's help: the help system's HilfeAnzeigen.
    void HilfeAnzeigen(const String_class& name, int number, int force) override;

    // The help system (not owned); setting one makes this object the toolkit's help connection,
    // null takes it away.
    void SetHelpSystem(HilfeSystem_klasse* help);
    HilfeSystem_klasse* HelpSystem() const { return help_; }

    // Command lines that arrived and wait for their internal event -1000, oldest first: every
    // arrival posts one event, and every event takes its own command line, however many arrive
    // before the first runs.
    void KommandozeileEinreihen(const String_class& text);
    // The command line of an event -1000 whose value is `value`: for the address of Kommandozeile
    // the oldest waiting one (Kommandozeile itself when none waits); any other non-zero value is
    // the address of a text of this process.
    String_class KommandozeileAbholen(intptr_t value);

    // Set while a command line is being processed; a handed-over file waits for its end.
    int KommandozeileLaeuft = 0;

    // The start-up window, set by the single-instance step; its destructor clears it.
    MessageCapture_class* StartupWindow = nullptr;
    // The command line; a command line handed over by a second start replaces it.
    String_class Kommandozeile;
    // The platform application's help file path (set by HelpSystem_class::SetHelpFile).
    String_class HelpFilePath;

private:
    std::deque<String_class> waitingCommandLines_;
    QPointer<QWidget> mainWindow_;
    HilfeSystem_klasse* help_ = nullptr;
};

// Leaves the main window's active child frame without an active view: the view that has the
// keyboard focus in the active sub-window of the main window's MDI area gives it up. Nothing
// without a main window or an active sub-window.
void ClearActiveView(QWidget* mainWindow);
