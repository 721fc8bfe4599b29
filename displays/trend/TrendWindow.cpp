/*
 * Runs the trend display: it picks the chosen trend object, calculates it into picture window A or
 * B, and keeps the exam list and the summary window in step with it. An update builds the output
 * list, draws the list pictures, gathers and counts the exams, calculates the main object and
 * summary, then invalidates all surfaces. TrendRecordIds carries the chosen exams from the
 * gathering step to the calculation, so that order matters. Exclusion marks live in the list
 * pictures while the user works and are written to the raw blocks during an update, from where a
 * rebuilt list reads them back.
 */
#include "displays/trend/TrendWindow.h"

#include <algorithm>

#include "core/OptionsRecord.h"
#include "core/Velmorin.h"
#include "displays/base/PictureWindow.h"
#include "displays/series/SeriesList.h"
#include "displays/trend/TrendList.h"
#include "drawing/Surface.h"
#include "ui/Controls.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/Calculation.h"
#include "visualfield/CalculationFill.h"
#include "visualfield/ExamData.h"
#include "visualfield/PictureFill.h"
#include "visualfield/RawBlock.h"

namespace {

constexpr int kStandardOffset = OptionsRecord::Offset::FavouriteTrend;
// Option offset; a nonzero value there keeps the notice on mixed perimeter groups from appearing.
constexpr int kMixHinweisAus = OptionsRecord::Offset::NoPerimeterGroupWarning;
// "The exams come from perimeters of different groups ..."
constexpr int kTextMix = 595;
// "At least ... exams must stay in the trend."
constexpr int kTextZuWenige = 599;
// Raw block offset at which an update writes 1 as a 16-bit value once an exam's mark was changed;
// nothing here resets it.
constexpr int kMarkeGeaendert = 178;

// Columns are command id, object type, picture window and variant. Window and variant must agree
// (0 with 6, 1 with 7): the list setup shows a window by variant, while the calculation picks it
// by window number, so a mismatched row would be calculated into a hidden picture.
constexpr TrendFenster_klasse::Objekt kObjekte[] = {
    {50002, 11, 0, 6}, {50015, 16, 0, 6}, {50016, 17, 0, 6}, {50017, 18, 0, 6},
    {50023, 12, 0, 6}, {50027, 19, 0, 6}, {50009, 27, 1, 7}, {50013, 33, 1, 7},
    {50014, 32, 1, 7}, {50021, 29, 1, 7}, {50029, 34, 1, 7},
};

// A catch-trial quotient of 1 or more; a limit of 0 or below is no known limit.
bool UeberGrenze(const FangVersuch_klasse& f)
{
    // The cast forces a floating-point division. A value of 15 at a limit of 15 gives 1.0 and
    // counts as over, 14 gives about 0.93 and does not; a negative percentage never reaches 1.
    return f.Grenzwert > 0 && static_cast<double>(f.Prozent) / f.Grenzwert >= 1.0;
}

}  // namespace

const TrendFenster_klasse::Objekt* TrendFenster_klasse::ObjektZu(int id)
{
    for (const Objekt& o : kObjekte)
        if (o.id == id)
            return &o;
    return nullptr;
}

// CommonFormView_class is a virtual base, so this most derived class has to initialise it itself.
// The picture windows are looked up by id after FensterAnlegen; later code still tests them for
// null.
TrendFenster_klasse::TrendFenster_klasse(QWidget* parent)
    : CommonFormView_class(nullptr), TrendModulForm_class(), DisplayFenster_klasse(this)
{
    AktuellesAusgabeObjekt_ = FensterAnlegen(parent, kStandardOffset);
    StandardWahl = kStandardObjekt;
    bildB_ = BildFensterMitId(209);
    bildA_ = BildFensterMitId(206);
    bildC_ = BildFensterMitId(208);
}

TrendFenster_klasse::~TrendFenster_klasse()
{
    // Inside a destructor the call resolves to this class's own version, and the tables it empties
    // still exist at this point.
    AusgabeObjekteListeTerminieren();
}

int16_t TrendFenster_klasse::SetData(const std::vector<const GFRohBlock*>& records)
{
    // Once per hand-over, not once per update: the control shows and then updates new data.
    MixHinweisGezeigt = 0;
    return DisplayFenster_klasse::SetData(records);
}

