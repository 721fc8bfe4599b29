#pragma once
// The advisory locks of the platform layer (claims on files in work, live marks on folders, the
// sharing locks of FileShare.h) go through these calls. A file system that gives no locks (a
// network share without a lock service) answers them with an error, which means "nothing to
// coordinate with": the program then works there as the only program and says so once.
//
// A test makes every call fail as such a share does, on any disk.
#include <fcntl.h>

#include <string>

namespace platform {

// fcntl with an open-file-description lock command (F_OFD_SETLK, F_OFD_GETLK).
int OfdLockCall(int fd, int command, struct flock& record);
// flock.
int FlockCall(int fd, int operation);

// True when the error of a lock call says that the file system gives no such lock here
// (ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL), not that another holder has it (EAGAIN, EACCES), that a
// signal came (EINTR) or that the call failed on this file (EIO and every other error).
bool LocksUnavailable(int error);
// True when the error of a lock call is a failure on this file (EIO and the like): neither a
// holder, nor a signal, nor a file system without locks. The caller tries again a few times and
// then takes the file as unusable, and says so (ReportLockFailure).
bool LockCallFailed(int error);
// Says on the error output, once for each file and error in the life of the process, that a
// lock on `path` failed with `error`.
void ReportLockFailure(const std::string& path, int error);

// Says on the error output, once for each folder in the life of the process, that the folder of
// `path` gives no locks (`error` says why) and that the program works there as the only one.
void ReportLocksUnavailable(const std::string& path, int error);

// For tests: every later lock call fails with `error` (ENOLCK: a share without a lock service);
// 0 lets them reach the system again.
void SimulateLockFailure(int error);

}  // namespace platform
