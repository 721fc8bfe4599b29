#pragma once
// The process's error output (stderr), for messages that must get out when nothing else works.

namespace platform {

// Writes `text` and a line break straight to the error output. Allocates nothing and takes no
// lock, so it may run inside a failing allocation (the new-handler).
void WriteErrorLineRaw(const char* text);

}  // namespace platform
