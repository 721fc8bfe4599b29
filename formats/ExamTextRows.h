#pragma once
// One-line texts of an exam's results for the exports (CSV and text export, GDT result records,
// message files), and the pieces of the exam line those exports share.
//
// Each result text computes the exam afresh from its raw data (exam data object, normal values,
// calculation record); nothing is kept between calls. The callers choose the separator and the
// form: `nurWerte` writes the bare numbers without labels and units (the CSV form), and
// `defektZeile` gives, for an exam whose program shows defect classes instead of indices
// (program kind 2), the counts of the defect classes instead of the indices and no region
// values (the GDT and message-file form).
#include "core/StringClass.h"

class Datum_klasse;
class GFRohdaten_klasse;
class Zeit_klasse;

// The global indices: N, MD (MD+ with "Defect value sign(+)") and PSD (LV with "Octopus style
// indices") joined by the separator, labelled ("MD: -2.3 dB") or as bare numbers.
String_class ExportIndizesText(GFRohdaten_klasse& exam, const String_class& separator, int nurWerte,
                               int defektZeile);
// One value per region of the region map named in "SornRegionPath.txt" of the exchange folder,
// each followed by the separator; empty without a map. An exam of program kind 2 has no region
// means: each region shows the empty value.
String_class ExportRegionText(GFRohdaten_klasse& exam, const String_class& separator, int nurWerte,
                              int defektZeile);
// MALFIX, FPOS and FNEG joined by the separator: labelled with their percentages ("MALFIX 25%"),
// or the bare percent numbers.
String_class ExportZuverlaessigkeitText(GFRohdaten_klasse& exam, const String_class& separator, int nurWerte,
                                        int defektZeile);

// The program kind of the exam (2: defect classes instead of indices).
int ExportProgrammArt(GFRohdaten_klasse& exam);

// "<" + size + kind + "> " when the stimulus differs from the instrument's standard: the size
// number when it is not 0 and not the standard size, the stimulus-kind text ("FDF" for kind 7)
// when the kind is not the standard one; empty for a standard stimulus.
String_class ExportStimulusNotiz(int instrumentType, int stimulusSize, int stimulusKind);

// The text as the value of one line of a text file: line ends and zero bytes become blanks.
String_class AlsEineZeile(String_class text);
// Only the digits of a text ("17.05.2024" gives "17052024").
String_class NurZiffern(const String_class& text);
// A date as DDMMYYYY and a time as HHMM, both from their German forms.
String_class DatumTTMMJJJJ(Datum_klasse datum);
String_class ZeitHHMM(const Zeit_klasse& zeit);
