#include "platform/SerialPort.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/Registry.h"
#include "platform/SerialPorts.h"

namespace platform {
namespace {
// The port map of the machine; the same key the registry helpers of the core name.
constexpr const char* kPortMapKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

speed_t Speed(int baud)
{
    switch (baud) {
        case 300:
            return B300;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        default:
            return B0;
    }
}

std::string Trimmed(const std::string& text)
{
    std::string t = text.substr(0, text.find('\0'));
    const auto first = t.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = t.find_last_not_of(" \t\r\n");
    return t.substr(first, last - first + 1);
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds left until `deadline`, never below 0.
int Remaining(int64_t deadline)
{
    const int64_t left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A pseudo terminal (the slave side of a pair) has no character format of its own: it keeps
// eight data bits without parity whatever it is asked for.
bool IsPseudoTerminal(int fd)
{
    struct stat st = {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// The line errors the device has counted: framing, overrun, parity and break. False when the
// device keeps no counts.
bool ErrorTotal(int fd, uint64_t& total)
{
    struct serial_icounter_struct counts = {};
    if (ioctl(fd, TIOCGICOUNT, &counts) != 0)
        return false;
    total = static_cast<uint64_t>(counts.frame) + counts.overrun + counts.parity + counts.brk +
            counts.buf_overrun;
    return true;
}

void SetModemLine(int fd, int line, bool on)
{
    // A pseudo terminal has no modem lines; that is no failure of the settings.
    ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}
}  // namespace

bool SerialLineSettingsValid(const SerialLineSettings& s)
{
    return Speed(s.baud) != B0 && (s.parity == 'E' || s.parity == 'N' || s.parity == 'O') &&
           (s.dataBits == 7 || s.dataBits == 8) && (s.stopBits == 1 || s.stopBits == 2);
}

std::string SerialDevicePath(int port)
{
    const std::string name = "COM" + std::to_string(port);
    for (const RegistryValue& value : Registry::Values(RegistryHive::LocalMachine, kPortMapKey)) {
        if (value.type == RegistryType::String && Trimmed(value.data) == name && !value.name.empty())
            return value.name;
    }
    return DeviceFolder() + "/ttyS" + std::to_string(port - 1);
}

bool AssignSerialDevice(int port, const std::string& path)
{
    if (port < 1 || path.empty())
        return false;
    const std::string name = "COM" + std::to_string(port);
    bool ok = true;
    // One node per port and one port per node: the port's former entry and the node's entry
    // for another port go.
    for (const RegistryValue& value : Registry::Values(RegistryHive::LocalMachine, kPortMapKey)) {
        if (value.type == RegistryType::String && Trimmed(value.data) == name && value.name != path)
            ok = Registry::DeleteValue(RegistryHive::LocalMachine, kPortMapKey, value.name) && ok;
    }
    const RegistryValue entry{"", RegistryType::String, name};
    return Registry::WriteValue(RegistryHive::LocalMachine, kPortMapKey, path, entry) && ok;
}

SerialPort::SerialPort()
{
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SerialPort::~SerialPort()
{
    Close();
    if (wake_ >= 0)
        ::close(wake_);
}

bool SerialPort::Open(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (fd_ >= 0 || wake_ < 0)
        return false;
    uint64_t pending = 0;
    while (::read(wake_, &pending, sizeof pending) > 0) {
    }
    closing_ = false;

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Exclusive: the lock keeps out every opener that asks for it (ourselves in another
    // object or process), TIOCEXCL every other unprivileged one.
    if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Line errors count from the opening on.
    errorCount_ = 0;
    errorCountKnown_ = ErrorTotal(fd, errorCount_);
    return true;
}

bool SerialDeviceHeldElsewhere(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY;  // TIOCEXCL of its holder
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // gives back the lock taken here, if any
    return held;
}

bool SerialPort::IsOpen() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return fd_ >= 0 && !closing_;
}

bool SerialPort::Close()
{
    std::string dropped;
    return Close(dropped, 0);
}

bool SerialPort::Close(std::string& unread, std::size_t limit)
{
    unread.clear();
    std::unique_lock<std::mutex> guard(lock_);
    closing_ = true;
    const uint64_t one = 1;
    if (wake_ >= 0)
        (void)!::write(wake_, &one, sizeof one);
    // Every wait polls the wake-up too, so the users leave at once; the slices only guard
    // against a use that started a blocking step just before the wake-up was raised.
    while (users_ > 0)
        idle_.wait_for(guard, std::chrono::milliseconds(50));
    if (fd_ < 0)
        return true;
    // The device is opened without blocking: a read ends once nothing more waits.
    char buffer[4096];
    while (unread.size() < limit) {
        const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, limit - unread.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        unread.append(buffer, static_cast<std::size_t>(n));
    }
    tcflush(fd_, TCIOFLUSH);
    ioctl(fd_, TIOCNXCL);  // a pseudo terminal keeps the flag beyond our close otherwise
    flock(fd_, LOCK_UN);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

int SerialPort::Enter()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (fd_ < 0 || closing_)
        return -1;
    ++users_;
    return fd_;
}

void SerialPort::Leave()
{
    std::lock_guard<std::mutex> guard(lock_);
    --users_;
    idle_.notify_all();
}

bool SerialPort::Configure(const SerialLineSettings& s)
{
    if (!SerialLineSettingsValid(s))
        return false;
    const int fd = Enter();
    if (fd < 0)
        return false;
    bool ok = false;
    struct termios t = {};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        t.c_cflag |= s.dataBits == 7 ? CS7 : CS8;
        if (s.parity != 'N')
            t.c_cflag |= PARENB | (s.parity == 'O' ? PARODD : 0);
        if (s.stopBits == 2)
            t.c_cflag |= CSTOPB;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (s.handshake == 'S') {
            t.c_iflag |= IXON | IXOFF;
            t.c_cc[VSTART] = 0x11;
            t.c_cc[VSTOP] = 0x13;
        } else if (s.handshake == 'H' || s.handshake == 'E') {
            t.c_cflag |= CRTSCTS;
        }
        cfsetispeed(&t, Speed(s.baud));
        cfsetospeed(&t, Speed(s.baud));
        ok = tcsetattr(fd, TCSANOW, &t) == 0;
        if (!ok && errno == EINVAL && IsPseudoTerminal(fd)) {
            t.c_cflag &= ~(CSIZE | PARENB | PARODD);
            t.c_cflag |= CS8;
            ok = tcsetattr(fd, TCSANOW, &t) == 0;
        }
        if (ok) {
            SetModemLine(fd, TIOCM_DTR, s.handshake == 'E');
            SetModemLine(fd, TIOCM_RTS, s.handshake == 'H' || s.handshake == 'E');
        }
    }
    Leave();
    return ok;
}

bool SerialPort::Purge()
{
    const int fd = Enter();
    if (fd < 0)
        return false;
    const bool ok = tcflush(fd, TCIOFLUSH) == 0;
    Leave();
    return ok;
}

bool SerialPort::Drain(int timeoutMs)
{
    const int fd = Enter();
    if (fd < 0)
        return false;
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    bool woken = false;
    for (;;) {
        int unsent = 0;
        if (ioctl(fd, TIOCOUTQ, &unsent) != 0 || unsent <= 0 || Remaining(deadline) == 0)
            break;
        struct pollfd p = {wake_, POLLIN, 0};
        if (poll(&p, 1, Remaining(deadline) < 10 ? Remaining(deadline) : 10) > 0) {
            woken = true;
            break;
        }
    }
    Leave();
    return !woken;
}

int SerialPort::PollDevice(int fd, short events, int timeoutMs, short& revents)
{
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        struct pollfd p[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
        const int n = poll(p, 2, Remaining(deadline));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (p[1].revents != 0)
            return -1;
        revents = p[0].revents;
        if (n == 0)
            return 0;
        if (revents & (events | POLLNVAL))
            return (revents & POLLNVAL) ? -1 : 1;
        // Hang-up or error without data (a pseudo terminal whose other side is gone): nothing
        // arrives; sleep out the time on the wake-up alone instead of spinning.
        struct pollfd w = {wake_, POLLIN, 0};
        if (poll(&w, 1, Remaining(deadline)) > 0)
            return -1;
        return 0;
    }
}

int SerialPort::WaitForInput(int timeoutMs)
{
    const int fd = Enter();
    if (fd < 0)
        return -1;
    short revents = 0;
    const int result = PollDevice(fd, POLLIN, timeoutMs, revents);
    Leave();
    return result;
}

int SerialPort::ReadByte(uint8_t& byte, int timeoutMs)
{
    return TransferByte(&byte, false, timeoutMs);
}

int SerialPort::WriteByte(uint8_t byte, int timeoutMs)
{
    return TransferByte(&byte, true, timeoutMs);
}

int SerialPort::TransferByte(uint8_t* byte, bool sending, int timeoutMs)
{
    const int fd = Enter();
    if (fd < 0)
        return -1;
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    int result = 0;
    for (;;) {
        short revents = 0;
        result = PollDevice(fd, sending ? POLLOUT : POLLIN, Remaining(deadline), revents);
        if (result != 1)
            break;
        const ssize_t n = sending ? ::write(fd, byte, 1) : ::read(fd, byte, 1);
        if (n == 1)
            break;
        if (n < 0 && (errno == EAGAIN || errno == EINTR) && Remaining(deadline) > 0)
            continue;
        result = n < 0 && errno != EAGAIN ? -1 : 0;
        break;
    }
    Leave();
    return result;
}

bool SerialPort::Pause(int ms)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (closing_ || wake_ < 0)
            return false;
    }
    const int64_t deadline = NowMs() + (ms > 0 ? ms : 0);
    for (;;) {
        struct pollfd p = {wake_, POLLIN, 0};
        const int n = poll(&p, 1, Remaining(deadline));
        if (n > 0)
            return false;
        if (n == 0 || errno != EINTR)
            return true;
    }
}

int SerialPort::ModemLines()
{
    const int fd = Enter();
    if (fd < 0)
        return -1;
    int lines = 0;
    int result = -1;
    if (ioctl(fd, TIOCMGET, &lines) == 0) {
        result = 0;
        if (lines & TIOCM_CTS)
            result |= kModemCts;
        if (lines & TIOCM_DSR)
            result |= kModemDsr;
        if (lines & TIOCM_RI)
            result |= kModemRing;
        if (lines & TIOCM_CD)
            result |= kModemCarrier;
    }
    Leave();
    return result;
}

int SerialPort::LineErrors()
{
    const int fd = Enter();
    if (fd < 0)
        return -1;
    uint64_t total = 0;
    int result = -1;
    if (ErrorTotal(fd, total)) {
        result = errorCountKnown_ && total != errorCount_ ? 1 : 0;
        errorCount_ = total;
        errorCountKnown_ = true;
    }
    Leave();
    return result;
}

}  // namespace platform
