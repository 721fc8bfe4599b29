#pragma once
// Windowless periodic timers.
//
// A timer ticks on the event loop of the GUI thread (the thread of the Qt application object)
// between other events, until it is stopped. Each timer gets an id of its own that is never 0
// and is not handed out again while that timer runs. After Stop no further tick of the timer
// reaches its callback.
#include <cstdint>
#include <functional>

namespace platform {

class TimerService {
public:
    using Callback = std::function<void(uint32_t id)>;

    // The shortest period a timer runs with; shorter periods (0 included) are raised to it.
    static constexpr int kMinimumPeriodMs = 10;

    // Starts a periodic timer that calls `callback` with its id every `periodMs` milliseconds.
    // Returns the id, or 0 when no timer can be started: no Qt application object, a call
    // from another thread than the GUI thread, or an empty callback.
    static uint32_t Start(int periodMs, Callback callback);
    // Stops the timer; an unknown or already stopped id is ignored.
    static void Stop(uint32_t id);
    // Number of timers running.
    static int Count();
};

}  // namespace platform
