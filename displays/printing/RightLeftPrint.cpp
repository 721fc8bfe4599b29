// The right/left display's print request and page printer.
#include "displays/printing/PagePrinter.h"
#include "displays/printing/PrintRequest.h"
#include "displays/rightleft/RightLeftWindow.h"

int RechtsLinksFenster_klasse::Print()
{
    DruckArt art(1, 152, "Velmorin_Report_LeftRight");
    String_class titel, name;
    art.ueberschrift = titel.LoadText(509) + "  (" + name.LoadText(152) + ")";
    // Test type 2 has a single script on offer; the entries of varianten left at text 0 keep their
    // boxes hidden.
    if (UntersuchungsTyp() == 2) {
        art.varianten[0] = {33120, "ODOS_SU.PPR"};
        art.nurErste = true;
    } else {
        art.varianten[0] = {33120, "ODOS_PE.PPR"};
        art.varianten[1] = {33123, "ODOS_BIN.PPR"};
        art.varianten[2] = {33101, "SERIE_PE.PPR"};
        art.varianten[3] = {33102, "SERIE_TRA.PPR"};
    }
    return DruckAnfrage(*this, art, 0, [this](const String_class& pfad) { PrintEineSeite(pfad); });
}

void RechtsLinksFenster_klasse::PrintEineSeite(const String_class& pfad)
{
    SeitenDruckArt art(SeitenDruckArt::kRechtsLinks, "RLFen", this);
    art.examen.clear();
    for (void* wert = GFDatenListe.GetFirst(); wert; wert = GFDatenListe.GetNext())
        art.examen.push_back(GFDatenListe.CurrentKey);
    // The page printer's field number turns into zweitesBild: field 1 asks for the second picture,
    // any other value for the first. For types 21 to 23 this decides between numbers and the grey
    // picture; the one-eye types ignore it.
    art.berechnen = [this](VirtuelleFlaeche_klasse& f, int typ, int32_t exam, int feld) {
        VirtuelleFlaecheBerechnen(exam, &f, typ, feld == 1 ? 1 : 0);
    };
    SkriptDrucken(pfad, art);
}
