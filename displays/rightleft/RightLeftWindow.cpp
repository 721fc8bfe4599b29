/*
 * Runs the window of the right/left display: a choice id decides the layout, the layout decides
 * the picture windows, and each picture is computed into its own surface.
 * AusgabeObjekteListeAktualisieren drives this and has to set AktuellesAusgabeObjekt and
 * Darstellungsvariante first, because the later steps read them. Pictures are keyed from 0;
 * outside the two-eye layout the low bit of the key is also the parity of the exam shown. Keys and
 * buttons change a switch or the surfaces' angles and then invalidate the pictures.
 */
#include "displays/rightleft/RightLeftWindow.h"

#include <QMenu>
#include <algorithm>
#include <vector>

#include "core/OptionsRecord.h"
#include "core/System.h"
#include "displays/base/PictureWindow.h"
#include "displays/rightleft/RightLeftPair.h"
#include "drawing/Surface.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "visualfield/ExamData.h"

namespace {

constexpr const char* kQuelle = "RLFen";

// Output-object types (print-script codes).
constexpr int kNumAbs = 1, kNumRel = 2, kNumNrm = 8, kTyp10 = 10, kGreyAbs = 13, kGreyRel = 14,
              kGreyRelPlus = 15, k3DimRel = 20, kProbRel = 24, kProbInd = 25, kCommonData = 26,
              kIntelliTx = 27, kIndices = 28, kCumulative = 31;

// Names this display's entry in the options record; the constructor, the update and the switch
// commands hand it to the shared base code.
constexpr int kStartWahlOffset = OptionsRecord::Offset::FavouriteLeftRight;

// Picture window control ids of the form.
constexpr int kBild204 = 204, kBild201 = 201, kBild205 = 205, kBild206 = 206, kBild202 = 202, kBild203 = 203;
// AusgabeObjekteListeInitialisieren hides the controls listed here before it shows those of the
// layout; one left out would stay visible after a change of layout.
constexpr int kAlleBilder[] = {kBild204, kBild201, kBild205, kBild206, kBild202, kBild203};
constexpr int kKnoepfe[] = {230, 231, 233, 232, 234};

// The object type both pictures of a two-picture choice show; 0 for another choice.
int TypDerWahl(int wahl)
{
    // A choice added here gets the two-picture layout at once, because LayoutDerWahl tests this
    // result for non-zero.
    switch (wahl) {
        case 50000:
            return kNumAbs;
        case 50001:
            return kNumRel;
        case 50004:
            return kNumNrm;
        case 50005:
            return kGreyRel;
        case 50006:
            return kGreyAbs;
        case 50007:
            return k3DimRel;
        case 50008:
            return kCommonData;
        case 50009:
            return kIntelliTx;
        case 50010:
            return kIndices;
        case 50011:
            return kCumulative;
        case 50020:
            return kGreyRelPlus;
        case 50030:
            return kTyp10;
        default:
            return 0;
    }
}

// Choice 50005 has type 14 and so gives kZweiBilder; 50024 has no type here and gives
// kZweiAugenBilder. A result of 0 makes the update report an error and stop.
int LayoutDerWahl(int wahl)
{
    if (TypDerWahl(wahl))
        return RechtsLinksFenster_klasse::kZweiBilder;
    if (wahl == 50018 || wahl == 50019)
        return RechtsLinksFenster_klasse::kVierBilder;
    if (wahl == 50024 || wahl == 50025 || wahl == 50026)
        return RechtsLinksFenster_klasse::kZweiAugenBilder;
    return 0;
}

}  // namespace

RechtsLinksFenster_klasse::RechtsLinksFenster_klasse(QWidget* parent)
    : CommonFormView_class(nullptr), RechtsLinksModulForm_class(), DisplayFenster_klasse(this)
{
    AktuellesAusgabeObjekt = FensterAnlegen(parent, kStartWahlOffset);
}

RechtsLinksFenster_klasse::~RechtsLinksFenster_klasse()
{
    // The table holds plain pointers, so the calculation records have to be deleted here.
    displays::TemporaerDatenListeTerminieren(TemporaerDatenListe);
}

