// A receiver that starts while another program's receiver still converts a device file: the
// start-up clean-up gives back only what ended processes left (renamed device files, half
// written exam files, temporary files of the stamp) and leaves the living one's files alone.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/FileClaim.h"
#include "receivers/octopus/OctoReceiverModule.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Has(const std::string& dir, const std::string& name)
{
    const std::vector<std::string> names = Names(dir);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Removes what a receiver leaves in the folder.
void Clean(const std::string& dir)
{
    for (const std::string& name : Names(dir))
        if (name.find(".OC1") != std::string::npos || name.find(".gftemp") != std::string::npos ||
            name.rfind("RxDLL_LastPolling.dat", 0) == 0)
            fs::remove(dir + name);
}

void Age(const std::string& path, int seconds)
{
    const time_t then = std::time(nullptr) - seconds;
    const timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

}  // namespace

TEST(InWorkFiles, ANewReceiverLeavesALivingReceiversFilesAndClearsWhatEndedOnesLeft)
{
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    Clean(exchange);
    // A receiver that was killed: its renamed device file, its half written exam file and the
    // temporary file of its last stamp.
    octodatei::Write(exchange + "^dead.OC1", octodatei::O123());
    std::ofstream(exchange + "killed.gftemp.part") << "half";
    Age(exchange + "killed.gftemp.part", 120);
    std::ofstream(exchange + "RxDLL_LastPolling.dat.~velmorin-Ab12Cd") << "145075";
    Age(exchange + "RxDLL_LastPolling.dat.~velmorin-Ab12Cd", 120);
    // One written a moment ago (its writer may not have claimed it yet).
    std::ofstream(exchange + "young.gftemp.part") << "half";
    // A receiver of another program that still runs: it converts a device file and writes an
    // exam file, and stalls there.
    octodatei::Write(exchange + "^busy.OC1", octodatei::O123());
    std::ofstream(exchange + "writing.gftemp.part") << "half";
    Age(exchange + "writing.gftemp.part", 120);
    testenv::ForkedChild other([&](const testenv::ForkedChild::Lines& test) -> int {
        static platform::FileClaim device;
        static platform::FileClaim exam;
        const bool held = device.Take(exchange + "^busy.OC1") && exam.Take(exchange + "writing.gftemp.part");
        test.Report(&held, 1);
        testenv::ForkedChild::Lines::WaitToBeKilled();
    });
    bool held = false;
    ASSERT_TRUE(other.Read(&held, 1)) << "the other receiver ended before it told";
    ASSERT_TRUE(held);

    {
        OctoReceiverModul_class modul;
        ASSERT_EQ(modul.InitInstance(), 1);
        modul.ControlAnlegen(0);
        modul.TimerAbgelaufen(nullptr);  // the start-up clean-up, then the first poll
        modul.ExitInstance();
    }
    // The killed receiver's device file came back and was converted; its leftovers are gone.
    EXPECT_FALSE(Has(exchange, "^dead.OC1"));
    EXPECT_FALSE(Has(exchange, "killed.gftemp.part"));
    EXPECT_FALSE(Has(exchange, "RxDLL_LastPolling.dat.~velmorin-Ab12Cd"));
    EXPECT_TRUE(Has(exchange, "young.gftemp.part"));
    // The living receiver's files are as it left them.
    EXPECT_TRUE(Has(exchange, "^busy.OC1"));
    EXPECT_TRUE(Has(exchange, "writing.gftemp.part"));
    EXPECT_FALSE(Has(exchange, "busy.OC1"));

    other.Kill();
    Clean(exchange);
}
