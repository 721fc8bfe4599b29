#pragma once
// Another account of the group that shares the program's folders, as a test running as root
// plays it: links and files it owns (a user id no one of the machine has), and the reads of the
// calling thread without root's file override, so that a file the other account keeps to itself
// cannot be read (what the program meets when it runs as a user). Without root there is no other
// account to play: Da() is false and the rows that need it say so and are skipped.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace testenv {

class OtherAccount {
public:
    static constexpr uid_t kUid = 4711;
    static constexpr gid_t kGid = 4711;

    // Whether the tests run as root, who can make files of another account.
    static bool Da() { return ::geteuid() == 0; }
    static constexpr const char* kOhneRoot = "needs root to act as another account of the group";

    // A link of the other account at `path` to `target` (which may be missing).
    static bool Link(const std::string& path, const std::string& target)
    {
        return ::symlink(target.c_str(), path.c_str()) == 0 && ::lchown(path.c_str(), kUid, kGid) == 0;
    }
    // A file of the other account at `path` holding `bytes`, which only it may read.
    static bool PrivateFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return ::chown(path.c_str(), kUid, kGid) == 0 && ::chmod(path.c_str(), 0600) == 0;
    }
};

// For the calling thread, as long as the object lives, root may open no file its permissions deny
// him (the file override of the system is dropped): what another user meets.
class OhneDateiVorrecht {
public:
    OhneDateiVorrecht()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &kopf_, vorher_) != 0)
            return;
        __user_cap_data_struct ohne[2] = {vorher_[0], vorher_[1]};
        ohne[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        gesetzt_ = ::syscall(SYS_capset, &kopf_, ohne) == 0;
    }
    ~OhneDateiVorrecht()
    {
        if (gesetzt_)
            ::syscall(SYS_capset, &kopf_, vorher_);
    }
    OhneDateiVorrecht(const OhneDateiVorrecht&) = delete;
    OhneDateiVorrecht& operator=(const OhneDateiVorrecht&) = delete;

private:
    __user_cap_header_struct kopf_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct vorher_[2]{};
    bool gesetzt_ = false;
};

}  // namespace testenv
