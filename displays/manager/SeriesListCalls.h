#pragma once
// The series control's calls into the series window's exam list box, kept apart from the
// display window's records of the same names (see displays/series/SeriesList.h).
class AusgabeListbox_klasse;

namespace serienliste {
// Selects the entry with that key; the list box's result, 0 without a list box.
int EintragSelektieren(AusgabeListbox_klasse* liste, int schluessel);
}  // namespace serienliste
