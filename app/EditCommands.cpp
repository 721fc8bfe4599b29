/*
 * Carries out cut, copy, paste and patient data on the test list in front. BearbeitenBefehl maps a
 * command id to its handler; each handler finds the active database frame anew, checks database
 * and write protection as far as it needs them, and then works on the selection of the frame's
 * list box. Nothing is kept between calls except the program-wide clipboard object, which may be
 * null.
 */
#include "app/EditCommands.h"

#include "app/DatabaseWindows.h"
#include "database/Clipboard.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "ui/Application.h"
#include "ui/MessageDialog.h"

namespace {
constexpr const char* kQuelle = "EditCommands";
constexpr int kSchreibgeschuetztText = 32002;
constexpr int kAnsichtsmodusText = 4242;
constexpr int kAnzeigenVerstecken = -1012;

// The database frame that is the main window's active child, or null.
DatenbankRahmen_klasse* AktiveTestliste()
{
    // A failed dynamic_cast gives null, so a display container in front, or no child at all, ends
    // here the same way and the handlers do nothing.
    Application_class* app = Application_class::Instance();
    auto* frame = app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
    return frame ? dynamic_cast<DatenbankRahmen_klasse*>(frame->Client()->activeSubWindow()) : nullptr;
}

// The table belongs to the list box and is not the caller's to free; null while the frame has no
// list window or no list box yet.
Table_class* Auswahl(DatenbankRahmen_klasse* rahmen)
{
    TestlisteFenster_klasse* liste = rahmen->Testliste();
    return liste && liste->Liste() ? &liste->Liste()->Auswahl() : nullptr;
}
}  // namespace

int BearbeitenBefehl(int commandId)
{
    // The 1 says that the command belongs here, even when its handler stopped early, for instance
    // on a write-protected database.
    switch (commandId) {
        case cmd::kEditCut:
            BearbeitenAusschneidenHandler(1);
            return 1;
        case cmd::kEditCopy:
            BearbeitenKopierenHandler();
            return 1;
        case cmd::kEditPaste:
            BearbeitenEinfuegenHandler();
            return 1;
        case cmd::kEditPatient:
            BearbeitenPatientenDatenHandler();
            return 1;
        default:
            return 0;
    }
}

void BearbeitenAusschneidenHandler(int ausschneiden)
{
    // Sent before any check, so it goes out even when no test list is active or the database then
    // refuses the change.
    if (Application_class* app = Application_class::Instance())
        app->InternesEreignisSenden(kAnzeigenVerstecken, 0);
    DatenbankRahmen_klasse* rahmen = AktiveTestliste();
    if (!rahmen)
        return;
    VelmorinDatenbank_klasse* datenbank = rahmen->Datenbank();
    // Null for a database of another kind, such as the Octopus 101 one. Cut and copy report that
    // as an error; paste and patient data return silently.
    if (!datenbank) {
        Velmorin_klasse::FehlerMelden(-1, "BearbeitenAusschneidenHandler", kQuelle, 567);
        return;
    }
    if (datenbank->IstSchreibgeschuetzt()) {
        MessageDialog_class::Warning(kSchreibgeschuetztText, "", 0, "", 0, 0);
        return;
    }
    Table_class* auswahl = Auswahl(rahmen);
    if (!auswahl)
        return;
    if (ausschneiden && Zwischenablage)
        Zwischenablage->Kopieren(auswahl, datenbank);
    datenbank->RecordsLoeschen(auswahl, 1, 1, 1, 1);
    // The selection is fetched again, since the delete has just changed the list it describes.
    if (TestlisteFenster_klasse* liste = rahmen->Testliste())
        liste->StatusAnzeigen(Auswahl(rahmen));
}

void BearbeitenKopierenHandler()
{
    DatenbankRahmen_klasse* rahmen = AktiveTestliste();
    if (!rahmen)
        return;
    if (!rahmen->Datenbank()) {
        Velmorin_klasse::FehlerMelden(-1, "BearbeitenKopierenHandler", kQuelle, 613);
        return;
    }
    Table_class* auswahl = Auswahl(rahmen);
    // The column headers are refreshed only after a copy that reports success.
    if (auswahl && Zwischenablage && Zwischenablage->Kopieren(auswahl, rahmen->Datenbank()))
        rahmen->Testliste()->SpaltenKoepfeAktualisieren();
}

void BearbeitenEinfuegenHandler()
{
    DatenbankRahmen_klasse* rahmen = AktiveTestliste();
    if (!rahmen || !rahmen->Datenbank())
        return;
    // Three outcomes: a writable database takes the clipboard's exams, a protected one in the
    // program's read-only run mode gets an information, and any other protected one gets a
    // warning.
    if (!rahmen->Datenbank()->IstSchreibgeschuetzt()) {
        if (Zwischenablage)
            Zwischenablage->Einfuegen(rahmen->Datenbank());
    } else if (Laufmodi::Programm().NurLesen) {
        MessageKleinerDialog_class::Information(kAnsichtsmodusText, "", 0, "", 0, 0);
    } else {
        MessageDialog_class::Warning(kSchreibgeschuetztText, "", 0, "", 0, 0);
    }
}

void BearbeitenPatientenDatenHandler()
{
    DatenbankRahmen_klasse* rahmen = AktiveTestliste();
    if (!rahmen || !rahmen->Datenbank())
        return;
    VelmorinDatenbank_klasse* datenbank = rahmen->Datenbank();
    TestlisteFenster_klasse* liste = rahmen->Testliste();
    if (!liste) {
        Velmorin_klasse::FehlerMelden(-2, "BearbeitenPatientHandler", kQuelle, 778);
        return;
    }
    if (!liste->Liste()) {
        Velmorin_klasse::FehlerMelden(-1, "BearbeitenPatientHandler", kQuelle, 775);
        return;
    }
    if (datenbank->IstSchreibgeschuetzt()) {
        MessageDialog_class::Warning(kSchreibgeschuetztText, "", 0, "", 0, 0);
        return;
    }
    const int anzahl = liste->Liste()->Auswahl().GetCount();
    PatientenDatenDialog_klasse dialog(anzahl, nullptr);
    // The dialog runs only if AenderungPruefen agrees for this number of selected exams; the
    // status line is refreshed in either case.
    if (dialog.AenderungPruefen(datenbank, anzahl))
        dialog.DoModal();
    if (TestlisteFenster_klasse* danach = rahmen->Testliste())
        danach->StatusAnzeigen(Auswahl(rahmen));
}
