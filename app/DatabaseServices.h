#pragma once
// What the application control needs of the database documents, the test-list windows and the
// display managers. The database work fills it (SetDatabaseServices); without it there is no
// database: every question answers none and every action does nothing.
class QObject;
class QWidget;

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
};

DatabaseServices_class* DatabaseServices();
void SetDatabaseServices(DatabaseServices_class* services);
