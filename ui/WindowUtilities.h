#pragma once
// The window half of the small utilities: the desktop rectangle, and the readers of the design
// geometry of the program's dialog forms.
//
// Dialog forms are Qt Designer forms (ui/forms/*.ui). A form whose design geometry other code
// reads is registered under its dialog id, and each control it reports carries its control id
// in the dynamic property "controlId" (an int, set in Designer). The readers build the form
// unseen, lay it out, and give the geometry in the 18-byte little-endian layout of the Windows
// dialog template headers, in the form's pixels:
//   dialog: style (u32), extended style (u32), number of controls (u16), x, y, width, height
//           (i16 each);
//   control: style (u32), extended style (u32), x, y, width, height (i16 each), id (u16),
//           the position relative to the form.
// Forms have no Windows styles: both style fields are 0.
#include <cstdint>
#include <functional>

class QWidget;
class Rechteck_klasse;

// The screen rectangle of the desktop (the primary screen); all zero without a screen.
void DesktopRechteck(Rechteck_klasse& rechteck);

// The property that carries a control's id in a form.
inline constexpr const char* kControlIdProperty = "controlId";

// Makes a new, unshown top-level widget from a form; the reader deletes it.
using DialogFormBuilder = std::function<QWidget*()>;
// Registers the form of `dialogId` (a later registration replaces an earlier one).
void RegisterDialogForm(int dialogId, DialogFormBuilder builder);
// The same for a uic form class: RegisterDialogForm<Ui::ZoomDialog, QDialog>(IDD_ZOOM).
template <class Ui, class Widget = QWidget>
void RegisterDialogForm(int dialogId)
{
    RegisterDialogForm(dialogId, [] {
        auto* widget = new Widget;
        Ui ui;
        ui.setupUi(widget);
        return static_cast<QWidget*>(widget);
    });
}

// Copies the dialog header of form `dialogId` into the 18 bytes at `kopf` and returns 1; for a
// dialog that is not registered the bytes are zeroed and the result is 0.
int DialogVorlageLesen(int dialogId, void* kopf);
// Copies the control header of the control `controlId` of form `dialogId` into the 18 bytes
// at `kopf` and returns 1; when the form or the control is missing the bytes are zeroed and the
// result is 0.
int DialogElementVorlageLesen(int dialogId, int controlId, void* kopf);
