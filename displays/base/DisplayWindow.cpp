/*
 * Holds what the display windows share: it turns raw exam blocks into exam objects, keeps the
 * pictures and surfaces drawn from them, and translates tool-bar, menu and key input into choices,
 * zoom steps and switches. SetData fills Selektion, builds GFDatenListe from it and drops the old
 * output objects. An update is framed by AusgabeObjekteVorbereiten and AktualisierungAbschliessen,
 * both steered by AktualisierenFlag, which the second one clears. SetToolBarButton checks a
 * command, resolves it to a choice and hands it to ToolBarBefehl. Scale and display option live in
 * the window and are copied to the surfaces by FlaechenInvalidisieren, so a change to either needs
 * that call before it shows.
 */
#include "displays/base/DisplayWindow.h"

#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "core/System.h"
#include "displays/base/PictureWindow.h"
#include "displays/base/ProgramPalette.h"
#include "displays/base/ZoomDialog.h"
#include "displays/hosting/ApplicationEvents.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/DialogRun.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/ExamData.h"
#include "visualfield/RawExam.h"

namespace {
constexpr const char* kQuelle = "DispFen";

}  // namespace

bool EinerVon(int wert, std::initializer_list<int> liste)
{
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

int Untersuchungstyp(GFDaten_klasse& exam)
{
    return exam.ParameterTeil()->strategy.strategyKind;
}

int Typ3Flag(GFDaten_klasse& exam)
{
    return exam.ParameterTeil()->strategy.strategyShort;
}

DisplayFenster_klasse::DisplayFenster_klasse(QWidget* view)
    : CommonFormView_class(view), CommonWindow_class(view)
{
}

// Virtual calls no longer reach a derived class while the base is being destroyed, so the
// non-virtual clearing steps are called directly here.
DisplayFenster_klasse::~DisplayFenster_klasse()
{
    AusgabeObjekteListeLeeren();
    ExamDatenLeeren();
}

CommonFormView_class* DisplayFenster_klasse::FormView()
{
    return this;
}

// --- Exams ------------------------------------------------------------------------------------

int16_t DisplayFenster_klasse::SetData(const std::vector<const GFRohBlock*>& records)
{
    Selektion.RemoveAll();
    // Null entries are skipped but still use up their index: {a, null, b} gives the keys 0 and 2.
    // The key therefore stays the position in `records`, not a running count.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i])
            continue;
        // The table stores plain void*, so the const has to go here; GFDatenListeErstellen casts
        // it back to const before reading the block.
        void* wert = const_cast<GFRohBlock*>(records[i]);
        Selektion.Add(static_cast<int32_t>(i), wert);
    }
    GFDatenListeErstellen(Selektion);
    GFDatenListeCheck();
    AusgabeObjekteListeTerminieren();
    return 0;
}

// Rebuilds the exam objects from the member Selektion; the table passed in is not read. Setting
// AktualisierenFlag makes the next update set up its output objects afresh and start a new scale
// fit.
int16_t DisplayFenster_klasse::GFDatenListeErstellen(Table_class&)
{
    AktualisierenFlag = 1;
    GFDatenListeEntleeren();
    Selektion.ForEach([this](int32_t key, void* wert) {
        if (!wert)
            return;
        // The try sits inside the walk, so one block that throws is reported and the remaining
        // exams are still built.
        try {
            GFRohdaten_klasse roh;
            roh = *static_cast<const GFRohBlock*>(wert);
            roh.FormatSetzen(2);
            auto* daten = new GFDaten_klasse(roh);
            daten->NormwerteBerechnen(roh);
            void* eintrag = daten;
            // The list becomes the owner only when Add succeeds. If the key is already taken or
            // Add refuses, the new object has no owner and is deleted at once.
            if (GFDatenListe.GetAt(key) || !GFDatenListe.Add(key, eintrag))
                delete daten;
        } catch (...) {
            Velmorin_klasse::FehlerMelden(-1, "GFDatenListeErstellen", kQuelle, 458);
        }
    });
    return 0;
}

int16_t DisplayFenster_klasse::GFDatenListeEntleeren()
{
    return ExamDatenLeeren();
}

// Deletes the exam objects and returns how many there were; entries without an object are not
// counted. Pointers obtained from ErsteUntersuchung or GFDatenListeKopieren are dead afterwards.
int16_t DisplayFenster_klasse::ExamDatenLeeren()
{
    int16_t geloescht = 0;
    while (!GFDatenListe.IsEmpty()) {
        auto* daten = static_cast<GFDaten_klasse*>(GFDatenListe.GetAnyEntry());
        // GetAnyEntry leaves the key of the entry it returned in CurrentKey, so the key is read
        // before another table call is made.
        const int32_t key = GFDatenListe.CurrentKey;
        // An entry without an object is reported and still leaves the list.
        if (!daten)
            Velmorin_klasse::FehlerMelden(-1, "GFDatenListeEntleeren", kQuelle, 498);
        GFDatenListe.Remove(key);
        if (daten) {
            delete daten;
            ++geloescht;
        }
    }
    return geloescht;
}

