#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "core/Registry.h"
#include "core/System.h"
#include "platform/Clock.h"
#include "platform/FileFaults.h"
#include "platform/Registry.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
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

const std::string ENQ = "\x05", STX = "\x02", EOT = "\x04";
const std::string ACK = "\x06", NAK = "\x15";

std::string Le16(unsigned value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// 0xFFFF minus the sum of the data bytes, 16-bit.
unsigned Checksum(const std::string& data)
{
    unsigned sum = 0xFFFF;
    for (const char c : data)
        sum -= static_cast<unsigned char>(c);
    return sum & 0xFFFF;
}

// The bytes after ENQ of a transmission: STX, length, data, checksum, EOT.
std::string Frame(const std::string& data)
{
    return STX + Le16(static_cast<unsigned>(data.size())) + data + Le16(Checksum(data)) + EOT;
}

std::string Hex(const std::string& bytes)
{
    std::string text;
    char b[4];
    for (const char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
        text += b;
    }
    return text;
}

// An Octopus device on COM1, the slave of a pseudo terminal whose master plays the perimeter.
// Short line time-outs and a clock standing just before a full second keep a missing byte
// cheap (three tries of about 0.1 s).
class OctopusLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Ok());
        ASSERT_EQ(ComZuordnen(peer.SlavePath(), "COM1"), 1);
        SetLanguageTexts({{28, "Interface"},
                          {29, "cannot be opened"},
                          {30, "setting not valid"},
                          {31, "Please send the exam again."},
                          {38, "Octopus reception failed."},
                          {55539, "\n\n <file not stored: %1>"}});
        platform::SetFixedLocalTime({2026, 3, 4, 10, 20, 30, 99});
        folder = testenv::FreshDir("octopus-link") + "/";
        EmpfangsVerzeichnisSetzen(folder);
        OctoPerimeter_klasse::EmpfangsZaehler() = 0;
        ASSERT_EQ(device.Oeffnen(1, 9600, 'E', 8, 1, 'H', 100, 1031), 0);
    }
    void TearDown() override
    {
        device.Schliessen();
        EmpfangsVerzeichnisSetzen("");
        ComZuordnungLoeschen(peer.SlavePath());
        SetLanguageTexts({});
    }

    // The perimeter sends `script` while the device runs one reception; the answers it got.
    std::string Reception(const std::string& script)
    {
        auto sent = std::async(std::launch::async, [&] { return peer.Send(script, 10000); });
        EXPECT_EQ(device.EmpfangenUndSpeichern(), 1);
        EXPECT_TRUE(sent.get());
        return peer.ReceiveAll(100);
    }

    PtyPeer peer;
    OctoPerimeter_klasse device;
    std::string folder;
};
}  // namespace

TEST_F(OctopusLink, TransmissionsAndTheirAnswers)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string data12("\x01\x02", 2);
    const std::string wrongSum = STX + Le16(2) + data12 + Le16(0) + EOT;
    const std::string overLong = STX + Le16(0xFFFF) + std::string(10000, 'A');
    struct Case {
        const char* name;
        std::string script;              // what the perimeter sends
        std::string answers;             // what it gets back
        std::vector<std::string> files;  // stored device files, in counter order
        const char* warning;             // the reason a warning names, or null
    };
    const std::string name = "2030.COM1.OC1";
    const Case cases[] = {
        // The checksum bytes of 01 02 on the line are FC FF.
        {"good frame",
         ENQ + Frame(data12),
         ACK + ACK + NAK,
         {std::string("\x02\x00\x01\x02\xFC\xFF", 6)},
         nullptr},
        {"zero length", ENQ + Frame(""), ACK + ACK + NAK, {std::string("\x00\x00\xFF\xFF", 4)}, nullptr},
        {"three frames",
         ENQ + Frame("a") + ENQ + Frame("bc") + ENQ + Frame("def"),
         ACK + ACK + ACK + ACK + ACK + ACK + NAK,
         {Le16(1) + "a" + Le16(Checksum("a")), Le16(2) + "bc" + Le16(Checksum("bc")),
          Le16(3) + "def" + Le16(Checksum("def"))},
         nullptr},
        // ACK all the same, nothing stored.
        {"wrong checksum", ENQ + wrongSum, ACK + ACK, {}, "<unknown error>"},
        // 9996 data bytes are taken; the rest stands where checksum and EOT belong.
        {"over-long length", ENQ + overLong, ACK + NAK, {}, "<communication error (10000 bytes)>"},
        {"wrong byte for STX", ENQ + "A" + Frame(data12).substr(1), ACK + NAK, {}, nullptr},
        {"no STX", ENQ, ACK + NAK, {}, nullptr},
        {"frame breaks off", ENQ + STX + Le16(5) + data12, ACK + NAK, {}, "<communication error ( 4 bytes)>"},
        {"no ENQ", "", NAK, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        testenv::Dialogs().ClearShown();
        OctoPerimeter_klasse::EmpfangsZaehler() = 0;
        // A new opening drops what a failed transmission left on the line.
        ASSERT_EQ(device.Oeffnen(1, 9600, 'E', 8, 1, 'H', 100, 1031), 0);

        EXPECT_EQ(Hex(Reception(c.script)), Hex(c.answers));
        std::vector<std::string> expectedNames;
        for (std::size_t i = 0; i < c.files.size(); ++i)
            expectedNames.push_back("00" + std::to_string(i + 1) + name);
        ASSERT_EQ(Files(folder), expectedNames);
        for (std::size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(Hex(TextOf(folder + expectedNames[i])), Hex(c.files[i])) << expectedNames[i];

        const std::vector<std::string> warnings = Warnings();
        if (!c.warning) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0],
                  std::string("Octopus reception failed.\n\nPlease send the exam again.\n\n ") + c.warning);
    }
}

