// A receiver on an exchange folder whose file system gives no locks (a share without a lock
// service): it converts its device files as the only program there, where it used to pass every
// one over as taken by another.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/System.h"
#include "platform/LockCalls.h"
#include "receivers/octopus/OctoReceiverModule.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

void Clean(const std::string& dir)
{
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".OC1") != std::string::npos || name.find(".gftemp") != std::string::npos ||
            name.rfind("RxDLL_LastPolling.dat", 0) == 0)
            fs::remove(entry.path());
    }
}
}  // namespace

TEST(WithoutLocks, AReceiverConvertsItsDeviceFilesAsTheOnlyProgram)
{
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    Clean(exchange);
    octodatei::Write(exchange + "new.OC1", octodatei::O123());
    octodatei::Write(exchange + "^left.OC1", octodatei::O123());  // renamed by a receiver that ended
    struct Locks {
        Locks() { platform::SimulateLockFailure(ENOLCK); }
        ~Locks() { platform::SimulateLockFailure(0); }
    };
    {
        const Locks ohne;
        OctoReceiverModul_class modul;
        ASSERT_EQ(modul.InitInstance(), 1);
        modul.ControlAnlegen(0);
        modul.TimerAbgelaufen(nullptr);  // the start-up clean-up, then the first poll
        modul.ExitInstance();
    }
    EXPECT_EQ(empfangstest::CountNamesWith(exchange, ".OC1"), 0);
    EXPECT_EQ(empfangstest::CountNamesWith(exchange, ".gftemp"), 2);
    Clean(exchange);
}
