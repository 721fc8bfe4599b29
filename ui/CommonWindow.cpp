/*
 * Applies window operations (geometry, show state, text, focus, picture copies) to a Qt widget it
 * does not own. The widget is fetched through a QPointer, so a mixin may outlive it and then
 * answers with fallback values. Sizes include the frame of a top-level window, whereas Qt resizes
 * the client area, so the frame is added or taken off in between. The show-state calls first store
 * the current state in the placement record; SetShowCommand then overwrites it with the command it
 * carries out. Picture copies without a caller's painter draw only during the widget's paint event
 * and otherwise queue a repaint.
 */
#include "ui/CommonWindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <optional>

#include "core/Utilities.h"
#include "ui/DrawingObjects.h"
#include "ui/FormTexts.h"
#include "ui/LanguageTexts.h"
#include "ui/VirtualDeviceView.h"
#include "ui/WindowUtilities.h"

namespace {
// The window rectangle in screen coordinates.
QRect ScreenRect(const QWidget* w)
{
    // frameGeometry() of a top-level window is already in screen coordinates and includes its
    // frame; a child knows only its place in the parent, so its origin has to be mapped.
    if (w->isWindow())
        return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QSize OuterSize(const QWidget* w)
{
    return w->isWindow() ? w->frameGeometry().size() : w->size();
}

// Outer size minus client size.
QSize FrameExtra(const QWidget* w)
{
    // Zero for a child widget, so callers need not tell the two kinds apart.
    return OuterSize(w) - w->size();
}

// The grey pattern of greyed pictures: bitmap 234 of the language bundle when it has one
// ("bitmaps/234.bmp"), else a checker of white and middle grey.
QImage GreyPattern()
{
    const std::string path =
        BundleResourcePath("bitmaps/" + std::to_string(CommonWindow_class::kGreyPatternId) + ".bmp");
    if (!path.empty() && QFile::exists(QString::fromStdString(path))) {
        QImage image(QString::fromStdString(path));
        if (!image.isNull())
            return image.convertToFormat(QImage::Format_RGB32);
    }
    QImage pattern(8, 8, QImage::Format_RGB32);
    // ANDed with a picture, white keeps a pixel and 128 keeps only the top bit of each channel:
    // 200 becomes 128 and 100 becomes 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(255, 255, 255) : qRgb(128, 128, 128));
    return pattern;
}
}  // namespace

String_class WindowTextOf(const QWidget* widget)
{
    if (!widget)
        return String_class();
    QString text;
    // These widget kinds show their text through a property of their own; the window title is the
    // last resort. SetWindowTextOf tests the same kinds, so a kind added to one must be added to
    // the other.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else
        text = widget->windowTitle();
    return String_class(TextOfWindow(text));
}

void SetWindowTextOf(QWidget* widget, const String_class& text)
{
    if (!widget)
        return;
    const QString value = WindowText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value);
    else
        widget->setWindowTitle(value);
}

CommonWindow_class::CommonWindow_class(QWidget* window) : window_(window)
{
    placement_.length = 44;
}

CommonWindow_class::~CommonWindow_class() = default;

QWidget* CommonWindow_class::Window() const
{
    return window_.data();
}

QWidget* CommonWindow_class::FensterHolen() const
{
    return Window();
}

QPoint CommonWindow_class::PositionErmitteln() const
{
    const QWidget* w = Window();
    if (!w)
        return QPoint(0, 0);
    if (!w->isWindow())
        return w->pos();
    // The frame's corner seen from the client area, wherever the window stands: with 8 pixels of
    // frame at the left and 31 at the top it is (-8, -31). PositionSetzen returns this value too,
    // so for a top-level window its result is not a place to move back to.
    return w->mapFromGlobal(w->frameGeometry().topLeft());
}

QPoint CommonWindow_class::PositionSetzen(QPoint punkt)
{
    QWidget* w = Window();
    if (!w)
        return punkt;
    const QPoint previous = PositionErmitteln();
    w->move(punkt);
    return previous;
}

QSize CommonWindow_class::GroesseErmitteln() const
{
    const QWidget* w = Window();
    return w ? OuterSize(w) : QSize(0, 0);
}

QSize CommonWindow_class::GroesseSetzen(QSize groesse)
{
    QWidget* w = Window();
    if (!w)
        return groesse;
    const QSize previous = OuterSize(w);
    // resize() sets the client area, so the frame is taken off: an outer size of 416 x 339 with a
    // frame of 16 x 39 gives 400 x 300.
    w->resize(groesse - FrameExtra(w));
    return previous;
}

void CommonWindow_class::RechteckUebernehmen(Rechteck_klasse& rechteck)
{
    PositionSetzen(QPoint(rechteck.Links, rechteck.Oben));
    // Breite and Hoehe are derived from the edges, and what they held before is overwritten even
    // without a window: Links 10 and Rechts 110 give Breite 100.
    rechteck.Breite = rechteck.Rechts - rechteck.Links;
    rechteck.Hoehe = rechteck.Unten - rechteck.Oben;
    GroesseSetzen(QSize(rechteck.Breite, rechteck.Hoehe));
}

