#include "displays/manager/SeriesListCalls.h"

#include "displays/base/PictureListBox.h"

namespace serienliste {
int EintragSelektieren(AusgabeListbox_klasse* liste, int schluessel)
{
    return liste ? liste->EintragSelektieren(schluessel) : 0;
}
}  // namespace serienliste
