#pragma once
// A display container: the window of the main window's client area in which one display kind
// lives (151 series, 152 single exam, 153 right/left eye, 154 trend). Its first Initialisieren
// creates the display control of its kind; from then on every command to the display goes
// through the container. A kind whose display cannot be created stays unavailable: the
// container shows the kind's warning and answers -1, and the program goes on.
//
// Where the containers live comes from the program's container surroundings (set by the main
// program): the client area they are added to, the main window's client size and the heights of
// the docked bars, the menus and the tool bar that follow the active container. Without
// surroundings a container is a window of its own, places itself in a 300 x 300 area and has no
// menu. GUI thread only.
//
// Activation (the main window calls Aktivierung when the container becomes or stops being its
// active child): the container gets a new menu object with the child menu, which becomes the
// main window's menu with its command states, the tool bar follows, and once the activation is
// over the display takes the keyboard focus. Deactivation takes two items out of a menu of more
// than four top-level items (positions 0 and 3, or 1 and 4 while a maximised child's system menu
// stands first) and clears the main window's record of its menu; the next activation builds the
// menu anew, so it always shows all its items.
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSize>
#include <cstdint>
#include <vector>

#include "core/StringClass.h"
#include "displays/manager/ContainerPlacement.h"

class QMdiArea;
class DisplayControl_klasse;

// A menu object and its menu, made for a container (see ContainerUmgebung::MenuErzeugen).
struct ContainerMenu {
    QObject* objekt = nullptr;
    QMenu* menu = nullptr;
};

class ContainerUmgebung {
public:
    virtual ~ContainerUmgebung() = default;
    // The client area the containers are windows of (null: none).
    virtual QMdiArea* Bereich() = 0;
    // The main window's client size, tool bar and status bar included.
    virtual QSize HauptfensterGroesse() = 0;
    // The heights of the tool bar and the status bar when docked and visible, else 0.
    virtual int WerkzeugleisteHoehe() = 0;
    virtual int StatusleisteHoehe() = 0;
    // --- Activation ------------------------------------------------------------------------
    // A new menu object (the program's, which carries out the menu's commands) with a newly built
    // child menu; the container owns both. Without one the container has no menu.
    virtual ContainerMenu MenuErzeugen() { return ContainerMenu(); }
    // Makes the menu object the main window's menu; null clears only its record of the menu.
    virtual void MdiMenuSetzen(QObject*) {}
    // A menu object going away: the main window no longer refers to it.
    virtual void MenuVergessen(QObject*) {}
    // 1 when the menu object is the main window's menu and its active child is maximised (the
    // child's system menu then stands first in the menu bar).
    virtual int IstFenstermenu(QObject*) { return 0; }
    // The menu of the test list of a database document while it has one; else null.
    virtual QMenu* TestlistenMenu(void*) { return nullptr; }
    // The program's viewing-only mode and the practice-software link's text.
    virtual int NurAnsehen() { return 0; }
    virtual String_class LinkmodusText() { return String_class(); }
    // The main window sets its tool-bar states for its active child.
    virtual void ToolbarZustandAktualisieren() {}
    // 1 when the window is the main window's active child; 0 without a main window.
    virtual int IstAktivesKind(QWidget*) { return 0; }
    // The series container was closed while visible: the other displays of its database go and
    // its test list comes to the front.
    virtual void SerieGeschlossen(QMdiSubWindow*) {}

    static ContainerUmgebung* Programm();
    static void Setzen(ContainerUmgebung* umgebung);
};

class DisplayContainer_klasse : public QMdiSubWindow {
public:
    explicit DisplayContainer_klasse(int art);
    ~DisplayContainer_klasse() override;

    int Art() const { return art_; }
    String_class* TitelText() { return &titel_; }
    void* Dokument() const { return dokument_; }

    // 0 when the container is ready, -1 when its display could not be created (warning shown).
    int16_t Initialisieren(void* dokument);
    void PositionEinstellen(int richtung, int ganz);
    void TitelSetzen(String_class text);
    const ContainerPlatz& Platz() const { return platz_; }

    // Forwarding to the display control; nothing (0) before a display was created.
    int SetData(int host, const intptr_t* feld);
    void Show();
    void Hide();
    int Close();
    void Update();
    void SetToolBarButton(int id);
    int CheckToolBarButton(int id);
    void Zoom(int massStab);
    void Print(int automatisch);
    int SetCursor(int schluessel);
    void AusgabeRichtungSetzen(int richtung);
    void Resize();

    DisplayControl_klasse* Control() const { return control_; }
    bool FormVorhanden() const { return control_ != nullptr; }

    // Activation by the main window (true) and deactivation (false); whatever the steps throw is
    // swallowed so that the main window's activation handling completes.
    void Aktivierung(bool aktiviert);
    // Comes to the front as the active child (only outside its own activation handling), then
    // the activation steps.
    void NachVorneHolen();
    void Deaktivieren();
    // Stores the code and posts the request to the container; 1 when posted.
    int AuftragPosten(int code);
    // The posted request: 1 gives the display the keyboard focus; 0.
    int AuftragAusfuehren();
    // The container's menu object and its menu (null before the first activation).
    QObject* MenuObjekt() const { return menuObjekt_; }
    QMenu* Menu() const { return menu_; }

    // The help context ids of the kinds (4 series, 6 single, 7 right/left, 8 trend).
    static int HilfeKontext(int art);
    // The top-level items deactivation removes, by position and one after the other, from a menu
    // bar of `anzahl` items (a maximised child's system menu included when `systemMenu`): none
    // for four or fewer menu items, else 0 then 3 (1 then 4 behind the system menu).
    static std::vector<int> EntfernPositionen(int anzahl, bool systemMenu);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // F1: the help topic of the kind.
    void keyPressEvent(QKeyEvent* e) override;

private:
    int art_;
    void* dokument_ = nullptr;
    String_class titel_;
    DisplayControl_klasse* control_ = nullptr;
    bool formVersucht_ = false;
    bool initialisiert_ = false;
    bool schliesst_ = false;
    bool inAktivierung_ = false;
    int auftrag_ = 0;
    int aktivierungen_ = 0;
    ContainerPlatz platz_;
    QObject* menuObjekt_ = nullptr;
    QPointer<QMenu> menu_;
};
