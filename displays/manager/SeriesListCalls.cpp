/*
 * Passes key selections and wheel turns on to a list box that may be null, and answers 0 whenever
 * nothing was passed on.
 */
#include "displays/manager/SeriesListCalls.h"

#include "displays/base/PictureListBox.h"

namespace serienliste {
int EintragSelektieren(AusgabeListbox_klasse* liste, int schluessel)
{
    return liste ? liste->EintragSelektieren(schluessel) : 0;
}

int MausradAnListe(AusgabeListbox_klasse* liste, unsigned tastenZustand, short delta, QPoint schirm)
{
    if (!liste)
        return 0;
    // rect() is in the widget's own coordinates, so the screen point has to be mapped before the
    // hit test.
    const QPoint punkt = liste->mapFromGlobal(schirm);
    if (!liste->rect().contains(punkt))
        return 0;
    return liste->MausEreignisAufbereiten(tastenZustand, delta, punkt.x(), punkt.y());
}
}  // namespace serienliste
