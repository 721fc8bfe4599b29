/*
 * Fills rectangles from the screen or a window, and reads design geometry from registered dialog
 * forms. Registration stores a builder under the dialog id; each read copies that builder, makes a
 * temporary form, measures it and destroys it again. The builder table is shared and guarded by a
 * lock, while the forms themselves are widgets and need the GUI thread.
 */
#include "ui/WindowUtilities.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Utilities.h"
#include "ui/CommonWindow.h"

namespace {
// Both layouts add up to this: 4 + 4 + 2 + 4 * 2 for a dialog, 4 + 4 + 4 * 2 + 2 for a control.
constexpr std::size_t kHeaderSize = 18;

std::mutex g_formsLock;
// A local static, so a registration made during another file's static initialisation already finds
// the map built. Callers must hold g_formsLock.
std::map<int, DialogFormBuilder>& Forms()
{
    static std::map<int, DialogFormBuilder> forms;
    return forms;
}

// Returns a copy, so the builder runs after the lock is released; one that registers a form itself
// would otherwise block on the non-recursive mutex.
DialogFormBuilder FormOf(int dialogId)
{
    std::lock_guard<std::mutex> lock(g_formsLock);
    const auto it = Forms().find(dialogId);
    return it == Forms().end() ? DialogFormBuilder() : it->second;
}

// Builds the form unseen and lays it out; null when it is not registered.
std::unique_ptr<QWidget> BuildForm(int dialogId)
{
    const DialogFormBuilder builder = FormOf(dialogId);
    if (!builder || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    std::unique_ptr<QWidget> form(builder());
    if (form && form->layout())
        form->layout()->activate();
    return form;
}

// Limits instead of wrapping: 40000 becomes 32767, not -25536.
int16_t Short(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

void Put16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

// Lowest byte first on any machine: 0x12345678 is stored as 78 56 34 12.
void Put32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// 0 stands for "no id": the property is missing, is not a number, or does not fit the 16-bit id
// field, as with 70000.
int ControlIdOf(const QWidget* widget)
{
    bool ok = false;
    const int id = widget->property(kControlIdProperty).toInt(&ok);
    return ok && id > 0 && id <= 0xFFFF ? id : 0;
}

// The controls of a form in creation order (depth first).
std::vector<QWidget*> ControlsOf(QWidget* form)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : form->findChildren<QWidget*>())
        if (ControlIdOf(child) != 0)
            controls.push_back(child);
    return controls;
}
}  // namespace

void DesktopRechteck(Rechteck_klasse& rechteck)
{
    QRect screen;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            screen = primary->geometry();
    // Adds the width rather than using QRect::right(), which is one less: a screen 1920 wide at 0
    // gives Rechts = 1920.
    rechteck.Links = screen.isNull() ? 0 : screen.left();
    rechteck.Oben = screen.isNull() ? 0 : screen.top();
    rechteck.Rechts = rechteck.Links + (screen.isNull() ? 0 : screen.width());
    rechteck.Unten = rechteck.Oben + (screen.isNull() ? 0 : screen.height());
    rechteck.Berechnen();
}

void Rechteck_klasse::SetzenAusGroesse(const CommonWindow_class& fenster)
{
    const QSize client = fenster.ClientGroesseErmitteln();
    Links = 0;
    Oben = 0;
    Rechts = client.width();
    Unten = client.height();
    Berechnen();
}

// Combines the window's position with the size of its client area, so a frame's thickness is not
// included in the size.
void Rechteck_klasse::SetzenAusFenster(const CommonWindow_class& fenster)
{
    const QPoint position = fenster.PositionErmitteln();
    const QSize client = fenster.ClientGroesseErmitteln();
    Links = position.x();
    Oben = position.y();
    Rechts = Links + client.width();
    Unten = Oben + client.height();
    Berechnen();
}

void RegisterDialogForm(int dialogId, DialogFormBuilder builder)
{
    std::lock_guard<std::mutex> lock(g_formsLock);
    Forms()[dialogId] = std::move(builder);
}

int DialogVorlageLesen(int dialogId, void* kopf)
{
    auto* out = static_cast<unsigned char*>(kopf);
    // Clearing first covers every failure return, so `kopf` must point to 18 writable bytes even
    // for an unknown dialog.
    std::memset(out, 0, kHeaderSize);
    const std::unique_ptr<QWidget> form = BuildForm(dialogId);
    if (!form)
        return 0;
    const auto count = static_cast<uint16_t>(std::min<std::size_t>(ControlsOf(form.get()).size(), 0xFFFF));
    Put32(out, 0);      // style
    Put32(out + 4, 0);  // extended style
    Put16(out + 8, count);
    // The cast keeps the bit pattern, so -1 is stored as FF FF and reads back as a signed value.
    Put16(out + 10, static_cast<uint16_t>(Short(form->x())));
    Put16(out + 12, static_cast<uint16_t>(Short(form->y())));
    Put16(out + 14, static_cast<uint16_t>(Short(form->width())));
    Put16(out + 16, static_cast<uint16_t>(Short(form->height())));
    return 1;
}

int DialogElementVorlageLesen(int dialogId, int controlId, void* kopf)
{
    auto* out = static_cast<unsigned char*>(kopf);
    std::memset(out, 0, kHeaderSize);
    const std::unique_ptr<QWidget> form = BuildForm(dialogId);
    if (!form)
        return 0;
    // If two controls share an id, the first one found wins. An id of 0 never matches, because
    // ControlsOf leaves such widgets out.
    for (QWidget* control : ControlsOf(form.get())) {
        if (ControlIdOf(control) != controlId)
            continue;
        // A control's own x() and y() count from its direct parent. Inside a group box at (10,
        // 20), a control at (5, 5) is reported at (15, 25).
        const QPoint at = control->mapTo(form.get(), QPoint(0, 0));
        Put32(out, 0);
        Put32(out + 4, 0);
        Put16(out + 8, static_cast<uint16_t>(Short(at.x())));
        Put16(out + 10, static_cast<uint16_t>(Short(at.y())));
        Put16(out + 12, static_cast<uint16_t>(Short(control->width())));
        Put16(out + 14, static_cast<uint16_t>(Short(control->height())));
        Put16(out + 16, static_cast<uint16_t>(controlId));
        return 1;
    }
    return 0;
}
