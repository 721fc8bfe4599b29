#pragma once
// Who holds a file that several programs share (a database's writer claim, its journal, the
// binding lock, the polling stamp, an import record), beyond the computer's name: computers set
// up from one image, or a container, share their name, and a process id means nothing on another
// computer or after a restart. Every process has a token made at random at its start (made anew
// in a child of fork()), which no other process on any computer has; beside it the file names
// where the process runs: the kernel's boot id, its PID namespace, its process id and the
// moment it started (clock ticks after boot), so that a program of the very same boot and
// namespace can tell at once that this very process ended.
//
// The computer's name stays what titles and notices show; it never decides who holds.
#include <cstdint>
#include <string>

namespace platform {

struct HolderIdentity {
    std::string token;  // 32 lower-case hex digits, this process's start
    std::string boot;   // /proc/sys/kernel/random/boot_id ("" when unknown)
    std::string space;  // the PID namespace, the number of /proc/self/ns/pid ("" when unknown)
    int64_t pid = 0;
    int64_t started = 0;  // start time in clock ticks after boot (/proc/<pid>/stat), 0 unknown
};

// This process's identity.
const HolderIdentity& OwnHolder();

// 32 lower-case hex digits of the kernel's random source: a token nobody else comes to.
std::string RandomToken();

// The identity as one line of printable ASCII without its line end
// ("H1 <token> <boot> <space> <pid> <started>"), and back. False when the line is none of ours
// (it is then no proof of anything).
std::string HolderLine(const HolderIdentity& identity);
bool ParseHolderLine(const std::string& line, HolderIdentity& identity);

enum class HolderState {
    Self,     // this process (its token)
    Running,  // another process of this boot and PID namespace that runs: that very process
              // (which proves no holder alive on its own: a hung holder runs, and any account
              // can copy a running process's line into a file; whether it renews decides)
    Ended,    // of this boot and PID namespace, and that process is no more (its id free or
              // given to another process since)
    Unknown,  // another computer, container or boot: only whether it is seen renewing tells
};
HolderState StateOf(const HolderIdentity& identity);

}  // namespace platform
