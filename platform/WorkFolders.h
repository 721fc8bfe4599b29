#pragma once
// The folders the program works in: the database, backup and exchange folders with their
// subfolders, the practice-link folders and the program's data folder "<root>/Velmorin". Other
// accounts of the clinic's group may write them, so a link planted at any name below one of them
// (a subfolder included) would lead the program into its user's own files.
//
// Such a folder is opened as a descriptor from the path the user (or the admin) configured: a
// link in that configured path is theirs and is followed, once. Every name below it is then
// reached relative to that descriptor without following a link at any component (openat2 with
// RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH where the kernel has it, else one O_NOFOLLOW |
// O_DIRECTORY step per folder). A link found at a folder there is refused (ELOOP) and told once in
// the log; one at the last name fails the open with ELOOP for the caller to take away or tell.
//
// Every file operation of platform/ that takes a path goes through BelowWorkFolder; a path that
// lies under no work folder (the program's installed files, the private config folder, a file
// the user picked in a dialog) is taken as it is.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

// Makes `folder` a work folder for the rest of the process (or until ForgetWorkFolders). The
// root's "Velmorin" and "VelmorinExchange" folders are work folders without it.
void AddWorkFolder(const std::string& folder);
// Test seam: only the root's own folders are work folders again; links refused are told anew.
void ForgetWorkFolders();
// Test seam: folders are reached by the walk of one O_NOFOLLOW step per component, as on a
// kernel without openat2 (until ForgetWorkFolders).
void UseComponentWalk(bool walk);

// The folder that holds the last name of a path, open as a descriptor.
class BelowWorkFolder {
public:
    // Opens the folder that holds `path`'s last name: below a work folder without following a
    // link at any component (`createFolders` makes missing ones on the way), else as named.
    explicit BelowWorkFolder(const std::string& path, bool createFolders = false);
    ~BelowWorkFolder();
    BelowWorkFolder(const BelowWorkFolder&) = delete;
    BelowWorkFolder& operator=(const BelowWorkFolder&) = delete;

    // False when the folder could not be reached (errno says why; ELOOP for a link).
    bool Ok() const { return ok_; }
    // True when the path lies below a work folder: its last name is never followed either.
    bool Guarded() const { return guarded_; }
    // The folder's descriptor (AT_FDCWD for a path outside any work folder) and the name in it.
    int Folder() const { return folder_; }
    const char* Name() const { return name_.c_str(); }

    // openat of the name; below a work folder always with O_NOFOLLOW (a link there: ELOOP).
    int Open(int flags, mode_t mode = 0) const;
    // fstatat of the name, never through a link below a work folder (`follow` applies outside).
    bool Stat(struct stat& info, bool follow) const;
    // unlinkat of the name (the entry itself, never what a link points at).
    bool Unlink() const;

private:
    std::string path_;
    std::string name_;
    int folder_ = -100;  // AT_FDCWD
    bool owned_ = false;
    bool guarded_ = false;
    bool ok_ = false;
};

// Tells once, in the log, that the folder `path` was refused: a link stands at it or on its way.
void TellLinkRefused(const std::string& path);

}  // namespace platform
