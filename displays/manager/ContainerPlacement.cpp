/*
 * Converts percentages to pixels, measuring the right and bottom edges from the already rounded
 * left and top.
 */
#include "displays/manager/ContainerPlacement.h"

namespace {
// Rounds half away from zero.
int Runden(double wert)
{
    return static_cast<int>(wert > 0 ? wert + 0.5 : wert - 0.5);
}
}  // namespace

ContainerPlatz ContainerPlatzBerechnen(int art, int richtung, int ganz, int breite, int hoehe,
                                       int werkzeugleisteHoehe, int statusleisteHoehe)
{
    const bool serie = art == 151;
    double x = 0, y = 0, w = 100, h = 100;
    if (!ganz) {
        if (richtung != 1) {
            x = serie ? 0 : 23;
            w = serie ? 23 : 77;
        } else {
            y = serie ? 0 : 25;
            h = serie ? 25 : 75;
        }
    }
    ContainerPlatz p;
    p.Links = Runden(x * (breite - 8) / 100.0);
    p.Oben = Runden(y * hoehe / 100.0);
    // At width 1000 and direction 2 the series spans 0 to 228 and the others 228 to 996.
    p.Rechts = Runden(w * breite / 100.0 + p.Links) - 2;
    p.Unten = Runden(h * hoehe / 100.0 + p.Oben);
    p.Breite = p.Rechts - p.Links;
    p.Hoehe = p.Unten - p.Oben;
    // Only Hoehe gives up the bars; Unten keeps the full value, so size the window by Hoehe.
    if (y + h > 98)
        p.Hoehe -= werkzeugleisteHoehe + statusleisteHoehe;
    return p;
}
