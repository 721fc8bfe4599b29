#pragma once
// The script handler carries out the program's internal events (-1023 to -1000), one at a
// time as they arrive from the main window's queue, and runs the 3000 ms idle tick that drives
// the import of received exam files. The tick stops its timer, runs the import pass to its
// end and starts the timer again, so a long pass delays the next tick and never overlaps it.
// An unknown or action-less code is logged (error -11), never shown in a dialog.
// GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/StringClass.h"
#include "core/Timer.h"
#include "core/Velmorin.h"

struct ApplicationEvent;
class InterfaceManager_klasse;

class SkriptHandler_klasse : public VelmorinLink_klasse {
public:
    static constexpr int kIntervallMs = 3000;
    static constexpr const char* kTimerName = "_SkriptIdleTimer";

    SkriptHandler_klasse();
    ~SkriptHandler_klasse() override;

    void InternesEreignis(int16_t code, intptr_t argument);
    // External events: logged until their handling exists.
    void ExternesEreignis(ApplicationEvent* event);
    int TimerAbgelaufen(void* sender);
    InterfaceManager_klasse* InterfaceManager() const { return nullptr; }
    Timer_class* Timer() const { return timer_.get(); }

    int AutomatischDrucken = 0;
    int WartendeAnzeige = 0;
    // The import pass of received exam files; empty until the import work sets it.
    std::function<void()> Import;
    // The last error report logged (code and line), 0 when none.
    int LetzterFehlerCode = 0;
    int LetzteFehlerZeile = 0;

private:
    void FehlerProtokollieren(int code, int line);

    std::unique_ptr<Timer_class> timer_;
    bool inTick_ = false;
};
