#include "platform/FileSystemKinds.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/FileClaim.h"
#include "platform/FileFaults.h"
#include "platform/WorkFolders.h"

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
std::atomic<int> g_writeOnlyTruncate{0};
std::atomic<int> g_readWriteOpens{0};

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

bool OpenFileHeld(int folder, const char* name)
{
    return g_openFiles.load(std::memory_order_relaxed) != 0 && HeldOpen(folder, name);
}

int OpenFileRefused(int folder, const char* name)
{
    const int fehler = g_openFiles.load(std::memory_order_relaxed);
    return fehler != 0 && HeldOpen(folder, name) ? fehler : 0;
}

int OpenRefused(int folder, const char* name, int flags)
{
    const int fehler = g_readWriteOpens.load(std::memory_order_relaxed);
    if (fehler == 0)
        return 0;
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return EOPNOTSUPP;
    const int zugriff = flags & O_ACCMODE;
    if (zugriff == O_RDONLY || (zugriff == O_WRONLY && (flags & O_TRUNC)))
        return 0;
    // A new file is made and opened as asked.
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) ? fehler : 0;
}

int TruncateRefused(int fd)
{
    const int fehler = g_writeOnlyTruncate.load(std::memory_order_relaxed);
    return fehler != 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY ? fehler : 0;
}

int RenameOpenFile(int fd, const BelowWorkFolder& from, const BelowWorkFolder& to,
                   const std::function<int()>& attempt)
{
    if (attempt() == 0)
        return 0;
    const int refused = errno;
    struct stat before {};
    const int flags = refused == EBUSY && fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    int ends[2];
    if (flags < 0 || ::fstat(fd, &before) != 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        errno = refused;
        return -1;
    }
    // Meanwhile the number stands for the reading end of an empty pipe: a read finds nothing, a
    // write fails, and no check takes it for the file.
    ::close(ends[1]);
    const bool aside = ::dup3(ends[0], fd, O_CLOEXEC) >= 0;
    ::close(ends[0]);
    if (!aside) {
        errno = EBUSY;
        return -1;
    }
    const int answer = attempt();
    const int fehler = errno;
    const int again =
        (answer == 0 ? to : from).Open((flags & (O_ACCMODE | O_APPEND)) | O_NOFOLLOW | O_CLOEXEC);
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

int RenameCall(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    struct stat there {};
    if (Profile().renameKeepsTarget && ::fstatat(toFolder, toName, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(there.st_mode)) {
        // The file renamed is gone, the one at the name stays.
        return calls::Unlinkat(fromFolder, fromName, 0);
    }
    return calls::Renameat(fromFolder, fromName, toFolder, toName);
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

int RenameNoReplace(int fromFolder, const char* fromName, int toFolder, const char* toName, MoveTarget target)
{
    if (RenameFlagsCall(fromFolder, fromName, toFolder, toName, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EPERM)
        return -1;
    // No rename flags: a hard link takes the name only when it is free, so two writers cannot
    // take the same name (a program dying between the link and the removal leaves the file under
    // both names).
    if (LinkCall(fromFolder, fromName, toFolder, toName) == 0) {
        // The move is made only once the old name is gone: a file left under both names would be
        // taken up (and filed) twice. An old name that cannot be removed takes the new one back,
        // and the move failed.
        if (calls::Unlinkat(fromFolder, fromName, 0) == 0 || errno == ENOENT)
            return 0;
        const int fehler = errno;
        if (calls::Unlinkat(toFolder, toName, 0) != 0 && errno != ENOENT)
            qWarning(
                "A file stands under two names after a move failed: %s was linked but neither name can be "
                "removed (%s)",
                toName, std::strerror(fehler));
        errno = fehler;
        return -1;
    }
    if (errno == EEXIST)
        return -1;
    // No hard links either: nothing keeps a file that arrives at the name between a look and the
    // rename. A name others write is not taken this way.
    if (target != MoveTarget::OwnName) {
        errno = ENOTSUP;
        return -1;
    }
    // A name of the program's own: the rename goes where nothing stands. No empty file of the program's
    // own holds the name first: a mount that keeps the files written through it in a cache of its
    // own until it sends them (rclone) takes that empty file for the one at the name after the
    // rename, and sends it over the file renamed, whose bytes are then lost.
    struct stat there {};
    if (::fstatat(toFolder, toName, &there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    if (const auto afterLook = Profile().afterLook)
        afterLook(toFolder, toName);
    return RenameCall(fromFolder, fromName, toFolder, toName);
}

void SimulateFileSystem(const FileSystemProfile& profile)
{
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.profile = profile;
    g_openFiles = profile.openFiles;
    g_writeOnlyTruncate = profile.writeOnlyTruncate;
    g_readWriteOpens = profile.readWriteOpens;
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
