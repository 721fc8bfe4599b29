#pragma once
// What the frames and menus need of the application control above them: the application fills
// this interface at start-up (SetShellHooks); without it the frames carry internal events, the
// end-of-program command and the database questions out as nothing and answer "no database".
#include <cstdint>
#include <string>

#include "core/StringClass.h"

class QWidget;
class QObject;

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
};

ShellHooks_class* ShellHooks();
void SetShellHooks(ShellHooks_class* hooks);
