// The single display's picture computation: one drawing surface of one output-object type from
// the window's exam, for the screen or a printed page.
#include <cstring>

#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "displays/base/PictureSteps.h"
#include "displays/base/PictureWindow.h"
#include "displays/single/SingleWindow.h"
#include "drawing/Surface.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/GlobalIndices.h"
#include "visualfield/PictureFill.h"
#include "visualfield/ProbabilityMap.h"
#include "visualfield/Ranks.h"
#include "visualfield/RegionMap.h"
#include "visualfield/TextOutput.h"

namespace {

constexpr const char* kQuelle = EinzelFenster_klasse::kQuelle;

}  // namespace

int16_t EinzelFenster_klasse::AusgabeObjektBerechnen(BildFenster_klasse* bild, int typ)
{
    // Type 0 means "no picture here" and hides the window, but the computation below still runs on
    // its surface.
    if (bild) {
        if (typ == 0)
            bild->hide();
        else
            bild->show();
    }
    // The result starts as a failure, so a missing window or surface is reported like a failed
    // computation. The caller gets 0 in every case and cannot tell from it.
    int16_t ergebnis = -1;
    if (bild && bild->Flaeche())
        ergebnis = BildObjektBerechnen(bild->Flaeche(), typ);
    if (ergebnis != 0)
        Velmorin_klasse::FehlerMelden(ergebnis, "AusgabeObjektBerechnen", kQuelle, 769);
    return 0;
}

int16_t EinzelFenster_klasse::BildObjektBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ)
{
    if (!flaeche)
        return -1;
    VirtuelleFlaeche_klasse& f = *flaeche;
    BildDaten& bild = f.Bild();
    GFDaten_klasse* exam = ErsteUntersuchung();
    // A missing exam is reported, but the method goes on to FlaecheAbschliessen and returns 0;
    // only a null surface gives -1.
    if (!exam)
        Velmorin_klasse::FehlerMelden(-6, "BildObjektBerechnen", kQuelle, 811);
    if (exam) {
        // For test type 2, types 1 and 2 become 5, the listed types stay and the others become 0:
        // 2 turns into 5, 26 stays, 14 turns into 0.
        if (Untersuchungstyp(*exam) == 2) {
            Typ2Gezeigt = 1;
            if (typ == 1 || typ == 2)
                typ = 5;
            else if (!EinerVon(typ, {5, 6, 9, 10, 26, 35, 36, 37, 39, 40, 41, 42, 43, 44}))
                typ = 0;
        }
        // The surface is used again for later choices, so its old picture data goes before the new
        // type is set up.
        bild.Zuruecksetzen();
        const OptionsRecord* optionen = Programmoptionen();
        FlaecheStartEinstellen(f, typ, optionen, Anzeigeoption);

        // The order matters: the record is initialised, gets its header from the exam, is worked
        // on by the steps of the type, and only then is copied into the surface.
        GFBerechnung_klasse rec;
        rec.Initialisieren();
        fill_calculation_header(*exam, rec);
        BildSchritte(f, *exam, rec, typ, {.optionen = &Optionen});
        BildDatenUebernehmen(f, *exam, rec, typ, {});
    }
    FlaecheAbschliessen(f, Schalter50188, Schalter50189);
    return 0;
}
