#include "platform/ProcessWide.h"

#include <dlfcn.h>

#include <cstddef>

// The entry the program exports (platform/CMakeLists.txt); in a plug-in the version script keeps
// it hidden, so that only the program's is found.
extern "C" __attribute__((visibility("default"))) std::atomic<void*>* velmorin_process_wide(int slot);

namespace {
constexpr std::size_t kSlots = static_cast<std::size_t>(platform::ProcessWideSlot::Count);
// Filled with nulls before any code of the copy runs; nothing to destroy at its end.
std::atomic<void*> g_slots[kSlots];
}  // namespace

extern "C" std::atomic<void*>* velmorin_process_wide(int slot)
{
    return slot >= 0 && static_cast<std::size_t>(slot) < kSlots ? &g_slots[slot] : nullptr;
}

namespace platform {
namespace {

using Entry = std::atomic<void*>* (*)(int);

// The program's entry, this copy's own where the program exports none; looked up once.
Entry ProgramEntry()
{
    static std::atomic<Entry> known{nullptr};
    Entry entry = known.load();
    if (!entry) {
        void* found = ::dlsym(RTLD_DEFAULT, "velmorin_process_wide");
        entry = found ? reinterpret_cast<Entry>(found) : &velmorin_process_wide;
        known.store(entry);
    }
    return entry;
}

}  // namespace

std::atomic<void*>& ProcessWide(ProcessWideSlot slot)
{
    return *ProgramEntry()(static_cast<int>(slot));
}

}  // namespace platform