// Copies the table into a vector so that callers can loop over pairs; entries without a surface
// are skipped. The pointers are borrowed and must not be kept across a rebuild of the list.
std::vector<std::pair<int32_t, VirtuelleFlaeche_klasse*>> TrendFenster_klasse::ListenEintraege() const
{
    std::vector<std::pair<int32_t, VirtuelleFlaeche_klasse*>> eintraege;
    Table_class::Pos p = listenFlaechen_.GetStartPosition();
    while (p) {
        int32_t key = 0;
        void* wert = nullptr;
        listenFlaechen_.GetNextAssoc(p, key, wert);
        if (wert)
            eintraege.emplace_back(key, static_cast<VirtuelleFlaeche_klasse*>(wert));
    }
    return eintraege;
}

// --- The list box's owner -----------------------------------------------------------------------

QWidget* TrendFenster_klasse::Formular()
{
    return this;
}

ScrollBar_class* TrendFenster_klasse::ScrollBalken(int art)
{
    // The trend's list runs down; only the bar beside it scrolls.
    return art == 2 ? ScrollBar(2) : nullptr;
}

Rechteck_klasse TrendFenster_klasse::Referenzrechteck()
{
    // Until the display rectangle has a positive width, the picture rectangle stands in for it.
    return AnzeigeRechteck.Breite > 0 ? AnzeigeRechteck : BildRechteckWert;
}

void TrendFenster_klasse::FensterRechteckeHolen()
{
    // The base class goes first; the list box is fetched afterwards and then given its selection
    // buffer and click handlers.
    DisplayFenster_klasse::FensterRechteckeHolen();
    ListBox_ = Liste();
    serienliste::SelektionPufferSetzen(ListBox_, &ListenTabelle);
    trendliste::AuswahlRahmenAnzeigen(ListBox_, 0);
    trendliste::HandlerSetzen(ListBox_, HandlerLink_class(this, &TrendFenster_klasse::ListeKlick),
                              HandlerLink_class(this, &TrendFenster_klasse::ListeDoppelKlick));
}

// --- Layout -----------------------------------------------------------------------------------

void TrendFenster_klasse::LayoutBerechnen()
{
    DisplayFenster_klasse::LayoutBerechnen();
    for (BildFenster_klasse* bild : {bildA_, bildB_, bildC_})
        if (bild && bild->RelativModus)
            bild->GroesseEinstellen();
    trendliste::SichtbarenBereichBerechnen(ListBox_);
    QWidget* liste = ListenFenster();
    if (ScrollBar_class* balken = ScrollBar(2); balken && liste) {
        const QRect l = liste->geometry();
        // QRect::right() is the last pixel inside the rectangle, hence the + 1: a list at x 10
        // with width 200 ends at 209 and the bar starts at 210.
        balken->setGeometry(l.right() + 1, l.top(), balken->width(), l.height());
    }
}

// --- The output-object list -------------------------------------------------------------------

int16_t TrendFenster_klasse::AusgabeObjekteListeInitialisieren()
{
    // Starting from an emptied list makes repeated calls possible, as an update does when new data
    // arrives.
    AusgabeObjekteListeTerminieren();
    PaletteEinrichten();
    Table_class untersuchungen;
    GFDatenListeKopieren(untersuchungen);
    int16_t ergebnis = 0;
    if (untersuchungen.GetCount() > 0) {
        trendliste::Initialisieren(ListBox_, untersuchungen, &listenFlaechen_);
        // Each exam starts with the exclusion mark of its raw block; one exam stays in.
        VirtuelleFlaeche_klasse* letzte = nullptr;
        int eingeschlossen = 0;
        for (const auto& [key, f] : ListenEintraege()) {
            letzte = f;
            const auto* roh = static_cast<const GFRohBlock*>(Selektion.GetAt(key));
            // An exam without a raw block counts as included.
            f->Bild().Ausschlussmarke =
                roh && rohblock::LiesI16(roh->data(), rohblock::kExamFlag) != 0 ? 1 : 0;
            eingeschlossen += f->Bild().Ausschlussmarke ? 0 : 1;
        }
        // If every exam is marked as excluded, the last one walked is taken back in, so the trend
        // is not left without an exam.
        if (eingeschlossen == 0 && letzte)
            letzte->Bild().Ausschlussmarke = 0;
        Rechteck_klasse referenz;
        if (Rechteck_klasse* r = BildRechteck())
            referenz = *r;
        ergebnis = trendliste::GeometrieSetzen(ListBox_, this, referenz);
    }
    if (QWidget* liste = ListenFenster())
        liste->show();
    if (ScrollBar_class* b = ScrollBar(1))
        b->hide();
    if (ScrollBar_class* b = ScrollBar(2))
        b->show();

    Rechteck_klasse referenz;
    if (Rechteck_klasse* r = BildRechteck())
        referenz = *r;
    // Variant 6 shows window A, any other value window B; the window not chosen is hidden below.
    BildFenster_klasse* haupt = Darstellungsvariante == 6 ? bildA_ : bildB_;
    if (haupt) {
        AusgabeObjektEintragen(1, haupt);
        haupt->Initialisieren(this, referenz);
        *haupt->PopupMenuId() = kPopupMenuId;
    }
    for (BildFenster_klasse* bild : {bildA_, bildB_})
        if (bild)
            bild->setVisible(bild == haupt);
    if (bildC_) {
        AusgabeObjektEintragen(2, bildC_);
        bildC_->Initialisieren(this, referenz);
        *bildC_->PopupMenuId() = kPopupMenuId;
        bildC_->show();
    }
    LayoutBerechnen();
    return ergebnis;
}

