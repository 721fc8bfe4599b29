#pragma once
// The program's own owner-drawn list window, the base of the test-list box and of the exam
// picture list box.
//
// The control offers its derived boxes a prepared painter, a two-stage paint (`Paint` with the
// update rectangle, then the after-paint pass `NachZeichnen`), key handling with a key record,
// the wheel turned into a mouse record, a scroll operation and a few drawing tools (font, pens,
// brushes, background colour). A widget paints only inside its paint event, so the after-paint
// pass runs at the end of every paint event, on the same painter, after the paint proper; it
// runs also while painting is disabled. `ZeichnenBeginnen`/`ZeichnenBeenden` called outside a
// paint event open no painter: they ask for a repaint, which brings the after-paint pass.
//
// Button events are turned into mouse records by the owner or by the derived box
// (`MausEreignisBauen`) and handed to `MausKlick`. GUI thread only.
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>

#include "ui/DrawingObjects.h"

class QPainter;

// The key record of a key-down event.
struct ListenTastenEreignis {
    int32_t Shift = 0;
    int32_t Ctrl = 0;
    int32_t Alt = 0;
    int32_t Reserviert = 0;
    uint16_t Wiederholung = 0;
    uint16_t ScanCode = 0;
    // The toolkit's key code (Qt::Key).
    int32_t Taste = 0;
};

// The mouse record that owners build for a button or wheel event.
struct ListenMausEreignis {
    int32_t Shift = 0;
    int32_t Ctrl = 0;
    int32_t Alt = 0;
    int32_t Reserviert = 0;
    int32_t Links = 0;
    int32_t Mitte = 0;
    int32_t Rechts = 0;
    uint16_t Klicks = 0;
    int32_t Rad = 0;
    QPoint Druck;
    QPoint DruckSchirm;
    QPoint Loslassen;
    QPoint LoslassenSchirm;
};

class ListboxControl_class : public QWidget {
public:
    explicit ListboxControl_class(QWidget* parent = nullptr);
    ~ListboxControl_class() override;

    // --- Overridden by the derived boxes ---------------------------------------------------
    virtual void NachZeichnen(ListboxControl_class* control);
    virtual void Paint(const QRect& update);
    virtual void GroesseGeaendert();
    virtual void MausKlick(const ListenMausEreignis& ereignis);
    virtual void MausRad(const ListenMausEreignis& ereignis);
    virtual void TasteGedrueckt(const ListenTastenEreignis& ereignis);
    // Show and hide the window (not while a show or hide of the window itself is running).
    virtual void Anzeigen();
    virtual void Verbergen();

    // Fills the control's own mouse record for a wheel turn of `delta` (wheel = delta x 120,
    // left = 1, clicks = 1, press point (x, y)) and calls `MausRad`. The key-state word is not
    // used. 1.
    int MausEreignisAufbereiten(unsigned tastenZustand, short delta, int x, int y);
    // A mouse record: zeros, the current Shift/Ctrl/Alt states, then the given fields.
    static ListenMausEreignis MausEreignisBauen(int knopf, int klicks, QPoint druck, QPoint druckSchirm,
                                                QPoint loslassen, QPoint loslassenSchirm);
    // Scrolls the window content by (dx, dy), clipped to the client area.
    void Scrollen(int dx, int dy);
    // Replaces the current pen; with the active painter it takes the pen at once.
    void StiftSetzen(const Pen_class* stift);
    void HintergrundFarbeSetzen(uint32_t farbe);
    // Opens and closes the client painter outside the paint event (see above); nothing while the
    // after-paint pass runs.
    void ZeichnenBeginnen();
    void ZeichnenBeenden();

    // The painter of the paint event while one runs, else null.
    QPainter* AktiverMaler() const { return maler_; }
    const ListenTastenEreignis& TastenRecord() const { return tasten_; }
    const ListenMausEreignis& MausRecord() const { return maus_; }
    int ZeichnenErlaubt() const { return zeichnenErlaubt_; }
    void ZeichnenErlauben(int erlaubt) { zeichnenErlaubt_ = erlaubt; }
    int ImNachZeichnen() const { return imNachZeichnen_; }
    uint32_t Hintergrundfarbe() const { return hintergrundFarbe_; }
    Font_class& Schrift() { return schrift_; }
    const Font_class& Schrift() const { return schrift_; }
    const Pen_class& NullStift() const { return nullStift_; }
    const Pen_class& PunktStift() const { return punktStift_; }
    const Pen_class& RoterPunktStift() const { return roterPunktStift_; }
    const Pen_class& AktuellerStift() const { return aktuellerStift_; }
    const Brush_class& HohlerPinsel() const { return hohlerPinsel_; }
    const Brush_class& RoterPinsel() const { return roterPinsel_; }
    const Brush_class& HintergrundPinsel() const { return hintergrundPinsel_; }

protected:
    // Every event of a list box runs as a call of its window (ui/WindowCall.h): a handler that
    // waits in a notice never resumes in a window closed meanwhile.
    bool event(QEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;
    void keyReleaseEvent(QKeyEvent* ereignis) override;
    void wheelEvent(QWheelEvent* ereignis) override;
    // The box receives every key, Tab included (it hands Tab to its parent).
    bool focusNextPrevChild(bool) override { return false; }

    ListenTastenEreignis tasten_;
    ListenMausEreignis maus_;

private:
    void MalerVorbereiten(QPainter& maler);

    int zeichnenErlaubt_ = 0;
    int imNachZeichnen_ = 0;
    int imAnzeigen_ = 0;
    int clientKontextOffen_ = 0;
    QPainter* maler_ = nullptr;
    Font_class schrift_;
    Pen_class nullStift_;
    Pen_class punktStift_;
    Pen_class roterPunktStift_;
    Pen_class aktuellerStift_;
    Brush_class hohlerPinsel_;
    Brush_class roterPinsel_;
    Brush_class hintergrundPinsel_;
    uint32_t hintergrundFarbe_ = 0xFFFFFF;
};
