#include "platform/RenewalWatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>

#include "platform/ProcessWide.h"
#include "platform/ShareClock.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {

// The first bytes of a plain file taken into its facts: a holder's file is far smaller, and no
// file at the name is read further (one of gigabytes costs this much and no more).
constexpr std::size_t kHeadBytes = 4096;
// Names watched at most. A name beyond is not believed: it counts as stale at once, so that no
// number of names planted beside a holder's file can push that file's watch out and make it
// "first seen now" again. Only a name this program left unlooked at for longer than its limit
// (and then some) makes room, as it would have been judged afresh anyway.
constexpr std::size_t kMostWatched = 4096;
// How long past its limit a name not looked at is kept before it may make room.
constexpr std::chrono::seconds kIdleGrace(60);
// Seconds an age on the share may be too high: both times are whole seconds, and the share's
// present time is learnt from a probe up to half a minute old.
constexpr int64_t kRounding = 2;

// What stands at a name, as far as a change of it shows that its holder renews it.
struct Facts {
    int error = 0;  // the name could not be looked at (errno); nothing else then
    mode_t kind = 0;
    int64_t size = 0;
    int64_t written = 0;   // nanoseconds
    int64_t changed = 0;   // nanoseconds
    int readError = 0;     // a plain file that could not be read (errno)
    std::size_t head = 0;  // a plain file's first bytes, hashed (a watch keeps no copy of them)

    bool operator==(const Facts& other) const
    {
        return error == other.error && kind == other.kind && size == other.size && written == other.written &&
               changed == other.changed && readError == other.readError && head == other.head;
    }
    bool operator!=(const Facts& other) const { return !(*this == other); }
};

