#include "shell/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "displays/manager/DisplayContainer.h"
#include "platform/ErrorOutput.h"
#include "platform/LocalMessages.h"
#include "platform/QtPath.h"
#include "shell/ChildFrame.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/MenuResources.h"
#include "shell/ShellHooks.h"
#include "shell/WindowListDialog.h"
#include "ui/Application.h"
#include "ui/FormTexts.h"
#include "ui/WindowCall.h"

namespace {
QColor FromColorRef(uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
constexpr int kFrameTitleText = 128;
}  // namespace

MainFrameClient_class::MainFrameClient_class(MainFrame_class* frame) : frame_(frame) {}

void MainFrameClient_class::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    QPainter painter(viewport());
    frame_->ClientHintergrundLoeschen(&painter, event->rect());
}

MainFrame_class::MainFrame_class()
{
    client_ = new MainFrameClient_class(this);
    setCentralWidget(client_);
    connect(client_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { ChildActivated(w); });

    toolbar_ = new ToolBar_class(this);
    toolbar_->setWindowTitle("Velmorin");
    addToolBar(Qt::TopToolBarArea, toolbar_);
    statusbar_ = new StatusBar_class(this);
    setStatusBar(statusbar_);
    statusbar_->AddPane(0, 1);
    for (int indicator : {59137, 59138, 59139})
        statusbar_->AddPane(indicator);

    defaultMenu_ = new Menu_klasse();
    defaultMenuHandle_ = MenueErstellen(kMainMenuId);
    defaultMenu_->Attach(defaultMenuHandle_);
    MenuSetzen(defaultMenu_);
    // A chosen item's command runs on the next turn of the event loop, once Qt's menu code has
    // finished with the click: a command may close the window whose menu it came from (the
    // options sheet reopens every database window), and that menu must not go while Qt still
    // handles the click in it.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* action) {
        if (const int id = Menu_class::ActionId(action))
            QMetaObject::invokeMethod(
                this, [this, id] { Befehl(id); }, Qt::QueuedConnection);
    });
    TitelSetzen(String_class());
    RahmenGeladen = 1;
}

MainFrame_class::~MainFrame_class()
{
    // The children go with the base class; their activation changes come too late for us.
    disconnect(client_, nullptr, this, nullptr);
    current_ = nullptr;
    delete defaultMenu_;
    delete defaultMenuHandle_;
}

void MainFrame_class::ClientHintergrundLoeschen(QPainter* painter, const QRect& rect)
{
    erasePainter_ = painter;
    eraseRect_ = rect;
    ClientHintergrundZeichnen(rect);
    erasePainter_ = nullptr;
}

void MainFrame_class::HintergrundFuellen(int hatch, uint32_t colour, uint32_t background)
{
    if (!erasePainter_)
        return;
    erasePainter_->fillRect(eraseRect_, FromColorRef(background));
    if (hatch != 0) {
        static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        const int index = (hatch >= 0 && hatch < 6) ? hatch : 0;
        erasePainter_->fillRect(eraseRect_, QBrush(FromColorRef(colour), kHatches[index]));
    }
}

String_class MainFrame_class::Titel() const
{
    if (!title_.empty())
        return title_;
    return TextOfWindow(windowTitle());
}

void MainFrame_class::TitelSetzen(const String_class& text)
{
    if (!text.empty()) {
        setWindowTitle(WindowText(text));
        title_ = text;
        return;
    }
    String_class loaded;
    loaded.LoadText(kFrameTitleText);
    const std::size_t cut = loaded.find_first_of("%1");
    if (cut != std::string::npos)
        loaded.resize(cut);
    title_ = loaded;
    setWindowTitle(WindowText(loaded));
}

void MainFrame_class::Anzeigen()
{
    if (!inShowWindow_)
        show();
}

void MainFrame_class::Verbergen()
{
    if (!inShowWindow_)
        hide();
}

void MainFrame_class::MenuSetzen(Menu_class* menu)
{
    if (!menu || !menu->Handle()) {
        current_ = menu;
        menuBar()->update();
        return;
    }
    if (!current_ || current_->Handle() != menu->Handle()) {
        menuBar()->clear();
        const QList<QAction*> actions = menu->Handle()->actions();
        for (QAction* action : actions)
            menuBar()->addAction(action);
    }
    current_ = menu;
    menuBar()->update();
}

