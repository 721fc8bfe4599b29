#include "platform/FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {
int OpenForClaim(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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
    const int fd = OpenForClaim(path);
    if (fd < 0)
        return false;
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0 || !SameFile(fd, path)) {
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

int FileClaimed(const std::string& path)
{
    const int fd = OpenForClaim(path);
    if (fd < 0)
        return -1;
    int result = 1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        result = 0;
    } else if (errno != EWOULDBLOCK) {
        result = -1;
    }
    ::close(fd);
    return result;
}

}  // namespace platform
