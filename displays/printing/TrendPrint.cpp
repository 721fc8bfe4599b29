// The trend display's print request and page printer.
#include "displays/printing/PagePrinter.h"
#include "displays/printing/PrintRequest.h"
#include "displays/trend/TrendWindow.h"
#include "drawing/print/PrinterObject.h"

int TrendFenster_klasse::Print()
{
    DruckArt art;
    art.dokumentArt = 3;
    art.schluessel = kDruckSchluessel[3];
    art.hinweisText = 153;
    art.ohneExamen = "Velmorin_Report_Trend";
    String_class titel, name;
    art.ueberschrift = titel.LoadText(509) + "  (" + name.LoadText(153) + ")";
    art.varianten[0] = {33130, "TREND_PE.PPR"};
    art.nurErste = true;
    return DruckAnfrage(*this, art, 0, [this](const String_class& pfad) { PrintEineSeite(pfad); });
}

void TrendFenster_klasse::PrintEineSeite(const String_class& pfad)
{
    if (!AktuellerDrucker)
        return;
    SeitenDruckArt art;
    art.art = SeitenDruckArt::kTrend;
    art.quelle = kQuelle;
    art.zeileOhneHoehe = 2651;
    art.zeileOhneBreite = 2658;
    art.fenster = this;
    art.berechnen = [this](VirtuelleFlaeche_klasse& f, int typ, int32_t, int) {
        VirtuelleFlaecheBerechnen(&f, typ);
    };
    SkriptDrucken(*AktuellerDrucker, pfad, art);
}
