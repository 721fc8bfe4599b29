// The trend display's print request and page printer.
#include "displays/printing/PagePrinter.h"
#include "displays/printing/PrintRequest.h"
#include "displays/trend/TrendWindow.h"

int TrendFenster_klasse::Print()
{
    DruckArt art(3, 153, "Velmorin_Report_Trend");
    String_class titel, name;
    art.ueberschrift = titel.LoadText(509) + "  (" + name.LoadText(153) + ")";
    // One variant fills the first box; the other four entries keep text 0, so their boxes stay
    // hidden.
    art.varianten[0] = {33130, "TREND_PE.PPR"};
    art.nurErste = true;
    return DruckAnfrage(*this, art, 0, [this](const String_class& pfad) { PrintEineSeite(pfad); });
}

void TrendFenster_klasse::PrintEineSeite(const String_class& pfad)
{
    SeitenDruckArt art(SeitenDruckArt::kTrend, kQuelle, this);
    // The exam key and the field go unused: a trend object is requested by surface and type alone.
    art.berechnen = [this](VirtuelleFlaeche_klasse& f, int typ, int32_t, int) {
        VirtuelleFlaecheBerechnen(&f, typ);
    };
    SkriptDrucken(pfad, art);
}
