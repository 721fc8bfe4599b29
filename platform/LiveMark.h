#pragma once
// A mark that a process holds on a folder for as long as it lives: a shared advisory lock
// (flock) on the folder itself, which the system drops when the process ends, however it ends
// (a crash or kill -9 included). Another process can thus tell whether anyone who set the mark
// still runs, without a file of its own and without trusting a process id.
//
// Several holders (processes, or modules of one process) may hold the mark at once; a test of
// the mark takes it exclusively for an instant and gives it back, so a holder that meets such a
// test tries again for a short while. The descriptors are not inherited by started programs.
#include <string>

namespace platform {

// Holds the mark on `folder` (kept until DropLiveMark or the end of the process); true when it
// is held now. Holding it again is cheap. A folder whose file system gives no locks holds no
// mark (the error output says so once): readers of such a folder cannot examine the mark.
bool HoldLiveMark(const std::string& folder);
// Gives the mark on `folder` back (nothing when it is not held here).
void DropLiveMark(const std::string& folder);
// 1 when a live process (this one included) holds the mark on `folder`, 0 when none does, -1
// when the folder cannot be examined (missing, or its file system gives no locks).
int LiveMarkHeld(const std::string& folder);

}  // namespace platform
