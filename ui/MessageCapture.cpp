/*
 * Runs the start-up window, which receives registered messages from the program and from other
 * processes and also carries the busy lock. Messages arrive in event() and go through
 * HandleRegisteredMessage to the application object, as a command line, an activation, a file to
 * open or a record for lookup. Capture installs an application-wide event filter; until Release,
 * BusyInput swallows mouse and key input to widgets and offers left clicks and ordinary keys to
 * InfoFenster. The window title doubles as the name the message server listens under, so changing
 * the title changes that name.
 */
#include "ui/MessageCapture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "platform/Beep.h"
#include "platform/LocalMessages.h"
#include "ui/Application.h"
#include "ui/InfoWindow.h"

namespace {
// Button and key flags of a mouse message (MK_...).
constexpr int kFlagLeft = 0x01;
constexpr int kFlagRight = 0x02;
constexpr int kFlagShift = 0x04;
constexpr int kFlagControl = 0x08;
constexpr int kFlagMiddle = 0x10;

// buttons() holds what is down after the event: a left press gives 1, with Shift held 5, and the
// release of the only pressed button gives 0.
int MouseFlags(const QMouseEvent* event)
{
    int flags = 0;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton)
        flags |= kFlagLeft;
    if (buttons & Qt::RightButton)
        flags |= kFlagRight;
    if (buttons & Qt::MiddleButton)
        flags |= kFlagMiddle;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= kFlagShift;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= kFlagControl;
    return flags;
}

// A key of the system menu road (Alt held, or F10).
bool IsSystemKey(const QKeyEvent* event)
{
    return (event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_F10;
}

void Beep()
{
    platform::MessageBeep(platform::kBeepOk);
}

// Opens a handed-over file once no command line is being processed (a command line's dialog runs
// the events, among them this one): the file opens after the line that came before it.
void OpenAfterCommandLine(QWidget* main, const String_class& path)
{
    Application_class* application = Application_class::Instance();
    if (!application)
        return;
    if (application->KommandozeileLaeuft) {
        // Tries again every 50 ms until the command line is done. The path is captured by value,
        // and with `main` as context a pending try is dropped when that window is destroyed.
        QTimer::singleShot(50, main, [main, path] { OpenAfterCommandLine(main, path); });
        return;
    }
    application->OpenDocumentFile(path);
}
}  // namespace

MessageCapture_class::MessageCapture_class(const String_class& title)
    : QMainWindow(nullptr), server_(std::make_unique<platform::WindowMessageServer>(this))
{
    setObjectName(QStringLiteral("startupWindow"));
    setEnabled(false);
    // event() and HandleRegisteredMessage recognise messages by these ids, so they are fetched
    // before the title makes the window reachable.
    commandlineMessage_ = platform::RegisterMessageName(Application_class::kCommandlineName);
    internalMessage_ = platform::RegisterMessageName(Application_class::kInternalName);
    setWindowTitle(QString::fromLatin1(title.c_str()));  // listens under the title
    CaptureHolder_class::SetInstance(this);

    // Application activation: after default processing, internal event 28 to this window.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The present state is the starting point, so only a real change is reported. Inactive,
        // hidden and suspended all count as not active, and a move between them posts nothing.
        applicationActive_ = gui->applicationState() == Qt::ApplicationActive;
        QObject::connect(
            gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                const bool active = state == Qt::ApplicationActive;
                if (active == applicationActive_)
                    return;
                applicationActive_ = active;
                // Posted, not handled on the spot; Qt takes ownership of the event. It comes back
                // through event() and ends in ActivateMainWindow with 1 or 0.
                QCoreApplication::postEvent(
                    this, new platform::WindowMessageEvent(
                              internalMessage_, Application_class::kActivateEvent, active ? 1 : 0));
            });
    }
}

MessageCapture_class::~MessageCapture_class()
{
    // The lock goes first, while the window is still whole: the focus returns and the application
    // no longer filters through this object.
    Release();
    server_.reset();
    if (Application_class* application = Application_class::Instance()) {
        // Cleared only while it still names this window, so a successor's entry survives.
        if (application->StartupWindow == this)
            application->StartupWindow = nullptr;
    }
}

bool MessageCapture_class::Reachable() const
{
    return server_ && server_->IsListening();
}

void MessageCapture_class::Capture()
{
    // The lock does not nest: a second Capture changes nothing, and a single Release ends it.
    if (capturing_)
        return;
    // Read before clearFocus, which would leave nothing to give back in Release.
    rememberedFocus_ = QApplication::focusWidget();
    if (rememberedFocus_)
        rememberedFocus_->clearFocus();  // the focus is this window's while it holds the lock
    // A filter on the application object sees the events of all widgets in the GUI thread, those
    // of other windows included.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    capturing_ = 1;
}

void MessageCapture_class::Release()
{
    if (!capturing_)
        return;
    if (rememberedFocus_)
        rememberedFocus_->setFocus();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    capturing_ = 0;
    rememberedFocus_ = nullptr;
}

// Besides ending the lock, this makes event() pass registered messages to Qt's default handling
// untouched.
void MessageCapture_class::Deactivate()
{
    Release();
    listening_ = 0;
}

void MessageCapture_class::ActivateMainWindow(int flag)
{
    Application_class* application = Application_class::Instance();
    QWidget* main = application ? application->MainWindow() : nullptr;
    if (flag && main) {
        main->raise();
        main->activateWindow();
    }
    // Done for activation and deactivation alike, but only under the lock.
    if (capturing_ && main)
        ClearActiveView(main);
}

