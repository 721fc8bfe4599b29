/*
 * Turns Qt's window events into overridable handlers and, built on that, shows one drawing surface
 * scaled into a framed child window. Each event sets a flag while its handler runs, so the
 * handler's default action doesn't trigger the same event again. The picture window must be
 * initialised with its owner before it can be placed or offer a menu. From then on the owner's
 * display rectangle gives its size, and painting redraws the surface only when it is marked as
 * outdated.
 */
#include "displays/base/PictureWindow.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "displays/base/DisplayWindow.h"
#include "displays/base/ProgramPalette.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/HelpSystem.h"
#include "ui/HelpWindow.h"

namespace {
constexpr const char* kQuelle = "BildFen";

// Null when there is no application object, so callers test the result before using it.
HilfeSystem_klasse* Hilfe()
{
    Application_class* app = Application_class::Instance();
    return app ? app->HelpSystem() : nullptr;
}
}  // namespace

// --- AusgabeWindow_class ----------------------------------------------------------------------

AusgabeWindow_class::AusgabeWindow_class(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void AusgabeWindow_class::Zeichnen(const QRect&) {}

// A direct call shows the frame, which leads to showEvent; that calls this method again with the
// flag set, and the second call does nothing. An override is therefore entered for both.
void AusgabeWindow_class::Show()
{
    if (!ZeigenAktiv)
        QFrame::show();
}

void AusgabeWindow_class::Hide()
{
    if (!ZeigenAktiv)
        QFrame::hide();
}

// The result answers closeEvent: 1 lets the window close, and an override that returns 0 keeps it
// open.
int AusgabeWindow_class::Close()
{
    if (!Schliessend)
        QFrame::close();
    return 1;
}

void AusgabeWindow_class::Aktiviert()
{
    if (!Aktivierend)
        activateWindow();
}

void AusgabeWindow_class::Deaktiviert() {}
void AusgabeWindow_class::GroesseGeaendert() {}
void AusgabeWindow_class::MausKlick(const MausEreignis&) {}

void AusgabeWindow_class::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    // A set `PaintDC` means a paint is already running; a nested one draws only the frame and
    // leaves the outer painter in place.
    if (PaintDC)
        return;
    QPainter painter(this);
    // Points to a local painter, so it is valid only while `Zeichnen` runs and must be cleared
    // before this method returns.
    PaintDC = &painter;
    painter.save();
    painter.setClipRect(rect());
    Zeichnen(e->rect());
    painter.restore();
    PaintDC = nullptr;
}

void AusgabeWindow_class::showEvent(QShowEvent* e)
{
    ZeigenAktiv = 1;
    QFrame::showEvent(e);
    Show();
    ZeigenAktiv = 0;
}

void AusgabeWindow_class::hideEvent(QHideEvent* e)
{
    // Shares its flag with showEvent, so during either event neither `Show` nor `Hide` acts on the
    // frame.
    ZeigenAktiv = 1;
    QFrame::hideEvent(e);
    Hide();
    ZeigenAktiv = 0;
}

void AusgabeWindow_class::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    GroesseGeaendert();
}

void AusgabeWindow_class::closeEvent(QCloseEvent* e)
{
    Schliessend = 1;
    const int schliessen = Close();
    Schliessend = 0;
    if (schliessen) {
        hide();
        e->accept();
    } else {
        e->ignore();
    }
}

void AusgabeWindow_class::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    // Qt sends this event both when the window gains and when it loses activation, so the current
    // state decides which handler runs.
    if (e->type() == QEvent::ActivationChange) {
        Aktivierend = 1;
        if (isActiveWindow())
            Aktiviert();
        else
            Deaktiviert();
        Aktivierend = 0;
    }
}

// --- BildFenster_klasse -----------------------------------------------------------------------

BildFenster_klasse::BildFenster_klasse(QWidget* parent, int controlId)
    : AusgabeWindow_class(parent), CommonWindow_class(this), controlId_(controlId)
{
}

BildFenster_klasse::~BildFenster_klasse()
{
    delete flaeche_;
}

