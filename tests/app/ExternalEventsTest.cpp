// External events: what each name does, once, and what comes from other processes (a peer of the
// same user is heard, with the cells it names as numbers; another user's peer is not).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>
#include <map>
#include <string>

#include "app/Events.h"
#include "app/ScriptHandler.h"
#include "app/TorvaleApplication.h"
#include "platform/LocalMessages.h"
#include "tests/app/AppFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageCapture.h"

namespace {

constexpr const char* kPeerMode = "VELMORIN_EVENT_PEER";
constexpr const char* kPeerRoot = "VELMORIN_EVENT_PEER_ROOT";
constexpr const char* kPeerHome = "VELMORIN_EVENT_PEER_HOME";

// The display calls of the events, with the cells they name.
struct DisplayLog : FakeDatabases {
    void AnzeigeFuerZellen(QObject*, int id, Table_class& cells) override
    {
        log.push_back(Entry("display", id, cells));
    }
    void SichtbareAktualisieren(QObject*, Table_class& cells) override
    {
        log.push_back(Entry("refresh", 0, cells));
    }
    void SerieCursor(QObject*, int cell) override { log.push_back("cursor " + std::to_string(cell)); }
    void SerieAnzeigen(QObject*) override { log.push_back("series"); }
    int SerieSichtbar(QObject*) override { return seriesVisible; }
    void SerieKnopfDruecken(QObject*, int id) override { log.push_back("press " + std::to_string(id)); }
    void AuswahlAnzeigen(QObject*) override { log.push_back("show selection"); }
    int AuswahlUebernehmen(QObject*) override { return selectionTaken; }
    int seriesVisible = 0;
    int selectionTaken = 1;
    static std::string Entry(const char* what, int id, Table_class& cells)
    {
        std::string text = what;
        if (id)
            text += " " + std::to_string(id);
        std::map<int32_t, intptr_t> ordered;
        Table_class::Pos pos = cells.GetStartPosition();
        while (pos) {
            int32_t key = 0;
            void* value = nullptr;
            cells.GetNextAssoc(pos, key, value);
            ordered[key] = reinterpret_cast<intptr_t>(value);
        }
        for (const auto& [key, value] : ordered)
            text += " " + std::to_string(key) + "=" + std::to_string(value);
        return text;
    }
};

struct ExternalEvents : Started {
    void SetUp() override
    {
        Started::SetUp();
        SetDatabaseServices(&displays);
        ASSERT_TRUE(Start(""));
        active = Child("patients");
        app->Hauptfenster()->Client()->setActiveSubWindow(active);
        displays.owner = databases.owner;
        displays.log.clear();
    }
    void TearDown() override
    {
        platform::SetPeerUserOverride(std::nullopt);
        Started::TearDown();
    }
    void Event(const char* name, std::map<int, intptr_t> data = {})
    {
        ApplicationEvent event;
        event.Ereignisname = name;
        event.Daten = std::move(data);
        app->SkriptHandler()->LetzterFehlerCode = 0;
        app->ExternesEreignis(&event);
        QCoreApplication::processEvents();
    }
    // A copy of this program that sends the events of `mode`; its exit code.
    int RunPeer(const char* mode)
    {
        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kPeerMode, mode);
        environment.insert(kPeerRoot, QString::fromLocal8Bit(std::getenv("VELMORIN_ROOT")));
        // And the same user's home folder, where the message sockets are.
        environment.insert(kPeerHome, QString::fromLocal8Bit(std::getenv("HOME")));
        peer.setProcessEnvironment(environment);
        peer.setProcessChannelMode(QProcess::ForwardedChannels);
        peer.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EventPeer.Sends"});
        // The peer's end may be handled inside processEvents (then waitForFinished stays false):
        // the loop asks for the state, and gives up after a while.
        QElapsedTimer clock;
        clock.start();
        while (peer.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            peer.waitForFinished(20);
            QCoreApplication::processEvents();
        }
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
            ADD_FAILURE() << "the peer did not end within a minute";
            return -1;
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    }
    DisplayLog displays;
    ChildFrame_class* active = nullptr;
};

TEST_F(ExternalEvents, EachNameTakesItsRoadAndTheRestIsLoggedNotShown)
{
    const struct {
        const char* name;
        std::map<int, intptr_t> data;
        std::vector<std::string> effect;
        int error;  // the logged error, 0 for none
    } cases[] = {
        {"Velmorin event: Display single", {{1, 4}}, {"display 32835 1=4"}, 0},
        {"Velmorin event: Display Trend", {{1, 2}, {2, 6}}, {"display 32837 1=2 2=6"}, 0},
        {"Velmorin event: Select OD/OS", {{1, 3}}, {"refresh 1=3"}, 0},
        {"Velmorin event: Set cursor", {{1, 7}}, {"cursor 7"}, 0},
        {"Velmorin event: Set cursor", {}, {}, -5},
        {"Velmorin event: Display series", {}, {"series"}, 0},
        {"Velmorin event: Display zweites Fenster", {}, {}, 0},  // nothing waits
        {"System event: System Shutdown", {}, {"close all"}, 0},
        {"MSG_CLOSE_WND", {}, {}, 0},  // no message-file link: consumed
        {"GDT_OpenPatient", {{1, 5}}, {}, 0},
        {"GDT_NewData", {}, {}, -5},
        {"Velmorin event: Close displays", {}, {}, -5},
        {"Another program's name", {}, {}, -5},
    };
    for (const auto& c : cases) {
        displays.log.clear();
        testenv::Dialogs().ClearShown();
        Event(c.name, c.data);
        EXPECT_EQ(displays.log, c.effect) << c.name;
        EXPECT_EQ(app->SkriptHandler()->LetzterFehlerCode, c.error) << c.name;
        EXPECT_TRUE(testenv::Dialogs().Shown().empty()) << c.name;
    }

    // Without an active database the display events and the shutdown notice do nothing.
    app->Hauptfenster()->Client()->setActiveSubWindow(nullptr);
    displays.owner.clear();
    displays.log.clear();
    for (const char* name : {"System event: System Shutdown", "Velmorin event: Display single"}) {
        Event(name, {{1, 1}});
        EXPECT_EQ(app->SkriptHandler()->LetzterFehlerCode, -5) << name;
    }
    EXPECT_TRUE(displays.log.empty());
}