int16_t DisplayFenster_klasse::GFDatenListeCheck()
{
    return 0;
}

// The two switches can only turn a surface feature off: a flag that was already 0 stays 0 even
// with its switch on. This has to run after whatever computes those flags.
void DisplayFenster_klasse::FlaecheAbschliessen(VirtuelleFlaeche_klasse& f, int schalter50188,
                                                int schalter50189)
{
    if (f.AusgabeMedium == 2 && DruckMonochrom) {
        f.Farbig = 0;
        f.DruckVariante = 1;
    }
    if (!schalter50188)
        f.KleineAbweichungAlsZeichen = 0;
    if (!schalter50189)
        f.GruenStufenGetrennt = 0;
}

void DisplayFenster_klasse::AusgabeObjekteVorbereiten(bool neuesLayout)
{
    // AktualisierenFlag is left set here because AktualisierungAbschliessen still needs it to
    // decide on the scale fit.
    if (AktualisierenFlag || neuesLayout) {
        AusgabeObjekteListeInitialisieren();
        LayoutBerechnen();
    }
}

// Call this once the output objects hold their computed pictures, since the fit reads the radii
// from them. The order inside matters as well: the scale must be final before the invalidation
// copies it to the surfaces.
int16_t DisplayFenster_klasse::AktualisierungAbschliessen(bool anpassenBleibt)
{
    // New data sets Modus, so the block below runs in this same call and replaces the -1 with the
    // fitted scale.
    if (AktualisierenFlag) {
        MassStab = -1;
        Modus = 1;
    }
    if (Modus) {
        MassStab = AnpassungsMassStab();
        if (!anpassenBleibt)
            Modus = 0;
    }
    AusgabeObjekteListeInvalidisieren();
    AktualisierenFlag = 0;
    ToolBarAktualisieren();
    return 0;
}

int DisplayFenster_klasse::FensterAnlegen(QWidget* parent, int startOffset)
{
    Fenster = FensterHolen();
    // In Qt, setParent hides the widget, even one that was visible, so the form has to be shown
    // again afterwards.
    if (parent && Fenster)
        Fenster->setParent(parent);
    return StartWahlLesen(startOffset);
}

int DisplayFenster_klasse::StartWahlLesen(int startOffset)
{
    Optionen.Einlesen();
    Schalter50189 = Optionen.Daten.TwoNormalColours();
    return Optionen.Daten.Int32At(startOffset);
}

int DisplayFenster_klasse::AnpassungsMassStab()
{
    return RadiusMaxInAllenFlaechen(0);
}

// Example: the start choice is 50008 and new data cannot show it. The check gives 0, which
// resolves to StandardWahl 50005; if that differs from the current choice, TypErzwungen becomes 1.
// A later set of data for which 50008 passes the check brings it back and clears the flag.
int DisplayFenster_klasse::WahlBeiNeuenDaten(int auswahl, int startOffset)
{
    int wahl = ToolBarButtonUmsetzen(CheckToolBarButton(auswahl));
    // Without new data the resolved choice is final, and TypErzwungen keeps its state.
    if (!AktualisierenFlag)
        return wahl;
    if (wahl != AktuelleWahl()) {
        TypErzwungen = 1;
    } else if (TypErzwungen) {
        Optionen.Einlesen();
        const int start = Optionen.Daten.Int32At(startOffset);
        wahl = ToolBarButtonUmsetzen(CheckToolBarButton(start));
        // If the start choice still cannot be shown, `wahl` holds its substitute and the flag
        // stays set for the next data.
        if (wahl == start)
            TypErzwungen = 0;
    }
    return wahl;
}

int DisplayFenster_klasse::ListenEreignisSenden(int ereignisId, int leerPiepen)
{
    // With `leerPiepen` at 0 an empty table is still posted, as an event without entries, and the
    // result is 1.
    if (leerPiepen && ListenTabelle.GetCount() == 0) {
        platform::MessageBeep(platform::kBeepOk);
        return 0;
    }
    displays::ApplicationEvent ereignis;
    ereignis.Ereignisid = ereignisId;
    ListenTabelle.ForEach([&ereignis](int32_t key, void*) {
        void* selbst = reinterpret_cast<void*>(intptr_t(-1));
        ereignis.Eintraege.Add(key, selbst);
    });
    PostApplicationEvent(ereignis);
    return 1;
}

int16_t DisplayFenster_klasse::GFDatenListeHoechstens(int hoechstens, const char* quelle)
{
    // A list of exactly `hoechstens` exams passes.
    if (GFDatenListe.GetCount() > hoechstens)
        return static_cast<int16_t>(Velmorin_klasse::FehlerMelden(-1, "GFDatenListeCheck", quelle, 1756));
    return 0;
}

