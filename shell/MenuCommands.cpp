// The file and edit commands of the main menu.
#include <QMdiSubWindow>

#include "core/System.h"
#include "database/Clipboard.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "database/TxtFile.h"
#include "displays/manager/DisplayContainer.h"
#include "shell/ActiveWindow.h"
#include "shell/Menu.h"
#include "shell/MenuHooks.h"
#include "shell/ShellHooks.h"
#include "ui/Application.h"
#include "ui/HelpSystem.h"
#include "ui/InfoWindow.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"

namespace {
constexpr const char* kQuelle = "MenuKlas";
constexpr int kAnsichtsmodusText = 4242;
constexpr int kStandardDatenbankFrage = 40036;
constexpr const char* kStandardDatenbankDatei = "TorvaleStandardDatabase.txt";

// Without an application object the event is dropped silently. DateiSchliessenHandler and
// LinkmodusKopierenHandler do nothing beyond sending their code, so neither closes or copies
// anything itself.
void Ereignis(int code, intptr_t wert)
{
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(code, wert);
}

// Passes a null window on as a null list, so callers can check the list alone.
TestlisteListe_klasse* Liste(TestlisteFenster_klasse* fenster)
{
    return fenster ? fenster->Liste() : nullptr;
}
}  // namespace

void Menu_klasse::DateiSchliessenHandler()
{
    Ereignis(-1005, 0);
}

void Menu_klasse::LinkmodusKopierenHandler()
{
    Ereignis(-1019, 0);
}

void Menu_klasse::LinkmodusStandardDatenbankHandler()
{
    ShellHooks_class* hooks = ShellHooks();
    // Without hooks the link counts as inactive and the command goes on.
    if (hooks && hooks->LinkAktiv()) {
        MessageKleinerDialog_class::Warning(0, "No standard database with LinkMode", 0, "", 0, 0);
        return;
    }
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.produkt)
        return;
    // The extension becomes .phf whatever the database path ended in, and the same string goes
    // into the question and, after a Yes, into the file.
    const String_class pfad = aktiv.produkt->Datenbankpfad.PathWithoutExtension() + ".phf";
    String_class frage;
    frage.LoadText(kStandardDatenbankFrage);
    frage.Replace("%1%", pfad, 1, 1);
    if (MessageDialog_class::Question(0, frage, 0, 0, 0, "") != kDialogYes)
        return;
    System_klasse::TextDateiSchreiben(System_klasse::ExchangeVerzeichnis() + kStandardDatenbankDatei, pfad);
}

void Menu_klasse::DateiCsvExportHandler()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.produkt || !aktiv.produkt->TestlisteFenster())
        return;
    const String_class vorschlag =
        TXT_File_klasse::FreierName(aktiv.produkt->Datenbankpfad.PathWithoutExtension());
    if (vorschlag.empty())
        return;
    CsvExportAusfuehren(*aktiv.produkt, vorschlag);
}

void Menu_klasse::DateiDruckenHandler(int mode)
{
    if (DisplayContainer_klasse* container = AktivesFenster::Ermitteln().container)
        container->Print(mode);
}

void Menu_klasse::DateiBeendenHandler()
{
    // The program's exit itself follows on the frame's ordinary route.
    if (InfoFenster)
        InfoFenster->DestroyWindow();
}

void Menu_klasse::ZeigeGFeinPatient(int aktualisieren)
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    // A database of the other kind ends the command silently, as does a test list that is not in
    // front; a window without a list is reported as an error.
    if (!aktiv.TestlisteVorne() || !aktiv.produkt)
        return;
    TestlisteListe_klasse* liste = Liste(aktiv.testliste);
    if (!liste) {
        Velmorin_klasse::FehlerMelden(-1, "ZeigeGFeinPatient", kQuelle, 856);
        return;
    }
    if (aktualisieren)
        liste->AuswahlAktualisieren();
    else
        liste->AuswahlAnzeigen();
}

