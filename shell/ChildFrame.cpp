#include "shell/ChildFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include "platform/GuiThread.h"
#include "platform/LocalMessages.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/Menu.h"
#include "shell/MenuResources.h"
#include "ui/Application.h"
#include "ui/DialogHelp.h"
#include "ui/FormTexts.h"
#include "ui/HelpSystem.h"
#include "ui/ResourceManager.h"
#include "ui/WindowCall.h"
#include "ui/WindowSupport.h"

namespace {
// The title change that waits, shared by every child frame.
String_class g_deferredTitle;
int g_deferredMark = 0;
bool g_blanking = false;
constexpr int kHelpPauseMs = 50;

MainFrame_class* MainFrame()
{
    auto* app = Application_class::Instance();
    return app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
}

// The child's content area: its paint event reaches the frame's Zeichnen while the contents
// exist.
class ChildCanvas : public QWidget {
public:
    explicit ChildCanvas(ChildFrame_class* frame) : frame_(frame) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (frame_->InhaltBereit)
            frame_->Zeichnen(event->rect());
    }

private:
    ChildFrame_class* frame_;
};
}  // namespace

ChildFrame_class::ChildFrame_class()
{
    menu_ = new Menu_klasse();
    // The menu object's commands are calls of this frame.
    WindowCall_class::BesitzerSetzen(menu_, this);
    setWidget(new ChildCanvas(this));
    setAttribute(Qt::WA_DeleteOnClose);
}

ChildFrame_class::~ChildFrame_class()
{
    // The area announces the next active child only after this object is gone; the main frame
    // must not hold on to our menu until then. (While the main frame itself is being destroyed,
    // the cast finds no main frame and nothing is asked of it.)
    if (QMdiArea* area = mdiArea())
        if (auto* frame = dynamic_cast<MainFrame_class*>(area->window()))
            frame->MenuVergessen(menu_);
    WindowCall_class::Zerstoeren(menu_);
    delete loadedMenu_;
}

bool ChildFrame_class::InMdiArea()
{
    if (mdiArea())
        return true;
    MainFrame_class* frame = MainFrame();
    if (!frame)
        return false;
    mainWindow_ = frame;
    frame->Client()->addSubWindow(this);
    IconSetzen(kIconId);
    PostUserInterface(frame);
    return true;
}

int ChildFrame_class::Erzeugen()
{
    if (!InMdiArea())
        return 0;
    if (!menu_->Handle()) {
        loadedMenu_ = MenueErstellen(kChildMenuId);
        menu_->Attach(loadedMenu_);
    }
    return 1;
}

void ChildFrame_class::MenuUebernehmen(QMenu* menu)
{
    if (!menu_->Handle())
        menu_->Attach(menu);
}

int ChildFrame_class::AuftragAusfuehren()
{
    return requestCode_;
}

void ChildFrame_class::Show()
{
    if (!InMdiArea())
        return;
    if (!inShowWindow_)
        show();
}

void ChildFrame_class::Hide()
{
    if (!inShowWindow_)
        hide();
}

int ChildFrame_class::Close()
{
    if (!closing_)
        close();
    return 1;
}

void ChildFrame_class::NachVorneHolen()
{
    if (inActivation_ || !mdiArea())
        return;
    raise();
    mdiArea()->setActiveSubWindow(this);
}

int ChildFrame_class::AuftragPosten(int code)
{
    requestCode_ = code;
    QPointer<ChildFrame_class> self(this);
    return platform::PostToGuiThread([self] {
        if (self)
            self->AuftragAusfuehren();
    })
               ? 1
               : 0;
}

void ChildFrame_class::TitelSetzen(const String_class& text)
{
    String_class own = TitelText;
    own.Trim();
    setWindowTitle(WindowText(own.empty() ? text : TitelText));
}

void ChildFrame_class::PostUserInterface(QWidget* mainWindow)
{
    if (mainWindow && Application_class::UserInterfaceMessage() != 0)
        QCoreApplication::postEvent(
            mainWindow, new platform::WindowMessageEvent(Application_class::UserInterfaceMessage(), 0, 0));
}

