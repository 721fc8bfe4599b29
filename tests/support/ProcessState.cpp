/*
 * Snapshots the state of a test process and puts it back, so that one test's changes do not reach
 * the next. Starting files are read once into memory as trees, while the environment, working
 * folder, mode mask and registered pieces are noted before a test as closures that carry their old
 * values. Restoring runs those closures backwards, then repairs the folders against their trees.
 * NoteStartingFiles has to run before the first restore, since without noted trees no file is put
 * back.
 */
#include "tests/support/ProcessState.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace testenv {
namespace {

// The lists live in function-local statics, built on first use, so a file can register a piece
// during static initialisation whatever order the files are initialised in.
std::vector<std::function<StateRestore()>>& Pieces()
{
    static std::vector<std::function<StateRestore()>> pieces;
    return pieces;
}
// Holds the restores of the test in progress: NoteProcessState fills it, RestoreProcessState runs
// and empties it.
std::vector<StateRestore>& Pending()
{
    static std::vector<StateRestore> pending;
    return pending;
}

// --- Files -------------------------------------------------------------------------------------

struct Entry {
    fs::file_type type = fs::file_type::none;
    fs::perms perms = fs::perms::none;
    std::string data;  // a file's bytes, a link's target
};
using Tree = std::map<std::string, Entry>;  // relative path -> entry; a parent before its children

// The tree holds full file contents in memory, so a restore needs no copy on disk.
struct NotedFolder {
    fs::path base;
    Tree tree;
};
std::vector<NotedFolder>& Folders()
{
    static std::vector<NotedFolder> folders;
    return folders;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// A folder a test made unreadable or unwritable is opened again before it is looked into.
void OpenUp(const fs::path& folder)
{
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
}

// The status is that of the path itself, so a link to a folder is deleted as a link and its target
// is not entered. A folder is emptied first, because remove takes only empty ones.
void RemoveAll(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::directory) {
        OpenUp(path);
        for (const auto& entry : fs::directory_iterator(path, ec))
            RemoveAll(entry.path());
    }
    fs::remove(path, ec);
}

// Records everything below `folder` under paths relative to `base`, recursing into real folders
// only. A base that does not exist gives an empty tree.
void Note(const fs::path& base, const fs::path& folder, Tree& tree)
{
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const fs::file_status status = item.symlink_status(ec);
        Entry entry;
        entry.type = status.type();
        entry.perms = status.permissions();
        if (entry.type == fs::file_type::regular)
            entry.data = ReadBytes(item.path());
        else if (entry.type == fs::file_type::symlink)
            entry.data = fs::read_symlink(item.path(), ec).string();
        const std::string relative = fs::relative(item.path(), base, ec).string();
        tree[relative] = entry;
        if (entry.type == fs::file_type::directory)
            Note(base, item.path(), tree);
    }
}

// Removes what was not there and rewrites what changed, folder by folder.
void Sweep(const fs::path& base, const fs::path& folder, const Tree& tree)
{
    std::error_code ec;
    OpenUp(folder);
    // The paths are collected before anything is changed, because the loop below deletes and
    // recreates entries in this same folder.
    std::vector<fs::path> items;
    for (const auto& item : fs::directory_iterator(folder, ec))
        items.push_back(item.path());
    for (const fs::path& path : items) {
        const fs::file_status status = fs::symlink_status(path, ec);
        const auto noted = tree.find(fs::relative(path, base, ec).string());
        // An entry whose type changed is removed too, and Restore makes it again as missing. If
        // "a" was a file holding "x" and is now a folder, the folder goes here and Restore writes
        // "a" with "x".
        if (noted == tree.end() || noted->second.type != status.type()) {
            RemoveAll(path);
            continue;
        }
        const Entry& entry = noted->second;
        if (entry.type == fs::file_type::directory) {
            Sweep(base, path, tree);
        } else if (entry.type == fs::file_type::regular) {
            // Access is widened so that the bytes can be compared and rewritten; Restore sets the
            // noted mode at the end. A file with unchanged bytes is not written.
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
            if (ReadBytes(path) != entry.data)
                WriteBytes(path, entry.data);
        } else if (entry.type == fs::file_type::symlink) {
            if (fs::read_symlink(path, ec).string() != entry.data) {
                fs::remove(path, ec);
                fs::create_symlink(entry.data, path, ec);
            }
        }
    }
}

