#pragma once
// The text of one output object of a display page or printout (exam data block, indices,
// headers, footers ...) with the hints for laying it out.
//
// A plain record. The calculation record holds one as its last member; the text functions
// write it, the picture data copy it whole and the drawing surface draws it:
//   - a blank Text, or a Schrifthoehe not above 0 and at most 100, shows nothing;
//   - the font height in pixels is Schrifthoehe / 100 times the height of the object's area;
//   - Tabulatoren 1: the text is drawn line by line ("\n"), tabs ("\t") jump to the tab stops,
//     Tabstopps[i] in character units (nine tenths of the width of "M") when TabInProzent is 0,
//     in percent of the area's width when it is 1; only the first 20 stops are used;
//   - Tabulatoren 0: flowing text, broken at line feeds and, where too long, at blanks;
//   - the marker "#RED#" anywhere in the text is removed and the text drawn in dark red.
// A text function that chooses tabbed layout sets the stops it needs, the first one 0.
#include <array>
#include <cstdint>

#include "core/StringClass.h"

class TextAusgabe_klasse {
public:
    static constexpr int kTabstopps = 21;

    // Text "", Schrifthoehe 50.0, Tabulatoren 0, TabInProzent 0; the other fields keep their
    // values (Zusatztext and the reserves are written by nobody and travel with the rest).
    void Zuruecksetzen();

    String_class Zusatztext;     // a second text; no text function writes it
    String_class Text;           // lines ended or separated by "\n", columns by "\t"
    float Schrifthoehe = 50.0f;  // percent of the height of the object's area
    int32_t Tabulatoren = 0;     // 1 tabbed lines, 0 flowing text
    int32_t TabInProzent = 0;    // unit of Tabstopps: 0 character units, 1 percent of width
    int16_t Reserve = 0;
    std::array<int16_t, kTabstopps> Tabstopps{};
    float Reservewert = 0.0f;
    int32_t Reserveflag = 0;
};
