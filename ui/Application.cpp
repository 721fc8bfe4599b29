/*
 * Keeps what the program adds beside Qt's application object: the message ids, the main window,
 * the waiting command lines and the help connection. The constructor registers the messages; until
 * then the ids are 0 and no internal event is posted. Internal events go through Qt's event queue
 * to the main window. For a command line the event carries only a marker address, while the text
 * itself waits in a queue of its own. Help requests are resolved to a topic number here before
 * they reach the help system.
 */
#include "ui/Application.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>
#include <QWidget>

#include "core/Options.h"
#include "platform/LocalMessages.h"
#include "ui/HelpSystem.h"
#include "ui/ToolkitServices.h"

namespace {
Application_class* g_application = nullptr;

// Ids of the program's registered messages, kept for the life of the process.
int g_userInterface = 0;
int g_internal = 0;
int g_commandline = 0;
int g_systemBugfix = 0;
}  // namespace

Application_class::Application_class()
{
    g_application = this;
    InstallToolkitServices();
    g_userInterface = platform::RegisterMessageName(kUserInterfaceName);
    g_internal = platform::RegisterMessageName(kInternalName);
    g_commandline = platform::RegisterMessageName(kCommandlineName);
    g_systemBugfix = platform::RegisterMessageName(kSystemBugfixName);
    StartupWindow = nullptr;
    ProgrammParameter = String_class();  // set again only by the start-up, before the options load
}

Application_class::~Application_class()
{
    // Takes this object out as the toolkit's help connection, which would otherwise keep pointing
    // at a destroyed object.
    SetHelpSystem(nullptr);
    if (g_application == this)
        g_application = nullptr;
}

Application_class* Application_class::Instance()
{
    return g_application;
}

int Application_class::UserInterfaceMessage()
{
    return g_userInterface;
}
int Application_class::InternalMessage()
{
    return g_internal;
}
int Application_class::CommandlineMessage()
{
    return g_commandline;
}
int Application_class::SystemBugfixMessage()
{
    return g_systemBugfix;
}

void Application_class::InternesEreignisSenden(int code, intptr_t value)
{
    QWidget* window = mainWindow_;
    if (!window || g_internal == 0)
        return;
    // Qt's queue takes ownership of the event. If `value` is an address, what it points to must
    // live until the event has run.
    QCoreApplication::postEvent(window, new platform::WindowMessageEvent(g_internal, code, value));
}

void Application_class::KommandozeileEinreihen(const String_class& text)
{
    waitingCommandLines_.push_back(text);
}

String_class Application_class::KommandozeileAbholen(intptr_t value)
{
    // The address of Kommandozeile is only a marker for "take the next waiting text". Any other
    // non-zero value is dereferenced, so it must be the address of a live String_class.
    if (value != reinterpret_cast<intptr_t>(&Kommandozeile))
        return value ? *reinterpret_cast<const String_class*>(value) : String_class();
    if (waitingCommandLines_.empty())
        return Kommandozeile;
    String_class text = std::move(waitingCommandLines_.front());
    waitingCommandLines_.pop_front();
    return text;
}

void Application_class::EreignisNachschlagen(const WindowMessageRecord&) {}

int Application_class::OpenDocumentFile(const String_class&)
{
    return 0;
}

void Application_class::HilfeAufrufen(QWidget* window, int command, int data)
{
    if (window && data == 0)
        data = window->property(DialogHelp_class::kContextHelpProperty).toInt();
    // Without an id, command 1 becomes 3 and ends at topic 131200. With a window id of 500,
    // command 1 keeps data 500 and shows topic 500.
    if (command == 1 && data == 0)
        command = 3;
    int helpCommand = HelpSystem_class::kHelpContext;
    int helpData = data;
    if (command == 3 && data == 0) {
        helpData = kMainWindowHelpTopic;
    } else if (command == 3 && data == 1) {
        // The index the user asked for: shown in the topic pane too (data 1).
        helpCommand = HelpSystem_class::kDisplayIndex;
        helpData = 1;
    }
    if (help_)
        help_->CallHtmlHelp(HelpFilePath, helpCommand, helpData, 0);
}

void Application_class::HilfeAnzeigen(const String_class& name, int number, int force)
{
    if (help_)
        help_->HilfeAnzeigen(name, number, force);
}

void Application_class::SetHelpSystem(HilfeSystem_klasse* help)
{
    help_ = help;
    // On removal the connection is cleared only if it is still this object, so one set by somebody
    // else stays.
    if (help_)
        DialogHelp_class::SetInstance(this);
    else if (DialogHelp_class::Instance() == this)
        DialogHelp_class::SetInstance(nullptr);
}

void ClearActiveView(QWidget* mainWindow)
{
    auto* frame = qobject_cast<QMainWindow*>(mainWindow);
    auto* area = frame ? qobject_cast<QMdiArea*>(frame->centralWidget()) : nullptr;
    QMdiSubWindow* child = area ? area->activeSubWindow() : nullptr;
    if (!child)
        return;
    if (QWidget* view = child->focusWidget())
        view->clearFocus();
}
