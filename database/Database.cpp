#include "database/Database.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "core/MemoryManager.h"
#include "core/Timer.h"
#include "database/DeleteDialog.h"
#include "database/TestListLink.h"
#include "platform/Beep.h"
#include "ui/Application.h"
#include "ui/FileDialog.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "visualfield/RawExam.h"

namespace {

constexpr int kSchreibschutzText = 32002;  // text id

std::vector<Datenbank_klasse*>& Offene()
{
    static std::vector<Datenbank_klasse*> liste;
    return liste;
}

constexpr const char* kQuelle = "DatBnk";

}  // namespace

std::unique_ptr<AnzeigeVerwaltung> (*Datenbank_klasse::DisplayManagerFabrik)(Datenbank_klasse&) = nullptr;

Datenbank_klasse::Datenbank_klasse()
{
    Offene().push_back(this);
}

Datenbank_klasse::~Datenbank_klasse()
{
    AnzeigeGesperrt = 1;
    if (schreibschutzSteht_)
        MessageDialog_class::TakeBackStanding(kSchreibschutzText, schreibschutzGemeldet_);
    if (AuswahlSpeicher) {
        GFRohdaten_klasse::SpeicherVerwalter().Free(AuswahlSpeicher);
        AuswahlSpeicher = nullptr;
    }
    displayManager_.reset();
    if (leerlaufTimer_) {
        leerlaufTimer_->Stop("_DatenbankIdleTimer");
        leerlaufTimer_.reset();
    }
    Datenbank_klasse::AuswahlFreigeben();
    auto& liste = Offene();
    liste.erase(std::remove(liste.begin(), liste.end(), this), liste.end());
}

const std::vector<Datenbank_klasse*>& Datenbank_klasse::OffeneDatenbanken()
{
    return Offene();
}

Datenbank_klasse* Datenbank_klasse::DatenbankZuFensterSuchen(QWidget* fenster)
{
    for (Datenbank_klasse* datenbank : Offene())
        if (datenbank->EnthaeltFenster(fenster))
            return datenbank;
    return nullptr;
}

// --- Lifecycle ---------------------------------------------------------------------------------

int Datenbank_klasse::Initialisieren()
{
    if (Schreibgeschuetzt) {
        if (!leerlaufTimer_)
            leerlaufTimer_ = std::make_unique<Timer_class>();
        else
            leerlaufTimer_->Stop("_DatenbankIdleTimer");
        leerlaufTimer_->SetHandler(HandlerLink_class(this, &Datenbank_klasse::Leerlauf));
        leerlaufTimer_->Start(kLeerlaufMs, "_DatenbankIdleTimer");
    }
    if (displayManager_ || (testlisteFenster_ && !DisplayManagerFabrik))
        return 1;
    testlisteFenster_ = testliste_;
    if (!testlisteFenster_)
        return 0;
    testlisteFenster_->DatenbankSetzen(this);
    FensterHinzufuegen(testlisteFenster_->Fenster());
    // A program without displays registers no factory: the database then works without them.
    if (!DisplayManagerFabrik)
        return 1;
    displayManager_ = DisplayManagerFabrik(*this);
    if (!displayManager_)
        return 0;
    for (int art = 0; art < 4; ++art)
        if (QWidget* container = displayManager_->Container(art))
            FensterHinzufuegen(container);
    return 1;
}

int Datenbank_klasse::Neu()
{
    Geoeffnet = 1;
    NeueDatenbank = 1;
    return Document_class::Neu();
}

int Datenbank_klasse::Oeffnen(String_class pfad)
{
    Geoeffnet = 1;
    NeueDatenbank = 0;
    SchliessenErlaubt = 1;
    Schreibgeschuetzt = IstSchreibgeschuetzt();
    Datenbankpfad = pfad;
    if (testlisteFenster_)
        testlisteFenster_->Aktualisieren();
    // Opened again writable (the program that wrote it gave it up): a refusal told before is over.
    SchreibschutzPruefen();
    return 1;
}

int Datenbank_klasse::Schliessen()
{
    Geoeffnet = 0;
    SchreibschutzPruefen();
    return 1;
}

void Datenbank_klasse::SchreibschutzMelden(int warnung)
{
    SchreibschutzPruefen();
    const std::string grund = SchreibschutzGrund();
    if (warnung)
        MessageDialog_class::WarningStanding(kSchreibschutzText, grund);
    else
        MessageDialog_class::InformationStanding(kSchreibschutzText, grund);
    schreibschutzGemeldet_ = grund;
    schreibschutzSteht_ = true;
}

