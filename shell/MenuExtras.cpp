// The database maintenance, display, view and scale commands of the main menu.
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "platform/Beep.h"
#include "shell/ActiveWindow.h"
#include "shell/Menu.h"
#include "shell/OptionsSheet.h"
#include "shell/ProgramWindow.h"
#include "shell/ReceiverAccess.h"
#include "shell/ShellHooks.h"
#include "ui/Application.h"
#include "ui/DialogRun.h"
#include "ui/MessageDialog.h"

namespace {
constexpr const char* kQuelle = "MenuKlas";
constexpr int kFensterZurueckText = 40018;
constexpr int kAnsichtsmodusAusText = 4248;
constexpr int kNeustartFrageText = 538;
constexpr int kNeustartKnopfText = 535;
constexpr int kSpaeterKnopfText = 508;
constexpr int kWiederOeffnenText = 539;
constexpr int kKeineSerienAuswahlText = 61501;

void Ereignis(int code, intptr_t wert)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, wert);
}
}  // namespace

namespace {
// The display and view commands that post an internal event: command, event, value.
struct EreignisBefehl {
    int befehl;
    int ereignis;
    intptr_t wert;
};
constexpr EreignisBefehl kEreignisBefehle[] = {
    {32833, -1009, 2}, {32834, -1009, 1}, {32835, -1015, 0}, {32836, -1016, 0}, {32837, -1017, 0},
    {40010, -1009, 0}, {40011, -1018, 0}, {40016, -1008, 0}, {40017, -1009, 0},
};

void BefehlsEreignis(int id)
{
    for (const EreignisBefehl& e : kEreignisBefehle)
        if (e.befehl == id)
            Ereignis(e.ereignis, e.wert);
}
}  // namespace

namespace {
// Series, vertical (2) or horizontal (1) while no series shows: the direction is stored and the
// test list's selection comes up as a series; without a selection the user is told why not.
// False when a series shows, which then only takes the new direction.
bool SerieAusTestlisteZeigen(int richtung)
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    auto* anzeigen =
        aktiv.datenbank ? dynamic_cast<DisplayManager_klasse*>(aktiv.datenbank->DisplayManager()) : nullptr;
    if (anzeigen && anzeigen->SerieContainer() && anzeigen->SerieContainer()->isVisible())
        return false;
    auto* fenster = aktiv.datenbank
                        ? dynamic_cast<TestlisteFenster_klasse*>(aktiv.datenbank->TestlisteFenster())
                        : nullptr;
    TestlisteListe_klasse* liste = fenster ? fenster->Liste() : nullptr;
    if (!liste || liste->Auswahl().GetCount() == 0) {
        MessageKleinerDialog_class::Information(kKeineSerienAuswahlText, "", 0, "", 0, 0);
        return true;
    }
    if (anzeigen) {
        *anzeigen->AusgabeRichtung() = richtung;
        anzeigen->AusgabeRichtungSetzen();
    }
    liste->AuswahlAktualisieren();
    return true;
}
}  // namespace

void Menu_klasse::AnzeigeUmschaltenHandler(int id)
{
    if ((id == 32833 || id == 32834) && SerieAusTestlisteZeigen(id == 32833 ? 2 : 1))
        return;
    BefehlsEreignis(id);
}

void Menu_klasse::AnsichtHandler(int id)
{
    if (id == 40017) {
        MessageKleinerDialog_class::InformationTimed(kFensterZurueckText, "", 5, 1, 0, "");
        if (ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster())
            fenster->NebenHilfeAnordnen();
    }
    BefehlsEreignis(id);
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

// Before compressing or deleting double exams: a test list in front (else a beep) with its list;
// the current line is remembered. False when the command ends here.
bool PflegeVorbereiten(const AktivesFenster& aktiv, int& zeile)
{
    if (!aktiv.TestlisteVorne()) {
        platform::MessageBeep(platform::kBeepAsterisk);
        return false;
    }
    TestlisteListe_klasse* liste = aktiv.testliste->Liste();
    if (!liste)
        return false;
    liste->AktuellerEintrag(zeile);
    return true;
}
}  // namespace

void Menu_klasse::ExtraKomprimieren()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    int zeile = -1;
    if (PflegeVorbereiten(aktiv, zeile) && aktiv.datenbank->Komprimieren(1, 1) == 0)
        ZeileWiederZeigen(aktiv.datenbank, zeile);
}

