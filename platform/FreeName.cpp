#include "platform/FreeName.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/WorkFolders.h"

namespace platform {

namespace {
// The names tried: the first ones of the row in turn, then numbers drawn at random from the
// whole row, so that names others put there (any number of them) cost a bounded number of tries.
constexpr int kNamesInTurn = 100;
constexpr int kMaxNameTries = 200;

// The number of the `n`th try (1: the name itself).
int NumberOfTry(int n)
{
    if (n <= kNamesInTurn)
        return n;
    static thread_local std::mt19937 random(std::random_device{}());
    return std::uniform_int_distribution<int>(kNamesInTurn + 1, 999999999)(random);
}

// MoveToFreeName for the file open as `fd` (-1: none open), which a share that refuses to rename an
// open file takes with the descriptor set aside (RenameOpenFile).
bool MoveOpenFileToFreeName(int fd, const std::string& source, const std::string& target, std::string& given)
{
    // Both names are reached through their folders, never through a link on the way.
    const BelowWorkFolder from(source);
    if (!from.Ok())
        return false;
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const int number = NumberOfTry(n);
        const std::string candidate = number == 1 ? target : NameWithNumber(target, number);
        const BelowWorkFolder to(candidate);
        if (!to.Ok())
            return false;
        // A rename that never replaces takes the name only when it is free (in one step where the
        // file system has rename flags): the file has one name at every moment.
        const auto attempt = [&] {
            return RenameNoReplace(from.Folder(), from.Name(), to.Folder(), to.Name());
        };
        if ((fd < 0 ? attempt() : RenameOpenFile(fd, from, to, attempt)) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        given = candidate;
        return true;
    }
    return false;
}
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
    return MoveOpenFileToFreeName(-1, source, target, given);
}

bool RenameIfFree(const std::string& source, const std::string& target, MoveTarget who)
{
    const BelowWorkFolder from(source);
    const BelowWorkFolder to(target);
    if (!from.Ok() || !to.Ok())
        return false;
    return RenameNoReplace(from.Folder(), from.Name(), to.Folder(), to.Name(), who) == 0;
}

bool RenameOver(const std::string& source, const std::string& target)
{
    const BelowWorkFolder from(source);
    const BelowWorkFolder to(target);
    return from.Ok() && to.Ok() && calls::Renameat(from.Folder(), from.Name(), to.Folder(), to.Name()) == 0;
}

bool MoveWrittenToFreeName(int fd, const std::string& source, const std::string& target, std::string& given)
{
    struct stat written {};
    struct stat named {};
    if (::fstat(fd, &written) != 0 || !BelowWorkFolder(source).Stat(named, false) ||
        written.st_dev != named.st_dev || written.st_ino != named.st_ino) {
        errno = EEXIST;
        return false;
    }
    if (!MoveOpenFileToFreeName(fd, source, target, given)) {
        // Taken away between the check and the move (a swap unlinks before it links): no longer
        // the file written, as when it was swapped.
        if (errno == ENOENT)
            errno = EEXIST;
        return false;
    }
    struct stat placed {};
    const BelowWorkFolder at(given);
    if (at.Stat(placed, false) && RenamedFileIsOurs(fd, written, placed))
        return true;
    // Swapped between the check and the move: the name was free before, so what came into it is
    // the stranger's and goes again.
    if (at.Stat(placed, false) && !S_ISDIR(placed.st_mode))
        at.Unlink();
    given.clear();
    errno = EEXIST;
    return false;
}

int CreateUnnamedFile(const std::string& path, mode_t mode)
{
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return -1;
    return calls::Openat(at.Folder(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

bool LinkUnnamedToFreeName(int fd, const std::string& target, std::string& given)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const int number = NumberOfTry(n);
        const std::string candidate = number == 1 ? target : NameWithNumber(target, number);
        const BelowWorkFolder to(candidate);
        if (!to.Ok())
            return false;
        // A new link never replaces an entry: the name is taken only when it is free.
        int result = calls::Linkat(AT_FDCWD, self.c_str(), to.Folder(), to.Name(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT)  // no /proc: the descriptor itself
            result = calls::Linkat(fd, "", to.Folder(), to.Name(), AT_EMPTY_PATH);
        if (result == 0) {
            given = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

}  // namespace platform
