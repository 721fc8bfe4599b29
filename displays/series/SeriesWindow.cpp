/*
 * Shows a series of exams as a list of small pictures and turns clicks on them into display
 * events. New data enters through AusgabeObjekteListeInitialisieren, where the list box creates
 * the surfaces and the window wraps each in an entry under its exam key.
 * AusgabeObjekteListeAktualisieren then settles the display type and has the pictures computed.
 * AktualisierenFlag separates new data from a mere change of choice. The entries belong to the
 * window, the surfaces to the list box, so the entries must be removed before the box drops its
 * surfaces.
 */
#include "displays/series/SeriesWindow.h"

#include <QMenu>
#include <algorithm>

#include "core/OptionsRecord.h"
#include "core/System.h"
#include "core/Velmorin.h"
#include "displays/hosting/ApplicationEvents.h"
#include "displays/series/SeriesList.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/ExamData.h"

namespace {

// The same option offset goes to window creation, to the choice on new data and to the switch
// commands, so all three refer to one setting.
constexpr int kStandardOffset = OptionsRecord::Offset::FavouriteSeries;
// "You have pressed F12. ...": the pattern-only display.
constexpr int kTextNurMuster = 63300;

// The display types the series draws.
constexpr int kAnzeigeTypen[] = {50000, 50001, 50003, 50005, 50006, 50008, 50010, 50011, 50018, 50020};

bool IstAnzeigeTyp(int id)
{
    return std::find(std::begin(kAnzeigeTypen), std::end(kAnzeigeTypen), id) != std::end(kAnzeigeTypen);
}

void Piepen()
{
    platform::MessageBeep(platform::kBeepOk);
}

}  // namespace

// Picks the common scale from two radii. A radius1 below 10 is replaced by radius0, and a result
// below 30 is then raised or lowered to radius0, but to no more than 30. Thus 24 with 60 gives 30,
// 24 with 27 gives 27, and 5 with 60 gives 60. A radius1 of 30 or more is taken unchanged.
int SerienMassstab(int radius1, int radius0)
{
    int massStab = radius1;
    if (massStab < 10)
        massStab = radius0;
    if (massStab < 30)
        massStab = std::min(radius0, 30);
    return massStab;
}

SerieFenster_klasse::SerieFenster_klasse(QWidget* parent)
    : CommonFormView_class(nullptr), SerieModulForm_class(), DisplayFenster_klasse(this)
{
    AnzeigeTyp = FensterAnlegen(parent, kStandardOffset);
}

SerieFenster_klasse::~SerieFenster_klasse()
{
    // The surfaces belong to the list box; they go before the box itself.
    AusgabeObjekteListeTerminieren();
}

int SerieFenster_klasse::AnpassungsMassStab()
{
    return SerienMassstab(RadiusMaxInAllenFlaechen(1), RadiusMaxInAllenFlaechen(0));
}

// --- The list box's owner -----------------------------------------------------------------------

QWidget* SerieFenster_klasse::Formular()
{
    return this;
}

ScrollBar_class* SerieFenster_klasse::ScrollBalken(int art)
{
    return ScrollBar(art);
}

Rechteck_klasse SerieFenster_klasse::Referenzrechteck()
{
    if (Rechteck_klasse* r = BildRechteck())
        return *r;
    return Rechteck_klasse();
}

// Binds the pointers through which layout, drawing and list set-up reach the controls, so it has
// to run before them.
void SerieFenster_klasse::FensterRechteckeHolen()
{
    DisplayFenster_klasse::FensterRechteckeHolen();
    ListBox_ = Liste();
    ToolBar_ = ToolBar();
    ScrollLeiste1 = ScrollBar(1);
    ScrollLeiste2 = ScrollBar(2);
    // The box gets the address of ListenTabelle, so Show can read the selection count there
    // without asking the box.
    serienliste::SelektionPufferSetzen(ListBox_, &ListenTabelle);
    if (ListBox_)
        serienliste::HandlerSetzen(ListBox_, HandlerLink_class(this, &SerieFenster_klasse::ModusHandler),
                                   HandlerLink_class(this, &SerieFenster_klasse::ListeKlick),
                                   HandlerLink_class(this, &SerieFenster_klasse::ListeDoppelKlick),
                                   HandlerLink_class(this, &SerieFenster_klasse::ListeShiftKlick),
                                   HandlerLink_class(this, &SerieFenster_klasse::ListeCtrlKlick));
}

void SerieFenster_klasse::ListeModusGeaendert()
{
    (void)serienliste::Modus(ListBox_);
}

