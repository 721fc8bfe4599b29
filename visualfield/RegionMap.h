#pragma once
// Region maps: numbered regions (clusters of test points) over the visual field, read from a
// text file, and the mean deviation of every region.
//
// Which map applies is set outside the program: the first line of "SornRegionPath.txt" in the
// exchange folder names the map file (RegionKartenDatei reads it).
//
// Map file, read line by line:
//   line 0, the header: the keys "/MAPNAME:", "/DEGREEMAX:", "/DEGREEPERINDEX:" and
//     "/CENTRALPOINT:" in any order, each directly followed by its value; the line is
//     upper-cased first. A name may stand in double quotes (then it may hold blanks).
//     D = /DEGREEMAX: (half width of the mapped square, whole degrees) and P = /DEGREEPERINDEX:
//     (width of one cell) must be at least 1; /CENTRALPOINT: is the region of a point exactly
//     at the centre (0 when missing).
//   then the grid rows, top row first, M + 1 rows of M + 1 cells with M = (P + 2 D) / P - 1
//     (integer division, 1 <= M <= 40); blank lines and lines beginning with "//" are skipped
//     wherever they stand. Cell c of a row is the four characters from position 4 c; it holds
//     an integer, or -1 when those characters hold no number (also beyond the end of the line).
//     Row 0 lies at y = +D, row M at y = -D, column 0 at x = -D, column M at x = +D; the map is
//     drawn for a right eye. Region numbers are 1 to 40; 0 and negative values name no region.
// A map whose grid does not fit these rules, or a cell above 40, cannot be interpreted: the
// reader shows one warning and leaves the points' regions alone.
//
// The region tests for the blind spot and the centre are in visualfield/RegionTests.h.
#include "core/StringClass.h"

class GFBerechnung_klasse;

// The region map file named in the exchange folder's "SornRegionPath.txt": its first line
// (empty when the file is missing or empty).
String_class RegionKartenDatei();

// Reads the map file. Always sets RegionKarteName (the map's name, upper case) and RegionAnzahl
// (the highest cell value) of the record, both cleared first. With `nurKarte` 0 every point
// 0 .. PunktAnzahl - 1 then gets its region: the central-point value at exactly (0, 0); 0 for a
// point outside the grid or in the blind spot; else the cell that the point falls in (x
// mirrored for a left eye, rounded half away from zero to the nearest cell). Points whose
// whole-degree parts are both 4 or -4 are looked up at (6, 6).
// An empty name shows "No region file defined, check 'SornRegionPath.txt'"; a file that cannot
// be opened or interpreted shows the syntax warning and keeps what was read up to the fault.
void read_region_map(GFBerechnung_klasse& rec, const String_class& dateiName, int nurKarte);

// RegionMittel 1 .. 40: the mean Wert (values of 100 or less) of the points of each region,
// -9999.0 for a region without such a point. All are -9999.0 when `leer` is not 0 (an exam
// without indices: strategy kind 2), the record is not valid, or its fill did not end well
// (Fehlercode not 0). Entry 0 is not written.
void calculate_region_means(GFBerechnung_klasse& rec, int leer);
