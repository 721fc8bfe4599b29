#pragma once
// The generic database document: what every exam database has whatever its files are. It owns
// the display manager of the database and the raw exams of the loaded selection, knows its
// test-list window, keeps the paths, flags, code page and sort mode, the file-dialog filters,
// and an idle timer that watches a write-protected database for changes made by another
// program. The concrete databases (the product database over a directory and exam file pair)
// override the virtual operations; the defaults here do nothing and answer 0.
//
// The selection block handed to the displays: a memory-manager block of n + 1 pointer-sized
// words, word 0 = n, words 1..n the raw exam blocks of Rohdatentabelle in the table's own order.
//
// Every database is in the program's list of open databases from construction to destruction.
// GUI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Datum.h"
#include "core/Table.h"
#include "core/Velmorin.h"
#include "core/Zeit.h"
#include "database/Document.h"

class QWidget;
class Timer_class;
class TestlisteAnbindung;

// The display manager of one database, as its database sees it. The displays make it through
// the factory the program registers (DisplayManagerFabrik); deleting it closes its containers.
class AnzeigeVerwaltung {
public:
    virtual ~AnzeigeVerwaltung() = default;
    // The four display containers (0 series, 1 single, 2 trend, 3 right/left), null when not made.
    virtual QWidget* Container(int art) = 0;
    // The database is about to free the raw exams of its loaded selection: the displays save
    // their changed marks and let go of every exam of it.
    virtual void AuswahlLoslassen() {}
};

struct DatenbankStatus {
    int32_t Linkmodus = 0;
    int32_t Eintraege = -1;  // directory entries, -1 not yet known
    int32_t Reserve = -1;    // exam records no entry points to, -1 not yet known
    Zeit_klasse Zeit;
    Datum_klasse Datum;
};

class Datenbank_klasse : public Document_class, public VelmorinLink_klasse {
public:
    static constexpr int kMaxFilter = 10;
    static constexpr int kLeerlaufMs = 2000;

    Datenbank_klasse();
    ~Datenbank_klasse() override;

    // --- Operations of every database (defaults) -------------------------------------------
    int Initialisieren() override;
    int Neu() override;
    int Oeffnen(String_class pfad) override;
    int Schliessen() override;
    int DateiNameWaehlen(String_class& name);
    // The question before a new database that holds `exams` exams and has no name of the user's
    // is given up, after its save was cancelled (`abgebrochen`) or failed: what it holds, and that
    // giving it up deletes those exams for good. 1 give up; 0 save again (the default, Esc too).
    int SpeichernAbbrechenFragen(int exams, bool abgebrochen);
    virtual int IstSchreibgeschuetzt() { return 0; }
    virtual int AenderungVonAussenPruefen() { return 0; }
    virtual int EintragAnzahl() { return -1; }
    // True while the database is open but cannot be read now (its files cannot be reached, or
    // their entries cannot be counted): its list, an export or a print of it says so instead of
    // showing it empty.
    virtual bool JetztUnlesbar() { return false; }
    // The idle check of the idle timer (the timer is the sender).
    virtual int Leerlauf(void* timer);
    virtual int Sortieren(int sortModus);
    virtual int Suchen(const String_class* text, int weiter, int mitDialog, int einmal);
    virtual int Reparieren(int) { return 0; }
    virtual int Komprimieren(int, int) { return 0; }
    // The exam records a compress by the user's word removes without asking about them (what the
    // test list's reserve line counts): never an exam that no entry lists, which Repair lists
    // again.
    virtual int KomprimierbarAnzahl() { return Status.Reserve > 0 ? Status.Reserve : 0; }
    virtual int ZeilenPufferLaden(void*) { return 0; }
    virtual int ZeilenHook(void*) { return 0; }
    virtual int ZeilenSelektieren() { return 0; }
    virtual int AuswahlLaden() { return 0; }
    virtual void AuswahlFreigeben();
    virtual int RohdatenEinfuegen(Table_class* exams, int ausImport, int einfuegen, int leise);
    virtual int RohdatenLaden(Table_class* auswahl, uint8_t* puffer);
    // The confirmation loop of a deletion: leaves in `auswahl` (value -1) the entries the user
    // confirmed; its values on entry are String_class lines (or null) that are freed here.
    virtual int RecordsLoeschen(Table_class* auswahl, int fragen, int komprimieren, int warten, int melden);
    virtual int RecordMarkieren(void* rohblock, int markieren);
    virtual int PerimeterAktivieren() { return 0; }
    // Tells that a change of the database was refused because it is write-protected (text 32002,
    // with what SchreibschutzGrund adds): a notice that stands while the user goes on, one for the
    // database, never in front of the window the user types into. Every refusal of that kind goes
    // through here (a source check keeps it so). `warnung`: as a warning, else as an information.
    void SchreibschutzMelden(int warnung);
    // Takes the notice of the refusal back once it no longer says what is true: the database can
    // be written here now, was closed, or another program writes it than the one it names.
    void SchreibschutzPruefen();
    // What the refusal adds to text 32002: why the database is write-protected.
    virtual std::string SchreibschutzGrund() { return std::string(); }

