#pragma once
// The display-window base: what the single, right/left, series and trend display windows
// share. A display window derives first from the module form view of its kind (a QWidget built
// from its form) and second from DisplayFenster_klasse; both carry CommonFormView_class as one
// virtual base (displays/base/CommonFormView.h).
//
// A display control drives a window in this order:
//   1. SetData(records): the raw exam blocks of the selection, a null entry for a left-out
//      exam; position i is the exam's key in Selektion and GFDatenListe. Then DatenGesetzt = 1.
//   2. Show() (through the CommonFormView_class part).
//   3. Update: AktualisierenFlag = 1, AusgabeObjekteListeAktualisieren(-1) (-1: the current
//      output-object choice).
//   4. SetToolBarButton / CheckToolBarButton for a menu choice, Zoom(0, scale) for the scale
//      commands, Print.
//   5. Hide(), Close(), then the destructor.
//
// The window owns the exam data objects it builds, the drawing surfaces of its output objects
// and their picture windows' surfaces; the raw blocks stay the caller's. Output objects are
// entered in AusgabeObjekteListe either as a picture window (BildFenster_klasse) or as a bare
// drawing surface (VirtuelleFlaeche_klasse); each entry is a tagged value, so the kind of an
// entry is always known. GUI thread only.
//
// A display kind builds the shared CommonFormView_class with no window (its widget does not
// exist yet then); its module form view makes itself the window:
//     EinzelFenster_klasse() : CommonFormView_class(), DisplayFenster_klasse(this) {}
//
// What the kinds do alike lives here; a kind answers only where it differs: its current choice
// (AktuelleWahl), which choices it can show and what it shows for them (WahlPruefen,
// WahlUmsetzen), its output objects, tool bar, pop-up menu and keys, and its own help topics
// (HilfeZurWahl). Its ToolBarBefehl hands the commands it shares to GemeinsamerBefehl,
// SchalterBefehl and HilfeBefehl.
#include <QPoint>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/Options.h"
#include "core/Table.h"
#include "core/Utilities.h"
#include "displays/base/CommonFormView.h"
#include "ui/CommonWindow.h"
#include "visualfield/RawBlock.h"

class BildFenster_klasse;
class GFDaten_klasse;
class HilfeSystem_klasse;
class VirtuelleFlaeche_klasse;

// The value of an AusgabeObjekteListe entry: a picture window (not owned; its surface is) or a
// bare surface (owned).
struct AusgabeObjekt {
    BildFenster_klasse* bild = nullptr;
    VirtuelleFlaeche_klasse* flaeche = nullptr;
};

class DisplayFenster_klasse : public CommonWindow_class, public virtual CommonFormView_class {
public:
    // Tool-bar commands of the zoom steps.
    static constexpr int16_t kZoomEin = 1111;
    static constexpr int16_t kZoomAus = 2222;

    explicit DisplayFenster_klasse(QWidget* view);
    ~DisplayFenster_klasse() override;

