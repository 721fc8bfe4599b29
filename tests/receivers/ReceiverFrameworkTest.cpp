#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/Options.h"
#include "core/Registry.h"
#include "core/System.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SystemLanguage.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctoControl.h"
#include "receivers/octopus/OctoReceiverModule.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/support/TestEnv.h"
#include "ui/HelpSystem.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits (at most `ms`) until the condition holds; its last value.
template <class F>
bool WaitFor(F condition, int ms)
{
    const auto start = Clock::now();
    while (!condition()) {
        if (MsSince(start) > ms)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::string> Names(const std::string& dir, const std::string& ending)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveAll(const std::string& dir, const std::string& ending)
{
    for (const std::string& name : Names(dir, ending))
        fs::remove(dir + name);
}

// The Octopus plug-in's application object, run in the test's own process; the exchange folder
// (which becomes the receive folder) emptied of device and exam files.
class ReceiverFramework : public ::testing::Test {
protected:
    void SetUp() override
    {
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        for (const char* ending : {".OC1", ".gftemp", ".INI"})
            RemoveAll(exchange, ending);
        ASSERT_EQ(modul.InitInstance(), 1);
        // A clock standing just before a full second keeps the line's waits for the next second short.
        platform::SetFixedLocalTime({2026, 3, 4, 10, 20, 30, 99});
    }
    void TearDown() override
    {
        modul.ExitInstance();
        for (const std::string& path : mapped)
            platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey, path);
        for (const char* ending : {".OC1", ".gftemp", ".INI"})
            RemoveAll(exchange, ending);
        SetLanguageTexts({});
    }

    // COM<port> becomes the device node `path`.
    void MapPort(int port, const std::string& path)
    {
        ASSERT_EQ(RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, path,
                                     "COM" + std::to_string(port), nullptr, 0),
                  1);
        mapped.push_back(path);
    }

    OctoReceiverModul_class modul;
    std::string exchange;
    std::vector<std::string> mapped;
};
}  // namespace

