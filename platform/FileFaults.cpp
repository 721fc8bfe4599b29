/*
 * Stands between the platform layer's file calls and the kernel: each wrapper in `calls` names the
 * kind of call and its path, and Fails looks for a matching rule before the real call is made. The
 * rules live in one Faults object under its mutex, put there by SetFileFaults or by Reread, which
 * follows the file named in the environment; both parse with ParseRules and replace the whole
 * list. Active is the cheap gate in front, so without rules no path is worked out. Some wrappers
 * also ask whether the call is refused because a file is held open, which is independent of the
 * rules.
 */
#include "platform/FileFaults.h"

#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystemKinds.h"

namespace platform {
namespace {

// The error of a rule whose calls wait while it stands.
constexpr int kHaengt = -1;

// A rule applies to a call only while the call's bit is in `calls`, the path starts with `prefix`,
// `left` is not 0 and `until` has not passed.
struct Rule {
    unsigned calls = 0;
    int error = 0;  // an errno, or kHaengt
    std::string prefix;
    long left = -1;      // calls still to fail; -1: no count
    int64_t until = -1;  // the program's clock at the end; -1: no end
};

struct Faults {
    std::mutex lock;
    std::vector<Rule> rules;
    std::string file;  // $VELMORIN_FILE_FAULTS
    // The rule file as it was read last: no file, or its inode, size and change time.
    bool read = false;
    ino_t inode = 0;
    // Stays -1 while no file was read; a real size is never negative, so an empty rule file and a
    // missing one remain distinct.
    off_t size = -1;
    struct timespec changed {};
};

Faults& State()
{
    // Built at first use, so a file call made during static initialization finds the mutex and
    // list ready.
    static Faults faults;
    return faults;
}

// Rules set in the process, or a rule file named: the only case in which a call looks further.
std::atomic<bool> g_set{false};

bool FromEnvironment()
{
    // Evaluated once, by the first caller; a later change of the variable in the running process
    // has no effect.
    static const bool named = [] {
        const char* file = std::getenv("VELMORIN_FILE_FAULTS");
        if (!file || !*file)
            return false;
        State().file = file;
        return true;
    }();
    return named;
}

bool Active()
{
    // Relaxed order is enough, because the flag only says whether to look: the rules themselves
    // are read under the mutex.
    return g_set.load(std::memory_order_relaxed) || FromEnvironment();
}

struct ErrorName {
    const char* name;
    int error;
};
constexpr ErrorName kErrors[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},           {"EACCES", EACCES},
                                 {"ENOENT", ENOENT}, {"EROFS", EROFS},       {"EPERM", EPERM},
                                 {"EDQUOT", EDQUOT}, {"ENOTCONN", ENOTCONN}, {"EBUSY", EBUSY}};

struct CallName {
    const char* name;
    unsigned calls;
};
// "all" sets every bit but the read bit, so "all,read" is the way to match everything.
constexpr CallName kCalls[] = {
    {"open", kCallOpen},     {"create", kCallCreate},    {"write", kCallWrite},      {"rename", kCallRename},
    {"remove", kCallRemove}, {"mkdir", kCallMakeFolder}, {"chmod", kCallChangeMode}, {"link", kCallLink},
    {"sync", kCallSync},     {"read", kCallRead},        {"all", ~kCallRead}};

bool ParseRules(const std::string& text, std::vector<Rule>& rules)
{
    // One time for the whole text, so that all ms=N limits in it start together.
    const int64_t now = MonotonicMilliseconds();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        std::string calls, error;
        if (!(words >> calls >> error))
            return false;
        Rule rule;
        std::istringstream callList(calls);
        for (std::string call; std::getline(callList, call, ',');) {
            unsigned found = 0;
            for (const CallName& c : kCalls)
                if (call == c.name)
                    found = c.calls;
            if (!found)
                return false;
            // Bits add up: "write,sync ENOSPC count=2 /data/a b" gives calls 4 | 256 = 260, left 2
            // and the prefix "/data/a b".
            rule.calls |= found;
        }
        for (const ErrorName& e : kErrors)
            if (error == e.name)
                rule.error = e.error;
        // atoi gives 0 for a word that is neither a known name nor a number, and the check below
        // then refuses the whole text.
        if (!rule.error)
            rule.error = error == "HANG" ? kHaengt : std::atoi(error.c_str());
        if (rule.error <= 0 && rule.error != kHaengt)
            return false;
        std::string word;
        // Options end at the first word that starts with '/', so the path must be absolute; a
        // relative one is taken for an option and refused for want of '='.
        while (words >> std::ws && words.peek() != '/' && words >> word) {
            const std::size_t is = word.find('=');
            if (is == std::string::npos)
                return false;
            const long long value = std::atoll(word.c_str() + is + 1);
            if (word.compare(0, is, "count") == 0)
                rule.left = static_cast<long>(value);
            else if (word.compare(0, is, "ms") == 0)
                rule.until = now + value;
            else
                return false;
        }
        std::getline(words, rule.prefix);
        // Takes off the '\r' of a file with CRLF line ends, and trailing spaces, which would
        // otherwise keep the prefix from matching.
        while (!rule.prefix.empty() && (rule.prefix.back() == '\r' || rule.prefix.back() == ' '))
            rule.prefix.pop_back();
        if (rule.prefix.empty())
            return false;
        rules.push_back(rule);
    }
    return true;
}

