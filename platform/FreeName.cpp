#include "platform/FreeName.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"

namespace platform {

namespace {
namespace fs = std::filesystem;

constexpr int kMaxNameTries = 10000;
}  // namespace

std::string NameWithNumber(const std::string& name, int n)
{
    const std::size_t separator = name.find_last_of('/');
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot <= start)
        dot = name.size();
    return name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
}

bool MoveToFreeName(const std::string& source, const std::string& target, std::string& given)
{
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string candidate = n == 1 ? target : NameWithNumber(target, n);
        // A rename that never replaces takes the name only when it is free, in one step: the
        // file has one name at every moment, also when the program dies in between.
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            given = candidate;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EPERM)
            return false;
        std::error_code error;
        // A file system without such renames: a hard link takes the name only when it is free,
        // so two writers cannot take the same name (a program dying between the link and the
        // removal leaves the file under both names).
        fs::create_hard_link(source, candidate, error);
        if (!error) {
            fs::remove(source, error);
            given = candidate;
            return true;
        }
        if (error == std::errc::file_exists)
            continue;
        // A file system without hard links: look at the name, then rename.
        if (Exists(candidate))
            continue;
        fs::rename(source, candidate, error);
        if (error)
            return false;
        given = candidate;
        return true;
    }
    return false;
}

bool MoveWrittenToFreeName(int fd, const std::string& source, const std::string& target, std::string& given)
{
    struct stat written {};
    struct stat named {};
    if (::fstat(fd, &written) != 0 || ::lstat(source.c_str(), &named) != 0 ||
        written.st_dev != named.st_dev || written.st_ino != named.st_ino) {
        errno = EEXIST;
        return false;
    }
    if (!MoveToFreeName(source, target, given))
        return false;
    struct stat placed {};
    if (::lstat(given.c_str(), &placed) == 0 && placed.st_dev == written.st_dev &&
        placed.st_ino == written.st_ino)
        return true;
    // Swapped between the check and the move: the name was free before, so what came into it is
    // the stranger's and goes again.
    if (::lstat(given.c_str(), &placed) == 0 && !S_ISDIR(placed.st_mode))
        ::unlink(given.c_str());
    given.clear();
    errno = EEXIST;
    return false;
}

}  // namespace platform
