// The agent program's start and end as processes: a socket folder of another user neither ends
// the agent at once nor switches its single-instance check off, and SIGTERM ends the agent
// cleanly (ports given back, polling stamp gone).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QTest>
#include <filesystem>
#include <memory>

#include "core/Options.h"
#include "core/System.h"
#include "platform/LocalMessages.h"
#include "platform/Machine.h"
#include "platform/QtPath.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

int BoundDevice(int port)
{
    Optionen_klasse options;
    options.Einlesen();
    return options.Daten.BoundDevice(port);
}

// The polling stamp in the exchange folder.
const char* const kStamp = "RxDLL_LastPolling.dat";

bool StampFresh()
{
    return System_klasse::PollingAktiv(System_klasse::ExchangeVerzeichnis()) != 0;
}

class AgentLife : public ::testing::Test {
protected:
    void SetUp() override
    {
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        System_klasse::PollingStempelLoeschen(exchange);
        EmpfangEinstellen({{5, 2}}, 0);  // Octopus on the file interface
    }
    void TearDown() override
    {
        for (auto& agent : agents) {
            if (agent->state() != QProcess::NotRunning) {
                agent->kill();
                agent->waitForFinished(5000);
            }
        }
        System_klasse::PollingStempelLoeschen(exchange);
    }

    // Starts `program` with `arguments`; the agent of the program folder when no program is given.
    QProcess& Start(QString program = QString(), const QStringList& arguments = {},
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        if (program.isEmpty())
            program = Agent();
        agents.push_back(std::make_unique<QProcess>());
        QProcess& process = *agents.back();
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        // Never outlives a test program that ended early.
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
        return process;
    }
    static QString Agent() { return platform::QtPath(System_klasse::ApplikationVerzeichnis() + "Lumdrake"); }
    // Until the agent's binding of the file interface shows in the options and its stamp.
    static bool WaitBound(int seconds)
    {
        return QTest::qWaitFor([] { return BoundDevice(5) == 2 && StampFresh(); }, seconds * 1000);
    }

    std::string exchange;
    std::vector<std::unique_ptr<QProcess>> agents;
};

}  // namespace

// The home folder's socket folder made by another user (uid 65534): the agent passes it over,
// keeps its sockets in the user's private runtime folder, receives, and a second start still
// finds it and ends.
TEST_F(AgentLife, ASocketFolderOfAnotherUserNeitherEndsTheAgentNorItsSingleInstance)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    const std::string home = testenv::FreshDir("agent-home");
    const std::string foreign = home + "/.config/Velmorin/sockets-" + platform::ComputerName();
    fs::create_directories(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(foreign.c_str(), 0700), 0);
    const std::string runtime = testenv::FreshDir("agent-runtime");
    ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", platform::QtPath(home));
    environment.insert("XDG_RUNTIME_DIR", platform::QtPath(runtime));
    QProcess& first = Start(QString(), {}, environment);
    ASSERT_TRUE(WaitBound(15)) << "the agent ended at once";
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(fs::exists(runtime + "/Velmorin")) << "the sockets are not in the runtime folder";

    // A second start finds the first and ends with 0; the first runs on.
    QProcess& second = Start(QString(), {}, environment);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

// SIGTERM while the agent receives, three times: it ends within 5 s, gives the ports back and
// deletes its stamp, so the main program can bind at once.
TEST_F(AgentLife, SigtermEndsTheAgentCleanly)
{
    for (int round = 0; round < 3; ++round) {
        QProcess& agent = Start();
        ASSERT_TRUE(WaitBound(15)) << round;
        ::kill(static_cast<pid_t>(agent.processId()), SIGTERM);
        ASSERT_TRUE(agent.waitForFinished(5000)) << round;
        // The stamp file itself is gone, looked at before anything reads it (a reader deletes a
        // stamp that nobody living marks).
        EXPECT_FALSE(fs::exists(exchange + kStamp)) << round;
        EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit) << round;
        EXPECT_EQ(agent.exitCode(), 0) << round;
        EXPECT_NE(BoundDevice(5), 2) << round;
    }
}

// Starts of the agent with and without a runtime folder in their environment (a scheduled job or
// "sudo -u" has none) find each other, whichever came first: the second start ends with 0 and
// the first receives on.
TEST_F(AgentLife, StartsWithAndWithoutARuntimeFolderFindEachOther)
{
    QProcessEnvironment with = QProcessEnvironment::systemEnvironment();
    const std::string runtime = testenv::FreshDir("agent-runtime");
    ::chmod(runtime.c_str(), 0700);
    with.insert("XDG_RUNTIME_DIR", platform::QtPath(runtime));
    QProcessEnvironment without = QProcessEnvironment::systemEnvironment();
    without.remove("XDG_RUNTIME_DIR");
    for (const bool withFirst : {true, false}) {
        SCOPED_TRACE(withFirst ? "with the runtime folder first" : "without it first");
        QProcess& first = Start(QString(), {}, withFirst ? with : without);
        ASSERT_TRUE(WaitBound(15));
        QProcess& second = Start(QString(), {}, withFirst ? without : with);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(5000);
        System_klasse::PollingStempelLoeschen(exchange);
    }
}
