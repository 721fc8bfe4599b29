#include "platform/WorkFolders.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "platform/FileFaults.h"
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

// Read by every thread that reaches a file; set by tests only.
std::atomic<bool> g_componentWalk{false};
// The kernel (or what runs the program, valgrind for one) answered openat2 with ENOSYS: it lacks
// the call for good, and every later lookup takes the walk at once.
std::atomic<bool> g_ohneOpenat2{false};

// One step down to the folder `name` in `from`, never through a link; `create` makes a missing
// one. The new descriptor, -1 with errno set.
int StepDown(int from, const std::string& name, bool create)
{
    if (name == "..") {
        errno = EXDEV;
        return -1;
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
        if (errno == ENOTDIR) {
            struct stat info {};
            if (::fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
                errno = ELOOP;
            else
                errno = ENOTDIR;
            return -1;
        }
        if (errno != ENOENT || !create)
            return -1;
        if (calls::Mkdirat(from, name.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
    }
    return -1;
}

// The folder `relative` below the open folder `anchor`, reached without a link at any component.
int OpenBeneath(int anchor, const std::vector<std::string>& parts, std::size_t count, bool create)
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
        const long fd = calls::Openat2(anchor, relative.c_str(), &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG && errno != EINVAL))
            return static_cast<int>(fd);
        if (errno == ENOSYS)
            g_ohneOpenat2 = true;
    }
    int fd = ::fcntl(anchor, F_DUPFD_CLOEXEC, 0);
    for (std::size_t i = 0; fd >= 0 && i < count; ++i) {
        const int next = StepDown(fd, parts[i], create);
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
}

BelowWorkFolder::BelowWorkFolder(const std::string& path, bool createFolders) : path_(path)
{
    std::string anchor, rest;
    if (!FindAnchor(path, anchor, rest)) {
        name_ = path;
        ok_ = true;
        return;
    }
    guarded_ = true;
    const std::vector<std::string> parts = Components(rest);
    if (parts.empty() || parts.back() == "..") {
        errno = EXDEV;
        return;
    }
    name_ = parts.back();
    // The configured folder itself: a link in its own path is the admin's and is followed.
    int top = calls::Open(anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0 && errno == ENOENT && createFolders && calls::Mkdir(anchor.c_str(), 0777) == 0)
        top = calls::Open(anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        return;
    const int fd = OpenBeneath(top, parts, parts.size() - 1, createFolders);
    const int fehler = errno;
    ::close(top);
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
    int fd;
    do {
        fd = calls::Openat(folder_, name_.c_str(), flags | (guarded_ ? O_NOFOLLOW : 0), mode);
    } while (fd < 0 && errno == EINTR);
    // A link at the name itself fails with ELOOP; the caller takes it away or tells of it, as
    // it does in any folder (a link at a folder on the way was told when it was found).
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
