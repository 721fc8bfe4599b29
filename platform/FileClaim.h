#pragma once
// A claim a process holds on a file it works on, for as long as it lives: an exclusive advisory
// lock on the file itself (an open-file lock on one byte beyond its content), which the system
// drops when the process ends, however it ends (a crash or kill -9 included). The claim follows the file
// through renames in its folder, so a file taken under one name and renamed keeps its owner; no mark file
// lies beside it.
//
// Another process that meets the file can thus tell a file in work (its owner still runs) from
// one an ended process left behind, and only a file nobody claims may be taken over. The claim's
// descriptor is not inherited by started programs.
#include <string>

namespace platform {

class FileClaim {
public:
    FileClaim() = default;
    ~FileClaim();  // gives the claim back
    FileClaim(FileClaim&& other) noexcept;
    FileClaim& operator=(FileClaim&& other) noexcept;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Claims the file `path` (a claim held before is given back first). False when the file is
    // missing or cannot be opened, or when a live process (this one included, through another
    // claim) holds it.
    bool Take(const std::string& path);
    // Gives the claim back; nothing when none is held.
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Claims the file that `fd` (open for writing) stands for, until that descriptor is closed: what
// a writer that made the file itself uses. True when claimed.
bool ClaimOpenFile(int fd);

// 1 when a live process holds a claim on the file, 0 when none does, -1 when the file cannot be
// examined (missing).
int FileClaimed(const std::string& path);

}  // namespace platform
