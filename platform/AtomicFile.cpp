#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "platform/Clock.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/ProcessWide.h"
#include "platform/StaleFiles.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {
constexpr std::size_t kZufallsZeichen = 6;

// What came into `target` is not the file written: a link there is taken out again, so that the
// program's name never leads elsewhere; always false (EEXIST).
bool LinkTakenOut(const BelowWorkFolder& target)
{
    struct stat placed {};
    if (target.Stat(placed, false) && S_ISLNK(placed.st_mode))
        target.Unlink();
    errno = EEXIST;
    return false;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
}

bool LetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The folders the process has cleared, with the moment of the last clearing.
struct Cleared {
    std::mutex lock;
    std::map<std::string, int64_t> folders;
};
Cleared& ClearedFolders()
{
    static Cleared cleared;
    return cleared;
}

// Temporary files of the process's own whose removal failed (a disk that failed for a while),
// each with the file it was then: tried again at every later temporary file the process makes,
// whatever its folder, until they are gone. One list for the process, kept by the program, so
// that what a plug-in could not remove is still tried after it is unloaded; never freed, since
// threads may add to it after static destruction (platform/ProcessWide.h).
struct Pending {
    std::mutex lock;
    std::map<std::string, std::pair<dev_t, ino_t>> files;
    // Temporaries whose exclusive create failed otherwise than by the name being taken (a share
    // that did not answer): the create may still land, late, and the file is the process's own
    // then. Each with the moment after which it is no longer looked for.
    std::map<std::string, std::chrono::steady_clock::time_point> creates;
};
Pending& PendingRemovals()
{
    return ProcessWideObject<Pending>(ProcessWideSlot::PendingTemps);
}
// Made while the program is loaded, never first during static destruction.
[[maybe_unused]] const bool g_pendingAtLoad = (PendingRemovals(), true);

// Called right after a removal of the own temporary `path` failed (errno as it left it): the file
// still there is remembered.
void RemoveLater(const std::string& path)
{
    if (errno == ENOENT)
        return;
    struct stat info {};
    if (!BelowWorkFolder(path).Stat(info, false) || S_ISDIR(info.st_mode))
        return;
    Pending& pending = PendingRemovals();
    std::lock_guard<std::mutex> guard(pending.lock);
    pending.files[path] = {info.st_dev, info.st_ino};
}

// How long a temporary whose create failed is looked for: a share that hung finishes its calls
// within minutes of answering again, or fails them.
constexpr auto kLateCreateWatch = std::chrono::minutes(15);

// Called right after the exclusive create of the own temporary `path` failed (errno as it left
// it): where the name was free, the file a late create makes is removed by a later look.
void RemoveIfMadeLate(const std::string& path)
{
    const int fehler = errno;
    if (fehler == EEXIST || path.empty())
        return;
    Pending& pending = PendingRemovals();
    {
        std::lock_guard<std::mutex> guard(pending.lock);
        pending.creates[path] = std::chrono::steady_clock::now() + kLateCreateWatch;
    }
    errno = fehler;
}

// Unlinks a temporary of the process's own; one that stays is remembered for later.
void RemoveOwnTemp(const BelowWorkFolder& at, const std::string& path)
{
    if (!at.Unlink())
        RemoveLater(path);
}

// The folder of a path, or a folder's path, without trailing slashes.
std::string FolderWithoutSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Tries again to remove the own temporaries whose removal failed; those in `onlyIn` (a folder
// without a trailing slash) only when it is given.
void RemovePendingTemps(const std::string& onlyIn = std::string())
{
    Pending& pending = PendingRemovals();
    std::map<std::string, std::pair<dev_t, ino_t>> files;
    std::map<std::string, std::chrono::steady_clock::time_point> creates;
    {
        std::lock_guard<std::mutex> guard(pending.lock);
        files = pending.files;
        creates = pending.creates;
    }
    const auto inFolder = [&onlyIn](const std::string& path) {
        return onlyIn.empty() || FolderWithoutSlash(path.substr(0, path.find_last_of('/'))) == onlyIn;
    };
    // A create that landed late made a plain file no writer claims (the name is random and the
    // process's own): removed. One that has not landed is looked for a while.
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [path, until] : creates) {
        if (!inFolder(path))
            continue;
        const BelowWorkFolder at(path);
        struct stat info {};
        bool done = now >= until;
        if (at.Stat(info, false))
            done = !S_ISREG(info.st_mode) || (FileClaimed(path) != 1 && at.Unlink());
        if (done) {
            std::lock_guard<std::mutex> guard(pending.lock);
            pending.creates.erase(path);
        }
    }
    for (const auto& [path, id] : files) {
        if (!inFolder(path))
            continue;
        const BelowWorkFolder at(path);
        struct stat info {};
        // Gone, or another file now: nothing of the own left there. A file a live writer claims
        // (one that took the name since) stays.
        bool done = !at.Stat(info, false) || info.st_dev != id.first || info.st_ino != id.second;
        if (!done && FileClaimed(path) != 1)
            done = at.Unlink() || errno == ENOENT;
        if (done) {
            std::lock_guard<std::mutex> guard(pending.lock);
            const auto still = pending.files.find(path);
            if (still != pending.files.end() && still->second == id)
                pending.files.erase(still);
        }
    }
}