GFDaten_klasse* DisplayFenster_klasse::ErsteUntersuchung()
{
    Table_class::Pos pos = GFDatenListe.GetStartPosition();
    if (!pos)
        return nullptr;
    int32_t key = 0;
    void* wert = nullptr;
    GFDatenListe.GetNextAssoc(pos, key, wert);
    return static_cast<GFDaten_klasse*>(wert);
}

// The type the loaded exams have in common, or 0 when the list is empty or the types differ: 2, 2
// gives 2, while 2, 3 gives 0.
int DisplayFenster_klasse::UntersuchungsTyp()
{
    int typ = -1;
    bool gemischt = false;
    GFDatenListe.ForEach([&typ, &gemischt](int32_t, void* wert) {
        // The walk is not broken off, so `gemischt` makes the remaining calls return early once
        // two types have differed.
        if (!wert || gemischt)
            return;
        const int t = Untersuchungstyp(*static_cast<GFDaten_klasse*>(wert));
        if (typ == -1)
            typ = t;
        else if (typ != t)
            gemischt = true;
    });
    return gemischt || typ == -1 ? 0 : typ;
}

bool DisplayFenster_klasse::Typ3MitFlag(int flag)
{
    bool gefunden = false;
    GFDatenListe.ForEach([&gefunden, flag](int32_t, void* wert) {
        auto* daten = static_cast<GFDaten_klasse*>(wert);
        if (daten && Untersuchungstyp(*daten) == 3 && Typ3Flag(*daten) == flag)
            gefunden = true;
    });
    return gefunden;
}

// Tests that the list is not empty and that no type 3 exam carries flag 0. Exams of other types do
// not count against it, so a list without any type 3 exam also gives 1.
int16_t DisplayFenster_klasse::Typ3FlagAlle()
{
    return !GFDatenListe.IsEmpty() && !Typ3MitFlag(0) ? 1 : 0;
}

int16_t DisplayFenster_klasse::Typ3FlagEiner()
{
    return Typ3MitFlag(1) ? 1 : 0;
}

// --- Output objects ---------------------------------------------------------------------------

int16_t DisplayFenster_klasse::AusgabeObjekteListeInitialisieren()
{
    return 0;
}

int16_t DisplayFenster_klasse::AusgabeObjekteListeAktualisieren(int)
{
    return 0;
}

void DisplayFenster_klasse::AusgabeObjekteListeTerminieren()
{
    AusgabeObjekteListeLeeren();
}

// Each entry is taken out of the table before its contents are released, so the table never holds
// a freed pointer. The loop ends because an entry is removed on every pass, broken ones included.
void DisplayFenster_klasse::AusgabeObjekteListeLeeren()
{
    while (!AusgabeObjekteListe.IsEmpty()) {
        auto* objekt = static_cast<AusgabeObjekt*>(AusgabeObjekteListe.GetAnyEntry());
        const int32_t key = AusgabeObjekteListe.CurrentKey;
        AusgabeObjekteListe.Remove(key);
        if (!objekt || (!objekt->bild && !objekt->flaeche)) {
            Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeTerminieren", kQuelle, 658);
            delete objekt;
            continue;
        }
        // A picture window loses its surface and is hidden, but the widget itself stays alive; a
        // bare surface is deleted outright.
        if (objekt->bild) {
            objekt->bild->FlaecheLoeschen();
            objekt->bild->hide();
        } else {
            delete objekt->flaeche;
        }
        delete objekt;
    }
}

void DisplayFenster_klasse::AusgabeObjektEintragen(int32_t schluessel, BildFenster_klasse* bild)
{
    void* wert = new AusgabeObjekt{bild, nullptr};
    // When Add refuses, only the small record is freed; the picture window is not owned and stays
    // as it was.
    if (!AusgabeObjekteListe.Add(schluessel, wert))
        delete static_cast<AusgabeObjekt*>(wert);
}

// Takes ownership of `flaeche` in either case: a refused entry deletes the surface too, so the
// caller must not use its pointer again without looking the key up through AusgabeObjektHolen.
void DisplayFenster_klasse::AusgabeObjektEintragen(int32_t schluessel, VirtuelleFlaeche_klasse* flaeche)
{
    void* wert = new AusgabeObjekt{nullptr, flaeche};
    if (!AusgabeObjekteListe.Add(schluessel, wert)) {
        delete static_cast<AusgabeObjekt*>(wert);
        delete flaeche;
    }
}

AusgabeObjekt* DisplayFenster_klasse::AusgabeObjektHolen(int32_t schluessel)
{
    return static_cast<AusgabeObjekt*>(AusgabeObjekteListe.GetAt(schluessel));
}

