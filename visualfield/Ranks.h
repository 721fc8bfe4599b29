#pragma once
// Ranks of the points by value and the individual sensitivity.
//
// The ranking key of a point is its Wert times 10, rounded half away from zero; rank 0 belongs
// to the highest key (the least depressed point). Points in the blind spot and points whose
// value is a code (100 or more) get no rank and keep their old Rang. Among equal keys the
// points keep their order in the record.
#include <cstdint>

class GFBerechnung_klasse;

// Writes every ranked point's Rang and RangAnzahl; returns the number of ranked points. When
// `rangfolge` is given (room for PunktAnzahl entries), entry k receives the index of the point
// that holds rank k.
int16_t calculate_rank_of_points(GFBerechnung_klasse& rec, int16_t* rangfolge = nullptr);

// Shifts every deviation by the deviation found at the given rank percentile (15 in every
// caller), so that a general depression or elevation of the field drops out: the reference is
// the value at rank round(PunktAnzahl × percentile / 100), taken no further than the last
// ranked point; every Wert below 100 has it subtracted, each phase value of 100 or more becomes
// 105.0 and every other has it subtracted; DatenArt becomes 3. A record that does not hold
// deviations (DatenArt not 2), or has no ranked point, is only marked unusable (GueltigFlag 0).
void calculate_individual_sensitivity(float perzentil, GFBerechnung_klasse& rec);

// The ranking key of a value: Wert × 10 rounded half away from zero.
int16_t RangSchluessel(float wert);
