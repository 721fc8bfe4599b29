// A receiver bound while the exchange folder of the options could not be used (a share away)
// receives in the program's own exchange folder. Once the options' folder can be used again, its
// polls take nothing up there until the program has bound there (its host's decision, which
// writes this process's stamp there; another program may receive there already); then the next
// poll receives there, the device files that wait there are taken up, and its stamp in the folder
// left goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Options.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/octopus/OctoReceiverModule.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
void ExchangeFolderOfTheOptions(const std::string& folder)
{
    Optionen_klasse optionen;
    optionen.Einlesen();
    optionen.Daten.SetUseSpecialFolder(folder.empty() ? 0 : 1);
    if (!folder.empty())
        ASSERT_TRUE(optionen.Daten.SetSpecialFolder(folder));
    optionen.Setzen();
}
}  // namespace

TEST(ReceivingFolder, FollowsTheOptionsFolderOnlyOnceTheProgramBoundThere)
{
    const std::string own = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(own);
    const std::string shared = testenv::ShortDir("rx") + "/share/";  // away: not there yet
    ExchangeFolderOfTheOptions(shared);
    {
        OctoReceiverModul_class modul;
        ASSERT_EQ(modul.InitInstance(), 1);
        modul.ControlAnlegen(0);
        EXPECT_EQ(std::string(EmpfangsVerzeichnis()), own);
        modul.TimerAbgelaufen(nullptr);
        EXPECT_TRUE(fs::exists(own + "RxDLL_LastPolling.dat"));

        fs::create_directories(shared);  // the share is back, with an exam that arrived meanwhile
        octodatei::Write(shared + "new.OC1", octodatei::O123());
        modul.TimerAbgelaufen(nullptr);
        EXPECT_EQ(std::string(EmpfangsVerzeichnis()), own);
        EXPECT_TRUE(fs::exists(shared + "new.OC1"));
        EXPECT_FALSE(fs::exists(shared + "RxDLL_LastPolling.dat"));

        ASSERT_EQ(System_klasse::PollingStempelSchreiben(shared), 1);  // the program bound there
        modul.TimerAbgelaufen(nullptr);
        EXPECT_EQ(std::string(EmpfangsVerzeichnis()), shared);
        EXPECT_FALSE(fs::exists(shared + "new.OC1"));
        EXPECT_TRUE(fs::exists(shared + "RxDLL_LastPolling.dat"));
        EXPECT_FALSE(fs::exists(own + "RxDLL_LastPolling.dat"));

        // What a writer left there as the share went away goes at a later poll in this folder,
        // once it is stale, not only at a start.
        platform::SetFixedLocalTime({2026, 3, 4, 10, 4, 7, 0});
        modul.TimerAbgelaufen(nullptr);
        const std::string left = shared + "RxDLL_LastPolling.dat" + platform::kTempMark + "left01";
        std::ofstream(left) << 'x';
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), old, 0), 0);
        modul.TimerAbgelaufen(nullptr);
        EXPECT_TRUE(fs::exists(left));
        platform::SetFixedLocalTime({2026, 3, 4, 10, 4, 27, 0});
        modul.TimerAbgelaufen(nullptr);
        platform::ClearFixedLocalTime();
        EXPECT_FALSE(fs::exists(left));
        modul.ExitInstance();
    }
    int converted = 0;
    for (const auto& entry : fs::directory_iterator(shared))
        converted += entry.path().extension() == ".gftemp" ? 1 : 0;
    EXPECT_EQ(converted, 1);
    ExchangeFolderOfTheOptions("");
}
