#pragma once
// A lock file in a folder that several computers share, taken by an exclusive create: of all the
// programs that reach for it, on whatever computer and through whatever mount, the share lets
// exactly one make it. It names its holder (computer, process, a token of the taking) and goes
// when the holder gives it back.
//
// A holder that ended without giving it back (a crash, a kill, a computer that died) leaves it
// standing. It counts as left, and is broken, when it names this computer and a process that no
// longer runs here (at once), or else once it is older, in the share's own time
// (platform/ShareClock.h), than the bound its user gives. A file that names nobody (one an
// earlier version left, or one met between its create and its first write) is judged by its age
// alone. A left lock file is broken under a second one beside it ("<name>.breaking"), taken the
// same way, so that of two programs breaking it only one can, and only while it is still the one
// found left.
#include <cstdint>
#include <string>

namespace platform {

class OwnedLockFile {
public:
    enum class Result {
        Taken,     // held here now
        Held,      // another program (or another holder in this process) holds it
        Unusable,  // no lock file can be had there (no folder, no access, or what stands at its
                   // name is no plain file this program can read: a folder, a link); errno says why
    };

    OwnedLockFile() = default;
    ~OwnedLockFile();  // gives it back
    OwnedLockFile(const OwnedLockFile&) = delete;
    OwnedLockFile& operator=(const OwnedLockFile&) = delete;

    // Takes the lock file `path` (1252), breaking one left by a holder that ended (see above)
    // once it is `leftAfterSeconds` old on the share.
    Result Take(const std::string& path, int64_t leftAfterSeconds);
    // Removes the lock file when it is still the one taken here; nothing when none is held.
    void Release();
    bool Held() const { return !path_.empty(); }

    // The holder a lock file's content names; false when it names none.
    struct Holder {
        std::string computer;
        int64_t process = 0;
        std::string token;
    };
    static bool ReadHolder(const std::string& content, Holder& holder);

private:
    std::string path_;
    std::string content_;
};

}  // namespace platform