    // The form view of the window: the window itself.
    virtual CommonFormView_class* FormView();
    virtual void SetToolBarButton(int id);
    // The check of a command: ids of 0 and below as they are; outside the choices 50000..50050
    // the help commands 57670 and 40001, and those the tool bar has a button for (else 0); a
    // choice as WahlPruefen finds it.
    virtual int CheckToolBarButton(int id);
    // The choice a command shows: -1 is the current choice, 0 the standard choice; a choice
    // (50000..50050) goes through WahlUmsetzen, any other command stays as it is.
    virtual int ToolBarButtonUmsetzen(int id);
    // The current output-object choice of the display (0 for none).
    virtual int AktuelleWahl();
    // The display's part of the two steps above for a choice id: the id when the display can
    // show it now (else 0), and the choice it shows for it. The base shows none and keeps it.
    virtual int WahlPruefen(int id);
    virtual int WahlUmsetzen(int id);
    virtual int UntersuchungsTyp();
    virtual int16_t SetData(const std::vector<const GFRohBlock*>& records);
    virtual int16_t GFDatenListeErstellen(Table_class& selektion);
    virtual int16_t GFDatenListeEntleeren();
    virtual int16_t GFDatenListeCheck();
    virtual int16_t Typ3FlagAlle();
    virtual int16_t Typ3FlagEiner();
    virtual int16_t AusgabeObjekteListeInitialisieren();
    virtual int16_t AusgabeObjekteListeAktualisieren(int auswahl);
    virtual void AusgabeObjekteListeTerminieren();
    // Marks every output object's surface for redrawing at the current scale and option, then
    // redraws the picture windows and the window.
    virtual void AusgabeObjekteListeInvalidisieren();
    // Binds the window's handlers; the base binds the tool bar and the pop-up menu.
    virtual int16_t HandlerSetzen();
    // Binds the tool bar's clicks to ToolBarBefehl and the pop-up menu's opening to
    // PopupMenuAktualisieren, then brings the tool bar up to date (the part of HandlerSetzen
    // every display shares).
    void ToolBarUndMenuBinden();
    virtual void ToolBarAktualisieren();
    virtual int16_t NichtBelegt();
    // A command id, or (id 0 with the bar) the button at the tool bar's pressed index.
    virtual int ToolBarBefehl(int id, ToolBar_class* bar = nullptr);
    virtual int PopupMenuAktualisieren(QMenu* menu);
    // The tool bar's click handler: the bar's command.
    int ToolBarKlick(void* bar);
    // `dialog` non-zero shows the zoom dialog; a scale below 1 shows it anyway; kZoomEin and
    // kZoomAus step the scale. `position` (screen) places the dialog; null: beside the window.
    virtual int16_t Zoom(int dialog, int16_t massStab, const QPoint* position = nullptr);
    virtual int Print();
    // The zoom buttons every display carries: 50181 (the zoom dialog on the current scale),
    // 50186 and 50187 (zoom in and out); the button shows pressed while its command runs. 1 when
    // `id` was one of them.
    int ZoomKnopfBefehl(int id);
    // The command of a click on the form's tool bar: the pressed button's (0 for a greyed one);
    // any other call keeps `id`.
    int LeistenBefehl(int id, ToolBar_class* bar);
    // The commands every display carries out alike: the zoom buttons, print (its button pressed
    // while the request runs) and 0, which beeps. 1 when `id` was one of them.
    int GemeinsamerBefehl(int id);
    // The commands of the switches and the start choice: 50188 and 50189 turn their switch and
    // update the current choice; 4410 asks (text 4411) whether the current choice becomes the
    // start choice, stored under `startOffset` of the options. 1 when `id` was one of them.
    int SchalterBefehl(int id, int startOffset);
    // The tool bar's choice buttons: those of `frei` enabled, those of `ohneTyp2` as well unless
    // the exams are of test type 2 (then indeterminate).
    void WahlKnoepfeSetzen(ToolBar_class& bar, std::initializer_list<int> frei,
                           std::initializer_list<int> ohneTyp2);
    // The current choice's button pressed, then the buttons of the quality-index option (50183)
    // and the two switches: pressed while off.
    void WahlUndSchalterZeigen(ToolBar_class& bar);
    // The pop-up menu's entries of the commands `ids` enabled (`frei`) or greyed.
    static void MenuEintraegeFreigeben(QMenu& menu, std::initializer_list<int> ids, bool frei);
    // Turns the quality-index option and its button (key Q); the caller redraws.
    void AnzeigeoptionUmschalten();
    // The help commands: 57670 the display's index topic `index`, 40001 the topic of the current
    // choice (HilfeZurWahl). 1 when `id` was one of them.
    int HilfeBefehl(int id, int index);
    // Shows the help topic of the current choice; the base's is the choice's own id.
    virtual void HilfeZurWahl();
    // Turns and tilts a 3-D view: the turn stays within a full circle, the tilt between edge-on
    // (0) and flat (90).
    static void Winkel(VirtuelleFlaeche_klasse& f, int dreh, int kipp);
    // The turn of a 3-D view by a key: the arrows turn (left, right) or tilt (up, down) by 5
    // degrees, + and - on the number pad turn by 45. False for another key.
    static bool DreiDTastenWinkel(int key, int& dreh, int& kipp);
    // A 3-D button on one view: 230 and 231 tilt by 5 degrees and back, 232 and 233 turn,
    // 234 returns to the start view (turn 0, tilt 30).
    static void DreiDKnopfAnwenden(VirtuelleFlaeche_klasse& f, int controlId);

