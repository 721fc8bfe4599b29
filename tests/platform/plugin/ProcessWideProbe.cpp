// A stand-in for a receiver plug-in: a module with a copy of the platform layer of its own, built
// as the plug-ins are (only its exports visible).
#include <atomic>

#include "platform/AtomicFile.h"
#include "platform/HolderIdentity.h"
#include "platform/ProcessWide.h"

// The slot this module's copy uses.
extern "C" __attribute__((visibility("default"))) std::atomic<void*>* ProbeSlot(int slot)
{
    return &platform::ProcessWide(static_cast<platform::ProcessWideSlot>(slot));
}

// The holder token this module's copy writes.
extern "C" __attribute__((visibility("default"))) const char* ProbeToken()
{
    return platform::OwnHolder().token.c_str();
}

// What a plug-in does as it ends.
extern "C" __attribute__((visibility("default"))) void ProbeEnd()
{
    platform::RemoveOwnLeftTemps();
}