// The first temporary file of the process in a folder clears the folder of the ones killed
// writers left there, and so does a later one once a while has passed since: what another
// process's write left behind is taken up then, without a restart (the own ones whose removal
// failed go sooner, above).
void ClearFolderOnce(const std::string& folder)
{
    Cleared& cleared = ClearedFolders();
    {
        const int64_t now = MonotonicMilliseconds();
        std::lock_guard<std::mutex> guard(cleared.lock);
        const auto last = cleared.folders.find(folder);
        if (last != cleared.folders.end() && now >= last->second &&
            now - last->second < int64_t{kStaleAfterSeconds} * 1000)
            return;
        cleared.folders[folder] = now;
    }
    for (const std::string& name : RemoveStaleFiles(folder, IsTempName))
        qInfo("Removed %s/%s, left by a write that never ended", folder.c_str(), name.c_str());
}

// Creates "<target><mark>XXXXXX" (a name no other file has) for reading and writing, with
// `mode` less the process's umask as the system applies it to any new file; the descriptor, -1
// on failure.
// A temporary's name beside `target`, with a new random tail.
std::string TempName(const std::string& target)
{
    static const char kZeichen[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 zufall{std::random_device{}()};
    std::uniform_int_distribution<int> wahl(0, static_cast<int>(std::strlen(kZeichen)) - 1);
    std::string temp = target + kTempMark;
    for (std::size_t i = 0; i < kZufallsZeichen; ++i)
        temp += kZeichen[wahl(zufall)];
    return temp;
}

// A second name for the regular file `target`, under a temporary's name, so that a replacement
// can put it back; empty when there is none or the file system cannot give one.
std::string KeepAside(const std::string& target)
{
    struct stat old {};
    const BelowWorkFolder from(target);
    if (!from.Stat(old, false) || !S_ISREG(old.st_mode))
        return std::string();
    for (int versuch = 0; versuch < 100; ++versuch) {
        const std::string aside = TempName(target);
        const BelowWorkFolder to(aside);
        if (to.Ok() && LinkCall(from.Folder(), from.Name(), to.Folder(), to.Name()) == 0)
            return aside;
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    return std::string();
}

RenameSeam g_renameSeam;

// True when the file at `path` is the one written through `fd` (`written` its status before the
// rename): the same file, or, on a file system that numbers a file anew when it is renamed
// (rclone's mount), a plain file of the same device that holds the very bytes the descriptor
// holds.
bool HoldsWritten(int fd, const struct stat& written, const BelowWorkFolder& path)
{
    struct stat placed {};
    if (!path.Stat(placed, false) || placed.st_dev != written.st_dev)
        return false;
    if (placed.st_ino == written.st_ino)
        return true;
    struct stat now {};
    if (!S_ISREG(placed.st_mode) || ::fstat(fd, &now) != 0 || now.st_size != placed.st_size)
        return false;
    const int other = path.Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (other < 0)
        return false;
    bool same = ::fstat(other, &placed) == 0 && S_ISREG(placed.st_mode) && placed.st_size == now.st_size;
    char a[65536];
    char b[sizeof a];
    for (off_t at = 0; same && at < now.st_size;) {
        const ssize_t n = ::pread(fd, a, sizeof a, at);
        same = n > 0 && ::pread(other, b, static_cast<std::size_t>(n), at) == n &&
               std::memcmp(a, b, static_cast<std::size_t>(n)) == 0;
        at += n > 0 ? n : 0;
    }
    ::close(other);
    return same;
}

// Where no second name can be made and renames of open files are refused (an SMB share through
// smbnetfs): the old file steps aside under "<target>.~velmorin-kept" (a name the clean-up of old
// temporaries leaves alone and PutBackKeptFile takes back), the file written takes the free name
// with its descriptor set aside for the rename (RenameOpenFile), and the old file goes only then. Whatever
// fails puts the old file back: the target keeps the old file or the new one, never neither.
bool RenameBesideOld(int fd, const BelowWorkFolder& t, const BelowWorkFolder& g, const std::string& target,
                     const struct stat& written)
{
    const std::string kept = KeptFileName(target);
    const BelowWorkFolder k(kept);
    if (!k.Ok())
        return false;
    // One kept by a replacement that ended before its last step: the target is the newer file.
    struct stat there {};
    if (k.Stat(there, false) && (!S_ISREG(there.st_mode) || !k.Unlink())) {
        errno = EEXIST;
        return false;
    }
    // A file another program holds open stays where it is (EBUSY): nothing changed.
    if (RenameNoReplace(g.Folder(), g.Name(), k.Folder(), k.Name()) != 0)
        return false;
    const int answer =
        RenameOpenFile(fd, t, g, [&] { return RenameNoReplace(t.Folder(), t.Name(), g.Folder(), g.Name()); });
    struct stat placed {};
    if (answer == 0 && HoldsWritten(fd, written, g)) {
        RemoveOwnTemp(k, kept);
        return true;
    }
    const int fehler = answer == 0 ? EEXIST : errno;
    // A link that came in instead of the file written goes; the old file takes its name again.
    if (answer == 0 && g.Stat(placed, false) && S_ISLNK(placed.st_mode))
        g.Unlink();
    if (RenameNoReplace(k.Folder(), k.Name(), g.Folder(), g.Name()) != 0 && errno == EEXIST)
        k.Unlink();  // another writer's file took the name meanwhile: it is the newer one
    errno = fehler;
    return false;
}

int CreateTemp(const std::string& target, mode_t mode, std::string& temp)
{
    // Beside the file itself where the name is a link of the user's own: renamed over it from
    // there, never across file systems.
    const std::string beside = BelowWorkFolder(target).NamedPath();
    RemovePendingTemps();
    ClearFolderOnce(FolderOf(beside));
    for (int versuch = 0; versuch < 100; ++versuch) {
        temp = TempName(beside);
        const int fd = BelowWorkFolder(temp).Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        RemoveIfMadeLate(temp);
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    temp.clear();
    return -1;
}
}  // namespace

std::string KeptFileName(const std::string& target)
{
    return target + kTempMark + "kept";
}

bool PutBackKeptFile(const std::string& target)
{
    const BelowWorkFolder g(target);
    const BelowWorkFolder k(KeptFileName(target));
    struct stat info {};
    if (!g.Ok() || !k.Ok() || g.Stat(info, false) || errno != ENOENT || !k.Stat(info, false) ||
        !S_ISREG(info.st_mode))
        return false;
    if (RenameNoReplace(k.Folder(), k.Name(), g.Folder(), g.Name()) != 0)
        return false;
    qInfo("Put %s back: a replacement of it ended before its last step", target.c_str());
    return true;
}

void ForgetClearedFolders()
{
    Cleared& cleared = ClearedFolders();
    std::lock_guard<std::mutex> guard(cleared.lock);
    cleared.folders.clear();
}

namespace {
// Replaces `path` with `bytes`; the file in place gets `*mode` when given, else the permissions of
// the file replaced (those of any new file when there was none).
bool Replace(const std::string& path, const std::string& bytes, const mode_t* mode)
{
    // The permissions of the file being replaced are kept (set before anything is written); a
    // new file gets those of any new file.
    // A link at the name (another user's, in a shared folder) is replaced, never looked through.
    struct stat old {};
    const bool replaces = !mode && BelowWorkFolder(path).Stat(old, false) && S_ISREG(old.st_mode);
    std::string temp;
    const int fd = CreateTemp(path, mode ? *mode : replaces ? 0600 : 0666, temp);
    if (fd < 0)
        return false;
    // Claimed while it is written: a clean-up of another process leaves it alone.
    ClaimOpenFile(fd);
    if (replaces)
        SetModeWhereKept(fd, old.st_mode & 07777, path);
    bool ok = WriteAllTo(fd, bytes) && calls::Fsync(fd) == 0;
    // Renamed only as the file written here: one that another user swapped for something else (a
    // link) never stays under the target's name.
    ok = ok && RenameIntoPlace(fd, temp, path);
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        SyncFolderOf(path);
        return true;
    }
    // The caller tells why the write failed, not what the removal of the temporary met.
    const int fehler = errno;
    RemoveOwnTemp(BelowWorkFolder(temp), temp);
    errno = fehler;
    return false;
}
}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes)
{
    return Replace(path, bytes, nullptr);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode)
{
    return Replace(path, bytes, &mode);
}

