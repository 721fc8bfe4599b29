// The pictures of the series display: one drawing surface per exam, computed for the display
// type with the steps of a one-exam picture (displays/base/PictureSteps.h, series variant).
#include <memory>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "core/Velmorin.h"
#include "displays/base/PictureSteps.h"
#include "displays/series/SeriesWindow.h"
#include "drawing/Surface.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/PictureFill.h"

namespace {

// The object type a display type's pictures show; -1 for none.
int ObjektTypDerAnzeige(int anzeigeTyp)
{
    // The cases match kAnzeigeTypen in SeriesWindow.cpp and must be kept in step with it. A type
    // added only there would be accepted as a choice, but its pictures would be skipped because of
    // the -1.
    switch (anzeigeTyp) {
        case 50000:
            return 1;
        case 50001:
            return 2;
        case 50003:
            return 6;
        case 50005:
            return 14;
        case 50006:
            return 13;
        case 50008:
            return 26;
        case 50010:
            return 28;
        case 50011:
            return 31;
        case 50018:
            return 24;
        case 50020:
            return 15;
        default:
            return -1;
    }
}

}  // namespace

void SerieFenster_klasse::AlleAusgabeObjekteBerechnen()
{
    // AusgabeObjekteListeAktualisieren sets ListenArt to 1 before it calls this method; with
    // another value no picture is computed.
    if (ListenArt != 1)
        return;
    Table_class::Pos p = AusgabeObjekteListe.GetStartPosition();
    while (p) {
        int32_t key = 0;
        void* wert = nullptr;
        AusgabeObjekteListe.GetNextAssoc(p, key, wert);
        VirtuelleFlaeche_klasse* flaeche = wert ? FlaecheVon(*static_cast<AusgabeObjekt*>(wert)) : nullptr;
        // The list's small pictures carry their date; a heading would lie under it.
        if (flaeche)
            flaeche->UeberschriftZeigen = 0;
        const int typ = ObjektTypDerAnzeige(ToolBarButtonUmsetzen(CheckToolBarButton(AnzeigeTyp)));
        if (typ >= 0)
            AusgabeObjektBerechnen(flaeche, typ);
    }
}

int16_t SerieFenster_klasse::AusgabeObjektBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ)
{
    // The caller passes only the surface, so its key is found by comparing pointers. That key is
    // also the exam's key in GFDatenListe.
    int32_t schluessel = 0;
    Table_class::Pos p = AusgabeObjekteListe.GetStartPosition();
    while (p) {
        int32_t key = 0;
        void* wert = nullptr;
        AusgabeObjekteListe.GetNextAssoc(p, key, wert);
        if (wert && FlaecheVon(*static_cast<AusgabeObjekt*>(wert)) == flaeche) {
            schluessel = key;
            break;
        }
    }
    const int16_t ergebnis = flaeche ? VirtuelleFlaecheBerechnen(schluessel, flaeche, typ) : int16_t(-1);
    // A null surface is reported here as -1, yet the method returns 0, so one failed picture does
    // not stop the others.
    if (ergebnis)
        Velmorin_klasse::FehlerMelden(ergebnis, "AusgabeObjektBerechnen", kQuelle, 846);
    return 0;
}

int16_t SerieFenster_klasse::VirtuelleFlaecheBerechnen(int32_t examKey, VirtuelleFlaeche_klasse* flaeche,
                                                       int typ)
{
    if (!flaeche)
        return -1;
    VirtuelleFlaeche_klasse& s = *flaeche;
    BildDaten& bild = s.Bild();
    auto* exam = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(examKey));

    // Both the missing exam and the finished picture leave through this lambda, so the surface is
    // completed with the two switches either way.
    auto schluss = [&]() {
        FlaecheAbschliessen(s, Schalter50188, Schalter50189);
        return int16_t(0);
    };
    // The error is reported here and 0 returned, so AusgabeObjektBerechnen does not report it a
    // second time.
    if (!exam) {
        Velmorin_klasse::FehlerMelden(-6, "VirtuelleFlaecheBerechnen", kQuelle, 894);
        return schluss();
    }

    // Screening exams show defect classes in place of the maps.
    if (Untersuchungstyp(*exam) == 2) {
        // The replacement depends on the output medium. Choice 50006 arrives as type 13: on medium
        // 2 it becomes 0, on others 5. Types 1 and 2 become 5 on both, while 6 and 26 stay as they
        // are.
        if (s.AusgabeMedium == 2) {
            if (typ == 1 || typ == 2)
                typ = 5;
            else if (EinerVon(typ, {7, 13, 14, 15, 24, 25, 28, 31}))
                typ = 0;
        } else if (EinerVon(typ, {1, 2, 13, 14, 15, 24, 28, 31})) {
            typ = 5;
        }
    }

    const OptionsRecord* anwendung = Programmoptionen();
    // The surface is used again for each change of choice, so the old picture data must go before
    // the steps below fill it. They already see the type replaced above.
    bild.Zuruecksetzen();
    FlaecheStartEinstellen(s, typ, anwendung, Anzeigeoption);

    // The calculation record lives only for this call. BildDatenUebernehmen therefore has to run
    // after the steps have filled it and before the return frees it.
    auto rec = std::make_unique<GFBerechnung_klasse>();
    fill_calculation_header(*exam, *rec);
    int arbeitsTyp = typ;
    BildSchritte(s, *exam, *rec, arbeitsTyp,
                 {.optionen = &Optionen, .serie = true, .kopfMitAuge = KopfMitAuge != 0});
    BildDatenUebernehmen(s, *exam, *rec, arbeitsTyp, {.serie = true});
    return schluss();
}
