#pragma once
// The clock of a shared folder. The computers of a clinic that share a folder need not agree on
// the time, and a lock one of them takes may never reach the others; so whether a file there is
// still kept alive (a claim, a polling stamp) is judged by its age in the share's own time: a
// file this program has just written on the share carries the share's present time as its write
// time, and another file's age is the difference of the two write times, never a reading of this
// computer's clock.
//
// The share's present time is learnt by writing a small probe file there ("RxClock" with the
// temporary mark, platform/AtomicFile.h, so that one a killed program left is cleared like any
// temporary) and reading its write time back; the difference to this computer's clock is then
// kept for half a minute per folder, so a test costs a create only that often. Where nothing can
// be written (a folder this program may only read), this computer's clock stands in.
#include <cstdint>
#include <string>

namespace platform {

// The present time of the share that holds `folder` (seconds since 1970 as the share counts
// them); this computer's time when no probe can be written there.
int64_t ShareNow(const std::string& folder);
// Seconds since `path` was last written, in its share's time (never below zero); false when the
// file cannot be examined (missing, or no plain file), and when its time lies in the future
// (more than the few seconds two clocks' rounding explains: errno ERANGE), which no write on the
// share stamped and which therefore tells no age at all. A link is never followed below a work
// folder.
bool AgeOnShare(const std::string& path, int64_t& seconds);
// Test seam: forget the differences learnt, so that the next call writes a probe again.
void ForgetShareClocks();

}  // namespace platform
