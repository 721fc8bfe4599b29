#pragma once
// What stands at the name of a holder's file (a database's writer claim, the binding lock) and is
// no file a holder writes there: a folder, a file too large for one, a file this program may not
// read (another account's, kept to itself). Any account of the clinic's group may put such a
// thing there, or a program of another version may; it must not stop the clinic for ever. Once
// the renewal watch (platform/RenewalWatch.h) finds it unchanged for the holder's limit, it is
// renamed aside, to "<name>.aside-<six letters>", by one rename, which of several programs only
// one wins. A file or a folder stays there (another account's: never this program's to delete,
// and no sweep of temporary names takes it); a link, a pipe, a device or a socket is removed
// there (the entry itself).
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace platform {

// The entry `info` (its lstat) in a few words for a notice: "a folder", "a file of 3000 bytes",
// "a file this program may not read" (when `unreadable`).
std::string EntryInWords(const struct stat& info, bool unreadable);

// The account that owns the entry `info` (its lstat), for a notice: its user name, or "uid <n>"
// where the system knows none.
std::string OwnerInWords(const struct stat& info);

// What stands at a holder's name `path` (never through a link), for a notice.
struct EntryAtName {
    bool stands = false;      // anything at all
    bool odd = false;         // no file a holder writes there: no plain file, one larger than the
                              // holder's most, or one this program may not read
    std::string words;        // EntryInWords
    std::string owner;        // OwnerInWords
    struct stat info {};      // its lstat, and whether this program may not read it (as told in
    bool unreadable = false;  // the words)
    // Owned by this program's own account: on a share mounted for one fixed account (smbnetfs)
    // every file is, whoever wrote it, so it tells nothing of who did.
    bool ownAccount = false;
};
EntryAtName LookAtEntry(const std::string& path, std::size_t mostBytes);

// Renames what stands at `path` aside while it is still the entry `judged` (its kind; for a file
// its size and write time). An entry found to be another after
// the rename (one made at the name meanwhile) is put back while the name is free. True when the
// name was set free by this call; `left` is then the path it stays under ("" when it was
// removed: a link, a pipe, a device or a socket). False (errno) when another program moved it
// first, or the share refused.
bool SetEntryAside(const std::string& path, const struct stat& judged, std::string& left);

}  // namespace platform
