// The agent's status window: which exam files count as waiting, the pop-up signal on the first
// and every fourth waiting tick, the count and the list of waiting exams, automatic minimising
// with its status line, the closing questions and the saved placement; and the agent's side of
// the receiver manager (its activation road and the port list).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

#include "agent/LumdrakeDialog.h"
#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "app/TickWorker.h"
#include "core/Options.h"
#include "core/Registry.h"
#include "core/System.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"

namespace fs = std::filesystem;

namespace {

void SetAge(const std::string& path, double seconds)
{
    const auto when =
        fs::file_time_type::clock::now() -
        std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(seconds));
    fs::last_write_time(path, when);
}

String_class Text(int id)
{
    String_class text;
    text.LoadText(id);
    return text;
}

void Configure(std::initializer_list<std::pair<int, int>> ports, int agentUsed, int autoMinimise)
{
    importtest::EmpfangEinstellen(ports, agentUsed);
    Optionen_klasse options;
    options.Einlesen();
    options.Daten.SetAgentWindowOption(autoMinimise);
    options.Setzen();
}

class StatusWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        importtest::Aufraeumen(exchange);
        Configure({}, 0, 0);
        options.Einlesen();
        dialog = std::make_unique<LumdrakeDialog_klasse>(options, nullptr);
        dialog->Titel = "Lumdrake  test";
        dialog->OnInitDialog();
        dialog->show();
    }
    void TearDown() override
    {
        dialog.reset();
        importtest::Aufraeumen(exchange);
    }
    std::string Waiting(const std::string& stem, int n, double age)
    {
        const std::string path = importtest::Schreiben(exchange, stem, n);
        SetAge(path, age);
        return path;
    }

    std::string exchange;
    Optionen_klasse options;
    std::unique_ptr<LumdrakeDialog_klasse> dialog;
};

}  // namespace

TEST_F(StatusWindow, AnExamFileWaitsOnceItIsOlderThanFiveSeconds)
{
    EXPECT_EQ(dialog->WartendeDatenPruefen(), 0);  // nothing in the folder
    const struct {
        double age;
        int waiting;
    } cases[] = {{3, 0}, {6, 1}, {-60, 1}};  // -60: dated in the future, a clock set back
    const std::string path = Waiting("exam", 1, 0);
    for (const auto& c : cases) {
        SetAge(path, c.age);
        EXPECT_EQ(dialog->WartendeDatenPruefen(), c.waiting) << c.age;
    }
    // The oldest file decides.
    Waiting("young", 2, 1);
    SetAge(path, 7);
    EXPECT_EQ(dialog->WartendeDatenPruefen(), 1);
}

TEST_F(StatusWindow, WaitingExamsBringTheWindowForwardOnTheFirstAndEveryFourthTick)
{
    const std::string path = Waiting("exam", 1, 6);
    std::vector<int> forward;
    for (int tick = 1; tick <= 9; ++tick) {
        const int before = dialog->NachVorneGeholt;
        dialog->WaitingDataTimerAbgelaufen(nullptr);
        if (dialog->NachVorneGeholt != before)
            forward.push_back(tick);
    }
    EXPECT_EQ(forward, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(dialog->DatenWarten, 1);

    // Imported meanwhile: the next tick ends the waiting state; exams that come again start
    // the signal anew at once.
    fs::remove(path);
    dialog->WaitingDataTimerAbgelaufen(nullptr);
    EXPECT_EQ(dialog->DatenWarten, 0);
    Waiting("again", 2, 6);
    const int before = dialog->NachVorneGeholt;
    dialog->WaitingDataTimerAbgelaufen(nullptr);
    EXPECT_EQ(dialog->NachVorneGeholt, before + 1);
}

// The exchange folder on a share that hangs: the handlers leave it while the program's worker is
// stuck there (the window goes on), tell it once it lasts, and work again, the notice taken down,
// once the worker is free.
TEST_F(StatusWindow, TheHandlersLeaveTheExchangeFolderWhileItDoesNotAnswer)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55290);
    Waiting("exam", 1, 6);
    TickWorker_klasse& worker = TickWorker_klasse::Programm();
    auto los = std::make_shared<std::promise<void>>();
    std::shared_future<void> frei = los->get_future().share();
    ASSERT_EQ(worker.Ausfuehren(
                  [frei, &worker, this] {
                      worker.Stelle(exchange);
                      frei.wait();
                  },
                  50),
              TickWorker_klasse::Ergebnis::Laeuft);
    testenv::Dialogs().ClearShown();
    const String_class before = dialog->WarteAnzahlText;
    for (int second : {0, 5, 10, 15}) {
        platform::SetFixedLocalTime({2026, 3, 2, 10, 0, second, 0});
        dialog->RefreshTimerAbgelaufen(nullptr);
        dialog->WaitingDataTimerAbgelaufen(nullptr);
    }
    EXPECT_EQ(dialog->WarteAnzahlText, before) << "the refresh looked into the folder";
    EXPECT_EQ(dialog->DatenWarten, 0) << "the waiting tick looked into the folder";
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u) << "told once while it lasts";
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(exchange), std::string::npos)
        << testenv::Dialogs().Shown()[0].text;

    los->set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.Woran().empty() && worker.HaengtSeitMs() == 0; }, 5000));
    dialog->RefreshTimerAbgelaufen(nullptr);
    dialog->WaitingDataTimerAbgelaufen(nullptr);
    EXPECT_EQ(dialog->WarteAnzahlText, "1 " + Text(32865));
    EXPECT_EQ(dialog->DatenWarten, 1);
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0) << "the notice stands after the folder answered";
    platform::ClearFixedLocalTime();
}

