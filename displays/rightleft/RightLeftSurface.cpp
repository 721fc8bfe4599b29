// One output object of the right/left display: the picture data and settings of one drawing
// surface, from one exam of the pair (the one-eye objects, as the single display computes
// them, with the differences of this display) or from both (the two-eye objects,
// displays/rightleft/RightLeftPair.h).
#include <memory>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "displays/base/PictureSteps.h"
#include "displays/base/PictureWindow.h"
#include "displays/rightleft/RightLeftPair.h"
#include "displays/rightleft/RightLeftWindow.h"
#include "drawing/Surface.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/PictureFill.h"

int16_t RechtsLinksFenster_klasse::VirtuelleFlaecheBerechnen(int32_t examKey,
                                                             VirtuelleFlaeche_klasse* flaeche, int typ,
                                                             char zweitesBild)
{
    if (!flaeche)
        return -1;
    VirtuelleFlaeche_klasse& s = *flaeche;
    BildDaten& bild = s.Bild();
    auto* exam = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(examKey));
    const OptionsRecord* anwendung = Programmoptionen();

    auto schluss = [&]() {
        FlaecheAbschliessen(s, Schalter50188, Schalter50189);
        if (DatumVerschieden)
            s.DatumZeigen = 1;
        return int16_t(0);
    };

    if (!exam) {
        *bild.BerechnetFlag() = 0;
        return schluss();
    }

    // Test type 2: the numeric maps show the defect classes; other objects are computed, then
    // marked invalid.
    bool ungueltig = false;
    if (Untersuchungstyp(*exam) == 2) {
        Typ2Gezeigt = 1;
        if (typ == 1 || typ == 2)
            typ = 5;
        else if (!EinerVon(typ, {5, 6, 10, 26, 35, 36, 37, 39, 40, 41, 42, 43, 44}))
            ungueltig = true;
    }

    bild.Zuruecksetzen();
    FlaecheStartEinstellen(s, typ, anwendung, Anzeigeoption);

    if (displays::IstZweiAugenObjekt(typ)) {
        // A missing eye or no common point ends the object there, without the final settings.
        const int32_t status =
            displays::ZweiAugenObjektBerechnen(GFDatenListe, TemporaerDatenListe, s, typ, zweitesBild);
        if (status == displays::kStatusAugeFehlt || status == displays::kStatusKeinGemeinsamerPunkt)
            return 0;
        return schluss();
    }

    auto rec = std::make_unique<GFBerechnung_klasse>();
    fill_calculation_header(*exam, *rec);
    int arbeitsTyp = typ;
    BildSchritte(s, *exam, *rec, arbeitsTyp, {.rechtsLinks = true, .optionen = &Optionen});

    if (ungueltig) {
        *rec->GueltigFlag() = 0;
        *rec->Fehlercode() = 9;
    }
    BildDatenUebernehmen(s, *exam, *rec, arbeitsTyp, {.rechtsLinks = true});
    return schluss();
}