void Menu_klasse::ExtraDublettenLoeschen()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (aktiv.TestlisteVorne() && !aktiv.produkt) {
        Velmorin_klasse::FehlerMelden(-2, "ExtraDublettenLoeschen", kQuelle, 951);
        return;
    }
    int zeile = -1;
    if (PflegeVorbereiten(aktiv, zeile) && aktiv.produkt->DublettenLoeschen(1) > 0)
        ZeileWiederZeigen(aktiv.datenbank, zeile);
}

void Menu_klasse::ExtraSortieren(int key)
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.TestlisteVorne())
        return;
    if (aktiv.datenbank->IstSchreibgeschuetzt()) {
        aktiv.datenbank->SchreibschutzMelden(1);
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
    // The display is rebuilt first, then given the choice: a rebuild puts a display whose exams
    // have no test-type-3 flag back on its absolute values, which would undo the choice just made.
    if (DisplayContainer_klasse* container = AktivesFenster::Ermitteln().container) {
        container->Update();
        container->SetToolBarButton(id);
    }
}

void Menu_klasse::ExtraOptionen()
{
    Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    if (!optionen)
        return;
    // The options are the whole program's: the close of the database window in front leaves the
    // sheet and its questions standing.
    const ProgrammDialog_class ganzesProgramm;
    ShellHooks_class* hooks = ShellHooks();
    ProgrammFenster_klasse* fenster = ProgrammFenster_klasse::Hauptfenster();
    OptionenDialog_klasse blatt;
    const OptionsRecord& d = optionen->Daten;
    const uint8_t ansicht = d.ViewingMode();
    const int32_t sprache = d.LanguageCode();
    const int32_t datum = d.DateFormatCode();
    const int32_t rechtsLinks = d.LeftRightAtStart();
    // The import of received exams waits while the sheet is open: it changes where and how they
    // are filed.
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    ModalMessageEnter();
    optionen->Einlesen();
    if (fenster)
        fenster->ToolbarZustandAktualisieren();
    blatt.DoModal();
    ModalMessageLeave();

    EmpfaengerZugang_class* empfaenger = hooks ? hooks->EmpfaengerDienste() : nullptr;
    if (empfaenger && empfaenger->EmpfaengerKonfiguriert() && optionen->Daten.ViewingMode()) {
        optionen->FelderAendern([](OptionsRecord& daten) { daten.SetViewingMode(0); });
        ProgrammFenster_klasse::AnsichtsmodusSetzen(0);
        if (fenster)
            fenster->BedienungAktualisieren();
        MessageKleinerDialog_class::Information(kAnsichtsmodusAusText, "", 0, "", 0, 0);
    }
    const bool neustart =
        optionen->Daten.LanguageCode() != sprache || optionen->Daten.DateFormatCode() != datum;
    const bool wiederOeffnen =
        optionen->Daten.ViewingMode() != ansicht || optionen->Daten.LeftRightAtStart() != rechtsLinks;
    if (neustart) {
        String_class erster;
        String_class zweiter;
        erster.LoadText(kNeustartKnopfText);
        zweiter.LoadText(kSpaeterKnopfText);
        if (MessageKleinerDialog_class::Choice(2, kNeustartFrageText, "", erster, zweiter, "", 0, 0, 0) ==
            11) {
            if (hooks)
                hooks->AlleDatenbankFensterSchliessen(1);
            const String_class& link = Laufmodi::Programm().LinkName;
            if (!link.empty()) {
                MessageDialog_class::Warning(0,
                                             link +
                                                 " LINKMODE active\n\nRESTART the Velmorin program from the "
                                                 "patient file in your medical record software " +
                                                 (hooks ? hooks->LinkPatientText() : String_class()),
                                             0, "", 0, 0);
                if (fenster)
                    QMetaObject::invokeMethod(
                        fenster, [fenster] { fenster->close(); }, Qt::QueuedConnection);
            } else {
                MessageKleinerDialog_class::InformationTimed(0, "The program will restart now...", 4, 1, 0,
                                                             "");
                Ereignis(-1001, 0);
            }
            return;
        }
    }
    if (wiederOeffnen) {
        MessageKleinerDialog_class::Information(kWiederOeffnenText, "", 0, "", 0, 0);
        if (hooks)
            hooks->AlleDatenbankFensterWiederOeffnen(0);
    }
}
