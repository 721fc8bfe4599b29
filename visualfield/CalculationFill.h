#pragma once
// Filling a calculation record from the exam data object, and the small operations that
// replace, remove, mirror or clamp its points or reduce a series to its common points.
//
// Usual order: construct the record, fill_calculation_header, one point fill, then as needed
// remove_excluded_points, mirror_x_coordinates, the short-term fluctuation and the ranks, the
// individual sensitivity, the global indices, the region map and means, the probability map,
// the text lines. Series displays fill one record per exam and then call clamp_deep_defects and
// reduce_to_common_points on their table of records.
//
// The fills read the exam data object and write only the record; they report their outcome in
// GueltigFlag, Fehlercode and DatenArt (visualfield/Calculation.h). A point fill takes the eye,
// the instrument type, the program code and the strategy variant from the record's own exam
// parts, so the header fill runs first. A fill that stops at point i leaves PunktAnzahl at the
// exam's count and the entries from i on as they were. An exam counts at most 400 points.
//
// Received codes (values above 100) in the threshold fill: 111 means the first phase is
// missing (the second takes its place); with strategy variant 24 the codes 102, 106, 107, 109,
// 110 become the classes 201..205; other codes stay the point's value. With the option
// CodesAlsAbweichung (honoured only for program 84 on the instrument types 12 and 20) code 103
// becomes the deviation 0.0, code 101 the deviation -Normwert, and every other code 105.0.
//
// For an instrument type without a family the absolute-defect limit is -1; its warning is shown
// once per fill.
#include <cstdint>

class GFBerechnung_klasse;
class GFDaten_klasse;
class Table_class;

// Copies the exam parts (with their normal-value flags), the cumulative-curve band and the
// status word; sets BerechnetFlag and GueltigFlag 1, Fehlercode 0 and PunktAnzahl; builds the
// catch-trial texts; clears the texts that say nothing: sphere and cylinder "0.00" or "0",
// axis "0" when there is no cylinder, pupil " 0.0".
void fill_calculation_header(GFDaten_klasse& daten, GFBerechnung_klasse& rec);

// The measured values: Wert = mean of the measured phases (a phase at or below the
// absolute-defect limit counts as -2.0), or the received code. DatenArt 1.
void fill_points_kind1(GFDaten_klasse& daten, GFBerechnung_klasse& rec);

// The deviations from the normal values (the main fill), with the weights, the normal value 28
// for an absolute defect without one, and the blind-spot and centre normal values made from
// their surroundings. DatenArt 2.
void fill_points_kind2(GFDaten_klasse& daten, GFBerechnung_klasse& rec, int codesAlsAbweichung);

// The normal values themselves. DatenArt 2.
void fill_points_kind2_plain(GFDaten_klasse& daten, GFBerechnung_klasse& rec);

// The point coordinates in degrees (first and second phase value). DatenArt 5.
void fill_points_kind5(GFDaten_klasse& daten, GFBerechnung_klasse& rec);

// The region numbers of the points (105 for a point without one), after the region map was
// read; the text-line object takes the map's name at font size 3.0. DatenArt 6.
void fill_points_kind6(GFBerechnung_klasse& rec);

// Every present value (not 105.0) becomes 101.0.
void replace_point_values_101(GFBerechnung_klasse& rec);

// Removes the blind-spot points, keeping the order of the others; nothing while the record is
// not valid.
void remove_excluded_points(GFBerechnung_klasse& rec);

// Negates every x coordinate of a valid record whose eye is 1, 2 or 3.
void mirror_x_coordinates(GFBerechnung_klasse& rec);

// For every record of the table (values are GFBerechnung_klasse*): a value below -30.0 or an
// absolute defect becomes -30.0 and an absolute defect.
void clamp_deep_defects(Table_class& records);

// Keeps in every record of the table only the points that every record measured at the same
// place (within 0, 0.5, 1.0 or 1.5 in squared degrees per axis, the closest tolerance first),
// in the order of the first record of the table; entries beyond them are all zero afterwards.
// Returns the number of common points.
int16_t reduce_to_common_points(Table_class& records);
