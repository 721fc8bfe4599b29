#pragma once
// The folders the program works in: the database, backup and exchange folders with their
// subfolders, the practice-link folders and the program's data folder "<root>/Velmorin". Other
// accounts of the clinic's group may write them, so a link planted at any name below one of them
// (a subfolder included) would lead the program into its user's own files.
//
// Such a folder is opened as a descriptor from the path the user (or the admin) configured: a
// link in that configured path is theirs and is followed, once. Every name below it is then
// reached relative to that descriptor, and a link found at a component is judged by its owner,
// as the kernel's rule for links in shared folders does: the owner is read from the link itself
// (the link opened as it stands, its owner and text read from that one descriptor), a link of
// the user's own or of root is the clinic's and is followed (so are the links on its way, by the
// same rule), another account's link is refused. Where no link stands, openat2 with
// RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH reaches the folder in one call; a link found there, or a
// kernel or sandbox without the call, takes one O_NOFOLLOW step per folder. A refused link at a
// folder fails with ELOOP and is told once in the log; one at the last name stays at its name
// (opens fail with ELOOP) for the caller to take away or tell, while an own link at the last
// name stands for what it points at.
//
// Every file operation of platform/ that takes a path goes through BelowWorkFolder; a path that
// lies under no work folder (the program's installed files, the private config folder, a file
// the user picked in a dialog) is taken as it is.
//
// The program's paths are texts of code page 1252, as all its texts; the file system names
// things in UTF-8. A path crosses here, once: BelowWorkFolder (and the few calls of platform/
// that take a path without it) give the file system its UTF-8 bytes, and every path or name
// platform/ hands back (listings, the root and program folders, the command line, the dialogs,
// a link's text) is turned back into 1252. A name 1252 cannot hold is refused: a listing leaves
// it out, any other path is told once and not used.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

// Makes `folder` a work folder for the rest of the process (or until ForgetWorkFolders). The
// root's "Velmorin" and "VelmorinExchange" folders are work folders without it.
void AddWorkFolder(const std::string& folder);
// Test seam: only the root's own folders are work folders again; links refused are told anew,
// and openat2 is tried anew.
void ForgetWorkFolders();
// Test seam: folders are reached by the walk of one O_NOFOLLOW step per component, as on a
// kernel without openat2 (until ForgetWorkFolders).
void UseComponentWalk(bool walk);
// Test seam: the links of the user and of root count as another account's, as the links a test
// plants stand for another account's; the test main sets it for every test, and a test of the
// clinic's own links clears it.
void TakeOwnLinksAsStrangers(bool strange);
bool OwnLinksTakenAsStrangers();

// The file system's bytes (UTF-8) of the program's path `text` (code page 1252); it touches no file.
std::string PathOnFileSystem(const std::string& text);
// The program's path (1252) of the file system's name `bytes`; false when it is no UTF-8 or
// holds a character 1252 lacks (then `path` is left as it is).
bool PathFromFileSystem(const std::string& bytes, std::string& path);
// As PathFromFileSystem, but a name 1252 cannot hold is told (TellNameRefused) and "" returned.
std::string PathFromFileSystemOrTell(const std::string& bytes);
// Tells once, in the log and to the teller installed, that the name `bytes` (the file system's
// bytes) cannot be worked with: code page 1252 cannot hold it.
void TellNameRefused(const std::string& bytes);

// The folder that holds the last name of a path, open as a descriptor.
class BelowWorkFolder {
public:
    // Opens the folder that holds `path`'s last name (`path` in 1252): below a work folder without following
    // a link at any component (`createFolders` makes missing ones on the way), else as named.
    explicit BelowWorkFolder(const std::string& path, bool createFolders = false);
    ~BelowWorkFolder();
    BelowWorkFolder(const BelowWorkFolder&) = delete;
    BelowWorkFolder& operator=(const BelowWorkFolder&) = delete;

    // False when the folder could not be reached (errno says why; ELOOP for a link).
    bool Ok() const { return ok_; }
    // True when the path lies below a work folder: its last name is never followed either.
    bool Guarded() const { return guarded_; }
    // The folder's descriptor (AT_FDCWD for a path outside any work folder) and the name in it
    // (the file system's bytes).
    int Folder() const { return folder_; }
    const char* Name() const { return name_.c_str(); }
    // The path with the user's own links at its last name taken as their texts say: where a
    // file written beside it belongs (a path of the program, 1252, as the one given).
    const std::string& NamedPath() const { return named_; }

    // openat of the name; below a work folder always with O_NOFOLLOW (a link there: ELOOP), and
    // (unless O_PATH or O_DIRECTORY asks for no file) only a plain file or a folder: other
    // accounts write these folders, and a named pipe, a device or a socket planted at a name
    // would hold the program in the open or read it waits on. Such a thing is opened without
    // waiting (O_NONBLOCK, cleared again for a plain file unless the caller asked for it) and
    // refused with ENXIO, told once (TellNotAFile). Every open of a name in a shared folder goes
    // through here (the source check file_calls keeps it so).
    int Open(int flags, mode_t mode = 0) const;
    // fstatat of the name, never through a link below a work folder (`follow` applies outside).
    bool Stat(struct stat& info, bool follow) const;
    // unlinkat of the name (the entry itself, never what a link points at).
    bool Unlink() const;

private:
    std::string path_;
    std::string name_;
    std::string named_;
    int folder_ = -100;  // AT_FDCWD
    bool owned_ = false;
    bool guarded_ = false;
    bool ok_ = false;
};

// An open of its own of the file `descriptor` stands for, reached through the descriptor (its
// /proc name), never through a name; only a plain file or a folder, as BelowWorkFolder::Open
// (else -1 with ENXIO). -1 with errno otherwise.
int ReopenDescriptor(int descriptor, int flags);

// Tells once, in the log, that the folder `path` was refused: a link stands at it or on its way;
// and once to the teller installed, which shows it to the user.
void TellLinkRefused(const std::string& path);
// Tells once, in the log and to the teller installed, that no plain file stands at `path` (a
// path of the program, 1252) but a named pipe, a device or a socket, which is not opened.
void TellNotAFile(const std::string& path);
// What was refused: a folder for a link, a name 1252 cannot hold, a thing that is no file.
enum class Refusal { Link, Name, NotAFile };
// Who is told of a refusal besides the log (any thread; nullptr: nobody).
using RefusalTeller = void (*)(Refusal what, const std::string& path);
void SetRefusalTeller(RefusalTeller teller);

}  // namespace platform
