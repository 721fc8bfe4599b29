// Binding the configured ports to their receiver plug-ins: the library a device type chooses,
// loading only by absolute path and only of the program's version, the failures and their
// warnings, the polling stamp, the bound types in the options record, the title part, and
// everything unbound again at exit.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/ReceiverInstance.h"
#include "app/ReceiverManager.h"
#include "core/Options.h"
#include "core/System.h"
#include "platform/FileVersion.h"
#include "platform/Machine.h"
#include "platform/Root.h"
#include "platform/SerialPort.h"
#include "platform/SerialPorts.h"
#include "tests/app/ImportFiles.h"
#include "tests/app/OtherHolders.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"
#include "ui/ResourceManager.h"

namespace fs = std::filesystem;

namespace {

const std::string kFakeFolder = FAKE_PLUGIN_FOLDER;

std::string Stamp()
{
    return System_klasse::ExchangeVerzeichnis() + "RxDLL_LastPolling.dat";
}

// The options record as stored now.
OptionsRecord Stored()
{
    Optionen_klasse options;
    options.Einlesen();
    return options.Daten;
}

void Configure(std::initializer_list<std::pair<int, int>> ports, int agentUsed = 0)
{
    importtest::EmpfangEinstellen(ports, agentUsed);
}

std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Log()
{
    std::ifstream in(testenv::TempRoot() + "/fake.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Binding : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(System_klasse::ExchangeVerzeichnis());
        System_klasse::PollingStempelLoeschen(System_klasse::ExchangeVerzeichnis());
        fs::remove(testenv::TempRoot() + "/fake.log");
        setenv("FAKE_RECEIVER_LOG", (testenv::TempRoot() + "/fake.log").c_str(), 1);
        unsetenv("FAKE_RECEIVER_MODE");
        ReceiverInstanz_klasse::Pluginordner() = kFakeFolder;
        // The on-board serial ports of a device folder of the test's own (the stand-in plug-in
        // never opens them; the manager looks whether they are there).
        dev = testenv::FreshDir("binding-dev");
        for (const char* node : {"ttyS0", "ttyS1", "ttyS2", "ttyS3"})
            std::ofstream(dev + "/" + node) << "";
        platform::SetDeviceFolder(dev);
        Configure({});
    }
    void TearDown() override
    {
        platform::SetDeviceFolder("");
        ReceiverInstanz_klasse::Pluginordner().clear();
        unsetenv("FAKE_RECEIVER_MODE");
        unsetenv("FAKE_RECEIVER_PORTS");
        System_klasse::PollingStempelLoeschen(System_klasse::ExchangeVerzeichnis());
    }
    std::string dev;
};

}  // namespace