// --- Choices ----------------------------------------------------------------------------------

int RechtsLinksFenster_klasse::AktuelleWahl()
{
    return AktuellesAusgabeObjekt;
}

// Gives back the id when the choice can be shown with the present exams, otherwise 0. With one
// exam 50026 gives 0; with test type 2, 50005 gives 0 and 50001 passes.
int RechtsLinksFenster_klasse::WahlPruefen(int id)
{
    if (!EinerVon(id, {50000, 50001, 50003, 50004, 50005, 50006, 50007, 50008, 50010, 50011, 50018, 50019,
                       50020, 50024, 50025, 50026, 50030}))
        return 0;
    if (GFDatenListe.GetCount() < 2 && EinerVon(id, {50024, 50025, 50026}))
        return 0;
    if (UntersuchungsTyp() == 2 && !EinerVon(id, {50001, 50008, 50004, 50030}))
        return 0;
    return id;
}

// Replaces a choice that does not suit the data, where WahlPruefen would refuse it. The
// test-type-2 rule stands last and wins: with AktualisierenFlag set, Typ3FlagEiner 0 and test type
// 2, any id becomes 50006 first and then 50001.
int RechtsLinksFenster_klasse::WahlUmsetzen(int id)
{
    if (Typ3FlagEiner() == 0 && AktualisierenFlag)
        id = 50006;
    // Both marks start afresh with new data. Computing a type 2 exam sets Typ2Gezeigt again, and
    // EigeneWahl drops to 0 below when the choice is replaced; HilfeZurWahl reads both.
    if (AktualisierenFlag) {
        Typ2Gezeigt = 0;
        EigeneWahl = 1;
    }
    if (UntersuchungsTyp() == 2 && !EinerVon(id, {50001, 50008, 50004, 50030})) {
        id = 50001;
        EigeneWahl = 0;
    }
    return id;
}

int16_t RechtsLinksFenster_klasse::GFDatenListeCheck()
{
    return GFDatenListeHoechstens(2, kQuelle);
}

// --- Output objects ---------------------------------------------------------------------------

