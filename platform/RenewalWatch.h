#pragma once
// Whether a file that a holder keeps alive by rewriting it (a writer claim, the binding lock,
// the polling stamp, an import record) is still seen renewed. What stands at the name is input:
// any account of the group may have put it there, with any time, any content, as a folder or as a
// file nobody else may read. So its holder counts as alive only while this program sees it
// change: the facts at the name (the kind of entry, its size, its write and change times to the
// nanosecond, and the first bytes of a plain file it may read) are remembered with the moment
// this process first saw them (its own steady clock); once they stayed the same for the limit as
// watched here, it is stale, whatever time it carries (one in the future included), whatever
// process it names and whoever wrote it. A plain file whose age on the share
// (platform/ShareClock.h) is already over the limit is stale at once; a time in the future is no
// age. The watch is bounded: beyond the names it holds, a name first looked at is not believed
// (stale at once); no number of names planted beside a holder's file, and no order of looks,
// makes that file "first seen now" again while this program keeps looking at it.
//
// Every judgement of another holder's life goes through here and platform/HolderIdentity.h
// (scripts/check_holder_liveness.py keeps it so). Any thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class Renewal {
    Missing,  // nothing stands at the name
    Renewed,  // seen changing within the limit (or first seen now)
    Stale,    // unchanged for the limit as watched here, or older than the limit on the share
};

// Looks at `path` now and says whether it is still renewed, the limit in seconds.
Renewal WatchRenewal(const std::string& path, int64_t limitSeconds);
// The same for a file its holder never rewrites once made (the binding lock): stale once what
// stands at the name stood there unchanged for the limit as watched here, or something has stood
// there for twice the limit, changing or not (Missing when nothing stands there, which starts the
// watch anew, as does a change met after this program did not look for longer than the limit).
Renewal WatchStanding(const std::string& path, int64_t limitSeconds);
// Forgets what was seen at `path` (this process wrote, replaced or removed it).
void ForgetRenewal(const std::string& path);
// The moment now on the clock the watches measure with: how long a file of this program's own has
// stood, as a watch of another program would see it at the most.
std::chrono::steady_clock::time_point WatchClockNow();

// Test seams: every watch forgotten; the clock the watch measures with (empty: the steady clock).
void ForgetAllRenewals();
void SetRenewalClock(std::function<std::chrono::steady_clock::time_point()> clock);

}  // namespace platform