TEST(ReceiverLibrary, TheDeviceGroupChoosesTheLibrary)
{
    const struct {
        int device;
        const char* library;
    } cases[] = {{0, "Brisault.so"},
                 {13, "Brisault.so"},
                 {2, "Kalvenor.so"},
                 {17, "Kalvenor.so"},
                 {42, "Kalvenor.so"},
                 {20, "Kalvenor.so"},
                 {14, "Semtiva.so"},
                 {30, "Semtiva.so"},
                 {34, "Semtiva.so"},
                 {45, "Semtiva.so"},
                 {1, ""},
                 {4, ""},
                 {9, ""},
                 {46, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ReceiverInstanz_klasse::BibliothekName(c.device), c.library) << c.device;
}

TEST_F(Binding, AFilePortLoadsItsLibraryByPathAndOpensItsReceiver)
{
    ReceiverInstanz_klasse file(5, 2);
    ASSERT_EQ(file.Laden(0), 1);
    EXPECT_EQ(file.Modulpfad(), kFakeFolder + "Kalvenor.so");
    EXPECT_EQ(file.Instanz, 7);
    EXPECT_EQ(file.Laden(0), 1);  // loaded already: nothing again
    file.Entladen();
    EXPECT_EQ(Log(), "init 0\nreset 7 0\nexit 7\n");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // Port 7 binds nothing and says nothing.
    ReceiverInstanz_klasse seven(7, 2);
    EXPECT_EQ(seven.Laden(0), 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(Binding, FailuresAreWarnedAndLeaveNothingLoaded)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
    const std::string display = String_class::DeviceDisplayName(2);
    String_class text32;
    text32.LoadText(32);
    String_class text32851;
    text32851.LoadText(32851);
    const std::string otherVersion = testenv::FreshDir("other-version") + "/";
    std::ofstream(otherVersion + "Kalvenor.so") << "\x7fVLM-FILEVERSION:3.6.0.1\x7f";
    const std::string empty = testenv::FreshDir("no-plugins") + "/";
    const struct Case {
        const char* name;
        int16_t port;
        int device;
        const char* mode;
        std::string folder;
        std::string log;
        std::vector<std::string> warnings;
    } cases[] = {
        {"init fails",
         1,
         2,
         "init0",
         kFakeFolder,
         "init 1\n",
         {"COM1 interface: " + display + "\n\n" + text32}},
        {"reset fails",
         2,
         2,
         "reset0",
         kFakeFolder,
         "init 2\nreset 7 0\nexit 7\n",
         {"COM2 interface: " + display + "\n\n" + text32}},
        {"unknown device",
         5,
         1,
         "",
         kFakeFolder,
         "",
         {"unknown device type", "***  Connection failure  " + String_class::DeviceDisplayName(1) +
                                     "  ***\n\n" + text32851 + "\n\nModul Name:  "}},
        {"missing library",
         5,
         2,
         "",
         empty,
         "",
         {"***  Connection failure  " + display + "  ***\n\n" + text32851 + "\n\nModul Name:  KALVENOR.SO"}},
        {"other version",
         5,
         2,
         "",
         otherVersion,
         "",
         {"***  Connection failure  " + display + "  ***\n\n" + text32851 + "\n\nModul Name:  KALVENOR.SO"}},
    };
    for (const Case& c : cases) {
        fs::remove(testenv::TempRoot() + "/fake.log");
        testenv::Dialogs().ClearShown();
        setenv("FAKE_RECEIVER_MODE", c.mode, 1);
        ReceiverInstanz_klasse::Pluginordner() = c.folder;
        ReceiverInstanz_klasse binding(c.port, c.device);
        EXPECT_EQ(binding.Laden(0), 0) << c.name;
        EXPECT_FALSE(binding.Geladen()) << c.name;
        EXPECT_EQ(Log(), c.log) << c.name;
        std::vector<std::string> shown;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            shown.push_back(r.text);
        EXPECT_EQ(shown, c.warnings) << c.name;
    }
    resources.FreeLanguageLibrary(1);
}

// A German session: the module warnings and the title's agent note come from the German texts.
TEST_F(Binding, AGermanSessionWarnsAndNamesTheAgentInGerman)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(1031, "", 0), 1);
    const std::string empty = testenv::FreshDir("no-plugins-de") + "/";
    const struct Case {
        const char* name;
        int16_t port;
        int device;
        const char* mode;
        std::string folder;
        std::vector<std::string> starts;  // how each warning begins
    } cases[] = {
        {"init fails", 1, 2, "init0", kFakeFolder, {"Schnittstelle COM1: "}},
        {"unknown device", 5, 1, "", kFakeFolder, {"Unbekannter Ger\xe4tetyp", "***  Verbindungsfehler  "}},
        {"missing library", 5, 2, "", empty, {"***  Verbindungsfehler  "}},
    };
    for (const Case& c : cases) {
        testenv::Dialogs().ClearShown();
        setenv("FAKE_RECEIVER_MODE", c.mode, 1);
        ReceiverInstanz_klasse::Pluginordner() = c.folder;
        ReceiverInstanz_klasse binding(c.port, c.device);
        EXPECT_EQ(binding.Laden(0), 0) << c.name;
        const auto& shown = testenv::Dialogs().Shown();
        ASSERT_EQ(shown.size(), c.starts.size()) << c.name;
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].text.rfind(c.starts[i], 0), 0u) << c.name << ": " << shown[i].text;
        if (c.starts.back().find("Verbindungsfehler") != std::string::npos)
            EXPECT_NE(shown.back().text.find("\n\nModulname:  "), std::string::npos) << c.name;
    }
    unsetenv("FAKE_RECEIVER_MODE");
    ReceiverInstanz_klasse::Pluginordner() = kFakeFolder;

    Configure({{5, 2}});
    System_klasse::PollingStempelSchreiben(System_klasse::ExchangeVerzeichnis());
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    EXPECT_EQ(manager.AgentAktiv(), 1);
    std::ofstream(Stamp(), std::ios::binary) << "145075\r\nLumdrake\r\n"
                                             << platform::ComputerName() << "\r\n";
    String_class title = manager.TitelZusatz();
    EXPECT_NE(title.find(" (Lumdrake aktiv)"), std::string::npos) << title;
    EXPECT_EQ(title.find("active"), std::string::npos) << title;
    std::ofstream(Stamp(), std::ios::binary) << "145075\r\nTorvale\r\nEMPFANG\r\n";
    title = manager.TitelZusatz();
    EXPECT_NE(title.find(" (Torvale aktiv auf EMPFANG)"), std::string::npos) << title;
    resources.FreeLanguageLibrary(1);
}

