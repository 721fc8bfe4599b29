/*
 * Examines the file first and then the folder that holds it, and stops at the first check that
 * fails, which sets both the text and the kind; on success the text stays as the caller passed it.
 */
#include "platform/TrustedProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/WorkFolders.h"

namespace platform {

bool ProgramTrusted(const std::string& path, std::string& reason)
{
    TrustRefusal refusal = TrustRefusal::None;
    return ProgramTrusted(path, reason, refusal);
}

bool ProgramTrusted(const std::string& path, std::string& reason, TrustRefusal& refusal)
{
    refusal = TrustRefusal::None;
    struct stat info {};
    // lstat does not follow a link at the name itself, so a symbolic link is refused as NotAFile.
    if (::lstat(PathOnFileSystem(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        refusal = TrustRefusal::NotAFile;
        return false;
    }
    if (info.st_uid != ::getuid() && info.st_uid != 0) {
        reason = "owned by another user";
        refusal = TrustRefusal::OtherOwner;
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        reason = "writable by other users";
        refusal = TrustRefusal::OthersMayWrite;
        return false;
    }
    // A bare name is judged by the current folder, "/x" by "/".
    const std::size_t strich = path.rfind('/');
    const std::string ordner = strich == std::string::npos ? "." : strich == 0 ? "/" : path.substr(0, strich);
    struct stat folder {};
    if (::stat(PathOnFileSystem(ordner).c_str(), &folder) != 0 || (folder.st_mode & (S_IWGRP | S_IWOTH))) {
        reason = "in a folder other users can write to";
        refusal = TrustRefusal::FolderOthersMayWrite;
        return false;
    }
    return true;
}

}  // namespace platform
