#pragma once
// The product databases as the main program shows them: each open database document lives in
// an MDI child frame of the main window that holds its test-list window. The frame stands for
// the database towards the application control (the QObject of app/DatabaseServices.h); closing
// the frame closes the database, and the frame owns it. GUI thread only.
#include <QPoint>
#include <cstdint>
#include <memory>

#include "app/DatabaseServices.h"
#include "core/StringClass.h"
#include "database/TestListFrame.h"
#include "shell/ChildFrame.h"

class PopupMenu_klasse;
class TestlisteFenster_klasse;
class VelmorinDatenbank_klasse;
class Datenbank_klasse;
class DisplayManager_klasse;

class DatenbankRahmen_klasse : public ChildFrame_class, public TestlisteRahmen {
public:
    explicit DatenbankRahmen_klasse(std::unique_ptr<Datenbank_klasse> dokument);
    ~DatenbankRahmen_klasse() override;

    // Opens the ".phf" path (empty: a new NONAME database) in a new frame of the main window
    // and shows its test list; null when the database does not open (nothing is left behind).
    static DatenbankRahmen_klasse* Oeffnen(const String_class& path);
    // The same for a database document of another kind (the Octopus 101 database).
    static DatenbankRahmen_klasse* Oeffnen(const String_class& path,
                                           std::unique_ptr<Datenbank_klasse> dokument);

    // The product database of the frame; null for a database of another kind.
    VelmorinDatenbank_klasse* Datenbank() const;
    // The database document of the frame, of whatever kind.
    Datenbank_klasse* Dokument() const { return database_.get(); }
    TestlisteFenster_klasse* Testliste() const { return list_; }

    // Closes the database once, as the frame closes; never refuses.
    int Close() override;
    // MDI activation: the frame's menu becomes the main window's, then the test list sets its
    // states; deactivation only tells the test list.
    void NachVorneHolen() override;
    void Deaktiviert() override;

    // --- What the test list asks of its frame ------------------------------------------------
    QMenu* AktuellesMenu() override;
    void TitelUndIconSetzen(const String_class& titel, int iconId) override;
    void ToolbarZustandAktualisieren() override;
    void ToolbarKnopfSetzen(int commandId, int freigegeben) override;
    void KontextmenuZeigen(QWidget* besitzer, const QPoint& bildschirm) override;
    int ZwischenablageHatUntersuchungen() override;
    String_class LinkDatenbankName() override;
    int IstLinkTestliste() override;
    PopupMenu_klasse* Kontextmenu() const { return popup_.get(); }
    // The flag that asks the displays to be placed anew: set at first and whenever the main
    // window moved by more than 20 pixels since the last check.
    int32_t* ErsetzenPruefen();
    void ErsetzenSetzen() { ersetzen_ = 1; }

private:
    std::unique_ptr<Datenbank_klasse> database_;
    std::unique_ptr<PopupMenu_klasse> popup_;
    TestlisteFenster_klasse* list_ = nullptr;
    bool closed_ = false;
    int32_t ersetzen_ = 1;
    QPoint letztePosition_;
};

// The database services over the frames above.
class DatenbankDienste_klasse : public DatabaseServices_class {
public:
    QObject* DatenbankZuFensterSuchen(QWidget* window) override;
    void DokumentSchliessen(QObject* database) override;
    void AlleDatenbankFensterSchliessen(int flag) override;
    int HatDisplayManager(QObject* database) override;
    int AnzeigeGesperrt(QObject* database) override;
    void DisplaysVerstecken(QObject* database) override;
    void SerieInRichtung(QObject* database, int direction) override;
    int DarfSchliessen() override;
    int AuswahlUebernehmen(QObject* database) override;
    void SerieAnzeigen(QObject* database) override;
    void EinzelAusListe(QObject* database) override;
    int SerieSichtbar(QObject* database) override;
    void SerieKnopfDruecken(QObject* database, int knopfId) override;
    void AnzeigeFuerZellen(QObject* database, int displayId, Table_class& zellen) override;
    void SichtbareAktualisieren(QObject* database, Table_class& zellen) override;
    void SerieCursor(QObject* database, int zelle) override;
    void AuswahlAnzeigen(QObject* database) override;
    void PositionGeaendertSetzen(QObject* database) override;

    // The program's services object.
    static DatenbankDienste_klasse& Programm();
};

// The display manager of a database frame; null when it has none.
DisplayManager_klasse* AnzeigenVon(QObject* database);

// Registers the display managers of the databases and the surroundings of their containers in
// the main window (null: none).
void AnzeigenEinrichten(class MainFrame_class* main);

// True when the ".phf" file opens and holds no exam record and its directory, when there is
// one, opens and holds no entry.
bool DatenbankOhneUntersuchung(const String_class& phf);