void MainFrame_class::MenuVergessen(Menu_class* menu)
{
    if (!menu || current_ != menu)
        return;
    current_ = nullptr;
    MenuSetzen(defaultMenu_);
}

int MainFrame_class::IstAktivesKind(QWidget* window) const
{
    QMdiSubWindow* active = client_->activeSubWindow();
    return active && window && active == window ? 1 : 0;
}

QList<QMdiSubWindow*> MainFrame_class::OffeneFenster() const
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : client_->subWindowList(QMdiArea::CreationOrder))
        if (child->isVisible() || child->isMinimized())
            shown.append(child);
    return shown;
}

void MainFrame_class::Nebeneinander(int horizontal)
{
    const QList<QMdiSubWindow*> children = client_->subWindowList();
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : children)
        if (child->isVisible() && !child->isMinimized())
            shown.append(child);
    if (shown.isEmpty())
        return;
    const QRect area = client_->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        shown[i]->showNormal();
        if (horizontal)
            shown[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        else
            shown[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
    }
}

void MainFrame_class::Kaskadieren()
{
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* child : client_->subWindowList())
        if (child->isVisible() && !child->isMinimized())
            shown.append(child);
    if (shown.isEmpty())
        return;
    QMdiSubWindow* active = client_->activeSubWindow();
    if (active && shown.removeOne(active))
        shown.append(active);  // the active one last, in front
    const QRect area = client_->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    const int schritt = std::max(8, shown.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4);
    const int breite = std::max(area.width() / 2, area.width() - schritt * (n - 1));
    const int hoehe = std::max(area.height() / 2, area.height() - schritt * (n - 1));
    for (int i = 0; i < n; ++i) {
        shown[i]->showNormal();
        const int x = std::min(schritt * i, area.width() - breite);
        const int y = std::min(schritt * i, area.height() - hoehe);
        shown[i]->setGeometry(x, y, breite, hoehe);
        shown[i]->raise();
    }
    if (active)
        client_->setActiveSubWindow(active);
}

int MainFrame_class::Befehl(int commandId)
{
    int taken = 0;
    Menu_class* menu = current_ ? current_ : defaultMenu_;
    // The whole command, the program's own part after the menu object's included, is a call of
    // the menu object's window (and so of the database window holding it): a close of it while
    // a dialog of the command stands waits for the return.
    const WindowCall_class aufruf(menu);
    if (commandId != cmd::kNoRouting && menu)
        taken |= menu->Befehl(commandId);
    Application_class* app = Application_class::Instance();
    switch (commandId) {
        case cmd::kCancel:
            AbbruchBefehl();
            taken = 1;
            break;
        case cmd::kHelp:
            if (app)
                app->HilfeAufrufen(nullptr, 3, 0);
            taken = 1;
            break;
        case cmd::kHelpKey:
            if (app)
                app->HilfeAufrufen(nullptr, 3, 0);
            taken = 1;
            break;
        case cmd::kHelpIndex:
            if (app)
                app->HilfeAufrufen(nullptr, 3, 1);
            taken = 1;
            break;
        case cmd::kHelpFinder:
            if (app)
                app->HilfeAufrufen(nullptr, 11, 0);
            taken = 1;
            break;
        default:
            // The window list of the Window menu activates the chosen child.
            if (commandId >= cmd::kWindowListFirst && commandId <= cmd::kWindowListLast) {
                const QList<QMdiSubWindow*> children = OffeneFenster();
                const int index = commandId - cmd::kWindowListFirst;
                if (index < children.size()) {
                    QMdiSubWindow* child = children[index];
                    if (child->isMinimized())
                        child->showNormal();
                    client_->setActiveSubWindow(child);
                }
                taken = 1;
            }
            // More windows: the list of every window, the chosen one comes to the front.
            if (commandId == cmd::kWindowListMore) {
                FensterListeDialog_class::FensterWaehlen(client_, OffeneFenster());
                taken = 1;
            }
            break;
    }
    if (ShellHooks_class* hooks = ShellHooks())
        taken |= hooks->AnwendungsBefehl(commandId);
    return taken;
}

