#pragma once
// Clearing away what killed processes left: temporary files that a write never finished (a
// crash or kill -9 between creating and renaming them). A file is stale only when no live
// process claims it (platform/FileClaim.h: every writer of such a file claims it while it
// writes) and when it was last written long enough ago that even a writer that has just created
// it and not claimed it yet cannot be meant.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A file younger than this is never stale: far more than a writer needs between creating the
// file and claiming it, far less than a restart after a kill takes to matter.
constexpr int kStaleAfterSeconds = 60;

// Removes each plain file of `folder` whose name `leftover` accepts, that no live process claims
// and that was last written `minAgeSeconds` or more ago. Returns the names removed (a file that
// could not be removed is not among them).
std::vector<std::string> RemoveStaleFiles(const std::string& folder,
                                          const std::function<bool(const std::string& name)>& leftover,
                                          int minAgeSeconds = kStaleAfterSeconds);

// Removes each plain file of `folder` whose name `leftover` accepts, that no live process of this
// computer claims and that this program no longer sees renewed (platform/RenewalWatch.h, the limit
// in seconds): what a killed writer of another computer left in a shared folder, whose claim
// never reached this one. Meant for every poll of a folder: a file goes at the first look after
// it stayed unchanged for the limit (at once when its age on the share is over it). Returns the
// names removed.
std::vector<std::string> RemoveUnrenewedFiles(const std::string& folder,
                                              const std::function<bool(const std::string& name)>& leftover,
                                              int64_t limitSeconds);

}  // namespace platform