VirtuelleFlaeche_klasse* DisplayFenster_klasse::FlaecheVon(const AusgabeObjekt& objekt)
{
    return objekt.bild ? objekt.bild->Flaeche() : objekt.flaeche;
}

void DisplayFenster_klasse::FlaechenInvalidisieren(const char* quelle, int zeile)
{
    AusgabeObjekteListe.ForEach([this, quelle, zeile](int32_t, void* wert) {
        auto* objekt = static_cast<AusgabeObjekt*>(wert);
        VirtuelleFlaeche_klasse* f = objekt ? FlaecheVon(*objekt) : nullptr;
        if (!f) {
            if (quelle)
                Velmorin_klasse::FehlerMelden(-2, "AusgabeObjekteListeInvalidisieren", quelle, zeile);
            return;
        }
        // The surface gets its own copies of scale and option, so MassStab and Anzeigeoption must
        // be set before this call. Changing the members later leaves the surfaces on the old
        // values.
        f->NeuZeichnenFlag = 1;
        f->MassStabAktuell = static_cast<int16_t>(MassStab);
        f->ZuverlaessigkeitZeigen = Anzeigeoption;
        // QWidget::update schedules a paint instead of drawing at once. A bare surface has no
        // widget of its own and is merely marked; AusgabeObjekteListeInvalidisieren additionally
        // updates the window.
        if (objekt->bild)
            objekt->bild->update();
    });
}

void DisplayFenster_klasse::AusgabeObjekteListeInvalidisieren()
{
    FlaechenInvalidisieren();
    if (QWidget* fenster = FensterHolen())
        fenster->update();
}

// The surfaces stay with their picture windows. The pointers are good until the output objects are
// cleared, so fetch them afresh after an update.
std::vector<VirtuelleFlaeche_klasse*> DisplayFenster_klasse::BildFlaechen()
{
    std::vector<VirtuelleFlaeche_klasse*> flaechen;
    AusgabeObjekteListe.ForEach([&flaechen](int32_t, void* wert) {
        auto* objekt = static_cast<AusgabeObjekt*>(wert);
        if (objekt && objekt->bild && objekt->bild->Flaeche())
            flaechen.push_back(objekt->bild->Flaeche());
    });
    return flaechen;
}

void DisplayFenster_klasse::BildFensterEinpassen()
{
    AusgabeObjekteListe.ForEach([](int32_t, void* wert) {
        if (auto* objekt = static_cast<AusgabeObjekt*>(wert); objekt && objekt->bild)
            objekt->bild->GroesseEinstellen();
    });
}

void DisplayFenster_klasse::PaletteEinrichten()
{
    if (PaletteInitialisiert)
        return;
    FarbenAktualisieren(ProgrammPalette(), 1);
    PaletteInitialisiert = 1;
}

// Copies pointers, not exams: ownership stays with GFDatenListe. `ziel` must not delete its
// entries and must be emptied before the exams are rebuilt.
void DisplayFenster_klasse::GFDatenListeKopieren(Table_class& ziel)
{
    GFDatenListe.ForEach([&ziel](int32_t key, void* wert) { ziel.Add(key, wert); });
}

int16_t DisplayFenster_klasse::RadiusMaxInAllenFlaechen(int16_t art)
{
    // Starting from 0 means a list without surfaces gives 0, which Zoom and the scale fit then
    // receive as the radius.
    int16_t groesster = 0;
    AusgabeObjekteListe.ForEach([&groesster, art](int32_t, void* wert) {
        if (!wert) {
            Velmorin_klasse::FehlerMelden(-1, "RadiusMaxInAllenFlaechen", kQuelle, 840);
            return;
        }
        VirtuelleFlaeche_klasse* flaeche = FlaecheVon(*static_cast<AusgabeObjekt*>(wert));
        if (flaeche)
            groesster = std::max(groesster, flaeche->Bild().RadiusMax(art));
    });
    return groesster;
}

// --- Tool bar, commands, zoom -----------------------------------------------------------------

int16_t DisplayFenster_klasse::HandlerSetzen()
{
    ToolBarUndMenuBinden();
    return 0;
}

void DisplayFenster_klasse::ToolBarUndMenuBinden()
{
    if (ToolBar_class* bar = ToolBar())
        bar->SetClickHandler(HandlerLink_class(this, &DisplayFenster_klasse::ToolBarKlick));
    // The menu is the context object of the connection, so Qt drops the connection when the menu
    // is destroyed.
    if (QMenu* menu = PopupMenu())
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { PopupMenuAktualisieren(menu); });
    ToolBarAktualisieren();
}

int DisplayFenster_klasse::ToolBarKlick(void* bar)
{
    // The id 0 together with the bar says that the command has to be read from the bar's pressed
    // index, as LeistenBefehl does.
    return ToolBarBefehl(0, static_cast<ToolBar_class*>(bar));
}