int64_t Nanoseconds(const struct timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void TakeStat(const struct stat& info, Facts& facts)
{
    facts.kind = info.st_mode & S_IFMT;
    facts.size = static_cast<int64_t>(info.st_size);
    facts.written = Nanoseconds(info.st_mtim);
    facts.changed = Nanoseconds(info.st_ctim);
}

// Looks at `path` (never through a link, no pipe opened); false when nothing stands there.
bool Look(const std::string& path, Facts& facts)
{
    facts = Facts();
    const BelowWorkFolder at(path);
    struct stat info {};
    if (!at.Ok() || !at.Stat(info, false)) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        facts.error = errno;
        return true;
    }
    TakeStat(info, facts);
    if (!S_ISREG(info.st_mode))
        return true;
    const int fd = at.Open(O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        facts.readError = errno;
        return true;
    }
    // The facts of the file read, which may have been put at the name since the look.
    if (::fstat(fd, &info) == 0)
        TakeStat(info, facts);
    std::string head(kHeadBytes, '\0');
    std::size_t got = 0;
    while (S_ISREG(info.st_mode) && got < kHeadBytes) {
        const ssize_t n = ::pread(fd, &head[got], kHeadBytes - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            facts.readError = errno;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    head.resize(got);
    facts.head = std::hash<std::string>()(head);
    ::close(fd);
    return true;
}

struct Seen {
    Facts facts;
    std::chrono::steady_clock::time_point since;   // first seen with these facts (standing: first seen)
    std::chrono::steady_clock::time_point these;   // standing: first seen with these facts
    std::chrono::steady_clock::time_point looked;  // last looked at
    std::chrono::seconds limit{0};                 // the limit it was last looked at with
};

struct Watch {
    std::mutex lock;
    std::map<std::string, Seen> seen;
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// One for the process, kept by the program: what the program or a plug-in wrote or removed itself
// is forgotten for both. Never freed, since threads may use it after static destruction
// (platform/ProcessWide.h); the clock only tests set, from the program.
Watch& TheWatch()
{
    return ProcessWideObject<Watch>(ProcessWideSlot::Renewals);
}
// Made while the program is loaded, never first during static destruction.
[[maybe_unused]] const bool g_watchAtLoad = (TheWatch(), true);

std::chrono::steady_clock::time_point Now(Watch& watch)
{
    return watch.clock ? watch.clock() : std::chrono::steady_clock::now();
}

// Room for one more name: false when every name watched was looked at within its limit.
bool MakeRoom(Watch& watch, std::chrono::steady_clock::time_point now)
{
    if (watch.seen.size() < kMostWatched)
        return true;
    for (auto it = watch.seen.begin(); it != watch.seen.end();) {
        if (now - it->second.looked > it->second.limit + kIdleGrace)
            it = watch.seen.erase(it);
        else
            ++it;
    }
    return watch.seen.size() < kMostWatched;
}

// Whether what was seen is stale now. Standing: what stands now stood for the limit, or something
// has stood at the name for twice the limit, changing or not. A holder never rewrites its file, but
// a file of a new holder comes at the name when a left one was broken and taken anew; another
// program that watched the left one too then sees a new file within its limit (broken at once, it
// would take the binding from the program that took the lock rightly), while a file rewritten again
// and again (no holder does that) is stale after twice the limit all the same.
bool StaleNow(const Seen& seen, std::chrono::steady_clock::time_point now, std::chrono::seconds limit,
              bool standing)
{
    if (!standing)
        return now - seen.since >= limit;
    return now - seen.these >= limit || now - seen.since >= 2 * limit;
}

// What WatchRenewal and WatchStanding say (`standing`: since first seen, changing or not).
Renewal Judge(const std::string& path, int64_t limitSeconds, bool standing)
{
    const std::chrono::seconds limit(std::max<int64_t>(limitSeconds, 1));
    Facts facts;
    if (!Look(path, facts)) {
        ForgetRenewal(path);
        return Renewal::Missing;
    }
    // Its age in the share's time (no age for a time in the future): outside the lock, since the
    // share's time is learnt by a write there, which a share that hangs holds up.
    int64_t age = 0;
    const bool aged = facts.error == 0 && S_ISREG(facts.kind) && AgeOnShare(path, age) && age >= 0;
    if (aged && age > limit.count())
        return Renewal::Stale;

    Watch& watch = TheWatch();
    const std::lock_guard<std::mutex> guard(watch.lock);
    const auto now = Now(watch);
    const auto found = watch.seen.find(path);
    if (found == watch.seen.end() || found->second.facts != facts) {
        // First seen, or changed since: renewed now. A file first seen counts as unchanged for as
        // long as its age on the share says, less the seconds the clocks' rounding may add.
        auto since = now;
        auto these = now;
        // Standing since first seen, changing or not, and what stands now since it was first seen
        // with other bytes (the same bytes written again are no new holder's); but a change this
        // program did not watch throughout (it was held up, or did not look, for longer than the
        // limit) tells nothing of how long what stands now has stood: it is watched anew, as at a
        // start.
        if (found != watch.seen.end() && standing && now - found->second.looked <= limit) {
            since = found->second.since;
            if (found->second.facts.head == facts.head && found->second.facts.error == facts.error)
                these = found->second.these;
        }
        if (found == watch.seen.end()) {
            if (!MakeRoom(watch, now))
                return Renewal::Stale;  // beyond what is watched: never held for alive
            if (aged && age > kRounding) {
                since -= std::chrono::seconds(std::min<int64_t>(age - kRounding, limit.count()));
                these = since;
            }
        }
        const Seen& seen = watch.seen[path] = Seen{facts, since, these, now, limit};
        return StaleNow(seen, now, limit, standing) ? Renewal::Stale : Renewal::Renewed;
    }
    found->second.looked = now;
    found->second.limit = limit;
    return StaleNow(found->second, now, limit, standing) ? Renewal::Stale : Renewal::Renewed;
}

}  // namespace

Renewal WatchRenewal(const std::string& path, int64_t limitSeconds)
{
    return Judge(path, limitSeconds, false);
}

Renewal WatchStanding(const std::string& path, int64_t limitSeconds)
{
    return Judge(path, limitSeconds, true);
}

void ForgetRenewal(const std::string& path)
{
    Watch& watch = TheWatch();
    const std::lock_guard<std::mutex> guard(watch.lock);
    watch.seen.erase(path);
}

std::chrono::steady_clock::time_point WatchClockNow()
{
    Watch& watch = TheWatch();
    const std::lock_guard<std::mutex> guard(watch.lock);
    return Now(watch);
}

void ForgetAllRenewals()
{
    Watch& watch = TheWatch();
    const std::lock_guard<std::mutex> guard(watch.lock);
    watch.seen.clear();
}

void SetRenewalClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    Watch& watch = TheWatch();
    const std::lock_guard<std::mutex> guard(watch.lock);
    watch.clock = std::move(clock);
}

}  // namespace platform
