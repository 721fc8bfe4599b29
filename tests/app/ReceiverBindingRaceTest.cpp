// Programs that start at the same moment on one exchange folder: exactly one of them binds the
// ports, the others leave them to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "core/System.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

TEST(ReceiverBindingRace, OfProgramsStartingAtOnceExactlyOneBinds)
{
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    System_klasse::PollingStempelLoeschen(exchange);
    setenv("FAKE_RECEIVER_LOG", (testenv::TempRoot() + "/fake-race.log").c_str(), 1);
    unsetenv("FAKE_RECEIVER_MODE");
    ReceiverInstanz_klasse::Pluginordner() = FAKE_PLUGIN_FOLDER;
    importtest::EmpfangEinstellen({{5, 2}}, 0);

    constexpr int kProgramme = 3;
    for (int runde = 0; runde < 4; ++runde) {
        SCOPED_TRACE(runde);
        std::vector<std::unique_ptr<testenv::ForkedChild>> programme;
        for (int i = 0; i < kProgramme; ++i) {
            programme.push_back(
                std::make_unique<testenv::ForkedChild>([](const testenv::ForkedChild::Lines& test) -> int {
                    char byte = 0;
                    test.Await(&byte, 1);  // all go at the test's word
                    ReceiverManager_klasse manager;
                    const int gebunden = manager.EmpfaengerAktivieren(1, 0) > 0 ? 1 : 0;
                    test.Report(&gebunden, sizeof gebunden);
                    testenv::ForkedChild::Lines::WaitToBeKilled();  // receives until it is killed
                }));
            ASSERT_TRUE(programme.back()->Started());
        }
        const char los = 0;
        for (auto& programm : programme)
            ASSERT_TRUE(programm->Send(&los, 1));
        int binder = 0;
        for (auto& programm : programme) {
            int gebunden = 0;
            ASSERT_TRUE(programm->Read(&gebunden, sizeof gebunden)) << "a program ended before it told";
            binder += gebunden;
        }
        EXPECT_EQ(binder, 1);
        EXPECT_EQ(System_klasse::PollingAktiv(exchange), 1);
        programme.clear();  // killed
        // The receiver is gone with its process: the next start binds again.
        EXPECT_EQ(System_klasse::PollingAktiv(exchange), 0);
    }
    ReceiverInstanz_klasse::Pluginordner().clear();
    unsetenv("FAKE_RECEIVER_LOG");
}
