#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/FreeName.h"
#include "platform/QtPath.h"
#include "platform/Root.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperText(std::string text)
{
    for (char& c : text)
        c = Upper(c);
    return text;
}

std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Plain glob match: '*' any run, '?' exactly one character; letter case ignored.
bool GlobMatch(const std::string& pattern, const std::string& name)
{
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool StatFolder(const std::string& path, bool& isFolder)
{
    struct stat st {};
    const BelowWorkFolder at(path);
    if (at.Guarded()) {
        // Below a work folder a link is an entry of its own, never the thing it points at.
        if (!at.Stat(st, false))
            return false;
        isFolder = S_ISDIR(st.st_mode);
        return true;
    }
    const std::string bytes = PathOnFileSystem(path);
    if (::stat(bytes.c_str(), &st) == 0) {
        isFolder = S_ISDIR(st.st_mode);
        return true;
    }
    // A link that points nowhere is still an entry (and not a folder).
    if (::lstat(bytes.c_str(), &st) == 0) {
        isFolder = false;
        return true;
    }
    return false;
}

// The program's form of the name of a folder entry: false where 1252 cannot hold it or where it
// holds a backslash, which the program reads as a folder separator.
bool NameFromFileSystem(const char* bytes, std::string& name)
{
    return PathFromFileSystem(bytes, name) && name.find('\\') == std::string::npos;
}
}  // namespace

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    if (GlobMatch(pattern, name))
        return true;
    // As on Windows, a trailing ".*" also matches a name without any extension ("*.*" is every name).
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::vector<DirEntry> FindEntries(const std::string& folder, const std::string& pattern)
{
    std::vector<DirEntry> found;
    if (pattern.empty())
        return found;
    const std::string base = WithSlash(folder);
    const bool wildcard = HasWildcard(pattern);
    if (!wildcard) {
        bool isFolder = false;
        if (StatFolder(base + pattern, isFolder)) {
            found.push_back({pattern, isFolder});
            return found;
        }
    }
    DIR* dir = nullptr;
    if (base.empty()) {
        dir = ::opendir(".");
    } else {
        const BelowWorkFolder at(base);
        const int fd = at.Open(O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (fd >= 0 && !dir)
            ::close(fd);
    }
    if (!dir)
        return found;
    const std::string upperPattern = UpperText(pattern);
    while (const dirent* entry = ::readdir(dir)) {
        // A name 1252 cannot hold is none the program can work with: the listing leaves it out.
        std::string name;
        if (!NameFromFileSystem(entry->d_name, name) || name == "." || name == "..")
            continue;
        if (wildcard ? !WildcardMatch(pattern, name) : UpperText(name) != upperPattern)
            continue;
        bool isFolder = false;
        if (StatFolder(base + name, isFolder))
            found.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) {
        const std::string ua = UpperText(a.name), ub = UpperText(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return found;
}

std::string CarryableName(const std::string& bytes)
{
    // Letters whose mark no decomposition takes away.
    static const std::pair<char32_t, char> kPlain[] = {{0x141, 'L'}, {0x142, 'l'}, {0x110, 'D'}, {0x111, 'd'},
                                                       {0x126, 'H'}, {0x127, 'h'}, {0x131, 'i'}, {0x13F, 'L'},
                                                       {0x140, 'l'}, {0x166, 'T'}, {0x167, 't'}};
    // A byte that is no UTF-8 comes as U+FFFD, which 1252 lacks.
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string name;
    for (const char32_t c : text.toUcs4()) {
        char held = '?';
        if (c < 0x10000 && c != U'?')
            held = UnicodeToCp1252(static_cast<char16_t>(c));
        if (held == '?' && c != U'?') {
            for (const auto& [letter, plain] : kPlain)
                if (letter == c)
                    held = plain;
        }
        if (held == '?' && c != U'?') {
            const QString parts = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
            const char first = parts.isEmpty() ? '?' : UnicodeToCp1252(parts.at(0).unicode());
            held = first != '?' && static_cast<unsigned char>(first) >= 0x20 && first != '/' ? first : '_';
        }
        // A backslash is a folder separator to the program: never part of a name.
        name += c == U'?' ? '?' : held == '\\' ? '_' : held;
    }
    return name;
}

std::vector<std::string> GiveCarryableNames(const std::string& folder, const std::string& pattern,
                                            const std::string& ownMark)
{
    std::vector<std::string> given;
    const std::string base = WithSlash(folder);
    const BelowWorkFolder at(base.empty() ? std::string(".") : base.substr(0, base.size() - 1));
    const int fd = at.Open(O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return given;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return given;
    }
    std::vector<std::string> odd;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name;
        if (!NameFromFileSystem(entry->d_name, name) && WildcardMatch(pattern, CarryableName(entry->d_name)))
            odd.emplace_back(entry->d_name);
    }
    for (const std::string& bytes : odd) {
        struct stat info {};
        if (::fstatat(fd, bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        std::string carryable = CarryableName(bytes);
        bool moved = false;
        int fehler = 0;
        MoveTarget target = MoveTarget::AnyonesName;
        for (int n = 1; n <= 100 && !moved; ++n) {
            const std::string name = n == 1 ? carryable : NameWithNumber(carryable, n);
            if (RenameNoReplace(fd, bytes.c_str(), fd, PathOnFileSystem(name).c_str(), target) == 0) {
                moved = true;
                qWarning("Renamed %s to %s: the program cannot carry its name",
                         (PathOnFileSystem(base) + bytes).c_str(), PathOnFileSystem(base + name).c_str());
                given.push_back(base + name);
            } else if ((fehler = errno) == ENOTSUP && target == MoveTarget::AnyonesName && !ownMark.empty()) {
                // Only a name of the program's own is safe from a file arriving at it meanwhile.
                carryable = ownMark + carryable;
                target = MoveTarget::OwnName;
                n = 0;
            } else if (fehler != EEXIST) {
                break;
            }
        }
        // Taken away meanwhile (another program that receives renamed it) is no trouble.
        if (!moved && fehler != ENOENT)
            TellNameRefused(PathOnFileSystem(base) + bytes);
    }
    ::closedir(dir);
    return given;
}

std::string PathOnDisk(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    const std::size_t cut = path.rfind('/');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = path.substr(folder.size());
    if (name.empty() || HasWildcard(name))
        return path;
    for (const DirEntry& entry : FindEntries(folder, name))
        if (!entry.isFolder)
            return folder + entry.name;
    return path;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && BelowWorkFolder(path).Stat(st, true);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && BelowWorkFolder(path).Stat(st, true) && S_ISDIR(st.st_mode);
}

bool LastWriteTime(const std::string& path, double& seconds)
{
    struct stat st {};
    if (path.empty() || !BelowWorkFolder(path).Stat(st, true))
        return false;
    seconds = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    return true;
}

bool PlainFileSize(const std::string& path, int64_t& size)
{
    struct stat st {};
    if (path.empty() || !BelowWorkFolder(path).Stat(st, false) || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<int64_t>(st.st_size);
    return true;
}

bool IsPlainFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && BelowWorkFolder(path).Stat(st, false) && S_ISREG(st.st_mode);
}

bool EntryExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && BelowWorkFolder(path).Stat(st, false);
}

bool MayRead(const std::string& path)
{
    if (path.empty())
        return false;
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return false;
    if (at.Guarded()) {
        // A link below a work folder is never opened, so there is nothing to read under it.
        struct stat st {};
        if (!at.Stat(st, false) || S_ISLNK(st.st_mode))
            return false;
    }
    return ::faccessat(at.Folder(), at.Name(), R_OK, at.Guarded() ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

bool WriteRefused(const std::string& path)
{
    if (path.empty())
        return false;
    const BelowWorkFolder at(path);
    if (!at.Ok())
        return errno == EACCES || errno == EPERM;
    // changes nothing: opened for writing only to learn whether it may be, and closed unwritten
    const int fd = at.Open(O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

bool AccountCouldWrite(uid_t uid, gid_t gid, const struct stat& file)
{
    return uid == 0 || uid == file.st_uid || ((file.st_mode & S_IWGRP) != 0 && gid == file.st_gid) ||
           (file.st_mode & S_IWOTH) != 0;
}

bool FileIdentity(const std::string& path, dev_t& device, ino_t& inode)
{
    struct stat st {};
    if (path.empty() || !BelowWorkFolder(path).Stat(st, true))
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

int ReadOnlyState(const std::string& path)
{
    struct stat st {};
    if (path.empty() || !BelowWorkFolder(path).Stat(st, true))
        return -1;
    return (st.st_mode & S_IWUSR) ? 0 : 1;
}

namespace {
std::function<void(const std::string&)> g_modeSeam;
}  // namespace

void SetModeChangeSeam(std::function<void(const std::string&)> beforeChange)
{
    g_modeSeam = std::move(beforeChange);
}

bool ChangeModeOfOwnFile(const std::string& path, const std::function<mode_t(mode_t)>& change)
{
    if (path.empty())
        return false;
    // Never by the name, which another account of a shared folder may swap for a link between
    // any look at it and the change: the file is opened once, without following a link, and
    // changed through that descriptor. A file the user may not read is held by an O_PATH
    // descriptor, whose /proc name leads to that very file, never to what its name holds now.
    const BelowWorkFolder at(path);
    int fd = at.Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = at.Open(O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Only a plain file of the user's own: another account's file is its owner's to change.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && g_modeSeam)
        g_modeSeam(path);
    if (ok) {
        const mode_t mode = change(st.st_mode & 07777);
        ok = readable ? calls::Fchmod(fd, mode) == 0 : calls::Chmod(DescriptorPath(fd).c_str(), mode) == 0;
    }
    ::close(fd);
    return ok;
}

bool SetReadOnly(const std::string& path)
{
    return ChangeModeOfOwnFile(path,
                               [](mode_t mode) -> mode_t { return mode & ~(S_IWUSR | S_IWGRP | S_IWOTH); });
}

bool SetWritable(const std::string& path)
{
    return ChangeModeOfOwnFile(path, [](mode_t mode) -> mode_t { return mode | S_IWUSR; });
}

bool RemoveFile(const std::string& path, int& error)
{
    error = 0;
    struct stat st {};
    const BelowWorkFolder at(path);
    if (path.empty() || !at.Stat(st, false)) {
        error = at.Ok() ? ENOENT : errno;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return false;
    }
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        error = EACCES;
        return false;
    }
    if (!at.Unlink()) {
        error = errno;
        return false;
    }
    return true;
}

namespace {
bool RemoveEntryAt(int folder, const char* name);

// Removes everything in the folder open as `fd` (closed here), never through a link.
bool EmptyFolder(int fd)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    bool ok = true;
    for (const std::string& name : names)
        ok = RemoveEntryAt(::dirfd(dir), name.c_str()) && ok;
    ::closedir(dir);
    return ok;
}

// Removes the entry `name` of `folder`: a folder with its content, anything else (a link
// included) as the entry itself.
bool RemoveEntryAt(int folder, const char* name)
{
    const int fd = calls::Openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const bool emptied = EmptyFolder(fd);
        return calls::Unlinkat(folder, name, AT_REMOVEDIR) == 0 && emptied;
    }
    // No folder (ENOTDIR), or a link (ELOOP): the entry itself goes.
    return calls::Unlinkat(folder, name, 0) == 0 || errno == ENOENT;
}
}  // namespace

bool RemoveFolderTree(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return false;
    const BelowWorkFolder at(path);
    return at.Ok() && RemoveEntryAt(at.Folder(), at.Name());
}

namespace {
// The scratch folders this process made, by path: their device and inode as made.
std::mutex g_scratchLock;
std::map<std::string, std::pair<dev_t, ino_t>> g_scratch;
}  // namespace

bool IsOwnScratchFolder(const std::string& folder)
{
    std::pair<dev_t, ino_t> made{};
    {
        std::lock_guard<std::mutex> guard(g_scratchLock);
        const auto it = g_scratch.find(folder);
        if (it == g_scratch.end())
            return false;
        made = it->second;
    }
    struct stat info {};
    return ::lstat(PathOnFileSystem(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_dev == made.first && info.st_ino == made.second && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::string CreatePrivateScratchFolder()
{
    std::error_code ec;
    const std::filesystem::path system = std::filesystem::temp_directory_path(ec);
    if (ec)
        return std::string();
    // mkdtemp makes the folder new, under a name of its own, open to the user alone (0700).
    std::string folder = (system / "velmorin-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return std::string();
    const std::string path = PathFromFileSystemOrTell(folder);
    struct stat info {};
    if (!path.empty() && ::lstat(folder.c_str(), &info) == 0) {
        std::lock_guard<std::mutex> guard(g_scratchLock);
        g_scratch[path] = {info.st_dev, info.st_ino};
    }
    return path;
}

bool CreateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    const BelowWorkFolder at(path);
    return at.Ok() && calls::Mkdirat(at.Folder(), at.Name(), 0777) == 0;
}

bool CreateFolders(const std::string& path)
{
    if (path.empty())
        return false;
    const BelowWorkFolder at(path, true);
    if (!at.Guarded()) {
        std::error_code ec;
        std::filesystem::create_directories(PathOnFileSystem(path), ec);
        return IsFolder(path);
    }
    if (!at.Ok())
        return false;
    calls::Mkdirat(at.Folder(), at.Name(), 0777);
    struct stat st {};
    return at.Stat(st, false) && S_ISDIR(st.st_mode);
}

namespace {
constexpr unsigned long kFuseMagic = 0x65735546;
constexpr useconds_t kBackAfterRemovalUs = 20000;

// What the file systems of folders refuse of what the program needs there (CanCreateFileIn), by folder.
std::mutex g_refusalsLock;
std::map<std::string, std::string> g_refusals;

void NoteRefusal(const std::string& folder, const std::string& text)
{
    std::lock_guard<std::mutex> guard(g_refusalsLock);
    if (text.empty())
        g_refusals.erase(folder);
    else
        g_refusals[folder] = text;
}

// The test files whose removal failed, by folder: a share may refuse the removal of a file just
// closed (smbnetfs while the close still travels) or keep it while it uploads (an rclone mount).
std::mutex g_testFilesLock;
std::map<std::string, std::set<std::string>> g_testFilesLeft;
std::map<std::string, std::time_t> g_testFoldersSwept;  // folder -> when its old test files were last swept

// Test files an earlier run left (one that ended in the middle, or a version that did not check
// the removal) go at the first test of a folder in the run: plain files of the test's names that
// hold no more than its one byte and stood for ten seconds, never one another program may be testing with
// right now.
void OldTestFilesRemove(const std::string& folder)
{
    // A test lives for milliseconds: a test file ten seconds old was left (by a program
    // that ended in the middle of a test, or a share that went away during one). Looked for every
    // ten seconds; one of another program's that is removed meanwhile costs that program nothing.
    const std::time_t now = std::time(nullptr);
    {
        std::lock_guard<std::mutex> guard(g_testFilesLock);
        const auto swept = g_testFoldersSwept.find(folder);
        if (swept != g_testFoldersSwept.end() && now - swept->second < 10)
            return;
        g_testFoldersSwept[folder] = now;
    }
    for (const DirEntry& entry : FindEntries(folder, "TestTestTest-??????.dat")) {
        const BelowWorkFolder at(folder + entry.name);
        struct stat st {};
        if (!entry.isFolder && at.Stat(st, false) && S_ISREG(st.st_mode) && st.st_size <= 1 &&
            now - st.st_mtime > 10)
            at.Unlink();
    }
}

// True for the errors of a network file system whose server or client went away during a call,
// which the server may have carried out.
bool MayHaveReachedTheServer(int fehler)
{
    switch (fehler) {
        case EIO:
        case ENOTCONN:
        case ECONNABORTED:
        case ECONNRESET:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case ENETDOWN:
        case ESTALE:
            return true;
        default:
            return false;
    }
}

// Removes the test file `name` made in `folder`: tried a few times within a quarter second (a
// share's client may still hold it just after it was closed), else left for the next test of the
// folder or the end of the program; one left there before goes too. On a FUSE mount (`fuse`) a
// removed test file may come back (rclone): it is looked for again a moment after its removal, and
// at the next test and the end of the program once more.
void TestFileRemove(const std::string& folder, const std::string& name, bool fuse)
{
    std::set<std::string> left;
    {
        std::lock_guard<std::mutex> guard(g_testFilesLock);
        left = std::exchange(g_testFilesLeft[folder], {});
    }
    left.insert(name);
    std::set<std::string> still;
    for (const std::string& file : left) {
        const BelowWorkFolder at(file);
        bool gone = false;
        for (int versuch = 0; versuch < 7 && !gone; ++versuch) {
            if (versuch > 0)
                ::usleep(static_cast<useconds_t>(2000 << versuch));
            gone = at.Unlink() || errno == ENOENT;
            // rclone's mount without its write cache stores a file when its close has long returned,
            // so that a file removed right after its close comes back a moment later.
            struct stat st {};
            if (gone && fuse && file == name) {
                ::usleep(kBackAfterRemovalUs);
                gone = !at.Stat(st, false);
            }
        }
        // On a FUSE mount it is looked for again at the next test and at the end of the program.
        if (!gone || (fuse && file == name))
            still.insert(file);
    }
    if (still.empty())
        return;
    std::lock_guard<std::mutex> guard(g_testFilesLock);
    g_testFilesLeft[folder].insert(still.begin(), still.end());
}
}  // namespace

void RemoveLeftTestFiles()
{
    std::map<std::string, std::set<std::string>> left;
    {
        std::lock_guard<std::mutex> guard(g_testFilesLock);
        left = std::exchange(g_testFilesLeft, {});
    }
    for (const auto& [folder, files] : left)
        for (const std::string& file : files)
            BelowWorkFolder(file).Unlink();
}

const char* const kReadWriteRefused =
    "The file system of this folder does not open a file for reading and writing at once (an rclone "
    "mount without --vfs-cache-mode writes, for one): the program cannot keep its files there. The "
    "README (several users or computers) says what the mount of a shared folder must offer.";

std::string FileSystemRefusal(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(g_refusalsLock);
    const auto found = g_refusals.find(WithSlash(folder));
    return found == g_refusals.end() ? std::string() : found->second;
}

bool CanCreateFileIn(const std::string& folder)
{
    if (folder.empty())
        return false;
    static const char kZeichen[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 zufall{std::random_device{}()};
    std::uniform_int_distribution<int> wahl(0, static_cast<int>(sizeof kZeichen) - 2);
    // A file without a name tells the same and leaves nothing behind, whatever removals do; a file
    // system without such files (a FUSE or network mount) takes a named one.
    std::string here = WithSlash(folder);
    here.pop_back();
    const int unnamed = BelowWorkFolder(here).Open(O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        ::close(unnamed);
        OldTestFilesRemove(WithSlash(folder));
        NoteRefusal(WithSlash(folder), std::string());
        return true;
    }
    for (int versuch = 0; versuch < 100; ++versuch) {
        std::string name = WithSlash(folder) + "TestTestTest-";
        for (int i = 0; i < 6; ++i)
            name += kZeichen[wahl(zufall)];
        name += ".dat";
        const BelowWorkFolder at(name);
        const int fd = at.Open(O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            struct statfs kind {};
            const bool fuse =
                ::fstatfs(fd, &kind) == 0 && static_cast<unsigned long>(kind.f_type) == kFuseMagic;
            // The program reads back what it writes and rewrites files in place: a file system that
            // reads nothing through a file open for writing, or opens no file that stands for
            // reading and writing (rclone's mount without its write cache), keeps nothing it needs,
            // though it lets a file be made.
            char byte = 'T';
            int refused = calls::Write(fd, &byte, 1) == 1 && ::pread(fd, &byte, 1, 0) != 1 ? errno : 0;
            ::close(fd);
            const int again = refused == 0 ? at.Open(O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1;
            if (refused == 0 && again < 0)
                refused = errno;
            if (again >= 0)
                ::close(again);
            TestFileRemove(WithSlash(folder), name, fuse);
            OldTestFilesRemove(WithSlash(folder));
            if (refused == EPERM) {
                NoteRefusal(WithSlash(folder), kReadWriteRefused);
                errno = EPERM;
                return false;
            }
            NoteRefusal(WithSlash(folder), std::string());
            return true;
        }
        const int fehler = errno;
        if (MayHaveReachedTheServer(fehler)) {
            // A share that went away in the middle of the call may have made the file all the
            // same: it goes at the next test of the folder, or at the end of the program.
            std::lock_guard<std::mutex> guard(g_testFilesLock);
            g_testFilesLeft[WithSlash(folder)].insert(name);
        }
        errno = fehler;
        if (fehler != EEXIST)
            return false;
    }
    return false;
}

std::string CurrentFolder()
{
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    return ec ? std::string() : WithSlash(PathFromFileSystemOrTell(here.string()));
}

std::string DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return {};
    return WithSlash(PathFromQt(documents));
}

std::string LoadedModulePath(const std::string& fileName)
{
    std::vector<std::string> wanted{UpperText(fileName)};
    const std::string upper = wanted.front();
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DLL") == 0) {
        const std::string stem = upper.substr(0, upper.size() - 4);
        wanted.push_back(stem + ".SO");
        wanted.push_back("LIB" + stem + ".SO");
    }
    struct Search {
        const std::vector<std::string>* wanted;
        std::string found;
    } search{&wanted, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            std::string path;
            if (!info->dlpi_name || !*info->dlpi_name)
                path = ProgramPath();  // the program itself
            else if (!PathFromFileSystem(info->dlpi_name, path))
                return 0;  // a name 1252 cannot hold is none the program asks for
            const std::string name = UpperText(path.substr(path.rfind('/') + 1));
            if (std::find(s->wanted->begin(), s->wanted->end(), name) == s->wanted->end())
                return 0;
            s->found = path;
            return 1;
        },
        &search);
    return search.found;
}

std::string ModulePathOf(const void* address)
{
    struct Search {
        std::uintptr_t address;
        std::string path;
    } search{reinterpret_cast<std::uintptr_t>(address), {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && s->address >= start &&
                    s->address < start + segment.p_memsz) {
                    s->path = PathFromFileSystemOrTell(info->dlpi_name ? info->dlpi_name : "");
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.path.empty() ? ProgramPath() : search.path;  // "" names the program
}

}  // namespace platform
