#pragma once
// The test list's side of a directory file: what the page loader, the searches and the patient
// selection of PHD_File_klasse (formats/PhdList.cpp) take from the list box of a test-list
// window, and the flags of a list line.
//
// A list line is six columns joined by a tab and a blank ("\t "):
//   0 patient name (at most 35 characters; ">>>>  " name "  >>>>..." when the dates are not
//     plausible), 1 birth date, 2 eye, 3 exam date, 4 exam time, 5 the stimulus marker, the
//     instrument key word ("???" for an exam without instrument), two blanks and the program.
// The list box never holds the whole list: it keeps a buffer of line texts that the directory
// file fills one page at a time.
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Zeit.h"

// Flags of a list line (PHD_File_klasse::ZeileFormatieren, ZeilenPufferLaden). The low bits
// are the findings of AlterBerechnen (kAlterKeinDatum 0x1000, kAlterUnplausibel 0x100,
// kAlterGeburtVor1870 0x10, kAlterJahrhundertKorrigiert 0x1); 0x1000 is also set for a date
// that fails the check with its month. Findings of 0x11 or less are cleared.
namespace zeile {
constexpr int kKeinGeraet = 0x10000;    // instrument code 4, shown as "???"
constexpr int kUnlesbar = 0x10000000;   // the entry could not be read (page loader only)
constexpr int kDatumsWarnung = 0x1100;  // a loaded line with one of these warns of dates
constexpr int kMaxNameLaenge = 35;      // column 0 is cut to this
constexpr int kMaxSuchLaenge = 23;      // search texts are cut to this
}  // namespace zeile

// Set while the practice-software link has opened a patient's database; cleared at start-up.
// While it is set, a page of a writable database loads without the date warning.
extern int32_t LinkmodusAktiv;

// The line counters of a test-list box.
struct ZeilenInfo {
    int Anzahl = 0;        // number of lines (directory entries); set by the page loader
    int ClientBreite = 0;  // pixels
    int ClientHoehe = 0;   // pixels
    String_class Text;
    int ErsteSichtbare = -1;   // line shown in the top row, -1 none
    int LetzteSichtbare = -1;  // last whole row shown, -1 none
    int ZeilenProSeite = 0;    // lines per buffer page
    Datum_klasse AenderungsDatum;
    Zeit_klasse AenderungsZeit;
};

// The paged list box of a test-list window, as the directory file sees it. The window's list
// box implements it; the directory file only fills its line buffer and its selection.
class TestlisteListbox_klasse {
public:
    virtual ~TestlisteListbox_klasse() = default;

    // The line buffer of the current pages: key = entry index, value = a new String_class that
    // the buffer then owns.
    virtual Table_class& ZeilenPuffer() = 0;
    virtual ::ZeilenInfo& ZeilenInfo() = 0;
    // The number of the buffer page to load next.
    virtual int& PufferSeite() = 0;
    // The selection: keys are the selected entry indices, values -1.
    virtual Table_class& Auswahl() = 0;
    // The text of the current line as the page loader built it (empty when that line is not
    // buffered); `zeile` becomes its index, -1 when there is no current line.
    virtual String_class AktuellerEintrag(int& zeile) = 0;
    // Makes the line current: 0 with a beep when it is outside 0..count-1, else 1. With
    // `aktuelleEntfernen` the old current line leaves the selection; with `hinzufuegen` the
    // new one joins it. Both lines are drawn again.
    virtual int Selektieren(int zeile, int aktuelleEntfernen, int hinzufuegen) = 0;
};