int16_t RechtsLinksFenster_klasse::AusgabeObjekteListeAktualisieren(int auswahl)
{
    // The same choice without new data needs no work; either a different id or AktualisierenFlag
    // gets past this line.
    if (!AktualisierenFlag && auswahl == AktuellesAusgabeObjekt)
        return 0;
    // The base class may settle on another choice than the one asked for, so everything below
    // works with wahl.
    const int wahl = WahlBeiNeuenDaten(auswahl, kStartWahlOffset);
    AktuellesAusgabeObjekt = wahl;
    const int layout = LayoutDerWahl(wahl);
    if (!layout)
        return static_cast<int16_t>(
            Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeAktualisieren", kQuelle, 1402));
    // Compared before the member is overwritten, or the change would go unnoticed. From 50000 to
    // 50001 the layout stays kZweiBilder and neu is false; from 50000 to 50018 it is true.
    const bool neu = layout != Darstellungsvariante;
    Darstellungsvariante = layout;
    AusgabeObjekteVorbereiten(neu);
    // Comes after the preparation, because computing looks up the picture entries and the exam
    // keys stored in their surfaces.
    AlleAusgabeObjekteBerechnen();
    // Choice 50008 keeps fitting its scale to every update.
    return AktualisierungAbschliessen(AktuellesAusgabeObjekt == 50008);
}

// Maps a picture key to its control. In the four-picture layout the even keys 0 and 2 get 205 and
// 206, the odd keys 1 and 3 get 202 and 203. An unknown layout or key gives null, and the caller
// skips that picture.
BildFenster_klasse* RechtsLinksFenster_klasse::BildFuerSchluessel(int layout, int32_t schluessel)
{
    static constexpr int kZwei[] = {kBild204, kBild201};
    static constexpr int kVier[] = {kBild205, kBild202, kBild206, kBild203};
    if ((layout == kZweiBilder || layout == kZweiAugenBilder) && schluessel >= 0 && schluessel < 2)
        return BildFensterMitId(kZwei[schluessel]);
    if (layout == kVierBilder && schluessel >= 0 && schluessel < 4)
        return BildFensterMitId(kVier[schluessel]);
    return nullptr;
}

// Finds the smallest matching key in one walk, whatever order the table is walked in. It meets the
// same exam as displays::ExamMitParitaet but returns its key, or -1 when there is none, since the
// surface stores a key.
int32_t RechtsLinksFenster_klasse::ExamSchluesselMitParitaet(int ungerade)
{
    int32_t gefunden = -1;
    Table_class::Pos pos = GFDatenListe.GetStartPosition();
    while (pos) {
        int32_t key = 0;
        void* wert = nullptr;
        GFDatenListe.GetNextAssoc(pos, key, wert);
        if (!wert || (*static_cast<GFDaten_klasse*>(wert)->SatzNummer() & 1) != (ungerade ? 1 : 0))
            continue;
        if (gefunden == -1 || key < gefunden)
            gefunden = key;
    }
    return gefunden;
}

int32_t RechtsLinksFenster_klasse::ErsterExamSchluessel()
{
    int32_t gefunden = -1;
    Table_class::Pos pos = GFDatenListe.GetStartPosition();
    while (pos) {
        int32_t key = 0;
        void* wert = nullptr;
        GFDatenListe.GetNextAssoc(pos, key, wert);
        if (wert && (gefunden == -1 || key < gefunden))
            gefunden = key;
    }
    return gefunden;
}

// Two-eye pictures are computed from the whole exam list, so their key merely has to name an
// existing exam. Otherwise keys 0 and 2 show the even exam, 1 and 3 the odd one; without such an
// exam the surface gets -1.
int32_t RechtsLinksFenster_klasse::ExamSchluesselFuerBild(int32_t bildSchluessel)
{
    if (Darstellungsvariante == kZweiAugenBilder)
        return ErsterExamSchluessel();
    return ExamSchluesselMitParitaet(bildSchluessel & 1);
}

int16_t RechtsLinksFenster_klasse::AusgabeObjekteListeInitialisieren()
{
    AusgabeObjekteListeTerminieren();
    FensterRechteckeHolen();
    PaletteInitialisiert = 1;
    // Hidden first, so that going from four pictures to two leaves none of the old ones on screen.
    for (int id : kAlleBilder)
        if (BildFenster_klasse* bild = BildFensterMitId(id))
            bild->hide();
    const int anzahl = Darstellungsvariante == kVierBilder                                               ? 4
                       : Darstellungsvariante == kZweiBilder || Darstellungsvariante == kZweiAugenBilder ? 2
                                                                                                         : 0;
    // FensterRechteckeHolen picks between the same two parts; the two places have to agree, or the
    // margins would be taken from another rectangle than the pictures.
    const int teil = Darstellungsvariante == kVierBilder ? 208 : 211;
    for (int32_t schluessel = 0; schluessel < anzahl; ++schluessel) {
        const int32_t exam = ExamSchluesselFuerBild(schluessel);
        BildFenster_klasse* bild = nullptr;
        // An entry still in the list keeps its window; otherwise the window is found by layout and
        // key and entered.
        if (AusgabeObjekt* vorhanden = AusgabeObjektHolen(schluessel))
            bild = vorhanden->bild;
        if (!bild) {
            bild = BildFuerSchluessel(Darstellungsvariante, schluessel);
            if (!bild)
                continue;
            AusgabeObjektEintragen(schluessel, bild);
        }
        Rechteck_klasse referenz;
        if (Rechteck_klasse* r = TeilRechteck(teil))
            referenz = *r;
        bild->Initialisieren(this, referenz);
        *bild->PopupMenuId() = 219;
        // AusgabeObjektBerechnen later reads the exam key from here, so it has to be set before
        // the pictures are computed.
        if (VirtuelleFlaeche_klasse* flaeche = bild->Flaeche())
            flaeche->ObjektNummer = exam;
        bild->show();
    }
    // Cleared first, so the flag stays 0 unless exams stand under both keys 0 and 1 and their
    // packed dates differ. VirtuelleFlaecheBerechnen then turns on DatumZeigen for each surface it
    // finishes.
    DatumVerschieden = 0;
    auto* a = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(0));
    auto* b = static_cast<GFDaten_klasse*>(GFDatenListe.GetAt(1));
    if (a && b && a->UntersuchungsTeil()->examDate.Gepackt != b->UntersuchungsTeil()->examDate.Gepackt)
        DatumVerschieden = 1;
    return 0;
}

