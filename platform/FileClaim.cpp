#include "platform/FileClaim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/LockCalls.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {
// The claim is a lock on one byte far beyond any real content (and beside the bytes of the
// sharing locks of FileShare.cpp, which it never meets): an open of the file through the file
// layer is not held up by it.
constexpr off_t kClaimByte = static_cast<off_t>(0x7FFFFFFF00000000LL) + 16;

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

struct flock ClaimRecord(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kClaimByte;
    lock.l_len = 1;
    return lock;
}

enum class Outcome { Taken, Held, Unavailable, Failed };

Outcome FromError(int error)
{
    if (LocksUnavailable(error))
        return Outcome::Unavailable;
    return LockCallFailed(error) ? Outcome::Failed : Outcome::Held;
}

// A call that fails on the file (EIO and the like) is tried again a few times before its error
// stands.
int Call(int fd, int command, struct flock& lock)
{
    int result;
    int failures = 0;
    for (;;) {
        result = OfdLockCall(fd, command, lock);
        if (result == 0)
            break;
        if (errno == EINTR)
            continue;
        if (!LockCallFailed(errno) || ++failures > 3)
            break;
        ::usleep(5000);
    }
    return result;
}

void Unlock(int fd)
{
    struct flock lock = ClaimRecord(F_UNLCK);
    Call(fd, F_OFD_SETLK, lock);
}

// Takes the claim through `fd`: a read lock on the claim byte (a descriptor open only for
// reading can carry it, so every user who can read the file claims it the same way), kept only
// when no other open holds a lock there. A descriptor open only for writing takes a write lock,
// which no other lock on the byte lets through. `error` tells why locks are unavailable.
Outcome LockClaim(int fd, int& error)
{
    const bool writeOnly = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY;
    struct flock lock = ClaimRecord(writeOnly ? F_WRLCK : F_RDLCK);
    if (Call(fd, F_OFD_SETLK, lock) != 0) {
        error = errno;
        return FromError(error);
    }
    if (writeOnly)
        return Outcome::Taken;
    struct flock others = ClaimRecord(F_WRLCK);
    if (Call(fd, F_OFD_GETLK, others) != 0) {
        error = errno;
        Unlock(fd);
        return FromError(error);
    }
    if (others.l_type != F_UNLCK) {
        Unlock(fd);
        return Outcome::Held;
    }
    return Outcome::Taken;
}

// True when the descriptor still stands for the file the path names now (it was not replaced
// or removed between the open and the lock).
bool SameFile(int fd, const std::string& path)
{
    struct stat offen {};
    struct stat benannt {};
    return ::fstat(fd, &offen) == 0 && BelowWorkFolder(path).Stat(benannt, false) &&
           offen.st_dev == benannt.st_dev && offen.st_ino == benannt.st_ino;
}

std::string PathOfDescriptor(int fd)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    std::string path = "?";
    if (n > 0 && !PathFromFileSystem(std::string(buffer, static_cast<std::size_t>(n)), path))
        path = "?";
    return path;
}
}  // namespace

FileClaim::~FileClaim()
{
    Release();
}

FileClaim::FileClaim(FileClaim&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), refusedWhileOpen_(std::exchange(other.refusedWhileOpen_, false))
{
}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        refusedWhileOpen_ = std::exchange(other.refusedWhileOpen_, false);
    }
    return *this;
}

FileClaim::Result FileClaim::Lock(int fd, const std::string& path)
{
    int error = 0;
    const Outcome outcome = LockClaim(fd, error);
    if (outcome == Outcome::Failed) {
        ::close(fd);
        ReportLockFailure(path, error);
        errno = error;
        return Result::Unusable;
    }
    if (outcome == Outcome::Held || !SameFile(fd, path)) {
        ::close(fd);
        return Result::Held;
    }
    fd_ = fd;
    if (outcome == Outcome::Unavailable) {
        ReportLocksUnavailable(path, error);
        return Result::Uncoordinated;
    }
    return Result::Claimed;
}

bool FileClaim::Take(const std::string& path)
{
    Release();
    const int fd = BelowWorkFolder(path).Open(O_RDONLY | kOpenFlags);
    if (fd < 0)
        return false;
    const Result result = Lock(fd, path);
    return result == Result::Claimed || result == Result::Uncoordinated;
}

FileClaim::Result FileClaim::TakeLockFile(const std::string& path)
{
    Release();
    const BelowWorkFolder at(path);
    int fd = at.Open(O_RDONLY | kOpenFlags);
    if (fd < 0 && errno == ENOENT) {
        // Made only where nothing stands, so that no link is followed to make a file elsewhere;
        // open for writing as it is made, which a FUSE mount that writes through a cache of its own
        // (rclone's) wants of every new file (made only for reading, it fails with EIO).
        fd = at.Open(O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = at.Open(O_RDONLY | kOpenFlags);
    }
    if (fd < 0)
        return Result::Unusable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return Result::Unusable;
    }
    return Lock(fd, path);
}

bool FileClaim::Adopt(int fd)
{
    Release();
    int error = 0;
    switch (LockClaim(fd, error)) {
        case Outcome::Taken:
            break;
        case Outcome::Unavailable:
            ReportLocksUnavailable(PathOfDescriptor(fd), error);
            break;
        case Outcome::Failed:
            ReportLockFailure(PathOfDescriptor(fd), error);
            ::close(fd);
            errno = error;
            return false;
        case Outcome::Held:
            ::close(fd);
            errno = EBUSY;
            return false;
    }
    fd_ = fd;
    return true;
}

bool FileClaim::StandsFor(const std::string& path) const
{
    return fd_ >= 0 && SameFile(fd_, path);
}

bool FileClaim::Change(const std::string& path, const std::function<bool(std::string& renamedTo)>& change)
{
    std::string after;
    if (fd_ < 0)
        return change(after);
    if (!refusedWhileOpen_) {
        errno = 0;
        if (change(after))
            return true;
        if (errno != EBUSY)
            return false;
        refusedWhileOpen_ = true;
    }
    Release();
    after.clear();
    const bool done = change(after);
    const int error = errno;
    const std::string& now = done ? after : path;
    if (!now.empty())
        Take(now);
    errno = error;
    return done;
}

void FileClaim::Release()
{
    if (fd_ < 0)
        return;
    ::close(fd_);  // drops the lock
    fd_ = -1;
}

bool ClaimOpenFile(int fd)
{
    int error = 0;
    switch (LockClaim(fd, error)) {
        case Outcome::Taken:
            return true;
        case Outcome::Unavailable:
            ReportLocksUnavailable(PathOfDescriptor(fd), error);
            return true;
        case Outcome::Failed:
            ReportLockFailure(PathOfDescriptor(fd), error);
            break;
        case Outcome::Held:
            break;
    }
    return false;
}

int FileClaimed(const std::string& path)
{
    const int fd = BelowWorkFolder(path).Open(O_RDONLY | kOpenFlags);
    if (fd < 0)
        return -1;
    struct flock lock = ClaimRecord(F_WRLCK);
    int result = 0;
    if (Call(fd, F_OFD_GETLK, lock) == 0)
        result = lock.l_type != F_UNLCK ? 1 : 0;
    else if (const int error = errno; !LocksUnavailable(error)) {
        if (LockCallFailed(error))
            ReportLockFailure(path, error);
        result = -1;
    }
    ::close(fd);
    return result;
}

}  // namespace platform
