#pragma once
// Whether a program or script may be started by the program: a regular file owned by the user or
// by root, that no other user can change, in a folder no other user can write to (sticky
// folders such as /tmp included: another user could have put it there).
#include <string>

namespace platform {

// Why a file may not be started.
enum class TrustRefusal { None, NotAFile, OtherOwner, OthersMayWrite, FolderOthersMayWrite };

// True when the file may be started; otherwise false and the reason in plain words (for the error
// output) and as a kind (for a notice in the language in use).
bool ProgramTrusted(const std::string& path, std::string& reason, TrustRefusal& refusal);
bool ProgramTrusted(const std::string& path, std::string& reason);

}  // namespace platform
