#pragma once
// Whole-file replacement that a reader never sees half done: the new content is written to a
// fresh temporary file beside the target, flushed to disk and renamed over the target. The
// writer claims its temporary file while it writes (platform/FileClaim.h), so a clean-up at the
// start of a program removes only the ones a killed writer left (platform/StaleFiles.h).
#include <string>

namespace platform {

// Replaces (or creates) `path` with `bytes`. The folder must exist. On failure the old file is
// untouched and no temporary file is left behind. Returns true when the new content is in place.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// Creates a new, empty file with a name of its own beside `path` (`path` + ".XXXXXX", the Xs
// replaced) and the permissions a newly created file gets. Returns its path, "" on failure.
std::string CreateTempFileBeside(const std::string& path);
// Removes such a temporary file (no read-only check). True when it is gone.
bool RemoveTempFile(const std::string& path);
// True when `name` is the name of a temporary file beside the file `targetName` (both without
// a folder): the target's name, a dot and the six characters that replaced the Xs.
bool IsTempNameOf(const std::string& name, const std::string& targetName);

// Writes the file's content through to the disk (fsync). True when done.
bool SyncFile(const std::string& path);
// Makes a rename or a new entry in the folder of `path` durable (fsync of the folder). True
// when done.
bool SyncFolderOf(const std::string& path);

// Reads the whole file into `bytes`. Returns false (and leaves `bytes` empty) when the file
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
