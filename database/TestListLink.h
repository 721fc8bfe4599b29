#pragma once
// What a database document asks of the test-list window that shows it. The window implements
// it; the database knows the window only through this face, so that the documents work (and are
// tested) with any host of their list.
#include "core/HandlerLink.h"

class QWidget;
class Datenbank_klasse;
class TestlisteListbox_klasse;

class TestlisteAnbindung {
public:
    virtual ~TestlisteAnbindung() = default;

    // The window itself (parent of the database's dialogs), or null.
    virtual QWidget* Fenster() = 0;
    // Gives the window its database.
    virtual void DatenbankSetzen(Datenbank_klasse* datenbank) = 0;
    // Hands the list box the database's four callbacks (line hook, page loader, line
    // selection, selection loading); 0, or the window's failure code.
    virtual int RueckrufeSetzen(const HandlerLink_class& zeilenHook, const HandlerLink_class& pufferLaden,
                                const HandlerLink_class& selektieren,
                                const HandlerLink_class& auswahlLaden) = 0;
    // Reloads counts, lines and captions after a change of the database; 0 when done.
    virtual int Aktualisieren() = 0;
    // Brings the window to the front.
    virtual void NachVorneHolen() = 0;
    // 1 while the window is the main window's active child.
    virtual int IstAktiv() = 0;
    // The list box, or null.
    virtual TestlisteListbox_klasse* Listbox() = 0;
    // Empties the list's selection.
    virtual void SelektionPufferEntleeren() = 0;
    // Scrolls the line into view and makes it current.
    virtual void ZeileSichtbarMachen(int zeile) = 0;
    // Toggles the selection of a line.
    virtual void ZeileAuswaehlen(int zeile) = 0;
    // Draws the list again at once.
    virtual void SofortNeuZeichnen() = 0;
    // A page of lines could not be loaded.
    virtual void LadefehlerSetzen() = 0;
    // New exams arrived from the import.
    virtual void NeueUntersuchungenMelden() = 0;
    // The status texts, the menu state and the column captions follow the database.
    virtual void StatusAktualisieren() = 0;
    // The import filed `anzahl` exams: a short notice over the main window (flag: the shorter
    // form). A host without a notice shows nothing.
    virtual void ImportMeldungZeigen(int /*anzahl*/, int /*flag*/) {}
    // The database only lists and copies: the show and search buttons go, the frame shows the
    // icon given.
    virtual void NurKopierenZeigen(int /*iconId*/) {}
};
