#pragma once
// What stands at the name of a holder's file (a database's writer claim, the binding lock) and is
// no file a holder writes there: a folder, a file too large for one, a file this program may not
// read (another account's, kept to itself). Any account of the clinic's group may put such a
// thing there, or a program of another version may; it must not stop the clinic for ever. Once
// the renewal watch (platform/RenewalWatch.h) finds it unchanged for the holder's limit, it is
// renamed aside, to a temporary name of the program's (platform/AtomicFile.h, kTempMark), by one
// rename, which of several programs only one wins; then removed where it can be (a file, an empty
// folder). A folder that holds anything stays under that name: its content is not this
// program's to remove.
#include <sys/stat.h>

#include <string>

namespace platform {

// The entry `info` (its lstat) in a few words for a notice: "a folder", "a file of 3000 bytes",
// "a file this program may not read" (when `unreadable`).
std::string EntryInWords(const struct stat& info, bool unreadable);

// Renames what stands at `path` aside while it is still the entry `judged` (its kind; for a file
// its size and write time) and removes it there where it can. An entry found to be another after
// the rename (one made at the name meanwhile) is put back while the name is free. True when the
// name was set free by this call; `left` is then the path it stays under ("" when it was
// removed). False (errno) when another program moved it first, or the share refused.
bool SetEntryAside(const std::string& path, const struct stat& judged, std::string& left);

}  // namespace platform