void DisplayFenster_klasse::ToolBarAktualisieren() {}

int16_t DisplayFenster_klasse::NichtBelegt()
{
    return 0;
}

int DisplayFenster_klasse::ToolBarBefehl(int, ToolBar_class*)
{
    return 0;
}

int DisplayFenster_klasse::PopupMenuAktualisieren(QMenu*)
{
    return 0;
}

// The result is not yet a choice: a rejected id comes back as 0, which ToolBarButtonUmsetzen then
// reads as a request for the standard choice.
int DisplayFenster_klasse::CheckToolBarButton(int id)
{
    if (id <= 0)
        return id;
    if (id >= 50000 && id <= 50050)
        return WahlPruefen(id);
    if (id == 57670 || id == 40001)
        return id;
    return ToolBarButtonPruefen(id);
}

int DisplayFenster_klasse::ToolBarButtonUmsetzen(int id)
{
    // The two cases exclude each other: with no current choice, -1 becomes 0 and is returned as 0,
    // without falling on to StandardWahl. The current and the standard choice still pass through
    // WahlUmsetzen when they lie in 50000..50050.
    if (id == -1)
        id = AktuelleWahl();
    else if (id == 0)
        id = StandardWahl;
    if (id < 50000 || id > 50050)
        return id;
    return WahlUmsetzen(id);
}

int DisplayFenster_klasse::AktuelleWahl()
{
    return 0;
}

int DisplayFenster_klasse::WahlPruefen(int)
{
    return 0;
}

int DisplayFenster_klasse::WahlUmsetzen(int id)
{
    return id;
}

void DisplayFenster_klasse::SetToolBarButton(int id)
{
    id = CheckToolBarButton(id);
    const int befehl = ToolBarButtonUmsetzen(id);
    ToolBar_class* bar = ToolBar();
    // A rejected id normally does not end here, because 0 has already become StandardWahl; -1
    // without a current choice does.
    if (befehl == 0 || !bar)
        return;
    // A choice that has a button is run like a click on it, through the pressed index. One without
    // a button leaves the index at -1 and is passed by its id.
    bar->PressedIndex = bar->CommandToIndex(befehl);
    if (bar->PressedIndex != -1)
        ToolBarBefehl(0, bar);
    else
        ToolBarBefehl(befehl);
}

int DisplayFenster_klasse::ToolBarButtonPruefen(int id)
{
    if (id <= 0)
        return id;
    ToolBar_class* bar = ToolBar();
    return bar && bar->HasButton(id) ? id : 0;
}

// Sets the scale directly or through the dialog and returns the one in force. The step codes 1111
// and 2222 lie outside the scale range 1..90, so they cannot be mistaken for a scale.
int16_t DisplayFenster_klasse::Zoom(int dialog, int16_t massStab, const QPoint* position)
{
    const QPoint standard = BildschirmPositionErmitteln() + QPoint(80, 60);
    // The old value is kept for two purposes: to restore it when the window is closed during the
    // dialog, and to redraw only on a real change. If it was below 1, a directly set scale always
    // differs from it, so the redraw takes place.
    const int alt = MassStab;
    if (MassStab < 1)
        MassStab = RadiusMaxInAllenFlaechen(0);
    if (massStab < 1) {
        massStab = static_cast<int16_t>(MassStab);
        dialog = 1;
    }
    // The steps start from the scale in force: with none set yet, from the picture's radius
    // just taken (stepping from 0 would jump to 1 degree).
    const int ausgang = alt < 1 ? MassStab : alt;
    // Steps go along multiples of 5. From 32, in gives 30 and out gives 35; from 30, in gives 25
    // and out gives 35.
    const int basis = ausgang / 5 * 5;
    int wert = massStab;
    if (massStab == kZoomEin) {
        // Below 6 there is no smaller step: 5 stays 5 and 4 stays 4, while 6 goes to 5.
        if (ausgang < 6)
            wert = ausgang;
        else
            wert = ausgang % 5 == 0 ? basis - 5 : basis;
    } else if (massStab == kZoomAus) {
        wert = basis + 5;
    }
    // Zooming out from 90 computes 95 and is held at 90; a direct value outside the range is held
    // in the same way.
    wert = std::clamp(wert, 1, 90);
    if (!dialog) {
        MassStab = wert;
    } else {
        ZoomDialog_klasse zoom(FensterHolen());
        *zoom.MassStab() = static_cast<int16_t>(wert);
        *zoom.Auswahl() = RadiusMaxInAllenFlaechen(0);
        *zoom.Position() = position ? *position : standard;
        // Closed while the dialog stood, the display keeps its scale.
        constexpr int kVerlassen = -1;
        if (DialogAusfuehren(zoom, kVerlassen) == kVerlassen) {
            MassStab = alt;
            return static_cast<int16_t>(MassStab);
        }
        // The dialog works on its own copy of the scale, so the choice is taken over after it has
        // returned.
        MassStab = *zoom.MassStab();
    }
    if (MassStab != alt)
        AusgabeObjekteListeInvalidisieren();
    return static_cast<int16_t>(MassStab);
}

