// The single display's commands: tool bar, pop-up menu, keys, the 3-D buttons and help.
#include <QAction>
#include <QMenu>
#include <algorithm>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "core/System.h"
#include "displays/base/PictureWindow.h"
#include "displays/hosting/ApplicationEvents.h"
#include "displays/single/SingleWindow.h"
#include "drawing/Surface.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/WindowUtilities.h"

int16_t EinzelFenster_klasse::HandlerSetzen()
{
    // All 3-D buttons share one handler, which tells them apart later by the sender's control id,
    // so a new button in Knoepfe() needs no handler of its own.
    for (Button_class* knopf : Knoepfe())
        knopf->SetClickHandler(HandlerLink_class(this, &EinzelFenster_klasse::KnopfGeklickt));
    return DisplayFenster_klasse::HandlerSetzen();
}

int EinzelFenster_klasse::KnopfGeklickt(void* sender)
{
    // The cast relies on HandlerSetzen linking this handler to Button_class objects; linked to
    // another control, it would read the wrong type.
    return DreiDKnopfGedrueckt(static_cast<Button_class*>(sender));
}

void EinzelFenster_klasse::ToolBarAktualisieren()
{
    ToolBar_class* bar = ToolBar();
    if (!bar)
        return;
    // The first list holds two choices that WahlPruefen still accepts for test type 2; it refuses
    // all ten of the second list for that type.
    WahlKnoepfeSetzen(*bar, {50008, 50001},
                      {50000, 50006, 50005, 50020, 50018, 50007, 50011, 50010, 50028, 50031});
    WahlUndSchalterZeigen(*bar);
    DreiDKnoepfeZeigen(AktuellesAusgabeObjekt == 50007);
}

int EinzelFenster_klasse::PopupMenuAktualisieren(QMenu* menu)
{
    if (!menu)
        return 0;
    // These are the ten ids of the second tool bar list in another order. Keep both lists in step,
    // and with WahlPruefen, which refuses them for test type 2.
    MenuEintraegeFreigeben(*menu, {50000, 50018, 50006, 50005, 50020, 50007, 50011, 50010, 50028, 50031},
                           UntersuchungsTyp() != 2);
    return 0;
}

int EinzelFenster_klasse::ToolBarBefehl(int id, ToolBar_class* bar)
{
    id = LeistenBefehl(id, bar);
    // The first of these calls to return true ends the command and the later ones do not run, so
    // the switch sees only ids that none of them took.
    if (GemeinsamerBefehl(id) || SchalterBefehl(id, OptionsRecord::Offset::FavouriteSingle) ||
        HilfeBefehl(id, 6))
        return 0;
    switch (id) {
        case 50000:
        case 50001:
        case 50005:
        case 50007:
        case 50020:
        case 50028:
        case 50031:
        // The pop-up menu's choices that the window shows as one of the pictures above.
        case 50006:
        case 50010:
        case 50011:
        case 50018:
            // The id is passed on as chosen. WahlUmsetzen names the pictures really shown, for
            // example 50005 for 50011 and 50031 for 50018.
            AusgabeObjekteListeAktualisieren(id);
            break;
        case displays::kDisplayOdOs:
        case displays::kDisplayTrend: {
            // The record number comes from the first picture; without pictures there is none
            // to hand on, and the command only beeps.
            VirtuelleFlaeche_klasse* flaeche = nullptr;
            Table_class::Pos pos = AusgabeObjekteListe.GetStartPosition();
            if (pos) {
                int32_t key = 0;
                void* wert = nullptr;
                AusgabeObjekteListe.GetNextAssoc(pos, key, wert);
                if (wert)
                    flaeche = FlaecheVon(*static_cast<AusgabeObjekt*>(wert));
            }
            if (!flaeche) {
                platform::MessageBeep(platform::kBeepOk);
                break;
            }
            // The table is emptied first so that the event goes out with this one record alone.
            // The stored value is the number -1 in pointer form and must not be dereferenced.
            ListenTabelle.RemoveAll();
            void* minusEins = reinterpret_cast<void*>(intptr_t(-1));
            ListenTabelle.Add(flaeche->ObjektNummer, minusEins);
            ListenEreignisSenden(id, 0);
            break;
        }
        case 50183:
            // The option is turned before the update because BildObjektBerechnen hands it to
            // FlaecheStartEinstellen. The -1 keeps the choice and differs from its id, so the
            // early return for an unchanged choice does not swallow the update.
            Anzeigeoption = !Anzeigeoption;
            AusgabeObjekteListeAktualisieren(-1);
            break;
        default:
            break;
    }
    return 0;
}

