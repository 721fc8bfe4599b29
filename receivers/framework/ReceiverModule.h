#pragma once
// The application object of a receiver plug-in.
//
// A receiver plug-in (Kalvenor for Octopus perimeters, Brisault for HFA, Semtiva for PDIF and
// DICOM files) is a shared library that a host program loads at run time. It exports three
// functions on 32-bit integers (InitSpecialInstance, ExitSpecialInstance, Reset) through which
// the host creates, opens and destroys receiver controls, one per configured interface. A
// handle given to the host is an index into the module's control table, never an address; 0
// means no control.
//
// Each build derives its application object from this class and makes its own controls
// (NeuesControl). The one application object of a library is built on the first call of an
// export (the host's Qt application exists by then) and destroyed when the library is unloaded.
// It owns the options, the memory manager, the control table and the 3000 ms polling timer whose
// tick lets the device of one control (the first the table yields) look for device files.
//
// Everything here runs on the host's GUI thread except the polls: each tick of the timer starts
// the poll on a thread of the module's own, so that a shared folder that does not answer holds up
// the poll, never the host's window; a tick that finds the last poll still under way starts none.
// The host's calls that change the controls (and the module's exit) wait for a poll under way
// first, and no poll starts while one of them runs. The polls of all plug-ins of a process take
// turns with each other and with the main program's import pass (platform::ReceivingTurns): they
// write the same polling stamp and look at the same folders, as they did one after the other on
// the window's thread. A pass left waiting has the next turn, and a poll waiting for its turn gives
// way to the host's change. The controls' workers touch neither the table nor the timer.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "platform/ReceivingTurns.h"

class MemoryManager_klasse;
class Optionen_klasse;
class ReceiverControl_class;
class ResourceManager_klasse;
class HilfeSystem_klasse;
class Table_class;
class Timer_class;

class ReceiverModul_class : public VelmorinLink_klasse {
public:
    static constexpr int kAbfrageIntervallMs = 3000;

    // `speicherName`: instance name of the module's memory manager; `timerName`: label of the
    // polling timer.
    ReceiverModul_class(const char* speicherName, const char* timerName);
    // ExitInstance, when InitInstance has run.
    ~ReceiverModul_class() override;
    ReceiverModul_class(const ReceiverModul_class&) = delete;
    ReceiverModul_class& operator=(const ReceiverModul_class&) = delete;

    // Creates the module's objects and starts the polling timer; 1 when the memory manager and
    // the control table exist (the module can serve the host), else 0.
    int InitInstance();
    // Frees the module's objects: the timer stops, every control left is destroyed (its worker
    // ends), and nothing the event loop still holds refers to the module afterwards. Returns 1.
    int ExitInstance();
    int Bereit() const { return bereit_; }

    // --- The bodies of the exports -------------------------------------------------------------
    // A new control for `port` (1 to 4 a COM port, 0 a file interface), started; its handle, or
    // 0 when it could not be created.
    int32_t ControlAnlegen(int32_t port);
    // Destroys the control of the handle (its worker has ended when this returns); 1 when the
    // handle was a control of this module, else 0.
    int32_t ControlLoeschen(int32_t handle);
    // Opens the control's line and lets its worker run: 0 for an unknown handle, else the
    // control's SchnittstelleOeffnen (1 ready, 0 failed).
    int32_t ControlOeffnen(int32_t handle, int32_t berichtZeigen);

    // A poll now, on the calling thread (after a poll under way ended): the start-up clean-up of
    // the first control's device once per load, then its poll; re-arms the timer unless the poll
    // asks to stop. Returns the re-arm decision.
    virtual int TimerAbgelaufen(void* sender);
    // The timer's tick: starts a poll on the module's poll thread unless one is under way or the
    // host is changing the controls; stops the timer once a poll asked to stop.
    int Tick(void* sender);
    // Waits until a poll under way has ended (GUI thread).
    void AbfrageAbwarten();
    // 1 while a poll runs on the poll thread.
    int AbfrageLaeuft() const { return abfrageLaeuft_ ? 1 : 0; }

    // The control of a handle, or null.
    ReceiverControl_class* Control(int32_t handle);
    int ControlAnzahl() const;
    // 1 while the polling timer runs.
    int TimerAktiv() const;
    // The module's help system (its help file set for the user-interface language), or null.
    const HilfeSystem_klasse* Hilfe() const { return hilfe_.get(); }

protected:
    // The clean-up of the receive and log folders, at the first poll and a while after each
    // look: the stale temporary files of exam files, the polling stamp and the device file
    // copies that killed writers left.
    void ResteEntfernen();
    // A new control of the build, or null when it cannot be made.
    virtual std::unique_ptr<ReceiverControl_class> NeuesControl() = 0;

private:
    int32_t FreierHandle();
    // One poll (the body of TimerAbgelaufen); the decision to go on polling.
    int Abfrage();
    // Held by the host's calls that change the controls: no poll starts meanwhile.
    class Aenderung {
    public:
        explicit Aenderung(ReceiverModul_class& modul);
        ~Aenderung();
        Aenderung(const Aenderung&) = delete;
        Aenderung& operator=(const Aenderung&) = delete;

    private:
        ReceiverModul_class& modul_;
    };

    const char* speicherName_;
    const char* timerName_;
    int bereit_ = 0;
    int initialisiert_ = 0;
    int ersterTick_ = 1;
    int64_t naechsteReste_ = 0;  // the next look for what writers left (platform::MonotonicMilliseconds)
    int32_t letzterHandle_ = 0;
    std::unique_ptr<ResourceManager_klasse> ressourcen_;
    std::unique_ptr<Optionen_klasse> optionen_;
    std::unique_ptr<HilfeSystem_klasse> hilfe_;
    std::unique_ptr<MemoryManager_klasse> speicher_;
    std::unique_ptr<Table_class> controls_;
    std::unique_ptr<Timer_class> timer_;
    std::thread abfrage_;
    std::atomic<bool> abfrageLaeuft_{false};
    std::atomic<bool> weiterAbfragen_{true};
    std::atomic<int> aenderungen_{0};
    platform::ReceivingTurns* reihen_ = nullptr;  // the process's turns of the polls and the import pass
};