// Ends the calculated data, then the list surfaces, then the output objects. The entries are
// deleted here, but a picture window only loses its surface and can be entered again.
void TrendFenster_klasse::AusgabeObjekteListeTerminieren()
{
    TemporaerDatenListeTerminieren();
    serienliste::Terminieren(ListBox_, &listenFlaechen_);
    while (!AusgabeObjekteListe.IsEmpty()) {
        auto* objekt = static_cast<AusgabeObjekt*>(AusgabeObjekteListe.GetAnyEntry());
        // CurrentKey belongs to the entry just fetched, so it is read before another table call.
        const int32_t key = AusgabeObjekteListe.CurrentKey;
        if (!objekt)
            Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeTerminieren", kQuelle, 393);
        else if (objekt->bild)
            objekt->bild->FlaecheLoeschen();
        // Taken out of the list in every case, so the loop ends.
        AusgabeObjekteListe.Remove(key);
        delete objekt;
    }
}

int16_t TrendFenster_klasse::AusgabeObjekteListeAktualisieren(int auswahl)
{
    // Choosing the current object again costs nothing unless new data is waiting. Callers pass -1
    // to get past this test, since it is no id in the object table.
    if (!AktualisierenFlag && auswahl == AktuellesAusgabeObjekt_)
        return 0;
    const int id = ToolBarButtonUmsetzen(CheckToolBarButton(auswahl));
    AktuellesAusgabeObjekt_ = id;
    const Objekt* objekt = ObjektZu(id);
    if (!objekt) {
        Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeAktualisieren", kQuelle, 549);
        return -1;
    }
    // The variant starts at 0, which no object uses, so the first update always counts as a change
    // of variant.
    const bool varianteNeu = objekt->variante != Darstellungsvariante;
    Darstellungsvariante = objekt->variante;
    if (AktualisierenFlag) {
        // First run over all exams, excluded ones too; the list is then rebuilt and takes its
        // exclusion marks from the raw blocks again.
        AusgabeObjekteListeInitialisieren();
        TrendUntersuchungenErmitteln(1);
        TrendObjekteBerechnen();
        AusgabeObjekteListeInitialisieren();
    }
    if (AktualisierenFlag || varianteNeu) {
        AusgabeObjekteListeInitialisieren();
        LayoutBerechnen();
    }
    // Must precede the gathering step, whose good and questionable counts depend on the unreliable
    // flag set here.
    ListenBilderBerechnen();
    TrendUntersuchungenErmitteln(0);
    // Cleared before the calculation and read after it, so the value belongs to this run.
    PerimeterMix = 0;
    if (AktualisierenFlag) {
        MassStab = -1;
        Modus = 1;
    } else {
        Modus = 0;
    }
    TrendObjekteBerechnen();
    trendliste::AnzeigeVarianteSetzen(ListBox_, PerimeterMix);
    if (PerimeterMix && Optionen.Daten.Int32At(kMixHinweisAus) == 0 && !MixHinweisGezeigt) {
        // The notice waits in a loop of its own: a display closed meanwhile is left alone.
        const WindowCall_class aufruf(FensterHolen());
        MessageDialog_class::Information(kTextMix, "", 0, "", 0, 0);
        // If the window went away while the message was open, no member may be touched any more,
        // so the update ends at once.
        if (!aufruf.Besteht())
            return 0;
        MixHinweisGezeigt = 1;
    }
    if (Modus) {
        // New data gets one common scale taken from all surfaces; later updates keep it.
        MassStab = RadiusMaxInAllenFlaechen(0);
        Modus = 0;
    }
    AusgabeObjekteListeInvalidisieren();
    AktualisierenFlag = 0;
    ToolBarAktualisieren();
    return 0;
}

