#pragma once
// Whole-file replacement that a reader never sees half done: the new content is written to a
// fresh temporary file beside the target, flushed to disk and renamed over the target.
#include <string>

namespace platform {

// Replaces (or creates) `path` with `bytes`. The folder must exist. On failure the old file is
// untouched and no temporary file is left behind. Returns true when the new content is in place.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// Reads the whole file into `bytes`. Returns false (and leaves `bytes` empty) when the file
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
