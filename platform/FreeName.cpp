#include "platform/FreeName.h"

#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"

namespace platform {

namespace {
namespace fs = std::filesystem;

constexpr int kMaxNameTries = 10000;
}  // namespace

std::string NameWithNumber(const std::string& name, int n)
{
    const std::size_t separator = name.find_last_of('/');
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot <= start)
        dot = name.size();
    return name.substr(0, dot) + "_" + std::to_string(n) + name.substr(dot);
}

bool MoveToFreeName(const std::string& source, const std::string& target, std::string& given)
{
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string candidate = n == 1 ? target : NameWithNumber(target, n);
        std::error_code error;
        // A hard link takes the name only when it is free, in one step, so two writers cannot
        // take the same name.
        fs::create_hard_link(source, candidate, error);
        if (!error) {
            fs::remove(source, error);
            given = candidate;
            return true;
        }
        if (error == std::errc::file_exists)
            continue;
        // A file system without hard links: look at the name, then rename.
        if (Exists(candidate))
            continue;
        fs::rename(source, candidate, error);
        if (error)
            return false;
        given = candidate;
        return true;
    }
    return false;
}

}  // namespace platform