    // CommonFormView_class answers of the base.
    void Show() override;
    void Hide() override;
    int Close() override;
    void Aktiviert() override;
    void Deaktiviert() override;
    void LayoutBerechnen() override;
    void BildFensterZeichnen(BildFenster_klasse* bild) override;
    void MausKlick(const MausEreignis& ereignis) override;
    void FensterRechteckeHolen() override;
    // The pop-up menu's command goes the way of the tool bar's.
    void MenuBefehl(int id) override;

    int* AktualisierenFlagZeiger() { return &AktualisierenFlag; }
    int* PaletteInitialisiertZeiger() { return &PaletteInitialisiert; }
    int* ModusZeiger() { return &Modus; }
    int* MassStabZeiger() { return &MassStab; }
    Rechteck_klasse* AnzeigeRechteckZeiger() { return &AnzeigeRechteck; }
    Table_class* ListenTabelleZeiger() { return &ListenTabelle; }
    Table_class* SelektionZeiger() { return &Selektion; }
    Table_class* GFDatenListeZeiger() { return &GFDatenListe; }
    Table_class* AusgabeObjekteListeZeiger() { return &AusgabeObjekteListe; }

    // The id when the form's tool bar has a button for it (ids of 0 and below as they are);
    // else 0.
    int ToolBarButtonPruefen(int id);
    // The largest picture radius over every output object's picture data; 0 when none.
    int16_t RadiusMaxInAllenFlaechen(int16_t art);

    // Entering, finding and removing output objects.
    void AusgabeObjektEintragen(int32_t schluessel, BildFenster_klasse* bild);
    void AusgabeObjektEintragen(int32_t schluessel, VirtuelleFlaeche_klasse* flaeche);
    AusgabeObjekt* AusgabeObjektHolen(int32_t schluessel);
    // The surface of an entry: the picture window's, or the bare one; null when none.
    static VirtuelleFlaeche_klasse* FlaecheVon(const AusgabeObjekt& objekt);
    // The exam data of the first entry of GFDatenListe in the table's walk order; null when
    // the list is empty.
    GFDaten_klasse* ErsteUntersuchung();
    // The surfaces of the entries that are picture windows, in the list's walk order.
    std::vector<VirtuelleFlaeche_klasse*> BildFlaechen();

