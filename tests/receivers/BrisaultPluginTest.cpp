#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core/Registry.h"
#include "core/System.h"
#include "platform/FileVersion.h"
#include "platform/Registry.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using empfangstest::ComZuordnen;
using empfangstest::ComZuordnungLoeschen;
using empfangstest::CountEntries;
using empfangstest::DefinedDynamicSymbols;
using empfangstest::EinstiegeSuchen;
using empfangstest::ProcessEventsFor;
using empfangstest::RunningTimers;
using empfangstest::TextOf;
using empfangstest::ThreadsSettlingAt;
using Clock = std::chrono::steady_clock;

namespace {
const char* const kPlugin = BRISAULT_PATH;
const std::string kFixtures = HFA_FIXTURES;

int CountExams(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().extension() == ".gftemp" ? 1 : 0;
    return count;
}

// Runs the host's event loop until `count` exams lie in the folder or `seconds` have passed.
bool WaitForExams(const std::string& folder, int count, int seconds)
{
    const auto start = Clock::now();
    while (CountExams(folder) < count && Clock::now() - start < std::chrono::seconds(seconds))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return CountExams(folder) >= count;
}

}  // namespace

// Only the three entry points and the version query are visible outside the library.
TEST(BrisaultPlugin, ExportsOnlyItsEntryPoints)
{
    EXPECT_EQ(fs::path(kPlugin).filename(), "Brisault.so");
    EXPECT_EQ(DefinedDynamicSymbols(kPlugin),
              (std::set<std::string>{"ExitSpecialInstance", "InitSpecialInstance", "Reset",
                                     "VelmorinModuleVersion"}));
}

// A host's life with the plug-in: load by absolute path, a file interface and a COM port whose
// perimeter sends one exam, the polling tick converting it and a device file dropped into the
// exchange folder, the receivers deleted, the library unloaded. Nothing is sent to the
// perimeter, and afterwards no thread, timer or open file of the plug-in is left.
TEST(BrisaultPlugin, LoadRunAndUnloadCleanly)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    ASSERT_EQ(ComZuordnen(peer.SlavePath(), "COM1"), 1);
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    for (const auto& entry : fs::directory_iterator(exchange))
        if (entry.path().extension() == ".gftemp" || entry.path().extension() == ".hfa")
            fs::remove(entry.path());
    const std::string fixture = TextOf(kFixtures + "/hfa_1031_right.hfa");
    ASSERT_FALSE(fixture.empty());

    ProcessEventsFor(50);
    const int threads = CountEntries("/proc/self/task");
    const int files = CountEntries("/proc/self/fd");
    const int timers = RunningTimers();

    void* library = dlopen(kPlugin, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto [init, exit, reset, version] = EinstiegeSuchen(library);
    ASSERT_TRUE(init && exit && reset && version);
    EXPECT_STREQ(version(), platform::OwnFileVersion());

    const int32_t file = init(0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(reset(file, 0), 1);
    EXPECT_GT(RunningTimers(), timers);

    const int32_t com = init(1);
    ASSERT_NE(com, 0);
    EXPECT_EQ(reset(com, 0), 1);
    EXPECT_EQ(CountEntries("/proc/self/task"), threads + 1);  // its worker

    // The perimeter sends one exam; the tick converts it. The worker drops what came before it
    // began to wait, so the perimeter sends again when nothing arrived.
    for (int versuch = 0; versuch < 3 && CountExams(exchange) == 0; ++versuch) {
        ProcessEventsFor(300);
        ASSERT_TRUE(peer.Send(fixture + "\x04"));
        WaitForExams(exchange, 1, 5);
    }
    const int received = CountExams(exchange);
    EXPECT_GE(received, 1);
    // A device file dropped into the exchange folder is converted as well.
    std::ofstream(exchange + "dropped.hfa", std::ios::binary) << fixture;
    const auto dropped = Clock::now();
    while (fs::exists(exchange + "dropped.hfa") && Clock::now() - dropped < std::chrono::seconds(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(fs::exists(exchange + "dropped.hfa"));
    // The file is taken before its exam is written.
    EXPECT_TRUE(WaitForExams(exchange, received + 1, 10));
    EXPECT_EQ(peer.ReceiveAll(100), "");

    const auto stop = Clock::now();
    EXPECT_EQ(exit(com), 1);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stop).count(), 1000);
    EXPECT_EQ(exit(com), 0);
    // The line's worker is gone; the thread that keeps the polling stamp fresh stays while the
    // file interface polls, and goes with the library.
    EXPECT_EQ(ThreadsSettlingAt(threads + 1), threads + 1);
    EXPECT_EQ(exit(file), 1);

    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(dlopen(kPlugin, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is still loaded";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProcessEventsFor(100);
    EXPECT_EQ(ThreadsSettlingAt(threads), threads);
    EXPECT_EQ(CountEntries("/proc/self/fd"), files);
    EXPECT_EQ(RunningTimers(), timers);

    ComZuordnungLoeschen(peer.SlavePath());
    for (const auto& entry : fs::directory_iterator(exchange))
        if (entry.path().extension() == ".gftemp")
            fs::remove(entry.path());
}
