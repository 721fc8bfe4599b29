// The HFA serial link on a pseudo terminal whose master plays the perimeter: which transmissions
// are stored, which end the reception with a warning, the file names, and the stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Registry.h"
#include "core/System.h"
#include "platform/Clock.h"
#include "platform/FileFaults.h"
#include "platform/Registry.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/hfa/HfaLink.h"
#include "tests/platform/PtyPeer.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;
using empfangstest::ComZuordnen;
using empfangstest::ComZuordnungLoeschen;
using empfangstest::Files;
using empfangstest::MsSince;
using empfangstest::TextOf;
using empfangstest::Warnings;

namespace {
using Clock = std::chrono::steady_clock;

const std::string EOT = "\x04";

// Hex text of `n` characters, as a perimeter sends it.
std::string Zeichen(std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += "0123456789ABCDEF"[i % 16];
    return text;
}

// An HFA device on COM2, the slave of a pseudo terminal. Short line time-outs and a clock
// standing just before a full second keep the silence after a transmission cheap (three tries
// of about 0.1 s).
class HfaLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Ok());
        ASSERT_EQ(ComZuordnen(peer.SlavePath(), "COM2"), 1);
        SetLanguageTexts({{31, "Please send the exam again."}, {35, "HFA reception failed."}});
        platform::SetFixedLocalTime({2026, 3, 4, 10, 4, 7, 99});
        folder = testenv::FreshDir("hfa-link") + "/";
        EmpfangsVerzeichnisSetzen(folder);
        HfaPerimeter_klasse::EmpfangsZaehler() = 0;
        ASSERT_EQ(device.Oeffnen(2, 9600, 'E', 7, 1, 'N', 100, 1031), 0);
        device.EmpfangAktiv() = 1;
    }
    void TearDown() override
    {
        device.Schliessen();
        EmpfangsVerzeichnisSetzen("");
        platform::ClearFixedLocalTime();
        ComZuordnungLoeschen(peer.SlavePath());
        SetLanguageTexts({});
    }

    PtyPeer peer;
    HfaPerimeter_klasse device;
    std::string folder;
};
}  // namespace

// One reception per case. A reception that ends by itself reports its reason; one that goes on
// listening is stopped once the perimeter has sent everything and the files are there.
TEST_F(HfaLink, TransmissionsStoredOrRefused)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Case {
        const char* name;
        std::string script;              // what the perimeter sends
        std::vector<std::size_t> sizes;  // the stored files, in counter order
        const char* warning;             // the reason of the warning, or null (still listening)
    };
    const Case cases[] = {
        {"401 characters and EOT", Zeichen(401) + EOT, {401}, nullptr},
        {"400 characters and EOT", Zeichen(400) + EOT, {}, "<read error>"},
        {"700 characters, then silence", Zeichen(700), {700}, nullptr},
        {"15 characters of noise, then silence", Zeichen(15), {}, nullptr},
        {"30 characters, then silence", Zeichen(30), {}, "<read error>"},
        {"EOT first: read once more", EOT + Zeichen(450) + EOT, {450}, nullptr},
        {"EOT, then EOT again", EOT + EOT, {}, "<read error>"},
        {"6000 characters without EOT", Zeichen(6000) + EOT, {}, "<buffer overflow error>"},
        {"two transmissions", Zeichen(500) + EOT + Zeichen(600) + EOT, {500, 600}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        testenv::Dialogs().ClearShown();
        HfaPerimeter_klasse::EmpfangsZaehler() = 0;
        ASSERT_EQ(device.Oeffnen(2, 9600, 'E', 7, 1, 'N', 100, 1031), 0);
        device.EmpfangAktiv() = 1;

        auto sent = std::async(std::launch::async, [&] { return peer.Send(c.script, 10000); });
        auto reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
        ASSERT_TRUE(sent.get());
        if (c.warning) {
            ASSERT_EQ(reception.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        } else {
            const auto start = Clock::now();
            while (Files(folder).size() < c.sizes.size() && MsSince(start) < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Still listening after the silence that followed.
            EXPECT_EQ(reception.wait_for(std::chrono::milliseconds(800)), std::future_status::timeout);
            device.EmpfangAktiv() = 0;
            ASSERT_EQ(reception.wait_for(std::chrono::seconds(3)), std::future_status::ready);
        }
        EXPECT_EQ(reception.get(), 1);
        QCoreApplication::processEvents();

        const std::vector<std::string> files = Files(folder);
        ASSERT_EQ(files.size(), c.sizes.size());
        const std::string script = c.script.substr(c.script[0] == EOT[0] ? 1 : 0);
        std::size_t at = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(files[i], "00" + std::to_string(i + 1) + "0407.COM2.hfa");
            EXPECT_EQ(TextOf(folder + files[i]), script.substr(at, c.sizes[i]));
            at += c.sizes[i] + 1;
        }

        const std::vector<std::string> warnings = Warnings();
        if (!c.warning) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0],
                      std::string("HFA reception failed.\n\nPlease send the exam again.\n\n ") + c.warning);
        }
        // The receiver only listens.
        EXPECT_EQ(peer.ReceiveAll(50), "");
    }
}

