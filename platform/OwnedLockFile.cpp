#include "platform/OwnedLockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <random>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/EntryAside.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/Machine.h"
#include "platform/RenewalWatch.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {

constexpr std::size_t kMostRead = 1024;
// Beside the lock file while a program breaks a left one.
constexpr const char kBreakMark[] = ".breaking";

// Whether the holder is a process of this computer's boot and PID namespace that ended.
bool EndedHere(const OwnedLockFile::Holder& holder)
{
    return holder.identified && StateOf(holder.identity) == HolderState::Ended;
}

// Whether the lock file (or a breaker's) at `path` with `content` was left by a holder that ended:
// its process ended here, or it has stood for `limit` seconds as watched here (changing or not: no
// holder rewrites it once made), or is that old on the share.
bool Left(const std::string& path, const std::string& content, int64_t limit)
{
    OwnedLockFile::Holder holder;
    if (OwnedLockFile::ReadHolder(content, holder) && EndedHere(holder))
        return true;
    return WatchStanding(path, limit) == Renewal::Stale;
}

// What stands at a lock file's name when no lock file could be read there (`readError`).
enum class Odd {
    Gone,      // nothing (given back meanwhile)
    Waits,     // a folder, a file too long or one this program may not read, not left yet (errno)
    SetAside,  // such a thing, left: set aside now (`told` says what it was)
    Failed,    // not to be looked at now (errno)
};

Odd NoLockFileAt(const std::string& path, int readError, int64_t limit, std::string& told,
                 OwnedLockFile::Aside& facts)
{
    struct stat at {};
    const BelowWorkFolder entry(path);
    if (!entry.Ok())
        return Odd::Failed;
    if (!entry.Stat(at, false))
        return errno == ENOENT ? Odd::Gone : Odd::Failed;
    const bool unreadable = S_ISREG(at.st_mode) && (readError == EACCES || readError == EPERM);
    const bool odd = !S_ISREG(at.st_mode) || unreadable || static_cast<std::size_t>(at.st_size) > kMostRead;
    if (!odd) {
        errno = readError != 0 ? readError : EIO;
        return Odd::Failed;  // a share that does not answer now
    }
    // No lock file of the program's: a link or a pipe another account put there goes at once (the
    // entry itself); a folder, a file too long or one this program may not read once nobody is
    // seen renewing it.
    const bool noFile = !S_ISREG(at.st_mode) && !S_ISDIR(at.st_mode);
    if (!noFile && WatchStanding(path, limit) != Renewal::Stale) {
        errno = S_ISDIR(at.st_mode) ? EISDIR : unreadable ? EACCES : EFBIG;
        return Odd::Waits;
    }
    std::string left;
    if (!SetEntryAside(path, at, left))
        // Another program moved it first, or something else came: looked at again.
        return errno == ENOENT || errno == EAGAIN ? Odd::Gone : Odd::Failed;
    ForgetRenewal(path);
    told = EntryInWords(at, unreadable) + " of the account \"" + OwnerInWords(at) + "\"" +
           (left.empty() ? ", removed" : ", kept as " + left);
    facts = {at, unreadable, left};
    qWarning("%s stood at the lock file %s: it was set aside (%s)", EntryInWords(at, unreadable).c_str(),
             path.c_str(), left.empty() ? "removed" : left.c_str());
    return Odd::SetAside;
}

// Makes the lock file with `content`; 1 when made, 0 when one stands there, -1 when none can be
// made (errno).
int Create(const std::string& path, const std::string& content)
{
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return -1;
    const int fd = at.Open(O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0)
        return errno == EEXIST ? 0 : -1;
    // The group's mode whatever the umask: the other accounts of the clinic break it when it is left.
    (void)SetModeWhereKept(fd, 0660, path);
    // Written whole, so that a reader meets the holder named; a reader that meets it empty (before
    // this write) judges it by whether it changes, and it does at once.
    const bool written =
        calls::Write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    (void)calls::Fsync(fd);
    ::close(fd);
    if (!written) {
        const int error = errno;
        RemoveTempFile(path);
        errno = error;
        return -1;
    }
    ForgetRenewal(path);
    return 1;
}
}  // namespace