void RechtsLinksFenster_klasse::AlleAusgabeObjekteBerechnen()
{
    // A missing entry gives null, which AusgabeObjektBerechnen reports instead of using.
    auto bild = [this](int32_t schluessel) {
        AusgabeObjekt* objekt = AusgabeObjektHolen(schluessel);
        return objekt ? objekt->bild : nullptr;
    };
    if (Darstellungsvariante == kZweiBilder) {
        const int typ = TypDerWahl(AktuellesAusgabeObjekt);
        if (!typ)
            return;
        AusgabeObjektBerechnen(bild(1), typ, 0);
        AusgabeObjektBerechnen(bild(0), typ, 0);
    } else if (Darstellungsvariante == kVierBilder && AktuellesAusgabeObjekt == 50018) {
        // Type 24 goes to keys 0 and 1, type 25 to keys 2 and 3, so each type appears once for the
        // even and once for the odd exam.
        AusgabeObjektBerechnen(bild(0), kProbRel, 0);
        AusgabeObjektBerechnen(bild(2), kProbInd, 0);
        AusgabeObjektBerechnen(bild(1), kProbRel, 0);
        AusgabeObjektBerechnen(bild(3), kProbInd, 0);
    } else if (Darstellungsvariante == kZweiAugenBilder) {
        const int typ = AktuellesAusgabeObjekt == 50024   ? displays::kKongruenz
                        : AktuellesAusgabeObjekt == 50025 ? displays::kKongruenzGespiegelt
                        : AktuellesAusgabeObjekt == 50026 ? displays::kBinokular
                                                          : 0;
        if (!typ)
            return;
        // Both pictures get the same type, and the last argument makes the second one show
        // numbers. Each call rebuilds the temporary list, so the second takes nothing over from
        // the first.
        AusgabeObjektBerechnen(bild(0), typ, 0);
        AusgabeObjektBerechnen(bild(1), typ, 1);
    }
}

void RechtsLinksFenster_klasse::AusgabeObjekteListeTerminieren()
{
    TemporaerDatenListeTerminieren();
    AusgabeObjekteListeLeeren();
}

void RechtsLinksFenster_klasse::TemporaerDatenListeInitialisieren()
{
    displays::TemporaerDatenListeInitialisieren(TemporaerDatenListe);
}

void RechtsLinksFenster_klasse::TemporaerDatenListeTerminieren()
{
    displays::TemporaerDatenListeTerminieren(TemporaerDatenListe);
}

int16_t RechtsLinksFenster_klasse::AusgabeObjektBerechnen(BildFenster_klasse* bild, int typ, char zweitesBild)
{
    // Starts as a failure, so a missing window or surface is reported just like a failed
    // computation. The method returns 0 either way; callers cannot tell the difference.
    int16_t ergebnis = -1;
    if (bild && bild->Flaeche())
        ergebnis =
            VirtuelleFlaecheBerechnen(bild->Flaeche()->ObjektNummer, bild->Flaeche(), typ, zweitesBild);
    if (ergebnis != 0)
        Velmorin_klasse::FehlerMelden(ergebnis, "AusgabeObjektBerechnen", kQuelle, 1517);
    return 0;
}

// --- Form-view interface ----------------------------------------------------------------------

void RechtsLinksFenster_klasse::Show()
{
    // Passes the choice that is already current, so this computes something only while
    // AktualisierenFlag is set.
    AusgabeObjekteListeAktualisieren(AktuellesAusgabeObjekt);
    DisplayFenster_klasse::Show();
    update();
}

