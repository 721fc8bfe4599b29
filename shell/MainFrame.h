#pragma once
// The program's multi-document frame: a QMainWindow whose central widget is the MDI client
// (MainFrameClient_class, a QMdiArea), with the tool bar, the status bar and the menu object
// it shows. It routes the program's registered messages (the internal events to the
// application, the user-interface message to BedienungAktualisieren, every registered message
// once to the application's event lookup), offers every menu command to the current menu
// object before its own routing, and gives the program window its hooks. GUI thread only.
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

#include "core/StringClass.h"
#include "ui/Bars.h"

class Menu_class;
class Menu_klasse;
class MainFrame_class;
class QPainter;

class MainFrameClient_class : public QMdiArea {
public:
    explicit MainFrameClient_class(MainFrame_class* frame);
    // The window-list commands: nothing (the list activates the child itself).
    void FensterGewaehlt(int) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MainFrame_class* frame_;
};

class MainFrame_class : public QMainWindow {
public:
    MainFrame_class();
    ~MainFrame_class() override;

    MainFrameClient_class* Client() const { return client_; }
    ToolBar_class* Werkzeugleiste() const { return toolbar_; }
    StatusBar_class* Statusleiste() const { return statusbar_; }
    Menu_klasse* StandardMenu() const { return defaultMenu_; }
    // Non-zero when the frame and its bars exist.
    int RahmenGeladen = 0;

    // Hooks of the program window.
    virtual void ClientHintergrundLoeschen(QPainter* painter, const QRect& rect);
    virtual void ClientHintergrundZeichnen(const QRect&) {}
    virtual void GroesseGeaendert() {}
    virtual void AbbruchBefehl() {}
    virtual void BedienungAktualisieren() {}
    virtual String_class Titel() const;
    virtual void TitelSetzen(const String_class& text);
    virtual int VorSchliessen() { return 1; }
    virtual void Anzeigen();
    virtual void Verbergen();

    // Installs a menu object: the menu bar shows its menu; null or a menu object without a
    // menu is only remembered. The same menu again changes nothing.
    void MenuSetzen(Menu_class* menu);
    // A child frame going away hands its menu back: when it is the menu in use, the frame's own
    // menu takes its place, so nothing refers to the menu after it is deleted.
    void MenuVergessen(Menu_class* menu);
    Menu_class* AktuellesMenu() const { return current_; }
    int HilfeModusPruefen() const { return 1; }
    int IstAktivesKind(QWidget* window) const;
    // Fills the area being erased: solid in `background` (hatch 0) or hatched in `colour` on it.
    // Colours are 0x00BBGGRR values.
    void HintergrundFuellen(int hatch, uint32_t colour, uint32_t background);
    // The child windows the Window menu lists, in the order they were made.
    QList<QMdiSubWindow*> OffeneFenster() const;
    // Tiles the children side by side (0) or one above the other (1).
    void Nebeneinander(int horizontal);
    // Window > Cascade: the shown children one behind the other, each offset by a title bar from
    // the one before and as large as the client area leaves after the offsets (never less than
    // half of it), the active one in front.
    void Kaskadieren();

    // A command of the menu bar or the tool bar: first the current menu object, then the
    // frame's ordinary routing (frame commands, then the application). 1 when someone took it.
    // An item chosen in the menu bar comes here on the next turn of the event loop, after Qt's
    // menu code is done with the click, as the platform posts a menu's command.
    int Befehl(int commandId);
    // The session ends: children close without asking, then the frame closes.
    void SitzungBeenden();
    bool SitzungEndet() const { return sessionEnding_; }

protected:
    // The painter of the area being erased, while ClientHintergrundZeichnen runs.
    QPainter* ErasePainter() const { return erasePainter_; }
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // F1 outside a child frame: the program's help.
    void keyPressEvent(QKeyEvent* event) override;
    // Files dropped on the window open as documents, each as File Open would open it (local files
    // only; while drops are accepted, see setAcceptDrops).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ChildActivated(QMdiSubWindow* child);

    MainFrameClient_class* client_ = nullptr;
    ToolBar_class* toolbar_ = nullptr;
    StatusBar_class* statusbar_ = nullptr;
    Menu_klasse* defaultMenu_ = nullptr;
    QMenu* defaultMenuHandle_ = nullptr;
    Menu_class* current_ = nullptr;
    QPointer<QMdiSubWindow> lastActive_;
    QPainter* erasePainter_ = nullptr;
    QRect eraseRect_;
    String_class title_;
    bool inShowWindow_ = false;
    bool sessionEnding_ = false;
};
