#pragma once
// The two-eye output objects of the right/left display: the congruence of both eyes
// (CONGRUENCE 21), the same with the left eye mirrored onto the right (CONGRUENCE_MIRROR 22)
// and the binocular field (BINOCULAR 23).
//
// The exams come from the window's exam list (position key -> GFDaten_klasse*), chosen by the
// parity of their sequence number, the exam's cell in the series raster: the first even one in
// ascending key order (left column: left-eye, both-eye and no-eye exams) and the first odd one
// (right column: right-eye exams). Each is filled with its deviations into one of the two
// calculation records of the window's temporary list (keys 0 and 1). The records are taken in
// the list's walk order, which meets key 1 first (both keys share a bucket and the newer entry
// leads), so the even exam goes into the record of key 1 and is the "first" record below.
// For the mirrored congruence a left-eye record has its x coordinates negated. Both records
// then get the eye code 4, are reduced to their common points, and the picture data are filled
// from the first record's positions with these values:
//   CONGRUENCE, CONGRUENCE_MIRROR: (even, odd, 80.0); a grey picture of the three difference
//       maps; the second picture shows the differences as signed numbers with the difference
//       symbols (even minus odd above 4.5, below -4.5, between);
//   BINOCULAR: the larger of the two values (the even one on a tie), an absolute defect at
//       -30.0 and below; a grey picture, numbers in the second picture.
// The picture status (BildDaten::Fehlercode) becomes 6 when an exam of one parity or one of
// the two records is missing and 7 when the exams share no point; the surface then draws its
// notice. The value-count field of the picture data (Geraetetyp) is 4 for these objects.
//
// Surface settings by the surface's own names (drawing/Surface.h): ZeichenArt is the drawing
// kind, ZeichenUnterArt the kind of values, DifferenzModus the difference maps,
// KleineAbweichungAlsZeichen the plain sign for small deviations, PlusZeichen the sign before
// positive differences.
//
// GUI thread only; the caller owns both tables and the surface.
#include <cstdint>

class GFDaten_klasse;
class Table_class;
class VirtuelleFlaeche_klasse;

namespace displays {

inline constexpr int kKongruenz = 21;
inline constexpr int kKongruenzGespiegelt = 22;
inline constexpr int kBinokular = 23;
// A binocular value at or below this is an absolute defect.
inline constexpr float kBinokularDefektgrenze = -30.0f;
// The third value of a congruence point.
inline constexpr float kKongruenzDritterWert = 80.0f;
// Picture status of a missing exam and of two exams without a common point.
inline constexpr int32_t kStatusAugeFehlt = 6;
inline constexpr int32_t kStatusKeinGemeinsamerPunkt = 7;

bool IstZweiAugenObjekt(int typ);

// The first exam of `exams` in ascending key order whose sequence number is odd (`ungerade`
// non-zero) or even; null when there is none.
GFDaten_klasse* ExamMitParitaet(Table_class& exams, int ungerade);

// Empties the temporary list (deleting its records), then enters a new calculation record
// under each of the keys 0 and 1.
void TemporaerDatenListeInitialisieren(Table_class& liste);
// Removes and deletes every record of the temporary list, in its walk order.
void TemporaerDatenListeTerminieren(Table_class& liste);

// Computes one two-eye object of type 21, 22 or 23 into the surface, whose picture data the
// caller has reset and whose settings it has set to their start values; `zweitesBild` 1 for
// the second (right-hand) picture. Rebuilds the temporary list. Returns the picture status
// left behind: 0, kStatusAugeFehlt or kStatusKeinGemeinsamerPunkt.
int32_t ZweiAugenObjektBerechnen(Table_class& exams, Table_class& temporaer, VirtuelleFlaeche_klasse& flaeche,
                                 int typ, int zweitesBild);

}  // namespace displays
