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
// Everything here runs on the host's GUI thread; only the controls' workers run elsewhere, and
// they touch neither the table nor the timer.
#include <cstdint>
#include <memory>

#include "core/StringClass.h"
#include "core/Velmorin.h"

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

    // The polling tick: the start-up clean-up of the first control's device once per load,
    // then its poll; re-arms the timer unless the poll asks to stop. Returns the re-arm decision.
    virtual int TimerAbgelaufen(void* sender);

    // The control of a handle, or null.
    ReceiverControl_class* Control(int32_t handle);
    int ControlAnzahl() const;
    // 1 while the polling timer runs.
    int TimerAktiv() const;
    // The module's help system (its help file set for the user-interface language), or null.
    const HilfeSystem_klasse* Hilfe() const { return hilfe_.get(); }

protected:
    // The start-up clean-up of the receive and log folders: the stale temporary files of exam
    // files, the polling stamp and the device file copies that killed writers left.
    void ResteEntfernen();
    // A new control of the build, or null when it cannot be made.
    virtual std::unique_ptr<ReceiverControl_class> NeuesControl() = 0;

private:
    int32_t FreierHandle();

    const char* speicherName_;
    const char* timerName_;
    int bereit_ = 0;
    int initialisiert_ = 0;
    int ersterTick_ = 1;
    int32_t letzterHandle_ = 0;
    std::unique_ptr<ResourceManager_klasse> ressourcen_;
    std::unique_ptr<Optionen_klasse> optionen_;
    std::unique_ptr<HilfeSystem_klasse> hilfe_;
    std::unique_ptr<MemoryManager_klasse> speicher_;
    std::unique_ptr<Table_class> controls_;
    std::unique_ptr<Timer_class> timer_;
};
