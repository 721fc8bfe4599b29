#pragma once
// What tells one state of a file from another as finely as its file system keeps it: which file
// stands at the name, its size and the nanoseconds of its last write. Another program that writes
// the file in place changes its mark; two marks read before and after a read of the file that are
// equal say that no write was seen in between. A share may keep its times to the second only:
// then a write of the same size within the second leaves the mark as it was, and the reader needs
// a check of its own of what it read.
#include <cstdint>
#include <string>

namespace platform {

struct FileMark {
    bool exists = false;  // something stands at the name
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t writeNs = 0;  // the last write, nanoseconds since 1970

    bool operator==(const FileMark&) const = default;
};

// The mark of what stands at `path` now (its name looked up as the platform does; below a work
// folder never through a link). Nothing there, or nothing that can be looked at: exists false.
FileMark MarkOf(const std::string& path);

}  // namespace platform
