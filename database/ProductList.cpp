// Sorting, searching, the list's page loader, the line selection and the selection block of a
// product database.
#include "core/MemoryManager.h"
#include "core/Options.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/SearchDialog.h"
#include "database/TestListLink.h"
#include "formats/PhdList.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/WindowCall.h"
#include "visualfield/RawExam.h"

namespace {
constexpr const char* kQuelle = "VelmoBnk";
}  // namespace

int VelmorinDatenbank_klasse::Sortieren(int sortModus)
{
    if (sortModus == -1) {
        const Laufmodi& modi = Laufmodi::Programm();
        sortModus = modi.Optionen ? modi.Optionen->Daten.DatabaseListMode() : Sortierung;
    }
    if (sortModus == Sortierung)
        return 0;
    Datenbank_klasse::Sortieren(sortModus);
    // A writable database writes its directory in the new order as the holder of its claim (one
    // that lost it meanwhile sorts as a write-protected one).
    if (!IstSchreibgeschuetzt())
        VorAenderung();
    int ergebnis = PhfDatei.Oeffnen("");
    if (ergebnis == 0)
        ergebnis = PhdDatei.DirectorySortieren(sortModus, 1);
    Initialisieren();
    PhfDatei.StatusLesen(nullptr, 1);
    PhdDatei.StatusLesen(nullptr, 1);
    PaarMerken();
    return ergebnis;
}

int VelmorinDatenbank_klasse::NeuSortieren()
{
    int ergebnis = -1;
    if (Geoeffnet && PhfDatei.Existiert() && PhdDatei.Existiert()) {
        const int modus = Sortierung;
        Sortierung = 3;
        ergebnis = Sortieren(modus);
    }
    if (testlisteFenster_)
        testlisteFenster_->StatusAktualisieren();
    return ergebnis;
}

int VelmorinDatenbank_klasse::Suchen(const String_class* text, int weiter, int mitDialog, int einmal)
{
    String_class& suchtext = Laufmodi::Programm().Suchtext;
    const String_class vorher = suchtext;
    AenderungVonAussenPruefen();
    if (!testlisteFenster_ || !testlisteFenster_->Listbox())
        return -1;
    testlisteFenster_->NachVorneHolen();
    TestlisteListbox_klasse& liste = *testlisteFenster_->Listbox();

    if (text)
        suchtext = *text;
    else if (!weiter)
        suchtext.clear();
    suchtext.Trim();
    if (suchtext.size() > zeile::kMaxSuchLaenge)
        suchtext.SetLength(zeile::kMaxSuchLaenge, 0);
    if (weiter && suchtext.empty())
        mitDialog = 1;

    // The dialog belongs to the main window; the search is a call of the database's window, whose
    // close while the dialog stands ends the search when the dialog returns.
    Application_class* app = Application_class::Instance();
    SuchenDialog_klasse dialog(app && app->MainWindow() ? app->MainWindow() : testlisteFenster_->Fenster());
    const WindowCall_class aufruf(Rahmen);
    dialog.TitelWaehlen(0, 0);
    int ergebnis = -1;
    int letzte = -1;
    for (;;) {
        if (mitDialog) {
            for (;;) {
                if (suchtext.empty() && (Sortierung == 1 || Sortierung == 2 || Sortierung == 5)) {
                    Datum_klasse datum;
                    datum.Jahr(2000);
                    datum.Monat(12);
                    datum.Tag(31);
                    suchtext = datum.AlsTextMitJahrhundert(ProgrammDatumsformat);
                }
                dialog.SuchArt = Sortierung;
                dialog.Text = suchtext;
                const int antwort = dialog.Ausfuehren();
                if (Rahmen && !aufruf.Besteht())
                    return -1;
                String_class eingabe = dialog.Text;
                eingabe.Trim();
                if (antwort == SuchenDialog_klasse::kAbbrechen)
                    return -1;
                if (antwort == SuchenDialog_klasse::kWeiter) {
                    weiter = 1;
                    if (!eingabe.empty())
                        suchtext = eingabe;
                    if (suchtext.empty()) {
                        suchtext = vorher;
                        continue;
                    }
                } else {
                    weiter = 0;
                    suchtext = eingabe;
                }
                break;
            }
        }
        if (suchtext.empty())
            return -1;
        int start = 0;
        if (weiter)
            liste.AktuellerEintrag(start);
        int gefunden = -1;
        if ((Sortierung == 0 || Sortierung == 6) && !weiter)
            gefunden = PhdDatei.ZeileSuchenBinaer(suchtext);
        else
            gefunden = PhdDatei.ZeileSuchenLinear(suchtext, weiter ? start : 0);

        const bool neu = gefunden >= 0 && gefunden != letzte;
        if (neu) {
            testlisteFenster_->SelektionPufferEntleeren();
            testlisteFenster_->ZeileSichtbarMachen(gefunden);
            if (Sortierung == 0)
                testlisteFenster_->ZeileAuswaehlen(gefunden);
            letzte = gefunden;
            letzteFundzeile_ = gefunden;
            dialog.TitelWaehlen(0, 0);
            liste.AktuellerEintrag(ergebnis);
            testlisteFenster_->ZeileSichtbarMachen(ergebnis);
        } else {
            platform::MessageBeep(platform::kBeepExclamation);
            dialog.TitelWaehlen(1, gefunden >= 0 ? 1 : 0);
        }
        if (einmal)
            break;
        if (!mitDialog) {
            if (suchtext.size() <= 1 || neu)
                break;
            mitDialog = 1;
            continue;
        }
        if (!(weiter || !neu))
            break;
    }
    return ergebnis;
}

