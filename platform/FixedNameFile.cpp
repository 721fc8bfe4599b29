#include "platform/FixedNameFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/WorkFolders.h"

namespace platform {

int CreateNewFile(const std::string& path, mode_t mode)
{
    return BelowWorkFolder(path).Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
}

int OpenFixedName(const std::string& path, bool create, bool truncate, bool append, mode_t mode)
{
    // A folder on the way that is a link is refused: only the last name is cleared.
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return -1;
    // A few rounds: another user may put something at the name again between the removal and
    // the new file; each round removes only what is no plain file.
    for (int runde = 0; runde < 8; ++runde) {
        // Not blocking on a named pipe planted there; the mode is set back once it is a file.
        const int fd = at.Open(O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info {};
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
                const int flags = ::fcntl(fd, F_GETFL);
                bool ok =
                    flags >= 0 && ::fcntl(fd, F_SETFL, (flags & ~O_NONBLOCK) | (append ? O_APPEND : 0)) == 0;
                ok = ok && (!truncate || calls::Ftruncate(fd, 0) == 0);
                if (ok)
                    return fd;
                const int fehler = errno;
                ::close(fd);
                errno = fehler;
                return -1;
            }
            const bool folder = S_ISDIR(info.st_mode);
            ::close(fd);
            if (folder) {
                errno = EISDIR;
                return -1;
            }
            at.Unlink();
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == ELOOP || errno == ENXIO) {
            // A link (O_NOFOLLOW refuses it) or a socket: the entry goes, not what it points at.
            at.Unlink();
            continue;
        }
        if (errno == EISDIR)
            return -1;
        if (errno != ENOENT || !create)
            return -1;
        const int neu = at.Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (neu >= 0 || errno != EEXIST)
            return neu;
    }
    errno = EEXIST;
    return -1;
}

bool SetModeOfPlainFile(const std::string& path, mode_t mode)
{
    return ChangeModeOfOwnFile(path, [mode](mode_t) { return mode; });
}

bool CopyAsNewFile(const std::string& source, const std::string& target, mode_t add)
{
    // The source is read through the one descriptor its check was made on, never through a link
    // below a work folder; the copy is no wider open than the source (`add` gives the owner
    // only).
    const int from = BelowWorkFolder(source).Open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat quelle {};
    if (::fstat(from, &quelle) != 0 || !S_ISREG(quelle.st_mode)) {
        ::close(from);
        return false;
    }
    const BelowWorkFolder at(target);
    const int fd = at.Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::close(from);
        return false;
    }
    const bool ok = SetModeWhereKept(fd, (quelle.st_mode & 0777) | (add & S_IRWXU), target) &&
                    CopyDescriptorInto(from, fd);
    ::close(from);
    if (::close(fd) != 0 || !ok) {
        at.Unlink();
        return false;
    }
    return true;
}

bool WriteAllTo(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = calls::Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform
