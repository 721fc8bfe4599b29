// The database maintenance, display, view and scale commands of the main menu.
#include "database/ProductDatabase.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "platform/Beep.h"
#include "shell/ActiveWindow.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "ui/Application.h"
#include "ui/MessageDialog.h"

namespace {
constexpr const char* kQuelle = "MenuKlas";
constexpr int kSchreibgeschuetztText = 32002;
constexpr int kFensterZurueckText = 40018;

void Ereignis(int code, intptr_t wert)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, wert);
}
}  // namespace

void Menu_klasse::AnzeigeUmschaltenHandler(int id)
{
    switch (id) {
        case 32833:
            Ereignis(-1009, 2);
            break;
        case 32834:
            Ereignis(-1009, 1);
            break;
        case 32835:
            Ereignis(-1015, 0);
            break;
        case 32836:
            Ereignis(-1016, 0);
            break;
        case 32837:
            Ereignis(-1017, 0);
            break;
        default:
            break;
    }
}

void Menu_klasse::AnsichtHandler(int id)
{
    switch (id) {
        case 40010:
            Ereignis(-1009, 0);
            break;
        case 40011:
            Ereignis(-1018, 0);
            break;
        case 40016:
            Ereignis(-1008, 0);
            break;
        case 40017:
            MessageKleinerDialog_class::InformationTimed(kFensterZurueckText, "", 5, 1, 0, "");
            if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
                fenster->NebenHilfeAnordnen();
            Ereignis(-1009, 0);
            break;
        default:
            break;
    }
}

void Menu_klasse::ExtraReparieren()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (aktiv.TestlisteVorne())
        aktiv.datenbank->Reparieren(1);
}

namespace {
// After an operation that may close the database: the remembered line comes into view when the
// same database is still open in front.
void ZeileWiederZeigen(Datenbank_klasse* datenbank, int zeile)
{
    const AktivesFenster danach = AktivesFenster::Ermitteln();
    if (zeile >= 0 && danach.TestlisteVorne() && danach.datenbank == datenbank && datenbank->Geoeffnet)
        if (TestlisteListe_klasse* liste = danach.testliste->Liste())
            liste->ZeileSichtbarMachen(zeile);
}
}  // namespace

void Menu_klasse::ExtraKomprimieren()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.TestlisteVorne()) {
        platform::MessageBeep(platform::kBeepAsterisk);
        return;
    }
    TestlisteListe_klasse* liste = aktiv.testliste->Liste();
    if (!liste)
        return;
    int zeile = -1;
    liste->AktuellerEintrag(zeile);
    if (aktiv.datenbank->Komprimieren(1, 1) == 0)
        ZeileWiederZeigen(aktiv.datenbank, zeile);
}

void Menu_klasse::ExtraDublettenLoeschen()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.TestlisteVorne()) {
        platform::MessageBeep(platform::kBeepAsterisk);
        return;
    }
    if (!aktiv.produkt) {
        Velmorin_klasse::FehlerMelden(-2, "ExtraDublettenLoeschen", kQuelle, 951);
        return;
    }
    TestlisteListe_klasse* liste = aktiv.testliste->Liste();
    if (!liste)
        return;
    int zeile = -1;
    liste->AktuellerEintrag(zeile);
    if (aktiv.produkt->DublettenLoeschen(1) > 0)
        ZeileWiederZeigen(aktiv.datenbank, zeile);
}

void Menu_klasse::ExtraSortieren(int key)
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.TestlisteVorne())
        return;
    if (aktiv.datenbank->IstSchreibgeschuetzt()) {
        MessageKleinerDialog_class::Warning(kSchreibgeschuetztText, "", 0, "", 0, 0);
        return;
    }
    aktiv.datenbank->Sortieren(key);
    aktiv.testliste->MenuAktualisieren();
    aktiv.testliste->SpaltenKoepfeAktualisieren();
}

void Menu_klasse::MassstabHandler(int scale)
{
    if (DisplayContainer_klasse* container = AktivesFenster::Ermitteln().container)
        container->Zoom(scale);
}

void Menu_klasse::AusgabeObjektHandler(int id)
{
    if (DisplayContainer_klasse* container = AktivesFenster::Ermitteln().container) {
        container->SetToolBarButton(id);
        container->Update();
    }
}

void Menu_klasse::ExtraOptionen() {}
