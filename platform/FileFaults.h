#pragma once
// Chosen file calls failing on chosen folders, for the tests that make a clinic's troubles: a full
// disk, a share gone, removals refused. Every call of the platform layer that changes the file
// system, or opens a name, goes through the wrappers below, which fail it with the rule's error
// while a rule matches and make the real call otherwise.
//
// Rules come from a test in the process (SetFileFaults) or, for a program started by a test, from
// the file that $VELMORIN_FILE_FAULTS names: read when the first call is made and again whenever
// the file changes (a test starts a trouble by writing the file and ends it by removing it, while
// the program runs and across a restart). Without the variable and without rules set in the
// process, a call costs one atomic read.
//
// One rule a line; empty lines and lines from '#' are skipped:
//
//     CALLS ERROR [count=N] [ms=N] PATH
//
// CALLS is a comma list of open, create, write, rename, remove, mkdir, chmod, link, sync, read, or
// all (every call but a read: a share that refuses reads is a trouble of its own);
// ERROR an errno name (ENOSPC, EIO, EACCES, ENOENT, EROFS, EPERM, EDQUOT, ENOTCONN) or number, or
// HANG: the call waits as on a share whose server stopped, as long as the rule stands, and is then
// made (count does not apply to it);
// PATH a path prefix, matched against the canonical path of the file (the rest of the line, spaces
// included). count=N fails the first N matching calls, ms=N the calls of the next N milliseconds
// of the program's clock (platform::MonotonicMilliseconds), both counted from when the rules were
// read; without either the rule lasts until it is taken away. Each module that links the platform
// layer (a receiver plug-in links its own) keeps its own count.
#include <fcntl.h>
#include <sys/types.h>

#include <string>

struct open_how;

namespace platform {

enum FileCall : unsigned {
    kCallOpen = 1u << 0,        // a name opened without being made (folders on the way too)
    kCallCreate = 1u << 1,      // an open that makes the file (nothing stood at the name)
    kCallWrite = 1u << 2,       // write, pwrite, truncate
    kCallRename = 1u << 3,      // the name that is renamed and the name it goes to
    kCallRemove = 1u << 4,      // unlink, rmdir
    kCallMakeFolder = 1u << 5,  // mkdir
    kCallChangeMode = 1u << 6,  // chmod, fchmod
    kCallLink = 1u << 7,        // a hard link's new name
    kCallSync = 1u << 8,        // fsync of a file or folder
    kCallRead = 1u << 9,        // read, pread of a file's bytes (a share whose reads fail)
};

// Replaces the rules of the process (the text in the form above); false, and no rule set, when a
// line cannot be read. An empty text takes them all away.
bool SetFileFaults(const std::string& rules);
void ClearFileFaults();

// The wrappers: the system call of the same name, or -1 with the rule's errno.
namespace calls {
int Open(const char* path, int flags, mode_t mode = 0);
int Openat(int folder, const char* name, int flags, mode_t mode = 0);
long Openat2(int folder, const char* name, open_how* how, std::size_t size);
int Mkdir(const char* path, mode_t mode);
int Mkdirat(int folder, const char* name, mode_t mode);
int Unlinkat(int folder, const char* name, int flags);
int Renameat(int fromFolder, const char* from, int toFolder, const char* to);
int Renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int Chmod(const char* path, mode_t mode);
int Fchmod(int fd, mode_t mode);
ssize_t Write(int fd, const void* bytes, std::size_t count);
ssize_t Pwrite(int fd, const void* bytes, std::size_t count, off_t at);
int Ftruncate(int fd, off_t length);
int Fsync(int fd);
ssize_t Read(int fd, void* bytes, std::size_t count);
ssize_t Pread(int fd, void* bytes, std::size_t count, off_t at);
}  // namespace calls

}  // namespace platform