TEST_F(Binding, ThePortsBindStampAndShowTheirDeviceAndExitUnbindsThem)
{
    Configure({{1, 2}, {5, 17}});
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 2);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_TRUE(fs::exists(Stamp()));
    EXPECT_EQ(Stored().BoundDevice(1), 2);
    EXPECT_EQ(Stored().BoundDevice(5), 17);
    EXPECT_EQ(Stored().ReceiverActivation(), 1);
    EXPECT_EQ(manager.GeraeteTyp(1), 2);
    EXPECT_EQ(manager.GeraeteTyp(3), 4);
    EXPECT_EQ(manager.EmpfaengerKonfiguriert(), 1);
    EXPECT_EQ(manager.AgentAktiv(), 0);
    int flags[8] = {9, 0, 0, 0, 0, 0, 0, 0};
    manager.PortsBelegt(flags);
    EXPECT_EQ(std::vector<int>(flags, flags + 8), (std::vector<int>{9, 1, 0, 0, 0, 1, 0, 0}));
    // The highest bound port names the device; more than one port adds text 40104.
    String_class more;
    more.LoadText(40104);
    EXPECT_EQ(manager.TitelZusatz(), String_class::DeviceDisplayName(17) + " " + more);
    EXPECT_EQ(Log(), "init 1\nreset 7 0\ninit 0\nreset 7 0\n");

    // Unbinding one port keeps the stamp while another stays bound.
    EXPECT_EQ(manager.PortVerbinden(5, 4, 0), 1);
    EXPECT_TRUE(fs::exists(Stamp()));
    EXPECT_EQ(manager.TitelZusatz(), String_class::DeviceDisplayName(2));

    manager.Freigeben();
    EXPECT_FALSE(fs::exists(Stamp()));
    EXPECT_EQ(manager.ModuleGeladen(), 0);
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(Stored().BoundDevice(p), 4) << p;
    EXPECT_EQ(Stored().ReceiverActivation(), 0);
    EXPECT_EQ(Log(), "init 1\nreset 7 0\ninit 0\nreset 7 0\nexit 7\nexit 7\n");
    EXPECT_EQ(dlopen((kFakeFolder + "Kalvenor.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    // With nothing bound, the exit leaves the bound types (they may be the agent's).
    {
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetBoundDevice(2, 0);
        options.Setzen();
    }
    manager.Freigeben();
    EXPECT_EQ(Stored().BoundDevice(2), 0);
}

TEST_F(Binding, AFreshStampOfAnotherProcessBindsNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    Configure({{5, 2}});
    System_klasse::PollingStempelSchreiben(System_klasse::ExchangeVerzeichnis());
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    EXPECT_EQ(manager.ModuleGeladen(), 0);
    EXPECT_EQ(Log(), "");
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32870);
    EXPECT_EQ(manager.AgentAktiv(), 1);
    {
        ResourceManager_klasse resources;
        ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
        // The title names the program that receives, as its stamp names it and its computer.
        const std::string self = fs::path(platform::ProgramPath()).stem().string();
        const std::string here = platform::ComputerName();
        // The exams of the exchange folder are this program's to file only while the receiver is a
        // process of this computer (its agent): never another computer's.
        const struct {
            std::string stamp;  // after its first line, the time number
            std::string note;
            int anderswo;
        } cases[] = {
            {"", " (" + self + " active on " + here + ")", 0},  // as this process wrote it
            {"145075\r\n", " (Lumdrake active)", 0},            // an earlier version's names nobody
            {"145075\r\nLumdrake\r\n" + here + "\r\n", " (Lumdrake active)", 0},
            {"145075\r\nLumdrake\r\nRECEPTION\r\n", " (Lumdrake active on RECEPTION)", 1},
            // The agent of a computer of this name is no agent of this computer.
            {"145075\r\nLumdrake\r\n" + here + "\r\n" + std::to_string(getpid()) + "\r\n" +
                 platform::HolderLine(holdertest::Zwilling()) + "\r\n",
             " (Lumdrake active on " + here + ")", 1},
            {"145075\r\nTorvale\r\nRECEPTION\r\n", " (Torvale active on RECEPTION)", 1},
            // Read in the middle of a rewrite, the stamp tells nothing: the title keeps the
            // receiver it named, never nobody.
            {"145075\r\nLumdrake\r\nEXAM", " (Torvale active on RECEPTION)", 1},
            {"145075\r\nLu", " (Torvale active on RECEPTION)", 1},
        };
        for (const auto& c : cases) {
            if (!c.stamp.empty())
                std::ofstream(Stamp(), std::ios::binary) << c.stamp;
            const std::string title = manager.TitelZusatz();
            EXPECT_NE(title.find(c.note), std::string::npos) << c.stamp << ": " << title;
            EXPECT_EQ(manager.AnderswoEmpfangen(), c.anderswo) << c.stamp;
        }
        resources.FreeLanguageLibrary(1);
    }

    // With the agent option the same start-up says nothing.
    testenv::Dialogs().ClearShown();
    Configure({{5, 2}}, 1);
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// Another program that receives, as a process of its own: it writes its stamp and waits to be
// killed.
class OtherReceiver {
public:
    OtherReceiver()
        : child_([](const testenv::ForkedChild::Lines& line) {
              System_klasse::PollingStempelSchreiben(System_klasse::ExchangeVerzeichnis());
              const char ready = 1;
              line.Report(&ready, 1);
              testenv::ForkedChild::Lines::WaitToBeKilled();
              return 0;
          })
    {
        char ready = 0;
        child_.Read(&ready, 1);
    }
    void Crash() { child_.Kill(); }

private:
    testenv::ForkedChild child_;
};

TEST_F(Binding, AReceiverThatCrashedLeavesThePortsToThisProgram)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    Configure({{5, 2}});
    // Started right after the other receiver crashed: its stamp is still young but nobody
    // writes it any more, so the ports are bound at once and nothing is said.
    {
        OtherReceiver other;
        other.Crash();
        ASSERT_TRUE(fs::exists(Stamp()));
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 1);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
        EXPECT_EQ(manager.GeraeteTyp(5), 2);
        manager.Freigeben();
    }

    // Started while the other one receives: nothing bound, information 32870; the ticks bind
    // nothing while it runs, and bind once, on the first tick after it ended.
    fs::remove(testenv::TempRoot() + "/fake.log");
    OtherReceiver other;
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32870);
    EXPECT_EQ(manager.BindenNachholen(), 0);
    EXPECT_EQ(Log(), "");
    other.Crash();
    EXPECT_EQ(manager.BindenNachholen(), 1);
    EXPECT_EQ(manager.GeraeteTyp(5), 2);
    EXPECT_EQ(Stored().BoundDevice(5), 2);
    EXPECT_EQ(Stored().ReceiverActivation(), 1);
    EXPECT_EQ(manager.BindenNachholen(), 0);
    EXPECT_EQ(Log(), "init 0\nreset 7 0\n");
    manager.Freigeben();
}

// Two computers on one exchange folder ("RECEPTION" here, "EXAMROOM" there): the other one's
// receiver is known by its stamp alone, judged by the stamp's age on the share, never by a lock
// or a process this computer cannot see. Its fresh stamp binds nothing here (the main program's
// start and the agent's alike) and the title names it; once nobody rewrites it (that computer
// died), the next tick takes the ports over.
TEST_F(Binding, AnotherComputersReceiverIsSeenByItsStampsAgeOnTheShare)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32875);
    struct Name {
        Name() { platform::SetComputerNameForTests("RECEPTION"); }
        ~Name() { platform::SetComputerNameForTests(""); }
    } name;
    Configure({{5, 2}});
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
    // A process id that runs nowhere here: another computer's process is never looked up here.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const auto stamp = [&](int64_t age) {
        std::ofstream(Stamp(), std::ios::binary) << "145075\r\nTorvale\r\nEXAMROOM\r\n" << ended << "\r\n";
        const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Stamp().c_str(), times, 0), 0);
    };
    const struct {
        const char* what;
        int mode;  // 1 the main program, 0 the agent
        int64_t age;
        int bound;
    } rows[] = {
        {"the main program, a stamp 2 s old", 1, 2, 0}, {"the main program, a stamp 25 s old", 1, 25, 0},
        {"the agent, a stamp 2 s old", 0, 2, 0},        {"the main program, a stamp 40 s old", 1, 40, 1},
        {"the agent, a stamp 40 s old", 0, 40, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        stamp(row.age);
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(row.mode, 1), row.bound);
        EXPECT_EQ(manager.GeraeteTyp(5), row.bound ? 2 : ReceiverManager_klasse::kKeinGeraet);
        if (!row.bound) {
            if (row.mode == 1) {
                const std::string title = manager.TitelZusatz();
                EXPECT_NE(title.find(" (Torvale active on EXAMROOM)"), std::string::npos) << title;
            }
            EXPECT_TRUE(fs::exists(Stamp()));
        } else {
            String_class programm;
            String_class computer;
            EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(System_klasse::ExchangeVerzeichnis(), programm,
                                                            computer),
                      1);
            EXPECT_EQ(std::string(computer), "RECEPTION");
        }
        manager.Freigeben();
    }

    // That computer dies while this one waits: the ticks bind nothing while its stamp is fresh,
    // and the first tick after its stamp is 30 s old on the share takes the ports over, once.
    stamp(2);
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    EXPECT_EQ(manager.BindenNachholen(), 0);
    stamp(27);
    EXPECT_EQ(manager.BindenNachholen(), 0);
    stamp(33);
    EXPECT_EQ(manager.BindenNachholen(), 1);
    EXPECT_EQ(manager.GeraeteTyp(5), 2);
    EXPECT_EQ(manager.BindenNachholen(), 0);
    manager.Freigeben();
    resources.FreeLanguageLibrary(1);
}

// Two computers of one name on one exchange folder (a clinic that set its computers up from one
// image): the other one's receiver is known by the identity its stamp names, never by the computer
// name and process id beside it, which may be this program's own. Its stamp binds nothing here and
// the title names it; once nobody renews it, it gives way within 30 s as watched here, whatever
// time it holds (the year 2100 too), and the next tick binds the ports, once.
TEST_F(Binding, AComputerOfTheSameNameReceivesWhileItsStampIsSeenRenewed)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    Configure({{5, 2}});
    ResourceManager_klasse resources;
    ASSERT_EQ(resources.LoadLanguageLibrary(9, "", 0), 1);
    holdertest::Erneuerungsuhr uhr;
    const std::string here = platform::ComputerName();
    const std::string twin = "145075\r\nTorvale\r\n" + here + "\r\n" + std::to_string(getpid()) + "\r\n" +
                             platform::HolderLine(holdertest::Zwilling()) + "\r\n";
    for (const bool future : {false, true}) {
        SCOPED_TRACE(future ? "a time in the year 2100" : "written a moment ago");
        platform::ForgetAllRenewals();
        std::ofstream(Stamp(), std::ios::binary) << twin;
        if (future) {
            const timespec times[2] = {{holdertest::kZukunft, 0}, {holdertest::kZukunft, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, Stamp().c_str(), times, 0), 0);
        }
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
        const std::string title = manager.TitelZusatz();
        EXPECT_NE(title.find(" (Torvale active on " + here + ")"), std::string::npos) << title;
        uhr.Vor(20);
        EXPECT_EQ(manager.BindenNachholen(), 0);
        EXPECT_EQ(TextOf(Stamp()), twin);
        uhr.Vor(11);
        EXPECT_EQ(manager.BindenNachholen(), 1);
        EXPECT_EQ(manager.GeraeteTyp(5), 2);
        EXPECT_NE(TextOf(Stamp()).find(platform::HolderLine(platform::OwnHolder())), std::string::npos);
        EXPECT_EQ(manager.BindenNachholen(), 0);
        manager.Freigeben();
    }
    resources.FreeLanguageLibrary(1);
}

