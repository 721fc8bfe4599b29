#include "platform/FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {
// The claim is a lock on one byte far beyond any real content (and beside the bytes of the
// sharing locks of FileShare.cpp, which it never meets): an open of the file through the file
// layer is not held up by it. A file that cannot be opened for writing is claimed by a lock on
// the whole file instead; every process claims such a file that way.
constexpr off_t kClaimByte = static_cast<off_t>(0x7FFFFFFF00000000LL) + 16;

struct flock ClaimRecord(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kClaimByte;
    lock.l_len = 1;
    return lock;
}

// Opens the file for a claim; `byteLock` tells which kind it takes.
int OpenForClaim(const std::string& path, bool& byteLock)
{
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | flags);
    byteLock = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | flags);
    return fd;
}

bool Lock(int fd, bool byteLock)
{
    int result = 0;
    do {
        if (byteLock) {
            struct flock lock = ClaimRecord(F_WRLCK);
            result = ::fcntl(fd, F_OFD_SETLK, &lock);
        } else {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        }
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// True when the descriptor still stands for the file the path names now (it was not replaced
// or removed between the open and the lock).
bool SameFile(int fd, const std::string& path)
{
    struct stat offen {};
    struct stat benannt {};
    return ::fstat(fd, &offen) == 0 && ::stat(path.c_str(), &benannt) == 0 &&
           offen.st_dev == benannt.st_dev && offen.st_ino == benannt.st_ino;
}
}  // namespace

FileClaim::~FileClaim()
{
    Release();
}

FileClaim::FileClaim(FileClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool FileClaim::Take(const std::string& path)
{
    Release();
    bool byteLock = false;
    const int fd = OpenForClaim(path, byteLock);
    if (fd < 0)
        return false;
    if (!Lock(fd, byteLock) || !SameFile(fd, path)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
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
    return Lock(fd, true);
}

int FileClaimed(const std::string& path)
{
    bool byteLock = false;
    const int fd = OpenForClaim(path, byteLock);
    if (fd < 0)
        return -1;
    int result = 0;
    if (byteLock) {
        struct flock lock = ClaimRecord(F_WRLCK);
        if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
            result = -1;
        else
            result = lock.l_type != F_UNLCK ? 1 : 0;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
    } else {
        result = errno == EWOULDBLOCK ? 1 : -1;
    }
    ::close(fd);
    return result;
}

}  // namespace platform
