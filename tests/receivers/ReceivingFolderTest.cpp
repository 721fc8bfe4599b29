// A receiver bound while the exchange folder of the options could not be used (a share away)
// receives in the program's own exchange folder. Once the options' folder can be used again, its
// polls take nothing up there until the program has bound there (its host's decision, which
// writes this process's stamp there; another program may receive there already); then the next
// poll receives there, the device files that wait there are taken up, and its stamp in the folder
// left goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Options.h"
#include "core/System.h"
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
        modul.ExitInstance();
    }
    int converted = 0;
    for (const auto& entry : fs::directory_iterator(shared))
        converted += entry.path().extension() == ".gftemp" ? 1 : 0;
    EXPECT_EQ(converted, 1);
    ExchangeFolderOfTheOptions("");
}
