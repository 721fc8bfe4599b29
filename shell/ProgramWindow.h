#pragma once
// The program's main window: the one MainFrame_class of the program. It paints the grey client
// background with the notice that no database is open, composes the title, keeps the enable
// states of the tool-bar buttons and of three menu items, asks before the cancel command ends
// the program, and saves and restores its placement ("WP" of section "MainFrame", a 44-byte
// window-placement record). GUI thread only.
#include <QSize>
#include <cstdint>
#include <string>

#include "shell/MainFrame.h"
#include "ui/CommonWindow.h"

// Program-wide state the window reads (the application control owns and sets it).
struct ProgrammZustand {
    int NurLesenModus = 0;
    String_class Linkmodus;
    String_class Standarddatenbank;
};
ProgrammZustand& Zustand();

// The 44-byte window-placement record.
struct FensterPlatzierung {
    uint32_t laenge = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 1;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t links = 0, oben = 0, rechts = 0, unten = 0;

    std::string Bytes() const;
    // False for a value of another length.
    static bool AusBytes(const std::string& bytes, FensterPlatzierung& placement);
};

class ProgrammFenster_klasse : public MainFrame_class, public CommonWindow_class {
public:
    ProgrammFenster_klasse();
    ~ProgrammFenster_klasse() override;

    // The show command the start-up uses without a placement on the command line: the saved
    // one (a saved minimised state becomes normal), 1 without a saved placement.
    static int ErsterShowBefehl();
    // The profile key and value name of the saved placement.
    static const char* PlatzierungsSchluessel();

    // The application's main window when it is this kind; else null.
    static ProgrammFenster_klasse* Hauptfenster();
    // Sets the state of one tool-bar button of the main window; nothing without one.
    static void TasteSetzen(int id, int zustand);
    // The program-wide viewing mode (the window's flag and the databases' read-only mode).
    static void AnsichtsmodusSetzen(int an);

    ToolBar_class* Toolbar() const { return Werkzeugleiste(); }
    void ToolbarInitialisieren();
    void MenueZustandAktualisieren();
    void ToolbarZustandAktualisieren();
    void UpdateToolbar();
    // The tool bar's own buttons: the perimeter buttons (device help and sample exams), the
    // agent, link-mode, viewing-mode, start-exam and waiting-exams buttons. Always 0.
    int ToolbarKlick(void* toolbar);
    // What a perimeter button shows for a device type: its help page (0 for none) and sample
    // file (empty for none).
    static int GeraeteHilfeSeite(int deviceType);
    static const char* Beispieldatei(int deviceType);
    void AnzeigeButtonsFreigeben(int flag);
    int PositionGeaendert();
    QSize NutzflaecheErmitteln() const;
    // Makes room for the help window: the window goes to the left edge at its size below and
    // the help system places its window beside it.
    void NebenHilfeAnordnen();
    // That placement on a desktop of width W and height H: at least 1000 x 750 (not wider than
    // W - 2), 40 pixels above the bottom, not above the top.
    static QRect NebenHilfeRechteck(int desktopWidth, int desktopHeight);
    virtual void TitelAktualisieren();
    // The receivers' part of the title as the last TitelAktualisieren showed it.
    const std::string& GezeigteEmpfaenger() const { return gezeigteEmpfaenger_; }
    int16_t Platzhalter() { return 0; }

    void ClientHintergrundZeichnen(const QRect& rect) override;
    void BedienungAktualisieren() override;
    void AbbruchBefehl() override;
    int VorSchliessen() override;

    // The text the client area shows without a database, in the language in use.
    static const char* KeineDatenbankText();

private:
    std::string gezeigteEmpfaenger_;
    QSize lastUsable_;
};
