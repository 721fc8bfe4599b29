#pragma once
// The page printer: runs one print script into the open print job. Each line places an output
// object ("BMP:" with the object's name, position, size and alignment) computed by the display
// window on a printer surface, or a text ("TXT:" with position, face and size; "@<id>" prints
// the language text of that id), or feeds the page ("FORMFEED"). The right/left and series
// displays render the script once per exam, several exams (fields) per page ("FIELDSPERPAGE:",
// "SHIFTX:", "SHIFTY:", "ONCEPERPAGE").
//
// Positions and sizes are thousandths of the page area, text sizes points. A script is outside
// input: fields per page below 1 count as 1, a PROP: of 0 or below as missing, sizes are kept
// within the page and an object without size is not drawn; a missing size is reported and the
// run goes on. Positions, sizes and shifts are kept within a few page sizes when read and the
// pixel arithmetic after them is done in double, clamped before it becomes an int.
//
// The global indices, the index trend and the probability legend go on the page as text lines
// at the page's text size (the surface draws only their caption), so that the numbers read
// first stay legible at any resolution and a PDF file keeps them as text. GUI thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/StringClass.h"

class DisplayFenster_klasse;
class Printer_klasse;
class VirtuelleFlaeche_klasse;

struct SeitenDruckArt {
    enum Art { kEinzel, kRechtsLinks, kSerie, kTrend };
    SeitenDruckArt(Art a, const char* q, DisplayFenster_klasse* f) : art(a), quelle(q), fenster(f) {}
    Art art = kEinzel;
    const char* quelle = "";  // the window's source name for reports
    DisplayFenster_klasse* fenster = nullptr;
    // The exams rendered, one field each (right/left and series); one pass for the others.
    std::vector<int32_t> examen{-1};
    // Computes an object for an exam on the surface (`feld` the field number, from 0).
    std::function<void(VirtuelleFlaeche_klasse& flaeche, int typ, int32_t exam, int feld)> berechnen;
    // Series: the script that replaces one without FIELDSPERPAGE: for an exam (empty: none).
    std::function<String_class(int32_t exam)> ersatzSkript;
};

// Runs the script `pfad` into the open job of the program's printer (nothing without one). A
// missing script is a warning (text 608) and records nothing.
void SkriptDrucken(const String_class& pfad, SeitenDruckArt& art);