// Names: counter (three digits, wider numbers keep their last three), minute, second, port.
// A name that is taken already is never replaced.
TEST_F(OctopusLink, FileNames)
{
    OctoPerimeter_klasse::EmpfangsZaehler() = 999;
    Reception(ENQ + Frame("x") + ENQ + Frame("y"));
    EXPECT_EQ(Files(folder), (std::vector<std::string>{"0002030.COM1.OC1", "0012030.COM1.OC1"}));
    EXPECT_EQ(OctoPerimeter_klasse::EmpfangsZaehler(), 1001);

    OctoPerimeter_klasse::EmpfangsZaehler() = 65535;  // wraps to 0
    Reception(ENQ + Frame("z"));
    EXPECT_EQ(Files(folder),
              (std::vector<std::string>{"0002030.COM1.OC1", "0002030.COM1_2.OC1", "0012030.COM1.OC1"}));
    EXPECT_EQ(TextOf(folder + "0002030.COM1.OC1").substr(2, 1), "x");
    EXPECT_EQ(TextOf(folder + "0002030.COM1_2.OC1").substr(2, 1), "z");
    EXPECT_TRUE(Warnings().empty());
}

// A frame the receive folder refuses has had its ACK and is not sent again: it is kept, stored at a
// later poll once the folder takes files, and told as not stored only when the device goes first.
TEST_F(OctopusLink, RefusedFramesWaitForTheFolder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string rule = "create ENOSPC " + std::filesystem::weakly_canonical(folder).string();
    ASSERT_TRUE(platform::SetFileFaults(rule));
    Reception(ENQ + Frame("x") + ENQ + Frame("y"));
    EXPECT_EQ(device.WartendeAblegen().size(), 2u);
    EXPECT_TRUE(Files(folder).empty());
    platform::ClearFileFaults();
    EXPECT_TRUE(device.WartendeAblegen().empty());
    EXPECT_EQ(Files(folder), (std::vector<std::string>{"0012030.COM1.OC1", "0022030.COM1.OC1"}));

    // The last try goes to the program's own exchange folder where the receive folder still
    // refuses; told as not stored only when that one refuses too.
    const std::string own = System_klasse::ExchangeVerzeichnis();
    std::filesystem::create_directories(own);
    ASSERT_TRUE(
        platform::SetFileFaults(rule + "\ncreate ENOSPC " + std::filesystem::weakly_canonical(own).string()));
    Reception(ENQ + Frame("z"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Warnings().empty());
    device.ZumSchlussAblegen();
    platform::ClearFileFaults();
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Octopus reception failed.\n\n <file not stored: " +
                                                   folder + "0032030.COM1.OC1>"});
    EXPECT_EQ(Files(folder).size(), 2u);

    ASSERT_TRUE(platform::SetFileFaults(rule));
    Reception(ENQ + Frame("w"));
    device.ZumSchlussAblegen();
    platform::ClearFileFaults();
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_TRUE(std::filesystem::remove(own + "0042030.COM1.OC1"));
}

// The port closed under a reception (the control is being destroyed): the reception ends at once
// and shows nothing, although bytes had come.
TEST_F(OctopusLink, ClosingEndsAReceptionAtOnce)
{
    ASSERT_EQ(device.Oeffnen(1, 9600, 'E', 8, 1, 'H', 5000, 1031), 0);
    ASSERT_TRUE(peer.Send(ENQ + STX + Le16(5) + "ab"));
    auto reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
    ASSERT_EQ(peer.Receive(1, 3000), ACK);
    ASSERT_EQ(reception.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

    const auto start = Clock::now();
    device.Schliessen();
    ASSERT_EQ(reception.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(MsSince(start), 500);
    EXPECT_EQ(reception.get(), 1);
    EXPECT_EQ(device.RahmenBytes(), 4);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Warnings().empty());
    EXPECT_TRUE(Files(folder).empty());
}

// A reception on a worker thread does not wait for its warning: the warning reaches the GUI
// thread's event loop afterwards.
TEST_F(OctopusLink, WarningFromTheWorkerGoesToTheGuiThread)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    auto sent =
        std::async(std::launch::async, [&] { return peer.Send(ENQ + STX + Le16(2) + "ab" + Le16(0) + EOT); });
    auto reception = std::async(std::launch::async, [&] { return device.EmpfangenUndSpeichern(); });
    ASSERT_EQ(reception.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(sent.get());
    EXPECT_TRUE(Warnings().empty());
    const auto start = Clock::now();
    while (Warnings().empty() && MsSince(start) < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("<unknown error>"), std::string::npos);
}
