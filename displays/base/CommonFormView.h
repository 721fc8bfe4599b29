#pragma once
// The interface through which the two halves of a display window talk to each other: the
// module form view (the widget built from the form, its controls and its messages) and the
// display logic (DisplayFenster_klasse). Both derive virtually from CommonFormView_class, so a
// display window is one object with one such interface; the form view calls the display logic
// through it (layout, drawing, mouse, keys, closing) and the display logic asks the form view
// for its rectangles, tool bar and pop-up menu.
//
// Also here: the mouse and key records the form views and the display controls fill.
//
// The flags keep the window calls from re-entering: while Gezeigt is 1 Show and Hide no longer
// touch the window; while Schliessend is 1 neither Close nor the destructor closes it again.
// GUI thread only.
#include <QPoint>
#include <QPointer>
#include <cstdint>

class QMenu;
class QWidget;
class Rechteck_klasse;
class ScrollBar_class;
class ToolBar_class;
class BildFenster_klasse;
namespace displays {
struct ApplicationEvent;
}

// A mouse click as the form views hand it on: buttons, modifiers and where the button went down
// and up (client coordinates of the receiver and of the screen).
struct MausEreignis {
    int shift = 0;
    int ctrl = 0;
    int alt = 0;
    int left = 0;
    int right = 0;
    int16_t clicks = 0;  // 1 click, 2 double click
    QPoint start;
    QPoint startScreen;
    QPoint end;
    QPoint endScreen;
};

// A key press as the display control hands it on; the key is a Windows virtual-key code.
struct TastenEreignis {
    int shift = 0;
    int ctrl = 0;
    int alt = 0;
    int16_t repeat = 0;
    int16_t flags = 0;
    uint8_t key = 0;
};

class CommonFormView_class {
public:
    explicit CommonFormView_class(QWidget* fenster = nullptr);
    // Closes the window when it still exists and is not closing already.
    virtual ~CommonFormView_class();
    CommonFormView_class(const CommonFormView_class&) = delete;
    CommonFormView_class& operator=(const CommonFormView_class&) = delete;

    virtual void FormZeichnen(const QRect& update);
    virtual void Show();
    virtual void Hide();
    virtual int Close();
    virtual void Aktiviert();
    virtual void Deaktiviert();
    virtual void LayoutBerechnen();
    virtual void BildFensterZeichnen(BildFenster_klasse* bild);
    virtual void MausKlick(const MausEreignis& ereignis);
    virtual void TasteGedrueckt(const TastenEreignis& ereignis);
    virtual void PostApplicationEvent(const displays::ApplicationEvent& ereignis);
    virtual void FensterRechteckeHolen();
    // A command of the pop-up menu; the display window carries it out.
    virtual void MenuBefehl(int id);
    virtual Rechteck_klasse* FormRechteck();
    virtual Rechteck_klasse* BildRechteck();
    virtual Rechteck_klasse* TeilRechteck(int controlId);
    virtual void* ZusatzElement();
    virtual ToolBar_class* ToolBar();
    virtual QMenu* PopupMenu();
    virtual ScrollBar_class* ScrollBar(int which);

    int Gezeigt = 0;
    int Schliessend = 0;
    int Aktivierend = 0;
    int Initialisiert = 0;
    int DatenGesetzt = 0;
    // The window that Show, Hide and Close act on; guarded, so a deleted window reads as none.
    QPointer<QWidget> Fenster;
};