// The second displays wait for the series: the button is pressed by a posted follow-up, after the
// event that asked for it has returned; without a visible series the test list shows its
// selection first. A selection the displays do not take is reported.
TEST_F(ExternalEvents, SecondDisplaysFollowTheSeriesAndAFailedSelectionIsReported)
{
    displays.seriesVisible = 1;
    app->InternesEreignis(-1016, 0);
    EXPECT_TRUE(displays.log.empty()) << "posted, not called";
    QCoreApplication::processEvents();
    EXPECT_EQ(displays.log, std::vector<std::string>{"press 32836"});

    displays.log.clear();
    displays.seriesVisible = 0;
    app->InternesEreignis(-1015, 0);
    EXPECT_EQ(displays.log, std::vector<std::string>{"show selection"});
    EXPECT_EQ(app->SkriptHandler()->WartendeAnzeige, 2);

    displays.log.clear();
    displays.selectionTaken = 0;
    app->InternesEreignis(-1011, 0);
    EXPECT_EQ(app->SkriptHandler()->LetzterFehlerCode, -3);
    EXPECT_EQ(app->SkriptHandler()->LetzteFehlerZeile, 755);
    EXPECT_TRUE(displays.log.empty()) << "no series without the selection";
}

TEST_F(ExternalEvents, APeerOfTheUserIsHeardOnceAndAnotherUsersPeerNotAtAll)
{
    ASSERT_TRUE(app->StartupWindow && app->StartupWindow->Reachable());
    EXPECT_EQ(RunPeer("same-user"), 0);
    EXPECT_EQ(displays.log,
              (std::vector<std::string>{"display 32835 1=3", "refresh 1=1 2=2", "display 32836"}))
        << "each event once, the cells from the numbers of its text, a text of no numbers naming none";

    displays.log.clear();
    platform::SetPeerUserOverride(static_cast<uint32_t>(geteuid()) + 1);
    EXPECT_EQ(RunPeer("other-user"), 0);
    EXPECT_TRUE(displays.log.empty());
}

TEST(Events, APeersTextNamesCellsOnlyAsAListOfNumbers)
{
    Table_class table;
    ExterneEreignisseRegistrieren(&table);
    const int single = platform::RegisteredMessageId("Velmorin event: Display single");
    const int popup = platform::RegisteredMessageId("MSG_POPUP_APP");
    const struct {
        int message;
        const char* text;
        std::map<int, intptr_t> cells;
    } cases[] = {
        {single, "3 17", {{1, 3}, {2, 17}}},
        {single, "  5 ", {{1, 5}}},
        {single, "", {}},
        {single, "3,4", {}},
        {single, "-1", {}},
        {single, "99999999999", {}},  // longer than a cell number
        {popup, "1 2", {}},           // an event without data
    };
    for (const auto& c : cases) {
        ApplicationEvent event;
        ASSERT_TRUE(EreignisAufbauen(table, c.message, 77, 88, true, event, c.text));
        EXPECT_EQ(event.Daten, c.cells) << c.text;
    }
    std::string many;
    for (int i = 0; i <= kMaxPeerCells; ++i)
        many += std::to_string(i) + " ";
    ApplicationEvent event;
    EreignisAufbauen(table, single, 0, 0, true, event, many);
    EXPECT_TRUE(event.Daten.empty()) << "more cells than a display takes";
}

// The peer process of the test above: runs only when started by it.
TEST(EventPeer, Sends)
{
    const char* mode = std::getenv(kPeerMode);
    if (!mode)
        GTEST_SKIP() << "started by ExternalEvents only";
    setenv("VELMORIN_ROOT", std::getenv(kPeerRoot), 1);
    if (const char* home = std::getenv(kPeerHome))
        setenv("HOME", home, 1);
    const bool heard = std::string(mode) == "same-user";
    const std::string shell = MessageCapture_class::kShellTitle;
    EXPECT_EQ(platform::SendWindowMessage(shell, {"Velmorin event: Display single", 0, 0, "3"}), heard);
    EXPECT_EQ(platform::SendWindowMessage(shell, {"Velmorin event: Select series", 0, 0, "1 2"}), heard);
    EXPECT_EQ(platform::SendWindowMessage(shell, {"Velmorin event: Display OD/OS", 0, 0, "x41"}), heard);
    EXPECT_FALSE(platform::SendWindowMessage(shell, {"Nobody's event", 0, 0, ""}));
}

}  // namespace