void CommonWindow_class::RechteckSetzen(QPoint punkt, QSize groesse)
{
    QWidget* w = Window();
    if (!w)
        return;
    if (w->isWindow()) {
        const QSize client = groesse - FrameExtra(w);
        w->move(punkt);
        w->resize(client);
    } else {
        w->setGeometry(QRect(punkt, groesse));
    }
}

QSize CommonWindow_class::ClientGroesseErmitteln() const
{
    const QWidget* w = Window();
    return w ? w->size() : QSize(300, 300);
}

QSize CommonWindow_class::ClientGroesseSetzen(QSize groesse)
{
    QWidget* w = Window();
    if (!w)
        return groesse;
    const QSize previous = w->size();
    w->resize(groesse);
    return previous;
}

// Needs a window; callers test for it first. Visibility is asked first, so a hidden window reports
// kShowHide even if it is also minimised or maximised. Minimised goes before maximised because Qt
// can hold both states at once.
uint32_t CommonWindow_class::CurrentShowCommand() const
{
    const QWidget* w = Window();
    if (!w->isVisible())
        return kShowHide;
    if (w->isMinimized())
        return kShowMinimized;
    if (w->isMaximized())
        return kShowMaximized;
    return kShowNormal;
}

// Needs a window too. kShowMinimized is a state that CurrentShowCommand reports and has no case
// here: only kShowMinimize minimises, and a value without a case shows the window normally.
void CommonWindow_class::SetShowCommand(uint32_t command)
{
    QWidget* w = Window();
    placement_.showCmd = command;
    switch (command) {
        case kShowMinimize:
            w->showMinimized();
            break;
        case kShowMaximized:
            w->showMaximized();
            break;
        case kShowHide:
            w->hide();
            break;
        default:
            w->showNormal();
            break;
    }
    w->repaint();
}

void CommonWindow_class::Minimieren()
{
    if (!Window())
        return;
    placement_.showCmd = CurrentShowCommand();
    // The current command is never SW_MINIMIZE itself, so the state is always written.
    SetShowCommand(kShowMinimize);
}

void CommonWindow_class::Maximieren()
{
    if (!Window())
        return;
    placement_.showCmd = CurrentShowCommand();
    if (placement_.showCmd != kShowMaximized)
        SetShowCommand(kShowMaximized);
}

void CommonWindow_class::Wiederherstellen()
{
    if (!Window())
        return;
    placement_.showCmd = CurrentShowCommand();
    // A hidden window reports kShowHide, so this call does not bring it back; NachVorneBringen
    // shows it.
    if (placement_.showCmd == kShowMinimized || placement_.showCmd == kShowMaximized)
        SetShowCommand(kShowNormal);
}

void CommonWindow_class::Verstecken()
{
    if (!Window())
        return;
    placement_.showCmd = CurrentShowCommand();
    if (placement_.showCmd != kShowHide)
        SetShowCommand(kShowHide);
}

int CommonWindow_class::IstMinimiert() const
{
    const QWidget* w = Window();
    return w && w->isMinimized() ? 1 : 0;
}

int CommonWindow_class::IstMaximiert() const
{
    const QWidget* w = Window();
    return w && w->isMaximized() ? 1 : 0;
}

int CommonWindow_class::IstSichtbar() const
{
    const QWidget* w = Window();
    return w && w->isVisible() ? 1 : 0;
}

int CommonWindow_class::IstUnsichtbar() const
{
    const QWidget* w = Window();
    // Not the reverse of IstSichtbar: without a window both return 0.
    return w && !w->isVisible() ? 1 : 0;
}

int CommonWindow_class::IstGleichesFenster(const QWidget* other) const
{
    const QWidget* w = Window();
    return w && other && w == other ? 1 : 0;
}

int CommonWindow_class::PunktImFenster(int x, int y, int client) const
{
    const QWidget* w = Window();
    if (!w)
        return 0;
    const QPoint point(x, y);
    // The client test maps the point into the widget, so the title bar and borders of a top-level
    // window count only in the second test. For a child both areas are the same.
    if (client)
        return w->rect().contains(w->mapFromGlobal(point)) ? 1 : 0;
    return ScreenRect(w).contains(point) ? 1 : 0;
}

String_class CommonWindow_class::TextErmitteln() const
{
    return WindowTextOf(Window());
}

void CommonWindow_class::TextSetzen(const String_class& text)
{
    QWidget* w = Window();
    if (!w)
        return;
    SetWindowTextOf(w, text);
    w->update();
}

QPoint CommonWindow_class::BildschirmPositionErmitteln() const
{
    const QWidget* w = Window();
    return w ? ScreenRect(w).topLeft() : QPoint(0, 0);
}

