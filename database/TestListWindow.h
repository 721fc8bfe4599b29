#pragma once
// The test-list window of a database: the sort buttons over the columns, the list of exams
// (database/TestListBox.h) with its scroll bar, and the counts and notices below it. It is the
// database's view of its window (TestlisteAnbindung). The main frame hosts it as a child window;
// until then any top-level window can.
//
// Sort buttons: 4021 patient, 4022 birth date, 4024 exam date (ascending and descending in
// turn), 4026 instrument; the button of the current sort mode is marked in upper case, with
// " >>>" after its caption, or "<<< " before it when the dates run newest first.
#include <QWidget>

#include "database/TestListLink.h"

class QLabel;
class QPushButton;
class QScrollBar;
class Table_class;
class TestlisteListe_klasse;

class TestlisteFenster_klasse : public QWidget, public TestlisteAnbindung {
public:
    explicit TestlisteFenster_klasse(QWidget* parent = nullptr);
    ~TestlisteFenster_klasse() override;

    Datenbank_klasse* Datenbank() const { return datenbank_; }
    TestlisteListe_klasse* Liste() const { return liste_; }
    QPushButton* SortKnopf(int id) const;
    QLabel* Feld(int id) const;

    // --- What the list and the database ask ---------------------------------------------------
    QWidget* Fenster() override { return this; }
    void DatenbankSetzen(Datenbank_klasse* datenbank) override { datenbank_ = datenbank; }
    int RueckrufeSetzen(const HandlerLink_class& zeilenHook, const HandlerLink_class& pufferLaden,
                        const HandlerLink_class& selektieren, const HandlerLink_class& auswahlLaden) override;
    int Aktualisieren() override;
    void NachVorneHolen() override;
    int IstAktiv() override;
    TestlisteListbox_klasse* Listbox() override;
    void SelektionPufferEntleeren() override;
    void ZeileSichtbarMachen(int zeile) override;
    void ZeileAuswaehlen(int zeile) override;
    void SofortNeuZeichnen() override;
    void LadefehlerSetzen() override { Zeilenfehler = 1; }
    void NeueUntersuchungenMelden() override { ++NeueUntersuchungen; }
    void StatusAktualisieren() override;

    void SpaltenKoepfeAktualisieren();
    // The counts of entries and selected lines, and the notices of load errors and reserve.
    void StatusAnzeigen(Table_class* auswahl);
    // A letter or digit typed in the list: jumps to the next line that starts with it.
    void TasteVerarbeiten(int taste);
    void SortButtonHandler(int id);

    int Zeilenfehler = 0;
    int NeueUntersuchungen = 0;

private:
    Datenbank_klasse* datenbank_ = nullptr;
    TestlisteListe_klasse* liste_ = nullptr;
    QScrollBar* leiste_ = nullptr;
    QPushButton* knoepfe_[6] = {};
    QLabel* anzahl_ = nullptr;
    QLabel* gewaehlt_ = nullptr;
    QLabel* hinweis_ = nullptr;
};
