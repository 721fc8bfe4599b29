#pragma once
// Files the programs write in a folder that other accounts may write too (the exchange, database
// and backup folders, their LOG and ErrorFiles): another member of the clinic's group, or any
// program running under that account, may put a link at any name there, or swap a new file for
// one. A file is therefore reached only through its own descriptor once it is open, and opened
// never through a link:
// - a new file is made with CreateNewFile (only when nothing has the name, never a link);
// - a file of a fixed name (a mark, a batch copy, a log) is opened with OpenFixedName, which takes
//   only a plain file and removes a link or anything else (not a folder) at the name first;
// - a finished file is put under its name only as the file written (platform/AtomicFile.h,
//   RenameIntoPlace; platform/FreeName.h, MoveWrittenToFreeName).
#include <sys/types.h>

#include <string>

namespace platform {

// Creates `path` as a new, empty file open for reading and writing, with `mode` less the
// process's umask; never when anything has the name (a link included). The descriptor (closed on
// exec), -1 on failure with errno set (EEXIST when the name is taken).
int CreateNewFile(const std::string& path, mode_t mode = 0666);

// Opens the plain file `path` for reading and writing, never through a link: a link or anything
// else but a plain file or a folder at the name is removed (the link itself, never what it
// points at) and, when `create`, a missing file is made new (CreateNewFile with `mode`).
// `truncate` cuts an opened file to nothing, `append` makes every write go to its end. The
// descriptor (closed on exec), -1 on failure with errno set (EISDIR for a folder at the name).
int OpenFixedName(const std::string& path, bool create = true, bool truncate = false, bool append = false,
                  mode_t mode = 0666);

// Sets the permissions of the plain file `path` of the user's own to `mode`, through its
// descriptor, never through a link (a link is left alone; platform/FileSystem.h,
// ChangeModeOfOwnFile). True when done.
bool SetModeOfPlainFile(const std::string& path, mode_t mode);

// Copies the plain file `source` (below a work folder never read through a link) as the new file
// `target` (CreateNewFile: never over anything, never through a link), with `source`'s
// permissions plus the owner's of those in `add` (never wider for anyone else), written through
// to the disk. True when done; a failed copy leaves no file.
bool CopyAsNewFile(const std::string& source, const std::string& target, mode_t add = 0);

// Writes all of `bytes` at the current position of `fd`. True when done.
bool WriteAllTo(int fd, const std::string& bytes);

}  // namespace platform
