#pragma once
// The print request of a display window: the program's one printer object, its print dialog set
// up with the report variants of the display kind and the choice stored per kind in the
// registry ("Print options", 4 bytes), one print job named after the exams, and the scripts of
// the chosen variants run through the page printer (displays/printing/PagePrinter.h).
//
// A request while a job is open or a document still prints shows message 572 and prints
// nothing; the stored choice is written back in every case but a missing printer object.
// GUI thread only.
#include <array>
#include <functional>

#include "core/StringClass.h"

class DisplayFenster_klasse;
class PrintDialog_klasse;

// One report variant: its box label (language text; 0 hides the box) and its script.
struct DruckVariante {
    int text = 0;
    const char* skript = "";
};

// The key of the stored choice of each kind.
extern const char* const kDruckSchluessel[4];

struct DruckArt {
    // The kind (0 single, 1 right/left, 2 series, 3 trend) with its stored-choice key, the
    // caption of the notice window and the document name without exams.
    DruckArt(int art, int hinweis, const char* ohne)
        : dokumentArt(art), schluessel(kDruckSchluessel[art & 3]), hinweisText(hinweis), ohneExamen(ohne)
    {
    }
    int dokumentArt = 0;          // 0 single, 1 right/left, 2 series, 3 trend
    const char* schluessel = "";  // the registry key of the stored choice
    int hinweisText = 0;          // the caption of the printer's notice window
    const char* ohneExamen = "";  // the document name without exams
    String_class ueberschrift;    // the dialog's heading
    std::array<DruckVariante, 5> varianten{};
    // Boxes 2002 to 2005 start unchecked and 2001 checked (test-type-2 sets and the trend).
    bool nurErste = false;
    String_class kasten2006;  // empty: hidden
    bool monochromAnbieten = false;
    int dokumentAuge = 0;  // the extra value of the document name (series: an eye)
    // Series: the window takes both eyes, 30 degrees and monochrome before the document starts.
    bool serie = false;
};

// Runs the request (automatic: no dialog, the printer of "AutomaticPrint.txt", variant 1).
// 1 when it ran to its end (printed, cancelled or refused), 0 without a printer object.
// `seiteDrucken` prints one script (its full path) of the chosen variants.
int DruckAnfrage(DisplayFenster_klasse& fenster, const DruckArt& art, int automatisch,
                 const std::function<void(const String_class&)>& seiteDrucken);
