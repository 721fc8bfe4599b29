#pragma once
// The end of the session as the system tells it a process: SIGTERM (the desktop's log-out, a
// shutdown, kill) and SIGHUP (the terminal went away).
#include <functional>

namespace platform {

// Routes SIGTERM and SIGHUP of the process to `handler`, run on the GUI thread by the event loop
// (a signal handler itself may do almost nothing). The first call sets the routing; later calls
// change nothing. Needs the application object.
void RouteEndSignals(std::function<void()> handler);

}  // namespace platform
