#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <thread>

#include "core/Registry.h"
#include "core/System.h"
#include "platform/FileVersion.h"
#include "platform/Registry.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using empfangstest::ComZuordnen;
using empfangstest::ComZuordnungLoeschen;
using empfangstest::CountEntries;
using empfangstest::DefinedDynamicSymbols;
using empfangstest::EinstiegeSuchen;
using empfangstest::ProcessEventsFor;
using empfangstest::RunningTimers;
using empfangstest::ThreadsSettlingAt;
using Clock = std::chrono::steady_clock;

namespace {
const char* const kPlugin = KALVENOR_PATH;

}  // namespace

// Only the three entry points and the version query are visible outside the library.
TEST(KalvenorPlugin, ExportsOnlyItsEntryPoints)
{
    EXPECT_EQ(fs::path(kPlugin).filename(), "Kalvenor.so");
    EXPECT_EQ(DefinedDynamicSymbols(kPlugin),
              (std::set<std::string>{"ExitSpecialInstance", "InitSpecialInstance", "Reset",
                                     "VelmorinModuleVersion"}));
}

// A host's life with the plug-in: load by absolute path, a file interface and a COM port, a tick
// that converts a device file dropped into the exchange folder, the receivers deleted, the
// library unloaded. Afterwards no thread, timer or open file of the plug-in is left, and the
// library is gone from the process.
TEST(KalvenorPlugin, LoadRunAndUnloadCleanly)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    ASSERT_EQ(ComZuordnen(peer.SlavePath(), "COM1"), 1);
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    for (const auto& entry : fs::directory_iterator(exchange))
        if (entry.path().extension() == ".gftemp" || entry.path().extension() == ".OC1")
            fs::remove(entry.path());

    ProcessEventsFor(50);
    const int threads = CountEntries("/proc/self/task");
    const int files = CountEntries("/proc/self/fd");
    const int timers = RunningTimers();
    const std::new_handler handler = std::get_new_handler();

    void* library = dlopen(kPlugin, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto [init, exit, reset, version] = EinstiegeSuchen(library);
    ASSERT_TRUE(init && exit && reset && version);
    EXPECT_STREQ(version(), platform::OwnFileVersion());

    const int32_t file = init(0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(reset(file, 0), 1);
    EXPECT_EQ(reset(file + 100, 0), 0);
    EXPECT_GT(RunningTimers(), timers);          // the polling timer among them
    EXPECT_EQ(std::get_new_handler(), handler);  // the process's out-of-memory handler stays the host's

    const int32_t com = init(1);
    ASSERT_NE(com, 0);
    EXPECT_NE(com, file);
    EXPECT_EQ(reset(com, 0), 1);
    EXPECT_EQ(CountEntries("/proc/self/task"), threads + 1);  // its worker

    // The tick converts what is dropped into the exchange folder (its receive folder).
    octodatei::Write(exchange + "dropped.OC1", octodatei::O123());
    const auto start = Clock::now();
    bool converted = false;
    while (!converted && Clock::now() - start < std::chrono::seconds(8)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const auto& entry : fs::directory_iterator(exchange))
            converted = converted || entry.path().extension() == ".gftemp";
    }
    EXPECT_TRUE(converted);
    EXPECT_FALSE(fs::exists(exchange + "dropped.OC1"));

    EXPECT_EQ(exit(com), 1);
    EXPECT_EQ(exit(com), 0);
    EXPECT_EQ(reset(com, 0), 0);
    // The line's worker is gone; the thread that keeps the polling stamp fresh stays while the
    // file interface polls, and goes with the library.
    EXPECT_EQ(ThreadsSettlingAt(threads + 1), threads + 1);
    EXPECT_EQ(exit(file), 1);

    EXPECT_EQ(dlclose(library), 0);
    EXPECT_EQ(dlopen(kPlugin, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is still loaded";
    // Nothing the event loop still holds may refer to the unloaded code: deferred deletions run
    // (as a host's running event loop would run them) without touching it.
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

// What the plug-in refuses in the shared folders (here another account's link at the ledger's
// folder of the exchange folder) stands on the screen as the program's own refusals do, not in the
// log alone; it goes with the plug-in.
TEST(KalvenorPlugin, ARefusalOfThePluginStandsOnTheScreen)
{
    if (!testenv::OtherAccount::Da())
        GTEST_SKIP() << testenv::OtherAccount::kOhneRoot;
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    const std::string elsewhere = testenv::FreshDir("elsewhere");
    fs::remove_all(exchange + "Ledger");
    ASSERT_TRUE(testenv::OtherAccount::Link(exchange + "Ledger", elsewhere));
    // The plug-in's notices are windows of its own copy of the toolkit, which no script answers.
    const auto refusalStands = [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (window->isVisible() && label->text().contains("symbolic link of another user") &&
                    label->text().contains("Ledger"))
                    return true;
        return false;
    };

    void* library = dlopen(kPlugin, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto [init, exit, reset, version] = EinstiegeSuchen(library);
    ASSERT_TRUE(init && exit);
    const int32_t file = init(0);
    ASSERT_NE(file, 0);
    octodatei::Write(exchange + "refused.OC1", octodatei::O123());
    const auto start = Clock::now();
    while (!refusalStands() && Clock::now() - start < std::chrono::seconds(8))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(refusalStands());
    EXPECT_EQ(exit(file), 1);
    EXPECT_EQ(dlclose(library), 0);
    ProcessEventsFor(100);
    fs::remove(exchange + "Ledger");
    for (const auto& entry : fs::directory_iterator(exchange))
        if (entry.path().extension() == ".gftemp" || entry.path().extension() == ".OC1")
            fs::remove(entry.path());
}
