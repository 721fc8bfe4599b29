#include "platform/ShareClock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <random>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/ProcessWide.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {

struct Offset {
    int64_t shareMinusLocal = 0;
    std::chrono::steady_clock::time_point learnt;
};

struct Offsets {
    std::mutex lock;
    std::map<std::string, Offset> byFolder;
};

// One for the process, kept by the program (platform/ProcessWide.h); never freed, since threads
// may use it after static destruction.
Offsets& Known()
{
    return ProcessWideObject<Offsets>(ProcessWideSlot::ShareTimes);
}
// Made while the program is loaded, never first during static destruction.
[[maybe_unused]] const bool g_knownAtLoad = (Known(), true);

constexpr auto kKeep = std::chrono::seconds(30);
// Seconds a file's time may lie ahead of the share's present time as learnt here and still be
// taken for one the share stamped just now: both are whole seconds, and the difference learnt is
// up to half a minute old.
constexpr int64_t kAheadAtMost = 5;

int64_t LocalNow()
{
    return static_cast<int64_t>(::time(nullptr));
}

std::string FolderOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
                                      : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// A probe lives for a moment: one that stood on the share for this long by the share's own time
// was left by a program that ended before its removal reached the share, or by a create that the
// share made late (another program's or this one's, of this run or an earlier one).
constexpr int64_t kProbeLeftAfter = 10;

// Removes such left probes of `folder`, judged by `shareTime`, the share's time of a probe just
// written there (no computer's clock counts).
void RemoveLeftProbes(const std::string& folder, int64_t shareTime)
{
    const std::string prefix = std::string("RxClock") + kTempMark;
    for (const DirEntry& entry : FindEntries(folder, prefix + "*")) {
        if (entry.isFolder || !IsTempNameOf(entry.name, "RxClock"))
            continue;
        const BelowWorkFolder at(folder + "/" + entry.name);
        struct stat info {};
        if (at.Ok() && at.Stat(info, false) && S_ISREG(info.st_mode) &&
            static_cast<int64_t>(info.st_mtime) <= shareTime - kProbeLeftAfter)
            at.Unlink();
    }
}

// Writes a probe in `folder` and reads the share's time off it; false when none can be written.
bool Probe(const std::string& folder, int64_t& shareTime)
{
    static thread_local std::mt19937 random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    // A probe of an earlier call that the share did not let go goes first.
    RemoveOwnLeftTemps(folder);
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = folder + "/RxClock" + kTempMark;
        for (int i = 0; i < 6; ++i)
            name += kLetters[pick(random)];
        const BelowWorkFolder at(name);
        if (!at.Ok())
            return false;
        const int fd = at.Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            RemoveTempFileIfMadeLate(name);
            if (errno == EEXIST)
                continue;
            return false;
        }
        // A written byte, not a time set by this computer: the share stamps the write itself.
        const char byte = 0;
        bool ok = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
        struct stat info {};
        ok = ok && ::fstat(fd, &info) == 0;
        ::close(fd);
        RemoveTempFile(name);
        if (!ok)
            return false;
        shareTime = static_cast<int64_t>(info.st_mtime);
        RemoveLeftProbes(folder, shareTime);
        return true;
    }
    return false;
}

}  // namespace

int64_t ShareNow(const std::string& folder)
{
    Offsets& known = Known();
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> guard(known.lock);
        const auto found = known.byFolder.find(folder);
        if (found != known.byFolder.end() && now - found->second.learnt < kKeep)
            return LocalNow() + found->second.shareMinusLocal;
    }
    const int64_t before = LocalNow();
    int64_t shareTime = 0;
    if (!Probe(folder, shareTime))
        return before;
    const int64_t offset = shareTime - before;
    std::lock_guard<std::mutex> guard(known.lock);
    known.byFolder[folder] = Offset{offset, now};
    return LocalNow() + offset;
}

bool AgeOnShare(const std::string& path, int64_t& seconds)
{
    struct stat info {};
    const BelowWorkFolder at(path);
    if (!at.Ok() || !at.Stat(info, false) || !S_ISREG(info.st_mode))
        return false;
    const int64_t age = ShareNow(FolderOfPath(path)) - static_cast<int64_t>(info.st_mtime);
    // A time ahead of the share's by more than the two clocks' rounding was not stamped by the
    // share at a write: it tells no age (taken as "young" it would keep the file fresh for ever).
    if (age < -kAheadAtMost) {
        errno = ERANGE;
        return false;
    }
    seconds = age < 0 ? 0 : age;
    return true;
}

void ForgetShareClocks()
{
    Offsets& known = Known();
    std::lock_guard<std::mutex> guard(known.lock);
    known.byFolder.clear();
}

}  // namespace platform
