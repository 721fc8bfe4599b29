/*
 * Answers the commands of the general database for an Octopus 101 file. Counting, row loading,
 * selecting and raw reading pass to Octo101Datei, while sorting, searching, repairing and the like
 * end in a notice and -1. The file has to be open before Initialisieren counts its records;
 * Initialisieren also hands the test list the callbacks through which it later fetches rows and
 * the selection.
 */
#include "database/Octo101Database.h"

#include "database/TestListLink.h"
#include "formats/PhdList.h"
#include "ui/MessageDialog.h"

namespace {

constexpr const char* kQuelle = "Oc101Bnk";
constexpr int kIcon = 132;

int Hinweis(const char* text)
{
    MessageDialog_class::Information(0, text, 0, "", 0, 0);
    return -1;
}

}  // namespace

Octo101Datenbank_klasse::Octo101Datenbank_klasse()
{
    // The database and its file object each hold a code page, so both are set to 1252 (Windows
    // Western) and texts are read the same way on either side.
    Codepage = 1252;
    Octo101Datei.Codepage() = 1252;
}

Octo101Datenbank_klasse::~Octo101Datenbank_klasse() = default;

int Octo101Datenbank_klasse::BefehlVerfuegbar(int befehl)
{
    return befehl == 32831 || befehl == 57634 ? 1 : 0;
}

int Octo101Datenbank_klasse::Initialisieren()
{
    if (Datenbank_klasse::Initialisieren() == 0) {
        FehlerMelden(-2, "Initialisieren", kQuelle, 160);
        return 0;
    }
    Status.Eintraege = EintragAnzahl();
    Status.Reserve = 0;
    const int code = testlisteFenster_->RueckrufeSetzen(
        HandlerLink_class(this, &Octo101Datenbank_klasse::ZeilenHookRueckruf),
        HandlerLink_class(this, &Octo101Datenbank_klasse::PufferLadenRueckruf),
        HandlerLink_class(this, &Octo101Datenbank_klasse::SelektierenRueckruf),
        HandlerLink_class(this, &Octo101Datenbank_klasse::AuswahlLadenRueckruf));
    if (code == 0)
        testlisteFenster_->StatusAktualisieren();
    else
        FehlerMelden(code, "Initialisieren", kQuelle, 195);
    testlisteFenster_->NurKopierenZeigen(kIcon);
    // Without its callbacks the list could not fetch rows or selections, so the start counts as
    // failed.
    if (code != 0) {
        FehlerMelden(code, "Initialisieren", kQuelle, 208);
        return 0;
    }
    return 1;
}

int Octo101Datenbank_klasse::DateiNamePruefen(String_class& pfad)
{
    // Case does not matter: "exam.pvd" and "EXAM.PVD" both give PVD and are accepted.
    String_class endung = pfad.ExtensionOfPath();
    endung.ToUpperAscii();
    return endung == "PVD" ? 1 : 0;
}

int Octo101Datenbank_klasse::Neu()
{
    FehlerMelden(-1, "Neu", kQuelle, 258);
    return 0;
}

int Octo101Datenbank_klasse::Oeffnen(String_class pfad)
{
    File_klasse pruefen;
    pruefen.NameSetzen(pfad);
    if (pfad.empty() || !pruefen.Existiert())
        return 0;
    Basispfad = pfad.FolderOfPath() + pfad.FileTitleOfPath();
    // A file that cannot be opened is no database (nothing could be read from it later).
    if (Octo101Datei.Oeffnen(pfad) != 0)
        return 0;
    // The base class goes on from here with a file that has already been opened.
    Sortierung = 3;
    return Datenbank_klasse::Oeffnen(pfad);
}

int Octo101Datenbank_klasse::Speichern(String_class&, int)
{
    FehlerMelden(-1, "Speichern", kQuelle, 336);
    return 0;
}

int Octo101Datenbank_klasse::AenderungVonAussenPruefen()
{
    DateiStatus stand;
    Octo101Datei.StatusLesen(&stand, 0);
    if (!stand.Vorhanden)
        return 0;
    if (stand.AenderDatum.Gepackt == Aenderungsdatum.Gepackt &&
        stand.AenderZeit.Gepackt == Aenderungszeit.Gepackt)
        return 0;
    // The new stamps are stored before answering, so one change is reported once: the next call
    // finds them equal and answers 0.
    Aenderungsdatum = stand.AenderDatum;
    Aenderungszeit = stand.AenderZeit;
    Octo101Datei.StatusLesen(nullptr, 1);
    return 1;
}

int Octo101Datenbank_klasse::EintragAnzahl()
{
    return Octo101Datei.RecordAnzahl();
}

int Octo101Datenbank_klasse::Sortieren(int)
{
    return Hinweis(kLangerHinweis);
}

int Octo101Datenbank_klasse::Suchen(const String_class*, int, int, int)
{
    return Hinweis(kLangerHinweis);
}

int Octo101Datenbank_klasse::Reparieren(int)
{
    return Hinweis(kKurzerHinweis);
}

int Octo101Datenbank_klasse::Komprimieren(int, int)
{
    return Hinweis(kKurzerHinweis);
}

int Octo101Datenbank_klasse::ZeilenPufferLaden(void*)
{
    // The list passed in is ignored; rows go to the list box of the linked test list, and without
    // one there is nothing to load.
    if (!testlisteFenster_ || !testlisteFenster_->Listbox())
        return 0;
    return Octo101Datei.ZeilenPufferLaden(*testlisteFenster_->Listbox());
}

int Octo101Datenbank_klasse::ZeilenSelektieren()
{
    // Catches up with a file changed from outside before rows are selected from it.
    AenderungVonAussenPruefen();
    return Octo101Datei.ZeilenSelektieren(nullptr);
}

int Octo101Datenbank_klasse::AuswahlLaden()
{
    return Hinweis(kLangerHinweis);
}

int Octo101Datenbank_klasse::RohdatenEinfuegen(Table_class*, int, int, int)
{
    return Hinweis(kKurzerHinweis);
}

int Octo101Datenbank_klasse::RohdatenLaden(Table_class* auswahl, uint8_t* puffer)
{
    // Answers 0 for an empty selection or a missing buffer, 1 after a successful read and -1 when
    // the read failed. The buffer belongs to the caller.
    if (!auswahl || static_cast<uint16_t>(auswahl->GetCount()) == 0)
        return 0;
    if (!puffer) {
        FehlerMelden(-1, "RohdatenLaden", kQuelle, 679);
        return 0;
    }
    return Octo101Datei.RohdatenLesen(*auswahl, puffer) == 0 ? 1 : -1;
}