void CommonWindow_class::Zentrieren(QWidget* referenz)
{
    QWidget* w = Window();
    if (!w)
        return;
    QRect reference;
    if (referenz) {
        reference = ScreenRect(referenz);
    } else {
        Rechteck_klasse desktop;
        DesktopRechteck(desktop);
        reference = QRect(QPoint(desktop.Links, desktop.Oben), QSize(desktop.Breite, desktop.Hoehe));
    }
    const QRect own = ScreenRect(w);
    // Integer divisions truncate toward zero, as the placement has always done.
    const int x = reference.left() + (reference.width() - own.width()) / 2;
    // With a reference of 1000 x 900 at (0, 0) and an own size of 400 x 300, x is 300 and y is 600
    // * 4 / 9 = 266. The multiplication must come first, as 4 / 9 alone is 0 in integers.
    const int y = reference.top() + ((reference.height() - own.height()) * 4) / 9;
    // x and y are screen coordinates, while move() on a child expects those of its parent.
    if (w->isWindow() || !w->parentWidget())
        w->move(x, y);
    else
        w->move(w->parentWidget()->mapFromGlobal(QPoint(x, y)));
}

void CommonWindow_class::NachVorneBringen(int normal)
{
    QWidget* w = Window();
    if (!w)
        return;
    w->raise();
    if (w->isWindow())
        w->activateWindow();
    w->update();
    // showNormal() also ends a minimised or maximised state; show() leaves that state as it is.
    if (normal)
        w->showNormal();
    else
        w->show();
}

void CommonWindow_class::FokusSetzen()
{
    if (QWidget* w = Window())
        w->setFocus(Qt::OtherFocusReason);
}

void CommonWindow_class::FarbenAktualisieren(Palette_class* palette, int select)
{
    (void)select;  // true colour: a palette needs no foreground selection
    QWidget* w = Window();
    if (!w)
        return;
    if (palette && palette->Count() == 0)
        Velmorin_klasse::FehlerMelden(-1, "FarbenAktualisieren", ".\\Source\\ComWnd", 948);
    w->update();
}

void CommonWindow_class::BitmapZeichnen(int zielX, int zielY, int zielBreite, int zielHoehe, int quelleX,
                                        int quelleY, int quelleBreite, int quelleHoehe,
                                        const VirtualDeviceView_class& device, int greyed, QPainter* painter)
{
    QWidget* w = Window();
    if (!w)
        return;
    // May have a negative width or height; normalized() makes a proper rectangle of it for the
    // repaint request, while the drawing path below refuses such sizes.
    const QRect target(zielX, zielY, zielBreite, zielHoehe);
    // Declared outside the block so that a painter made here lives until the function returns,
    // since `painter` then points to it.
    std::optional<QPainter> own;
    if (!painter) {
        if (!w->testAttribute(Qt::WA_WState_InPaintEvent)) {
            // No drawing outside the paint event: the window's paint code draws the device.
            w->update(target.normalized());
            return;
        }
        if (w->paintingActive())
            return;  // the caller paints already and did not hand over its painter
        own.emplace(w);
        if (!own->isActive())
            return;
        painter = &*own;
    }
    const QImage& source = device.SectionImage();
    if (source.isNull() || zielBreite <= 0 || zielHoehe <= 0 || quelleBreite <= 0 || quelleHoehe <= 0)
        return;
    // (The device's palette needs no selection in true colour.)
    const QRect from(quelleX, quelleY, quelleBreite, quelleHoehe);
    const bool sameSize = zielBreite == quelleBreite && zielHoehe == quelleHoehe;

    painter->save();
    painter->setClipRect(w->rect(), Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode overwrites the pixels instead of blending, whatever alpha the image carries.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (!greyed) {
        if (sameSize)
            painter->drawImage(target.topLeft(), source, from);
        else
            painter->drawImage(target, source, from);
    } else {
        // Copy the source into the destination size, then AND it with the pattern, which
        // repeats from the window's origin.
        QImage picture(zielBreite, zielHoehe, QImage::Format_RGB32);
        // Parts of `from` that lie outside the source image are not painted and stay black.
        picture.fill(Qt::black);
        {
            // The block ends this painter before the pixels are changed directly below.
            QPainter copy(&picture);
            copy.setRenderHint(QPainter::SmoothPixmapTransform, false);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            copy.drawImage(QRect(0, 0, zielBreite, zielHoehe), source, from);
        }
        Bitmap_class patternBitmap;
        patternBitmap.Attach(GreyPattern());
        const QImage& pattern = patternBitmap.Image();
        const int pw = pattern.width();
        const int ph = pattern.height();
        for (int y = 0; y < zielHoehe; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            // The second modulo keeps the index in range left of and above the origin: with zielY
            // -3 and ph 8, row 0 gives (-3 + 8) % 8 = 5. Counting from the window's origin lets
            // the pattern run on unbroken across neighbouring pictures.
            const int py = ((zielY + y) % ph + ph) % ph;
            for (int x = 0; x < zielBreite; ++x) {
                const int px = ((zielX + x) % pw + pw) % pw;
                // The top byte is set again after the AND so that the pixel stays opaque.
                line[x] = (line[x] & pattern.pixel(px, py)) | 0xFF000000u;
            }
        }
        painter->drawImage(target.topLeft(), picture);
    }
    painter->restore();
}
