// The trend window's commands, tool bar, keys, right clicks and context help.
#include <QMenu>

#include "core/OptionsRecord.h"
#include "core/Velmorin.h"
#include "displays/base/PictureWindow.h"
#include "displays/trend/TrendWindow.h"
#include "ui/Bars.h"
#include "ui/HelpSystem.h"

namespace {

// The point is in screen coordinates and is converted for each widget, so widgets with different
// parents can be tested with the same point. A null or hidden widget gives false.
bool Sichtbar(QWidget* w, QPoint schirm)
{
    return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(schirm));
}

}  // namespace

int TrendFenster_klasse::AktuelleWahl()
{
    return AktuellesAusgabeObjekt_;
}

int TrendFenster_klasse::WahlPruefen(int id)
{
    // ObjektZu alone decides what is a choice, here and in ToolBarBefehl, so both accept the same
    // ids; 0 means refused.
    return ObjektZu(id) ? id : 0;
}

void TrendFenster_klasse::ToolBarAktualisieren()
{
    ToolBar_class* bar = ToolBar();
    if (!bar || !bar->IsCreated())
        return;
    WahlKnoepfeSetzen(*bar, {50002, 50009, 50013, 50014, 50015, 50016, 50017, 50021, 50023, 50027, 50029},
                      {});
    WahlUndSchalterZeigen(*bar);
}

int TrendFenster_klasse::ToolBarBefehl(int id, ToolBar_class* bar)
{
    id = LeistenBefehl(id, bar);
    // Choices are taken before the shared commands, so an id that ObjektZu knows does not reach
    // the calls below.
    if (ObjektZu(id)) {
        AusgabeObjekteListeAktualisieren(id);
        return 0;
    }
    // The trend has no switch 50188.
    if (GemeinsamerBefehl(id) || (id != 50188 && SchalterBefehl(id, OptionsRecord::Offset::FavouriteTrend)) ||
        HilfeBefehl(id, 8))
        return 0;
    switch (id) {
        // 50184 and 50185 set the same state to 1 and 0. The update with -1 then applies it
        // without naming a new choice.
        case 50184:
            AusschlussSetzen(1);
            AusgabeObjekteListeAktualisieren(-1);
            break;
        case 50185:
            AusschlussSetzen(0);
            AusgabeObjekteListeAktualisieren(-1);
            break;
        default:
            // 50183 only shows the quality-index switch; key Q turns it.
            break;
    }
    return 0;
}

void TrendFenster_klasse::TasteGedrueckt(const TastenEreignis& ereignis)
{
    const int k = ereignis.key;
    if (ereignis.ctrl) {
        // Only these four codes work with Ctrl. The return after the switch drops all others, so
        // Ctrl+D does not choose 50023 as a plain D does.
        switch (k) {
            case 0x6B:
            case 0xBB:
            case 0x6D:
            case 0x74:
                StrgTasteGemeinsam(k);
                break;
            default:
                break;
        }
        return;
    }
    // A case that chooses a picture sets this and breaks to the shared update at the end; a case
    // that does its own work returns. The 0 therefore never reaches the update, and a new case
    // must keep to this.
    int objekt = 0;
    switch (k) {
        // Each digit has two codes, and the second argument of Zoom is ten times the digit: '3'
        // and 0x63 both give 30.
        case '1':
        case 0x61:
            Zoom(0, 10);
            return;
        case '3':
        case 0x63:
            Zoom(0, 30);
            return;
        case '6':
        case 0x66:
            Zoom(0, 60);
            return;
        case '9':
        case 0x69:
            Zoom(0, 90);
            return;
        case 'B':
            objekt = 50014;
            break;
        case 'D':
            objekt = 50023;
            break;
        case 'F':
            objekt = 50013;
            break;
        case 'G':
            objekt = 50015;
            break;
        case 'I':
            objekt = 50021;
            break;
        case 'N':
            objekt = 50002;
            break;
        case 'P':
            objekt = 50029;
            break;
        case 'S':
            objekt = 50017;
            break;
        case 'T':
        case 'X':
            objekt = 50009;
            break;
        // The same two codes go to StrgTasteGemeinsam when Ctrl is held; here, without Ctrl, they
        // choose 50016.
        case 0x6B:
        case 0xBB:
            objekt = 50016;
            break;
        case 'Q':
            AnzeigeoptionUmschalten();
            ListenBilderInvalidisieren();
            return;
        case 'Z':
            ZoomKnopfBefehl(50181);
            return;
        case 0x73:
        case 0x78:
            AnwendungsEreignis(-1021);
            return;
        default:
            return;
    }
    AusgabeObjekteListeAktualisieren(objekt);
}

void TrendFenster_klasse::HilfeThema(const char* praefix, int nummer)
{
    // Without a help system the topic is silently dropped; MausKlick therefore tests for one
    // before it gets here.
    if (HilfeSystem_klasse* hilfe = Hilfesystem())
        hilfe->ThemaSetzen(praefix, nummer);
}

void TrendFenster_klasse::MausKlick(const MausEreignis& ereignis)
{
    if (!ereignis.right)
        return;
    // Menu and help system are both required before the click is handed out, so without either of
    // them even a click on a picture ends with an error report.
    QMenu* menu = PopupMenu();
    if (!menu) {
        Velmorin_klasse::FehlerMelden(-2, "MausKlick", kQuelle, 3020);
        return;
    }
    if (!Hilfesystem()) {
        Velmorin_klasse::FehlerMelden(-1, "MausKlick", kQuelle, 3017);
        return;
    }
    const QPoint schirm = ereignis.startScreen;
    for (BildFenster_klasse* bild : {bildA_, bildB_})
        if (Sichtbar(bild, schirm)) {
            // The event is const and its points refer to this window, so the picture gets a copy
            // with both points in its own coordinates. With the picture's corner at screen point
            // (100, 50), a click at (130, 70) arrives as (30, 20).
            MausEreignis eigenes = ereignis;
            eigenes.start = bild->mapFromGlobal(schirm);
            eigenes.end = bild->mapFromGlobal(ereignis.endScreen);
            bild->MausKlick(eigenes);
            return;
        }
    // The narrower areas come first, because a point over the list or bildC_ can also lie inside
    // the window's own rectangle. A point outside all of them opens no menu.
    if (Sichtbar(ListenFenster(), schirm))
        HilfeThema("IDX_", 49);
    else if (Sichtbar(bildC_, schirm))
        HilfeThema("ID_", 208);
    else if (rect().contains(mapFromGlobal(schirm)))
        HilfeThema("IDX_", 8);
    else
        return;
    // The topic is set before the menu opens, so the menu's help refers to the area that was
    // clicked.
    menu->popup(schirm);
}

int TrendFenster_klasse::ListeKlick(void*)
{
    HilfeSystem_klasse* hilfe = Hilfesystem();
    // Asks for the same topic as a right click on bildC_, but only while HilfeUeberlappt gives 0;
    // otherwise the click does nothing.
    if (hilfe && hilfe->HilfeUeberlappt() == 0)
        hilfe->HilfeAnzeigen("ID_", 208, 1);
    return 0;
}
