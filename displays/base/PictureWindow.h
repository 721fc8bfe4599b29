#pragma once
// Picture windows: one output object of a display each. A picture window owns a drawing
// surface, paints the surface's picture stretched into itself (greyed for an excluded exam),
// follows the layout of its display window by fractions of the form's picture area, and turns
// a left click into context help and a right click into the display's pop-up menu.
//
// AusgabeWindow_class is the small child window under it: a framed, sunken QFrame whose show,
// close, activate, size and paint events become virtual operations.
//
// Placement: Initialisieren takes the window's place in the form once, as fractions of the
// reference rectangle (the form's picture area); afterwards GroesseEinstellen places it by
// those fractions in the owner's AnzeigeRechteck. Before that (RelativModus 0) it fills the
// owner's client area less the four margins. GUI thread only.
#include <QFrame>
#include <QPointer>
#include <array>
#include <cstdint>

#include "displays/base/CommonFormView.h"
#include "ui/CommonWindow.h"

class DisplayFenster_klasse;
class Rechteck_klasse;
class VirtuelleFlaeche_klasse;

class AusgabeWindow_class : public QFrame {
public:
    explicit AusgabeWindow_class(QWidget* parent = nullptr);

    virtual void Zeichnen(const QRect& update);
    virtual void Show();
    virtual void Hide();
    virtual int Close();
    virtual void Aktiviert();
    virtual void Deaktiviert();
    virtual void GroesseGeaendert();
    virtual void MausKlick(const MausEreignis& ereignis);

    int ZeigenAktiv = 0;
    int Schliessend = 0;
    int Aktivierend = 0;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    // The painter of the paint event while it runs, else null.
    QPainter* PaintDC = nullptr;
};

class BildFenster_klasse : public AusgabeWindow_class, public CommonWindow_class {
public:
    // The control id a form binds the window to (0 for none).
    explicit BildFenster_klasse(QWidget* parent = nullptr, int controlId = 0);
    ~BildFenster_klasse() override;

    // Follows `besitzer`; takes the fractions against `referenz` once; makes the surface when
    // there is none; lays the window out and switches to the relative placement.
    void Initialisieren(DisplayFenster_klasse* besitzer, const Rechteck_klasse& referenz);
    void GroesseEinstellen();
    void FlaecheLoeschen();
    VirtuelleFlaeche_klasse* Flaeche() const { return flaeche_; }
    int* PopupMenuId() { return &popupMenuId_; }
    int ControlId() const { return controlId_; }
    void SetControlId(int id) { controlId_ = id; }

    void Zeichnen(const QRect& update) override;
    void MausKlick(const MausEreignis& ereignis) override;

    int RelativModus = 0;
    std::array<float, 4> RelativeLage{};  // left, top, width, height
    std::array<int, 4> RandAbstaende{5, 5, 5, 5};

private:
    VirtuelleFlaeche_klasse* flaeche_ = nullptr;
    QPointer<QWidget> besitzerFenster_;
    DisplayFenster_klasse* besitzer_ = nullptr;
    int popupMenuId_ = 0;
    int controlId_ = 0;
};
