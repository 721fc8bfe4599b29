#pragma once
// The command line of the running process as one text, the way Windows hands it out: the
// arguments (program path first) joined by blanks, an argument that holds a blank or tab or
// is empty put in double quotes.
#include <string>

namespace platform {

// "" when the system cannot tell.
std::string ProcessCommandLine();

// Test seam: while set, ProcessCommandLine answers with `text`; ClearCommandLineOverride ends it.
void SetCommandLineOverride(const std::string& text);
void ClearCommandLineOverride();

}  // namespace platform
