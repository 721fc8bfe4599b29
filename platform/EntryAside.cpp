#include "platform/EntryAside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {

std::string RandomLetters(int count)
{
    static thread_local std::mt19937 random(std::random_device{}());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string letters;
    for (int i = 0; i < count; ++i)
        letters += kLetters[pick(random)];
    return letters;
}

bool SameEntry(const struct stat& a, const struct stat& b)
{
    if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT))
        return false;
    // A folder's own times change with what is put into it; its kind is what was judged.
    if (S_ISDIR(a.st_mode))
        return true;
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

std::string EntryInWords(const struct stat& info, bool unreadable)
{
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISLNK(info.st_mode))
        return "a link";
    if (!S_ISREG(info.st_mode))
        return "a named pipe, a device or a socket";
    if (unreadable)
        return "a file this program may not read";
    return "a file of " + std::to_string(static_cast<long long>(info.st_size)) + " bytes";
}

bool SetEntryAside(const std::string& path, const struct stat& judged, std::string& left)
{
    left.clear();
    const std::string aside = path + kTempMark + RandomLetters(6);
    const BelowWorkFolder from(path);
    const BelowWorkFolder to(aside);
    if (!from.Ok() || !to.Ok())
        return false;
    // One rename: of several programs that move the entry, the others find it gone.
    if (calls::Renameat(from.Folder(), from.Name(), to.Folder(), to.Name()) != 0)
        return false;
    struct stat moved {};
    if (!to.Stat(moved, false) || !SameEntry(moved, judged)) {
        // Not the entry judged: put back as it was while nothing has the name; a file that cannot
        // be is the older one of two at the name and goes.
        if (RenameNoReplace(to.Folder(), to.Name(), from.Folder(), from.Name()) != 0 &&
            !S_ISDIR(moved.st_mode))
            RemoveTempFile(aside);
        errno = EAGAIN;
        return false;
    }
    const bool removed = S_ISDIR(moved.st_mode) ? calls::Unlinkat(to.Folder(), to.Name(), AT_REMOVEDIR) == 0
                                                : RemoveTempFile(aside);
    if (!removed)
        left = aside;
    return true;
}

}  // namespace platform
