/*
 * Feeds Qt's widget events into a small set of virtual hooks for owner-drawn list boxes. Key and
 * wheel events are first written into records the control keeps, while button records are built on
 * request by the static builder. A paint event creates the one painter the drawing tools work on,
 * runs the two paint hooks on it in turn and drops it again. Pen, font and background colour live
 * in members, so they outlast a paint event and are loaded anew into the painter before both
 * hooks.
 */
#include "database/ListboxControl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "core/Utilities.h"
#include "ui/WindowCall.h"

namespace {

// The context bit of a key's flags: the key came with Alt.
constexpr uint32_t kKontextBit = 0x2000;

// Asks the window system for the state at this moment instead of the state as of the last event,
// so it also works where no key event has arrived, as in the constructor.
void ModifikatorenLesen(int32_t& shift, int32_t& ctrl, int32_t& alt)
{
    const Qt::KeyboardModifiers tasten = QGuiApplication::queryKeyboardModifiers();
    shift = (tasten & Qt::ShiftModifier) ? 1 : 0;
    ctrl = (tasten & Qt::ControlModifier) ? 1 : 0;
    alt = (tasten & Qt::AltModifier) ? 1 : 0;
}

QColor Farbe(uint32_t colorref)
{
    return ColorOfRgb(colorref);
}

}  // namespace

ListboxControl_class::ListboxControl_class(QWidget* parent)
    : QWidget(parent),
      schrift_(String_class("DEFAULTFONT")),
      nullStift_(kPenNull, 0, 0),
      punktStift_(kPenDot, 1, 0),
      roterPunktStift_(kPenDot, 1, RgbWert(255, 0, 0)),
      aktuellerStift_(kPenNull, 0, 0)
{
    ModifikatorenLesen(maus_.Shift, maus_.Ctrl, maus_.Alt);
    hohlerPinsel_.Attach(QBrush(Qt::NoBrush));
    roterPinsel_.CreateSolid(RgbWert(255, 0, 0));
    // Also creates the background brush that paintEvent fills with, so it has to run before the
    // first paint.
    HintergrundFarbeSetzen(RgbOfColor(palette().color(QPalette::Base)));
    // Child windows and siblings are never painted over.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

ListboxControl_class::~ListboxControl_class()
{
    hohlerPinsel_.DeleteObject();
    roterPinsel_.DeleteObject();
    hintergrundPinsel_.DeleteObject();
}

// The hooks do nothing here, so a derived box overrides just those it needs.
void ListboxControl_class::NachZeichnen(ListboxControl_class*) {}
void ListboxControl_class::Paint(const QRect&) {}
void ListboxControl_class::GroesseGeaendert() {}
void ListboxControl_class::MausKlick(const ListenMausEreignis&) {}
void ListboxControl_class::MausRad(const ListenMausEreignis&) {}
void ListboxControl_class::TasteGedrueckt(const ListenTastenEreignis&) {}

void ListboxControl_class::Anzeigen()
{
    // showEvent calls this hook too, with the flag set; the check keeps that call from showing the
    // window again.
    if (!imAnzeigen_)
        show();
}

void ListboxControl_class::Verbergen()
{
    if (!imAnzeigen_)
        hide();
}

int ListboxControl_class::MausEreignisAufbereiten(unsigned, short delta, int x, int y)
{
    // Starts from a fresh record so that no field of an earlier wheel turn survives.
    maus_ = ListenMausEreignis();
    ModifikatorenLesen(maus_.Shift, maus_.Ctrl, maus_.Alt);
    maus_.Links = 1;
    maus_.Klicks = 1;
    maus_.Rad = delta * 120;
    maus_.Druck = QPoint(x, y);
    MausRad(maus_);
    return 1;
}

// `knopf` 1 sets the left flag and 2 the right one; with another value both stay 0. The control's
// own record is not touched.
ListenMausEreignis ListboxControl_class::MausEreignisBauen(int knopf, int klicks, QPoint druck,
                                                           QPoint druckSchirm, QPoint loslassen,
                                                           QPoint loslassenSchirm)
{
    ListenMausEreignis ereignis;
    ModifikatorenLesen(ereignis.Shift, ereignis.Ctrl, ereignis.Alt);
    ereignis.Links = knopf == 1 ? 1 : 0;
    ereignis.Rechts = knopf == 2 ? 1 : 0;
    ereignis.Klicks = static_cast<uint16_t>(klicks);
    ereignis.Druck = druck;
    ereignis.DruckSchirm = druckSchirm;
    ereignis.Loslassen = loslassen;
    ereignis.LoslassenSchirm = loslassenSchirm;
    return ereignis;
}

void ListboxControl_class::Scrollen(int dx, int dy)
{
    // Passing the rectangle makes Qt leave child widgets where they are. With dy = -20 the content
    // moves up 20 pixels and the bottom strip of 20 is repainted.
    scroll(dx, dy, rect());
}

void ListboxControl_class::StiftSetzen(const Pen_class* stift)
{
    // Without a running paint event the call changes nothing: the current pen stays as it was.
    if (!stift || !maler_)
        return;
    maler_->setPen(Qt::NoPen);
    // The values are copied, so `stift` need not outlive the call.
    aktuellerStift_.SetStyle(stift->Logical().style);
    aktuellerStift_.SetWidth(stift->Logical().width.x());
    aktuellerStift_.SetColor(stift->Logical().color);
    maler_->setPen(aktuellerStift_.QtPen());
}

void ListboxControl_class::HintergrundFarbeSetzen(uint32_t farbe)
{
    hintergrundFarbe_ = farbe;
    hintergrundPinsel_.DeleteObject();
    if (maler_)
        maler_->setBackground(Farbe(farbe));
    hintergrundPinsel_.CreateSolid(farbe);
}

void ListboxControl_class::ZeichnenBeginnen()
{
    // The after-paint pass already has its painter, so a box may call this pair there without
    // effect.
    if (imNachZeichnen_)
        return;
    clientKontextOffen_ = 1;
    // No painter outside the paint event: what the box would draw now comes with the repaint.
    if (!maler_)
        update();
}

void ListboxControl_class::ZeichnenBeenden()
{
    if (imNachZeichnen_)
        return;
    clientKontextOffen_ = 0;
}

void ListboxControl_class::MalerVorbereiten(QPainter& maler)
{
    maler.setBackground(Farbe(hintergrundFarbe_));
    maler.setBackgroundMode(Qt::OpaqueMode);
    maler.setFont(schrift_.QtFont());
    maler.setBrush(hintergrundPinsel_.QtBrush());
    maler.setPen(aktuellerStift_.QtPen());
}

bool ListboxControl_class::event(QEvent* ereignis)
{
    // The handlers below are reached through QWidget::event, so this one object spans whichever of
    // them runs.
    const WindowCall_class aufruf(this);
    return QWidget::event(ereignis);
}

void ListboxControl_class::paintEvent(QPaintEvent* ereignis)
{
    // A nested paint must not replace the painter that the outer one still uses.
    if (maler_)
        return;
    QPainter maler(this);
    maler_ = &maler;
    // The background first, as the erase message did.
    maler.fillRect(ereignis->rect(), hintergrundPinsel_.QtBrush());
    maler.save();
    MalerVorbereiten(maler);
    maler.setClipRect(rect());
    if (zeichnenErlaubt_)
        Paint(ereignis->rect());
    // Drops the clip and whatever Paint changed on the painter. The pen last chosen through
    // StiftSetzen still carries over, because MalerVorbereiten loads it again from the member.
    maler.restore();
    // The after-paint pass, on the whole client area.
    maler.save();
    MalerVorbereiten(maler);
    imNachZeichnen_ = 1;
    NachZeichnen(this);
    imNachZeichnen_ = 0;
    maler.restore();
    // The painter is a local object: a pointer left behind would dangle, and the check at the top
    // would block every later paint.
    maler_ = nullptr;
}

void ListboxControl_class::resizeEvent(QResizeEvent* ereignis)
{
    QWidget::resizeEvent(ereignis);
    GroesseGeaendert();
}

void ListboxControl_class::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored, and do not reach the hook.
    if (ereignis->spontaneous())
        return;
    imAnzeigen_ = 1;
    Anzeigen();
    imAnzeigen_ = 0;
}

