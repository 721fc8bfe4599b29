// The state a process has once: a module loaded at run time with a copy of the platform layer of
// its own (as each receiver plug-in has) uses the program's, so that it writes the program's
// holder token and nothing of that state is made by its copy and left behind at its unload (the
// sanitizer build's leak check sees that).
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/HolderIdentity.h"
#include "platform/PluginLibrary.h"
#include "platform/ProcessWide.h"

using platform::ProcessWideSlot;

TEST(ProcessWide, APluginsCopyOfThePlatformLayerUsesTheProgramsState)
{
    // Loaded and unloaded twice: a second load finds the state as the first left it.
    for (int load = 0; load < 2; ++load) {
        platform::PluginLibrary probe;
        ASSERT_TRUE(probe.Open(PROCESS_WIDE_PROBE)) << probe.Fehler();
        const auto slot = reinterpret_cast<std::atomic<void*>* (*)(int)>(probe.Symbol("ProbeSlot"));
        const auto token = reinterpret_cast<const char* (*)()>(probe.Symbol("ProbeToken"));
        const auto end = reinterpret_cast<void (*)()>(probe.Symbol("ProbeEnd"));
        ASSERT_TRUE(slot && token && end);
        for (int which = 0; which < static_cast<int>(ProcessWideSlot::Count); ++which) {
            EXPECT_EQ(slot(which), &platform::ProcessWide(static_cast<ProcessWideSlot>(which))) << which;
            EXPECT_NE(slot(which)->load(), nullptr) << which;
        }
        EXPECT_EQ(std::string(token()), platform::OwnHolder().token);
        end();
        EXPECT_TRUE(probe.Close());
    }
}
