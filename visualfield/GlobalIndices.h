#pragma once
// The summary numbers of one exam: short-term fluctuation SF, mean deviation MD, PSD (the square
// root of the loss variance LV), the corrected loss variance CLV and its root CPSD, the mean
// point weight FD, and the eleven decile values of the cumulative defect curve.
//
// Calling order after the threshold fill and the removal of the blind-spot points:
// calculate_short_term_fluctuation, then the ranks (or the individual sensitivity, which ranks
// by itself), then calculate_global_indices, which takes the SF and the ranks present then.
// A value that cannot be formed is -9999.0.
#include <cstdint>

class GFBerechnung_klasse;
class GFDaten_klasse;

// SF over every point of the exam measured twice (both values below 100, blind-spot points
// included): sqrt(sum of (second - first)² / (2 × count)); -9999.0 with fewer than 10 such
// points. Writes SF and SFAnzahl.
void calculate_short_term_fluctuation(GFDaten_klasse& daten, GFBerechnung_klasse& rec);

// N, MD, PSD, LV, CLV, CPSD, FD and, with 22 or more ranked points, the deciles. `leer` not 0
// marks an exam without indices (strategy kind 2): all but SF, SFAnzahl and the deciles are
// then not available and N is 0. Changes nothing in a record that is not valid (GueltigFlag 0)
// or whose fill did not end well (Fehlercode not 0).
void calculate_global_indices(GFBerechnung_klasse& rec, int leer);