void ListboxControl_class::hideEvent(QHideEvent* ereignis)
{
    QWidget::hideEvent(ereignis);
    if (ereignis->spontaneous())
        return;
    imAnzeigen_ = 1;
    Verbergen();
    imAnzeigen_ = 0;
}

void ListboxControl_class::keyPressEvent(QKeyEvent* ereignis)
{
    tasten_.Shift = (ereignis->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    tasten_.Ctrl = (ereignis->modifiers() & Qt::ControlModifier) ? 1 : 0;
    tasten_.Alt = 0;
    tasten_.Reserviert = 0;
    const int taste = ereignis->key();
    if (taste != Qt::Key_Return && taste != Qt::Key_Enter && (ereignis->modifiers() & Qt::AltModifier))
        tasten_.Alt = 1;
    tasten_.Taste = taste;
    // Keeps the low byte alone: 0x11C becomes 0x1C.
    tasten_.ScanCode = static_cast<uint16_t>(ereignis->nativeScanCode() & 0xFF);
    tasten_.Wiederholung = static_cast<uint16_t>(ereignis->count());
    if (taste == Qt::Key_Tab || taste == Qt::Key_Backtab) {
        // The form moves the focus.
        if (QWidget* eltern = parentWidget()) {
            // The parent gets a copy, so its accepting or ignoring does not alter the original,
            // which stays accepted and is not passed up a second time.
            QKeyEvent kopie(ereignis->type(), taste, ereignis->modifiers(), ereignis->text(),
                            ereignis->isAutoRepeat(), static_cast<ushort>(ereignis->count()));
            QCoreApplication::sendEvent(eltern, &kopie);
        }
        return;
    }
    TasteGedrueckt(tasten_);
}

void ListboxControl_class::keyReleaseEvent(QKeyEvent* ereignis)
{
    if (ereignis->key() == Qt::Key_Shift)
        tasten_.Shift = 0;
    else if (ereignis->key() == Qt::Key_Control)
        tasten_.Ctrl = 0;
    else if (ereignis->modifiers() & Qt::AltModifier)
        tasten_.Alt = 0;
    QWidget::keyReleaseEvent(ereignis);
}

void ListboxControl_class::wheelEvent(QWheelEvent* ereignis)
{
    // The base handler is not called, so the event stays accepted and a scrolling parent does not
    // move as well.
    const QPoint punkt = ereignis->position().toPoint();
    MausEreignisAufbereiten(0, static_cast<short>(ereignis->angleDelta().y()), punkt.x(), punkt.y());
}
