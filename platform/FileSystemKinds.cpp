#include "platform/FileSystemKinds.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>

#include "platform/FileClaim.h"
#include "platform/FileFaults.h"

namespace platform {
namespace {
struct State {
    std::mutex lock;
    FileSystemProfile profile;
    std::set<std::string> toldFolders;
};
State& TheState()
{
    static State state;
    return state;
}

// The profile's answer to changes of open files, read by every rename and removal.
std::atomic<int> g_openFiles{0};

FileSystemProfile Profile()
{
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.profile;
}

std::string FolderOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// True when a descriptor of the process other than a bare path is open on the file at `name` in
// `folder`.
bool HeldOpen(int folder, const char* name)
{
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return false;
    for (int fd = 0; fd < 4096; ++fd) {
        struct stat open {};
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_PATH) == 0 && ::fstat(fd, &open) == 0 && open.st_dev == named.st_dev &&
            open.st_ino == named.st_ino)
            return true;
    }
    return false;
}
}  // namespace

int OpenFileRefused(int folder, const char* name)
{
    const int fehler = g_openFiles.load(std::memory_order_relaxed);
    return fehler != 0 && HeldOpen(folder, name) ? fehler : 0;
}

int RenameOpenFile(int fd, int fromFolder, const char* fromName, int toFolder, const char* toName,
                   const std::function<int()>& attempt)
{
    if (attempt() == 0)
        return 0;
    const int refused = errno;
    struct stat before {};
    const int flags = refused == EBUSY && fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fstat(fd, &before) != 0) {
        errno = refused;
        return -1;
    }
    const int nothing = calls::Open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing < 0 || ::dup3(nothing, fd, O_CLOEXEC) < 0) {
        if (nothing >= 0)
            ::close(nothing);
        errno = EBUSY;
        return -1;
    }
    ::close(nothing);
    const int answer = attempt();
    const int fehler = errno;
    const int again =
        calls::Openat(answer == 0 ? toFolder : fromFolder, answer == 0 ? toName : fromName,
                      (flags & (O_ACCMODE | O_APPEND)) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat now {};
    if (again >= 0 && ::fstat(again, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == before.st_dev &&
        now.st_ino == before.st_ino && now.st_size == before.st_size && ::dup3(again, fd, O_CLOEXEC) >= 0)
        ClaimOpenFile(fd);
    if (again >= 0)
        ::close(again);
    errno = fehler;
    return answer;
}

bool RenamedFileIsOurs(int fd, const struct stat& before, const struct stat& placed)
{
    if (placed.st_dev == before.st_dev && placed.st_ino == before.st_ino)
        return true;
    // Only where the descriptor itself tells a new number: the file system renumbered the file.
    struct stat now {};
    return S_ISREG(placed.st_mode) && ::fstat(fd, &now) == 0 && now.st_ino != before.st_ino &&
           now.st_dev == placed.st_dev && now.st_ino == placed.st_ino && now.st_size == placed.st_size &&
           now.st_size == before.st_size;
}

// The FUSE mounts (by device) that refused a hard link: smbnetfs answers EPERM only after seconds,
// rclone EIO, so each is asked once in the life of the process.
std::mutex g_ohneLinksLock;
std::set<dev_t> g_ohneLinks;

int LinkCall(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    if (const int fehler = Profile().hardLinks) {
        errno = fehler;
        return -1;
    }
    struct stat ordner {};
    const bool bekannt = ::fstat(toFolder, &ordner) == 0;
    if (bekannt) {
        std::lock_guard<std::mutex> guard(g_ohneLinksLock);
        if (g_ohneLinks.count(ordner.st_dev)) {
            errno = EPERM;
            return -1;
        }
    }
    const int ergebnis = calls::Linkat(fromFolder, fromName, toFolder, toName, 0);
    const int fehler = errno;
    constexpr long kFuse = 0x65735546;  // FUSE_SUPER_MAGIC
    struct statfs art {};
    if (ergebnis != 0 && bekannt &&
        (fehler == EPERM || fehler == ENOSYS || fehler == EOPNOTSUPP || fehler == EIO) &&
        ::fstatfs(toFolder, &art) == 0 && static_cast<long>(art.f_type) == kFuse) {
        std::lock_guard<std::mutex> guard(g_ohneLinksLock);
        g_ohneLinks.insert(ordner.st_dev);
    }
    errno = fehler;
    return ergebnis;
}

int RenameFlagsCall(int fromFolder, const char* fromName, int toFolder, const char* toName, unsigned flags)
{
    if (const int fehler = Profile().renameFlags) {
        errno = fehler;
        return -1;
    }
    return calls::Renameat2(fromFolder, fromName, toFolder, toName, flags);
}

int ModeCall(int fd, mode_t mode)
{
    if (const int fehler = Profile().modes) {
        errno = fehler;
        return -1;
    }
    return calls::Fchmod(fd, mode);
}

bool SetModeWhereKept(int fd, mode_t mode, const std::string& path)
{
    if (ModeCall(fd, mode) == 0)
        return true;
    const int fehler = errno;
    struct stat info {};
    // EPERM for a file of the user's own (or for root) is the file system's answer, not the
    // owner's: it has nowhere to keep the mode.
    const bool keepsNone =
        fehler == ENOSYS || fehler == EOPNOTSUPP || fehler == ENOTSUP ||
        (fehler == EPERM && ::fstat(fd, &info) == 0 && (::geteuid() == 0 || info.st_uid == ::geteuid()));
    if (!keepsNone) {
        errno = fehler;
        return false;
    }
    const std::string folder = FolderOfPath(path);
    State& state = TheState();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (!state.toldFolders.insert(folder).second)
            return true;
    }
    qWarning(
        "The folder %s keeps no permissions of its files (a USB stick or a network share): the "
        "rule of who may read its files cannot hold there",
        folder.c_str());
    return true;
}

int RenameNoReplace(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    if (RenameFlagsCall(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EPERM)
        return -1;
    // No rename flags: a hard link takes the name only when it is free, so two writers cannot
    // take the same name (a program dying between the link and the removal leaves the file under
    // both names).
    if (LinkCall(fromFolder, fromName, toFolder, toName) == 0) {
        calls::Unlinkat(fromFolder, fromName, 0);
        return 0;
    }
    if (errno == EEXIST)
        return -1;
    // No hard links either: an empty file of the program's own takes the name, made only where
    // nothing stands, and the rename replaces that very file only.
    const int claim =
        calls::Openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0)
        return -1;
    struct stat made {};
    const bool ok = ::fstat(claim, &made) == 0;
    ::close(claim);
    struct stat there {};
    if (!ok || ::fstatat(toFolder, toName, &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != made.st_dev ||
        there.st_ino != made.st_ino || there.st_size != 0) {
        errno = EEXIST;
        return -1;
    }
    if (calls::Renameat(fromFolder, fromName, toFolder, toName) == 0)
        return 0;
    const int fehler = errno;
    calls::Unlinkat(toFolder, toName, 0);
    errno = fehler;
    return -1;
}

void SimulateFileSystem(const FileSystemProfile& profile)
{
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.profile = profile;
    g_openFiles = profile.openFiles;
}

FileSystemProfile SimulatedFileSystem()
{
    return Profile();
}

void ForgetFoldersWithoutModes()
{
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.toldFolders.clear();
}

}  // namespace platform