// This computer (or its share) stood inside its binding for longer than the binding lock holds:
// another computer's program broke the lock and bound, and its stamp stands. Once this program
// answers again it binds nothing, unbinds what it loaded and leaves that stamp, with one port or
// two; a tick binds once that stamp went stale.
TEST_F(Binding, ABinderWhoseLockWasBrokenWhileItStoodBindsNothing)
{
    holdertest::Erneuerungsuhr uhr;
    const std::string lock = System_klasse::ExchangeVerzeichnis() + "RxDLL_Binding.lck";
    const std::string other =
        "145075\r\nTorvale\r\nEXAMROOM\r\n4242\r\n" + platform::HolderLine(holdertest::Zwilling()) + "\r\n";
    const std::string otherLock =
        "EXAMROOM\r\n4242\r\nabcdef\r\n" + platform::HolderLine(holdertest::Zwilling()) + "\r\n";
    const std::string staged = testenv::FreshDir("binding-staged") + "/";
    struct Ende {
        ~Ende() { unsetenv("FAKE_RECEIVER_PLANT"); }
    } ende;
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two ? "two ports" : "one port");
        platform::ForgetAllRenewals();
        fs::remove(lock);
        fs::remove(Stamp());
        fs::remove(testenv::TempRoot() + "/fake.log");
        if (two)
            Configure({{5, 2}, {6, 2}});
        else
            Configure({{5, 2}});
        std::ofstream(staged + "stamp", std::ios::binary) << other;
        std::ofstream(staged + "lock", std::ios::binary) << otherLock;
        setenv("FAKE_RECEIVER_PLANT", (staged + "lock|" + lock + ";" + staged + "stamp|" + Stamp()).c_str(),
               1);
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(1, 0), 0);
        EXPECT_EQ(manager.ModuleGeladen(), 0);
        EXPECT_EQ(manager.GeraeteTyp(5), ReceiverManager_klasse::kKeinGeraet);
        EXPECT_EQ(manager.GeraeteTyp(6), ReceiverManager_klasse::kKeinGeraet);
        EXPECT_EQ(Log(), "init 0\nreset 7 0\nexit 7\n") << "loaded once, then unloaded";
        EXPECT_EQ(TextOf(Stamp()), other);
        EXPECT_EQ(TextOf(lock), otherLock);
        // Held off for the lock's limit; then bound once the other's stamp is seen stale.
        EXPECT_EQ(manager.BindenNachholen(), 0);
        manager.BindenNachholenAb(std::chrono::steady_clock::now());
        EXPECT_EQ(manager.BindenNachholen(), 0);
        uhr.Vor(31);
        EXPECT_EQ(manager.BindenNachholen(), two ? 2 : 1);
        EXPECT_EQ(manager.GeraeteTyp(5), 2);
        EXPECT_NE(TextOf(Stamp()).find(platform::HolderLine(platform::OwnHolder())), std::string::npos);
        manager.Freigeben();
    }
}

// The create of this program's stamp stands (its share stood) while another computer's program
// breaks the binding lock and binds: the temporary that comes back late takes no place, the
// other's stamp stays, this program binds nothing and holds off for the lock's limit. Where only
// another's stamp came in between (the late stamp of a binder whose lock this program broke) and
// the lock is still this program's, it steps back as well, but binds at the next tick once that
// stamp went, without waiting for the lock's limit.
namespace {
struct ImStempel {
    static inline std::string sperre, sperreDesAnderen, stempel, stempelDesAnderen;
    static inline bool (*echt)(const std::string&, const std::string&) = nullptr;
    static bool Schreiben(const std::string& pfad, const std::string& text)
    {
        if (!sperreDesAnderen.empty())
            std::ofstream(sperre, std::ios::binary) << sperreDesAnderen;
        std::ofstream(stempel, std::ios::binary) << stempelDesAnderen;
        return echt(pfad, text);
    }
};
}  // namespace

TEST_F(Binding, AStampThatCameBackLateAfterAnotherBoundTakesNoPlace)
{
    holdertest::Erneuerungsuhr uhr;
    const std::string lock = System_klasse::ExchangeVerzeichnis() + "RxDLL_Binding.lck";
    const std::string other =
        "145075\r\nTorvale\r\nEXAMROOM\r\n4242\r\n" + platform::HolderLine(holdertest::Zwilling()) + "\r\n";
    ImStempel::echt = System_klasse::PollingStempelErstellen;
    struct Zurueck {
        ~Zurueck() { System_klasse::PollingStempelErstellen = ImStempel::echt; }
    } zurueck;
    System_klasse::PollingStempelErstellen = ImStempel::Schreiben;
    ImStempel::sperre = lock;
    ImStempel::stempel = Stamp();
    ImStempel::stempelDesAnderen = other;
    Configure({{5, 2}});
    for (const bool gebrochen : {true, false}) {
        SCOPED_TRACE(gebrochen ? "the lock broken" : "the lock still this program's");
        platform::ForgetAllRenewals();
        fs::remove(lock);
        fs::remove(Stamp());
        ImStempel::sperreDesAnderen = gebrochen ? "EXAMROOM\r\n4242\r\nabcdef\r\n" +
                                                      platform::HolderLine(holdertest::Zwilling()) + "\r\n"
                                                : "";
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(1, 0), 0);
        EXPECT_EQ(manager.ModuleGeladen(), 0);
        EXPECT_EQ(TextOf(Stamp()), other);
        for (const auto& entry : fs::directory_iterator(System_klasse::ExchangeVerzeichnis()))
            EXPECT_EQ(entry.path().filename().string().find("~velmorin"), std::string::npos)
                << "a temporary left: " << entry.path();
        System_klasse::PollingStempelErstellen = ImStempel::echt;
        fs::remove(Stamp());  // the other's stamp went (its late one at its own look), its binding ended
        fs::remove(lock);
        if (gebrochen) {
            EXPECT_EQ(manager.BindenNachholen(), 0) << "held off for the lock's limit";
            manager.BindenNachholenAb(std::chrono::steady_clock::now());
        }
        EXPECT_EQ(manager.BindenNachholen(), 1);
        EXPECT_NE(TextOf(Stamp()).find(platform::HolderLine(platform::OwnHolder())), std::string::npos);
        manager.Freigeben();
        System_klasse::PollingStempelErstellen = ImStempel::Schreiben;
    }
}

