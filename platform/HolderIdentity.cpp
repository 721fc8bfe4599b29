#include "platform/HolderIdentity.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/ProcessWide.h"

namespace platform {
namespace {

// Reads a small file of /proc whole (at most `limit` bytes); false when it cannot be read.
bool ReadProcFile(const std::string& path, std::string& text, std::size_t limit = 4096)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    char buffer[1024];
    bool ok = true;
    while (text.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

std::string Hex(const unsigned char* bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// 16 bytes of the kernel's random source; std::random_device where getrandom is missing.
std::string NewToken()
{
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bytes) {
        std::random_device source;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(source());
    }
    return Hex(bytes, sizeof bytes);
}

bool IsDigits(const std::string& text)
{
    if (text.empty() || text.size() > 18)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The boot id as the kernel writes it: a UUID of lower-case hex digits and dashes.
bool IsBootId(const std::string& text)
{
    if (text.empty() || text.size() > 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'))
            return false;
    return true;
}

bool IsToken(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string ReadBootId()
{
    std::string text;
    if (!ReadProcFile("/proc/sys/kernel/random/boot_id", text, 128))
        return std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return IsBootId(text) ? text : std::string();
}

// The number of the PID namespace, from the link "pid:[4026531836]".
std::string ReadPidSpace()
{
    char target[128];
    const ssize_t n = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    if (n <= 0)
        return std::string();
    const std::string text(target, static_cast<std::size_t>(n));
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']');
    if (text.rfind("pid:[", 0) != 0 || open == std::string::npos || close == std::string::npos ||
        close <= open + 1)
        return std::string();
    const std::string number = text.substr(open + 1, close - open - 1);
    return IsDigits(number) ? number : std::string();
}

// The state letter and the start time (field 22) of a process's /proc/<pid>/stat. The name in
// parentheses may hold spaces and parentheses itself: the fields are counted after its last ')'.
bool ParseStat(const std::string& text, char& state, int64_t& started)
{
    const std::size_t name = text.rfind(')');
    if (name == std::string::npos)
        return false;
    std::vector<std::string> fields;  // from field 3 on
    std::size_t at = name + 1;
    while (at < text.size() && fields.size() < 20) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        const std::size_t end = text.find_first_of(" \n", at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > at)
            fields.push_back(text.substr(at, stop - at));
        at = stop + (end == std::string::npos ? 0 : 1);
        if (end == std::string::npos)
            break;
    }
    if (fields.size() < 20 || fields[0].size() != 1 || !IsDigits(fields[19]))
        return false;
    state = fields[0][0];
    started = std::stoll(fields[19]);
    return true;
}

// Whether /proc shows the processes of this process's own PID namespace (a /proc of another
// namespace mounted here would name other processes by these ids).
bool ProcIsOurs()
{
    char target[32];
    const ssize_t n = ::readlink("/proc/self", target, sizeof target - 1);
    return n > 0 && std::string(target, static_cast<std::size_t>(n)) == std::to_string(::getpid());
}

HolderIdentity Make()
{
    HolderIdentity identity;
    identity.token = NewToken();
    identity.boot = ReadBootId();
    identity.space = ReadPidSpace();
    identity.pid = static_cast<int64_t>(::getpid());
    std::string text;
    char state = 0;
    int64_t started = 0;
    if (ProcIsOurs() && ReadProcFile("/proc/self/stat", text) && ParseStat(text, state, started))
        identity.started = started;
    return identity;
}

}  // namespace

std::string RandomToken()
{
    return NewToken();
}

const HolderIdentity& OwnHolder()
{
    // One for the process, kept by the program, so that every copy of this layer in it (the
    // program's own, and the one each receiver plug-in carries) uses one token; never freed
    // (platform/ProcessWide.h).
    std::atomic<void*>& slot = ProcessWide(ProcessWideSlot::Holder);
    auto* own = static_cast<HolderIdentity*>(slot.load());
    // Made at the first call, and anew in a child of fork(): the child is another process. The
    // parent's stays as it is for whoever still reads it.
    while (!own || own->pid != static_cast<int64_t>(::getpid())) {
        auto* made = new HolderIdentity(Make());
        void* seen = own;
        if (slot.compare_exchange_strong(seen, made))
            return *made;
        delete made;  // another thread or copy made it first: that one is the process's now
        own = static_cast<HolderIdentity*>(seen);
    }
    return *own;
}

std::string HolderLine(const HolderIdentity& identity)
{
    const auto field = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
    return "H1 " + field(identity.token) + " " + field(identity.boot) + " " + field(identity.space) + " " +
           std::to_string(static_cast<long long>(identity.pid)) + " " +
           std::to_string(static_cast<long long>(identity.started));
}

bool ParseHolderLine(const std::string& line, HolderIdentity& identity)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (text.size() > 200)
        return false;
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space == std::string::npos ? std::string::npos : space - at));
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    if (fields.size() != 6 || fields[0] != "H1" || !IsToken(fields[1]))
        return false;
    const auto known = [](const std::string& text) { return text == "-" ? std::string() : text; };
    const std::string boot = known(fields[2]);
    const std::string space = known(fields[3]);
    if ((!boot.empty() && !IsBootId(boot)) || (!space.empty() && !IsDigits(space)) || !IsDigits(fields[4]) ||
        !IsDigits(fields[5]))
        return false;
    const long long pid = std::stoll(fields[4]);
    if (pid <= 0 || pid > INT_MAX)
        return false;
    identity = HolderIdentity{};
    identity.token = fields[1];
    identity.boot = boot;
    identity.space = space;
    identity.pid = pid;
    identity.started = std::stoll(fields[5]);
    return true;
}

HolderState StateOf(const HolderIdentity& identity)
{
    const HolderIdentity& own = OwnHolder();
    if (!identity.token.empty() && identity.token == own.token)
        return HolderState::Self;
    // Only a process of this very boot and PID namespace can be looked up here.
    if (identity.boot.empty() || identity.space.empty() || own.boot.empty() || own.space.empty() ||
        identity.boot != own.boot || identity.space != own.space || identity.pid <= 0 ||
        identity.pid > INT_MAX)
        return HolderState::Unknown;
    // This process's id with another token: an earlier process (or program image) of this id,
    // which is no more.
    if (identity.pid == own.pid)
        return HolderState::Ended;
    if (!ProcIsOurs())
        return HolderState::Unknown;
    std::string text;
    if (!ReadProcFile("/proc/" + std::to_string(static_cast<long long>(identity.pid)) + "/stat", text)) {
        // Not to be read: no process of the id at all, or one this program may not look at
        // (/proc mounted with hidepid), which only the kernel's answer to a signal 0 tells apart.
        if (::kill(static_cast<pid_t>(identity.pid), 0) != 0 && errno == ESRCH)
            return HolderState::Ended;
        return HolderState::Unknown;
    }
    char state = 0;
    int64_t started = 0;
    if (!ParseStat(text, state, started))
        return HolderState::Unknown;
    // A zombie has ended; its id is not free yet.
    if (state == 'Z' || state == 'X' || state == 'x')
        return HolderState::Ended;
    // The id given to another process since (its start time differs), or the very process.
    if (identity.started <= 0)
        return HolderState::Unknown;
    return started == identity.started ? HolderState::Running : HolderState::Ended;
}

namespace {
// Made while the program is loaded, before its threads run; a plug-in's copy finds it made.
[[maybe_unused]] const bool g_madeAtLoad = (OwnHolder(), true);
}  // namespace

}  // namespace platform
