#pragma once
// A lock file in a folder that several computers share, taken by an exclusive create: of all the
// programs that reach for it, on whatever computer and through whatever mount, the share lets
// exactly one make it. It names its holder (computer, process, a token of the taking) and goes
// when the holder gives it back.
//
// A holder that ended without giving it back (a crash, a kill, a computer that died) leaves it
// standing. It counts as left, and is broken, when this computer's boot shows that the process
// it names (by its identity, platform/HolderIdentity.h) ended (at once), or else once it has
// stood, as this program watches it (platform/RenewalWatch.h, WatchStanding), for the bound its
// user gives (a new one that came after a left one was broken and taken anew for the bound again;
// one that changes again and again, another account's doing, as no holder rewrites it once made,
// for twice the bound), or is that old in the share's own time (platform/ShareClock.h), whatever
// time it carries and whatever process it names. The computer's name never decides. A left lock
// file is broken under a second one beside it ("<name>.breaking"), taken the same way, so that of
// two programs breaking it only one can, and only while it is still the one found left.
//
// The file is made with the group's mode (0660) whatever the umask. What stands at its name and
// is no lock file of the program's is input: a link or a pipe is taken away at once (the entry,
// never what it points at); a folder, a file too long or one this program may not read is
// watched the same way and set aside once left (platform/EntryAside.h), which Take reports
// (SetAside); until then no lock file can be had there (Unusable: its callers decide alone).
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/HolderIdentity.h"

namespace platform {

class OwnedLockFile {
public:
    enum class Result {
        Taken,     // held here now
        Held,      // another program (or another holder in this process) holds it
        Unusable,  // no lock file can be had there (no folder, no access, a share that does not
                   // answer, or something else stands at its name that is not left yet: a folder,
                   // EISDIR; a file too long, EFBIG; one this program may not read, EACCES);
                   // errno says why
    };

    OwnedLockFile() = default;
    ~OwnedLockFile();  // gives it back
    OwnedLockFile(const OwnedLockFile&) = delete;
    OwnedLockFile& operator=(const OwnedLockFile&) = delete;

    // Takes the lock file `path` (1252), breaking one left by a holder that ended (see above):
    // `leftAfterSeconds` is the bound of the renewal watch.
    Result Take(const std::string& path, int64_t leftAfterSeconds);
    // Removes the lock file when it is still the one taken here; nothing when none is held.
    void Release();
    bool Held() const { return !path_.empty(); }
    // True while the lock file taken here still stands as made here (nobody broke it meanwhile:
    // this computer or its share stopped for longer than its bound); false when none is held.
    bool StillOwn() const;
    // What stood at the name and was set aside by the last Take, in words for a notice ("a
    // folder of the account \"bob\", kept as <path>"); "" when nothing was.
    const std::string& SetAside() const { return setAside_; }
    // The same as facts, for a notice in the language in use: the entry's lstat, whether this
    // program may not read it, and the path it stays under ("" when it was removed).
    struct Aside {
        struct stat entry {};
        bool unreadable = false;
        std::string left;
    };
    const Aside& SetAsideFacts() const { return aside_; }

    // The holder a lock file's content names; false when it names none.
    struct Holder {
        std::string computer;
        int64_t process = 0;
        std::string token;
        HolderIdentity identity;  // where the holder runs (a file of an earlier version names none)
        bool identified = false;
    };
    static bool ReadHolder(const std::string& content, Holder& holder);

private:
    std::string path_;
    std::string content_;
    std::string setAside_;
    Aside aside_;
};

}  // namespace platform