// Exclusion is tested first, so the three groups add up to the total: five exams, one excluded and
// another unreliable, give 5, 1 excluded, 1 questionable, 3 good. With a nonzero argument the raw
// blocks stay untouched.
void TrendFenster_klasse::TrendUntersuchungenErmitteln(int alle)
{
    TrendRecordIds.RemoveAll();
    AnzahlGesamt = AnzahlAusgeschlossen = AnzahlFraglich = AnzahlGut = 0;
    NurEingeschlossene = alle == 0 ? 1 : 0;
    for (const auto& [key, f] : ListenEintraege()) {
        BildDaten& bild = f->Bild();
        auto* roh = static_cast<GFRohBlock*>(Selektion.GetAt(key));
        // A placeholder, the same for each id; only the key carries information, and the pointer
        // must never be dereferenced.
        void* markiert = reinterpret_cast<void*>(intptr_t(-1));
        if (alle == 0) {
            if (!bild.Ausschlussmarke)
                TrendRecordIds.Add(key, markiert);
            if (roh) {
                rohblock::SchreibI16(roh->data(), rohblock::kExamFlag, bild.Ausschlussmarke ? 1 : 0);
                if (bild.Trendmerker[trendmerker::kGeaendert])
                    rohblock::SchreibI16(roh->data(), kMarkeGeaendert, 1);
            }
        } else {
            TrendRecordIds.Add(key, markiert);
        }
        ++AnzahlGesamt;
        if (bild.Ausschlussmarke)
            ++AnzahlAusgeschlossen;
        else if (!bild.Untersuchungsstatus && !bild.Trendmerker[trendmerker::kUnzuverlaessig])
            ++AnzahlGut;
        else
            ++AnzahlFraglich;
    }
}

void TrendFenster_klasse::TrendObjekteBerechnen()
{
    // An unknown id leaves the main picture alone; the summary is calculated regardless.
    if (const Objekt* objekt = ObjektZu(AktuellesAusgabeObjekt_))
        AusgabeObjektBerechnen(objekt->fenster == 0 ? bildA_ : bildB_, objekt->typ);
    AusgabeObjektBerechnen(bildC_, 30);
}

void TrendFenster_klasse::ListenBilderBerechnen()
{
    for (const auto& [key, f] : ListenEintraege()) {
        ListenBildBerechnen(f, 14);
        const BildDaten& bild = f->Bild();
        if (UeberGrenze(bild.Fangversuche[0]) || UeberGrenze(bild.Fangversuche[1]) ||
            UeberGrenze(bild.Fangversuche[2]))
            f->Bild().Trendmerker[trendmerker::kUnzuverlaessig] = 1;
    }
}

// Finds the exam key by searching the list for the surface. A surface not in the list keeps key
// -1; missing exam data is reported, yet the result is still 0.
int16_t TrendFenster_klasse::ListenBildBerechnen(VirtuelleFlaeche_klasse* flaeche, int typ)
{
    GFBerechnung_klasse rec;
    int32_t schluessel = -1;
    for (const auto& [key, f] : ListenEintraege())
        if (f == flaeche)
            schluessel = key;
    auto* daten = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(schluessel));
    if (!flaeche) {
        Velmorin_klasse::FehlerMelden(-1, "AusgabeObjektBerechnen", kQuelle, 1076);
        return 0;
    }
    if (!daten) {
        Velmorin_klasse::FehlerMelden(-2, "AusgabeObjektBerechnen", kQuelle, 1077);
        return 0;
    }
    VirtuelleFlaeche_klasse& s = *flaeche;
    s.ZweiWerte = 0;
    s.ObjektTyp = typ;
    // The picture's own flags survive the new values.
    BildDaten& bild = s.Bild();
    // Saved before the copy and put back after it, otherwise the changed and unreliable flags
    // could be lost.
    const auto merker = bild.Trendmerker;
    fill_calculation_header(*daten, rec);
    if (typ == 14) {
        fill_points_kind2(*daten, rec, 1);
        s.ZeichenArt = 2;
        s.ZeichenUnterArt = 2;
        s.Farbig = 1;
        s.GruenStufenGetrennt = Schalter50189;
    } else {
        fill_points_kind1(*daten, rec);
        s.ZeichenArt = 2;
        s.ZeichenUnterArt = 1;
        s.Farbig = 0;
    }
    BildDatenAusBerechnungKopieren(rec, bild);
    bild.AbweichungsStufenSetzen();
    bild.Trendmerker = merker;
    return 0;
}