// Works in three passes: Sweep clears and corrects what exists, the second pass creates what is
// missing, the third sets modes. Modes come last because a folder noted as read-only would refuse
// the files still to be created in it.
void Restore(const NotedFolder& noted)
{
    std::error_code ec;
    fs::create_directories(noted.base, ec);
    Sweep(noted.base, noted.base, noted.tree);
    // What went missing, parents first.
    for (const auto& [relative, entry] : noted.tree) {
        const fs::path path = noted.base / relative;
        if (fs::symlink_status(path, ec).type() != fs::file_type::not_found)
            continue;
        if (entry.type == fs::file_type::directory)
            fs::create_directory(path, ec);
        else if (entry.type == fs::file_type::regular)
            WriteBytes(path, entry.data);
        else if (entry.type == fs::file_type::symlink)
            fs::create_symlink(entry.data, path, ec);
    }
    // The modes last, children before their parents.
    for (auto it = noted.tree.rbegin(); it != noted.tree.rend(); ++it)
        if (it->second.type != fs::file_type::symlink)
            fs::permissions(noted.base / it->first, it->second.perms, ec);
}

// --- Environment, working folder, mode mask -----------------------------------------------------

std::map<std::string, std::string> Environment()
{
    std::map<std::string, std::string> variables;
    for (char** at = environ; at && *at; ++at) {
        const std::string line = *at;
        const std::size_t equals = line.find('=');
        // Splits at the first equals sign, so "A=b=c" gives the name "A" and the value "b=c".
        if (equals != std::string::npos)
            variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return variables;
}

StateRestore NoteEnvironment()
{
    return [noted = Environment()] {
        // Compares against a copy, since unsetenv and setenv change the environment while the
        // loops run.
        const std::map<std::string, std::string> now = Environment();
        for (const auto& [name, value] : now)
            if (!noted.count(name))
                unsetenv(name.c_str());
        for (const auto& [name, value] : noted) {
            const auto it = now.find(name);
            if (it == now.end() || it->second != value)
                setenv(name.c_str(), value.c_str(), 1);
        }
        // The C library keeps its own time zone data, which must be read again in case TZ was put
        // back.
        tzset();
    };
}

StateRestore NoteWorkingFolder()
{
    std::error_code ec;
    return [noted = fs::current_path(ec)] {
        std::error_code ec2;
        // An empty path means the working folder could not be determined when noted, so nothing is
        // changed.
        if (!noted.empty() && fs::current_path(ec2) != noted)
            fs::current_path(noted, ec2);
    };
}

StateRestore NoteModeMask()
{
    // umask can only be read by setting it, hence the zero that is replaced at once.
    const mode_t mask = umask(0);
    umask(mask);
    return [mask] { umask(mask); };
}

}  // namespace

bool KeepAcrossTests(std::function<StateRestore()> note)
{
    Pieces().push_back(std::move(note));
    return true;
}

void NoteStartingFiles(const std::string& tempRoot)
{
    // A second call replaces the earlier snapshot. Only these four folders are tracked; anything
    // else under the root is left alone.
    Folders().clear();
    for (const char* sub : {"root", "home", "config", "runtime"}) {
        NotedFolder noted;
        noted.base = fs::path(tempRoot) / sub;
        Note(noted.base, noted.base, noted.tree);
        Folders().push_back(std::move(noted));
    }
}

void NoteProcessState()
{
    std::vector<StateRestore>& pending = Pending();
    pending.clear();
    pending.push_back(NoteEnvironment());
    pending.push_back(NoteWorkingFolder());
    pending.push_back(NoteModeMask());
    for (const auto& note : Pieces())
        pending.push_back(note());
}

void RestoreProcessState()
{
    std::vector<StateRestore>& pending = Pending();
    // With pieces A and B registered in that order, B is put back first, then A, the mask, the
    // working folder and the environment. A piece may return an empty function when it has nothing
    // to restore.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        if (*it)
            (*it)();
    pending.clear();
    // Files follow the closures, so whatever a closure writes into these folders is swept as well.
    for (const NotedFolder& noted : Folders())
        Restore(noted);
}

}  // namespace testenv
