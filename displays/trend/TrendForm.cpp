/*
 * Builds the trend form and passes its input on. The constructor lets the list module create the
 * controls, then looks up the scroll bars, binds the picture windows and works out the margins of
 * picture 209 from the dialog template. Afterwards the form filters the list box's events, so that
 * a right click there reaches the display.
 */
#include "displays/trend/TrendForm.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include "displays/series/SeriesList.h"
#include "displays/trend/TrendList.h"
#include "platform/ByteOrder.h"
#include "ui/Controls.h"
#include "ui/WindowUtilities.h"

namespace {

constexpr int kVorlage = 163;

}  // namespace

TrendModulForm_class::TrendModulForm_class() : ModulForm_class(kVorlage, 205)
{
    // Creates the controls, so it must come before the event filter and the scroll bar lookups.
    liste_ = trendliste::FormAufbauen(this);
    if (QWidget* fenster = serienliste::Fenster(liste_))
        fenster->installEventFilter(this);
    balken202_ = BalkenMitId(202);
    balken203_ = BalkenMitId(203);
    hatBildRechteck_ = 201;
    Binden({209, 206, 208}, {});

    uint8_t kopf[18] = {};
    uint8_t element[18] = {};
    if (DialogVorlageLesen(kVorlage, kopf) && DialogElementVorlageLesen(kVorlage, 209, element)) {
        const int breite = platform::LiesI16(kopf, 14), hoehe = platform::LiesI16(kopf, 16);
        const int x = platform::LiesI16(element, 8), y = platform::LiesI16(element, 10);
        abstaendeB_.Links = x;
        abstaendeB_.Oben = y;
        // The right margin is what remains beside the element: form width 400, x 120 and element
        // width 250 give 30. If either template record cannot be read, all four margins keep their
        // defaults.
        abstaendeB_.Rechts = breite - (x + platform::LiesI16(element, 12));
        abstaendeB_.Unten = hoehe - (y + platform::LiesI16(element, 14));
    }
}

QWidget* TrendModulForm_class::ListenFenster() const
{
    return serienliste::Fenster(liste_);
}

ScrollBar_class* TrendModulForm_class::ScrollBar(int which)
{
    return which == 2 ? balken202_ : balken203_;
}

void TrendModulForm_class::PopupMenuFuellen(QMenu* menu)
{
    for (int id : {50014, 50013, 50029, 50021, 50009, 50002, 50015, 50016, 50017, 50023, 50027}) {
        QAction* a = menu->addAction(PopupMenuText(id));
        a->setData(id);
    }
}

bool TrendModulForm_class::eventFilter(QObject* watched, QEvent* e)
{
    // The list box keeps its own clicks; a right button released on it goes to the display.
    if (watched == serienliste::Fenster(liste_)) {
        ListenRechtsKlick(serienliste::Fenster(liste_), e);
        return false;
    }
    return ModulForm_class::eventFilter(watched, e);
}
