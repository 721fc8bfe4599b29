// The agent program as a process of its own beside the main program of this test process: one
// agent receives (a second start ends at once with 0), the main program binds nothing while it
// runs and binds once it is gone, and every exam the agent's Octopus plug-in received (device
// files and a serial line played by a pseudo terminal) reaches the database exactly once, also
// when the agent is killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "app/InstallationCheck.h"
#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "app/TorvaleApplication.h"
#include "core/Options.h"
#include "core/Registry.h"
#include "core/System.h"
#include "database/Database.h"
#include "database/ProductDatabase.h"
#include "platform/CommandLine.h"
#include "platform/FileVersion.h"
#include "platform/QtPath.h"
#include "platform/Registry.h"
#include "tests/app/ImportFiles.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/support/TestEnv.h"
#include "ui/ResourceManager.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

// Exam n of ERIKA MUSTER: the Octopus 1-2-3 record of the receiver tests with the first name
// and the exam's minute and second made n's own.
octodatei::Bytes Exam(int n)
{
    const octodatei::Bytes frame = octodatei::O123();
    octodatei::Bytes data(frame.begin() + 2, frame.end() - 2);
    constexpr int kRecord = 36;
    const std::string first = "ERIKA" + std::string(1, static_cast<char>('A' + n / 26 % 26)) +
                              std::string(1, static_cast<char>('A' + n % 26));
    std::copy(first.begin(), first.end(), data.begin() + kRecord + 25);
    data[kRecord + 186] = static_cast<uint8_t>(n / 60 % 60);
    data[kRecord + 187] = static_cast<uint8_t>(n % 60);
    return octodatei::Frame(data);
}

std::string FirstName(int n)
{
    return "MUSTER, ERIKA" + std::string(1, static_cast<char>('A' + n / 26 % 26)) +
           std::string(1, static_cast<char>('A' + n % 26));
}

int BoundDevice(int port)
{
    Optionen_klasse options;
    options.Einlesen();
    return options.Daten.BoundDevice(port);
}

class AgentProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);  // the databases are made
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        System_klasse::PollingStempelLoeschen(exchange);
        ReceiverInstanz_klasse::Pluginordner().clear();
        backup = testenv::ShortDir("agent-backup") + "/";
        plugins = PluginAttrappen("agent-plugins");
        target = LeereDatenbank("agent-target");
        ASSERT_FALSE(target.empty());
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        for (auto& agent : agents)
            Kill(*agent);
        if (app)
            app->ExitInstance();
        app.reset();
        platform::ClearCommandLineOverride();
        if (!serialPort.empty())
            platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey,
                                            serialPort);
        Aufraeumen(exchange);
    }

    // Ports: Octopus on the file interface 5, and on COM1 when a pseudo terminal is given.
    void Configure(const PtyPeer* peer)
    {
        if (peer) {
            serialPort = peer->SlavePath();
            ASSERT_EQ(
                RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, serialPort, "COM1", nullptr, 0), 1);
            EmpfangEinstellen({{1, 2}, {5, 2}}, 0);
        } else {
            EmpfangEinstellen({{5, 2}}, 0);
        }
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetBackupFolder(backup);
        options.Daten.SetViewingMode(0);
        options.Daten.SetStartCommandFlag(0);  // no first-start questions
        // The database would refuse an exam it holds: off, so that a double delivery shows.
        options.Daten.SetNoDoubleExams(0);
        options.Setzen();
    }

    QProcess& StartAgent()
    {
        agents.push_back(std::make_unique<QProcess>());
        QProcess& agent = *agents.back();
        agent.setProcessChannelMode(QProcess::ForwardedChannels);
        // An agent never outlives a test program that ended early.
        agent.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        agent.start(platform::QtPath(System_klasse::ApplikationVerzeichnis() + "Lumdrake"), {});
        agent.waitForStarted(5000);
        return agent;
    }
    // Until the agent's binding of the file interface shows in the options and its stamp.
    static bool WaitBound(int seconds)
    {
        return QTest::qWaitFor(
            [] {
                return BoundDevice(5) == 2 &&
                       System_klasse::PollingAktiv(System_klasse::ExchangeVerzeichnis());
            },
            seconds * 1000);
    }
    static void Kill(QProcess& agent)
    {
        if (agent.state() != QProcess::NotRunning) {
            agent.kill();
            agent.waitForFinished(5000);
        }
    }

    // The main program of this process, started as a practice starts it, with the database open.
    VelmorinDatenbank_klasse* StartMainProgram()
    {
        platform::SetCommandLineOverride("/opt/velmorin/Torvale /__MULTI__");
        app = std::make_unique<TorvaleApplikation_klasse>();
        app->PluginOrdner = plugins;
        if (!app->InitInstance() || app->OpenDocumentFile(target) != 1)
            return nullptr;
        return OffeneDatenbank();
    }
    // Each of exams 0..count-1 once in the database, and nothing left waiting.
    void ExpectEachOnce(VelmorinDatenbank_klasse* db, int count)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return db->EintragAnzahl() >= count && Mit(exchange, ".gftemp").empty(); }, 30000));
        QTest::qWait(500);
        std::vector<std::string> expected;
        for (int n = 0; n < count; ++n)
            expected.push_back(FirstName(n));
        std::vector<std::string> names = Patienten(*db);
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(Mit(exchange, ".OC1").empty());
        EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    }

    std::string exchange;
    std::string backup;
    std::string plugins;
    std::string target;
    std::string serialPort;
    std::vector<std::unique_ptr<QProcess>> agents;
    std::unique_ptr<TorvaleApplikation_klasse> app;
};

}  // namespace

