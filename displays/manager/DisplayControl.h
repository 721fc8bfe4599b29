#pragma once
// The display control of one display kind: the widget a display container holds. It creates the
// display window of its kind as its child (single exam, right/left eye; a kind whose window
// cannot be made leaves the control without a window), hands it the exams, passes key presses
// to it (Shift and Ctrl alone never reach it) and posts the window's application events with a
// capacity of the exams handed over.
//
// The exams come as an array of raw-block addresses inside this process (host 0, the display
// manager's road), or from a host as the handle of a handle array of the memory manager
// (core/MemoryManager.h): the control maps it into a pointer array of its own, keeps it until
// the next hand-over or its end, and posts its events the host road (hosting/ApplicationEvents.h).
//
// The single exam's form never gets lower than it can show its data text legibly
// (`kLesbareHoehe`): in a lower control (a tiled window) it keeps that height and scrolls
// behind a bar at the control's right edge.
//
// The series control also takes the mouse wheel: a turn over the exam list box (a part of the
// series window that does not take the wheel itself passes it up here) scrolls the list.
//
// Every operation is safe once the display window is gone: the control watches the window's
// widget and answers 0 without it. GUI thread only.
#include <QPoint>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <cstdint>

#include "displays/base/ModuleForm.h"
#include "displays/hosting/ApplicationEvents.h"

class DisplayFenster_klasse;
class MemoryManager_klasse;
class SerieFenster_klasse;

class DisplayControl_klasse : public QWidget, public AnzeigeSteuerung_class {
public:
    // The least height of the single exam's form, tool bar included.
    static constexpr int kLesbareHoehe = 400;

    // `art`: 151 series, 152 single exam, 153 right/left eye, 154 trend.
    DisplayControl_klasse(int art, QWidget* parent);
    ~DisplayControl_klasse() override;

    // True when the display window of the kind exists.
    bool HatFenster() const;
    int Art() const { return art_; }

    // Host 0: `feld` holds the count n, then n raw-block addresses; the caller keeps it alive
    // while the display shows it. A host (the source process of platform/MemoryMapping.h):
    // `feld` carries the handle of the host's handle array instead of an address. A mapped
    // array of the last hand-over is given back first; null changes nothing and gives 0. 1 when
    // the window accepted the exams.
    int SetData(int host, const intptr_t* feld);
    void Show();
    void Hide();
    int Close();
    void Update();
    void SetToolBarButton(int id);
    int CheckToolBarButton(int id);
    void Zoom(int massStab);
    int Print(int automatisch);
    void Resize(int x, int y, int breite, int hoehe);
    // Series only: selects the exam of a key in the exam list (its result, 0 without the list);
    // switches the list to mode 1 (across) or 2 (down) and redraws.
    int SetCursor(int schluessel);
    void AusgabeRichtung(int modus);
    // Series only: a wheel turn of `delta` (120 a notch) at the screen point `schirm` with the
    // key state (mouse buttons 1, 2, 0x10, Shift 4, Ctrl 8). Over the exam list box's client
    // area it is the box's wheel event and its result; elsewhere 0, and nothing happens.
    int MausradVerarbeiten(unsigned tastenZustand, short delta, QPoint schirm);

    void PostApplicationEvent(const displays::ApplicationEvent& ereignis) override;
    void TasteGedrueckt(const TastenEreignis& taste) override;

    displays::EreignisPoster_klasse& Poster() { return poster_; }
    int Kapazitaet() const { return kapazitaet_; }
    int Host() const { return host_; }
    // The pointer array mapped from the host's handle array; null when none is held.
    const intptr_t* GemapptesFeld() const { return gemapptesFeld_; }
    // The bar that scrolls a form lower than its least height; null while none is needed.
    QScrollBar* Rollbalken() const { return rollbalken_ && rollbalken_->isVisible() ? rollbalken_ : nullptr; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    DisplayFenster_klasse* Fenster() const;
    // Gives a mapped exam array back.
    void GemapptesFeldFreigeben();

    int art_;
    int host_ = 0;
    int kapazitaet_ = 0;
    int32_t gemappt_ = 0;                // the host's handle array while a mapped array is held
    void* ansicht_ = nullptr;            // the view of that handle array
    intptr_t* gemapptesFeld_ = nullptr;  // the pointer array mapped from it
    QPointer<QWidget> widget_;
    QScrollBar* rollbalken_ = nullptr;
    DisplayFenster_klasse* fenster_ = nullptr;
    ModulForm_class* form_ = nullptr;
    SerieFenster_klasse* serie_ = nullptr;
    displays::EreignisPoster_klasse poster_;
};