void Datenbank_klasse::SchreibschutzPruefen()
{
    if (!schreibschutzSteht_)
        return;
    if (Geoeffnet && IstSchreibgeschuetzt() && SchreibschutzGrund() == schreibschutzGemeldet_)
        return;
    MessageDialog_class::TakeBackStanding(kSchreibschutzText, schreibschutzGemeldet_);
    schreibschutzSteht_ = false;
    schreibschutzGemeldet_.clear();
}

int Datenbank_klasse::Leerlauf(void*)
{
    if (!Schreibgeschuetzt)
        return 1;
    leerlaufTimer_->Stop("_DatenbankIdleTimer");
    // The changes of the program that writes the database come into its list at every tick, also
    // while another window is in front; not under a modal dialog, which may work with the list.
    if (!QApplication::activeModalWidget() || LinkAuswahlLaeuft == 1) {
        // The check may ask or tell in a dialog: a call of the database's window, closed
        // meanwhile, stops here.
        const WindowCall_class aufruf(Rahmen);
        AenderungVonAussenPruefen();
        if (Rahmen && !aufruf.Besteht())
            return 1;
    }
    leerlaufTimer_->Start(kLeerlaufMs, "_DatenbankIdleTimer");
    return 1;
}

int Datenbank_klasse::Sortieren(int sortModus)
{
    Sortierung = sortModus;
    return 0;
}

int Datenbank_klasse::Suchen(const String_class*, int, int, int)
{
    return 0;
}

// --- Windows -----------------------------------------------------------------------------------

void Datenbank_klasse::FensterHinzufuegen(QWidget* fenster)
{
    if (fenster && !EnthaeltFenster(fenster))
        fensterliste_.push_back(fenster);
}

int Datenbank_klasse::EnthaeltFenster(QWidget* fenster) const
{
    return fenster && std::find(fensterliste_.begin(), fensterliste_.end(), fenster) != fensterliste_.end();
}

// --- File dialog -------------------------------------------------------------------------------

void Datenbank_klasse::DatenbankFilterText(int id)
{
    if (id <= 0) {
        filterAnzahl_ = 0;
        for (int i = 0; i < kMaxFilter; ++i) {
            filterMuster_[i].clear();
            filterTexte_[i].clear();
        }
        return;
    }
    if (filterAnzahl_ >= kMaxFilter) {
        FehlerMelden(-1, "DatenbankFilterText", kQuelle, 378);
        return;
    }
    String_class text;
    text.LoadText(id);
    String_class beschreibung;
    String_class endung;
    text.GetToken(3, '\n', beschreibung);
    text.GetToken(4, '\n', endung);
    filterMuster_[filterAnzahl_] = "*" + endung;
    filterTexte_[filterAnzahl_] = beschreibung;
    ++filterAnzahl_;
}

int Datenbank_klasse::DateiNameWaehlen(String_class& name)
{
    const int warOffen = Geoeffnet;
    Geoeffnet = 0;
    String_class leer = name;
    leer.Trim();
    if (leer.empty())
        name = Basispfad;
    for (int i = 0; i < filterAnzahl_; ++i)
        FileDialog_class::AddFilter(filterMuster_[i], filterTexte_[i]);
    FileDialog_class::SetHideReadOnly(1);
    // The save asks about the files it will write, which need not be the name typed here.
    FileDialog_class::SetOverwritePrompt(0);
    // A call of the database's window: a close of it (the practice program's close of the patient,
    // a second start's command line) while the dialog stands waits for the dialog, and the name
    // chosen then is not taken. The dialog belongs to the main window, which outlives it, never to
    // the database's window, which such a close would take down with the dialog inside its loop.
    const WindowCall_class aufruf(Rahmen);
    Application_class* app = Application_class::Instance();
    int ergebnis = 0;
    {
        FileDialog_class dialog(0, "", name, app ? app->MainWindow() : nullptr);
        String_class titel;
        titel.LoadText(61441);
        dialog.setWindowTitle(WindowText("<" + Basispfad.FileNameOfPath() + ">  " + titel));
        if (dialog.DoModal() == FileDialog_class::kOk) {
            name = dialog.GetPathName();
            ergebnis = 1;
        }
    }
    if (Rahmen && !aufruf.Besteht())
        return 0;
    if (ergebnis)
        SchliessenErlaubt = 1;
    Geoeffnet = warOffen;
    return ergebnis;
}

