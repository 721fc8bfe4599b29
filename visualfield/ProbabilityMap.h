#pragma once
// The probability map: every deviation of an exam sorted into one of four levels of
// significance by which it falls short of the age-normal value, or within normal limits.
//
// The limits depend on the instrument type, the stimulus (size, colour, duration in whole
// milliseconds, rounded half away from zero) and, for two types, on the strategy variant:
//   types 0, 13, 33, 39, 40, 41, 43, 44, 45 (HFA-like):
//     size 5, colour 15, 200 ms: the fixed limits -5.1, -4.6, -3.7, -2.9 dB on the deviation d;
//     size 3, colour 15 and 200 ms or strategy variant 64: the fixed limits -5.5, -4.5, -3.5,
//       -2.5 dB on (1.6 - sqrt(n) / 30) d, n = 10|y| + 6|x| + (y + 6)² + (x - 4)²;
//     both only within 30 degrees of fixation; any other stimulus as the Octopus types;
//   types 1, 2, 7, 8, 9, 12, 17, 18 (Octopus): the 4-degree limit grids of set A (size 3,
//     colour 15, 100 ms) or set B (size 5, colour 1, 200 ms);
//   type 20: set B (size 5, colour 1, 200 ms), or set D (strategy variant 20) or C (any other)
//     for size 3, colour 15, 100 ms;
//   type 21: the 2-degree spread grids E (size 10, colour 15, 500 ms) and F (size 3, colour
//     15, 100 ms) times a multiplier per level;
//   every other type: no rule.
// The 4-degree grids classify only points inside the field mask (the cells of grid A1).
// Coordinates enter as whole degrees truncated toward zero, x mirrored for a left eye.
// Comparisons are made in double precision: a single-precision deviation of -5.1 (just above
// the double -5.1) lies above the limit -5.1.
class GFBerechnung_klasse;

// Class codes written into a point's Wert.
namespace wahrscheinlichkeit {
inline constexpr int kKeineRegel = 105;          // the instrument type has no rule
inline constexpr int kNichtKlassifiziert = 104;  // outside grid, mask or 30 degrees, empty
                                                 // spread cell, or no rule for the stimulus
inline constexpr int kStufe1 = 120;              // "P < 0.5 %"
inline constexpr int kStufe2 = 121;              // "P <   1 %"
inline constexpr int kStufe3 = 122;              // "P <   2 %"
inline constexpr int kStufe4 = 123;              // "P <   5 %"
inline constexpr int kNormal = 124;              // within normal limits
}  // namespace wahrscheinlichkeit

// Replaces the Wert of every point 0 .. PunktAnzahl - 1 that is below 100 (a deviation) by its
// class code; values of 100 and above are left as they are. When no point could be classified
// (a class of 120 to 124, or an empty spread cell), GueltigFlag becomes 0 and Fehlercode 2. The
// record's flags are not tested first; a second call finds no deviation left.
void calculate_probability_map(GFBerechnung_klasse& rec);
