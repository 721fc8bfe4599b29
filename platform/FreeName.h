#pragma once
// Putting a finished file under the first free one of a row of names, so that a file already
// there (one waiting to be picked up, or one another writer stores at the same moment) is never
// replaced.
#include <sys/types.h>

#include <string>

#include "platform/FileSystemKinds.h"

namespace platform {

// `name` with "_<n>" put before its extension (the last '.' of the file name, not a leading
// one), or appended when the file name has none: "a/b.036", 2 -> "a/b_2.036".
std::string NameWithNumber(const std::string& name, int n);

// Moves the complete file `source` to the first free name of `target`, `target` with _2, _3 ...
// up to _100, then a free one of numbers drawn at random (at most 200 tries in all, however many
// names stand there). True when it is in place; `given` then holds the name it got. On
// failure `source` stays where it was.
bool MoveToFreeName(const std::string& source, const std::string& target, std::string& given);
// Renames `source` to `target` only while nothing has that name (never replacing, never through a
// link on the way of either below a work folder). A name others write (`AnyonesName`) is taken only
// where the file system itself refuses to replace (RenameNoReplace: else false with ENOTSUP). True
// when done.
bool RenameIfFree(const std::string& source, const std::string& target, MoveTarget who = MoveTarget::OwnName);
// Renames `source` to `target`, replacing the entry there (the entry itself, never what a link
// there points at; never through a link on the way below a work folder). True when done.
bool RenameOver(const std::string& source, const std::string& target);

// The same for the file `source` written through `fd` in a folder other accounts may write: it
// moves only while `source` stands for that file, and when another user swapped it for a link
// between that check and the move, the link is taken out of the name it got and the move fails.
// errno is EEXIST whenever `source` no longer stands for the file written (swapped or taken away).
bool MoveWrittenToFreeName(int fd, const std::string& source, const std::string& target, std::string& given);

// A file without a name in the folder of `path` (never through a link on the way below a work
// folder), open for reading and writing with `mode`: until LinkUnnamedToFreeName names it nobody
// can swap, read or remove it, whatever other accounts do in the folder. -1 (errno) where the
// file system has no such files.
int CreateUnnamedFile(const std::string& path, mode_t mode = 0666);
// Gives the unnamed file `fd` the first free name of `target` (_2, _3 ..., never replacing an
// entry, never through a link on the way below a work folder). True when named; `given` then
// holds the name.
bool LinkUnnamedToFreeName(int fd, const std::string& target, std::string& given);

}  // namespace platform
