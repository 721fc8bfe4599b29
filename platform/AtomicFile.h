#pragma once
// Whole-file replacement that a reader never sees half done: the new content is written to a
// fresh temporary file beside the target, flushed to disk and renamed over the target. The
// writer claims its temporary file while it writes (platform/FileClaim.h), so a clean-up at the
// start of a program removes only the ones a killed writer left (platform/StaleFiles.h).
//
// A temporary file is named "<target>.~velmorin-XXXXXX" (the Xs six random letters or digits):
// the mark tells it from every copy a user makes beside a file ("Torvale.opt.backup"), so a
// clean-up takes only what the program itself made. The first temporary file the process makes
// in a folder clears that folder of old ones nobody claims, whatever their target, and so does a
// later one once a minute has passed since (what a killed writer left). A temporary of the
// process's own whose removal failed (a disk that failed for a while) needs no age: the process
// remembers it and removes it at its next temporary file, in whatever folder, until it is gone.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileClaim.h"

namespace platform {

// What stands between a target's name and the six random characters of its temporary file.
inline constexpr const char kTempMark[] = ".~velmorin-";

// Replaces (or creates) `path` with `bytes`. The folder must exist. On failure the old file is
// untouched and no temporary file is left behind. Returns true when the new content is in place.
// A new file gets the permissions any new file of the process gets (0666 less the umask); a
// replaced one keeps its own.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);
// As ReplaceFileAtomically, but the file put in place gets `mode` (less the umask) whatever the one
// replaced had: a file that others must not rewrite in place never inherits their write permission.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode);
// Rewrites the plain file `path` in place with `bytes` (the new bytes first, then the old rest
// cut off), never through a link and never making it: false when it is missing (removed
// meanwhile) or no plain file. Its write time changes with it.
bool RewriteFileInPlace(const std::string& path, const std::string& bytes);
// As RewriteFileInPlace, but only where the file still holds what `stillOurs` accepts: its
// content (no more than `limit` bytes; a larger file is not rewritten) is read through the very
// descriptor that then writes, so a file another program puts in its place by a rename after the
// look is never written over.
bool RewriteFileInPlace(const std::string& path, const std::string& bytes, std::size_t limit,
                        const std::function<bool(const std::string& current)>& stillOurs);

// Creates a new, empty temporary file beside `path` (never through a link) and claims it in
// `claim`, whose descriptor stays open for reading and writing until the caller gives the claim
// back (after the rename or the removal). The file gets the permissions of `path` when that
// exists, else those any new file of the process gets. Returns its path, "" on failure.
//
// The caller writes the file through the claim's descriptor (FileClaim::Descriptor,
// CopyFileInto, DescriptorPath), never by its name, which another user of a shared folder may
// have replaced meanwhile; before renaming it into place, it checks that the name still stands
// for that file (FileClaim::StandsFor).
std::string CreateTempFileBeside(const std::string& path, FileClaim& claim);
// Renames the temporary `temp`, written through `fd`, into `target`'s name. Only while `temp`
// still stands for that file; and since another user of a shared folder may swap it for a link
// between that check and the rename, the name is looked at again afterwards: when a link came
// into the target's name instead, the old file (the target that was there) is put back, the link
// is taken away and the move fails. A link planted at `target` itself is replaced, never
// followed. True when `target` now names the file written through `fd`.
bool RenameIntoPlace(int fd, const std::string& temp, const std::string& target);
// As RenameIntoPlace, but only while nothing has `target`'s name: an entry there, also one that
// came after the caller looked, is never replaced (the move fails, errno EEXIST).
bool RenameIntoFreePlace(int fd, const std::string& temp, const std::string& target);
// Test seam for RenameIntoPlace: `beforeMove` runs between the check of the temporary and the
// move (where another user's swap would land), and `withoutExchange` takes the way of a file
// system that cannot exchange two names. A default RenameSeam ends it.
struct RenameSeam {
    std::function<void(const std::string& temp)> beforeMove;
    bool withoutExchange = false;
};
void SetRenameSeam(RenameSeam seam);
// The name under which a replacement on a share without second names and without renames of
// open files keeps the old file while it puts the new one in place ("<target>.~velmorin-kept").
std::string KeptFileName(const std::string& target);
// Takes the old file kept so back to `target` when a replacement ended (a program that was
// stopped) between setting it aside and putting the new one in place: true when it did.
bool PutBackKeptFile(const std::string& target);
// Copies the content of the plain file `source` (below a work folder never read through a link)
// into the file open as `fd` (from its start; the rest cut off) and writes it through to the disk;
// `fd` loses what others may do with it beyond what they may with `source`. True when done.
bool CopyFileInto(const std::string& source, int fd);
// Copies what the open file `from` holds from its current position into `fd`, as CopyFileInto.
bool CopyDescriptorInto(int from, int fd);
// A name under which a library that opens files only by name reaches the file open as `fd`
// itself, whatever its own name names meanwhile ("/proc/self/fd/<fd>").
std::string DescriptorPath(int fd);
// Removes such a temporary file, or any other entry of the program's own that goes without the
// read-only check (the entry itself: a link, never what it points at). True when it is gone. A
// temporary file (IsTempName) that stays is removed again later (see above).
bool RemoveTempFile(const std::string& path);
// Tries again now to remove the process's own temporary files whose removal failed (a share that did
// not answer), those in `folder` only when one is given: before a probe of a folder's time, and
// all as a program or plug-in ends, so that none waits for another program's clean-up of old ones.
void RemoveOwnLeftTemps(const std::string& folder = std::string());
// Called right after the exclusive create of a temporary file `path` failed, errno as the
// create left it: unless the name was taken, a share that did not answer may still make the file
// late; RemoveOwnLeftTemps then removes it (looked for during fifteen minutes).
void RemoveTempFileIfMadeLate(const std::string& path);
// True when `name` is the name of a temporary file beside the file `targetName` (both without
// a folder).
bool IsTempNameOf(const std::string& name, const std::string& targetName);
// True when `name` is the name of a temporary file of the program, whatever its target.
bool IsTempName(const std::string& name);
// Removes the program's temporary files in `folder` that a killed writer left (unclaimed and
// old, platform/StaleFiles.h); returns their names.
std::vector<std::string> RemoveStaleTempFiles(const std::string& folder);
// Test seam: every folder counts as not cleared yet, as at the start of a process.
void ForgetClearedFolders();

// Writes the file's content through to the disk (fsync). True when done.
bool SyncFile(const std::string& path);
// Makes a rename or a new entry in the folder of `path` durable (fsync of the folder). True
// when done.
bool SyncFolderOf(const std::string& path);

// Reads the plain file `path` of at most `limit` bytes into `bytes` through the one descriptor
// its check was made on, never through a link at its name (nor, below a work folder, on its
// way). False (and `bytes` empty) otherwise.
bool ReadPlainFile(const std::string& path, std::size_t limit, std::string& bytes);
// What the descriptor a plain file was read through says of that file.
struct PlainFileFacts {
    bool usersOwn = false;         // the user's own file
    bool othersMayWrite = false;   // its group or everybody may write into it
    int64_t writeNanoseconds = 0;  // its last write, nanoseconds since 1970
};
// As ReadPlainFile, with the facts of the file read into `facts`.
bool ReadPlainFile(const std::string& path, std::size_t limit, std::string& bytes, PlainFileFacts& facts);

// Reads the whole file into `bytes`. Returns false (and leaves `bytes` empty) when the file
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Reads the plain file at the name to its end without keeping its bytes: true when every read
// succeeded and as many bytes came as its length said (a share whose reads fail answers false).
bool ReadsWhole(const std::string& path);

}  // namespace platform