// This program's share hung for longer than a stamp stays fresh, and another computer's program
// took the receiving over: its stamp stands where this program's stood. This program steps back
// as a start that finds another receiver does: it unbinds its ports, leaves that stamp and tells
// it; the main program binds again only once that stamp went stale, the agent (which ends) never.
TEST_F(Binding, AProgramWhoseStampAnotherTookOverStepsBack)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32874);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32875);
    struct Beat {
        Beat() { System_klasse::PollingStempelTaktSetzen(10); }
        ~Beat() { System_klasse::PollingStempelTaktSetzen(0); }
    } beat;
    holdertest::Erneuerungsuhr uhr;
    const std::string examroom = "145075\r\nTorvale\r\nEXAMROOM\r\n4711\r\n";
    // A computer of this computer's name, whose stamp names this process's id too.
    const std::string twin = "145075\r\nTorvale\r\n" + platform::ComputerName() + "\r\n" +
                             std::to_string(getpid()) + "\r\n" +
                             platform::HolderLine(holdertest::Zwilling()) + "\r\n";
    constexpr int64_t kFuture = -1;
    std::string other;
    const auto takeOver = [&](int64_t age) {
        std::ofstream(Stamp() + ".new", std::ios::binary) << other;
        fs::rename(Stamp() + ".new", Stamp());
        const time_t when = age == kFuture ? holdertest::kZukunft : time(nullptr) - age;
        const timespec times[2] = {{when, 0}, {when, 0}};
        utimensat(AT_FDCWD, Stamp().c_str(), times, 0);
    };
    const struct {
        const char* what;
        int mode;  // 1 the main program, 0 the agent
        int agentUsed;
        int told;  // the text id of what it says
        bool bindsAgain;
        const std::string& stamp;
        bool future;  // the stamp holds a time in the year 2100 and is never renewed
    } rows[] = {
        {"the main program", 1, 0, 32870, true, examroom, false},
        {"the agent", 0, 0, 32875, false, examroom, false},
        {"the agent, with the agent option", 0, 1, 32874, false, examroom, false},
        {"the main program, a computer of its name, a time in the future", 1, 0, 32870, true, twin, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        other = row.stamp;
        platform::ForgetAllRenewals();
        testenv::Dialogs().ClearShown();
        fs::remove(testenv::TempRoot() + "/fake.log");
        Configure({{5, 2}}, row.agentUsed);
        ReceiverManager_klasse manager;
        ASSERT_EQ(manager.EmpfaengerAktivieren(row.mode, 1), 1);
        EXPECT_EQ(manager.EmpfangAbgeben(), 0);  // its own stamp stands
        takeOver(row.future ? kFuture : 2);
        bool abgegeben = false;
        for (int i = 0; i < 500 && !abgegeben; ++i) {
            // A beat that looked just before the takeover rewrites this program's stamp over the
            // other's; that program then finds this one receiving at its next look, as it must.
            // The case is the other program's stamp standing: the takeover is made again.
            if (TextOf(Stamp()) != other)
                takeOver(row.future ? kFuture : 2);
            abgegeben = manager.EmpfangAbgeben() == 1;
            if (!abgegeben)
                usleep(10000);
        }
        ASSERT_TRUE(abgegeben) << "never stepped back";
        EXPECT_EQ(manager.ModuleGeladen(), 0);
        EXPECT_EQ(manager.GeraeteTyp(5), ReceiverManager_klasse::kKeinGeraet);
        EXPECT_EQ(Log(), "init 0\nreset 7 0\nexit 7\n");
        usleep(50000);  // beats that would have written
        // A rewrite already under way when it stepped back still lands (a beat writes without the
        // lock, so that a hung share holds up no other thread); none comes after it.
        if (TextOf(Stamp()) != other) {
            takeOver(row.future ? kFuture : 2);
            usleep(50000);
        }
        EXPECT_EQ(TextOf(Stamp()), other);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, row.told);
        EXPECT_EQ(manager.EmpfangAbgeben(), 0);  // once
        EXPECT_EQ(manager.AgentAktiv(), 1);
        EXPECT_EQ(manager.AnderswoEmpfangen(), 1) << "it would file the exams the other one receives";

        // The ticks bind nothing while that stamp is fresh; once it is 30 s old on the share, or
        // was seen unchanged for 30 s, the main program binds again, once, and its own stamp
        // stands.
        EXPECT_EQ(manager.BindenNachholen(), 0);
        if (row.future)
            uhr.Vor(31);
        else
            takeOver(33);
        EXPECT_EQ(manager.BindenNachholen(), row.bindsAgain ? 1 : 0);
        EXPECT_EQ(manager.GeraeteTyp(5), row.bindsAgain ? 2 : ReceiverManager_klasse::kKeinGeraet);
        if (row.bindsAgain) {
            const std::string own = TextOf(Stamp());
            EXPECT_NE(own.find("\r\n" + std::to_string(getpid()) + "\r\n"), std::string::npos) << own;
            EXPECT_EQ(manager.BindenNachholen(), 0);
            EXPECT_EQ(manager.EmpfangAbgeben(), 0);
            EXPECT_EQ(manager.AnderswoEmpfangen(), 0);
        }
        manager.Freigeben();
        fs::remove(Stamp());
    }
}