void ChildFrame_class::closeEvent(QCloseEvent* event)
{
    QPointer<QWidget> mainWindow = mainWindow_;
    closing_ = 1;
    MainFrame_class* frame = dynamic_cast<MainFrame_class*>(mainWindow.data());
    const bool sessionEnds = frame && frame->SitzungEndet();
    if (Close() != 0 || sessionEnds) {
        hide();
        event->accept();
        // A call of the frame still runs (a dialog of its command, its context menu's): the frame
        // goes once that call has returned, not on the next turn of the event loop.
        if (WindowCall_class::Laufend(this) && testAttribute(Qt::WA_DeleteOnClose)) {
            setAttribute(Qt::WA_DeleteOnClose, false);
            WindowCall_class::Zerstoeren(this);
        }
    } else {
        event->ignore();
    }
    PostUserInterface(mainWindow);
}

void ChildFrame_class::showEvent(QShowEvent* event)
{
    inShowWindow_ = true;
    QMdiSubWindow::showEvent(event);
    if (InhaltBereit)
        Show();
    inShowWindow_ = false;
}

void ChildFrame_class::hideEvent(QHideEvent* event)
{
    inShowWindow_ = true;
    QMdiSubWindow::hideEvent(event);
    if (InhaltBereit)
        Hide();
    inShowWindow_ = false;
}

void ChildFrame_class::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    if (InhaltBereit)
        Resize();
}

void ChildFrame_class::IconSetzen(int id)
{
    const QIcon icon = BundleIcon(id & 0xFFFF, QIcon());
    if (!icon.isNull())
        setWindowIcon(icon);
}

bool ChildFrame_class::event(QEvent* event)
{
    // A title set again as it stands (the window system does so when it makes the window) is
    // no change.
    const bool changed = event->type() == QEvent::WindowTitleChange && windowTitle() != shownTitle_;
    if (event->type() == QEvent::WindowTitleChange)
        shownTitle_ = windowTitle();
    if (changed && !g_blanking && g_deferredMark == 0) {
        // The title shows as blanks first; the text follows once the queue has run up to here.
        const QString title = windowTitle();
        g_deferredTitle = TextOfWindow(title);
        g_deferredMark = 1;
        g_blanking = true;
        setWindowTitle(QString(title.size(), QLatin1Char(' ')));
        g_blanking = false;
        QPointer<ChildFrame_class> self(this);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self) {
                    const String_class text = g_deferredTitle;
                    self->TitelSetzen(text);
                }
                g_deferredMark = 0;
            },
            Qt::QueuedConnection);
    }
    return QMdiSubWindow::event(event);
}

void ChildFrame_class::HilfeBefehl()
{
    QWidget* target = nullptr;
    MainFrame_class* frame = dynamic_cast<MainFrame_class*>(mdiArea() ? mdiArea()->window() : nullptr);
    QWidget* focus = QApplication::focusWidget();
    if (frame && focus && (focus == frame || frame->isAncestorOf(focus)))
        target = this;
    else if (qobject_cast<QDialog*>(QApplication::activeWindow()))
        target = QApplication::activeWindow();
    // F1 inside an open menu has no target.
    Menu_class* menu = frame ? frame->AktuellesMenu() : nullptr;
    if (menu && menu->HervorgehobenerEintrag())
        target = nullptr;
    Application_class* app = Application_class::Instance();
    if (app && target) {
        if (const int id = target->property(DialogHelp_class::kContextHelpProperty).toInt())
            app->HilfeAufrufen(target, 1, id);
        return;
    }
    if (app && app->HelpSystem())
        app->HelpSystem()->CloseAll();
    QPointer<MainFrame_class> guard(frame);
    QTimer::singleShot(kHelpPauseMs, QCoreApplication::instance(), [guard] {
        if (guard)
            guard->Befehl(cmd::kHelp);
    });
}

void ChildFrame_class::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        HilfeBefehl();
        event->accept();
        return;
    }
    TastenRecord record;
    record.taste = event->key();
    record.wiederholung = event->isAutoRepeat() ? 1 : 0;
    record.flags = static_cast<int32_t>(event->modifiers());
    const QString text = event->text();
    record.zeichen = text.isEmpty() ? 0 : text.at(0).unicode();
    TasteVerarbeiten(record);
    QMdiSubWindow::keyPressEvent(event);
}

void ChildFrame_class::Aktivierung(bool activated)
{
    inActivation_ = true;
    try {
        if (activated)
            NachVorneHolen();
        else
            Deaktiviert();
    } catch (...) {
    }
    inActivation_ = false;
}
