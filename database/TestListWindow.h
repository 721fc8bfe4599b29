#pragma once
// The test-list window of a database: the sort buttons over the columns, the list of exams
// (database/TestListBox.h) with its scroll bar, the counts and notices below it, and the show,
// search and help buttons. It is the database's view of its window (TestlisteAnbindung). The
// main frame hosts it in an MDI child frame, which it reaches through TestlisteRahmen
// (database/TestListFrame.h): the frame's title and icon, the menu rules while the frame is
// the active child, the tool bar and the context menu. Without a host any top-level window can
// show it; it then keeps no menu, title or tool bar.
//
// Sort buttons: 4021 patient, 4022 birth date, 4024 exam date (ascending and descending in
// turn), 4026 instrument; the button of the current sort mode is marked in upper case, with
// " >>>" after its caption, or "<<< " before it when the dates run newest first.
//
// Menu rules while the window is active (commands by id, enabled or greyed on the current
// menu; the sort commands carry the radio mark of the sort mode):
//   57601 open, 40022 export                  always
//   57600 new, 57604 save as                  not in viewing mode
//   57607 print                               never
//   40035                                     no practice-software link
//   40020                                     a link, not in viewing mode
//   32831 select all                          a current line, entries
//   32830, 32829 (32838, 32852 product only)  a current line, entries, the database offers 32830
//   57634 copy                                a selection, not in viewing mode
//   57635 cut, 32827                          a selection, product, writable, a current line,
//                                             the database offers 57635
//   57637 paste                               exams on the clipboard, writable
//   32813..32817 sort                         the database offers 32813, writable
//   32818 repair, 32819 compress              product, writable
//   32821 delete double exams                 as 32818, with entries
// "writable" is: not in viewing mode and the database not write-protected.
#include <QWidget>
#include <memory>

#include "database/TestListLink.h"

class Button_class;
class MessageBox_class;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollBar;
class Table_class;
class TestlisteListe_klasse;
class TestlisteRahmen;

class TestlisteFenster_klasse : public QWidget, public TestlisteAnbindung {
public:
    explicit TestlisteFenster_klasse(QWidget* parent = nullptr);
    ~TestlisteFenster_klasse() override;

    Datenbank_klasse* Datenbank() const { return datenbank_; }
    TestlisteListe_klasse* Liste() const { return liste_; }
    QPushButton* SortKnopf(int id) const;
    // The show (4005), search (4007) and help (57670) buttons.
    Button_class* Knopf(int id) const;
    QLabel* Feld(int id) const;

    // The frame that hosts the window (not owned); null for none.
    void RahmenSetzen(TestlisteRahmen* rahmen) { rahmen_ = rahmen; }
    TestlisteRahmen* Rahmen() const { return rahmen_; }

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
    // The notice of the import over the main window for 3 seconds: the count (when above 0)
    // and two blanks before text 40125 (flag 0) or 40127 (flag set).
    void ImportMeldungZeigen(int anzahl, int flag) override;
    void NurKopierenZeigen(int iconId) override;
    MessageBox_class* ImportMeldung() const { return importMeldung_.get(); }

    // --- The frame's activation ---------------------------------------------------------------
    // The frame became the active child: menu and tool bar follow this window.
    void Aktiviert();
    void Deaktiviert() { aktiv_ = 0; }
    // The first paint of the window: the notices of a write-protected database.
    void ErstesAnzeigen();

    // --- Refreshes ----------------------------------------------------------------------------
    void TitelAktualisieren();
    void MenuAktualisieren();
    void SpaltenKoepfeAktualisieren();
    void MenuUndKoepfeAktualisieren();
    // The counts of entries and selected lines, and the notices of load errors and reserve.
    void StatusAnzeigen(Table_class* auswahl);
    // The count box and the notice give way to the buttons when the window is too narrow for
    // them; the notice comes back only while one is shown.
    void LayoutAnpassen();

    // --- Input --------------------------------------------------------------------------------
    // A letter or digit typed in the list: in a product database sorted by patient, jumps to
    // the first line that starts with it.
    void TasteVerarbeiten(int taste);
    void SortButtonHandler(int id);
    int AnzeigenKnopfHandler(void* knopf);
    int SuchenKnopfHandler(void* knopf);
    int HilfeKnopfHandler(void* knopf);
    // The context menu at the screen point (right click in the list).
    void KontextmenuZeigen(const QPoint& bildschirm);

    int Zeilenfehler = 0;
    int NeueUntersuchungen = 0;

    // Help context ids: the window's (given to its frame) and the form's.
    static constexpr int kHilfeKontextFenster = 2;
    static constexpr int kHilfeKontextForm = 131222;

protected:
    // Every event of the window runs as a call of it (ui/WindowCall.h).
    bool event(QEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    // Clicks on the form outside the list: the form takes the focus; a double click and the
    // release of the right button bring the menu and the column heads up to date.
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;

private:
    // Captions and tool tips from the language texts in use.
    void TexteSetzen();
    // Each header button stands over its column: from its tab stop to the next one.
    void KoepfeAusrichten();
    // The current line's text read as a number: 0 when it does not start with one.
    int AktuelleZahl();

    Datenbank_klasse* datenbank_ = nullptr;
    TestlisteRahmen* rahmen_ = nullptr;
    TestlisteListe_klasse* liste_ = nullptr;
    QScrollBar* leiste_ = nullptr;
    QPushButton* knoepfe_[6] = {};
    QHBoxLayout* kopf_ = nullptr;
    Button_class* anzeigen_ = nullptr;
    Button_class* suchen_ = nullptr;
    Button_class* hilfe_ = nullptr;
    QGroupBox* gruppe_ = nullptr;
    QLabel* anzahl_ = nullptr;
    QLabel* gewaehlt_ = nullptr;
    QLabel* hinweisBild_ = nullptr;
    QLabel* hinweis_ = nullptr;
    std::unique_ptr<MessageBox_class> importMeldung_;
    HandlerLink_class auswahlLaden_;
    int aktiv_ = 0;
    int angezeigt_ = 0;
    int hinweisGezeigt_ = 0;
    int iconNurKopieren_ = 0;
};