int VelmorinDatenbank_klasse::ZeilenPufferLaden(void*)
{
    if (!testlisteFenster_ || !testlisteFenster_->Listbox())
        return 0;
    // Not while another program changes the pair: its lines are read once it is through.
    if (Schreibgeschuetzt)
        JournalAbwarten(kJournalMomentMs);
    int ergebnis = PhdDatei.ZeilenPufferLaden(*testlisteFenster_->Listbox());
    if (ergebnis < 0) {
        ergebnis = -ergebnis;
        testlisteFenster_->LadefehlerSetzen();
    }
    return ergebnis;
}

int VelmorinDatenbank_klasse::ZeilenSelektieren()
{
    if (AenderungVonAussenPruefen())
        return -1;
    if (!testlisteFenster_ || !testlisteFenster_->Listbox())
        return -1;
    const int ergebnis = PhdDatei.ZeilenSelektieren(*testlisteFenster_->Listbox());
    if (ergebnis >= 0)
        testlisteFenster_->SofortNeuZeichnen();
    return ergebnis;
}

int VelmorinDatenbank_klasse::AuswahlLaden()
{
    // The displays show the exams of the selection that is freed now.
    const auto freigeben = [this] {
        if (DisplayManager() && Rohdatentabelle.GetCount() > 0)
            DisplayManager()->AuswahlLoslassen();
        AuswahlFreigeben();
    };
    // The list was read again (another program changed the database): the rows selected were of
    // the list before, and nothing is shown under the rows of the new one.
    if (AenderungVonAussenPruefen()) {
        freigeben();
        return -1;
    }
    freigeben();
    if (!testlisteFenster_ || !testlisteFenster_->Listbox())
        return 0;
    Table_class& auswahl = testlisteFenster_->Listbox()->Auswahl();
    if (auswahl.IsEmpty())
        return 0;
    const int gelesen = ExamsLesen(auswahl, &Rohdatentabelle, nullptr, true);
    // Nothing read: the reader told why (the exams that could not be read), and no display is
    // asked to show an empty selection.
    if (gelesen == kNeuGelesen || gelesen == kInArbeit || (gelesen < 0 && Rohdatentabelle.GetCount() == 0)) {
        AuswahlFreigeben();
        return -1;
    }
    const int anzahl = Rohdatentabelle.GetCount();
    if (anzahl > 0) {
        auto* block = static_cast<intptr_t*>(GFRohdaten_klasse::SpeicherVerwalter().Alloc(
            static_cast<uint32_t>(sizeof(intptr_t) * (anzahl + 1)), 0));
        if (!block) {
            FehlerMelden(-1, "AuswahlLaden", kQuelle, 2011);
            return 0;
        }
        block[0] = anzahl;
        int i = 1;
        Table_class::Pos pos = Rohdatentabelle.GetStartPosition();
        while (pos) {
            int32_t schluessel = 0;
            void* wert = nullptr;
            Rohdatentabelle.GetNextAssoc(pos, schluessel, wert);
            block[i++] = reinterpret_cast<intptr_t>(wert);
        }
        AuswahlSpeicher = block;
    }
    return 0;
}

void VelmorinDatenbank_klasse::AuswahlFreigeben()
{
    Datenbank_klasse::AuswahlFreigeben();
    if (AuswahlSpeicher) {
        GFRohdaten_klasse::SpeicherVerwalter().Free(AuswahlSpeicher);
        AuswahlSpeicher = nullptr;
    }
}