int DisplayFenster_klasse::Print()
{
    return 1;
}

void DisplayFenster_klasse::Winkel(VirtuelleFlaeche_klasse& f, int dreh, int kipp)
{
    // The remainder of a negative number is negative in C++, hence the added 360: 0 turned by -5
    // gives -5, then 355. 355 turned by 10 gives 365, then 5.
    f.Drehwinkel = static_cast<int16_t>(((f.Drehwinkel + dreh) % 360 + 360) % 360);
    // The tilt stops at its limits instead of wrapping: 88 plus 5 gives 90.
    f.Kippwinkel = static_cast<int16_t>(std::clamp(f.Kippwinkel + kipp, 0, 90));
}

// The codes are Windows virtual-key values. Both outputs are set to 0 first, so they are defined
// even when the result is false; the angles are meant to be passed on to Winkel.
bool DisplayFenster_klasse::DreiDTastenWinkel(int key, int& dreh, int& kipp)
{
    dreh = 0;
    kipp = 0;
    switch (key) {
        case 0x25:
            dreh = -5;
            return true;
        case 0x26:
            kipp = -5;
            return true;
        case 0x27:
            dreh = 5;
            return true;
        case 0x28:
            kipp = 5;
            return true;
        case 0x6B:
            dreh = 45;
            return true;
        case 0x6D:
            dreh = -45;
            return true;
        default:
            return false;
    }
}

// Changes just the two angles and marks nothing for redrawing, so the caller has to do that. An
// unknown control id leaves the view as it is.
void DisplayFenster_klasse::DreiDKnopfAnwenden(VirtuelleFlaeche_klasse& f, int controlId)
{
    switch (controlId) {
        case 230:
            Winkel(f, 0, 5);
            break;
        case 231:
            Winkel(f, 0, -5);
            break;
        case 232:
            Winkel(f, -5, 0);
            break;
        case 233:
            Winkel(f, 5, 0);
            break;
        case 234:
            f.Drehwinkel = 0;
            f.Kippwinkel = 30;
            break;
        default:
            break;
    }
}

// Runs one of the three zoom commands and returns 1 even when the scale did not change or the
// window was closed meanwhile, so the caller does not try the id elsewhere.
int DisplayFenster_klasse::ZoomKnopfBefehl(int id)
{
    if (id != 50181 && id != 50186 && id != 50187)
        return 0;
    // The zoom dialog waits in a loop of its own: a close of the display meanwhile is put off
    // until it has returned, and then nothing more is done here.
    const WindowCall_class aufruf(FensterHolen());
    ToolBar_class* leiste = ToolBar();
    if (leiste)
        leiste->SetButtonState(id, ToolBar_class::kPressed);
    // The buttons need translating into step codes: an id such as 50186 is above 32767 and does
    // not fit the int16_t parameter of Zoom.
    if (id == 50181)
        Zoom(1, static_cast<int16_t>(MassStab));
    else
        Zoom(0, id == 50186 ? kZoomEin : kZoomAus);
    // `leiste` was fetched before the dialog ran, so it may be touched again only if the window
    // still exists.
    if (leiste && aufruf.Besteht())
        leiste->SetButtonState(id, ToolBar_class::kEnabled);
    return 1;
}

int DisplayFenster_klasse::LeistenBefehl(int id, ToolBar_class* bar)
{
    // Calls without a bar, or with a bar other than the form's own, already carry their command in
    // `id`.
    if (!bar || bar != ToolBar())
        return id;
    id = bar->GetItemID(bar->PressedIndex);
    // A button with bit 16 set in its state yields 0; passed on to GemeinsamerBefehl, that 0
    // produces the beep.
    return bar->GetButtonState(id) & 16 ? 0 : id;
}

int DisplayFenster_klasse::GemeinsamerBefehl(int id)
{
    if (ZoomKnopfBefehl(id))
        return 1;
    if (id == 50180) {
        // As the zoom: the print dialog may see the display closed.
        const WindowCall_class aufruf(FensterHolen());
        ToolBar_class* leiste = ToolBar();
        if (leiste)
            leiste->SetButtonState(id, ToolBar_class::kPressed);
        Print();
        if (leiste && aufruf.Besteht())
            leiste->SetButtonState(id, ToolBar_class::kEnabled);
        return 1;
    }
    if (id == 0) {
        platform::MessageBeep(platform::kBeepOk);
        return 1;
    }
    return 0;
}

