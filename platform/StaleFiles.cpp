#include "platform/StaleFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/FileClaim.h"

namespace platform {

std::vector<std::string> RemoveStaleFiles(const std::string& folder,
                                          const std::function<bool(const std::string& name)>& leftover,
                                          int minAgeSeconds)
{
    std::vector<std::string> removed;
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(folder), error);
    if (error)
        return removed;
    // The files' write times are the system's: compared with the real clock, not a test clock.
    const std::time_t now = std::time(nullptr);
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        if (!leftover(name))
            continue;
        const std::string path = it->path().string();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            now - info.st_mtime < minAgeSeconds)
            continue;
        // Claimed while it is removed: a writer that still lives keeps it.
        FileClaim claim;
        if (!claim.Take(path))
            continue;
        if (::unlink(path.c_str()) == 0)
            removed.push_back(name);
    }
    return removed;
}

}  // namespace platform