// The rule file read again when it changed since the last look (the lock held).
void Reread(Faults& faults)
{
    struct stat info {};
    const bool there = ::stat(faults.file.c_str(), &info) == 0;
    // The file was missing at the last look and still is, so there is nothing to clear.
    if (faults.read && !there && faults.size < 0)
        return;
    if (faults.read && there && info.st_ino == faults.inode && info.st_size == faults.size &&
        info.st_ctim.tv_sec == faults.changed.tv_sec && info.st_ctim.tv_nsec == faults.changed.tv_nsec)
        return;
    faults.read = true;
    // The old rules go before the file is opened: a file removed or unreadable leaves none
    // standing. As the size is -1 then, an unreadable file is tried again at the next call.
    faults.rules.clear();
    faults.size = -1;
    if (!there)
        return;
    std::string text;
    // The real open and read, not the wrappers: those would come back to Fails and wait for the
    // mutex this thread already holds.
    const int fd = ::open(faults.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // The stamp comes from the stat made before the reading, so a change made in between differs
    // from it at the next look and is read then.
    faults.inode = info.st_ino;
    faults.size = info.st_size;
    faults.changed = info.st_ctim;
    std::vector<Rule> rules;
    // A text that does not parse leaves no rule at all, and is not parsed again until the file
    // changes.
    if (ParseRules(text, rules))
        faults.rules = std::move(rules);
}

std::string DescriptorPath(int fd)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so the length makes the string. An empty result matches
    // no rule, since a prefix is never empty.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string PathAt(int folder, const char* name)
{
    // An absolute name ignores the folder, as it does in the system's own *at calls.
    if (name && name[0] == '/')
        return name;
    std::string base;
    if (folder == AT_FDCWD) {
        char buffer[4096];
        base = ::getcwd(buffer, sizeof buffer) ? buffer : "";
    } else {
        base = DescriptorPath(folder);
    }
    if (!name || !*name || std::strcmp(name, ".") == 0)
        return base;
    // Under the root no second slash is put in: "/" and "tmp" give "/tmp", where "//tmp" would
    // miss the prefix "/tmp".
    return base == "/" ? base + name : base + "/" + name;
}

// True, with errno set, when a rule fails `call` on the path that `where` gives. A call a HANG rule
// matches waits here (the lock not held) until no such rule matches it any more.
template <typename Where>
bool Fails(unsigned call, Where where)
{
    if (!Active())
        return false;
    // Working out the path and rereading the rule file make system calls of their own, so errno is
    // put back when the call is let through.
    const int saved = errno;
    Faults& faults = State();
    std::string path;
    for (;;) {
        bool haengt = false;
        {
            std::lock_guard<std::mutex> guard(faults.lock);
            if (!faults.file.empty())
                Reread(faults);
            if (faults.rules.empty()) {
                errno = saved;
                return false;
            }
            // Worked out only once there are rules, and kept over the rounds of a wait.
            if (path.empty())
                path = where();
            const int64_t now = MonotonicMilliseconds();
            for (Rule& rule : faults.rules) {
                // The first rule in list order that still applies decides. With count=2, `left`
                // goes 2, 1, 0; the third call passes this rule by and may still meet a later one.
                if (!(rule.calls & call) || rule.left == 0 || (rule.until >= 0 && now >= rule.until) ||
                    path.compare(0, rule.prefix.size(), rule.prefix) != 0)
                    continue;
                if (rule.error == kHaengt) {
                    // Later rules are not looked at while this one holds. Each round starts over
                    // with the rule file and the clock, so removing the file or reaching the ms
                    // limit ends the wait, and a later rule can then still fail the call.
                    haengt = true;
                    break;
                }
                // Only a counted rule is used up; -1 stays as it is and fails calls without limit.
                if (rule.left > 0)
                    --rule.left;
                errno = rule.error;
                return true;
            }
        }
        if (!haengt) {
            errno = saved;
            return false;
        }
        ::usleep(10000);
    }
}

bool FailsAt(unsigned call, int folder, const char* name)
{
    return Fails(call, [&] { return PathAt(folder, name); });
}

bool FailsOn(unsigned call, int fd)
{
    // The path is the one the descriptor has now, so after a rename the rules for the new name
    // apply.
    return Fails(call, [&] { return DescriptorPath(fd); });
}

// An open that may make the file is a create only where nothing stands at the name yet, as a full
// disk refuses it; the open of a file that stands is an open.
unsigned OpenCall(int folder, const char* name, int flags)
{
    // A file without a name, made in the folder, takes room as a new file does.
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return kCallCreate;
    if (!(flags & O_CREAT))
        return kCallOpen;
    // A link counts as standing even when its target is missing. With O_EXCL the call is a create
    // whatever stands there.
    struct stat info {};
    return !(flags & O_EXCL) && ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 ? kCallOpen
                                                                                         : kCallCreate;
}

// The test profile of platform/FileSystemKinds.h: a share that refuses to change a file the process
// holds open.
bool RefusedWhileOpen(int folder, const char* name)
{
    const int fehler = OpenFileRefused(folder, name);
    // errno is touched only on a refusal, so a call that goes on keeps the caller's value.
    if (fehler != 0)
        errno = fehler;
    return fehler != 0;
}

}  // namespace

