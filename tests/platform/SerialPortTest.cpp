/*
 * Drives SerialPort over pseudo terminals, with PtyPeer at one end and the port opening the other
 * by its SlavePath, so that bytes can be followed both ways without hardware. The tests that move
 * bytes open the port, configure it and only then transfer, since Configure fails on a closed
 * port. Reads and waits answer 1 for success, 0 for a time-out and -1 once the port is closed. The
 * last test needs no terminal: it writes the port map into the registry and looks device paths up
 * in it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "tests/platform/PtyPeer.h"
#include "tests/support/TestEnv.h"

using platform::SerialLineSettings;
using platform::SerialPort;

namespace {
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Takes the values unchecked, so that tests can also build settings the port must refuse.
SerialLineSettings Line(int baud, char parity, int dataBits, int stopBits, char handshake)
{
    SerialLineSettings s;
    s.baud = baud;
    s.parity = parity;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.handshake = handshake;
    return s;
}
}  // namespace

TEST(SerialPort, OpensATerminalForItselfAlone)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(peer.SlavePath()));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_FALSE(port.Open(peer.SlavePath()));  // open already

    // The refusal holds between two objects of one process too, so a lock that counts per process
    // would not be enough.
    SerialPort other;
    EXPECT_FALSE(other.Open(peer.SlavePath()));
    // Held by an opener: seen so, and looking takes nothing from it; free once it closed.
    EXPECT_TRUE(platform::SerialDeviceHeldElsewhere(peer.SlavePath()));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(platform::SerialDeviceHeldElsewhere(peer.SlavePath()));
    EXPECT_TRUE(other.Open(peer.SlavePath()));

    // The file exists and can be read, so this open can only fail because it is no terminal; the
    // next one fails on a missing path.
    const std::string plain = testenv::FreshDir("serial-open") + "/not-a-terminal";
    std::ofstream(plain) << "x";
    SerialPort third;
    EXPECT_FALSE(third.Open(plain));
    EXPECT_FALSE(third.Open(plain + ".missing"));
    EXPECT_FALSE(platform::SerialDeviceHeldElsewhere(plain + ".missing"));
    EXPECT_TRUE(third.Close());  // closing what is not open is no failure
}

TEST(SerialPort, LineSettingsTheLineCanTake)
{
    EXPECT_TRUE(platform::SerialLineSettingsValid(Line(9600, 'E', 7, 1, 'N')));
    EXPECT_TRUE(platform::SerialLineSettingsValid(Line(300, 'O', 8, 2, 'H')));
    EXPECT_TRUE(platform::SerialLineSettingsValid(Line(19200, 'N', 8, 1, '?')));  // no flow control
    // Each row has one value out of range: 600 and 38400 baud, parity X, 6 data bits, 3 stop bits.
    for (const SerialLineSettings& bad :
         {Line(600, 'E', 7, 1, 'N'), Line(38400, 'E', 7, 1, 'N'), Line(9600, 'X', 7, 1, 'N'),
          Line(9600, 'E', 6, 1, 'N'), Line(9600, 'E', 8, 3, 'N')})
        EXPECT_FALSE(platform::SerialLineSettingsValid(bad))
            << bad.baud << bad.parity << bad.dataBits << bad.stopBits;

    PtyPeer peer;
    SerialPort port;
    EXPECT_FALSE(port.Configure(Line(9600, 'E', 7, 1, 'N')));  // not open
    ASSERT_TRUE(port.Open(peer.SlavePath()));
    // The port is open by now, so it is the 600 baud that gets refused.
    EXPECT_FALSE(port.Configure(Line(600, 'E', 7, 1, 'N')));
    // The settings are applied again after every reception; a pseudo terminal, which keeps no
    // parity or character size, takes them every time too.
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(port.Configure(Line(9600, 'E', 7, 1, 'H'))) << round;
}

// Raw mode: no byte is translated, swallowed or echoed; only XON/XOFF takes its two characters.
TEST(SerialPort, RawLinePassesEveryByte)
{
    // The length 9 is needed because the first byte is zero: without it the string would end there
    // and be empty.
    const std::string controlBytes("\x00\x03\x04\x0d\x0a\x11\x13\x7f\xff", 9);
    for (const char handshake : {'N', 'H', 'E', 'S'}) {
        PtyPeer peer;
        SerialPort port;
        ASSERT_TRUE(port.Open(peer.SlavePath()));
        ASSERT_TRUE(port.Configure(Line(9600, 'E', 8, 1, handshake)));
        ASSERT_TRUE(peer.Send(controlBytes));
        std::string got;
        uint8_t byte = 0;
        // Ends at the first read that brings no byte, normally after 200 ms of silence.
        while (port.ReadByte(byte, 200) == 1)
            got += static_cast<char>(byte);
        std::string expected = controlBytes;
        // With 'S' the line itself consumes 0x11 and 0x13, so seven of the nine bytes arrive.
        if (handshake == 'S')
            expected = std::string("\x00\x03\x04\x0d\x0a\x7f\xff", 7);
        EXPECT_EQ(got, expected) << handshake;
        EXPECT_EQ(peer.ReceiveAll(50), "") << "echo with " << handshake;
    }
}

TEST(SerialPort, BytesBothWaysWithTimeOut)
{
    PtyPeer peer;
    SerialPort port;
    ASSERT_TRUE(port.Open(peer.SlavePath()));
    ASSERT_TRUE(port.Configure(Line(9600, 'N', 8, 1, 'N')));

    ASSERT_TRUE(peer.Send("AB"));
    uint8_t byte = 0;
    // Waiting reports input without taking it: 'A' is still there for the read that follows.
    EXPECT_EQ(port.WaitForInput(1000), 1);
    ASSERT_EQ(port.ReadByte(byte, 1000), 1);
    EXPECT_EQ(byte, 'A');
    ASSERT_EQ(port.ReadByte(byte, 1000), 1);
    EXPECT_EQ(byte, 'B');

    const auto start = Clock::now();
    EXPECT_EQ(port.ReadByte(byte, 150), 0);
    // The lower bound leaves 10 ms of slack below the 150 ms asked for; the upper one is wide
    // enough for a busy machine.
    EXPECT_GE(MsSince(start), 140);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(port.WaitForInput(50), 0);

    EXPECT_EQ(port.WriteByte(0x06, 1000), 1);
    EXPECT_EQ(peer.Receive(1, 1000), "\x06");

    // 'C' is never read: the purge drops it, so the next read runs into its time-out and gives 0.
    ASSERT_TRUE(peer.Send("C"));
    EXPECT_TRUE(port.Purge());
    EXPECT_EQ(port.ReadByte(byte, 50), 0);
    EXPECT_TRUE(port.Drain(100));
}

// Close from another thread ends a wait at once, not after its time-out; from then on every
// call fails at once until the next Open.
TEST(SerialPort, CloseEndsEveryWaitAtOnce)
{
    // One blocking call and the result it must give when the port closes: -1 from the calls that
    // return a number, 0 for Pause, whose false is mapped to it.
    struct Wait {
        const char* name;
        std::function<int(SerialPort&)> run;
        int whenClosed;
    };
    const Wait waits[] = {
        {"WaitForInput", [](SerialPort& p) { return p.WaitForInput(10000); }, -1},
        {"ReadByte",
         [](SerialPort& p) {
             uint8_t b = 0;
             return p.ReadByte(b, 10000);
         },
         -1},
        {"Pause", [](SerialPort& p) { return p.Pause(10000) ? 1 : 0; }, 0},
    };
    for (const Wait& wait : waits) {
        PtyPeer peer;
        SerialPort port;
        ASSERT_TRUE(port.Open(peer.SlavePath()));
        ASSERT_TRUE(port.Configure(Line(9600, 'N', 8, 1, 'N')));
        // The task uses port by reference. The future is declared after the port and so destroyed
        // first, and its destructor waits for the task, so the port outlives the call even when an
        // assertion leaves the loop early.
        auto result = std::async(std::launch::async, [&] { return wait.run(port); });
        // Still running after 200 ms, the call has had time to enter its wait, so Close meets a
        // blocked thread.
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << wait.name;

        const auto start = Clock::now();
        EXPECT_TRUE(port.Close());
        ASSERT_EQ(result.wait_for(std::chrono::seconds(2)), std::future_status::ready) << wait.name;
        EXPECT_LT(MsSince(start), 500) << wait.name;
        EXPECT_EQ(result.get(), wait.whenClosed) << wait.name;

        const auto after = Clock::now();
        // The same 10-second call on the closed port, and the three after it, must together return
        // within 500 ms, so none may start waiting.
        EXPECT_EQ(wait.run(port), wait.whenClosed) << wait.name;
        uint8_t byte = 0;
        EXPECT_EQ(port.WriteByte(1, 5000), -1);
        EXPECT_EQ(port.ReadByte(byte, 5000), -1);
        EXPECT_FALSE(port.Drain(5000));
        EXPECT_LT(MsSince(after), 500) << wait.name;

        // A new opening waits normally again.
        ASSERT_TRUE(port.Open(peer.SlavePath()));
        // Pause gives true only when it ran its full time, so the wake-up of the last close must
        // not carry over into the new opening.
        EXPECT_TRUE(port.Pause(20));
    }
}

// A close at a stop takes what the line received and nobody read, up to its limit, and only
// then drops the rest; a waiting reader is woken as by every close.
TEST(SerialPort, CloseCanTakeWhatNobodyReadYet)
{
    PtyPeer peer;
    SerialPort port;
    ASSERT_TRUE(port.Open(peer.SlavePath()));
    ASSERT_TRUE(port.Configure(Line(9600, 'N', 8, 1, 'N')));
    ASSERT_TRUE(peer.Send("ABCDEFGH"));
    uint8_t byte = 0;
    ASSERT_EQ(port.ReadByte(byte, 1000), 1);
    ASSERT_EQ(port.WaitForInput(1000), 1);
    // Old content shows that Close replaces the string instead of appending. 'A' was read before,
    // so a limit of 5 gives B to F, and G and H are dropped.
    std::string unread = "stale";
    EXPECT_TRUE(port.Close(unread, 5));
    EXPECT_EQ(unread, "BCDEF");

    ASSERT_TRUE(port.Open(peer.SlavePath()));
    ASSERT_TRUE(port.Configure(Line(9600, 'N', 8, 1, 'N')));
    EXPECT_EQ(port.ReadByte(byte, 50), 0);  // the rest went with the close
    auto reader = std::async(std::launch::async, [&] { return port.ReadByte(byte, 10000); });
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Nothing is unread here, so the "BCDEF" of the first close must give way to an empty string.
    EXPECT_TRUE(port.Close(unread, 1024));
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(reader.get(), -1);
    EXPECT_EQ(unread, "");
}

TEST(SerialPort, DevicePathComesFromThePortMap)
{
    const std::string key = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
    // Without a map entry, port n is ttyS(n-1): 1 gives ttyS0 and 4 gives ttyS3.
    EXPECT_EQ(platform::SerialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(platform::SerialDevicePath(4), "/dev/ttyS3");

    // In the map the device path is the value's name and the COM name its data, so a lookup
    // searches the data. The blanks around COM3 must not prevent the match.
    platform::RegistryValue com3{"", platform::RegistryType::String, " COM3 "};
    platform::RegistryValue com10{"", platform::RegistryType::String, "COM10"};
    ASSERT_TRUE(
        platform::Registry::WriteValue(platform::RegistryHive::LocalMachine, key, "/dev/ttyUSB0", com3));
    ASSERT_TRUE(
        platform::Registry::WriteValue(platform::RegistryHive::LocalMachine, key, "/dev/ttyUSB7", com10));
    EXPECT_EQ(platform::SerialDevicePath(3), "/dev/ttyUSB0");
    // COM10 is in the map but COM1 is not: a match on the beginning of the name would wrongly give
    // ttyUSB7 here.
    EXPECT_EQ(platform::SerialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(platform::SerialDevicePath(10), "/dev/ttyUSB7");
    // Removing the entries brings the default back, ttyS2 for port 3, and keeps them from later
    // lookups in this process.
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, key, "/dev/ttyUSB0");
    platform::Registry::DeleteValue(platform::RegistryHive::LocalMachine, key, "/dev/ttyUSB7");
    EXPECT_EQ(platform::SerialDevicePath(3), "/dev/ttyS2");
}
