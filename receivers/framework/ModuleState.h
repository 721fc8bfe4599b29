#pragma once
// State that everything of one loaded receiver plug-in shares: one set per loaded library
// (each plug-in links its own copy of this code and keeps it to itself).
//
// The application object (ReceiverModule.h) creates the options and hands them in here; the
// receiver controls set the receive folder; the workers and the GUI thread share the module
// lock and the worker failure flag; the device objects' file pick-up counts failed imports.
//
// Threads: the receive folder, the lock and the failure flag may be used from any thread;
// everything else belongs to the host's GUI thread. A worker's notices for the user go to the
// GUI thread through platform::PostToGuiThread and are never waited for.
#include <atomic>
#include <mutex>
#include <string>

#include "core/StringClass.h"

class Optionen_klasse;

// The lock shared by all receiver controls of the module.
std::recursive_mutex& ModulSperre();

// Set by a worker thread that ended through an exception.
std::atomic<int>& WorkerFehlerFlag();

// The folder into which received files are written and from which device files are imported
// (ends with '/'; empty until a receiver control has set it).
String_class EmpfangsVerzeichnis();
void EmpfangsVerzeichnisSetzen(const String_class& verzeichnis);

// Device files whose conversion failed since the last error-report prompt.
int& ImportFehlerAnzahl();

// The notice of a failed backup copy of a device file that was told and may still stand (its text
// id and extra text; an empty text when none was told since a copy was written): taken down once
// a copy is written there again.
struct BackupFehlerMeldung {
    int textId = 0;
    std::string text;
};
BackupFehlerMeldung& BackupFehlerGemeldet();

// The module's options; null while the application object has none.
Optionen_klasse* ModulOptionen();
void ModulOptionenSetzen(Optionen_klasse* optionen);
