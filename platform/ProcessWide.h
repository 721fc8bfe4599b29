#pragma once
// The state a process has once, whichever copy of this layer asks for it.
//
// The program and each receiver plug-in link a copy of this layer of their own, whose statics are
// their own and go with the plug-in when it is unloaded. What belongs to the process rather than
// to a copy (who holds the files it writes, the temporaries it has still to remove, what it saw of
// other holders' files, the shares' times, the turns of the receiving) is kept in slots of the
// program's copy instead: every program that links this layer exports the one entry to them
// (platform/CMakeLists.txt), and a plug-in's copy finds that entry in the program it is loaded
// into. A program that exports none (not one of ours) leaves each copy its own slots.
//
// What a slot holds is never freed: any copy may be unloaded while the others still use it, and
// threads use it up to the process's end. It is made by whichever copy comes first, so it holds
// nothing that points into a plug-in's code (no virtual functions, no function objects of its).
// Made while the program is loaded, before its threads run, it is never first made during static
// destruction.
#include <atomic>

namespace platform {

enum class ProcessWideSlot {
    Holder,          // the process's holder identity (platform/HolderIdentity.h)
    PendingTemps,    // the own temporaries whose removal failed (platform/AtomicFile.h)
    Renewals,        // what was seen of other holders' files (platform/RenewalWatch.h)
    ShareTimes,      // the shares' times as learnt (platform/ShareClock.h)
    ReceivingTurns,  // the turns of the plug-ins' polls and the import pass (platform/ReceivingTurns.h)
    Count
};

// The process's slot: null until a copy puts its object there. Copies may race to fill it: only a
// compare-and-exchange puts an object there. No lock, so that a child of fork() never waits for
// one a thread of its parent held.
std::atomic<void*>& ProcessWide(ProcessWideSlot slot);

// The object of `slot`, made at the process's first call of any copy (as `new T`).
template <typename T>
T& ProcessWideObject(ProcessWideSlot slot)
{
    std::atomic<void*>& at = ProcessWide(slot);
    void* there = at.load();
    if (!there) {
        T* made = new T;
        if (at.compare_exchange_strong(there, made))
            return *made;
        delete made;  // another thread or copy was first: `there` is its object
    }
    return *static_cast<T*>(there);
}

}  // namespace platform