// Bound in the program's own exchange folder while the options' folder (a share) could not be
// used: once it can again, the ports are bound there only by that folder's decision, as at a
// start. Where another program's stamp is fresh there, this program unbinds and leaves the
// receiving to it; where none is (a stamp of this very process from before the share went away
// names a receiver that is no more), it binds there, its stamp in the share and none left in its
// own folder.
TEST_F(Binding, AfterTheExchangeFolderComesBackThePortsAreBoundThereOnlyByItsDecision)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32870);
    const std::string own = System_klasse::ExchangeVerzeichnis();
    const std::string shared = testenv::ShortDir("binding-share") + "/ex/";
    const std::string sharedStamp = shared + "RxDLL_LastPolling.dat";
    const auto exchangeFolderOfTheOptions = [](const std::string& folder) {
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetUseSpecialFolder(folder.empty() ? 0 : 1);
        if (!folder.empty())
            ASSERT_TRUE(options.Daten.SetSpecialFolder(folder));
        options.Setzen();
    };
    const std::string examroom = "145075\r\nTorvale\r\nEXAMROOM\r\n4711\r\n";
    const struct {
        const char* what;
        std::function<void()> there;  // what stands in the share when it is back
        bool beforeItWentAway;        // put there before the share went away
        bool binds;
    } rows[] = {
        {"nobody receives there", [] {}, false, true},
        {"another program's stamp is fresh there",
         [&] { std::ofstream(sharedStamp, std::ios::binary) << examroom; }, false, false},
        {"this process's own stamp from before the share went away",
         [&] { System_klasse::PollingStempelSchreiben(shared); }, true, true},
    };
    const std::string away = shared.substr(0, shared.size() - 1) + "-away";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(fs::path(shared).parent_path());
        fs::create_directories(fs::path(shared).parent_path());
        platform::ForgetAllRenewals();
        testenv::Dialogs().ClearShown();
        Configure({{5, 2}});
        exchangeFolderOfTheOptions(shared);
        fs::create_directories(shared);
        if (row.beforeItWentAway)
            row.there();
        fs::rename(shared, away);  // the share goes away
        ReceiverManager_klasse manager;
        ASSERT_EQ(manager.EmpfaengerAktivieren(1, 1), 1);
        ASSERT_TRUE(fs::exists(Stamp()));
        EXPECT_EQ(manager.EmpfangAbgeben(), 0);  // still away: nothing changes

        fs::rename(away, shared);  // back
        if (!row.beforeItWentAway)
            row.there();
        EXPECT_EQ(manager.AnderenOrtsGebunden(), 1)
            << "the import would take up the share's exams before the binding";
        EXPECT_EQ(manager.EmpfangAbgeben(), row.binds ? 0 : 1);
        EXPECT_EQ(manager.AnderenOrtsGebunden(), 0);
        EXPECT_FALSE(fs::exists(Stamp())) << "this program's stamp stays in the folder it left";
        EXPECT_EQ(manager.ModuleGeladen(), row.binds ? 1 : 0);
        const std::string stamp = TextOf(sharedStamp);
        if (row.binds) {
            EXPECT_EQ(Log(), "init 0\nreset 7 0\nexit 7\ninit 0\nreset 7 0\n");
            EXPECT_TRUE(System_klasse::PollingStempelEigen(shared)) << stamp;
            EXPECT_TRUE(testenv::Dialogs().Shown().empty());
        } else {
            EXPECT_EQ(stamp, examroom);
            ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
            EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32870);
            EXPECT_EQ(manager.BindenNachholen(), 0) << "bound beside the receiver";
        }
        EXPECT_EQ(manager.EmpfangAbgeben(), 0);
        manager.Freigeben();
        fs::remove(testenv::TempRoot() + "/fake.log");
    }
    exchangeFolderOfTheOptions("");
}

TEST_F(Binding, WithTheAgentOptionAndNoAutomaticStartThePortsComeBackWhenTheAgentEnds)
{
    Configure({{5, 2}}, 1);
    for (const bool closedCleanly : {true, false}) {
        SCOPED_TRACE(closedCleanly ? "agent closed" : "agent crashed");
        fs::remove(testenv::TempRoot() + "/fake.log");
        testenv::Dialogs().ClearShown();
        OtherReceiver agent;
        ReceiverManager_klasse manager;
        EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
        EXPECT_EQ(manager.BindenNachholen(), 0);
        EXPECT_EQ(manager.AgentAktiv(), 1);
        // Closing its window ends the agent and takes its stamp away; a crash leaves it behind.
        if (closedCleanly)
            System_klasse::PollingStempelLoeschen(System_klasse::ExchangeVerzeichnis());
        agent.Crash();
        EXPECT_EQ(manager.BindenNachholen(), 1);
        EXPECT_EQ(manager.GeraeteTyp(5), 2);
        EXPECT_EQ(Stored().BoundDevice(5), 2);
        EXPECT_EQ(manager.AgentAktiv(), 0);
        EXPECT_EQ(manager.BindenNachholen(), 0);
        manager.Freigeben();
    }
}

// Another program of this computer (the agent) still holds COM1's device while this program
// binds: its stamp no longer tells that it receives (gone, or stale after a share that hung), so
// the file port binds here and COM1 cannot be had. Once that program lets the device go, the
// next tick binds COM1 here, once, and leaves the file port's binding as it is.
TEST_F(Binding, AComPortHeldByAnotherProgramIsTakenOverOnceItIsFree)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 55188);
    setenv("FAKE_RECEIVER_PORTS", dev.c_str(), 1);
    Configure({{1, 2}, {5, 2}});
    const std::string line = dev + "/ttyS0";
    testenv::ForkedChild holder([&](const testenv::ForkedChild::Lines& report) {
        const int fd = ::open(line.c_str(), O_RDWR | O_CLOEXEC);
        const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        report.Report(&held, 1);
        testenv::ForkedChild::Lines::WaitToBeKilled();
        return 0;
    });
    char held = 0;
    ASSERT_TRUE(holder.Read(&held, 1));
    ASSERT_EQ(held, 1);

    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), -1);
    EXPECT_EQ(manager.GeraeteTyp(1), ReceiverManager_klasse::kKeinGeraet);
    EXPECT_EQ(manager.GeraeteTyp(5), 2);
    EXPECT_EQ(Log(), "init 1\ninit 0\nreset 7 0\n");
    // While it holds the device, the ticks bind nothing and load nothing.
    EXPECT_EQ(manager.BindenNachholen(), 0);
    EXPECT_EQ(manager.BindenNachholen(), 0);
    EXPECT_EQ(Log(), "init 1\ninit 0\nreset 7 0\n");

    holder.Kill();
    EXPECT_EQ(manager.BindenNachholen(), 1);
    EXPECT_EQ(manager.GeraeteTyp(1), 2);
    EXPECT_EQ(manager.GeraeteTyp(5), 2);
    EXPECT_EQ(Stored().BoundDevice(1), 2);
    EXPECT_EQ(Stored().BoundDevice(5), 2);
    EXPECT_EQ(Stored().ReceiverActivation(), 1);
    EXPECT_TRUE(fs::exists(Stamp()));
    EXPECT_EQ(manager.BindenNachholen(), 0);
    // COM1 opened once more, the file port never again.
    EXPECT_EQ(Log(), "init 1\ninit 0\nreset 7 0\ninit 1\nreset 11 0\n");
    EXPECT_FALSE(platform::SerialDeviceHeldElsewhere(line + ".missing"));
    EXPECT_TRUE(platform::SerialDeviceHeldElsewhere(line));  // this program holds it now
    manager.Freigeben();
    EXPECT_FALSE(platform::SerialDeviceHeldElsewhere(line));
    unsetenv("FAKE_RECEIVER_PORTS");
}

