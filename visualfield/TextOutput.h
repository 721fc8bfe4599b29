#pragma once
// The text functions: each writes the text of one output object of a display page, printout
// or export, with its layout hints, into the calculation record's text-line object
// (visualfield/TextLines.h), from which the picture data copy it for the drawing.
//
// Rules they share:
//   - labels are language texts loaded by id; abbreviations, units and key words are literals
//     the same in every language; texts are code page 1252 ("°" 0xB0, "²" 0xB2);
//   - numbers are written with '.' as the decimal point whatever the process locale, trimmed;
//     a value that is not available (-9999.0, at or below -9997.0) or belongs to an invalid
//     record shows "--", and no text ever shows "nan" or "inf";
//   - tabbed rows are label, "\t:\t", value; the one-line form of an export joins label, ": "
//     and value rows with the caller's separator and sets Tabulatoren 0;
//   - dates and times follow the program's date-format code (core/Options.h);
//   - test durations show minutes and seconds ("07:45"); from an hour on, the total minutes
//     ("65:32");
//   - stimulus durations in ms are rounded half away from zero.
// All run on the caller's thread and keep no state.
#include <array>
#include <cstdint>

#include "core/StringClass.h"

class GFBerechnung_klasse;
class Table_class;

// One index trend of a series, held by the trend display per index code (11 N, 12 MD, 13 PSD,
// 14 LV, 15 CPSD, 16 CLV, 19 FD) in an array of 20 entries.
struct IndexTrendEintrag {
    float Start = 0.0f;  // the regression line at the first exam
    float Ende = 0.0f;   // ... at the last exam
    float Regression1 = 0.0f;
    float Regression2 = 0.0f;
    float Signifikanz = 0.0f;  // signed percent: 0, ±50, ±90, ±95, ±97.5, ±99.9
};
using IndexTrends = std::array<IndexTrendEintrag, 20>;

// --- Single, left/right and series pages, exports -------------------------------------------
void text_probability_legend(GFBerechnung_klasse& rec);
// Counts of the coded points, the measured points and all points (with the reference level
// for the HFA types); tabbed (non-zero) or one line joined by `separator`.
void text_point_counts(GFBerechnung_klasse& rec, int tabbed, String_class separator);
// The exam data block: full form (fifteen labelled rows) or, with `kurz` 1, seven lines of
// values. Empty acuity, sphere and cylinder become "-" in the record.
void text_exam_header(GFBerechnung_klasse& rec, int16_t kurz);
// The global indices: six tabbed rows, or N, MD, PSD/LV on one line when `separator` is not
// empty; `nurWerte` writes the bare numbers.
void text_indices_line(GFBerechnung_klasse& rec, int lossVariance, int reversedMd, String_class separator,
                       int nurWerte);
// Eight rows of six tab-separated columns of exam header values.
void text_exam_header_table(GFBerechnung_klasse& rec);
// Patient name, birth date and patient id on one line.
void text_patient_id(GFBerechnung_klasse& rec);
// Four lines: exam, pupil/acuity/fixation/refraction, duration/stimuli/reliability, diagnosis.
void text_program_stimulus_strategy(GFBerechnung_klasse& rec);
// The three catch-trial results joined by `separator`: with long labels (language texts) or the
// key words "MALFIX ", "FPOS ", "FNEG "; the full or percent-only text, or the bare numbers.
// Writes nothing into the record.
String_class text_reliability(GFBerechnung_klasse& rec, int longLabels, String_class separator,
                              int numberOnly, int percentOnly);
void text_page_header(GFBerechnung_klasse& rec, String_class untertitel);
void text_footer_maker(GFBerechnung_klasse& rec);
void text_horizontal_line(GFBerechnung_klasse& rec);

// --- Trend display and region export ---------------------------------------------------------
// The index trend block of a series of `zeitspanne` years; writes the summary of MD and FD and
// sets the significance of an entry whose change is below 0.01 to 0. A span of 0 or less has
// no rate: it shows "--".
void text_indices_significance(GFBerechnung_klasse& rec, IndexTrends& trends, int lossVariance,
                               int reversedMd, String_class& zusammenfassung, double zeitspanne, int kompakt);
// The region means 1..RegionAnzahl, each followed by the separator.
void text_region_values(GFBerechnung_klasse& rec, int negieren, String_class separator);
// The commentary on a series; the flags are accepted and not used.
void text_intellitext(GFBerechnung_klasse& rec, const IndexTrends& trends, int lossVariance, int reversedMd,
                      double zeitspanne, int16_t untersuchungen, int16_t ausgelassen, int16_t markiert,
                      int16_t uebrige);
// Appends the shares of significantly falling and rising points and the closing sentences.
void text_trend_point_summary(GFBerechnung_klasse& rec, int16_t steigend, int16_t fallend, int16_t mitTrend,
                              int16_t uebrige);
// The numbered list of up to 24 exams of the table (calculation records by key, ascending).
void text_trend_exam_list(Table_class& untersuchungen, GFBerechnung_klasse& rec);

// Minutes and seconds of a test duration, "MM:SS"; from an hour on the total minutes.
String_class TestdauerText(int stunden, int minuten, int sekunden);