// The switches are flipped before the update, so the pictures are computed with the new value.
// Their state is not written to the options here.
int DisplayFenster_klasse::SchalterBefehl(int id, int startOffset)
{
    switch (id) {
        case 50188:
            Schalter50188 = !Schalter50188;
            AusgabeObjekteListeAktualisieren(-1);
            return 1;
        case 50189:
            Schalter50189 = !Schalter50189;
            AusgabeObjekteListeAktualisieren(-1);
            return 1;
        case 4410:
            // Any answer other than 6 leaves the stored options untouched; the command still
            // counts as handled.
            if (MessageDialog_class::Question(4411, "", 0, 0, 0, "") == 6) {
                // The options are read again right before the change, so that writing them back
                // starts from what is stored now.
                Optionen.Einlesen();
                Optionen.Daten.SetInt32At(startOffset, AktuelleWahl());
                Optionen.Setzen();
            }
            return 1;
        default:
            return 0;
    }
}

void DisplayFenster_klasse::WahlKnoepfeSetzen(ToolBar_class& bar, std::initializer_list<int> frei,
                                              std::initializer_list<int> ohneTyp2)
{
    for (int id : frei)
        bar.SetButtonState(id, ToolBar_class::kEnabled);
    // Leaving early on an empty list spares the walk over the exams in UntersuchungsTyp.
    if (ohneTyp2.size() == 0)
        return;
    // Mixed types and an empty exam list give 0, not 2, so the buttons are enabled then.
    const int zustand = UntersuchungsTyp() == 2 ? ToolBar_class::kIndeterminate : ToolBar_class::kEnabled;
    for (int id : ohneTyp2)
        bar.SetButtonState(id, zustand);
}

// Call this after WahlKnoepfeSetzen: that one sets its buttons to enabled and would undo the
// pressed look of the current choice.
void DisplayFenster_klasse::WahlUndSchalterZeigen(ToolBar_class& bar)
{
    bar.SetButtonState(AktuelleWahl(), ToolBar_class::kPressed);
    bar.SetButtonState(50183, Anzeigeoption ? ToolBar_class::kEnabled : ToolBar_class::kPressed);
    bar.SetButtonState(50188, Schalter50188 ? ToolBar_class::kEnabled : ToolBar_class::kPressed);
    bar.SetButtonState(50189, Schalter50189 ? ToolBar_class::kEnabled : ToolBar_class::kPressed);
}

// The command id is read from each action's data. An action without data, such as a separator,
// reads as 0, so 0 does not belong in `ids`. Entries inside submenus are not visited.
void DisplayFenster_klasse::MenuEintraegeFreigeben(QMenu& menu, std::initializer_list<int> ids, bool frei)
{
    for (QAction* eintrag : menu.actions())
        if (EinerVon(eintrag->data().toInt(), ids))
            eintrag->setEnabled(frei);
}

int DisplayFenster_klasse::HilfeBefehl(int id, int index)
{
    if (id == 57670)
        HilfeZeigen("IDX_", index, 0);
    else if (id == 40001)
        HilfeZurWahl();
    else
        return 0;
    return 1;
}

void DisplayFenster_klasse::HilfeZurWahl()
{
    HilfeZeigen("ID_", AktuelleWahl(), 1);
}

void DisplayFenster_klasse::AnzeigeoptionUmschalten()
{
    // The surfaces keep their old copy of the option until FlaechenInvalidisieren runs.
    Anzeigeoption = !Anzeigeoption;
    if (ToolBar_class* bar = ToolBar())
        bar->SetButtonState(50183, Anzeigeoption ? ToolBar_class::kEnabled : ToolBar_class::kPressed);
}

// --- Form-view answers ------------------------------------------------------------------------

void DisplayFenster_klasse::Show()
{
    // The display rectangle is computed first, so the form is shown with a current layout.
    LayoutBerechnen();
    CommonFormView_class::Show();
}

void DisplayFenster_klasse::Hide() {}

int DisplayFenster_klasse::Close()
{
    // Closing gives up the output objects but keeps the exam data, which goes with the next data
    // or the destructor.
    AusgabeObjekteListeTerminieren();
    return 1;
}

void DisplayFenster_klasse::Aktiviert() {}
void DisplayFenster_klasse::Deaktiviert() {}
void DisplayFenster_klasse::BildFensterZeichnen(BildFenster_klasse*) {}
void DisplayFenster_klasse::MausKlick(const MausEreignis&) {}

void DisplayFenster_klasse::MenuBefehl(int id)
{
    ToolBarBefehl(id);
}