TEST_F(Binding, OneFailingPortOfTwoGivesMinusTheSuccesses)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Configure({{1, 2}, {2, 1}});
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), -1);
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown().back().textId, 55188);
    EXPECT_EQ(manager.GeraeteTyp(1), 2);
    EXPECT_EQ(manager.GeraeteTyp(2), 4);
    manager.Freigeben();
}

TEST_F(Binding, AnAgentThatDoesNotAnswerIsWarnedAbout)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 32871);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32873);
    Configure({{5, 2}}, 1);
    {
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetAgentAutostart(1);
        options.Setzen();
    }
    int started = 0;
    int waited = 0;
    static int* startedCount = nullptr;
    static int* waitedCount = nullptr;
    startedCount = &started;
    waitedCount = &waited;
    auto* const oldStart = ReceiverManager_klasse::AgentStarten;
    auto* const oldWait = ReceiverManager_klasse::Warten;
    ReceiverManager_klasse::AgentStarten = [] {
        ++*startedCount;
        return true;
    };
    ReceiverManager_klasse::Warten = [](int ms) { *waitedCount += ms; };
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), 0);
    ReceiverManager_klasse::AgentStarten = oldStart;
    ReceiverManager_klasse::Warten = oldWait;
    EXPECT_EQ(started, 1);
    EXPECT_EQ(waited, 6000);
    std::vector<int> ids;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        ids.push_back(r.textId);
    EXPECT_EQ(ids, (std::vector<int>{32871, 32873}));
    EXPECT_EQ(manager.ModuleGeladen(), 0);
}

TEST_F(Binding, AMissingSerialDeviceIsNamedOnceAndNeverHandedToAPlugIn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55187);
    // COM1's adapter is not plugged in; the file interface binds.
    fs::remove(dev + "/ttyS0");
    Configure({{1, 2}, {5, 2}});
    ReceiverManager_klasse manager;
    EXPECT_EQ(manager.EmpfaengerAktivieren(1, 1), -1);
    // One warning, naming the port and its device; no general notice beside it.
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55187);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("COM1:  " + dev + "/ttyS0"), std::string::npos);
    EXPECT_EQ(Log(), "init 0\nreset 7 0\n");
    EXPECT_EQ(manager.GeraeteTyp(1), 4);
    EXPECT_EQ(manager.GeraeteTyp(5), 2);

    // Bound again while it is still missing (the perimeter page does so): nothing more is said.
    EXPECT_EQ(manager.PortVerbinden(1, 2, 0), 0);
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);

    // Plugged in, it binds; pulled out again, that is said again.
    std::ofstream(dev + "/ttyS0") << "";
    EXPECT_EQ(manager.PortVerbinden(1, 2, 0), 1);
    fs::remove(dev + "/ttyS0");
    EXPECT_EQ(manager.PortVerbinden(1, 2, 0), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_EQ(testenv::Dialogs().Shown()[1].textId, 55187);
    manager.Freigeben();
}

TEST_F(Binding, WhenTheLastBindingFailsAsItIsBoundAgainNoAgentIsSeen)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55187);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 0);
    const struct {
        const char* name;
        int16_t port;
        std::function<void(const std::string&)> fail;
    } cases[] = {
        {"the plug-in refuses", 5, [](const std::string&) { setenv("FAKE_RECEIVER_MODE", "reset0", 1); }},
        {"the adapter pulled out", 1, [](const std::string& folder) { fs::remove(folder + "/ttyS0"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsetenv("FAKE_RECEIVER_MODE");
        std::ofstream(dev + "/ttyS0") << "";
        Configure({{c.port, 2}});
        ReceiverManager_klasse manager;
        ASSERT_EQ(manager.EmpfaengerAktivieren(1, 1), 1);
        ASSERT_TRUE(fs::exists(Stamp()));
        c.fail(dev);
        EXPECT_EQ(manager.PortVerbinden(c.port, 2, 0), 0);
        // This program's own stamp went with its last binding: no agent is taken to receive.
        EXPECT_FALSE(fs::exists(Stamp()));
        EXPECT_EQ(manager.AgentAktiv(), 0);
        EXPECT_EQ(manager.TitelZusatz().find("Lumdrake"), std::string::npos);
        manager.Freigeben();
    }
    unsetenv("FAKE_RECEIVER_MODE");
}
