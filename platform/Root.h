#pragma once
// Where the system lives on this machine.
//
// The root of the system drive is $VELMORIN_ROOT when set, else the user's home folder. The
// program folder is the folder of the running executable (or, inside a plug-in, of the program
// that loaded it). Paths use '/' and end without a separator unless said otherwise.
#include <optional>
#include <string>

namespace platform {

// Root of the "system drive", with a trailing '/'.
std::string DriveRoot();
// Folder of the running executable, with a trailing '/'.
std::string ProgramFolder();
// Test seam: while set, ProgramFolder answers with `folder` (a trailing '/' is added), so a test
// that puts files into the program folder puts them into a folder of its own; nullopt ends it.
void SetProgramFolderOverride(std::optional<std::string> folder);
// Full path of the running executable.
std::string ProgramPath();
// The per-user configuration folder of the system: $XDG_CONFIG_HOME/Velmorin/ (or
// ~/.config/Velmorin/), with a trailing '/'. Not created here.
std::string ConfigFolder();

}  // namespace platform