void RechtsLinksFenster_klasse::LayoutBerechnen()
{
    // The order matters: the 3-D buttons are arranged from a picture's geometry, so the pictures
    // have to be fitted first.
    DisplayFenster_klasse::LayoutBerechnen();
    BildFensterEinpassen();
    DreiDKnoepfePlatzieren();
}

void RechtsLinksFenster_klasse::BildFensterZeichnen(BildFenster_klasse*)
{
    // The buttons are repainted whichever picture was drawn, as they are arranged over a picture's
    // area.
    for (int id : {234, 230, 231, 233, 232})
        if (Button_class* knopf = KnopfMitId(id))
            knopf->update();
}

void RechtsLinksFenster_klasse::FensterRechteckeHolen()
{
    if (Darstellungsvariante != kZweiBilder && Darstellungsvariante != kZweiAugenBilder &&
        Darstellungsvariante != kVierBilder) {
        DisplayFenster_klasse::FensterRechteckeHolen();
        return;
    }
    if (Rechteck_klasse* form = FormRechteck())
        FormRechteckWert = *form;
    if (Rechteck_klasse* teil = TeilRechteck(Darstellungsvariante == kVierBilder ? 208 : 211))
        BildRechteckWert = *teil;
    Raender.RaenderSetzen(FormRechteckWert, BildRechteckWert);
    if (Darstellungsvariante == kVierBilder) {
        // Cleared after RaenderSetzen, which would otherwise put its computed margins back.
        Raender.Links = 0;
        Raender.Rechts = 0;
        Raender.Unten = 0;
    }
}

// --- Tool bar, pop-up menu, 3-D buttons -------------------------------------------------------

int16_t RechtsLinksFenster_klasse::HandlerSetzen()
{
    // The buttons share one handler, which tells them apart by their controlId property; a button
    // missing from the form is skipped.
    for (int id : kKnoepfe)
        if (Button_class* knopf = KnopfMitId(id))
            knopf->SetClickHandler(HandlerLink_class(this, &RechtsLinksFenster_klasse::DreiDKlick));
    return DisplayFenster_klasse::HandlerSetzen();
}

int RechtsLinksFenster_klasse::DreiDKlick(void* knopf)
{
    // The click handler passes the button as an untyped pointer, so this may be linked to
    // Button_class objects only. A button without the property would give id 0.
    return DreiDKnopfGedrueckt(static_cast<Button_class*>(knopf)->property("controlId").toInt());
}

void RechtsLinksFenster_klasse::ToolBarAktualisieren()
{
    ToolBar_class* bar = ToolBar();
    if (!bar)
        return;
    WahlKnoepfeSetzen(*bar, {50008, 50001, 50009, 50004, 33503, 33500, 33502},
                      {50000, 50006, 50005, 50020, 50018, 50007, 50011, 50010, 50026, 50024, 50025, 50009});
    // The combinations of both eyes want two exams.
    if (GFDatenListe.GetCount() < 2)
        for (int id : {50026, 50024, 50025})
            bar->SetButtonState(id, ToolBar_class::kIndeterminate);
    WahlUndSchalterZeigen(*bar);
    DreiDKnoepfeZeigen(AktuellesAusgabeObjekt == 50007);
}

int RechtsLinksFenster_klasse::PopupMenuAktualisieren(QMenu* menu)
{
    if (!menu)
        return 0;
    MenuEintraegeFreigeben(*menu,
                           {50000, 50018, 50006, 50005, 50020, 50007, 50011, 50010, 50026, 50024, 50025},
                           UntersuchungsTyp() != 2);
    // Has to follow the call above, which may just have enabled these three: with one exam and a
    // test type other than 2 they are switched on there and off here.
    if (GFDatenListe.GetCount() < 2)
        MenuEintraegeFreigeben(*menu, {50026, 50024, 50025}, false);
    return 0;
}

