#pragma once
// The product databases as the main program shows them: each open database document lives in
// an MDI child frame of the main window that holds its test-list window. The frame stands for
// the database towards the application control (the QObject of app/DatabaseServices.h); closing
// the frame closes the database, and the frame owns it. GUI thread only.
#include <memory>

#include "app/DatabaseServices.h"
#include "core/StringClass.h"
#include "database/TestListFrame.h"
#include "shell/ChildFrame.h"

class PopupMenu_klasse;
class TestlisteFenster_klasse;
class VelmorinDatenbank_klasse;

class DatenbankRahmen_klasse : public ChildFrame_class, public TestlisteRahmen {
public:
    DatenbankRahmen_klasse();
    ~DatenbankRahmen_klasse() override;

    // Opens the ".phf" path (empty: a new NONAME database) in a new frame of the main window
    // and shows its test list; null when the database does not open (nothing is left behind).
    static DatenbankRahmen_klasse* Oeffnen(const String_class& path);

    VelmorinDatenbank_klasse* Datenbank() const { return database_.get(); }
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

private:
    // The context menu's command runs once as a command of the frame's menu object.
    int KontextBefehl(void* popup);

    std::unique_ptr<VelmorinDatenbank_klasse> database_;
    std::unique_ptr<PopupMenu_klasse> popup_;
    TestlisteFenster_klasse* list_ = nullptr;
    bool closed_ = false;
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

    // The program's services object.
    static DatenbankDienste_klasse& Programm();
};

// True when the ".phf" file opens and holds no exam record and its directory, when there is
// one, opens and holds no entry.
bool DatenbankOhneUntersuchung(const String_class& phf);