bool SetFileFaults(const std::string& rules)
{
    std::vector<Rule> parsed;
    // Parsed before the mutex is taken, so other threads' file calls are not held up by it.
    const bool ok = ParseRules(rules, parsed);
    Faults& faults = State();
    std::lock_guard<std::mutex> guard(faults.lock);
    faults.rules = ok ? std::move(parsed) : std::vector<Rule>();
    // Set under the mutex along with the list; with no rules left, calls take the short way again
    // unless a rule file is named.
    g_set = !faults.rules.empty();
    return ok;
}

void ClearFileFaults()
{
    SetFileFaults(std::string());
}

namespace calls {

int Open(const char* path, int flags, mode_t mode)
{
    // Active is asked first to spare the fstatat in OpenCall when there are no rules.
    return Active() && FailsAt(OpenCall(AT_FDCWD, path, flags), AT_FDCWD, path) ? -1
                                                                                : ::open(path, flags, mode);
}

int Openat(int folder, const char* name, int flags, mode_t mode)
{
    if (Active() && FailsAt(OpenCall(folder, name, flags), folder, name))
        return -1;
    // Asked after the rules, so a rule's error wins over this refusal and its count is used.
    if (const int refused = OpenRefused(folder, name, flags); refused != 0) {
        errno = refused;
        return -1;
    }
    return ::openat(folder, name, flags, mode);
}

long Openat2(int folder, const char* name, open_how* how, std::size_t size)
{
    if (Active() && FailsAt(OpenCall(folder, name, static_cast<int>(how->flags)), folder, name))
        return -1;
    // syscall returns -1 with errno set on failure, just as the rule's failure above does.
    return ::syscall(SYS_openat2, folder, name, how, size);
}

int Mkdir(const char* path, mode_t mode)
{
    return FailsAt(kCallMakeFolder, AT_FDCWD, path) ? -1 : ::mkdir(path, mode);
}

int Mkdirat(int folder, const char* name, mode_t mode)
{
    return FailsAt(kCallMakeFolder, folder, name) ? -1 : ::mkdirat(folder, name, mode);
}

int Unlinkat(int folder, const char* name, int flags)
{
    return FailsAt(kCallRemove, folder, name) || RefusedWhileOpen(folder, name)
               ? -1
               : ::unlinkat(folder, name, flags);
}

int Renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    // Both names are tried, the old one first; when that fails, a count on the new name's rule is
    // not used.
    if (FailsAt(kCallRename, fromFolder, from) || FailsAt(kCallRename, toFolder, to))
        return -1;
    // The share's client takes a rename over a name as a removal of the file there and a rename,
    // which then fails for a file held open.
    if (OpenFileHeld(fromFolder, from)) {
        ::unlinkat(toFolder, to, 0);
        // The removal at the new name comes first, so after a refusal the file keeps its old name
        // while the new name may already be empty.
        return RefusedWhileOpen(fromFolder, from) ? -1 : ::renameat(fromFolder, from, toFolder, to);
    }
    if (RefusedWhileOpen(toFolder, to))
        return -1;
    return ::renameat(fromFolder, from, toFolder, to);
}

int Renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    // Unlike Renameat, nothing is removed at the new name beforehand; a refusal on either name
    // leaves both as they were.
    if (FailsAt(kCallRename, fromFolder, from) || FailsAt(kCallRename, toFolder, to) ||
        RefusedWhileOpen(fromFolder, from) || RefusedWhileOpen(toFolder, to))
        return -1;
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return FailsAt(kCallLink, toFolder, to) ? -1 : ::linkat(fromFolder, from, toFolder, to, flags);
}

int Chmod(const char* path, mode_t mode)
{
    return FailsAt(kCallChangeMode, AT_FDCWD, path) ? -1 : ::chmod(path, mode);
}

int Fchmod(int fd, mode_t mode)
{
    return FailsOn(kCallChangeMode, fd) ? -1 : ::fchmod(fd, mode);
}

ssize_t Write(int fd, const void* bytes, std::size_t count)
{
    // A rule fails the whole call before any byte goes out; it never makes a short write.
    return FailsOn(kCallWrite, fd) ? -1 : ::write(fd, bytes, count);
}

ssize_t Pwrite(int fd, const void* bytes, std::size_t count, off_t at)
{
    return FailsOn(kCallWrite, fd) ? -1 : ::pwrite(fd, bytes, count, at);
}

int Ftruncate(int fd, off_t length)
{
    // The refusal is asked before the rules here, so a refused truncate uses up no count.
    // Truncates share the write bit, and so its count=N, with Write and Pwrite.
    if (const int fehler = TruncateRefused(fd)) {
        errno = fehler;
        return -1;
    }
    return FailsOn(kCallWrite, fd) ? -1 : ::ftruncate(fd, length);
}

int Fsync(int fd)
{
    return FailsOn(kCallSync, fd) ? -1 : ::fsync(fd);
}

ssize_t Read(int fd, void* bytes, std::size_t count)
{
    return FailsOn(kCallRead, fd) ? -1 : ::read(fd, bytes, count);
}

ssize_t Pread(int fd, void* bytes, std::size_t count, off_t at)
{
    // Shares the read bit with Read, so one count=N covers both kinds of reading.
    return FailsOn(kCallRead, fd) ? -1 : ::pread(fd, bytes, count, at);
}

}  // namespace calls
}  // namespace platform