int RechtsLinksFenster_klasse::ToolBarBefehl(int id, ToolBar_class* bar)
{
    // The shared code may return another id than it was given; the tests below use the returned
    // one.
    id = LeistenBefehl(id, bar);
    if (EinerVon(id, {50000, 50001, 50005, 50006, 50007, 50008, 50009, 50010, 50011, 50018, 50020, 50024,
                      50025, 50026})) {
        AusgabeObjekteListeAktualisieren(id);
        return 0;
    }
    // The first of these that takes the command ends the chain, and the later ones are not called.
    if (GemeinsamerBefehl(id) || SchalterBefehl(id, kStartWahlOffset) || HilfeBefehl(id, 7))
        return 0;
    if (id == 50183) {
        // Same effect as the key Q. VirtuelleFlaecheBerechnen passes Anzeigeoption into the start
        // settings of a surface, so the pictures have to be invalidated after the change.
        Anzeigeoption = !Anzeigeoption;
        ToolBarAktualisieren();
        AusgabeObjekteListeInvalidisieren();
    }
    return 0;
}

void RechtsLinksFenster_klasse::HilfeZurWahl()
{
    // Once a type 2 exam has been computed, 50001 has help pages of its own: 50034 normally, 50033
    // when WahlUmsetzen put 50001 in place of another choice.
    if (AktuellesAusgabeObjekt == 50001 && Typ2Gezeigt)
        HilfeZeigen("ID_", EigeneWahl ? 50034 : 50033, 1);
    else
        DisplayFenster_klasse::HilfeZurWahl();
}

// --- Keys and the 3-D view --------------------------------------------------------------------

void RechtsLinksFenster_klasse::TasteGedrueckt(const TastenEreignis& ereignis)
{
    const int k = ereignis.key;
    // Ctrl combinations end here, so Ctrl+Q does not toggle the display option below.
    if (ereignis.ctrl) {
        StrgTasteGemeinsam(k);
        return;
    }
    // + on the 3-D picture goes on to turn it below.
    TasteGemeinsam(k, AktuellesAusgabeObjekt == 50007);
    BuchstabeGemeinsam(k);
    switch (k) {
        case 'Q':
            Anzeigeoption = !Anzeigeoption;
            ToolBarAktualisieren();
            AusgabeObjekteListeInvalidisieren();
            break;
        default:
            break;
    }
    int dreh = 0, kipp = 0;
    // The angles are asked for only with the 3-D choice; any other choice, or a key that turns
    // nothing, leaves the surfaces alone.
    if (AktuellesAusgabeObjekt != 50007 || !DreiDTastenWinkel(k, dreh, kipp))
        return;
    // The same angles go to each picture's surface, so the two eyes turn together.
    for (VirtuelleFlaeche_klasse* f : BildFlaechen())
        Winkel(*f, dreh, kipp);
    AusgabeObjekteListeInvalidisieren();
}

int16_t RechtsLinksFenster_klasse::DreiDKnopfGedrueckt(int controlId)
{
    // The surfaces change only under the 3-D choice, while the pictures are invalidated in any
    // case.
    if (AktuellesAusgabeObjekt == 50007)
        for (VirtuelleFlaeche_klasse* f : BildFlaechen())
            DreiDKnopfAnwenden(*f, controlId);
    AusgabeObjekteListeInvalidisieren();
    return 0;
}

void RechtsLinksFenster_klasse::DreiDKnoepfePlatzieren()
{
    BildFenster_klasse* referenz = nullptr;
    // Picture 0 carries the buttons if its surface has been computed, otherwise picture 1. With a
    // right-eye exam alone, picture 0 has no exam and its computed flag is 0, so the buttons move
    // to picture 1.
    if (AusgabeObjekt* null = AusgabeObjektHolen(0);
        null && null->bild && null->bild->Flaeche() && *null->bild->Flaeche()->Bild().BerechnetFlag())
        referenz = null->bild;
    else if (AusgabeObjekt* eins = AusgabeObjektHolen(1); eins && eins->bild)
        referenz = eins->bild;
    if (referenz)
        DreiDKnoepfeAnordnen(referenz->geometry());
    // Just the surface of the picture carrying the buttons gets the corner width; without a
    // reference picture nothing is placed or set.
    if (referenz && referenz->Flaeche())
        referenz->Flaeche()->DreiDEckeFrei = DreiDEckeBreite();
}