// A handle is an index into the module's table; unknown and deleted handles are refused. A
// file interface opens at once, without a worker and without a message.
TEST_F(ReceiverFramework, HandlesAndFileInterfaces)
{
    EXPECT_EQ(modul.TimerAktiv(), 1);
    const int32_t first = modul.ControlAnlegen(0);
    const int32_t second = modul.ControlAnlegen(0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(modul.Control(first)->WorkerVorhanden(), 0);
    EXPECT_EQ(EmpfangsVerzeichnis(), exchange);

    EXPECT_EQ(modul.ControlOeffnen(first, 1), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(modul.ControlOeffnen(99, 0), 0);
    EXPECT_EQ(modul.ControlOeffnen(0, 0), 0);

    EXPECT_EQ(modul.ControlLoeschen(first), 1);
    EXPECT_EQ(modul.ControlLoeschen(first), 0);
    EXPECT_EQ(modul.ControlOeffnen(first, 0), 0);
    EXPECT_EQ(modul.ControlAnzahl(), 1);
    EXPECT_EQ(modul.ControlAnlegen(0), 3);  // a handle is not given twice

    modul.ExitInstance();  // destroys the controls left
    EXPECT_EQ(modul.ControlAnzahl(), 0);
    EXPECT_EQ(modul.TimerAktiv(), 0);
    EXPECT_EQ(modul.ControlOeffnen(second, 0), 0);
}

// The module has a help system of its own while it is loaded, for the user-interface language.
TEST_F(ReceiverFramework, TheModuleHasItsHelpSystemWhileLoaded)
{
    ASSERT_NE(modul.Hilfe(), nullptr);
    const int sprache = ProgrammSprache != 0 ? ProgrammSprache : platform::SystemLanguageId();
    const char* datei = (sprache & 0xFF) == 7 ? "V_GERMAN.CHM" : "V_ENGLIS.CHM";
    EXPECT_EQ(modul.Hilfe()->HelpFile(), System_klasse::ApplikationVerzeichnis() + datei);
    modul.ExitInstance();
    EXPECT_EQ(modul.Hilfe(), nullptr);
}

// Without a control the tick only re-arms. The start-up clean-up runs at the first tick that
// finds a control, once per load; every tick polls.
TEST_F(ReceiverFramework, TickCleansUpOnceAndPolls)
{
    octodatei::Write(exchange + "^a.OC1", octodatei::O123());
    EXPECT_EQ(modul.TimerAbgelaufen(nullptr), 1);
    EXPECT_EQ(Names(exchange, ".OC1"), std::vector<std::string>{"^a.OC1"});
    EXPECT_EQ(modul.TimerAktiv(), 1);

    modul.ControlAnlegen(0);
    EXPECT_EQ(modul.TimerAbgelaufen(nullptr), 1);
    EXPECT_TRUE(Names(exchange, ".OC1").empty());
    EXPECT_EQ(Names(exchange, ".gftemp").size(), 1u);

    octodatei::Write(exchange + "^b.OC1", octodatei::O123());
    modul.TimerAbgelaufen(nullptr);
    EXPECT_EQ(Names(exchange, ".OC1"), std::vector<std::string>{"^b.OC1"});
    EXPECT_EQ(modul.TimerAktiv(), 1);
}

// The report of Reset: shown on request or when the line does not open. The receiver settings
// file may replace the baud rate.
TEST_F(ReceiverFramework, ResetOpensTheLineAndReports)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);  // where the line cannot be opened
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapPort(1, peer.SlavePath());
    MapPort(2, testenv::FreshDir("no-device") + "/ttyNONE");
    {
        std::ofstream ini(exchange + "Halvik.INI");
        ini << "[Receiver]\r\nCom1_Baudrate=4800\r\n";
    }
    const struct {
        int port;
        int show;
        int result;
        const char* report;  // null: none shown
    } cases[] = {
        {1, 0, 1, nullptr},
        {1, 1, 1, "COM PORT 1\n\n  Baudrate=4800\n\n  Parity=EVEN\n\n  Data bits=8\n\n  Stop bits=1"},
        {2, 0, 0, "COM PORT 2\n\n  Baudrate=9600\n\n  Parity=EVEN\n\n  Data bits=8\n\n  Stop bits=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port * 10 + c.show);
        testenv::Dialogs().ClearShown();
        const int32_t handle = modul.ControlAnlegen(c.port);
        ASSERT_NE(handle, 0);
        EXPECT_EQ(modul.Control(handle)->WorkerVorhanden(), 1);
        EXPECT_EQ(modul.ControlOeffnen(handle, c.show), c.result);
        std::vector<std::string> shown;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            if (r.kind == DialogRequest::Kind::Information)  // the port's own warning aside
                shown.push_back(r.text);
        EXPECT_EQ(shown, c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
        const auto start = Clock::now();
        EXPECT_EQ(modul.ControlLoeschen(handle), 1);
        EXPECT_LT(MsSince(start), 1000);
    }
}

// Stopping a port returns at once, whether its worker never started (the line did not open),
// waits for characters, or is in the middle of a reception; the worker has ended on return.
TEST_F(ReceiverFramework, StopReturnsAtOnce)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapPort(1, peer.SlavePath());

    int32_t handle = modul.ControlAnlegen(1);
    auto start = Clock::now();
    EXPECT_EQ(modul.ControlLoeschen(handle), 1);  // never opened: the waiting worker just ends
    EXPECT_LT(MsSince(start), 500);

    handle = modul.ControlAnlegen(1);
    ReceiverControl_class* control = modul.Control(handle);
    ASSERT_EQ(modul.ControlOeffnen(handle, 0), 1);
    ASSERT_TRUE(WaitFor([&] { return control->Laeuft() == 1; }, 3000));
    start = Clock::now();
    EXPECT_EQ(modul.ControlLoeschen(handle), 1);
    EXPECT_LT(MsSince(start), 500);
}

// A transmission received by the worker is stored as a device file, and the next tick turns it
// into an exam; the port can be stopped while the reception still waits for the next frame.
TEST_F(ReceiverFramework, ReceivedExamConvertsAtTheNextTick)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    MapPort(1, peer.SlavePath());
    const int32_t handle = modul.ControlAnlegen(1);
    ASSERT_EQ(modul.ControlOeffnen(handle, 0), 1);
    ASSERT_TRUE(WaitFor([&] { return modul.Control(handle)->Laeuft() == 1; }, 3000));

    const octodatei::Bytes file = octodatei::O123();
    ASSERT_TRUE(peer.Send("\x05"));
    EXPECT_EQ(peer.Receive(1, 5000), "\x06");
    ASSERT_TRUE(peer.Send("\x02" + std::string(file.begin(), file.end()) + "\x04"));
    EXPECT_EQ(peer.Receive(1, 5000), "\x06");
    ASSERT_TRUE(WaitFor([&] { return Names(exchange, ".OC1").size() == 1; }, 5000));
    // The running number in front counts this process's device files; the time and the port follow.
    const std::string name = Names(exchange, ".OC1").front();
    EXPECT_EQ(name.substr(3), "2030.COM1.OC1") << name;

    modul.TimerAbgelaufen(nullptr);
    const std::vector<std::string> written = Names(exchange, ".gftemp");
    ASSERT_EQ(written.size(), 1u);
    GFRohdaten_klasse exam;
    GfRohdatFile_klasse reader;
    ASSERT_EQ(reader.Lesen(exam, exchange + written[0]), 0);
    EXPECT_EQ(exam.PatientDaten()->patientName, "MUSTER, ERIKA");
    EXPECT_EQ(*exam.PunktAnzahl(), 2);

    const auto start = Clock::now();
    EXPECT_EQ(modul.ControlLoeschen(handle), 1);
    EXPECT_LT(MsSince(start), 500);
}
