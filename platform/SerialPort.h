#pragma once
// Serial lines: a terminal device opened for exclusive use, its line settings, single-byte
// reads and writes with a time-out, and a wait for received characters.
//
// Ports COM1 to COM4 name device nodes through the port map of the machine (HKEY_LOCAL_MACHINE
// "HARDWARE\DEVICEMAP\SERIALCOMM": a text value per port, its name the node, its data "COMn");
// a port the map does not name is /dev/ttyS{n-1}.
//
// One thread works the line (reads, writes, waits, settings); any other thread may call Close
// at any time. Close wakes every wait of the worker at once (not after its time-out), waits
// until the worker has left the device and only then closes it, so the worker never touches a
// closed or reused descriptor. From Close until the next Open every call fails at once and
// Pause returns at once.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace platform {

// The line settings of a port.
struct SerialLineSettings {
    int baud = 9600;    // 300, 1200, 2400, 4800, 9600 or 19200
    char parity = 'N';  // 'E' even, 'N' none, 'O' odd
    int dataBits = 8;   // 7 or 8
    int stopBits = 1;   // 1 or 2
    // 'N' none; 'H' CTS output flow (RTS on, DTR off); 'E' full hardware handshake (RTS/CTS;
    // the terminal layer has no DSR/DTR flow control, DTR is only held on); 'S' XON/XOFF
    // (0x11/0x13). Other values: no flow control.
    char handshake = 'N';
};

// True when every value is one the line can take.
bool SerialLineSettingsValid(const SerialLineSettings& settings);

// The device node of COM port `port` (1 and up) from the port map, else "/dev/ttyS<port-1>"
// (in the device folder of SerialPorts.h).
std::string SerialDevicePath(int port);
// Enters `path` (a node or a stable by-id link) as the device of COM port `port` in the port
// map, in place of the port's former entry. True when stored.
bool AssignSerialDevice(int port, const std::string& path);

// True when another opener holds the device of `path` for itself as SerialPort::Open does (a
// program that receives on it, in this process or another): the device is there and would be
// free once that opener closes it. False when it is free, missing or cannot be opened for any
// other reason. Looking does not keep the device.
bool SerialDeviceHeldElsewhere(const std::string& path);

class SerialPort {
public:
    // Bits of ModemLines.
    enum : int { kModemCts = 1, kModemDsr = 2, kModemRing = 4, kModemCarrier = 8 };

    SerialPort();
    ~SerialPort();  // closes the device
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the terminal device for reading and writing, for this object alone (no other
    // opener, in this process or another, gets it while it is open). False when it is missing,
    // in use, not a terminal or this object has a device open already.
    bool Open(const std::string& path);
    bool IsOpen() const;
    // Wakes every wait, waits until the worker has left the device, drops unsent and unread
    // bytes and closes it. True when the device was closed cleanly or was not open.
    bool Close();
    // As Close, but the bytes the line received and nobody read yet (at most `limit`) are taken
    // into `unread` first, once the worker has left the device: what the other end sent before
    // the close, which the caller may keep.
    bool Close(std::string& unread, std::size_t limit);

    // Puts the line into raw mode with these settings. False when they are not valid or the
    // device refuses them (modem lines the device does not have are passed over).
    bool Configure(const SerialLineSettings& settings);
    // Drops the bytes received and not yet read and those written and not yet sent.
    bool Purge();
    // Waits up to `timeoutMs` for written bytes to leave; false only when the port is closed.
    bool Drain(int timeoutMs);

    // Waits up to `timeoutMs` for a received character: 1 there is one, 0 none came, -1 the
    // port is closed or being closed.
    int WaitForInput(int timeoutMs);
    // Reads one byte, waiting up to `timeoutMs`: 1 read, 0 none came, -1 closed or failed.
    int ReadByte(uint8_t& byte, int timeoutMs);
    // Writes one byte, waiting up to `timeoutMs` for room: 1 written, 0 no room in time, -1
    // closed or failed.
    int WriteByte(uint8_t byte, int timeoutMs);

    // Sleeps `ms` milliseconds; false when woken early by Close (or already closed by it).
    bool Pause(int ms);

    // Modem line bits of the device, -1 when it has none (a pseudo terminal).
    int ModemLines();
    // 1 when framing, parity, overrun or break errors were counted since the last call, 0 when
    // none, -1 when the device keeps no counts.
    int LineErrors();

private:
    // Registers a use of the device; -1 when it is closed or closing.
    int Enter();
    void Leave();
    // One byte read into or written from `byte`, as ReadByte and WriteByte describe.
    int TransferByte(uint8_t* byte, bool sending, int timeoutMs);
    // poll() on the device (events `events`) and the wake-up: 1 device ready, 0 time-out,
    // -1 woken or failed. `revents` gets the device's events.
    int PollDevice(int fd, short events, int timeoutMs, short& revents);

    mutable std::mutex lock_;
    std::condition_variable idle_;
    int fd_ = -1;
    int wake_ = -1;  // eventfd, readable from Close until the next Open
    bool closing_ = false;
    int users_ = 0;  // calls working on fd_ right now
    uint64_t errorCount_ = 0;
    bool errorCountKnown_ = false;
};

}  // namespace platform
