#pragma once
// A lock shared by every copy of the lower layers in one process: the program and each receiver
// plug-in link their own copy of this code, whose statics are their own, but they share the Qt
// application object, which keeps the lock.
#include <mutex>

namespace platform {

// The lock under which the receiver plug-ins poll and the main program's import pass runs.
inline constexpr const char* kReceiverPollsLock = "velmorin.receiverPolls";

// The process's lock of that name, made at the first call and never freed (it outlives every
// plug-in that used it). Call it first on the GUI thread, with the application object made; a
// process without one gets a lock of this copy's own.
std::mutex& ProcessWideLock(const char* name);

}  // namespace platform