// The mode decides which scroll bar is placed and how large the list is, so the layout follows at
// once. The value returned is the list's answer to the mode change.
int SerieFenster_klasse::ListenModusSetzen(int modus)
{
    const int ergebnis = serienliste::ModusSetzen(ListBox_, modus);
    LayoutBerechnen();
    return ergebnis;
}

int SerieFenster_klasse::ModusHandler(void*)
{
    ListeModusGeaendert();
    return 0;
}

// --- Events of the list -----------------------------------------------------------------------

int SerieFenster_klasse::ListeKlick(void*)
{
    ListenEreignisSenden(displays::kSelectSeries, 0);
    return 0;
}

int SerieFenster_klasse::ListeDoppelKlick(void*)
{
    ListenEreignisSenden(displays::kDisplaySingle, 1);
    return 0;
}

int SerieFenster_klasse::ListeShiftKlick(void*)
{
    ListenEreignisSenden(displays::kDisplayOdOs, 1);
    return 0;
}

int SerieFenster_klasse::ListeCtrlKlick(void*)
{
    ListenEreignisSenden(displays::kDisplayTrend, 1);
    return 0;
}

// --- Layout and drawing -----------------------------------------------------------------------

void SerieFenster_klasse::LayoutBerechnen()
{
    QWidget* liste = serienliste::Fenster(ListBox_);
    if (!liste)
        return;
    const int W = width();
    const int H = height();
    // The tool bar's strip: the bar's height, and its scroll bar's when the window is narrower.
    const int hT = ToolBar_ ? ToolBarStreifenSetzen() : 0;
    // The bars keep their own thickness: it is read here, before setGeometry stretches them along
    // the window.
    const QSize b1 = ScrollLeiste1 ? ScrollLeiste1->size() : QSize();
    const QSize b2 = ScrollLeiste2 ? ScrollLeiste2->size() : QSize();
    const int h1 = b1.height(), w2 = b2.width();
    if (serienliste::Modus(ListBox_) == 2) {
        // In mode 2 the bar stands on the right. With W 800, H 600, both bars 16 thick and a strip
        // of 36, Wp and Hp are 790 and 590. The bar starts at x 774 and is 554 high; the list is
        // 776 wide, so it reaches 2 pixels under the bar.
        const int Wp = W - w2 + 6;
        const int Hp = H - h1 + 6;
        if (ScrollLeiste2)
            ScrollLeiste2->setGeometry(Wp - w2, hT, w2, Hp - hT);
        liste->setGeometry(0, hT, Wp - w2 + 2, Hp - hT + 2);
    } else {
        // In the other modes the bar lies along the bottom. With the same sizes it starts at y
        // 584, and the list, 550 high from y 36, ends at 586, again 2 pixels under the bar.
        if (ScrollLeiste1)
            ScrollLeiste1->setGeometry(0, H - h1, W, h1);
        liste->setGeometry(0, hT, W + 2, H - hT - h1 + 2);
    }
}

void SerieFenster_klasse::FormZeichnen(const QRect& update)
{
    serienliste::Zeichnen(ListBox_, update);
}

// --- The output-object list -------------------------------------------------------------------

int16_t SerieFenster_klasse::AusgabeObjekteListeInitialisieren()
{
    // Tells the next Show that the list was rebuilt, so that it announces the selection instead of
    // beeping.
    NeuAufgebaut = 1;
    // The old entries point at surfaces of the previous list, so they are cleared before the box
    // builds new ones.
    AusgabeObjekteListeTerminieren();
    PaletteEinrichten();
    // This table exists only during the call; the surfaces made from it stay in listenFlaechen_.
    Table_class untersuchungen;
    GFDatenListeKopieren(untersuchungen);
    serienliste::Initialisieren(ListBox_, untersuchungen, &listenFlaechen_);
    Table_class::Pos q = listenFlaechen_.GetStartPosition();
    while (q) {
        int32_t key = 0;
        void* wert = nullptr;
        listenFlaechen_.GetNextAssoc(q, key, wert);
        if (!wert)
            continue;
        // The entry is owned by AusgabeObjekteListe and deleted in AusgabeObjekteListeTerminieren.
        // Keeping the list's key matters, because the calculation uses it to look up the exam.
        void* eintrag = new AusgabeObjekt{nullptr, static_cast<VirtuelleFlaeche_klasse*>(wert)};
        AusgabeObjekteListe.Add(key, eintrag);
    }
    Rechteck_klasse referenz;
    if (Rechteck_klasse* r = BildRechteck())
        referenz = *r;
    // The report carries -1, but the caller gets the list's own result. The entries made above
    // remain until the next set-up or the destructor clears them.
    const int16_t ergebnis = serienliste::GeometrieSetzen(ListBox_, this, referenz);
    if (ergebnis) {
        Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeInitialisieren", kQuelle, 444);
        return ergebnis;
    }
    // The selection goes back to the start only for new data.
    if (AktualisierenFlag)
        serienliste::StartAuswahlSetzen(ListBox_, 0);
    return 0;
}

