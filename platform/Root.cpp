#include "platform/Root.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {
std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::optional<std::string>& FolderOverride()
{
    static std::optional<std::string> folder;
    return folder;
}
}  // namespace

void SetProgramFolderOverride(std::optional<std::string> folder)
{
    FolderOverride() = folder ? std::optional<std::string>(WithSlash(*folder)) : std::nullopt;
}

std::string DriveRoot()
{
    return WithSlash(EnvOr("VELMORIN_ROOT", EnvOr("HOME", "/")));
}

std::string ProgramPath()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string ProgramFolder()
{
    if (FolderOverride())
        return *FolderOverride();
    const std::string exe = ProgramPath();
    if (exe.empty())
        return WithSlash(std::filesystem::current_path().string());
    return WithSlash(std::filesystem::path(exe).parent_path().string());
}

std::string ConfigFolder()
{
    const std::string home = EnvOr("HOME", "/");
    return WithSlash(EnvOr("XDG_CONFIG_HOME", WithSlash(home) + ".config")) + "Velmorin/";
}

}  // namespace platform
