#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/QtPath.h"
#include "platform/Root.h"

namespace platform {
namespace {
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperText(std::string text)
{
    for (char& c : text)
        c = Upper(c);
    return text;
}

std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Plain glob match: '*' any run, '?' exactly one character; letter case ignored.
bool GlobMatch(const std::string& pattern, const std::string& name)
{
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool StatFolder(const std::string& path, bool& isFolder)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        isFolder = S_ISDIR(st.st_mode);
        return true;
    }
    // A link that points nowhere is still an entry (and not a folder).
    if (::lstat(path.c_str(), &st) == 0) {
        isFolder = false;
        return true;
    }
    return false;
}
}  // namespace

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    if (GlobMatch(pattern, name))
        return true;
    // As on Windows, a trailing ".*" also matches a name without any extension ("*.*" is every name).
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return GlobMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::vector<DirEntry> FindEntries(const std::string& folder, const std::string& pattern)
{
    std::vector<DirEntry> found;
    if (pattern.empty())
        return found;
    const std::string base = WithSlash(folder);
    const bool wildcard = HasWildcard(pattern);
    if (!wildcard) {
        bool isFolder = false;
        if (StatFolder(base + pattern, isFolder)) {
            found.push_back({pattern, isFolder});
            return found;
        }
    }
    DIR* dir = ::opendir(base.empty() ? "." : base.c_str());
    if (!dir)
        return found;
    const std::string upperPattern = UpperText(pattern);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (wildcard ? !WildcardMatch(pattern, name) : UpperText(name) != upperPattern)
            continue;
        bool isFolder = false;
        if (StatFolder(base + name, isFolder))
            found.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) {
        const std::string ua = UpperText(a.name), ub = UpperText(b.name);
        return ua != ub ? ua < ub : a.name < b.name;
    });
    return found;
}

std::string PathOnDisk(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    const std::size_t cut = path.rfind('/');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = path.substr(folder.size());
    if (name.empty() || HasWildcard(name))
        return path;
    for (const DirEntry& entry : FindEntries(folder, name))
        if (!entry.isFolder)
            return folder + entry.name;
    return path;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int ReadOnlyState(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return -1;
    return (st.st_mode & S_IWUSR) ? 0 : 1;
}

namespace {
// Changes the permissions of the file `path` by `change`, never through a link (a link at the
// name is refused): the folder may be shared with other accounts.
bool ChangeMode(const std::string& path, mode_t (*change)(mode_t))
{
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A file the user may not read: by its name, once it is seen to be no link.
        struct stat st {};
        if (errno != EACCES || ::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
            return false;
        return ::chmod(path.c_str(), change(st.st_mode & 07777)) == 0;
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && ::fchmod(fd, change(st.st_mode & 07777)) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

bool SetReadOnly(const std::string& path)
{
    return ChangeMode(path, [](mode_t mode) -> mode_t { return mode & ~(S_IWUSR | S_IWGRP | S_IWOTH); });
}

bool SetWritable(const std::string& path)
{
    return ChangeMode(path, [](mode_t mode) -> mode_t { return mode | S_IWUSR; });
}

bool RemoveFile(const std::string& path, int& error)
{
    error = 0;
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        error = ENOENT;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return false;
    }
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        error = EACCES;
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool CreateFolder(const std::string& path)
{
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool CreateFolders(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return IsFolder(path);
}

bool CanCreateFileIn(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string name = WithSlash(folder) + "TestTestTest-XXXXXX.dat";
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

std::string CurrentFolder()
{
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    return ec ? std::string() : WithSlash(here.string());
}

std::string DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return {};
    return WithSlash(PathFromQt(documents));
}

std::string LoadedModulePath(const std::string& fileName)
{
    std::vector<std::string> wanted{UpperText(fileName)};
    const std::string upper = wanted.front();
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DLL") == 0) {
        const std::string stem = upper.substr(0, upper.size() - 4);
        wanted.push_back(stem + ".SO");
        wanted.push_back("LIB" + stem + ".SO");
    }
    struct Search {
        const std::vector<std::string>* wanted;
        std::string found;
    } search{&wanted, {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.empty())
                path = ProgramPath();  // the program itself
            const std::string name = UpperText(path.substr(path.rfind('/') + 1));
            if (std::find(s->wanted->begin(), s->wanted->end(), name) == s->wanted->end())
                return 0;
            s->found = path;
            return 1;
        },
        &search);
    return search.found;
}

std::string ModulePathOf(const void* address)
{
    struct Search {
        std::uintptr_t address;
        std::string path;
    } search{reinterpret_cast<std::uintptr_t>(address), {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && s->address >= start &&
                    s->address < start + segment.p_memsz) {
                    s->path = info->dlpi_name ? info->dlpi_name : "";
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.path.empty() ? ProgramPath() : search.path;  // "" names the program
}

}  // namespace platform