void BildFenster_klasse::Initialisieren(DisplayFenster_klasse* besitzer, const Rechteck_klasse& referenz)
{
    besitzer_ = besitzer;
    besitzerFenster_ = besitzer ? besitzer->FensterHolen() : nullptr;
    // Four zeros mean that the place hasn't been derived yet; later calls keep the first
    // fractions. With a reference from 0 to 1000, a window at 100 that is 250 wide gets 0.1 and
    // 0.25.
    if (RelativeLage == std::array<float, 4>{}) {
        const QRect r = geometry();
        const float breite = float(referenz.Rechts - referenz.Links);
        const float hoehe = float(referenz.Unten - referenz.Oben);
        // A reference without width or height gives no usable place: the fractions stay 0.
        if (breite != 0.0f && hoehe != 0.0f)
            RelativeLage = {float(r.left() - referenz.Links) / breite, float(r.top() - referenz.Oben) / hoehe,
                            float(r.width()) / breite, float(r.height()) / hoehe};
    }
    if (!flaeche_) {
        flaeche_ = new VirtuelleFlaeche_klasse(this, ProgrammPalette(), -1);
        if (!flaeche_)
            Velmorin_klasse::FehlerMelden(-1, "Initialisieren", kQuelle, 178);
        else
            flaeche_->NeuZeichnenFlag = 1;
    }
    // Runs before relative mode is switched on, so if the mode was still off this first sizing
    // uses the margins, and later ones use the fractions.
    GroesseEinstellen();
    RelativModus = 1;
}

void BildFenster_klasse::GroesseEinstellen()
{
    if (!besitzer_ || !besitzerFenster_)
        return;
    QRect ziel;
    if (RelativModus) {
        Rechteck_klasse a = *besitzer_->AnzeigeRechteckZeiger();
        const float w = float(a.Rechts - a.Links);
        const float h = float(a.Unten - a.Oben);
        // Each product is cut to whole pixels before the origin is added: a width of 805 and a
        // fraction of 0.1 give an offset of 80.
        ziel = QRect(a.Links + int(std::trunc(w * RelativeLage[0])),
                     a.Oben + int(std::trunc(h * RelativeLage[1])), int(std::trunc(w * RelativeLage[2])),
                     int(std::trunc(h * RelativeLage[3])));
    } else {
        const QSize client = besitzer_->ClientGroesseErmitteln();
        // The margins are ordered left, top, right, bottom. A client width of 400 with margins 10
        // and 20 leaves 370.
        ziel = QRect(RandAbstaende[0], RandAbstaende[1], client.width() - RandAbstaende[2] - RandAbstaende[0],
                     client.height() - RandAbstaende[3] - RandAbstaende[1]);
    }
    // The window must have its new size first, because the surface is fitted to the area inside
    // the frame, which follows from it.
    RechteckSetzen(ziel.topLeft(), ziel.size());
    if (flaeche_ && !flaeche_->GroesseAnpassen(contentsRect().size()))
        Velmorin_klasse::FehlerMelden(-1, "GroesseEinstellen", kQuelle, 475);
}

void BildFenster_klasse::FlaecheLoeschen()
{
    // The member is cleared before the delete, so nothing that runs during the destruction can
    // reach the dying surface through it.
    VirtuelleFlaeche_klasse* alt = flaeche_;
    flaeche_ = nullptr;
    delete alt;
}

void BildFenster_klasse::Zeichnen(const QRect&)
{
    if (!flaeche_)
        return;
    const QRect ziel = contentsRect();
    // Without the flag the existing drawing is only copied again, which keeps plain repaints
    // cheap. The copy scales the surface's own size to the area inside the frame, and a nonzero
    // exam status asks for it in grey.
    if (flaeche_->NeuZeichnenFlag)
        flaeche_->Zeichnen();
    const QSize quelle = flaeche_->ZeichnenVorbereiten();
    const int grau = flaeche_->Bild().Untersuchungsstatus != 0 ? 1 : 0;
    BitmapZeichnen(ziel.left(), ziel.top(), ziel.width(), ziel.height(), 0, 0, quelle.width(),
                   quelle.height(), *flaeche_, grau, PaintDC);
}

// A left click or double click opens the help for the picture and needs no owner. A right click
// needs one: it sets the help topic first, so the topic is in place even when a menu id of 0 ends
// in a beep instead of a menu.
void BildFenster_klasse::MausKlick(const MausEreignis& ereignis)
{
    HilfeSystem_klasse* hilfe = Hilfe();
    if (ereignis.left && (ereignis.clicks == 1 || ereignis.clicks == 2)) {
        if (hilfe && flaeche_) {
            const HelpWindow_class::FocusKept tastatur;  // the display keeps its keys
            hilfe->HilfeAnzeigen("ID_", flaeche_->HilfeKontextId(), 0);
        }
        return;
    }
    if (!ereignis.right || !besitzer_ || !besitzerFenster_)
        return;
    QMenu* menu = besitzer_->PopupMenu();
    if (!menu) {
        Velmorin_klasse::FehlerMelden(-2, "MausKlick", kQuelle, 412);
        return;
    }
    if (hilfe && flaeche_)
        hilfe->ThemaSetzen("ID_", flaeche_->HilfeKontextId());
    if (popupMenuId_ == 0) {
        platform::MessageBeep(platform::kBeepExclamation);
        return;
    }
    // Returns at once while the menu is still open, so the menu must outlive this call; it belongs
    // to the owner's side and isn't deleted here.
    menu->popup(ereignis.startScreen);
}