bool OwnedLockFile::ReadHolder(const std::string& content, Holder& holder)
{
    holder = Holder{};
    std::istringstream lines(content);
    std::string line[4];
    for (std::string& text : line) {
        if (!std::getline(lines, text))
            break;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
    }
    holder.computer = line[0];
    holder.token = line[2];
    try {
        holder.process = line[1].empty() ? 0 : std::stoll(line[1]);
    } catch (...) {
        holder.process = 0;
    }
    holder.identified = ParseHolderLine(line[3], holder.identity);
    return !holder.computer.empty() && !holder.token.empty();
}

OwnedLockFile::~OwnedLockFile()
{
    Release();
}

OwnedLockFile::Result OwnedLockFile::Take(const std::string& path, int64_t leftAfterSeconds)
{
    Release();
    setAside_.clear();
    aside_ = Aside();
    const std::string content = ComputerName() + "\r\n" + std::to_string(static_cast<long long>(::getpid())) +
                                "\r\n" + RandomToken() + "\r\n" + HolderLine(OwnHolder()) + "\r\n";
    // Four rounds: the create; after something odd was set aside, a left breaker removed or a
    // left lock file broken, the create again (once each).
    for (int round = 0; round < 4; ++round) {
        const int made = Create(path, content);
        if (made > 0) {
            path_ = path;
            content_ = content;
            return Result::Taken;
        }
        if (made < 0)
            return Result::Unusable;

        std::string found;
        if (!ReadPlainFile(path, kMostRead, found)) {
            std::string told;
            switch (NoLockFileAt(path, errno, leftAfterSeconds, told, aside_)) {
                case Odd::Gone:
                    continue;  // given back meanwhile
                case Odd::Waits:
                    // No lock file can be had until it gives way: the caller decides alone.
                    return Result::Unusable;
                case Odd::SetAside:
                    setAside_ = told;
                    continue;
                case Odd::Failed:
                    return Result::Unusable;
            }
        }
        if (!Left(path, found, leftAfterSeconds)) {
            errno = EEXIST;
            return Result::Held;
        }

        // Broken under a second lock file, taken the same way: of two programs that find it left
        // only one breaks it, and only while it is still the one found left (another may have
        // broken it and taken it anew meanwhile). One a breaker left (it ended while breaking,
        // which takes an instant) goes once it is left the same way.
        const std::string brecher = path + kBreakMark;
        const int gebrochen = Create(brecher, content);
        if (gebrochen < 0) {
            errno = EEXIST;
            return Result::Held;
        }
        if (gebrochen == 0) {
            // Another breaks it now; or a breaker stands that is left itself (or something else
            // at its name): that goes, and the lock is looked at again.
            std::string breaker;
            std::string told;
            if (ReadPlainFile(brecher, kMostRead, breaker)) {
                if (Left(brecher, breaker, leftAfterSeconds) && RemoveTempFile(brecher)) {
                    ForgetRenewal(brecher);
                    continue;
                }
            } else if (NoLockFileAt(brecher, errno, leftAfterSeconds, told, aside_) == Odd::SetAside) {
                setAside_ = told;
                continue;
            }
            errno = EEXIST;
            return Result::Held;
        }
        std::string again;
        const bool unchanged =
            ReadPlainFile(path, kMostRead, again) && again == found && Left(path, found, leftAfterSeconds);
        if (unchanged) {
            RemoveTempFile(path);
            ForgetRenewal(path);
            Holder holder;
            const bool named = ReadHolder(found, holder);
            qInfo("Lock file %s was left by %s (process %lld); it is taken over", path.c_str(),
                  named ? holder.computer.c_str() : "a program that named none",
                  static_cast<long long>(holder.process));
        }
        std::string mine;
        if (ReadPlainFile(brecher, kMostRead, mine) && mine == content)
            RemoveTempFile(brecher);
        if (!unchanged) {
            errno = EEXIST;
            return Result::Held;
        }
    }
    errno = EEXIST;
    return Result::Held;
}

bool OwnedLockFile::StillOwn() const
{
    std::string found;
    return !path_.empty() && ReadPlainFile(path_, kMostRead, found) && found == content_;
}

void OwnedLockFile::Release()
{
    if (path_.empty())
        return;
    std::string found;
    if (ReadPlainFile(path_, kMostRead, found) && found == content_)
        RemoveTempFile(path_);
    path_.clear();
    content_.clear();
}

}  // namespace platform