bool MessageCapture_class::event(QEvent* event)
{
    const int type = static_cast<int>(event->type());
    // Cheap tests come first: registered messages lie in Qt's user range and have a name. The cast
    // then rejects a foreign event that happens to carry the same type.
    if (listening_ && type >= QEvent::User && !platform::RegisteredMessageName(type).empty()) {
        if (auto* message = dynamic_cast<platform::WindowMessageEvent*>(event)) {
            if (HandleRegisteredMessage(*message))
                return true;
        }
    }
    return QMainWindow::event(event);
}

// True means the message is used up; after false, event() hands it on to QMainWindow as well. Only
// a command line with wParam -1 is used up, even when there is no application object to take it.
bool MessageCapture_class::HandleRegisteredMessage(platform::WindowMessageEvent& message)
{
    Application_class* application = Application_class::Instance();
    const int id = message.Message();

    if (id == commandlineMessage_) {
        if (message.wParam != -1)
            return false;
        if (application) {
            application->Kommandozeile = String_class(message.text.substr(0, platform::kMaxMessageText));
            if (application->MainWindow()) {  // without it no event would take the line
                application->KommandozeileEinreihen(application->Kommandozeile);
                // The event carries the address of the application's own string, which outlasts
                // this call; a local string would end with the function.
                application->InternesEreignisSenden(Application_class::kCommandLineEvent,
                                                    reinterpret_cast<intptr_t>(&application->Kommandozeile));
            }
            QWidget* main = application->MainWindow();
            if (main && main->isMinimized()) {
                // A minimised window comes back maximised, whatever its size was before; a window
                // in another state is left alone.
                main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
                main->show();
                main->repaint();
            }
        }
        return true;
    }

    if (id == internalMessage_) {
        if (message.wParam == Application_class::kActivateEvent) {
            ActivateMainWindow(message.lParam != 0 ? 1 : 0);
        } else if (message.wParam == Application_class::kFileOpenCommand && application) {
            // Behind the command line that came before it: the file opens after that line's
            // internal event has run.
            const String_class path(message.text.substr(0, platform::kMaxMessageText));
            // The queued call runs from the event loop after this function has returned, with its
            // own copy of the path, and is dropped if the main window is destroyed first. Without
            // a main window the file opens at once.
            if (QWidget* main = application->MainWindow())
                QMetaObject::invokeMethod(
                    main, [main, path] { OpenAfterCommandLine(main, path); }, Qt::QueuedConnection);
            else
                application->OpenDocumentFile(path);
        }
        return false;
    }

    // Any other registered message is copied into a record for the application. The result is not
    // used, so default handling follows in any case.
    if (application) {
        WindowMessageRecord record;
        record.window = this;
        record.message = id;
        record.wParam = message.wParam;
        record.lParam = message.lParam;
        record.fromOtherProcess = message.fromOtherProcess;
        record.text = message.text;
        application->EreignisNachschlagen(record);
    }
    return false;
}

void MessageCapture_class::changeEvent(QEvent* event)
{
    // Also runs for the title set in the constructor, which is how listening begins; the server
    // member must therefore exist before that. Characters outside Latin-1 turn into question marks
    // in the name.
    if (event->type() == QEvent::WindowTitleChange && server_)
        server_->Listen(windowTitle().toLatin1().toStdString());
    QMainWindow::changeEvent(event);
}

bool MessageCapture_class::eventFilter(QObject* watched, QEvent* event)
{
    // The application filter also sees objects that are not widgets, such as the native window an
    // input event reaches first. These pass, so the input is judged at its widget; the check also
    // makes the cast below valid.
    if (!capturing_ || !watched->isWidgetType())
        return false;
    return BusyInput(static_cast<QWidget*>(watched), event);
}

// True swallows the event. This holds for the information window's own widgets too, so under the
// lock its Ok button works only through HandleMouseButton and HandleKey.
bool MessageCapture_class::BusyInput(QWidget* target, QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            switch (mouse->button()) {
                case Qt::LeftButton: {
                    // Without an information window, or with a press beside its Ok button, nothing
                    // takes the click and the beep answers. The position is relative to `target`,
                    // matching the window passed along.
                    const bool taken = InfoFenster && InfoFenster->HandleMouseButton(
                                                          target, MouseFlags(mouse), at.x(), at.y(), 1);
                    if (!taken)
                        Beep();
                    break;
                }
                case Qt::RightButton:
                case Qt::MiddleButton:
                    Beep();
                    break;
                default:
                    break;
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && InfoFenster) {
                const QPoint at = mouse->position().toPoint();
                // The released button is no longer in the flags, so a plain left release passes 0,
                // the value that lets Ok end its loop; with Shift held it passes 4. The answer is
                // ignored, since a refused press has already beeped.
                InfoFenster->HandleMouseButton(target, MouseFlags(mouse), at.x(), at.y(), 0);
            }
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Alt combinations and F10 are refused before the information window is asked, so they
            // cannot operate Ok.
            if (IsSystemKey(key)) {
                Beep();
                return true;
            }
            // A key held down reports a repeat count of 2, a first press 1.
            const bool taken = InfoFenster && InfoFenster->HandleKey(target, StartInfo_class::KeyOf(key),
                                                                     key->isAutoRepeat() ? 2 : 1, 0);
            if (!taken)
                Beep();
            return true;
        }
        case QEvent::ShortcutOverride:
            event->accept();  // no shortcut fires: the key comes as a key press, to the lock
            return true;
        // Swallowed without a beep. The second press of a double click arrives as its own event
        // type, so it is not offered to the information window.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        // Painting, timers, focus and the rest pass, so windows keep drawing while the lock is
        // held.
        default:
            return false;
    }
}
