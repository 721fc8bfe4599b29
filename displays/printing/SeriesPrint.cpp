// The series display's print request and page printer.
#include "core/System.h"
#include "displays/printing/PagePrinter.h"
#include "displays/printing/PrintRequest.h"
#include "displays/series/SeriesList.h"
#include "displays/series/SeriesWindow.h"
#include "drawing/Surface.h"
#include "visualfield/ExamData.h"

namespace {

// The eye of the exam in the current cell of the list; 0 without one.
int AktuellesAuge(AusgabeListbox_klasse* liste)
{
    VirtuelleFlaeche_klasse* f = serienliste::AktuelleFlaeche(liste);
    return f ? *f->Bild().Auge() : 0;
}

}  // namespace

int SerieFenster_klasse::Print()
{
    DruckArt art(2, 150, "Velmorin_Report_Series");
    art.serie = true;
    art.dokumentAuge = AktuellesAuge(ListBox());
    String_class titel, auge;
    auge.SetEyeText(art.dokumentAuge, -1, 1, 0);
    art.ueberschrift = titel.LoadText(509) + "  (" + auge + ")";
    if (UntersuchungsTyp() == 2) {
        art.varianten[0] = {33101, "SERIE_PE.PPR"};
        art.varianten[1] = {33112, "SINGL_SU.PPR"};
        art.nurErste = true;
    } else {
        art.varianten[0] = {33101, "SERIE_PE.PPR"};
        art.varianten[1] = {33102, "SERIE_TRA.PPR"};
        art.varianten[2] = {33110, "SINGL_PE.PPR"};
        art.varianten[3] = {33111, "SINGL_TRA.PPR"};
        art.varianten[4] = {33113, "SINGL_PE_4in1.PPR"};
    }
    String_class links, rechts;
    links.LoadText(543).ToUpper(0);
    rechts.LoadText(544).ToUpper(0);
    art.kasten2006 = links + " + " + rechts;
    art.monochromAnbieten = true;
    return DruckAnfrage(*this, art, 0, [this](const String_class& pfad) { PrintEineSeite(pfad); });
}

void SerieFenster_klasse::PrintEineSeite(const String_class& pfad)
{
    SeitenDruckArt art(SeitenDruckArt::kSerie, kQuelle, this);
    // The chosen eye's exams, in the cells of its column (a left-eye or both-eye exam in the
    // left column, a right-eye exam in the right one); with both eyes chosen every exam.
    const int auge = AktuellesAuge(ListBox());
    const int paritaet = auge == 2 ? 1 : 0;
    art.examen.clear();
    for (void* wert = GFDatenListe.GetFirst(); wert; wert = GFDatenListe.GetNext()) {
        const int32_t key = GFDatenListe.CurrentKey;
        auto* exam = static_cast<GFDaten_klasse*>(wert);
        if (DruckBeideAugen || (key % 2 == paritaet && exam->UntersuchungsTeil()->eye == auge))
            art.examen.push_back(key);
    }
    art.berechnen = [this](VirtuelleFlaeche_klasse& f, int typ, int32_t exam, int) {
        VirtuelleFlaecheBerechnen(exam, &f, typ);
    };
    art.ersatzSkript = [this](int32_t exam) -> String_class {
        auto* daten = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(exam));
        if (!daten || Untersuchungstyp(*daten) != 2)
            return String_class();
        return System_klasse::ModulVerzeichnis("SERIES.DLL") + String_class("SINGL_SU.PPR");
    };
    SkriptDrucken(pfad, art);
}
