#pragma once
// File versions. Each module of the system carries its file version compiled in, as a marked
// text inside the binary ("3.7.0.1"); the version of a file is read by looking for that mark
// among the file's bytes. The file is only read, never loaded or run. A file without the mark
// has no version.
#include <string>

namespace platform {

// The file version of the module this code is linked into.
const char* OwnFileVersion();
// True and the version text when the file carries a version mark; false and "" otherwise.
bool ReadFileVersion(const std::string& path, std::string& version);

}  // namespace platform