// Names: counter (three digits, wider numbers keep their last three), minute, second, port. The
// counter wraps after 65535; a name that is taken already is never replaced.
TEST_F(HfaLink, FileNames)
{
    HfaPerimeter_klasse::EmpfangsZaehler() = 999;
    ASSERT_TRUE(peer.Send(Zeichen(401) + EOT + Zeichen(402) + EOT));
    auto reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
    const auto start = Clock::now();
    while (Files(folder).size() < 2 && MsSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device.Schliessen();
    ASSERT_EQ(reception.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_EQ(Files(folder), (std::vector<std::string>{"0000407.COM2.hfa", "0010407.COM2.hfa"}));

    ASSERT_EQ(device.Oeffnen(2, 9600, 'E', 7, 1, 'N', 100, 1031), 0);
    HfaPerimeter_klasse::EmpfangsZaehler() = 65535;
    ASSERT_TRUE(peer.Send(Zeichen(403) + EOT));
    reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
    while (Files(folder).size() < 3 && MsSince(start) < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device.Schliessen();
    ASSERT_EQ(reception.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_EQ(Files(folder),
              (std::vector<std::string>{"0000407.COM2.hfa", "0000407.COM2_2.hfa", "0010407.COM2.hfa"}));
    EXPECT_EQ(TextOf(folder + "0000407.COM2_2.hfa").size(), 403u);
    EXPECT_TRUE(Warnings().empty());
}

// The port closed in the middle of a transmission (the control stops): the reception ends at
// once, stores nothing and shows nothing.
TEST_F(HfaLink, ClosingEndsAReceptionAtOnce)
{
    ASSERT_EQ(device.Oeffnen(2, 9600, 'E', 7, 1, 'N', 5000, 1031), 0);
    device.EmpfangAktiv() = 1;
    ASSERT_TRUE(peer.Send(Zeichen(300)));
    auto reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
    const auto waited = Clock::now();
    while (device.ZeichenAnzahl() < 300 && MsSince(waited) < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(reception.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

    const auto start = Clock::now();
    device.Schliessen();
    ASSERT_EQ(reception.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(MsSince(start), 500);
    EXPECT_EQ(reception.get(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(Files(folder).empty());
    EXPECT_EQ(peer.ReceiveAll(50), "");
}

// A stop while the perimeter sends: what the line received and the reception had not read yet
// is handed over once it ended. Each transmission it completes with its EOT is stored, the one
// cut off at the stop included; what is too short and a rest still without EOT are not.
TEST_F(HfaLink, AStopKeepsTheTransmissionsTheLineReceived)
{
    ASSERT_EQ(device.Oeffnen(2, 9600, 'E', 7, 1, 'N', 5000, 1031), 0);
    device.EmpfangAktiv() = 1;
    ASSERT_TRUE(peer.Send(Zeichen(300)));
    auto reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
    const auto waited = Clock::now();
    while (device.ZeichenAnzahl() < 300 && MsSince(waited) < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(device.ZeichenAnzahl(), 300);

    // The reception stops in the middle of the first transmission; the rest of it and what
    // followed were on the line already.
    std::string ungelesen;
    device.Schliessen(ungelesen);
    ASSERT_EQ(reception.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_EQ(ungelesen, "");
    device.UngelesenesUebernehmen(Zeichen(200) + EOT + Zeichen(450) + EOT + Zeichen(30) + EOT + Zeichen(700));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Warnings().empty());
    ASSERT_EQ(Files(folder), (std::vector<std::string>{"0010407.COM2.hfa", "0020407.COM2.hfa"}));
    EXPECT_EQ(TextOf(folder + "0010407.COM2.hfa"), Zeichen(300) + Zeichen(200));
    EXPECT_EQ(TextOf(folder + "0020407.COM2.hfa"), Zeichen(450));

    // Nothing under way: what waits on the line is taken by the close itself.
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
    ASSERT_EQ(device.Oeffnen(2, 9600, 'E', 7, 1, 'N', 5000, 1031), 0);
    ASSERT_TRUE(peer.Send(Zeichen(401) + EOT + Zeichen(500)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    device.Schliessen(ungelesen);
    EXPECT_EQ(ungelesen, Zeichen(401) + EOT + Zeichen(500));
    device.UngelesenesUebernehmen(ungelesen);
    ASSERT_EQ(Files(folder), (std::vector<std::string>{"0030407.COM2.hfa"}));
    EXPECT_EQ(TextOf(folder + "0030407.COM2.hfa"), Zeichen(401));
}

// A transmission whose device file the receive folder refuses is kept and told nothing; it is
// stored under its name once the folder takes files again. One still refused when the device
// goes is stored in the program's own exchange folder, where the next start takes it up.
TEST_F(HfaLink, RefusedTransmissionsWaitForTheFolder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string rule = "create ENOSPC " + fs::weakly_canonical(folder).string();
    ASSERT_TRUE(platform::SetFileFaults(rule));
    ASSERT_TRUE(peer.Send(Zeichen(401) + EOT + Zeichen(402) + EOT));
    auto reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
    const auto start = Clock::now();
    while (device.WartendeAblegen().size() < 2 && MsSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(device.WartendeAblegen().size(), 2u);
    EXPECT_TRUE(Files(folder).empty());

    platform::ClearFileFaults();
    EXPECT_TRUE(device.WartendeAblegen().empty());
    ASSERT_EQ(Files(folder), (std::vector<std::string>{"0010407.COM2.hfa", "0020407.COM2.hfa"}));
    EXPECT_EQ(TextOf(folder + "0010407.COM2.hfa"), Zeichen(401));
    EXPECT_EQ(TextOf(folder + "0020407.COM2.hfa"), Zeichen(402));

    ASSERT_TRUE(platform::SetFileFaults(rule));
    ASSERT_TRUE(peer.Send(Zeichen(403) + EOT));
    while (device.WartendeAblegen().empty() && MsSince(start) < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device.EmpfangAktiv() = 0;
    ASSERT_EQ(reception.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Warnings().empty());
    device.ZumSchlussAblegen();
    platform::ClearFileFaults();
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(device.WartendeAblegen().empty());
    EXPECT_EQ(Files(folder).size(), 2u);
    const std::string own = System_klasse::ExchangeVerzeichnis();
    EXPECT_EQ(TextOf(own + "0030407.COM2.hfa"), Zeichen(403));
    fs::remove(own + "0030407.COM2.hfa");
}