void Menu_klasse::BearbeitenAusschneidenHandler(int ausschneiden)
{
    // Sent before the checks, so the event goes out even when nothing is cut in the end.
    Ereignis(-1012, 0);
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.TestlisteVorne())
        return;
    TestlisteFenster_klasse* fenster = aktiv.testliste;
    TestlisteListe_klasse* liste = Liste(fenster);
    // Tested before the copy, so a refused cut does not touch the clipboard. The pointer is used
    // unchecked here, which relies on TestlisteVorne being true only with a database.
    if (aktiv.datenbank->IstSchreibgeschuetzt()) {
        aktiv.datenbank->SchreibschutzMelden(1);
    } else if (aktiv.produkt && liste) {
        // Points at the list's own selection, not at a copy, so taking an entry out below also
        // takes it out of the selection. If five exams are selected and one cannot be read, a
        // successful copy is followed by the deletion of four.
        Table_class* auswahl = &liste->Auswahl();
        // Cutting deletes only what the clipboard took: a failed copy has said why (or, without
        // a clipboard, is said here) and leaves the exams where they are; an exam that could not
        // be read was named and stays too.
        bool kopiert = true;
        if (ausschneiden) {
            std::vector<int32_t> ungelesen;
            kopiert = Zwischenablage && Zwischenablage->Kopieren(auswahl, aktiv.produkt, &ungelesen);
            if (!Zwischenablage)
                MessageKleinerDialog_class::Warning(ZwischenAblage_klasse::kNichtUebernommenText, "", 0, "",
                                                    0, 0);
            for (int32_t eintrag : ungelesen)
                auswahl->Remove(eintrag);
        }
        if (kopiert) {
            aktiv.produkt->RecordsLoeschen(auswahl, 1, 1, 1, 1);
            fenster->StatusAnzeigen(&liste->Auswahl());
        }
    }
    fenster->MenuAktualisieren();
}

void Menu_klasse::BearbeitenKopierenHandler()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.TestlisteVorne())
        return;
    TestlisteListe_klasse* liste = Liste(aktiv.testliste);
    // Unlike cutting, copying works for either kind of database and does not ask about write
    // protection. Menu and column heads are refreshed only after a copy that succeeded.
    if (liste && Zwischenablage && Zwischenablage->Kopieren(&liste->Auswahl(), aktiv.datenbank)) {
        aktiv.testliste->MenuAktualisieren();
        aktiv.testliste->SpaltenKoepfeAktualisieren();
    }
}

void Menu_klasse::BearbeitenEinfuegenHandler()
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    if (!aktiv.TestlisteVorne())
        return;
    // A write-protected database gets one of two messages: text 4242 in a read-only run, otherwise
    // its own report. A missing clipboard ends the paste without a word.
    if (!aktiv.datenbank->IstSchreibgeschuetzt()) {
        if (Zwischenablage)
            Zwischenablage->Einfuegen(aktiv.datenbank);
    } else if (Laufmodi::Programm().NurLesen) {
        MessageKleinerDialog_class::Information(kAnsichtsmodusText, "", 0, "", 0, 0);
    } else {
        aktiv.datenbank->SchreibschutzMelden(1);
    }
}

