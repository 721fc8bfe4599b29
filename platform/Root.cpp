/*
 * Derives the system's base folders afresh on each call from environment variables and the running
 * executable's link, so a changed variable shows at once; the only state kept is the program
 * folder override.
 */
#include "platform/Root.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/WorkFolders.h"

namespace platform {
namespace {
std::string WithSlash(std::string path)
{
    // The empty test comes first because back() needs a character; an empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// The variable's value as a path of the program (1252); `fallback` when it is unset, empty or
// names a path 1252 cannot hold (told).
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    const std::string path = PathFromFileSystemOrTell(value);
    return path.empty() ? fallback : path;
}

std::optional<std::string>& FolderOverride()
{
    static std::optional<std::string> folder;
    return folder;
}
}  // namespace

void SetProgramFolderOverride(std::optional<std::string> folder)
{
    // An empty string still counts as an override and gives "/"; only nullopt ends it.
    FolderOverride() = folder ? std::optional<std::string>(WithSlash(*folder)) : std::nullopt;
}

std::string DriveRoot()
{
    // HOME is looked up even when VELMORIN_ROOT is set, being an argument.
    return WithSlash(EnvOr("VELMORIN_ROOT", EnvOr("HOME", "/")));
}

std::string ProgramPath()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : PathFromFileSystemOrTell(exe.string());
}

std::string ProgramFolder()
{
    if (FolderOverride())
        return *FolderOverride();
    const std::string exe = ProgramPath();
    // Empty when the link is unreadable or its target does not fit 1252; the working folder then
    // stands in.
    if (exe.empty())
        return WithSlash(PathFromFileSystemOrTell(std::filesystem::current_path().string()));
    // "/opt/app/run" gives "/opt/app/"; "/run" leaves an empty text, hence "/".
    return WithSlash(exe.substr(0, exe.rfind('/')));
}

std::string ConfigFolder()
{
    const std::string home = EnvOr("HOME", "/");
    return WithSlash(EnvOr("XDG_CONFIG_HOME", WithSlash(home) + ".config")) + "Velmorin/";
}

}  // namespace platform
