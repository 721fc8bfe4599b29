#include "platform/StaleFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/FileClaim.h"
#include "platform/FileSystem.h"
#include "platform/RenewalWatch.h"
#include "platform/WorkFolders.h"

namespace platform {

namespace {

// Removes each plain file of `folder` whose name `leftover` accepts and that `stale` finds stale,
// claimed while it is removed: a writer that still lives keeps it. A share that refuses to remove
// a file held open (smbnetfs) gets the removal without the claim.
std::vector<std::string> RemoveEach(
    const std::string& folder, const std::function<bool(const std::string& name)>& leftover,
    const std::function<bool(const std::string& path, const struct stat& info)>& stale,
    const std::function<void(const std::string& path)>& removedOne)
{
    std::vector<std::string> removed;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (const DirEntry& entry : FindEntries(folder, "*")) {
        const std::string& name = entry.name;
        if (entry.isFolder || !leftover(name))
            continue;
        const std::string path = base + name;
        const BelowWorkFolder at(path);
        struct stat info {};
        if (!at.Stat(info, false) || !S_ISREG(info.st_mode) || !stale(path, info))
            continue;
        FileClaim claim;
        if (!claim.Take(path))
            continue;
        if (claim.Change(path, [&](std::string&) { return at.Unlink(); })) {
            if (removedOne)
                removedOne(path);
            removed.push_back(name);
        }
    }
    return removed;
}

}  // namespace

std::vector<std::string> RemoveStaleFiles(const std::string& folder,
                                          const std::function<bool(const std::string& name)>& leftover,
                                          int minAgeSeconds)
{
    // The files' write times are the system's: compared with the real clock, not a test clock.
    const std::time_t now = std::time(nullptr);
    return RemoveEach(
        folder, leftover,
        [&](const std::string&, const struct stat& info) { return now - info.st_mtime >= minAgeSeconds; },
        nullptr);
}

std::vector<std::string> RemoveUnrenewedFiles(const std::string& folder,
                                              const std::function<bool(const std::string& name)>& leftover,
                                              int64_t limitSeconds)
{
    return RemoveEach(
        folder, leftover,
        [&](const std::string& path, const struct stat&) {
            return FileClaimed(path) != 1 && WatchRenewal(path, limitSeconds) == Renewal::Stale;
        },
        [](const std::string& path) { ForgetRenewal(path); });
}

}  // namespace platform