// Has to run before LayoutBerechnen, which uses the margins and the picture proportions taken
// here. A missing form rectangle leaves the earlier value in place; a missing picture rectangle is
// replaced by the form's.
void DisplayFenster_klasse::FensterRechteckeHolen()
{
    if (Rechteck_klasse* form = FormRechteck())
        FormRechteckWert = *form;
    if (Rechteck_klasse* bild = BildRechteck())
        BildRechteckWert = *bild;
    else
        BildRechteckWert = FormRechteckWert;
    Raender.RaenderSetzen(FormRechteckWert, BildRechteckWert);
    AnzeigeRechteck.SetzenAusGroesse(*this);
    HandlerSetzen();
}

// Shrinks the window's current area by the margins and fits AnzeigeRechteck into what is left,
// keeping the proportions of the picture rectangle. As it starts from the present size, it can be
// repeated after a resize.
void DisplayFenster_klasse::LayoutBerechnen()
{
    Rechteck_klasse flaeche;
    flaeche.SetzenAusGroesse(*this);
    flaeche.Verkleinern(Raender.Links, Raender.Oben, Raender.Rechts, Raender.Unten);
    AnzeigeRechteck.Verhaeltnis = BildRechteckWert.Verhaeltnis;
    Rechteck_klasse::Einpassen(flaeche, AnzeigeRechteck);
}

// --- Shared keys ------------------------------------------------------------------------------

void DisplayFenster_klasse::AnwendungsEreignis(int code, intptr_t wert)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, wert);
}

HilfeSystem_klasse* DisplayFenster_klasse::Hilfesystem()
{
    Application_class* app = Application_class::Instance();
    return app ? app->HelpSystem() : nullptr;
}

void DisplayFenster_klasse::HilfeZeigen(const char* praefix, int nummer, int flag)
{
    HilfeSystem_klasse* hilfe = Hilfesystem();
    if (!hilfe)
        return;
    hilfe->HilfeAnzeigen(praefix, nummer, flag);
    hilfe->HilfeNachVorne();
}

// The caller must have found Ctrl held down, as only the key code is looked at here.
bool DisplayFenster_klasse::StrgTasteGemeinsam(int key)
{
    switch (key) {
        case 0x6B:
        case 0xBB:
            Zoom(0, kZoomEin);
            return true;
        case 0x6D:
            Zoom(0, kZoomAus);
            return true;
        case 0x74:
            AnwendungsEreignis(-1021);
            return true;
        case 0x7A:
            // Outside debug mode the key does nothing but is still reported as handled, so the
            // caller does not try it further.
            if (System_klasse::DebugModus())
                AusgabeObjekteListeAktualisieren(50004);
            return true;
        case 0x7B:
            if (System_klasse::DebugModus())
                AusgabeObjekteListeAktualisieren(50030);
            return true;
        default:
            return false;
    }
}

bool DisplayFenster_klasse::TasteGemeinsam(int key, bool dreiD)
{
    switch (key) {
        case 0x31:
        case 0x61:
            Zoom(0, 10);
            return true;
        case 0x33:
        case 0x63:
            Zoom(0, 30);
            return true;
        case 0x36:
        case 0x66:
            Zoom(0, 60);
            return true;
        case 0x39:
        case 0x69:
            Zoom(0, 90);
            return true;
        case 0x6B:
        case 0xBB:
            // In the 3-D picture + is swallowed without effect, so DreiDTastenWinkel must get the
            // number-pad key before this method does.
            if (!dreiD)
                AusgabeObjekteListeAktualisieren(50020);
            return true;
        case 0x73:
        case 0x78:
            AnwendungsEreignis(-1021);
            return true;
        default:
            return false;
    }
}

// Letters are matched as capitals. The three that depend on the language are tested first: K gives
// 50011 in German, M gives it otherwise, and B gives it in both. M in German matches nothing and
// returns false.
bool DisplayFenster_klasse::BuchstabeGemeinsam(int key)
{
    const bool deutsch = ProgrammSprache == 1031;
    int auswahl = 0;
    if (key == (deutsch ? 'F' : 'C'))
        auswahl = 50005;
    else if (key == (deutsch ? 'K' : 'M'))
        auswahl = 50011;
    else if (key == (deutsch ? 'W' : 'P'))
        auswahl = 50018;
    else {
        switch (key) {
            case 'A':
                auswahl = 50008;
                break;
            case 'B':
                auswahl = 50011;
                break;
            case 'D':
                auswahl = 50001;
                break;
            case 'G':
                auswahl = 50006;
                break;
            case 'H':
                auswahl = 50007;
                break;
            case 'I':
                auswahl = 50010;
                break;
            case 'R':
                auswahl = 50000;
                break;
            case 'Z':
                // The zoom dialog is no choice, so it returns before the shared update below.
                ZoomKnopfBefehl(50181);
                return true;
            default:
                return false;
        }
    }
    // The choice is passed on unchecked; whether the loaded exams can show it is for the display's
    // update to settle, for instance through WahlBeiNeuenDaten.
    AusgabeObjekteListeAktualisieren(auswahl);
    return true;
}