TEST_F(AgentProcess, OneAgentReceivesAndTheMainProgramTakesOverWhenItEnds)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    auto peer = std::make_unique<PtyPeer>();
    ASSERT_TRUE(peer->Ok());
    Configure(peer.get());
    // Two started at once: one receives, the other ends with 0.
    QProcess& one = StartAgent();
    QProcess& other = StartAgent();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return one.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning; }, 15000));
    QProcess& ended = one.state() == QProcess::NotRunning ? one : other;
    QProcess& agent = &ended == &one ? other : one;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    ASSERT_TRUE(WaitBound(15));
    EXPECT_EQ(BoundDevice(1), 2);

    // A later start asks the first to come forward and ends with 0; the first runs on.
    QProcess& second = StartAgent();
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(agent.state(), QProcess::Running);

    // The main program binds nothing while the agent receives, and says so.
    {
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
        EXPECT_EQ(manager.ModuleGeladen(), 0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32870);
        EXPECT_EQ(manager.BindenNachholen(), 0);

        // Exams arrive for the agent: two device files and one over the serial line.
        octodatei::Write(exchange + "first.OC1", Exam(0));
        octodatei::Write(exchange + "second.OC1", Exam(1));
        const octodatei::Bytes serial = Exam(2);
        ASSERT_TRUE(peer->Send("\x05\x02" + std::string(serial.begin(), serial.end()) + "\x04", 5000));
        // Each device file leaves once its exam file is written.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Mit(exchange, ".gftemp").size() == 3 && Mit(exchange, ".OC1").empty(); }, 20000))
            << Mit(exchange, ".gftemp").size() << " exam files, " << Mit(exchange, ".OC1").size()
            << " device files";

        // The serial line goes away (the far end closes): the agent receives on from the files.
        peer.reset();
        octodatei::Write(exchange + "third.OC1", Exam(3));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Mit(exchange, ".gftemp").size() == 4 && Mit(exchange, ".OC1").empty(); }, 20000));
        EXPECT_EQ(agent.state(), QProcess::Running);

        // A perimeter on a new line for COM1; the agent ends: the next tick of the main program
        // binds the ports.
        platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey, serialPort);
        peer = std::make_unique<PtyPeer>();
        Configure(peer.get());
        Kill(agent);
        EXPECT_EQ(manager.BindenNachholen(), 2);
        EXPECT_EQ(manager.GeraeteTyp(5), 2);
        EXPECT_EQ(manager.GeraeteTyp(1), 2);
        manager.Freigeben();
    }

    // The main program runs: the exams the agent received are imported, each once.
    testenv::Dialogs().ClearShown();
    VelmorinDatenbank_klasse* db = StartMainProgram();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(app->Empfaenger()->GeraeteTyp(5), 2);
    ExpectEachOnce(db, 4);
}

// With the agent option and its automatic start, the main program starts the agent of the
// program folder, sees it receive and binds nothing itself.
TEST_F(AgentProcess, TheMainProgramStartsTheAgentWhenTheOptionsSaySo)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32871);
    Configure(nullptr);
    {
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetAgentUsed(1);
        options.Daten.SetAgentAutostart(1);
        options.Setzen();
    }
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    const int64_t agent = ReceiverManager_klasse::GestarteterAgent();
    ASSERT_GT(agent, 0);
    std::vector<int> shown;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        shown.push_back(r.textId);
    EXPECT_EQ(shown, std::vector<int>{32871});  // no 32873: the agent answered
    EXPECT_EQ(manager.ModuleGeladen(), 0);
    EXPECT_EQ(BoundDevice(5), 2);
    EXPECT_EQ(manager.AgentAktiv(), 1);
    {
        ResourceManager_klasse resources;
        ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
        EXPECT_NE(manager.TitelZusatz().find(" (Lumdrake active)"), std::string::npos);
        resources.FreeLanguageLibrary(1);
    }
    kill(static_cast<pid_t>(agent), SIGKILL);
    // Not our child (started detached): gone once its mark on the exchange folder is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.PollingAktuell() == 0; }, 5000));
}

// The agent killed (kill -9) at random moments while device files arrive; restarted each time
// right away. $VELMORIN_AGENT_STORM sets the number of files (200 for the long run).
TEST_F(AgentProcess, KilledAtRandomMomentsTheAgentLosesAndDoublesNoExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const char* storm = std::getenv("VELMORIN_AGENT_STORM");
    const int files = storm ? std::max(1, std::atoi(storm)) : 24;
    const int kills = storm ? std::max(6, files / 20) : 4;
    Configure(nullptr);
    std::mt19937 random(4711);
    int written = 0;
    for (int round = 0; round <= kills; ++round) {
        QProcess& agent = StartAgent();
        // A restart right after a kill binds at once: the dead agent's stamp is stale.
        ASSERT_TRUE(WaitBound(15)) << round;
        const int batch = round == kills ? files - written : files / (kills + 1);
        for (int i = 0; i < batch; ++i, ++written)
            octodatei::Write(exchange + "exam" + std::to_string(written) + ".OC1", Exam(written));
        if (round == kills)
            break;
        QTest::qWait(static_cast<int>(std::uniform_int_distribution<int>(200, 4000)(random)));
        Kill(agent);
    }
    // Everything converted by the last agent, then that one is killed as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mit(exchange, ".OC1").empty(); }, 60000));
    QTest::qWait(500);
    for (auto& agent : agents)
        Kill(*agent);

    VelmorinDatenbank_klasse* db = StartMainProgram();
    ASSERT_NE(db, nullptr);
    ExpectEachOnce(db, files);
}
