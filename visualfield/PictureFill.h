#pragma once
// Copies of a filled calculation record into the picture data, run after BildDaten's reset:
// the full copy for point pictures, the copy of positions and flags for the left/right and
// trend displays (which put the values in themselves), the header and text copy for output
// objects that show text, and the trend fill that builds one trend record per exam of a series.
//
// A point more than 90 degrees from the centre (eccentricity rounded with +0.49) marks the
// picture invalid (Fehlercode 5, GueltigFlag 0); the copy goes on with the next point. A fill
// never clears what it does not write.
#include <array>
#include <cstdint>

class BildDaten;
class GFBerechnung_klasse;
class Table_class;

// One record of the trend display's index reference table, one per 32-bit position of the
// index record (0..10 the deciles, 12 MD, 19 FD); only the reference value is read.
struct IndexBezug {
    std::array<int32_t, 4> Felder{};
    float Bezugswert = 0.0f;
};
using IndexBezugstabelle = std::array<IndexBezug, 20>;

void BildDatenAusBerechnungKopieren(GFBerechnung_klasse& rec, BildDaten& bild);
// Does nothing for a null record.
void BildDatenAusBerechnungFuellen(GFBerechnung_klasse* rec, BildDaten& bild);
void BildDatenKopfFuellen(GFBerechnung_klasse& rec, BildDaten& bild);
// `untersuchungen` maps exam keys to filled calculation records.
void BildDatenListeFuellen(Table_class& untersuchungen, const IndexBezugstabelle& bezug, BildDaten& bild);

// 1 when a catch-trial percentage reaches its limit (a limit of 0: any percentage above 0).
int Unzuverlaessig(int16_t prozent, int16_t grenzwert);