    // --- Windows ----------------------------------------------------------------------------
    void FensterHinzufuegen(QWidget* fenster);
    int EnthaeltFenster(QWidget* fenster) const;
    // The test-list window; set by the host that shows the document, before Initialisieren.
    void TestlisteSetzen(TestlisteAnbindung* testliste) { testliste_ = testliste; }
    TestlisteAnbindung* TestlisteFenster() const { return testlisteFenster_; }
    AnzeigeVerwaltung* DisplayManager() const { return displayManager_.get(); }
    // The factory of display managers the program registers (none: no displays).
    static std::unique_ptr<AnzeigeVerwaltung> (*DisplayManagerFabrik)(Datenbank_klasse& datenbank);

    // --- File dialog filters -----------------------------------------------------------------
    // id > 0 adds the filter of that document-template text; id <= 0 removes every filter.
    void DatenbankFilterText(int id);
    int FilterAnzahl() const { return filterAnzahl_; }
    const String_class& FilterMuster(int i) const { return filterMuster_[i]; }
    const String_class& FilterTexte(int i) const { return filterTexte_[i]; }

    // --- The open databases ----------------------------------------------------------------
    static const std::vector<Datenbank_klasse*>& OffeneDatenbanken();
    // The database that owns the window, or null.
    static Datenbank_klasse* DatenbankZuFensterSuchen(QWidget* fenster);

    Timer_class* LeerlaufTimer() const { return leerlaufTimer_.get(); }

    Table_class Rohdatentabelle;
    intptr_t* AuswahlSpeicher = nullptr;
    DatenbankStatus Status;
    Datum_klasse Aenderungsdatum;
    Zeit_klasse Aenderungszeit;
    String_class Datenbankpfad;
    String_class Basispfad;
    int32_t Schreibgeschuetzt = 0;
    int32_t NeueDatenbank = 0;
    int32_t Geoeffnet = 0;
    int32_t AnzeigeGesperrt = 0;
    int32_t Codepage = 1252;
    int32_t Sortierung = 3;
    int32_t Linkmodus = 0;
    String_class LinkName;
    Datum_klasse LinkGeburtsdatum;
    String_class LinkPatientenID;
    int32_t LinkAuswahlLaeuft = 0;

protected:
    // The test-list window as the host set it; linked by Initialisieren.
    TestlisteAnbindung* testliste_ = nullptr;
    TestlisteAnbindung* testlisteFenster_ = nullptr;

private:
    // The text the refusal's notice added, while it stands.
    std::string schreibschutzGemeldet_;
    bool schreibschutzSteht_ = false;
    std::vector<QWidget*> fensterliste_;
    std::unique_ptr<AnzeigeVerwaltung> displayManager_;
    std::unique_ptr<Timer_class> leerlaufTimer_;
    int filterAnzahl_ = 0;
    String_class filterMuster_[kMaxFilter];
    String_class filterTexte_[kMaxFilter];
};
