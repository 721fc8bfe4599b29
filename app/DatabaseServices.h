#pragma once
// What the application control needs of the database documents, the test-list windows and the
// display managers. The database work fills it (SetDatabaseServices); without it there is no
// database: every question answers none and every action does nothing.
class QObject;
class QWidget;
class Table_class;

class DatabaseServices_class {
public:
    virtual ~DatabaseServices_class() = default;
    // The database document a window belongs to (null: the main window's active child).
    virtual QObject* DatenbankZuFensterSuchen(QWidget* window) = 0;
    // Closes one database document.
    virtual void DokumentSchliessen(QObject* database) = 0;
    // Closes every database window.
    virtual void AlleDatenbankFensterSchliessen(int flag) = 0;
    // 1 when the database has a display manager.
    virtual int HatDisplayManager(QObject* database) = 0;
    // The database's display-locked flag.
    virtual int AnzeigeGesperrt(QObject* database) = 0;
    // Hides every display of the database, activates its test-list window and rebuilds the
    // selection text.
    virtual void DisplaysVerstecken(QObject* database) = 0;
    // Series display in a direction (0 keeps the stored one): stores and applies it, builds the
    // series selection, shows the series container and restores the test list when no display
    // container is active.
    virtual void SerieInRichtung(QObject* database, int direction) = 0;
    // 1 when every open document may be closed (asked before a restart or the program's end).
    virtual int DarfSchliessen() = 0;

    // --- Displays of a database -------------------------------------------------------------
    // Takes the test list's selection into the display manager; 1 when taken.
    virtual int AuswahlUebernehmen(QObject*) { return 0; }
    // Hides the displays, builds the series selection and shows the series display.
    virtual void SerieAnzeigen(QObject*) {}
    // The single display of the test list's selection.
    virtual void EinzelAusListe(QObject*) {}
    // 1 when the series display is visible.
    virtual int SerieSichtbar(QObject*) { return 0; }
    // Presses a tool-bar button of the series display.
    virtual void SerieKnopfDruecken(QObject*, int) {}
    // Builds and shows the display of an id (single, OD/OS, trend) for a table of raster cells.
    virtual void AnzeigeFuerZellen(QObject*, int, Table_class&) {}
    // Rebuilds the visible single, OD/OS and trend displays for a table of raster cells.
    virtual void SichtbareAktualisieren(QObject*, Table_class&) {}
    // Puts the series display's cursor on a raster cell.
    virtual void SerieCursor(QObject*, int) {}
    // The test list shows its selection (which posts -1011 once the selection is loaded).
    virtual void AuswahlAnzeigen(QObject*) {}
    // The main window moved: the displays are placed anew at the next selection.
    virtual void PositionGeaendertSetzen(QObject*) {}
};

DatabaseServices_class* DatabaseServices();
void SetDatabaseServices(DatabaseServices_class* services);
