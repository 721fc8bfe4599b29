#include "platform/StaleFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/FileClaim.h"
#include "platform/FileSystem.h"
#include "platform/RenewalWatch.h"
#include "platform/WorkFolders.h"

namespace platform {

std::vector<std::string> RemoveStaleFiles(const std::string& folder,
                                          const std::function<bool(const std::string& name)>& leftover,
                                          int minAgeSeconds)
{
    std::vector<std::string> removed;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    // The files' write times are the system's: compared with the real clock, not a test clock.
    const std::time_t now = std::time(nullptr);
    for (const DirEntry& entry : FindEntries(folder, "*")) {
        const std::string& name = entry.name;
        if (entry.isFolder || !leftover(name))
            continue;
        const std::string path = base + name;
        const BelowWorkFolder at(path);
        struct stat info {};
        if (!at.Stat(info, false) || !S_ISREG(info.st_mode) || now - info.st_mtime < minAgeSeconds)
            continue;
        // Claimed while it is removed: a writer that still lives keeps it. A share that refuses to
        // remove a file held open (smbnetfs) gets the removal without the claim.
        FileClaim claim;
        if (!claim.Take(path))
            continue;
        if (claim.Change(path, [&](std::string&) { return at.Unlink(); }))
            removed.push_back(name);
    }
    return removed;
}

std::vector<std::string> RemoveUnrenewedFiles(const std::string& folder,
                                              const std::function<bool(const std::string& name)>& leftover,
                                              int64_t limitSeconds)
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
        if (!at.Stat(info, false) || !S_ISREG(info.st_mode) || FileClaimed(path) == 1 ||
            WatchRenewal(path, limitSeconds) != Renewal::Stale)
            continue;
        // Claimed while it is removed, as above.
        FileClaim claim;
        if (!claim.Take(path))
            continue;
        if (claim.Change(path, [&](std::string&) { return at.Unlink(); })) {
            ForgetRenewal(path);
            removed.push_back(name);
        }
    }
    return removed;
}

}  // namespace platform