void Menu_klasse::BearbeitenPatientHandler(int id)
{
    const AktivesFenster aktiv = AktivesFenster::Ermitteln();
    // The two searches, 32829 and 32811, also work with a display in front; the other ids need the
    // test list there.
    if (id != 32829 && id != 32811 && !aktiv.TestlisteVorne())
        return;
    if (!aktiv.datenbank)
        return;
    // The test list of the database, also when a display of it is in front.
    auto* fenster = dynamic_cast<TestlisteFenster_klasse*>(aktiv.datenbank->TestlisteFenster());
    TestlisteListe_klasse* liste = Liste(fenster);
    // The patient data, search and warning dialogs wait in loops of their own: a close of the
    // database window meanwhile (the link's next patient, a second start's command line) waits
    // for this call, and nothing more is done in the window when it comes back.
    const WindowCall_class aufruf(fenster);
    if (aktiv.produkt) {
        if (!fenster) {
            Velmorin_klasse::FehlerMelden(-2, "BearbeitenPatientHandler", kQuelle, 778);
            return;
        }
        if (!liste) {
            Velmorin_klasse::FehlerMelden(-1, "BearbeitenPatientHandler", kQuelle, 775);
            return;
        }
        switch (id) {
            case 32830: {
                // Stays -1 when the list has no current line, and then nothing is toggled.
                int zeile = -1;
                liste->AktuellerEintrag(zeile);
                if (zeile >= 0)
                    liste->ZeileUmschalten(zeile);
                break;
            }
            case 32831:
                liste->AlleSelektieren();
                break;
            case 32827: {
                if (aktiv.produkt->IstSchreibgeschuetzt()) {
                    aktiv.produkt->SchreibschutzMelden(1);
                    break;
                }
                const int anzahl = liste->Auswahl().GetCount();
                PatientenDatenDialog_klasse dialog(anzahl, nullptr);
                // The check gets the number of selected entries and decides whether the dialog
                // opens at all; the status is refreshed either way.
                if (dialog.AenderungPruefen(aktiv.produkt, anzahl))
                    dialog.DoModal();
                // After a close during the dialog the window must not be touched again, so this
                // returns at once and skips the menu refresh below too.
                if (!aufruf.Besteht())
                    return;
                fenster->StatusAnzeigen(&liste->Auswahl());
                break;
            }
            case 32829:
                // Both searches use the same method and differ just in the second and third
                // arguments: 0 and 1 here, 1 and 0 for 32811.
                aktiv.produkt->Suchen(nullptr, 0, 1, 0);
                break;
            case 32811:
                aktiv.produkt->Suchen(nullptr, 1, 0, 0);
                break;
            default:
                break;
        }
        // The searches leave the switch without a check of their own; this one covers them before
        // the window is used.
        if (!aufruf.Besteht())
            return;
        fenster->MenuAktualisieren();
        return;
    }
    // The other kind of database only lets its lines be selected.
    if (!fenster) {
        Velmorin_klasse::FehlerMelden(-4, "BearbeitenPatientHandler", kQuelle, 803);
        return;
    }
    if (!liste) {
        Velmorin_klasse::FehlerMelden(-3, "BearbeitenPatientHandler", kQuelle, 800);
        return;
    }
    // Other ids that get this far, such as 32827, change nothing and just refresh the menu.
    if (id == 32831)
        liste->AlleSelektieren();
    fenster->MenuAktualisieren();
}

// Runs the command on the main menu because PopupMenu_klasse overrides none of the command
// handlers, so its own table would call empty ones. The cast from void* is unchecked: popup must
// have been passed as a Menu_class object. It must also outlive the command, since its handler
// link is cleared afterwards. The result is 0 whether or not the id is listed.
int Menu_klasse::KontextBefehlAusfuehren(void* popup)
{
    auto* quelle = static_cast<Menu_class*>(popup);
    const int id = quelle ? static_cast<int>(quelle->LastCommandId()) : 0;
    switch (id) {
        // A popup with an update handler set does not reach its own UpdateBefehl, so the help id
        // needs a case here as well.
        case PopupMenu_klasse::kHilfeBefehl:
            if (Application_class* app = Application_class::Instance())
                if (HilfeSystem_klasse* hilfe = app->HelpSystem())
                    hilfe->HilfeAnzeigen(String_class(), 0, 0);
            break;
        case 32838:
            ZeigeGFeinPatient(0);
            break;
        case 32852:
            ZeigeGFeinPatient(1);
            break;
        case 32827:
        case 32829:
        case 32830:
        case 32831:
            BearbeitenPatientHandler(id);
            break;
        case 57634:
            BearbeitenKopierenHandler();
            break;
        case 57635:
            BearbeitenAusschneidenHandler(1);
            break;
        case 57637:
            BearbeitenEinfuegenHandler();
            break;
        // Ids that Tabelle knows but this switch does not, such as 32811, are ignored.
        default:
            break;
    }
    // Clearing the link limits this to one run: the popup's next command does not come back
    // through the update handler unless it is set again.
    if (quelle)
        quelle->UpdateHandlerSetzen(HandlerLink_class());
    return 0;
}
