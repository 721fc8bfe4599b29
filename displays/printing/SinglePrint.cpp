// The single display's print request and page printer.
#include "displays/printing/PagePrinter.h"
#include "displays/printing/PrintRequest.h"
#include "displays/single/SingleWindow.h"

int EinzelFenster_klasse::Print(int automatisch)
{
    DruckArt art(0, 151, "Velmorin_Report_Single");
    art.ueberschrift.LoadText(509);
    GFDaten_klasse* erste = ErsteUntersuchung();
    // The first exam decides the variants for the whole request; a null erste takes the else
    // branch with its three scripts.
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
    SeitenDruckArt art(SeitenDruckArt::kEinzel, kQuelle, this);
    // The exam key and the field number are dropped, because BildObjektBerechnen is told just the
    // surface and the type. Capturing this is fine as long as SkriptDrucken uses the function
    // during the call.
    art.berechnen = [this](VirtuelleFlaeche_klasse& f, int typ, int32_t, int) {
        BildObjektBerechnen(&f, typ);
    };
    SkriptDrucken(pfad, art);
}