bool RenameIntoPlace(int fd, const std::string& temp, const std::string& target)
{
    // Both names are reached through their folders, never through a link on the way.
    const BelowWorkFolder t(temp);
    const BelowWorkFolder g(target);
    if (!t.Ok() || !g.Ok())
        return false;
    struct stat written {};
    struct stat named {};
    if (::fstat(fd, &written) != 0 || !t.Stat(named, false) || written.st_dev != named.st_dev ||
        written.st_ino != named.st_ino)
        return false;
    const auto ours = [fd, &written](const BelowWorkFolder& path) { return HoldsWritten(fd, written, path); };
    struct stat old {};
    if (g.Stat(old, false) && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (g_renameSeam.beforeMove)
        g_renameSeam.beforeMove(temp);
    // Another user of a shared folder may swap the temporary for a link between the check and the
    // move. The old file is therefore exchanged with the temporary in one step, not replaced: when
    // what came into the target's name is not the file written, the exchange is taken back and the
    // old file is where it was; only the stranger's link under the temporary's name goes.
    if (!g_renameSeam.withoutExchange &&
        RenameFlagsCall(t.Folder(), t.Name(), g.Folder(), g.Name(), RENAME_EXCHANGE) == 0) {
        struct stat placed {};
        const bool plain = g.Stat(placed, false) && S_ISREG(placed.st_mode);
        if (ours(g) || plain) {
            // The old file now has the temporary's name. A plain file not ours in the target's
            // name is the one another writer of the same file put there right after: the old
            // file is replaced all the same, as by two renames one after the other.
            RemoveOwnTemp(t, temp);
            if (ours(g))
                return true;
            errno = EEXIST;
            return false;
        }
        if (RenameFlagsCall(t.Folder(), t.Name(), g.Folder(), g.Name(), RENAME_EXCHANGE) != 0 &&
            g.Stat(placed, false) && S_ISLNK(placed.st_mode))
            g.Unlink();  // the old file went meanwhile: at least no link stays
        struct stat left {};
        if (t.Stat(left, false) && !S_ISDIR(left.st_mode) &&
            !(left.st_dev == written.st_dev && left.st_ino == written.st_ino))
            t.Unlink();
        errno = EEXIST;
        return false;
    }
    if (!g_renameSeam.withoutExchange && errno == ENOENT) {
        // No old file: the name is taken only while it is free, and a link that came in instead
        // of the file written is taken away again (nothing was there before it).
        if (RenameFlagsCall(t.Folder(), t.Name(), g.Folder(), g.Name(), RENAME_NOREPLACE) == 0) {
            if (ours(g))
                return true;
            return LinkTakenOut(g);
        }
        if (errno == EEXIST)
            return RenameIntoPlace(fd, temp, target);
    }
    if (!g_renameSeam.withoutExchange && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP &&
        errno != EPERM)
        return false;
    // A file system without exchanging renames (some network shares): the old file keeps a second
    // name while the plain rename runs, and when a link came into the target's name instead of
    // the file written, the old file is put back over it.
    const std::string aside = KeepAside(target);
    // No second name either: a share that refuses to rename a file the process holds open
    // (smbnetfs) takes a rename over a file as a removal of that file and a rename, which then
    // fails. The file written steps to a fresh name of its own first, which tells.
    const std::string moved = TempName(target);
    const BelowWorkFolder m(moved);
    const bool probe = aside.empty() && g.Stat(old, false) && S_ISREG(old.st_mode);
    if (probe) {
        if (!m.Ok())
            return false;
        if (RenameNoReplace(t.Folder(), t.Name(), m.Folder(), m.Name()) != 0)
            return errno == EBUSY && RenameBesideOld(fd, t, g, target, written);
    }
    const BelowWorkFolder& s = probe ? m : t;
    const BelowWorkFolder a(aside.empty() ? temp : aside);
    int answer = RenameCall(s.Folder(), s.Name(), g.Folder(), g.Name());
    // Onto a free name, the file written held open by the writer alone: moved with its descriptor set
    // aside for the rename.
    if (answer != 0 && errno == EBUSY && aside.empty() && !probe)
        answer = RenameOpenFile(fd, t, g,
                                [&] { return RenameNoReplace(t.Folder(), t.Name(), g.Folder(), g.Name()); });
    if (answer != 0) {
        const int fehler = errno;
        if (!aside.empty())
            a.Unlink();
        if (probe)
            RenameNoReplace(m.Folder(), m.Name(), t.Folder(), t.Name());
        errno = fehler;
        return false;
    }
    if (ours(g)) {
        if (!aside.empty())
            RemoveOwnTemp(a, aside);
        return true;
    }
    struct stat placed {};
    if (!aside.empty() && g.Stat(placed, false) && !S_ISREG(placed.st_mode) &&
        RenameCall(a.Folder(), a.Name(), g.Folder(), g.Name()) == 0) {
        errno = EEXIST;
        return false;
    }
    if (!aside.empty())
        a.Unlink();
    return LinkTakenOut(g);
}

bool RenameIntoFreePlace(int fd, const std::string& temp, const std::string& target)
{
    // Both names are reached through their folders, never through a link on the way.
    const BelowWorkFolder t(temp);
    const BelowWorkFolder g(target);
    if (!t.Ok() || !g.Ok())
        return false;
    struct stat written {};
    struct stat named {};
    if (::fstat(fd, &written) != 0 || !t.Stat(named, false) || written.st_dev != named.st_dev ||
        written.st_ino != named.st_ino)
        return false;
    if (g_renameSeam.beforeMove)
        g_renameSeam.beforeMove(temp);
    // Taken only while it is free; a link that came in instead of the file written is taken away
    // again (nothing was there before it).
    if (RenameOpenFile(fd, t, g,
                       [&] { return RenameNoReplace(t.Folder(), t.Name(), g.Folder(), g.Name()); }) != 0)
        return false;
    return HoldsWritten(fd, written, g) || LinkTakenOut(g);
}

void SetRenameSeam(RenameSeam seam)
{
    g_renameSeam = std::move(seam);
}

bool SyncFile(const std::string& path)
{
    const int fd = BelowWorkFolder(path).Open(O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = calls::Fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool SyncFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const int fd = BelowWorkFolder(folder).Open(O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = calls::Fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {
// Reads the open file from where it stands to its end into `bytes`; false when it holds more than
// `limit` bytes or a read fails.
bool ReadUpTo(int fd, std::size_t limit, std::string& bytes)
{
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit)
            return false;
    }
}

// Opens the plain file `path` for a rewrite in place (never through a link); -1 when it cannot.
int OpenForRewrite(const std::string& path)
{
    // Open for reading as well where the user may: an SMB share through smbnetfs cannot shorten a
    // file open only for writing (it fails with EIO after seconds, and holds every other call to
    // the share that long).
    const BelowWorkFolder at(path);
    int fd = at.Open(O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = at.Open(O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes `bytes` over the open file from its start and cuts off the old rest; closes it.
bool WriteOverAndClose(int fd, const std::string& bytes)
{
    bool ok = calls::Pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
              calls::Ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}
}  // namespace

bool RewriteFileInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = OpenForRewrite(path);
    return fd >= 0 && WriteOverAndClose(fd, bytes);
}

bool RewriteFileInPlace(const std::string& path, const std::string& bytes, std::size_t limit,
                        const std::function<bool(const std::string& current)>& stillOurs)
{
    const int fd = OpenForRewrite(path);
    if (fd < 0)
        return false;
    // Read through this descriptor: what is judged is the file that would be written.
    std::string current;
    if (!ReadUpTo(fd, limit, current) || !stillOurs(current)) {
        ::close(fd);
        return false;
    }
    return WriteOverAndClose(fd, bytes);
}

std::string CreateTempFileBeside(const std::string& path, FileClaim& claim)
{
    claim.Release();
    // The permissions of the file it replaces are set before anything is written; until then
    // nobody but the owner may open it.
    struct stat old {};
    const bool replaces = BelowWorkFolder(path).Stat(old, false) && S_ISREG(old.st_mode);
    std::string temp;
    const int fd = CreateTemp(path, replaces ? 0600 : 0666, temp);
    if (fd < 0)
        return std::string();
    if (replaces && !SetModeWhereKept(fd, old.st_mode & 0777, path)) {
        ::close(fd);
        BelowWorkFolder(temp).Unlink();
        return std::string();
    }
    // The claim keeps the descriptor (and closes it when it cannot be taken).
    if (!claim.Adopt(fd)) {
        BelowWorkFolder(temp).Unlink();
        return std::string();
    }
    return temp;
}

bool CopyFileInto(const std::string& source, int fd)
{
    // Below a work folder never read through a link; only a plain file is copied.
    const int from = BelowWorkFolder(source).Open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat info {};
    struct stat copy {};
    bool ok = ::fstat(from, &info) == 0 && S_ISREG(info.st_mode) && ::fstat(fd, &copy) == 0;
    // The copy is open to nobody else more than the file copied.
    const mode_t narrowed = (copy.st_mode & 07700) | (copy.st_mode & info.st_mode & 0077);
    ok = ok && (!S_ISREG(copy.st_mode) || (copy.st_mode & 07777) == narrowed ||
                SetModeWhereKept(fd, narrowed, source));
    ok = ok && CopyDescriptorInto(from, fd);
    ::close(from);
    return ok;
}

bool CopyDescriptorInto(int from, int fd)
{
    bool ok = calls::Ftruncate(fd, 0) == 0;
    char buffer[65536];
    off_t at = 0;
    while (ok) {
        const ssize_t n = calls::Read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = calls::Pwrite(fd, buffer + done, static_cast<std::size_t>(n - done), at);
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            if (ok) {
                done += w;
                at += w;
            }
        }
    }
    return ok && calls::Fsync(fd) == 0;
}

std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

void RemoveTempFileIfMadeLate(const std::string& path)
{
    RemoveIfMadeLate(path);
}

void RemoveOwnLeftTemps(const std::string& folder)
{
    RemovePendingTemps(FolderWithoutSlash(folder));
}

bool RemoveTempFile(const std::string& path)
{
    if (BelowWorkFolder(path).Unlink()) {
        Pending& pending = PendingRemovals();
        std::lock_guard<std::mutex> guard(pending.lock);
        pending.files.erase(path);
        return true;
    }
    const int fehler = errno;
    const std::size_t cut = path.find_last_of('/');
    if (IsTempName(cut == std::string::npos ? path : path.substr(cut + 1)))
        RemoveLater(path);
    errno = fehler;
    return false;
}

bool IsTempNameOf(const std::string& name, const std::string& targetName)
{
    return !targetName.empty() && name.size() > targetName.size() &&
           name.compare(0, targetName.size(), targetName) == 0 && IsTempName(name) &&
           name.size() == targetName.size() + std::strlen(kTempMark) + kZufallsZeichen;
}

bool IsTempName(const std::string& name)
{
    const std::size_t mark = std::strlen(kTempMark);
    if (name.size() <= mark + kZufallsZeichen)
        return false;
    const std::size_t at = name.size() - kZufallsZeichen - mark;
    if (name.compare(at, mark, kTempMark) != 0)
        return false;
    for (std::size_t i = at + mark; i < name.size(); ++i) {
        if (!LetterOrDigit(name[i]))
            return false;
    }
    return true;
}

std::vector<std::string> RemoveStaleTempFiles(const std::string& folder)
{
    return RemoveStaleFiles(folder, IsTempName);
}

bool ReadPlainFile(const std::string& path, std::size_t limit, std::string& bytes, PlainFileFacts& facts)
{
    bytes.clear();
    facts = PlainFileFacts();
    const int fd = BelowWorkFolder(path).Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= limit;
    ok = ok && ReadUpTo(fd, limit, bytes);
    ::close(fd);
    if (!ok) {
        bytes.clear();
        return false;
    }
    facts.usersOwn = info.st_uid == ::geteuid();
    facts.othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    facts.writeNanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

bool ReadPlainFile(const std::string& path, std::size_t limit, std::string& bytes)
{
    PlainFileFacts facts;
    return ReadPlainFile(path, limit, bytes, facts);
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = BelowWorkFolder(path).Open(O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[8192];
    for (;;) {
        const ssize_t n = calls::Read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool ReadsWhole(const std::string& path)
{
    const int fd = BelowWorkFolder(path).Open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    off_t got = 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = calls::Read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += n;
    }
    ::close(fd);
    return ok && got == info.st_size;
}

}  // namespace platform
