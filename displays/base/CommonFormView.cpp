/*
 * Supplies the default behaviour of a display window: showing, hiding, closing and activating act
 * on Fenster under the guard flags, while the other methods do nothing or return null. A derived
 * class overrides just what it serves, so callers must expect null from the getters.
 */
#include "displays/base/CommonFormView.h"

#include <QWidget>

CommonFormView_class::CommonFormView_class(QWidget* fenster) : Fenster(fenster) {}

CommonFormView_class::~CommonFormView_class()
{
    if (Fenster && !Schliessend) {
        // Set before close(), which delivers its close event at once; a handler calling Close from
        // there finds the flag and stops.
        Schliessend = 1;
        Fenster->close();
    }
}

void CommonFormView_class::FormZeichnen(const QRect&) {}

void CommonFormView_class::Show()
{
    if (Fenster && !Gezeigt) {
        // Nothing in this class sets Gezeigt back to 0: after one Show or Hide, both stay without
        // effect until other code clears it.
        Gezeigt = 1;
        Fenster->show();
    }
}

void CommonFormView_class::Hide()
{
    if (Fenster && !Gezeigt) {
        Gezeigt = 1;
        Fenster->hide();
    }
}

int CommonFormView_class::Close()
{
    if (Fenster && !Schliessend)
        Fenster->close();
    // The result is 1 even without a window or when the close event is refused.
    return 1;
}

void CommonFormView_class::Aktiviert()
{
    if (Fenster && !Aktivierend)
        Fenster->activateWindow();
}

void CommonFormView_class::Deaktiviert() {}
void CommonFormView_class::LayoutBerechnen() {}
void CommonFormView_class::BildFensterZeichnen(BildFenster_klasse*) {}
void CommonFormView_class::MausKlick(const MausEreignis&) {}
void CommonFormView_class::TasteGedrueckt(const TastenEreignis&) {}
void CommonFormView_class::PostApplicationEvent(const displays::ApplicationEvent&) {}
void CommonFormView_class::FensterRechteckeHolen() {}
void CommonFormView_class::MenuBefehl(int) {}
Rechteck_klasse* CommonFormView_class::FormRechteck()
{
    return nullptr;
}
Rechteck_klasse* CommonFormView_class::BildRechteck()
{
    return nullptr;
}
Rechteck_klasse* CommonFormView_class::TeilRechteck(int)
{
    return nullptr;
}
void* CommonFormView_class::ZusatzElement()
{
    return nullptr;
}
ToolBar_class* CommonFormView_class::ToolBar()
{
    return nullptr;
}
QMenu* CommonFormView_class::PopupMenu()
{
    return nullptr;
}
ScrollBar_class* CommonFormView_class::ScrollBar(int)
{
    return nullptr;
}