TEST_F(StatusWindow, TheCountShowsEveryFileAndTheListAtMostSevenReadableExams)
{
    for (int n = 1; n <= 10; ++n)
        Waiting("exam" + std::to_string(n), n, 6);
    dialog->WartendeDatenLesen();
    EXPECT_EQ(dialog->WarteAnzahlText, "10 " + Text(32865));
    const std::string list = dialog->WarteListe;
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 7);
    EXPECT_NE(list.find("\r\n"), std::string::npos);

    // A file that cannot be read is counted, not listed.
    importtest::Aufraeumen(exchange);
    std::ofstream(exchange + "broken.gftemp") << "not an exam";
    dialog->WartendeDatenLesen();
    EXPECT_EQ(dialog->WarteAnzahlText, "1 " + Text(32865));
    EXPECT_EQ(dialog->WarteListe, "");
}

TEST_F(StatusWindow, TheCheckBoxMinimisesWhileNothingWaitsAndTheStatusLineSaysWhy)
{
    ASSERT_FALSE(dialog->isMinimized());
    dialog->MinimierenUmschalten();
    Optionen_klasse stored;
    stored.Einlesen();
    EXPECT_EQ(stored.Daten.AgentWindowOption(), 1);
    EXPECT_TRUE(dialog->isMinimized());
    dialog->RefreshTimerAbgelaufen(nullptr);
    QTest::qWait(400);  // the blinking ends on the text
    EXPECT_EQ(dialog->Statuszeile, "MINIMIZING");

    // Restored by the user while nothing waits: the first tick notes it, the second minimises.
    dialog->showNormal();
    dialog->WaitingDataTimerAbgelaufen(nullptr);
    EXPECT_FALSE(dialog->isMinimized());
    dialog->WaitingDataTimerAbgelaufen(nullptr);
    EXPECT_TRUE(dialog->isMinimized());

    // Exams wait: the window comes forward and stays; the status line asks for the program.
    Waiting("exam", 1, 6);
    dialog->WaitingDataTimerAbgelaufen(nullptr);
    dialog->WaitingDataTimerAbgelaufen(nullptr);
    EXPECT_FALSE(dialog->isMinimized());
    dialog->RefreshTimerAbgelaufen(nullptr);
    QTest::qWait(400);
    EXPECT_EQ(dialog->Statuszeile, Text(32864));

    dialog->MinimierenUmschalten();
    stored.Einlesen();
    EXPECT_EQ(stored.Daten.AgentWindowOption(), 0);
}

TEST_F(StatusWindow, ClosingAsksAndOnlyYesEndsTheAgent)
{
    dialog->hide();
    dialog->TimerStarten("Lumdrake  test");
    // The user's steps, one per run of the dialog: close and say no, Enter (no question),
    // close and say yes.
    std::vector<std::function<void()>> steps = {[this] { dialog->reject(); }, [this] { dialog->accept(); },
                                                [this] { dialog->reject(); }};
    int runs = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (dialog->isVisible() && runs < static_cast<int>(steps.size()))
            steps[runs++]();
    });
    driver.start();
    testenv::Dialogs().Answer(7);
    testenv::Dialogs().Answer(6);
    EXPECT_EQ(dialog->DialogAusfuehren(), 2);
    EXPECT_EQ(runs, 3);
    std::vector<int> asked;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        asked.push_back(r.textId);
    EXPECT_EQ(asked, (std::vector<int>{32863, 32863}));
}

TEST_F(StatusWindow, ASavedPlacementIsAppliedUnlessItsTopIsAboveTheScreen)
{
    dialog->setGeometry(40, 60, 380, 300);
    dialog->WaitingDataTimerAbgelaufen(nullptr);  // saves the placement
    uint8_t record[44] = {};
    String_class text;
    ASSERT_EQ(RegistryValueRead(HKEY_CURRENT_USER, LumdrakeDialog_klasse::kPlatzierungSchluessel,
                                LumdrakeDialog_klasse::kPlatzierungWert, text, record, 44),
              1);
    EXPECT_EQ(platform::LiesI32(record), 44);
    EXPECT_EQ(platform::LiesI32(record, 32), dialog->geometry().top());

    LumdrakeDialog_klasse again(options, nullptr);
    again.OnInitDialog();
    EXPECT_EQ(again.geometry().topLeft(), dialog->geometry().topLeft());

    platform::SchreibI32(record, 32, -5);
    RegistryValueWrite(HKEY_CURRENT_USER, LumdrakeDialog_klasse::kPlatzierungSchluessel,
                       LumdrakeDialog_klasse::kPlatzierungWert, String_class(), record, 44);
    LumdrakeDialog_klasse above(options, nullptr);
    const QRect before = above.geometry();
    above.OnInitDialog();
    EXPECT_EQ(above.geometry(), before);
}

