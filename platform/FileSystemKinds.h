#pragma once
// What a folder's file system keeps: USB sticks (FAT, exFAT), NTFS disks and FUSE or network
// mounts keep no modes, no hard links or no rename flags. The calls of platform/ that need them
// go through here and take each file system as it is: a mode it cannot keep is no failure (told
// once per folder that the folder's permission rule cannot hold there), and a rename that must not
// replace a file falls back step by step to what the file system offers, still never replacing
// one.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

// fchmod of the open file `fd` (at `path`, the name told); true also where the file system keeps
// no modes (EPERM for a file of the user's own, ENOSYS, EOPNOTSUPP).
bool SetModeWhereKept(int fd, mode_t mode, const std::string& path);

// Puts the file `fromName` in `fromFolder` under `toName` in `toFolder` only while that name is
// free: renameat2 with RENAME_NOREPLACE, else a hard link and the old name removed (an old name
// that cannot be removed takes the link back: the move failed, the file stands at one name), else the name
// claimed by an empty file of the program's own made exclusively and the rename over that very
// file. -1 with errno (EEXIST when the name is taken).
int RenameNoReplace(int fromFolder, const char* fromName, int toFolder, const char* toName);

// The raw calls, answering as the file system of the test profile does while one is set.
int LinkCall(int fromFolder, const char* fromName, int toFolder, const char* toName);
int RenameFlagsCall(int fromFolder, const char* fromName, int toFolder, const char* toName, unsigned flags);
int ModeCall(int fd, mode_t mode);

// Test seam: the answers of a file system without modes, hard links or rename flags (0: the
// call works as the real file system answers it). `openat2` is the work folders' lookup.
struct FileSystemProfile {
    int modes = 0;        // fchmod: EPERM (kernel FAT, exFAT), ENOSYS or EOPNOTSUPP (FUSE)
    int hardLinks = 0;    // linkat: EPERM or ENOSYS
    int renameFlags = 0;  // renameat2 with flags: EINVAL
    int openat2 = 0;      // openat2: ENOSYS, EPERM, EACCES, EOPNOTSUPP, EAGAIN (sandboxes)
};
void SimulateFileSystem(const FileSystemProfile& profile);
FileSystemProfile SimulatedFileSystem();
// Test seam: the folders told of already are told anew.
void ForgetFoldersWithoutModes();

}  // namespace platform
