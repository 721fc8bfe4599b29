// Programs that start at the same moment on one exchange folder: exactly one of them binds the
// ports, the others leave them to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "core/System.h"
#include "tests/app/ImportFiles.h"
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
        int start[2];
        int antwort[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(antwort), 0);
        std::vector<pid_t> programme;
        for (int i = 0; i < kProgramme; ++i) {
            const pid_t kind = fork();
            ASSERT_GE(kind, 0);
            if (kind == 0) {
                close(start[1]);
                char byte = 0;
                (void)!read(start[0], &byte, 1);  // all go when the start line closes
                ReceiverManager_klasse manager;
                const int gebunden = manager.EmpfaengerAktivieren(1, 0) > 0 ? 1 : 0;
                (void)!write(antwort[1], &gebunden, sizeof gebunden);
                for (;;)
                    pause();  // receives until it is killed
            }
            programme.push_back(kind);
        }
        close(start[0]);
        close(start[1]);
        int binder = 0;
        for (int i = 0; i < kProgramme; ++i) {
            int gebunden = 0;
            ASSERT_EQ(read(antwort[0], &gebunden, sizeof gebunden), static_cast<ssize_t>(sizeof gebunden));
            binder += gebunden;
        }
        EXPECT_EQ(binder, 1);
        EXPECT_EQ(System_klasse::PollingAktiv(exchange), 1);
        for (pid_t kind : programme) {
            kill(kind, SIGKILL);
            waitpid(kind, nullptr, 0);
        }
        close(antwort[0]);
        close(antwort[1]);
        // The receiver is gone with its process: the next start binds again.
        EXPECT_EQ(System_klasse::PollingAktiv(exchange), 0);
    }
    ReceiverInstanz_klasse::Pluginordner().clear();
    unsetenv("FAKE_RECEIVER_LOG");
}
