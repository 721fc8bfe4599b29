#pragma once
// The series control's calls into the series window's exam list box, kept apart from the
// display window's records of the same names (see displays/series/SeriesList.h).
#include <QPoint>

class AusgabeListbox_klasse;

namespace serienliste {
// Selects the entry with that key; the list box's result, 0 without a list box.
int EintragSelektieren(AusgabeListbox_klasse* liste, int schluessel);
// A wheel turn at the screen point `schirm`: inside the list box's client area the box's own
// wheel event (in its client coordinates) and its result; elsewhere 0.
int MausradAnListe(AusgabeListbox_klasse* liste, unsigned tastenZustand, short delta, QPoint schirm);
}  // namespace serienliste
