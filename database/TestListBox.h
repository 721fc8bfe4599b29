#pragma once
// The list of a database's exams in its test-list window: one row per directory entry, in the
// order of the directory. The box never holds the whole list: it keeps the line texts of at
// most three pages (a page is one screen of rows) and moves that window along as the user
// scrolls, loading one page at a time through the database's page loader. It keeps its own
// selection of line numbers, draws each line as tab-separated fields at tab stops computed
// from the column definitions of the language texts 201..207 ("<N/sample>": N times the width
// of the sample), and takes keys, clicks and the wheel.
//
// Rows: the font is Liberation Sans (metric twin of Arial) at 16 pixels; a row is 11/10 of its
// text height. Scroll positions run from 0 to 10000 whatever the number of lines. GUI thread.
#include "core/HandlerLink.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "database/ListboxControl.h"
#include "formats/PhdList.h"

class QScrollBar;
class TestlisteFenster_klasse;

class TestlisteListe_klasse : public ListboxControl_class, public TestlisteListbox_klasse {
public:
    explicit TestlisteListe_klasse(QWidget* parent = nullptr);
    ~TestlisteListe_klasse() override;

    // Binds the box to its window and the database's delegates and rebuilds it. 0; -1 no
    // window, -2 no page loader, -3 no line selector.
    int Initialisieren(TestlisteFenster_klasse* fenster, QScrollBar* leiste, const HandlerLink_class& hook,
                       const HandlerLink_class& laden, const HandlerLink_class& selektieren,
                       const HandlerLink_class& auswahlLaden);
    // Rebuilds the whole box from the database (after open, sort, insert, a change from outside).
    int Aufbauen();
    // Loads up to three pages from `seite` on; the number of pages loaded.
    int PufferSeitenLaden(int seite);
    // Moves the buffer by one page when `zeile` leaves the middle page; 1 when it moved.
    int PufferVerschieben(int richtung, int zeile);
    int SeitenPufferEntleeren();
    int SelektionPufferEntleeren();
    void TabulatorStopsErmitteln();

    // --- The directory's face (formats/PhdList.h) --------------------------------------------
    Table_class& ZeilenPuffer() override { return puffer_; }
    ::ZeilenInfo& ZeilenInfo() override { return info_; }
    int& PufferSeite() override { return ladeSeite_; }
    Table_class& Auswahl() override { return auswahl_; }
    String_class AktuellerEintrag(int& zeile) override;
    int Selektieren(int zeile, int aktuelleEntfernen, int hinzufuegen) override;

    // --- Selection -------------------------------------------------------------------------------
    int ZeileUmschalten(int zeile);
    void BereichSelektieren(int a, int b);
    void AlleSelektieren();
    int ZeileSichtbarMachen(int zeile);
    // Selects the line and the lines that belong with it (the line selector); `zeile` then holds
    // the selector's result.
    void ZeileAuswaehlen(int& zeile);
    void AuswahlAnzeigen();
    void AuswahlAktualisieren();

    // --- Scrolling --------------------------------------------------------------------------
    int ZeileAbwaerts();
    int ZeileAufwaerts();
    int SeiteAbwaerts();
    int SeiteAufwaerts();
    int BildlaufPosition(int position);
    void BildlaufleisteAktualisieren();
    void SichtbarenBereichSetzen(int hoehe);

    // --- Input (the records of the list control) ---------------------------------------------
    void MausKlick(const ListenMausEreignis& ereignis) override;
    void MausRad(const ListenMausEreignis& ereignis) override;
    void TasteGedrueckt(const ListenTastenEreignis& ereignis) override;
    // Left (1) or right (2) button at y with the number of clicks and the modifier keys.
    void MausKlick(int knopf, int y, int klicks, Qt::KeyboardModifiers tasten);
    void MausRad(int delta);
    // 1 when the key was handled.
    int TasteGedrueckt(int taste, Qt::KeyboardModifiers tasten);
    // Key handler of the window's buttons: Page Up/Down, Up and Down go to the list, which then
    // takes the focus; other keys are ignored.
    int TasteWeiterleiten(void* knopf);

    int Zeilenhoehe() const { return zeilenhoehe_; }
    int ZeilenProSeite() const { return info_.ZeilenProSeite; }
    void ZeilenProSeiteSetzen(int zeilen) { info_.ZeilenProSeite = zeilen; }
    int AktuelleZeile() const { return aktuell_; }
    int SeitenAnzahl() const { return seitenAnzahl_; }
    int MittlereSeite() const { return mittlereSeite_; }
    int TabulatorStop(int k) const { return tabs_[k]; }
    // Number of page loads since the box was made (each call of the page loader).
    int Ladevorgaenge() const { return ladevorgaenge_; }
    // The text a list without rows shows: that the database holds no exam, or, for one that cannot
    // be read now, that it cannot be read.
    String_class LeerText() const;

    void Paint(const QRect& update) override;
    void GroesseGeaendert() override;

protected:
    void keyPressEvent(QKeyEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void mouseDoubleClickEvent(QMouseEvent* ereignis) override;

private:
    void ZeileNeuZeichnen(int zeile);
    int Sichtbar() const { return info_.LetzteSichtbare - info_.ErsteSichtbare + 1; }
    bool Aenderung();
    void FensterMelden();
    int Laden();

    TestlisteFenster_klasse* fenster_ = nullptr;
    QScrollBar* leiste_ = nullptr;
    int zeilenhoehe_ = 18;
    int tabs_[9] = {};
    ::ZeilenInfo info_;
    int aktuell_ = -1;
    String_class aktuellerText_;
    Table_class auswahl_;
    Table_class puffer_;
    int seitenAnzahl_ = 0;
    int mittlereSeite_ = 0;
    int ladeSeite_ = 0;
    int ladevorgaenge_ = 0;
    bool gebaut_ = false;
    bool behandelt_ = false;
    HandlerLink_class hook_;
    HandlerLink_class laden_;
    HandlerLink_class selektieren_;
    HandlerLink_class auswahlLaden_;
};
