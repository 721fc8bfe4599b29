#include "platform/WorkFolders.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/Root.h"

namespace platform {
namespace {
// The root's folders that are work folders of every installation.
const char* const kRootFolders[] = {"Velmorin", "VelmorinExchange"};

struct Registry {
    std::mutex lock;
    std::set<std::string> folders;
    std::set<std::string> told;
};
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The path with runs of '/' made one and without a trailing '/' (the root "/" stays).
std::string Normal(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::vector<std::string> Components(const std::string& rest)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t end = rest.find('/', start);
        const std::string part =
            rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// The work folder that `path` lies below (the longest that holds it) and the rest below it;
// false when it lies below none.
bool FindAnchor(const std::string& path, std::string& anchor, std::string& rest)
{
    const std::string normal = Normal(path);
    if (normal.empty() || normal.front() != '/')
        return false;
    anchor.clear();
    const auto consider = [&](const std::string& folder, const char* first) {
        const std::string base = folder == "/" ? std::string() : folder;
        if (normal.size() <= base.size() + 1 || normal.compare(0, base.size(), base) != 0 ||
            normal[base.size()] != '/')
            return;
        const std::string below = normal.substr(base.size() + 1);
        if (first) {
            const std::string head = below.substr(0, below.find('/'));
            if (head != first)
                return;
        }
        if (anchor.empty() || folder.size() > anchor.size()) {
            anchor = folder;
            rest = below;
        }
    };
    const std::string root = Normal(DriveRoot());
    for (const char* first : kRootFolders)
        consider(root, first);
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (const std::string& folder : registry.folders)
        consider(folder, nullptr);
    return !anchor.empty();
}

std::atomic<RefusalTeller> g_teller{nullptr};

// Read by every thread that reaches a file; set by tests only.
std::atomic<bool> g_componentWalk{false};
std::atomic<bool> g_ownLinksStrange{false};
// The kernel (or what runs the program: valgrind, a sandbox) refused openat2 for good (ENOSYS,
// EPERM, EOPNOTSUPP, E2BIG, EINVAL): every later lookup takes the walk at once.
std::atomic<bool> g_ohneOpenat2{false};

// How many links one lookup follows at most, as the kernel does.
constexpr int kMaxLinks = 40;

// A link owned by the user or by root is the clinic's own and is followed, as the kernel's rule
// for links in shared folders has it; another account's link is refused.
bool OwnersLink(const struct stat& link)
{
    if (g_ownLinksStrange)
        return false;
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

// What the name `name` in `from` is: not a link (or not there), a link of the user's own or
// root's (`text` holds where it points, read from that very link whose owner was checked), or a
// link of another account.
enum class LinkKind { None, Own, Strange };
LinkKind ReadLink(int from, const std::string& name, std::string& text)
{
    const int fd = calls::Openat(from, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return LinkKind::None;
    struct stat info {};
    LinkKind kind = LinkKind::None;
    if (::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode)) {
        kind = LinkKind::Strange;
        if (OwnersLink(info)) {
            char buffer[4096];
            const ssize_t n = ::readlinkat(fd, "", buffer, sizeof buffer);
            if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
                text.assign(buffer, static_cast<std::size_t>(n));
                kind = LinkKind::Own;
            }
        }
    }
    ::close(fd);
    return kind;
}

int WalkTo(int from, const std::string& text, bool create, int& links);

// One step down to the folder `name` in `from`: a link there is followed only when it is the
// user's own or root's (`links` counts down the links followed); `create` makes a missing one.
// Below a work folder (`beneath`) ".." never leads out. The new descriptor, -1 with errno set.
int StepDown(int from, const std::string& name, bool create, int& links, bool beneath)
{
    if (name == "..") {
        if (beneath) {
            errno = EXDEV;
            return -1;
        }
        return calls::Openat(from, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    for (int runde = 0; runde < 2; ++runde) {
        const int fd = calls::Openat(from, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info {};
            if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
                return fd;
            ::close(fd);
            errno = ELOOP;
            return -1;
        }
        if (errno == ENOTDIR || errno == ELOOP) {
            std::string text;
            switch (ReadLink(from, name, text)) {
                case LinkKind::None:
                    errno = ENOTDIR;
                    return -1;
                case LinkKind::Strange:
                    errno = ELOOP;
                    return -1;
                case LinkKind::Own:
                    if (--links < 0) {
                        errno = ELOOP;
                        return -1;
                    }
                    return WalkTo(from, text, create, links);
            }
        }
        if (errno != ENOENT || !create)
            return -1;
        if (calls::Mkdirat(from, name.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
    }
    return -1;
}

// The folder a link's text `text` names, from the folder `from` that holds the link, reached by
// the same rule at every component.
int WalkTo(int from, const std::string& text, bool create, int& links)
{
    int fd = text.front() == '/' ? calls::Open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                 : ::fcntl(from, F_DUPFD_CLOEXEC, 0);
    for (const std::string& part : Components(text)) {
        if (fd < 0)
            break;
        const int next = StepDown(fd, part, create, links, false);
        const int fehler = errno;
        ::close(fd);
        errno = fehler;
        fd = next;
    }
    return fd;
}

// The folder `relative` below the open folder `anchor`, reached without another account's link
// at any component.
int OpenBeneath(int anchor, const std::vector<std::string>& parts, std::size_t count, bool create, int& links)
{
    if (!create && !g_componentWalk && !g_ohneOpenat2) {
        std::string relative;
        for (std::size_t i = 0; i < count; ++i)
            relative += (i ? "/" : "") + parts[i];
        if (relative.empty())
            relative = ".";
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const int simulated = SimulatedFileSystem().openat2;
        if (simulated)
            errno = simulated;
        const long fd = simulated ? -1 : calls::Openat2(anchor, relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // A link found (ELOOP) is judged by its owner in the walk; any other answer is taken
        // again by the walk, which tells what really stands there. A kernel or sandbox that
        // refuses the call is not asked again.
        if (errno == ENOENT || errno == ENOTDIR)
            return -1;
        if (errno == ENOSYS || errno == EPERM || errno == EOPNOTSUPP || errno == E2BIG || errno == EINVAL)
            g_ohneOpenat2 = true;
    }
    int fd = ::fcntl(anchor, F_DUPFD_CLOEXEC, 0);
    for (std::size_t i = 0; fd >= 0 && i < count; ++i) {
        const int next = StepDown(fd, parts[i], create, links, true);
        const int fehler = errno;
        ::close(fd);
        errno = fehler;
        fd = next;
    }
    return fd;
}
}  // namespace

void AddWorkFolder(const std::string& folder)
{
    // A relative name names no folder for good; the file system's root is no shared folder.
    const std::string normal = Normal(folder);
    if (normal.empty() || normal.front() != '/' || normal == "/")
        return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.folders.insert(normal);
}

void ForgetWorkFolders()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.folders.clear();
    registry.told.clear();
    g_componentWalk = false;
    g_ohneOpenat2 = false;
}

void TakeOwnLinksAsStrangers(bool strange)
{
    g_ownLinksStrange = strange;
}

bool OwnLinksTakenAsStrangers()
{
    return g_ownLinksStrange;
}

void UseComponentWalk(bool walk)
{
    g_componentWalk = walk;
}

void TellLinkRefused(const std::string& path)
{
    Registry& registry = TheRegistry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        if (!registry.told.insert(path).second)
            return;
    }
    qWarning(
        "Refused %s: a link stands at it or at a folder on its way, which another account may have put there",
        path.c_str());
    if (const RefusalTeller teller = g_teller)
        teller(Refusal::Link, path);
}

void TellNotAFile(const std::string& path)
{
    Registry& registry = TheRegistry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        if (!registry.told.insert(path).second)
            return;
    }
    qWarning(
        "Refused %s: no plain file stands there but a named pipe, a device or a socket, which another "
        "account may have put there; the program does not open it",
        path.c_str());
    if (const RefusalTeller teller = g_teller)
        teller(Refusal::NotAFile, path);
}

void SetRefusalTeller(RefusalTeller teller)
{
    g_teller = teller;
}

std::string PathOnFileSystem(const std::string& text)
{
    return Cp1252ToUtf8(text);
}

bool PathFromFileSystem(const std::string& bytes, std::string& path)
{
    return Utf8ToCp1252(bytes, path);
}

std::string PathFromFileSystemOrTell(const std::string& bytes)
{
    std::string path;
    if (PathFromFileSystem(bytes, path))
        return path;
    TellNameRefused(bytes);
    return std::string();
}

void TellNameRefused(const std::string& bytes)
{
    Registry& registry = TheRegistry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        if (!registry.told.insert(bytes).second)
            return;
    }
    qWarning("Refused %s: code page 1252 cannot hold this name; rename it to work with it", bytes.c_str());
    if (const RefusalTeller teller = g_teller) {
        // Told as near as 1252 comes: a character it lacks shows as '?'.
        std::string text;
        for (const QChar c : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())))
            text += UnicodeToCp1252(c.unicode());
        teller(Refusal::Name, text);
    }
}

BelowWorkFolder::BelowWorkFolder(const std::string& path, bool createFolders) : path_(path), named_(path)
{
    std::string anchor, rest;
    if (!FindAnchor(path, anchor, rest)) {
        name_ = PathOnFileSystem(path);
        ok_ = true;
        return;
    }
    guarded_ = true;
    std::vector<std::string> parts = Components(rest);
    if (parts.empty() || parts.back() == "..") {
        errno = EXDEV;
        return;
    }
    for (std::string& part : parts)
        part = PathOnFileSystem(part);
    name_ = parts.back();
    // The configured folder itself: a link in its own path is the admin's and is followed.
    const std::string top_name = PathOnFileSystem(anchor);
    int top = calls::Open(top_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0 && errno == ENOENT && createFolders && calls::Mkdir(top_name.c_str(), 0777) == 0)
        top = calls::Open(top_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        return;
    int links = kMaxLinks;
    int fd = OpenBeneath(top, parts, parts.size() - 1, createFolders, links);
    int fehler = errno;
    ::close(top);
    // A link of the user's own or root's at the last name stands for what it points at: the
    // name is then the last one of its text, in the folder that text leads to.
    std::string text;
    struct stat info {};
    while (fd >= 0 && ::fstatat(fd, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(info.st_mode) && ReadLink(fd, name_, text) == LinkKind::Own && --links >= 0) {
        const std::size_t slash = text.rfind('/');
        std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
        std::string way = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
        if (last.empty() || last == "." || last == "..") {
            way = text;
            last = ".";
        }
        // The link's text is the file system's; the program names the place in 1252.
        std::string program_text;
        if (!PathFromFileSystem(text, program_text)) {
            TellNameRefused(text);
            ::close(fd);
            fd = -1;
            fehler = EILSEQ;
            break;
        }
        const int next =
            way.empty() ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : WalkTo(fd, way, createFolders, links);
        fehler = errno;
        ::close(fd);
        fd = next;
        name_ = last;
        named_ = text.front() == '/' ? program_text : named_.substr(0, named_.rfind('/') + 1) + program_text;
    }
    if (fd < 0) {
        // Told once for the folder, however many names below it are asked for.
        if (fehler == ELOOP || fehler == EXDEV)
            TellLinkRefused(Normal(path_).substr(0, Normal(path_).rfind('/')));
        errno = fehler;
        return;
    }
    folder_ = fd;
    owned_ = true;
    ok_ = true;
}

BelowWorkFolder::~BelowWorkFolder()
{
    if (owned_)
        ::close(folder_);
}

int BelowWorkFolder::Open(int flags, mode_t mode) const
{
    if (!ok_)
        return -1;
    // O_TMPFILE holds O_DIRECTORY: it makes a file of its own.
    const bool fileOnly = guarded_ && (flags & (O_PATH | O_DIRECTORY)) == 0;
    int fd;
    do {
        fd =
            calls::Openat(folder_, name_.c_str(),
                          flags | (guarded_ ? O_NOFOLLOW : 0) | (fileOnly ? O_NONBLOCK | O_NOCTTY : 0), mode);
    } while (fd < 0 && errno == EINTR);
    // A link at the name itself fails with ELOOP; the caller takes it away or tells of it, as
    // it does in any folder (a link at a folder on the way was told when it was found).
    if (!fileOnly)
        return fd;
    struct stat info {};
    if (fd < 0) {
        // A socket, or a named pipe opened for writing that nobody reads.
        const int fehler = errno;
        if (fehler == ENXIO && ::fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            TellNotAFile(path_);
        errno = fehler;
        return -1;
    }
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))) {
        const int fehler = stated ? ENXIO : errno;
        ::close(fd);
        if (stated)
            TellNotAFile(path_);
        errno = fehler;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
            const int fehler = errno;
            ::close(fd);
            errno = fehler;
            return -1;
        }
    }
    return fd;
}

int ReopenDescriptor(int descriptor, int flags)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        errno = ENXIO;
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    int fd;
    do {
        fd = calls::Open(self.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool BelowWorkFolder::Stat(struct stat& info, bool follow) const
{
    if (!ok_)
        return false;
    return ::fstatat(folder_, name_.c_str(), &info, guarded_ || !follow ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

bool BelowWorkFolder::Unlink() const
{
    return ok_ && calls::Unlinkat(folder_, name_.c_str(), 0) == 0;
}

}  // namespace platform
