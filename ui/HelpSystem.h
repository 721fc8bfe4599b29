#pragma once
// The program's help: one help file per language, opened by topic number in the program's help
// window (ui/HelpWindow.h, our own pages in place of the compiled HTML Help files).
//
// HelpSystem_class chooses the help file by language, turns resource symbol names into topic
// numbers, closes help when the same request comes twice in a row, and places the help window
// beside the program's window through a small placement file that a window writes before it
// asks for help. HilfeSystem_klasse adds the current topic that windows set, and is the object
// the rest of the program calls. The application makes one at start-up (CreateObject), sets
// its help file and deletes it at shutdown.
//
// Files:
// - "HelpDim.dat" in the user's "HTML Help/" folder of the configuration folder: one line "/TOP:t /LEFT:l
// /BOTTOM:b /RIGHT:r" (screen
//   pixels), written by PrepareHelpWindow, read and deleted by the next help request;
// - "HelpOverlapping.dat" beside it: "YES" when the prepared help window had to
//   overlap the program's window, missing otherwise;
// - "hh.dat", the help viewer's saved state, in the user's "HTML Help/" folder of the
//   configuration folder (platform::ConfigFolder): reset from "HH-MASTER.dat" of the
//   application folder before each placement, deleted by DeleteHelpState.
// Failures of these file operations are ignored. GUI thread only.
#include <QPointer>
#include <cstdint>

#include "core/StringClass.h"
#include "core/Utilities.h"
#include "core/Velmorin.h"

class Application_class;
class QWidget;

class HelpSystem_class {
public:
    // Requests (the HTML Help command numbers).
    static constexpr int kDisplayIndex = 2;
    static constexpr int kHelpContext = 15;
    static constexpr int kCloseAll = 18;
    // The topic of a context request without a number (the main window's).
    static constexpr int kDefaultTopic = 131200;
    // The topic opened, followed by the index, when a topic cannot be shown.
    static constexpr int kFallbackTopic = 0x10000 + 40004;

    // The last request given to the help window, for the toggle (the process's: the same request
    // twice in a row closes help, whichever object asked).
    struct Request {
        int command = 0;
        int data = 0;
    };
    static Request LastRequest;

    // Where the help window goes: its four edges in screen pixels, and whether it overlaps the
    // program's window.
    struct Placement {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        int overlapping = 0;
    };

    HelpSystem_class();
    virtual ~HelpSystem_class();
    HelpSystem_class(const HelpSystem_class&) = delete;
    HelpSystem_class& operator=(const HelpSystem_class&) = delete;

    // Help file = folder (the application folder when empty; a '/' is added when missing) +
    // "V_GERMAN" for a language id whose low byte is 7, else "V_ENGLIS", + ".CHM"; language id
    // 0 stands for the system's language. The application's help file path (when an application
    // is given) becomes this name.
    void SetHelpFile(Application_class* application, const String_class& folder, int languageId);
    const String_class& HelpFile() const { return helpFile_; }

    // Topic number from a resource symbol's prefix (letter case ignored): "IDX_" number,
    // "ID_" number + 0x10000, "IDD_" and "IDR_" number + 0x20000, "IDP_" number + 0x30000,
    // "IDC_" number + 0x50000, anything else 0.
    static int HelpIdFromName(const String_class& name, int number);

    // The one road to the help window. A context request without a number asks for
    // kDefaultTopic. The same command and data twice in a row (force 0) closes help instead,
    // and the next request counts as new. Other than for closing, a placement file is consumed:
    // the window goes to its rectangle (a width or height below 100 becomes 300 or 400). A topic
    // that cannot be shown opens kFallbackTopic and then the index.
    void CallHtmlHelp(const String_class& helpFile, int command, int data, int force);
    // Context request for the number on this object's help file (force 0).
    void ShowContext(int number);
    // Context request for HelpIdFromName(name, number) on this object's help file.
    void ShowByName(const String_class& name, int number, int force);
    // Closes help.
    void CloseAll();

    // Resets "hh.dat", then writes the placement file for a help window beside the program's
    // window `programm` (with `desktop` set: beside the whole desktop) and the overlap marker.
    void PrepareHelpWindow(const Rechteck_klasse& programm, int desktop);
    // Deletes "hh.dat".
    void DeleteHelpState();

    // The placement of PrepareHelpWindow on a desktop of the given size.
    static Placement HelpPlacement(const Rechteck_klasse& programm, int desktopWidth, int desktopHeight,
                                   int desktop);
    // The line of the placement file for a placement.
    static String_class PlacementLine(const Placement& placement);

    const String_class& PlacementFile() const { return placementFile_; }
    const String_class& OverlapFile() const { return overlapFile_; }
    // Full path of "hh.dat" and of "HH-MASTER.dat".
    static String_class HelpStateFile();
    static String_class HelpStateMasterFile();

protected:
    // The help window while a request places it; null outside CallHtmlHelp.
    QPointer<QWidget> helpWindow_;

private:
    String_class helpFile_;
    String_class placementFile_;
    String_class overlapFile_;
};

class HilfeSystem_klasse : public HelpSystem_class, public VelmorinLink_klasse {
public:
    HilfeSystem_klasse();
    ~HilfeSystem_klasse() override;

    // Creation by the application at start-up.
    static HilfeSystem_klasse* CreateObject();

    // A name with text becomes the current topic name, a number other than 0 the current topic
    // number; nothing is shown.
    void ThemaSetzen(const String_class& name, int number);
    // ThemaSetzen, then ShowByName with the current topic; the topic is cleared afterwards.
    void HilfeAnzeigen(const String_class& name, int number, int force);
    void HilfeFensterVorbereiten(const Rechteck_klasse& programm, int desktop);
    void HilfeZustandLoeschen();
    // 1 while "HelpOverlapping.dat" exists.
    int HilfeUeberlappt() const;
    // Raises the help window while this object holds it (only during a request).
    void HilfeNachVorne();
    void HilfeSchliessen();

    int ThemaNummer() const { return themaNummer_; }
    const String_class& ThemaName() const { return themaName_; }

private:
    int32_t themaNummer_ = 0;
    String_class themaName_;
};