void SerieFenster_klasse::AusgabeObjekteListeTerminieren()
{
    // The entries go first (the surfaces in them are the list box's), then the pictures.
    while (!AusgabeObjekteListe.IsEmpty()) {
        auto* objekt = static_cast<AusgabeObjekt*>(AusgabeObjekteListe.GetAnyEntry());
        // CurrentKey belongs to the entry just fetched, so the removal must follow GetAnyEntry
        // directly. Deleting the entry leaves its surface alone.
        AusgabeObjekteListe.Remove(AusgabeObjekteListe.CurrentKey);
        delete objekt;
    }
    serienliste::Terminieren(ListBox_, &listenFlaechen_);
}

void SerieFenster_klasse::AusgabeObjekteListeInvalidisieren()
{
    // The surfaces are the list box's: the box redraws them, not the window.
    FlaechenInvalidisieren();
    if (QWidget* liste = serienliste::Fenster(ListBox_))
        liste->update();
}

int16_t SerieFenster_klasse::AusgabeObjekteListeAktualisieren(int auswahl)
{
    // The same choice on unchanged data needs no work; with new data it still has to be computed.
    if (!AktualisierenFlag && auswahl == AnzeigeTyp)
        return 0;
    const int neu = WahlBeiNeuenDaten(auswahl, kStandardOffset);
    AnzeigeTyp = neu;
    // A change of choice on the data shown redraws the list once, at the end.
    const bool gesperrt = !AktualisierenFlag;
    if (gesperrt)
        serienliste::AktualisierungSperren(ListBox_, 1);
    if (!IstAnzeigeTyp(neu)) {
        Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeAktualisieren", kQuelle, 671);
        return -1;
    }
    // This must be read before ListenArt is set, or the preparation would never learn that the
    // list is new. ListenArt in turn must be 1 before the calculation, which otherwise returns at
    // once.
    const bool neueListe = ListenArt != 1;
    ListenArt = 1;
    AusgabeObjekteVorbereiten(neueListe);
    AlleAusgabeObjekteBerechnen();
    // Choice 50008 keeps fitting its scale to every update.
    AktualisierungAbschliessen(AnzeigeTyp == 50008);
    if (gesperrt)
        serienliste::AktualisierungSperren(ListBox_, 0);
    return 0;
}

// --- Choices ----------------------------------------------------------------------------------

int SerieFenster_klasse::AktuelleWahl()
{
    return AnzeigeTyp;
}

int SerieFenster_klasse::WahlPruefen(int id)
{
    // The list is wider than kAnzeigeTypen: 50004, 50007, 50019 and 50030 pass here as commands
    // although the series draws no pictures for them. A rejected id gives 0.
    if (!EinerVon(id, {50000, 50001, 50003, 50004, 50005, 50006, 50007, 50008, 50010, 50011, 50018, 50019,
                       50020, 50030}))
        return 0;
    if (UntersuchungsTyp() == 2 && id != 50001 && id != 50008)
        return 0;
    return id;
}

// Replaces a choice the exams cannot show, and the order counts. On new data without the flag,
// 50008 first becomes 50006; if the exams are of type 2, the second test then turns that into
// 50001.
int SerieFenster_klasse::WahlUmsetzen(int id)
{
    if (AktualisierenFlag && Typ3FlagEiner() == 0)
        id = 50006;
    if (UntersuchungsTyp() == 2 && id != 50001 && id != 50008)
        id = 50001;
    return id;
}

// --- Showing ----------------------------------------------------------------------------------

void SerieFenster_klasse::Show()
{
    // The pictures are brought up to date before the window appears. If neither data nor choice
    // has changed, this call returns immediately.
    AusgabeObjekteListeAktualisieren(AnzeigeTyp);
    DisplayFenster_klasse::Show();
    if (QWidget* liste = serienliste::Fenster(ListBox_))
        liste->show();
    update();
    // Only the first Show after a rebuild sends the event, and only with a selection. The flag is
    // cleared even when the selection is empty, so later calls beep.
    if (NeuAufgebaut) {
        if (ListenTabelle.GetCount() != 0)
            ListenEreignisSenden(displays::kDisplaySecondWindow, 0);
        NeuAufgebaut = 0;
    } else {
        Piepen();
    }
}

// --- Tool bar and pop-up menu -----------------------------------------------------------------

