// The single display's print request and page printer.
#include "displays/printing/PagePrinter.h"
#include "displays/printing/PrintRequest.h"
#include "displays/single/SingleWindow.h"
#include "drawing/print/PrinterObject.h"

int EinzelFenster_klasse::Print(int automatisch)
{
    DruckArt art;
    art.dokumentArt = 0;
    art.schluessel = kDruckSchluessel[0];
    art.hinweisText = 151;
    art.ohneExamen = "Velmorin_Report_Single";
    art.ueberschrift.LoadText(509);
    GFDaten_klasse* erste = ErsteUntersuchung();
    if (erste && Untersuchungstyp(*erste) == 2) {
        art.varianten[0] = {33112, "SINGL_SU.PPR"};
        art.nurErste = true;
    } else {
        art.varianten[0] = {33110, "SINGL_PE.PPR"};
        art.varianten[1] = {33113, "SINGL_PE_4in1.PPR"};
        art.varianten[2] = {33111, "SINGL_TRA.PPR"};
    }
    art.monochromAnbieten = true;
    return DruckAnfrage(*this, art, automatisch, [this](const String_class& pfad) { PrintEineSeite(pfad); });
}

void EinzelFenster_klasse::PrintEineSeite(const String_class& pfad)
{
    if (!AktuellerDrucker)
        return;
    SeitenDruckArt art;
    art.art = SeitenDruckArt::kEinzel;
    art.quelle = kQuelle;
    art.zeileOhneHoehe = 2134;
    art.zeileOhneBreite = 2141;
    art.fenster = this;
    art.berechnen = [this](VirtuelleFlaeche_klasse& f, int typ, int32_t, int) {
        BildObjektBerechnen(&f, typ);
    };
    SkriptDrucken(*AktuellerDrucker, pfad, art);
}
