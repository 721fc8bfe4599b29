#pragma once
// What the test-list window needs of the frame that hosts it in the main window: the menu in
// use, the frame's title and icon, the main window's tool bar, the context menu, the clipboard
// and the program's practice-software link. The program's database frames fill it
// (app/DatabaseWindows.h) and hand it to their window (TestlisteFenster_klasse::RahmenSetzen);
// a window without a host keeps no menu, title or tool bar. GUI thread only.
#include "core/StringClass.h"

class QMenu;
class QPoint;
class QWidget;

class TestlisteRahmen {
public:
    virtual ~TestlisteRahmen() = default;

    // The menu of the current menu object while it is this frame's own (its actions carry their
    // command ids as data); null otherwise.
    virtual QMenu* AktuellesMenu() = 0;
    // Title text and icon of the frame (icon ids of the language bundle).
    virtual void TitelUndIconSetzen(const String_class& titel, int iconId) = 0;
    // Brings the frame to the front and makes it the active child.
    virtual void NachVorneHolen() = 0;
    // The main window's tool bar refreshes its own states first ...
    virtual void ToolbarZustandAktualisieren() = 0;
    // ... then the test list sets the states of its buttons (1 enabled, 0 greyed).
    virtual void ToolbarKnopfSetzen(int commandId, int freigegeben) = 0;
    // Shows sub-menu 1 of the frame's menu as context menu at the screen point, owned by
    // `besitzer`; the chosen command runs as a command of the frame's menu object.
    virtual void KontextmenuZeigen(QWidget* besitzer, const QPoint& bildschirm) = 0;
    // 1 when the clipboard holds exams in the program's own format.
    virtual int ZwischenablageHatUntersuchungen() = 0;
    // The name of the patient database the practice software linked, empty without a link.
    virtual String_class LinkDatenbankName() = 0;
    // 1 when the practice-software link hands its selection over from this window's database.
    virtual int IstLinkTestliste() = 0;
};
