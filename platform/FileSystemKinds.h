#pragma once
// What a folder's file system keeps: USB sticks (FAT, exFAT), NTFS disks and FUSE or network
// mounts keep no modes, no hard links or no rename flags. The calls of platform/ that need them
// go through here and take each file system as it is: a mode it cannot keep is no failure (told
// once per folder that the folder's permission rule cannot hold there), and a rename that must not
// replace a file falls back step by step to what the file system offers, still never replacing
// one.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace platform {
class BelowWorkFolder;

// fchmod of the open file `fd` (at `path`, the name told); true also where the file system keeps
// no modes (EPERM for a file of the user's own, ENOSYS, EOPNOTSUPP).
bool SetModeWhereKept(int fd, mode_t mode, const std::string& path);

// Who gives the name a move goes to.
enum class MoveTarget {
    // A name only the program gives (its claimed "^" names, its work and recovered names, its own
    // files): no perimeter writes there.
    OwnName,
    // A name others write too (a device file's name, which a perimeter may write at any moment).
    AnyonesName,
};

// Puts the file `fromName` in `fromFolder` under `toName` in `toFolder` only while that name is
// free: renameat2 with RENAME_NOREPLACE, else a hard link and the old name removed (an old name
// that cannot be removed takes the link back: the move failed, the file stands at one name), else,
// for a name of the program's own only, a plain rename once the name is found free. A file system
// with neither (an SMB share through smbnetfs or rclone) cannot keep a file that arrives between
// that look and the rename (smbnetfs even removes it with the rename), so there a move to a name
// others write is refused with ENOTSUP and the file stays where it is. -1 with errno (EEXIST when
// the name is taken).
int RenameNoReplace(int fromFolder, const char* fromName, int toFolder, const char* toName,
                    MoveTarget target = MoveTarget::OwnName);

// A rename of the file open as `fd`, from `from` to `to`, made by `attempt` (0 when done, -1 and errno when
// not). A share that refuses to rename a file the process holds open (smbnetfs answers EBUSY) gets a second
// try with the descriptor set aside: its number stays, open on nothing meanwhile, and afterwards stands again
// for the file, opened anew as it was at the name it has then and only when that is the very file (device,
// number and size as before); a claim it held (platform/FileClaim.h) is taken again through it. Else it stays
// open on nothing, which no check takes for the file. The answer of the last try.
int RenameOpenFile(int fd, const BelowWorkFolder& from, const BelowWorkFolder& to,
                   const std::function<int()>& attempt);

// True when `placed`, what stands at the name a file was just renamed to, is the file open as
// `fd`, which was `before` (its fstat) before the rename. Where the file system keeps the numbers
// of its files that is the number the file had; a mount that numbers its files by their names
// (rclone's) gives the file a new number with the rename, which its descriptor, asked after the
// name, tells as well. A file another put at the name is never the one open as `fd`. `placed`
// must be taken before this call.
bool RenamedFileIsOurs(int fd, const struct stat& before, const struct stat& placed);

// The raw calls, answering as the file system of the test profile does while one is set.
int LinkCall(int fromFolder, const char* fromName, int toFolder, const char* toName);
int RenameFlagsCall(int fromFolder, const char* fromName, int toFolder, const char* toName, unsigned flags);
int ModeCall(int fd, mode_t mode);
// A plain rename (renameat), answering as the file system of the test profile does.
int RenameCall(int fromFolder, const char* fromName, int toFolder, const char* toName);

// Test seam: the answers of a file system without modes, hard links or rename flags (0: the
// call works as the real file system answers it). `openat2` is the work folders' lookup.
struct FileSystemProfile {
    int modes = 0;        // fchmod: EPERM (kernel FAT, exFAT), ENOSYS or EOPNOTSUPP (FUSE)
    int hardLinks = 0;    // linkat: EPERM or ENOSYS
    int renameFlags = 0;  // renameat2 with flags: EINVAL
    int openat2 = 0;      // openat2: ENOSYS, EPERM, EACCES, EOPNOTSUPP, EAGAIN (sandboxes)
    // renames and removals of a file the process holds open (not only as a path), and renames onto
    // one: EBUSY (an SMB share through smbnetfs). A rename of a file held open onto a name that
    // stands removes the file at the name first, as the share's client does: the rename loses it.
    int openFiles = 0;
    // ftruncate of a descriptor open only for writing: EIO (smbnetfs)
    int writeOnlyTruncate = 0;
    // A rename onto a file that stands loses the file renamed and leaves the one at the name
    // (rclone, when that one is still in its write cache and the one renamed is not).
    bool renameKeepsTarget = false;
    // An open of a file that stands for reading and writing, or for writing without truncating it,
    // and an unnamed file (O_TMPFILE): EPERM and EOPNOTSUPP (rclone's mount in its default mode, without
    // its write cache; a new file may still be made and written in sequence).
    int readWriteOpens = 0;
    // Called where a rename found its name free and is about to take it: a test drops a file at the
    // name there, as a perimeter may.
    std::function<void(int toFolder, const char* toName)> afterLook;
};
// The error the test profile answers a rename or removal of `name` in `folder` with (0: none).
int OpenFileRefused(int folder, const char* name);
// The error the test profile answers an open of `name` in `folder` with `flags` with (0: none).
int OpenRefused(int folder, const char* name, int flags);
// The error the test profile answers ftruncate of `fd` with (0: none).
int TruncateRefused(int fd);
// True when the test profile refuses changes of open files and the file at `name` is held open.
bool OpenFileHeld(int folder, const char* name);
void SimulateFileSystem(const FileSystemProfile& profile);
FileSystemProfile SimulatedFileSystem();
// Test seam: the folders told of already are told anew.
void ForgetFoldersWithoutModes();

}  // namespace platform