void MainFrame_class::SitzungBeenden()
{
    sessionEnding_ = true;
    close();
}

bool MainFrame_class::event(QEvent* event)
{
    auto* message = dynamic_cast<platform::WindowMessageEvent*>(event);
    if (!message)
        return QMainWindow::event(event);
    const int id = message->Message();
    if (id == Application_class::InternalMessage()) {
        if (message->fromOtherProcess)
            platform::WriteErrorLineRaw("Torvale: an internal event from another process was ignored");
        else if (ShellHooks_class* hooks = ShellHooks())
            hooks->InternesEreignis(static_cast<int>(message->wParam), message->lParam);
    }
    if (id == Application_class::UserInterfaceMessage())
        BedienungAktualisieren();
    if (Application_class* app = Application_class::Instance()) {
        WindowMessageRecord record;
        record.window = this;
        record.message = id;
        record.wParam = message->wParam;
        record.lParam = message->lParam;
        record.fromOtherProcess = message->fromOtherProcess;
        app->EreignisNachschlagen(record);
    }
    return true;
}

void MainFrame_class::closeEvent(QCloseEvent* event)
{
    // A snapshot of the children, each asked once; the first that refuses stops the closing
    // (at the end of a session none may refuse). A child hidden by then (a display container
    // whose database has closed) is no window of the user's and is not asked.
    // Guarded before the first is asked: closing one child may delete others.
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow* child : client_->subWindowList())
        children.append(child);
    for (const QPointer<QMdiSubWindow>& guard : children) {
        if (guard && guard->isVisible() && !guard->close() && !sessionEnding_) {
            event->ignore();
            return;
        }
    }
    VorSchliessen();
    QMainWindow::closeEvent(event);
    event->accept();
    // A call that holds the main window still runs (a question of the import over a database
    // window): the window, and the dialogs it parents, go once that call has returned.
    if (WindowCall_class::Laufend(this) && testAttribute(Qt::WA_DeleteOnClose)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        WindowCall_class::Zerstoeren(this);
    }
    // The program ends with its main window: a help window or a notice still on the screen does
    // not keep it running (and receiving, and holding the single instance). They go from the
    // screen unasked, since a notice refuses to close before its time and would stop the quit.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->hide();
    QCoreApplication::quit();
}

void MainFrame_class::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Befehl(cmd::kHelpKey);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

namespace {
// The local files of a drop, in their order.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}
}  // namespace

void MainFrame_class::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainFrame_class::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    activateWindow();
    for (const QString& file : files) {
        const std::string path = platform::PathFromQt(file);
        if (Application_class* application = Application_class::Instance(); application && !path.empty())
            application->OpenDocumentFile(String_class(path));
    }
}

void MainFrame_class::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    client_->viewport()->update();
    GroesseGeaendert();
}

void MainFrame_class::showEvent(QShowEvent* event)
{
    inShowWindow_ = true;
    QMainWindow::showEvent(event);
    Anzeigen();
    inShowWindow_ = false;
}

void MainFrame_class::hideEvent(QHideEvent* event)
{
    inShowWindow_ = true;
    QMainWindow::hideEvent(event);
    Verbergen();
    inShowWindow_ = false;
}

void MainFrame_class::ChildActivated(QMdiSubWindow* child)
{
    QMdiSubWindow* previous = lastActive_.data();
    lastActive_ = child;
    if (previous && previous != child) {
        if (auto* frame = dynamic_cast<ChildFrame_class*>(previous))
            frame->Aktivierung(false);
        else if (auto* container = dynamic_cast<DisplayContainer_klasse*>(previous))
            container->Aktivierung(false);
    }
    // A display container installs its own menu when it is activated.
    if (auto* container = dynamic_cast<DisplayContainer_klasse*>(child)) {
        container->Aktivierung(true);
        return;
    }
    auto* frame = dynamic_cast<ChildFrame_class*>(child);
    if (frame)
        frame->Aktivierung(true);
    Menu_klasse* menu = frame ? frame->Menu() : nullptr;
    MenuSetzen(menu && menu->Handle() ? static_cast<Menu_class*>(menu) : defaultMenu_);
}
