#pragma once
// Periodic timer without a window.
//
// Ticks arrive on the GUI thread's event loop. Each tick calls the installed handler with the
// Timer_class itself as the sender. Typical use by an owner:
//
//     timer.SetHandler(HandlerLink_class(this, &Owner::Tick));
//     timer.Start(3000, "AbfrageTimer");
//     int Owner::Tick(void*)
//     {
//         timer.Stop("AbfrageTimer");   // first: the work may take long
//         ...work...
//         timer.Start(0, "AbfrageTimer");   // last: the next tick one period after the work
//         return 1;
//     }
//
// A tick never runs inside another tick of the same timer: a tick that arrives while the
// handler still runs (through a nested event loop) is dropped. A timer is found again through
// the process-wide table of running timers; a tick for a timer no longer in the table calls
// nothing. The name passed to Start and Stop only labels the call.
#include <cstdint>
#include <memory>

#include "core/HandlerLink.h"

class Timer_class {
public:
    Timer_class();
    virtual ~Timer_class();
    Timer_class(const Timer_class&) = delete;
    Timer_class& operator=(const Timer_class&) = delete;

    // Installs the new link and returns the previous one; works while running too.
    HandlerLink_class SetHandler(const HandlerLink_class& handler);
    // (Re)starts the timer: a running timer is stopped first. A period above 0 is stored; 0 or
    // less keeps the stored period (0 on a new timer: the platform's shortest period). Returns
    // 1 when the timer runs, 0 when the stored period is negative or the platform refused.
    int Start(int periodMs, const char* name = "");
    // Stops a running timer; nothing happens when it is stopped.
    void Stop(const char* name = "");

    uint32_t Id() const { return id_; }
    const HandlerLink_class& Handler() const { return handler_; }
    int Active() const { return active_; }
    int Interval() const { return interval_; }

    // Entry of every platform tick: finds the timer of `id` in the table and calls its handler.
    // A tick for an id that is not in the table stops that platform timer and calls nothing.
    static void TimerProc(uint32_t id);
    // Number of timers in the table of running timers.
    static int RunningCount();

private:
    uint32_t id_ = 0;
    HandlerLink_class handler_;
    int active_ = 0;
    int interval_ = 0;
    // 1 while the handler runs; shared so that a tick can end safely when its handler deleted
    // the timer.
    std::shared_ptr<int> inTick_;
};
