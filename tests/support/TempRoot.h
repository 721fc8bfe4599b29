#pragma once
// The private folder a test or fuzz program runs in: a fresh "<temp>/<prefix>-XXXXXX" holding
// root/, home/, config/ and runtime/ (plus any further sub-folders asked for), with VELMORIN_ROOT,
// HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR pointed into it, so nothing of the user's is touched.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace testenv {

// The folder made, or "" when none could be made.
inline std::string MakeTempRoot(const char* prefix, std::initializer_list<const char*> further = {})
{
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(folder.data()))
        return std::string();
    for (const char* sub : {"root", "home", "config", "runtime"})
        fs::create_directories(fs::path(folder) / sub);
    // The user's private runtime folder, where the program's local sockets go.
    fs::permissions(fs::path(folder) / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    for (const char* sub : further)
        fs::create_directories(fs::path(folder) / sub);
    setenv("VELMORIN_ROOT", (fs::path(folder) / "root").c_str(), 1);
    setenv("HOME", (fs::path(folder) / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(folder) / "config").c_str(), 1);
    // A runtime folder handed down (by a test that starts this program) is kept.
    setenv("XDG_RUNTIME_DIR", (fs::path(folder) / "runtime").c_str(), 0);
    // The user's data folder is then "~/.local/share" of that home.
    unsetenv("XDG_DATA_HOME");
    return folder;
}

}  // namespace testenv
