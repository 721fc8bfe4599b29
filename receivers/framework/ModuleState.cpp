/*
 * Keeps one state object per loaded library, built on first use, and hands its parts out through
 * free functions. The receive folder goes in and out by value under its own mutex; the counter,
 * the backup notice and the options pointer are reached without a lock.
 */
#include "receivers/framework/ModuleState.h"

namespace {
struct ModulZustand {
    std::recursive_mutex sperre;
    std::atomic<int> workerFehler{0};
    std::mutex verzeichnisSperre;
    String_class empfangsVerzeichnis;
    int importFehlerAnzahl = 0;
    BackupFehlerMeldung backupFehlerGemeldet;
    Optionen_klasse* optionen = nullptr;
};

ModulZustand& Zustand()
{
    static ModulZustand zustand;
    return zustand;
}
}  // namespace

std::recursive_mutex& ModulSperre()
{
    return Zustand().sperre;
}

std::atomic<int>& WorkerFehlerFlag()
{
    return Zustand().workerFehler;
}

String_class EmpfangsVerzeichnis()
{
    std::lock_guard<std::mutex> lock(Zustand().verzeichnisSperre);
    return Zustand().empfangsVerzeichnis;
}

void EmpfangsVerzeichnisSetzen(const String_class& verzeichnis)
{
    std::lock_guard<std::mutex> lock(Zustand().verzeichnisSperre);
    Zustand().empfangsVerzeichnis = verzeichnis;
}

int& ImportFehlerAnzahl()
{
    return Zustand().importFehlerAnzahl;
}

BackupFehlerMeldung& BackupFehlerGemeldet()
{
    return Zustand().backupFehlerGemeldet;
}

Optionen_klasse* ModulOptionen()
{
    return Zustand().optionen;
}

// Only the pointer is replaced: the former options are not deleted here, so ownership stays with
// the caller.
void ModulOptionenSetzen(Optionen_klasse* optionen)
{
    Zustand().optionen = optionen;
}