void TrendFenster_klasse::ListenBilderInvalidisieren()
{
    for (const auto& [key, f] : ListenEintraege()) {
        f->NeuZeichnenFlag = 1;
        // Without a common scale (below 1, such as the -1 set for new data) each picture uses its
        // own largest radius.
        f->MassStabAktuell = static_cast<int16_t>(MassStab < 1 ? f->Bild().RadiusMax(0) : MassStab);
        f->ZuverlaessigkeitZeigen = Anzeigeoption;
    }
    if (QWidget* liste = ListenFenster())
        liste->update();
}

void TrendFenster_klasse::AusgabeObjekteListeInvalidisieren()
{
    FlaechenInvalidisieren(kQuelle, 1972);
    ListenBilderInvalidisieren();
    update();
}

// --- Exclusion ----------------------------------------------------------------------------------

int TrendFenster_klasse::ListeDoppelKlick(void* sender)
{
    if (!sender || sender != static_cast<void*>(ListBox_))
        return 0;
    VirtuelleFlaeche_klasse* f = serienliste::AktuelleFlaeche(ListBox_);
    if (!f)
        return 0;
    BildDaten& bild = f->Bild();
    if (!bild.Ausschlussmarke) {
        // TrendRecordIds holds the included exams of the last update, so a count below 2 means the
        // clicked exam is the only one left.
        if (TrendRecordIds.GetCount() < 2) {
            const WindowCall_class aufruf(FensterHolen());
            MessageDialog_class::Warning(kTextZuWenige, "", 0, "", 0, 0);
            if (!aufruf.Besteht())
                return 0;
        } else {
            bild.Ausschlussmarke = 1;
            bild.Trendmerker[trendmerker::kGeaendert] = 1;
        }
    } else {
        bild.Ausschlussmarke = 0;
        bild.Trendmerker[trendmerker::kGeaendert] = 1;
    }
    f->NeuZeichnenFlag = 1;
    // Runs after a refused exclusion as well; the update also writes the new mark to the raw
    // block.
    AusgabeObjekteListeAktualisieren(-1);
    return 0;
}

// Changes only the marks in the list pictures; the raw blocks follow at the next update. Good
// exams keep their mark when questionable ones are excluded. With three questionable exams and no
// good one, the warning appears, the first stays in and the other two go out.
void TrendFenster_klasse::AusschlussSetzen(int fraglicheAusschliessen)
{
    const bool keinGutes = AnzahlGut < 1;
    if (fraglicheAusschliessen && keinGutes) {
        const WindowCall_class aufruf(FensterHolen());
        MessageDialog_class::Warning(kTextZuWenige, "", 0, "", 0, 0);
        if (!aufruf.Besteht())
            return;
    }
    bool ersterBehalten = false;
    for (const auto& [key, f] : ListenEintraege()) {
        BildDaten& bild = f->Bild();
        if (fraglicheAusschliessen) {
            if (bild.Untersuchungsstatus || bild.Trendmerker[trendmerker::kUnzuverlaessig]) {
                if (keinGutes && !ersterBehalten) {
                    bild.Ausschlussmarke = 0;
                    ersterBehalten = true;
                } else {
                    bild.Ausschlussmarke = 1;
                }
            }
        } else {
            bild.Ausschlussmarke = 0;
        }
        // Set for every exam, even where the mark kept its value.
        bild.Trendmerker[trendmerker::kGeaendert] = 1;
    }
}

// --- Showing and closing ------------------------------------------------------------------------

void TrendFenster_klasse::Show()
{
    // Calculates before the base class shows the window; with nothing new waiting, the call
    // returns at once.
    AusgabeObjekteListeAktualisieren(AktuellesAusgabeObjekt_);
    DisplayFenster_klasse::Show();
    update();
}
