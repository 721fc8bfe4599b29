#pragma once
// A claim a process holds on a file it works on, for as long as it lives: an advisory lock on
// one byte of the file far beyond its content (an open-file lock), which the system drops when
// the process ends, however it ends (a crash or kill -9 included). The claim follows the file
// through renames in its folder, so a file taken under one name and renamed keeps its owner; no
// mark file lies beside it.
//
// Every claimer takes the same kind of lock, whoever owns the file: a read lock on the claim
// byte through a descriptor open for reading, then a look whether another open holds a lock
// there (then the file is that one's, and the new lock goes again). Every user who can read the
// file thus sees every claim on it, and two claimers that meet in the act may both step back,
// never both keep it. The claim holds up no open of the file (platform/FileShare.h).
//
// Another process that meets the file can thus tell a file in work (its owner still runs) from
// one an ended process left behind, and only a file nobody claims may be taken over. A file
// system that gives no locks (a network share without a lock service) has nothing to coordinate
// with: there a claim is granted as to the only program, and the error output says so once
// (platform/LockCalls.h). The claim's descriptor is not inherited by started programs.
#include <functional>
#include <string>

namespace platform {

class FileClaim {
public:
    // What taking a lock file gave.
    enum class Result {
        Claimed,        // held now
        Uncoordinated,  // the file system gives no locks there: work as the only program
        Held,           // another open (another process, or this one) holds it
        Unusable,       // no lock file can be had there (a folder, a link, no access, no folder,
                        // a lock call that keeps failing on it)
    };

    FileClaim() = default;
    ~FileClaim();  // gives the claim back
    FileClaim(FileClaim&& other) noexcept;
    FileClaim& operator=(FileClaim&& other) noexcept;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Claims the file `path` (a claim held before is given back first); a link is never
    // followed. True when the caller may work on the file: it is claimed now, or the file
    // system gives no locks. False when the file is missing or cannot be read, or when a live
    // process (this one included, through another claim) holds it.
    bool Take(const std::string& path);
    // Claims the lock file `path`, made (empty, readable by all) when it is missing; never
    // through a link, and only a plain file. The cause of an Unusable result is left in errno.
    Result TakeLockFile(const std::string& path);
    // Takes over `fd`, a descriptor of a file the caller made itself, and claims the file
    // through it (the claim held before is given back first). True when the caller may work on
    // the file (claimed, or the file system gives no locks); false (and `fd` closed) when a lock
    // call fails on it.
    bool Adopt(int fd);
    // Gives the claim back; nothing when none is held.
    void Release();
    bool Held() const { return fd_ >= 0; }
    // The descriptor that holds the claim (-1 when none is held). It is open for reading, and
    // for writing too when it came through Adopt with such a descriptor.
    int Descriptor() const { return fd_; }
    // True when `path` names (without following a link) the file the claim is held on.
    bool StandsFor(const std::string& path) const;
    // A rename or removal of the claimed file, now at `path`, made by `change` (true when done;
    // errno says why not; a rename puts the file's new name into its argument). A share that
    // refuses to change a file the process holds open (smbnetfs answers EBUSY) gets the change
    // without the claim: it is given back for it and taken again on the file at its new name, or
    // at `path` when the change failed (not after a removal). Once refused, the claim's later
    // changes go without it at once. True when the change was made; Held() then says whether the
    // claim stands (false when another process claimed the file in the moment between: the file
    // is that one's now).
    bool Change(const std::string& path, const std::function<bool(std::string& renamedTo)>& change);
    // Whether a change of the claimed file was refused while it was open (see Change).
    bool ChangesRefusedWhileOpen() const { return refusedWhileOpen_; }

private:
    Result Lock(int fd, const std::string& path);

    int fd_ = -1;
    bool refusedWhileOpen_ = false;
};

// Claims the file that `fd` stands for, until that descriptor is closed: what a writer that
// made the file itself uses. True when claimed, or when the file system gives no locks.
bool ClaimOpenFile(int fd);

// 1 when a live process holds a claim on the file, 0 when none does (or the file system gives
// no locks), -1 when the file cannot be examined (missing, not readable).
int FileClaimed(const std::string& path);

}  // namespace platform