void EinzelFenster_klasse::HilfeZurWahl()
{
    const int a = AktuellesAusgabeObjekt;
    // This must stand before the plain test for 50001 below, which would otherwise take the case.
    // Typ2Gezeigt is set once a picture of a test type 2 exam has been computed.
    if (a == 50001 && Typ2Gezeigt)
        HilfeZeigen("ID_", 50033, 1);
    else if (a == 50000)
        HilfeZeigen("IDX_", 10, 1);
    else if (a == 50001)
        HilfeZeigen("IDX_", 11, 1);
    else if (a == 50005)
        HilfeZeigen("IDX_", 17, 1);
    else if (a == 50020)
        HilfeZeigen("IDX_", 18, 1);
    else if (a == 50007)
        HilfeZeigen("IDX_", 21, 1);
    else
        DisplayFenster_klasse::HilfeZurWahl();
}

VirtuelleFlaeche_klasse* EinzelFenster_klasse::DreiDFlaeche()
{
    // Key 0 exists for every choice of layout 4, so the choice is tested first; otherwise the keys
    // and buttons would turn a surface that shows another picture.
    if (AktuellesAusgabeObjekt != 50007)
        return nullptr;
    AusgabeObjekt* objekt = AusgabeObjektHolen(0);
    return objekt && objekt->bild ? objekt->bild->Flaeche() : nullptr;
}

void EinzelFenster_klasse::TasteGedrueckt(const TastenEreignis& taste)
{
    const int k = taste.key;
    int dreh = 0, kipp = 0;
    // While the 3-D picture is shown its turning keys come before all others, even with Ctrl held.
    // A key that DreiDTastenWinkel does not take goes on to the tests below, and without a 3-D
    // surface it is not asked.
    if (VirtuelleFlaeche_klasse* f = DreiDFlaeche(); f && DreiDTastenWinkel(k, dreh, kipp)) {
        Winkel(*f, dreh, kipp);
        AusgabeObjekteListeInvalidisieren();
        return;
    }
    // Every Ctrl combination ends in this block, so Ctrl+S does not reach the plain 'S' below and
    // choose 50031.
    if (taste.ctrl) {
        switch (k) {
            case 0x39:
            case 0x52:
            case 0x78:
                AusgabeObjekteListeAktualisieren(50032);
                break;
            default:
                StrgTasteGemeinsam(k);
                break;
        }
        return;
    }
    // The shared keys go first; a letter that either call takes does not reach the switch, even if
    // a case is added for it there.
    if (TasteGemeinsam(k, AktuellesAusgabeObjekt == 50007) || BuchstabeGemeinsam(k))
        return;
    switch (k) {
        case 'S':
        case 'T':
            AusgabeObjekteListeAktualisieren(50031);
            break;
        case 'Y':
            AusgabeObjekteListeAktualisieren(50028);
            break;
        case 'Q':
            AnzeigeoptionUmschalten();
            AusgabeObjekteListeInvalidisieren();
            break;
        default:
            break;
    }
}

int16_t EinzelFenster_klasse::DreiDKnopfGedrueckt(Button_class* knopf)
{
    // Without this the clicked button would keep the keyboard focus and receive the next key
    // presses in place of the window.
    if (knopf)
        knopf->clearFocus();
    // The button's id comes from its dynamic property, and toInt gives 0 if that is not set.
    // Without a 3-D surface nothing turns, but the pictures are still invalidated.
    if (VirtuelleFlaeche_klasse* f = DreiDFlaeche(); f && knopf)
        DreiDKnopfAnwenden(*f, knopf->property(kControlIdProperty).toInt());
    AusgabeObjekteListeInvalidisieren();
    return 0;
}

void EinzelFenster_klasse::DreiDKnoepfePlatzieren()
{
    AusgabeObjekt* objekt = AusgabeObjektHolen(0);
    // The buttons are placed from the geometry of the picture with key 0; without that picture, or
    // without button 230 or 234, they stay where they were.
    if (!objekt || !objekt->bild || !KnopfMitId(230) || !KnopfMitId(234))
        return;
    DreiDKnoepfeAnordnen(objekt->bild->geometry());
    if (VirtuelleFlaeche_klasse* f = objekt->bild->Flaeche())
        f->DreiDEckeFrei = DreiDEckeBreite();
    // Picture windows and buttons overlap, so the buttons are lifted to the top of the stack or
    // the picture could cover them.
    for (Button_class* k : Knoepfe())
        k->raise();
}

void EinzelFenster_klasse::BildFensterZeichnen(BildFenster_klasse* bild)
{
    // Window 202 carries the picture with key 0 in layout 4, over which the buttons are arranged,
    // so they are drawn again after it.
    if (bild && bild->ControlId() == 202)
        for (Button_class* k : Knoepfe())
            k->update();
}