// The agent's road through the receiver manager, with the stand-in plug-in.
class AgentReceivers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(System_klasse::ExchangeVerzeichnis());
        System_klasse::PollingStempelLoeschen(System_klasse::ExchangeVerzeichnis());
        ReceiverInstanz_klasse::Pluginordner() = FAKE_PLUGIN_FOLDER;
        unsetenv("FAKE_RECEIVER_MODE");
        unsetenv("FAKE_RECEIVER_LOG");
    }
    void TearDown() override
    {
        ReceiverInstanz_klasse::Pluginordner().clear();
        System_klasse::PollingStempelLoeschen(System_klasse::ExchangeVerzeichnis());
    }
};

TEST_F(AgentReceivers, TheAgentBindsItsPortsAndListsThem)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Configure({{1, 2}, {5, 14}}, 1, 0);
    ReceiverManager_klasse manager;
    // Semtiva is not among the stand-ins: one of two ports fails.
    setenv("FAKE_RECEIVER_MODE", "", 1);
    EXPECT_EQ(manager.EmpfaengerAktivieren(0, 1), -1);
    EXPECT_EQ(manager.PortListeText(), "  " + String_class::DeviceDisplayName(2) + "  (COM1)\r\n");
    manager.Freigeben();

    Configure({{1, 2}, {5, 17}}, 1, 0);
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(manager.EmpfaengerAktivieren(0, 1), 2);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());  // the agent road never starts an agent
    EXPECT_EQ(manager.PortListeText(), "  " + String_class::DeviceDisplayName(2) + "  (COM1)\r\n" + "  " +
                                           String_class::DeviceDisplayName(17) + "  (FILE)\r\n");
    manager.Freigeben();
    EXPECT_EQ(manager.PortListeText(), "");
}

TEST_F(AgentReceivers, WhileAnotherProcessReceivesTheAgentWarnsAndBindsNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32874);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32875);
    System_klasse::PollingStempelSchreiben(System_klasse::ExchangeVerzeichnis());  // a live receiver
    const struct {
        int agentUsed;
        int showMessages;
        std::vector<int> warnings;
    } cases[] = {{1, 1, {32874}}, {1, 0, {32874}}, {0, 1, {32875}}, {0, 0, {}}};
    for (const auto& c : cases) {
        Configure({{5, 2}}, c.agentUsed, 0);
        testenv::Dialogs().ClearShown();
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(0, c.showMessages), 0);
        EXPECT_EQ(manager.ModuleGeladen(), 0);
        std::vector<int> shown;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            shown.push_back(r.textId);
        EXPECT_EQ(shown, c.warnings) << c.agentUsed << c.showMessages;
        EXPECT_EQ(manager.BindenNachholen(), 0);
    }
}

// The window in both languages at 380 x 300, Liberation Sans 11 px without smoothing: two bound
// ports, two waiting exams listed, the status line asking for the main program, the check box
// on. Checked by eye: the headings "Receiving on:" / "Empfang über:" and "Waiting exams:" /
// "Wartende Untersuchungen:", each port line with its device and "(COM1)" / "(FILE)", the count
// with its text, one line per exam (name, eye, date and time), the red status line, the check
// box and the help button, nothing cut off.
TEST_F(StatusWindow, TheWindowInBothLanguages)
{
    const QFont before = QApplication::font();
    QApplication::setFont(goldenbild::DialogFont());
    Waiting("exam1", 1, 6);
    Waiting("exam2", 2, 6);
    for (const auto& [language, name] :
         {std::pair<uint16_t, const char*>{9, "status-en"}, {1031, "status-de"}}) {
        ResourceManager_klasse manager;
        ASSERT_EQ(manager.LoadLanguageLibrary(language, "", 0), 1);
        LumdrakeDialog_klasse window(options, nullptr);
        window.Titel = "Lumdrake  3.7.0";
        window.OnInitDialog();
        window.PortListe = "  " + String_class::DeviceDisplayName(2) + "  (COM1)\r\n  " +
                           String_class::DeviceDisplayName(17) + "  (FILE)\r\n";
        window.Statuszeile = Text(32864);
        window.AutoMinimierenKnopf = 1;
        window.DatenZeigen();
        window.setGeometry(0, 0, 380, 300);
        window.show();
        QApplication::processEvents();
        goldenbild::Check(VELMORIN_AGENT_GOLDEN, name, window.grab().toImage());
        manager.FreeLanguageLibrary(1);
    }
    QApplication::setFont(before);
}
