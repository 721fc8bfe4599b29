#pragma once
// What the menu commands and the tool bar take of the main window's active child: the main
// window, the display container or the test-list window in front and the database that goes
// with it. GUI thread only.
class Datenbank_klasse;
class DisplayContainer_klasse;
class MainFrame_class;
class TestlisteFenster_klasse;
class VelmorinDatenbank_klasse;

// The application's main window; null before it exists.
MainFrame_class* HauptRahmen();

// The active child and what it stands for. A database's test list is in front when the active
// child holds the database's test-list window.
struct AktivesFenster {
    DisplayContainer_klasse* container = nullptr;
    Datenbank_klasse* datenbank = nullptr;
    TestlisteFenster_klasse* testliste = nullptr;
    // The database when it is the program's own kind (else null).
    VelmorinDatenbank_klasse* produkt = nullptr;
    bool TestlisteVorne() const { return testliste != nullptr; }

    static AktivesFenster Ermitteln();
};