    int AktualisierenFlag = 0;
    int PaletteInitialisiert = 0;
    int Modus = 1;
    int Anzeigeoption = 1;
    int DruckMonochrom = 0;
    int Druck30Grad = 0;
    int DruckBeideAugen = 0;
    int KopfMitAuge = 1;
    int MassStab = 0;
    int Typ2Gezeigt = 0;
    int EigeneWahl = 0;
    // New data replaced the start choice (WahlBeiNeuenDaten).
    int TypErzwungen = 0;
    // The choice of command 0.
    int StandardWahl = 50005;
    // Small deviations as symbols (50188) and green steps apart (50189).
    int Schalter50188 = 1;
    int Schalter50189 = 0;
    Rechteck_klasse Raender;
    Rechteck_klasse FormRechteckWert;
    Rechteck_klasse BildRechteckWert;
    Rechteck_klasse AnzeigeRechteck;
    Table_class ListenTabelle;
    Table_class Selektion;            // position -> const GFRohBlock*
    Table_class GFDatenListe;         // position -> owned GFDaten_klasse*
    Table_class AusgabeObjekteListe;  // key -> owned AusgabeObjekt*
    Optionen_klasse Optionen;

protected:
    // The keys every display shares; true when `key` was one of them.
    // With Ctrl: + zooms in, - out, F5 sends the display control's switch event, F11 and F12 show
    // the choices 50004 and 50030 in debug mode. Without: 1, 3, 6, 9 (also on the number pad)
    // set the scales 10 to 90, + shows 50020 unless `dreiD` (the 3-D picture is shown, whose +
    // turns it), F4 and F9 send the switch event.
    bool StrgTasteGemeinsam(int key);
    bool TasteGemeinsam(int key, bool dreiD);
    // The letters the displays share: C, M, P (German F, K, W) for 50005, 50011, 50018; A, B, D,
    // G, H, I, R for their choices; Z the zoom dialog. True when `key` was one of them.
    bool BuchstabeGemeinsam(int key);
    // The window's last settings on a computed surface: a monochrome print draws without colour
    // in print variant 1; small deviations stay symbols only with switch 50188, green steps
    // apart only with switch 50189.
    void FlaecheAbschliessen(VirtuelleFlaeche_klasse& f, int schalter50188, int schalter50189);
    // The shared frame of a choice's update. Before the pictures are computed: data just handed
    // over or a new layout (`neuesLayout`) sets the output objects up afresh and lays them out.
    void AusgabeObjekteVorbereiten(bool neuesLayout);
    // After: data just handed over starts the scale fit; while it is on, the scale becomes the
    // fitting scale (AnpassungsMassStab) and the fit ends unless `anpassenBleibt`. Then the
    // pictures are redrawn, the update flag is cleared and the tool bar follows; 0.
    int16_t AktualisierungAbschliessen(bool anpassenBleibt);
    // The scale of the fit: the largest picture radius.
    virtual int AnpassungsMassStab();
    // The choice an update shows for `auswahl` (checked and turned into a choice). When new data
    // turn it into another choice than the current one, TypErzwungen notes that; while it is
    // noted, the first new data that can show the start choice (under `startOffset` of the
    // options) bring that back.
    int WahlBeiNeuenDaten(int auswahl, int startOffset);
    // Posts the application event `ereignisId` naming the exams by the keys of ListenTabelle
    // (each with the value -1: the table's own values, a list box's surfaces, never leave the
    // window); with `leerPiepen` an empty table only beeps. 1 when posted.
    int ListenEreignisSenden(int ereignisId, int leerPiepen);
    // Makes the display's form the window its form view shows, inside `parent` when there is
    // one, and reads the start values (StartWahlLesen); returns the start choice.
    int FensterAnlegen(QWidget* parent, int startOffset);
    // Reads the options: switch 50189 follows the two normal colours; returns the start choice
    // stored under `startOffset`.
    int StartWahlLesen(int startOffset);
    // The check of a display that shows at most `hoechstens` exams: reports a longer exam-data
    // list under `quelle` and returns the report's answer; else 0.
    int16_t GFDatenListeHoechstens(int hoechstens, const char* quelle);
    // Sends an internal event to the application; nothing without an application.
    static void AnwendungsEreignis(int code, intptr_t wert = 0);
    // The application's help system; null without one.
    static HilfeSystem_klasse* Hilfesystem();
    // Shows a help topic and brings the help window to the front; nothing without help system.
    static void HilfeZeigen(const char* praefix, int nummer, int flag);
    // The window's colours from the program palette, once.
    void PaletteEinrichten();
    // Adds every entry of GFDatenListe to `ziel` in the list's walk order.
    void GFDatenListeKopieren(Table_class& ziel);
    // Marks the output objects' surfaces for redrawing and redraws their picture windows; with
    // `quelle` an entry without a surface is reported under it (at `zeile`).
    void FlaechenInvalidisieren(const char* quelle = nullptr, int zeile = 0);
    // Fits every picture window of the output objects to the window's size.
    void BildFensterEinpassen();

    // The terminate step of the base itself (the destructor runs this one).
    void AusgabeObjekteListeLeeren();
    int16_t ExamDatenLeeren();

private:
    // Whether an exam of test type 3 carries `flag` as its own flag.
    bool Typ3MitFlag(int flag);
};

// Whether `wert` is one of `liste`.
bool EinerVon(int wert, std::initializer_list<int> liste);

// The test type of an exam (2 screening with defect classes, 3 with its own flag) and that flag.
int Untersuchungstyp(GFDaten_klasse& exam);
int Typ3Flag(GFDaten_klasse& exam);
