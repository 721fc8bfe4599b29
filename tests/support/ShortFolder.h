#pragma once
// Folders that go into the options record: its folder fields are short (the backup folder holds
// 49 characters, the special folder 39), so a test or benchmark must not name a folder under a
// temporary folder of any length there.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testenv {

// The longest folder path (with its trailing '/') that fits every folder field of the options.
inline constexpr std::size_t kOptionsFolderLength = 39;

// A new, empty folder "<base>/<prefix>-XXXXXX" whose path with a trailing '/' and `room` more
// characters fits the options' folder fields: under `preferred` when that is short enough, else
// under /tmp. The path without a trailing '/', or "" when none could be made; the caller removes
// the folder.
inline std::string MakeShortFolder(const std::string& preferred, const char* prefix, std::size_t room)
{
    namespace fs = std::filesystem;
    for (const std::string& base : {preferred, std::string("/tmp")}) {
        std::string folder = (fs::path(base) / (std::string(prefix) + "-XXXXXX")).string();
        if (folder.size() + 1 + room > kOptionsFolderLength)
            continue;
        if (mkdtemp(folder.data()))
            return folder;
    }
    return std::string();
}

}  // namespace testenv