void SerieFenster_klasse::ToolBarAktualisieren()
{
    ToolBar_class* bar = ToolBar();
    if (!bar)
        return;
    WahlKnoepfeSetzen(*bar, {50008, 50001, 50000, 50006, 50005, 50020, 50018, 50007, 50011, 50010},
                      {50000, 50006, 50005, 50020, 50018, 50011, 50010, 32837, 50004});
    WahlUndSchalterZeigen(*bar);
    // 32837 is also in a list passed to WahlKnoepfeSetzen, so this loop comes last for its state
    // to stand.
    for (int id : {32835, 32836, 32837})
        bar->SetButtonState(id, 8);
}

int SerieFenster_klasse::PopupMenuAktualisieren(QMenu* menu)
{
    if (!menu)
        return 0;
    // The entries 50001 and 50008 are left out because WahlPruefen accepts them for exams of type
    // 2 as well.
    MenuEintraegeFreigeben(*menu, {50000, 50018, 50006, 50005, 50020, 50011, 50010}, UntersuchungsTyp() != 2);
    return 0;
}

int SerieFenster_klasse::ToolBarBefehl(int id, ToolBar_class* bar)
{
    // The id may change here, so every test below has to work on the converted one.
    id = LeistenBefehl(id, bar);
    if (IstAnzeigeTyp(id)) {
        AusgabeObjekteListeAktualisieren(id);
        return 0;
    }
    // The first handler that accepts the command ends the search; only what all three decline
    // reaches the switch.
    if (GemeinsamerBefehl(id) || SchalterBefehl(id, kStandardOffset) || HilfeBefehl(id, 4))
        return 0;
    switch (id) {
        case 32835:
        case 32836:
        case 32837:
            ListenEreignisSenden(id, 1);
            break;
        case 50183:
            // No picture is computed again for this option: the buttons are refreshed and the list
            // is redrawn. The Q key does the same redraw.
            Anzeigeoption = !Anzeigeoption;
            ToolBarAktualisieren();
            AusgabeObjekteListeInvalidisieren();
            break;
        default:
            break;
    }
    return 0;
}

// --- Keys and mouse ---------------------------------------------------------------------------

void SerieFenster_klasse::TasteGedrueckt(const TastenEreignis& ereignis)
{
    const int k = ereignis.key;
    // The branch ends with a return in every case, so a letter pressed with Ctrl never triggers
    // the plain-key actions below.
    if (ereignis.ctrl) {
        // Ctrl+F12 shows the bare pattern here; Ctrl+F11 has no choice of its own in the series.
        if (k == 0x7B) {
            // The notice waits in a loop of its own: a display closed meanwhile is left alone.
            const WindowCall_class aufruf(FensterHolen());
            MessageDialog_class::Information(kTextNurMuster, "", 0, "", 0, 0);
            // Choice 50003 is in neither the button list nor the pop-up menu of the series; this
            // key sets it directly.
            if (aufruf.Besteht())
                AusgabeObjekteListeAktualisieren(50003);
        } else if (k != 0x7A) {
            StrgTasteGemeinsam(k);
        }
        return;
    }
    // H (the 3-D picture) is no display type of the series.
    if (k == 'H' || TasteGemeinsam(k, false) || BuchstabeGemeinsam(k))
        return;
    if (k == 'Q') {
        AnzeigeoptionUmschalten();
        AusgabeObjekteListeInvalidisieren();
    }
}

void SerieFenster_klasse::MausKlick(const MausEreignis& ereignis)
{
    if (!ereignis.right)
        return;
    QMenu* menu = PopupMenu();
    if (!menu) {
        Velmorin_klasse::FehlerMelden(-2, "MausKlick", kQuelle, 2564);
        return;
    }
    // The press must have begun inside the window. The start point is in screen coordinates and is
    // mapped back for the test.
    if (!rect().contains(mapFromGlobal(ereignis.startScreen)))
        return;
    // One display type applies to the whole list, so the first entry's surface supplies the help
    // topic. An empty list leaves the topic as it was.
    if (HilfeSystem_klasse* hilfe = Hilfesystem()) {
        Table_class::Pos p = AusgabeObjekteListe.GetStartPosition();
        if (p) {
            int32_t key = 0;
            void* wert = nullptr;
            AusgabeObjekteListe.GetNextAssoc(p, key, wert);
            if (VirtuelleFlaeche_klasse* f = wert ? FlaecheVon(*static_cast<AusgabeObjekt*>(wert)) : nullptr)
                hilfe->ThemaSetzen("ID_", f->HilfeKontextId());
        }
    }
    // popup returns without waiting for a selection, so the help topic has to be set before it.
    menu->popup(ereignis.startScreen);
}
