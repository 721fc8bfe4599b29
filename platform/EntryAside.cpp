#include "platform/EntryAside.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {

// Put between a holder's name and six random letters for what is set aside there: no temporary
// name of the program's (those are swept away), so nothing set aside is ever removed.
constexpr const char kAsideMark[] = ".aside-";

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

std::string OwnerInWords(const struct stat& info)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(info.st_uid, &entry, &buffer[0], buffer.size(), &found) == 0 && found &&
        found->pw_name && found->pw_name[0] != '\0') {
        std::string name;  // the system's text, told in the program's code page
        if (Utf8ToCp1252(found->pw_name, name))
            return name;
    }
    return "uid " + std::to_string(static_cast<long long>(info.st_uid));
}

EntryAtName LookAtEntry(const std::string& path, std::size_t mostBytes)
{
    EntryAtName entry;
    struct stat info {};
    const BelowWorkFolder at(path);
    if (!at.Ok() || !at.Stat(info, false))
        return entry;
    entry.stands = true;
    bool unreadable = false;
    if (S_ISREG(info.st_mode)) {
        const int fd = at.Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        unreadable = fd < 0 && (errno == EACCES || errno == EPERM);
        if (fd >= 0)
            ::close(fd);
    }
    entry.odd = !S_ISREG(info.st_mode) || unreadable || static_cast<std::size_t>(info.st_size) > mostBytes;
    entry.words = EntryInWords(info, unreadable);
    entry.info = info;
    entry.unreadable = unreadable;
    entry.owner = OwnerInWords(info);
    entry.ownAccount = info.st_uid == ::geteuid();
    return entry;
}

bool SetEntryAside(const std::string& path, const struct stat& judged, std::string& left)
{
    left.clear();
    const std::string aside = path + kAsideMark + RandomLetters(6);
    const BelowWorkFolder from(path);
    const BelowWorkFolder to(aside);
    if (!from.Ok() || !to.Ok())
        return false;
    // One rename: of several programs that move the entry, the others find it gone.
    if (calls::Renameat(from.Folder(), from.Name(), to.Folder(), to.Name()) != 0)
        return false;
    struct stat moved {};
    if (!to.Stat(moved, false) || !SameEntry(moved, judged)) {
        // Not the entry judged: put back as it was while nothing has the name; one that cannot be
        // stays aside, kept as any other.
        (void)RenameNoReplace(to.Folder(), to.Name(), from.Folder(), from.Name());
        errno = EAGAIN;
        return false;
    }
    // A file or a folder is another account's and stays under the name aside; a link, a pipe, a
    // device or a socket holds nothing of anyone's and goes (the entry, never what it points at).
    const bool kept = S_ISREG(moved.st_mode) || S_ISDIR(moved.st_mode);
    if (kept || calls::Unlinkat(to.Folder(), to.Name(), 0) != 0)
        left = aside;
    return true;
}

}  // namespace platform
