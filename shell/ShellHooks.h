#pragma once
// What the frames and menus need of the application control above them: the application fills
// this interface at start-up (SetShellHooks); without it the frames carry internal events, the
// end-of-program command and the database questions out as nothing and answer "no database".
#include <cstdint>
#include <string>

#include "core/StringClass.h"

class QWidget;
class QObject;
class EmpfaengerZugang_class;

class ShellHooks_class {
public:
    virtual ~ShellHooks_class() = default;
    // An internal event the main window received (in-process only).
    virtual void InternesEreignis(int code, intptr_t value) = 0;
    // A command that the frame's ordinary routing offers the application; 1 when handled.
    virtual int AnwendungsBefehl(int commandId) = 0;
    // The database document a window belongs to (null: the main window's active child); null
    // when there is none.
    virtual QObject* DatenbankZuFensterSuchen(QWidget* window) = 0;
    // The receiver part of the main window's title; empty when nothing receives.
    virtual std::string EmpfaengerTitel() { return std::string(); }
    // Entry `index` of the recent-file list (with fullPath 0 only the file name); empty when
    // there is none.
    virtual String_class ZuletztGeoeffneteDatei(int, int) const { return String_class(); }
    // Closes every database window (with `ankuendigen` after a notice) / closes and opens each
    // again by its path in the viewing mode now in force.
    virtual void AlleDatenbankFensterSchliessen(int) {}
    virtual void AlleDatenbankFensterWiederOeffnen(int) {}
    // 1 while a practice-software link runs (the script handler has its interface manager).
    virtual int LinkAktiv() { return 0; }
    // The link's patient and client for the main window's title ("<name, first name> *** <client>");
    // empty without a link.
    virtual String_class LinkPatientText() { return String_class(); }
    // Opens a database file as the File Open command does; 1 when it opened.
    virtual int DokumentOeffnen(const String_class&) { return 0; }
    // The receiver module manager; null when there is none.
    virtual EmpfaengerZugang_class* EmpfaengerDienste() { return nullptr; }
};

ShellHooks_class* ShellHooks();
void SetShellHooks(ShellHooks_class* hooks);
