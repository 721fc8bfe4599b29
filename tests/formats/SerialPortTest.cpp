/*
 * Tests the serial port class against a pseudo terminal standing in for the device, and against
 * files in the exchange folder and registry values standing in for its stored settings. The
 * fixture maps COM1 to the terminal, fixes the local clock and clears settings before and after
 * each of its tests. The line tests open the port and exchange bytes with the peer; those that
 * wait for characters run the wait on a second thread, with a subclass recording the reception.
 * The remaining tests cover storing received blocks and the way settings pass between the INI
 * file, the settings log file and the registry lists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "core/Registry.h"
#include "core/System.h"
#include "formats/SerialPort.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "tests/platform/PtyPeer.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;

// Key under the current user that holds the "/"-lists of port settings. RemoveSettings deletes
// every value in it, so no list is carried from one fixture test into the next.
constexpr const char* kReceiverKey = "Software\\Velmorin\\Torvale Receiver";

// Measures with the steady clock, so the fixed local time set by the fixture has no effect on it.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Binary mode keeps CR LF as stored, which the INI comparisons need. A missing file gives an empty
// string, the same as an empty file.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the port reads it.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The port's line and settings files: COM1 is the slave of a pseudo terminal, the exchange
// folder holds no settings files, the clock stands just before a full second (so the waits for
// the next second are short) and the port's language texts are there.
class SerialPortFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Ok());
        // The value's name is the device path and its text the port name, which is why TearDown
        // deletes by path.
        ASSERT_EQ(
            RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, peer.SlavePath(), "COM1", nullptr, 0),
            1);
        // COM2 is mapped to a path without a device, so an open with valid settings gets as far as
        // the device and fails there.
        ASSERT_EQ(RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, exchange + "no-such-device",
                                     "COM2", nullptr, 0),
                  1);
        // The ids matter as well as the texts: an open that is refused while no texts are loaded
        // returns the id itself, such as 30.
        SetLanguageTexts({{28, "Interface"}, {29, "cannot be opened"}, {30, "setting not valid"}});
        platform::SetFixedLocalTime({2026, 3, 4, 5, 6, 7, 99});
        fs::create_directories(exchange);
        RemoveSettings();
    }
    void TearDown() override
    {
        // The port is closed before its mapping and texts are taken away. Closing is also fine for
        // tests that never opened it or have closed it already, as a repeated close returns 1
        // again.
        port.Schliessen();
        platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey,
                                        peer.SlavePath());
        platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, kSerialPortMapKey,
                                        exchange + "no-such-device");
        SetLanguageTexts({});
        RemoveSettings();
    }

    // No settings files, no stored blocks and no registry copies.
    void RemoveSettings()
    {
        // The last two are the names DatenSpeichern derives from the fixed clock. A leftover would
        // push the next run's first block on to the "_2" name.
        for (const char* name : {"Halvik.INI", "Halvik.opt", "05060704.036", "05060704_2.036"})
            fs::remove(exchange + name);
        for (const platform::RegistryValue& value :
             platform::Registry::Values(platform::RegistryHive::CurrentUser, kReceiverKey))
            platform::Registry::DeleteValue(platform::RegistryHive::CurrentUser, kReceiverKey, value.name);
    }

    // A failed ASSERT in here leaves only this helper; the calling test goes on.
    static void RegistryText(const char* name, const char* text)
    {
        ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kReceiverKey, name, text, nullptr, 0), 1);
    }

    // File names are appended to it directly, so it has to end with a separator.
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    // Declared before the port so that it is destroyed after it: the terminal outlives the port
    // that has it open.
    PtyPeer peer;
    SerielleSchnittstelle_klasse port;
};
}  // namespace

TEST_F(SerialPortFixture, OpeningRefusesWhatThePortCannotTake)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Case {
        int port;
        int16_t baud;
        int parity;
        int16_t data, stop;
        int16_t expected;
    };
    // Each row has one setting that is refused: port 0 or 7, 600 baud, 6 data bits, 3 stop bits,
    // parity 'X'. The last row must stay last, since the checks after the loop read what it left
    // in the settings; its 7 data bits and 2 stop bits differ from the other rows, so they can
    // only come from it.
    const Case cases[] = {
        {0, 9600, 'E', 8, 1, -1}, {7, 9600, 'E', 8, 1, -1}, {1, 600, 'E', 8, 1, -1},
        {1, 9600, 'E', 6, 1, -1}, {1, 9600, 'E', 8, 3, -1}, {1, 9600, 'X', 7, 2, -1},
    };
    for (const Case& c : cases) {
        // Cleared for each row so that the count of one below belongs to this open alone.
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(port.Oeffnen(c.port, c.baud, c.parity, c.data, c.stop, 'H', 500, 1033), c.expected)
            << c.port << " " << c.baud;
        EXPECT_EQ(port.SchnittstelleOffen(), 0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Warning);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("Interface  "), std::string::npos);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("\n\nsetting not valid\n\n"), std::string::npos);
    }
    // Parity is checked last: everything up to the time-out was stored.
    const SchnittstellenEinstellungen& e = port.Einstellungen();
    EXPECT_EQ(e.port, 1);
    EXPECT_EQ(e.baud, 9600);
    EXPECT_EQ(e.datenBits, 7);
    EXPECT_EQ(e.stopBits, 2);
    EXPECT_EQ(e.parity, 'X');
    EXPECT_EQ(e.handshake, 'H');
    EXPECT_EQ(e.timeout, 500);
    EXPECT_EQ(e.datumsFormat, 1033);
    EXPECT_EQ(port.PortName(), "COM1");

    // Without a language text the id comes back and nothing is shown.
    testenv::Dialogs().ClearShown();
    SetLanguageTexts({});
    // The same 600 baud gave -1 in the loop, where the warning could be shown. Now the result is
    // 30, the id under which SetUp stored "setting not valid".
    EXPECT_EQ(port.Oeffnen(1, 600, 'E', 8, 1, 'H', 500, 1031), 30);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(SerialPortFixture, FileInterfaceOpensNothing)
{
    // Port 5 is the file interface. A baud rate of 600, parity 'X' and 0 data bits pass here
    // because the line settings are not checked for it; nor is the baud rate kept, which reads 0
    // afterwards.
    EXPECT_EQ(port.Oeffnen(5, 600, 'X', 0, 0, 'N', 0, 1031), 0);
    EXPECT_EQ(port.PortName(), "FILE");
    EXPECT_EQ(port.SchnittstelleOffen(), 0);
    EXPECT_EQ(port.Einstellungen().port, 5);
    EXPECT_EQ(port.Einstellungen().baud, 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(SerialPortFixture, MissingDeviceIsReported)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // All settings are valid, so the warning must carry the text for a failed open and not the one
    // for a bad setting.
    EXPECT_EQ(port.Oeffnen(2, 9600, 'E', 8, 1, 'N', 100, 1031), -1);
    EXPECT_EQ(port.SchnittstelleOffen(), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("COM2\n\ncannot be opened"), std::string::npos);
}

TEST_F(SerialPortFixture, BytesOnTheOpenLine)
{
    ASSERT_EQ(port.Oeffnen(1, 9600, 'E', 8, 1, 'N', 100, 1031), 0);
    EXPECT_EQ(port.SchnittstelleOffen(), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    EXPECT_EQ(port.ZeichenSchreiben(0x06), 1);
    EXPECT_EQ(peer.Receive(1, 1000), "\x06");
    ASSERT_TRUE(peer.Send("\x05"));
    unsigned char byte = 0;
    EXPECT_EQ(port.ZeichenLesen(byte), 1);
    EXPECT_EQ(byte, 0x05);

    // A byte that does not come: three tries, then 0 and the byte cleared.
    byte = 0x77;
    // With a time-out of 100 ms, three tries take at least 300 ms. The upper limit leaves room for
    // a slow machine.
    const auto start = Clock::now();
    EXPECT_EQ(port.ZeichenLesen(byte), 0);
    EXPECT_EQ(byte, 0);
    EXPECT_GE(MsSince(start), 3 * 100);
    EXPECT_LT(MsSince(start), 2000);

    EXPECT_EQ(port.Schliessen(), 1);
    EXPECT_EQ(port.SchnittstelleOffen(), 0);
    // On a closed port both calls must return 0 without trying: 200 ms is less than the 300 ms
    // that the three time-outs of a read would take.
    const auto closed = Clock::now();
    EXPECT_EQ(port.ZeichenLesen(byte), 0);
    EXPECT_EQ(port.ZeichenSchreiben(0x06), 0);
    EXPECT_LT(MsSince(closed), 200);
    EXPECT_EQ(port.Schliessen(), 1);
}

// The reception the worker runs when characters arrive.
class RecordingPort : public SerielleSchnittstelle_klasse {
public:
    // Called by AufZeichenWarten on the thread that waits. It takes one byte and notes the line
    // state here, because the state is back to 0 once the reception is over. The counter goes up
    // last, after the other fields are set.
    int EmpfangenUndSpeichern() override
    {
        unsigned char byte = 0;
        if (ZeichenLesen(byte))
            received += static_cast<char>(byte);
        lineStateDuring = LeitungsStatus();
        ++receptions;
        return 1;
    }
    std::string received;
    int lineStateDuring = 0;
    // Atomic because the test thread polls it while the worker may be counting. The plain fields
    // above are read only after the wait has ended.
    std::atomic<int> receptions{0};
};

TEST_F(SerialPortFixture, WaitRunsTheReceptionWhenCharactersArrive)
{
    RecordingPort device;
    EXPECT_EQ(device.AufZeichenWarten(), 1);  // not open: no wait
    ASSERT_EQ(device.Oeffnen(1, 9600, 'E', 8, 1, 'N', 100, 1031), 0);
    // Set before the wait starts; clearing it is part of how the closing test ends a wait.
    device.EmpfangAktiv() = 1;

    // The future of an async launch blocks in its destructor until the task ends. Being declared
    // after the device, it is destroyed first, so the device outlives the wait even when an ASSERT
    // leaves the test early.
    auto wait = std::async(std::launch::async, [&] { return device.AufZeichenWarten(); });
    // The wait drops what came before it started: send until the reception has run.
    const auto start = Clock::now();
    while (device.receptions == 0 && MsSince(start) < 3000) {
        peer.Send("\x05");
        wait.wait_for(std::chrono::milliseconds(50));
    }
    // Checked before get(), which would otherwise block for as long as the wait hangs.
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(wait.get(), 1);
    // One wait runs one reception, even if the loop has sent several bytes by then.
    EXPECT_EQ(device.receptions, 1);
    EXPECT_EQ(device.received.substr(0, 1), "\x05");
    EXPECT_EQ(device.lineStateDuring, 3);
    EXPECT_EQ(device.LeitungsStatus(), 0);  // reset after the reception; a pseudo terminal has no lines
    EXPECT_EQ(device.SchnittstelleOffen(), 1);
}

// The control opens the line on the GUI thread: the open comes back at once, and the reset with its
// two waits for the next second (each a whole second with the clock standing on a full one) is
// made by the worker's next wait before it waits for characters.
TEST_F(SerialPortFixture, TheOpenedLineIsResetByTheWorkersWaitNotByTheOpen)
{
    // Overrides the fixture's clock, whose 99 keeps the waits for the next second short. From a
    // full second each of the two waits lasts about 1000 ms, long enough to tell which thread made
    // them.
    platform::SetFixedLocalTime({2026, 3, 4, 5, 6, 7, 0});
    RecordingPort device;
    const auto opening = Clock::now();
    ASSERT_EQ(device.Oeffnen(1, 9600, 'E', 8, 1, 'N', 100, 1031), 0);
    // Less than one of the two waits, so the open can have made neither.
    EXPECT_LT(MsSince(opening), 500);
    EXPECT_EQ(device.SchnittstelleOffen(), 1);
    device.EmpfangAktiv() = 1;

    const auto start = Clock::now();
    auto wait = std::async(std::launch::async, [&] { return device.AufZeichenWarten(); });
    // Sending goes on throughout because bytes that arrive before the reset may be dropped. The
    // limit of 6000 ms is well above the 2000 ms or so that the reset takes.
    while (device.receptions == 0 && MsSince(start) < 6000) {
        peer.Send("\x05");
        wait.wait_for(std::chrono::milliseconds(50));
    }
    const long long received = MsSince(start);
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(device.receptions, 1);
    // Two waits of about 1000 ms come before the first reception; 1900 allows a little for timing.
    EXPECT_GE(received, 1900) << "the worker waited for characters before the line's reset";
}

TEST_F(SerialPortFixture, ClosingEndsTheWaitAtOnce)
{
    RecordingPort device;
    // The time-out of 5000 ms is far above the 500 ms allowed below, so a quick end can only come
    // from the close.
    ASSERT_EQ(device.Oeffnen(1, 9600, 'E', 8, 1, 'N', 5000, 1031), 0);
    device.EmpfangAktiv() = 1;
    auto wait = std::async(std::launch::async, [&] { return device.AufZeichenWarten(); });
    // Still running after 300 ms: the wait has to be under way, or the close would prove nothing.
    ASSERT_EQ(wait.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

    const auto start = Clock::now();
    // The flag is cleared first and the port closed after it, while the other thread is still
    // waiting.
    device.EmpfangAktiv() = 0;
    EXPECT_EQ(device.Schliessen(), 1);
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(MsSince(start), 500);
    // 0 marks a wait that ended without a reception, in contrast to the 1 returned for a port that
    // was not open.
    EXPECT_EQ(wait.get(), 0);
    EXPECT_EQ(device.receptions, 0);
}

TEST_F(SerialPortFixture, StoredBlockTakesATemporaryNameFirstAndNeverReplacesAFile)
{
    // The length is given because the block contains a zero byte, at which a plain C string would
    // end.
    const std::string block("\x02\x00\x01\x02\xfc\xff", 6);
    port.DateiName() = "";
    // An empty name asks for one made from the clock: 5:06:07 on day 4 gives "05060704", and month
    // 3 with the last digit of 2026 gives ".036".
    EXPECT_EQ(port.DatenSpeichern(static_cast<int>(block.size()), block.data()), exchange + "05060704.036");
    EXPECT_EQ(Read(exchange + "05060704.036"), block);
    EXPECT_FALSE(fs::exists(exchange + "05060704.036.temp"));

    // The same name again (the file still waits for its pick-up): the new block gets its own name.
    port.DateiName() = "";
    // The clock stands still, so the derived name is the same and already taken. "_2" goes before
    // the extension, and DateiName then holds the name really used.
    EXPECT_EQ(port.DatenSpeichern(2, "xy"), exchange + "05060704_2.036");
    EXPECT_EQ(port.DateiName(), exchange + "05060704_2.036");
    EXPECT_EQ(Read(exchange + "05060704.036"), block);
    EXPECT_EQ(Read(exchange + "05060704_2.036"), "xy");

    // Length 0 writes nothing; no data stores the receive buffer (as long as it holds the length).
    const std::string dir = testenv::FreshDir("serial-store") + "/";
    port.DateiName() = dir + "empty.OC1";
    EXPECT_EQ(port.DatenSpeichern(0, block.data()), "");
    // One byte more than the receive buffer holds is refused, as there would be nothing to take
    // the last byte from.
    EXPECT_EQ(port.DatenSpeichern(SerielleSchnittstelle_klasse::kEmpfangsPufferGroesse + 1, nullptr), "");
    EXPECT_TRUE(fs::is_empty(dir));
    // This port has received nothing, so the first four bytes of its buffer are zeros.
    EXPECT_EQ(port.DatenSpeichern(4, nullptr), dir + "empty.OC1");
    EXPECT_EQ(Read(dir + "empty.OC1"), std::string(4, '\0'));

    // A folder that does not exist: nothing is stored, nothing shown.
    port.DateiName() = dir + "missing/x.OC1";
    EXPECT_EQ(port.DatenSpeichern(2, "xy"), "");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    // Ports 1 and 4 get an ending with their number; 5, the file interface, gets none.
    EXPECT_EQ(SerielleSchnittstelle_klasse::PortEndung(1), ".COM1");
    EXPECT_EQ(SerielleSchnittstelle_klasse::PortEndung(4), ".COM4");
    EXPECT_EQ(SerielleSchnittstelle_klasse::PortEndung(5), "");
}

TEST_F(SerialPortFixture, SettingsFileIsWrittenOnlyWhenMissing)
{
    // No stored copies: only the section line, and reading it keeps the defaults silently.
    port.IniDateiSchreiben();
    EXPECT_EQ(Read(exchange + "Halvik.INI"), "[Receiver]\r\n");
    // The caller passes the defaults in by reference, and a key missing from the file leaves them
    // untouched.
    int16_t baud = 9600;
    int format = 1031;
    port.EinstellungenLesen(1, baud, format);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(format, 1031);

    // An existing file is never rewritten, even without keys.
    Write(exchange + "Halvik.INI", "[Other]\r\n");
    // This list would give a new file a baud rate line for port 1, so the unchanged content shows
    // that the existing file wins.
    RegistryText("Baud", "1200/2400");
    port.IniDateiSchreiben();
    EXPECT_EQ(Read(exchange + "Halvik.INI"), "[Other]\r\n");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// The settings log file holds record port - 1; the registry "/"-lists field port - 1. Each copy
// stands in for a missing other one; the file takes the log-file copy.
TEST_F(SerialPortFixture, SettingsFileFromTheStoredCopies)
{
    // The values differ from the registry lists below, 4800 against 19200 baud for instance, so
    // each result shows which copy it came from.
    SchnittstellenEinstellungen com1;
    com1.port = 1;
    com1.baud = 4800;
    com1.parity = 'E';
    com1.datenBits = 7;
    com1.stopBits = 1;
    com1.handshake = 'N';
    com1.timeout = 5000;
    com1.datumsFormat = 1033;
    SchnittstellenEinstellungen wrongPort = com1;  // record 1 names another port: no copy
    wrongPort.port = 3;
    unsigned char records[3 * 32];
    // Fills one 32-byte record. Numbers are expected low byte first: 4800 is 0x12c0 and stands as
    // c0 12.
    com1.InRecord(records);
    // The second record belongs to port 2 but says 3, so port 2 has to come from the registry.
    wrongPort.InRecord(records + 32);
    SchnittstellenEinstellungen noBaud = com1;  // record 2 has no baud rate: no copy
    noBaud.port = 3;
    noBaud.baud = 0;
    noBaud.InRecord(records + 64);
    Write(exchange + "Halvik.opt", std::string(reinterpret_cast<char*>(records), sizeof records));
    // The record's layout, byte by byte.
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(records), 32),
        std::string("\x01\0\0\0\xc0\x12\0\0E\0\0\0\x07\0\x01\0N\0\0\0\x88\x13\0\0\x09\x04\0\0\0\0\0\0", 32));

    RegistryText("Baud", "19200/1200/300");
    RegistryText("Data", "8/8/8");
    RegistryText("Stop", "1/2/1");
    RegistryText("Parity", "N/O/E");
    RegistryText("Handshake", "H/S/N");
    RegistryText("Timeout", "1000/2000/3000");
    // The 0 for port 3 is no usable date format, so the file gets a baud rate line for that port
    // but no date line.
    RegistryText("DateFormat", "1031/1031/0");
    RegistryText("Flags", "0/7/0");

    port.IniDateiSchreiben();
    // Port 1 takes 4800 and 1033 (MMddYY) from the log file, although the registry offers 19200
    // and 1031. Ports 2 and 3 have no valid record and take 1200 and 300 from the second and third
    // registry fields. Port 4 has neither copy and gets no line.
    EXPECT_EQ(Read(exchange + "Halvik.INI"),
              "[Receiver]\r\n"
              "Com1_Baudrate=4800\r\nCom1_DateFormat=MMddYY\r\n"
              "Com2_Baudrate=1200\r\nCom2_DateFormat=DDmmYY\r\n"
              "Com3_Baudrate=300\r\n");
    EXPECT_EQ(port.Einstellungen().port, 4);  // left as port 4: nothing stored
    EXPECT_EQ(port.Einstellungen().baud, 0);

    // Both copies of port 1: the source chooses.
    port.Einstellungen().port = 1;
    // Argument 1 prefers the registry and 0 the log file.
    EXPECT_EQ(port.EinstellungenLaden(1), 1);
    EXPECT_EQ(port.Einstellungen().baud, 19200);
    EXPECT_EQ(port.Einstellungen().handshake, 'H');
    EXPECT_EQ(port.EinstellungenLaden(0), 1);
    EXPECT_EQ(port.Einstellungen().baud, 4800);
    port.Einstellungen().port = 2;
    // The log file is asked for, but its record for port 2 is invalid, so parity 'O', 2 stop bits
    // and flags 7 come from the registry.
    EXPECT_EQ(port.EinstellungenLaden(0), 1);
    EXPECT_EQ(port.Einstellungen().parity, 'O');
    EXPECT_EQ(port.Einstellungen().stopBits, 2);
    EXPECT_EQ(port.Einstellungen().flags, 7);
    port.Einstellungen().port = 6;
    // No copy exists for port 6 and loading still reports 1; a negative port gives 0.
    EXPECT_EQ(port.EinstellungenLaden(0), 1);
    port.Einstellungen().port = -1;
    EXPECT_EQ(port.EinstellungenLaden(0), 0);
}

TEST(SerialPortRegistry, PortFieldOfEachValue)
{
    // This test runs without the fixture, so it creates the key itself and deletes its values at
    // the end.
    platform::Registry::CreateKey(platform::RegistryHive::CurrentUser, kReceiverKey);
    const char* names[] = {"Baud", "Data", "Stop", "Parity", "Handshake", "Timeout", "DateFormat", "Flags"};
    // Each text holds fields for ports 1 and 2. Of a word only the first letter counts, so "None"
    // is read as 'N'; 4294967295 has all 32 bits set and comes back as -1.
    const char* texts[] = {"9600/2400", "7/8",      "1/2",       "Even/None",
                           "N/E",       "5000/100", "1033/1031", "0/4294967295"};
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kReceiverKey, names[i], texts[i], nullptr, 0), 1);

    SchnittstellenEinstellungen e;
    e.port = 2;
    ASSERT_EQ(RegistryComPortSettingsRead(e), 1);
    EXPECT_EQ(e.baud, 2400);
    EXPECT_EQ(e.datenBits, 8);
    EXPECT_EQ(e.stopBits, 2);
    EXPECT_EQ(e.parity, 'N');
    EXPECT_EQ(e.handshake, 'E');
    EXPECT_EQ(e.timeout, 100);
    EXPECT_EQ(e.datumsFormat, 1031);
    EXPECT_EQ(e.flags, -1);

    // Port 3 has no fields; a missing value leaves the record as it was.
    SchnittstellenEinstellungen none;
    none.port = 3;
    EXPECT_EQ(RegistryComPortSettingsRead(none), 0);
    EXPECT_EQ(none.baud, 0);
    platform::Registry::DeleteValue(platform::RegistryHive::CurrentUser, kReceiverKey, "Flags");
    e.port = 1;
    // Baud still offers 9600 for port 1, yet the record keeps 2400: one missing value means that
    // none is taken over.
    EXPECT_EQ(RegistryComPortSettingsRead(e), 0);
    EXPECT_EQ(e.baud, 2400);
    e.port = 5;
    // Port 5 reports 1 although "Flags" is still missing, so its result does not depend on the
    // lists.
    EXPECT_EQ(RegistryComPortSettingsRead(e), 1);
    for (const char* name : names)
        platform::Registry::DeleteValue(platform::RegistryHive::CurrentUser, kReceiverKey, name);
}

TEST_F(SerialPortFixture, SettingsFileValues)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Case {
        const char* file;
        int16_t baud;
        int format;
        const char* warning;  // a text the warning shows, or null for none
    };
    // 70000 does not fit the 16-bit baud rate and is treated like "abc": a warning, and the
    // default stays. 600 is accepted here, although opening a line with it is refused. Date
    // formats match in either case and with spaces around them, and the warning shows them in
    // capitals. An empty value counts as a missing key and gives no warning.
    const Case cases[] = {
        {"[Receiver]\r\nCom1_Baudrate=abc\r\n", 9600, 1031,
         "The BAUDRATE from the INI file     Halvik.INI     is \n\n   abc\n\n This value is not valid. "
         "The standard baud rate 9600 is taken"},
        {"[Receiver]\r\nCom1_Baudrate=600\r\n", 600, 1031, nullptr},
        {"[Receiver]\r\nCom1_Baudrate = 19200\r\nCom2_Baudrate=300\r\n", 19200, 1031, nullptr},
        {"[Receiver]\r\nCom1_Baudrate=70000\r\n", 9600, 1031, "is \n\n   70000\n\n"},
        {"[Receiver]\r\nCom1_DateFormat=ddmmyy\r\n", 9600, 1031, nullptr},
        {"[Receiver]\r\nCom1_DateFormat= MMddYY \r\n", 9600, 1033, nullptr},
        {"[Receiver]\r\nCom1_DateFormat=yymmdd\r\n", 9600, 1031,
         "The DATE FORMAT from the INI file     Halvik.INI     is \n\n   YYMMDD\n\n This value is not valid. "
         "The standard date format  DDmmYY  is used"},
        {"[Receiver]\r\nCom1_Baudrate=\r\nCom1_DateFormat=\r\n", 9600, 1031, nullptr},
    };
    for (const Case& c : cases) {
        Write(exchange + "Halvik.INI", c.file);
        testenv::Dialogs().ClearShown();
        // Set anew for each row, since the call changes them only for a valid value and a row must
        // not inherit the previous result.
        int16_t baud = 9600;
        int format = 1031;
        port.EinstellungenLesen(1, baud, format);
        EXPECT_EQ(baud, c.baud) << c.file;
        EXPECT_EQ(format, c.format) << c.file;
        if (!c.warning) {
            EXPECT_TRUE(testenv::Dialogs().Shown().empty()) << c.file;
            continue;
        }
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u) << c.file;
        const std::string& text = testenv::Dialogs().Shown()[0].text;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // text begins with the heading.
        EXPECT_EQ(text.rfind("** Initializing COM PORT No. 1 **\n\n\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.warning), std::string::npos) << text;
    }
}