int Datenbank_klasse::SpeichernAbbrechenFragen(int exams, bool abgebrochen)
{
    constexpr int kFehlgeschlagenText = 32803;  // the save failed
    constexpr int kAbgebrochenText = 32808;     // the user cancelled the name
    constexpr int kNochmalText = 32807;         // button: save again
    constexpr int kNamenText = 32809;           // button: choose a name
    constexpr int kAufgebenText = 32805;        // button: delete the database
    platform::MessageBeep(platform::kBeepExclamation);
    String_class frage;
    frage.LoadText(abgebrochen ? kAbgebrochenText : kFehlgeschlagenText);
    frage.Replace("%1", Datenbankpfad, 1, 1);
    frage.Replace("%2", String_class(exams), 1, 1);
    String_class eins;
    String_class zwei;
    eins.LoadText(abgebrochen ? kNamenText : kNochmalText);
    zwei.LoadText(kAufgebenText);
    // A question that nobody can answer (its window went, the session ends) ends as Esc.
    return MessageDialog_class::Choice(2, 0, frage, eins, zwei, "", 0, 0, 0) == MessageDialogBase::kButton2
               ? 1
               : 0;
}

// --- Selection and exams -----------------------------------------------------------------------

void Datenbank_klasse::AuswahlFreigeben()
{
    const int anzahl = Rohdatentabelle.GetCount();
    int freigegeben = 0;
    while (void* block = Rohdatentabelle.GetAnyEntry()) {
        const int32_t schluessel = Rohdatentabelle.CurrentKey;
        Rohdatentabelle.Remove(schluessel);
        GFRohdaten_klasse::SpeicherVerwalter().Free(block);
        ++freigegeben;
    }
    if (freigegeben < anzahl)
        FehlerMelden(-1, "AuswahlFreigeben", kQuelle, 858);
}

int Datenbank_klasse::RohdatenEinfuegen(Table_class*, int, int, int)
{
    return 0;
}

int Datenbank_klasse::RohdatenLaden(Table_class*, uint8_t*)
{
    return 0;
}

int Datenbank_klasse::RecordMarkieren(void*, int)
{
    return 0;
}

int Datenbank_klasse::RecordsLoeschen(Table_class* auswahl, int fragen, int, int, int)
{
    // Take the entries in the selection's order and empty it.
    std::vector<std::pair<int32_t, String_class*>> eintraege;
    Table_class::Pos pos = auswahl->GetStartPosition();
    while (pos) {
        int32_t schluessel = 0;
        void* wert = nullptr;
        auswahl->GetNextAssoc(pos, schluessel, wert);
        String_class* text =
            wert == reinterpret_cast<void*>(intptr_t{-1}) ? nullptr : static_cast<String_class*>(wert);
        eintraege.emplace_back(schluessel, text);
    }
    auswahl->RemoveAll();

    int alleLoeschen = fragen ? 0 : 1;
    bool abgebrochen = false;
    // The questions are a call of the database's window; closed meanwhile, nothing is deleted.
    const WindowCall_class aufruf(Rahmen);
    Application_class* app = Application_class::Instance();
    QWidget* eltern = app && app->MainWindow() ? app->MainWindow()
                                               : (testlisteFenster_ ? testlisteFenster_->Fenster() : nullptr);
    for (auto& [index, text] : eintraege) {
        LoeschenDialog_class dialog(eltern);
        dialog.Text1.LoadText(32804);
        if (!text) {
            dialog.Text2 = "Record " + String_class(static_cast<int>(index));
        } else {
            const std::size_t tab = text->find('\t');
            if (tab == std::string::npos) {
                dialog.Text3 = *text;
            } else {
                dialog.Text2 = String_class(text->substr(0, tab));
                dialog.Text3 = String_class(text->substr(tab + 1));
            }
        }
        delete text;
        text = nullptr;
        if (abgebrochen)
            continue;
        bool loeschen = alleLoeschen != 0;
        if (!alleLoeschen) {
            int antwort = dialog.Ausfuehren();
            if (Rahmen && !aufruf.Besteht())
                antwort = LoeschenDialog_class::kAbbrechen;
            switch (antwort) {
                case LoeschenDialog_class::kJa:
                    loeschen = true;
                    break;
                case LoeschenDialog_class::kJaAlle:
                    loeschen = true;
                    alleLoeschen = 1;
                    break;
                case LoeschenDialog_class::kNein:
                    break;
                default:
                    // Cancel: nothing at all is deleted.
                    abgebrochen = true;
                    auswahl->RemoveAll();
                    continue;
            }
        }
        if (loeschen) {
            void* wert = reinterpret_cast<void*>(intptr_t{-1});
            auswahl->Add(index, wert);
            if (auswahl->KeepOrdered)
                auswahl->InsertOrdered(index, wert);
        }
    }
    return 0;
}
