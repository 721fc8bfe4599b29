#pragma once
// Files and folders with the rules the system grew up with on Windows:
// - a name in a folder is looked up exactly first and then without regard to letter case;
// - wildcard patterns match like the Windows file search ("*" any run of characters, "?" one
//   character, "*.*" every name, case-insensitive);
// - a file without the owner's write permission counts as read-only and is not deleted.
//
// Paths use '/'. Entries of a listing come in a fixed order (exact name first, then by upper-case
// name), so the "first match" of a search does not depend on the file system's own order.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;  // the entry's name as it stands on disk
    bool isFolder = false;
};

// True when `name` matches the Windows-style wildcard `pattern` (letter case ignored).
bool WildcardMatch(const std::string& pattern, const std::string& name);
// True when the text holds '*' or '?'.
bool HasWildcard(const std::string& text);

// Entries of `folder` ("" = the current folder) that match `pattern`: a pattern without
// wildcards gives the entry of exactly that name when there is one, else the entries of that
// name in any letter case. "." and ".." are never listed.
std::vector<DirEntry> FindEntries(const std::string& folder, const std::string& pattern);

// Gives each plain file of `folder` whose name code page 1252 cannot hold (no UTF-8, or a
// character 1252 lacks: "Łódź.pdi", "😀.pdi", or a backslash, which the program reads as a folder
// separator: "a\b.pdi", "a＼b.pdi") and that would match `pattern` a name it can hold, so that the
// program can work with it: each such character becomes its letter without the mark where 1252
// has that ("ź" -> "z", "Ł" -> "L") and is no backslash, '_' else, and the first free name of that (_2,
// _3 ...) is taken, never replacing an entry. Where the file system cannot rename without
// replacing a file that arrives meanwhile (RenameNoReplace), the name is `ownMark` + that name, a
// name of the program's own no other writer takes (none without a mark). Each renaming is told in
// the log; a file that cannot be renamed is told once in the log and on screen (TellNameRefused).
// The new names.
std::vector<std::string> GiveCarryableNames(const std::string& folder, const std::string& pattern,
                                            const std::string& ownMark = std::string());
// The name 1252 can hold that GiveCarryableNames gives the file system's name `bytes`.
std::string CarryableName(const std::string& bytes);

// The path under which a named file lies: `path` itself when it exists, else a file of that
// name in another letter case in the same folder, else `path` unchanged.
std::string PathOnDisk(const std::string& path);

// Anything under that name. Outside the work folders (platform/WorkFolders.h) a link is followed;
// below one it is an entry of its own, never what it points at (Exists true, IsFolder false).
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
// True when a plain file has the name (a link there is none, whatever it points at).
bool IsPlainFile(const std::string& path);
// The size in bytes of the plain file at the name (a link there is none), without opening it:
// what a reader of outside files looks at before it reads. False when no plain file is there.
bool PlainFileSize(const std::string& path, int64_t& size);
// Anything under the name, wherever it lies: a link is an entry of its own, never what it points
// at (one that leads nowhere counts too). Below a work folder a link on the way finds nothing.
bool EntryExists(const std::string& path);
// True when the user may read the file the name stands for (links followed only outside a work
// folder; below one a link at the name is nothing to read). Looks at the permissions, opens
// nothing.
bool MayRead(const std::string& path);
// True when the file system refuses this program writing the file at the name: asked the way a
// share answers it, by an open for writing through the folder's descriptor (nothing written,
// closed at once), never guessed from its modes (a share mounted for one account shows modes that
// say nothing of what its server lets this account do): EACCES or EPERM. False when it may, when
// nothing stands there (whoever makes it may), on a file system mounted read-only (no account
// writes there), and when no answer can be had now (the share does not answer: the caller's own
// calls meet that).
bool WriteRefused(const std::string& path);
// Whether an account of the user `uid` and group `gid` (the owner of an entry another program
// left) could write the file `file` (its stat) by its modes: its owner, a member of its group where
// the group writes it (in the clinic's folders every file has the folder's group), anyone where
// all do; root always. For what another account did, which no open of this program can ask.
bool AccountCouldWrite(uid_t uid, gid_t gid, const struct stat& file);
// The device and inode of the file a name stands for (links followed only outside a work folder),
// to know one file under two spellings; false when nothing is there.
bool FileIdentity(const std::string& path, dev_t& device, ino_t& inode);

// Calendar seconds (with fractions) of the last write of the file (links followed only outside a
// work folder); false when it cannot be looked at.
bool LastWriteTime(const std::string& path, double& seconds);

// 1 read-only, 0 writable, -1 missing.
int ReadOnlyState(const std::string& path);
// Takes every write permission away (never through a link at the name). True on success.
bool SetReadOnly(const std::string& path);
// Gives the owner write permission back (the "normal" attribute; never through a link). True
// on success.
bool SetWritable(const std::string& path);

// Changes the permissions of the plain file `path` to change(its permissions), only when it is
// the user's own, and only through a descriptor of it opened without following a link (below a
// work folder, platform/WorkFolders.h, at no component either): never by its name. True when done.
bool ChangeModeOfOwnFile(const std::string& path, const std::function<mode_t(mode_t)>& change);
// Test seam: `beforeChange` runs between the open of the file and the change of its mode (where
// another account's swap of the name would land); an empty function ends it.
void SetModeChangeSeam(std::function<void(const std::string&)> beforeChange);

// Deletes a file as Windows does: a folder or a read-only file is refused. On failure `error`
// receives the errno-style reason (ENOENT, EISDIR, EACCES, ...).
bool RemoveFile(const std::string& path, int& error);

// Removes the folder `folder` with everything in it, never through a link: a link met at any
// level (the folder's own name included) is removed as an entry of its own, what it points at is
// left alone. True when nothing is left under the name.
bool RemoveFolderTree(const std::string& folder);
// Makes a new folder in the system's temporary folder ($TMPDIR, else /tmp) that only the user
// may enter, under a name nobody else has. Its path (without a trailing '/'), "" on failure.
std::string CreatePrivateScratchFolder();
// True while `folder` is one CreatePrivateScratchFolder made in this process and still stands as
// it was made: the same folder (never a link), this account's, entered by nobody else.
bool IsOwnScratchFolder(const std::string& folder);

// Creates exactly the last level of the path; false when it exists or its parent is missing.
bool CreateFolder(const std::string& path);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool CreateFolders(const std::string& path);

// True when a new file can be created in `folder` and opened again for reading and writing, as
// the program does with its files. The test file gets a name of its own (never an existing file)
// and is removed again.
bool CanCreateFileIn(const std::string& folder);
// What the file system of `folder` refuses of what the program needs there, as the last
// CanCreateFileIn of the folder found it (a plain text for the user: a file system that opens no
// file for reading and writing at once, errno EPERM then); empty when nothing is refused.
std::string FileSystemRefusal(const std::string& folder);
// Removes the test files whose removal failed so far (a share that refused it for a moment); a
// program calls it as it ends, so that none stays behind until another test of the folder.
void RemoveLeftTestFiles();

// The current folder with a trailing '/'; "" when it cannot be read.
std::string CurrentFolder();
// The user's documents folder with a trailing '/'; "" when the system names none.
std::string DocumentsFolder();
// Full path of a module loaded in this process whose file name is `fileName` (letter case
// ignored; a Windows name "X.DLL" also finds "X.so" and "libX.so"); "" when none is loaded.
std::string LoadedModulePath(const std::string& fileName);
// Full path of the loaded module (the program or a plug-in) whose image holds `address`; the
// program's path when no other module holds it.
std::string ModulePathOf(const void* address);

}  // namespace platform
