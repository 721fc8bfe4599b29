/*
 * Condenses one stat of a path into a comparable value; a failed lookup leaves the default mark,
 * so two missing files compare equal.
 */
#include "platform/FileMark.h"

#include <sys/stat.h>

#include "platform/FileSystem.h"
#include "platform/WorkFolders.h"

namespace platform {

FileMark MarkOf(const std::string& path)
{
    FileMark mark;
    struct stat info {};
    if (path.empty() || !BelowWorkFolder(PathOnDisk(path)).Stat(info, true))
        return mark;
    mark.exists = true;
    mark.device = static_cast<uint64_t>(info.st_dev);
    mark.inode = static_cast<uint64_t>(info.st_ino);
    mark.size = static_cast<int64_t>(info.st_size);
    // 5 s and 20 ns give 5000000020.
    mark.writeNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return mark;
}

}  // namespace platform
