#pragma once
// The Windows font faces the program asks for, and the fonts of the set-up that stand in for
// them (fonts-liberation, fonts-dejavu-core). Every font the program makes takes its families
// from here, so that a picture looks the same whatever other fonts a machine has installed.
#include <string>
#include <vector>

namespace platform {

// The families to ask for, best first, in place of the Windows face `face` (compared without
// regard to case). A face the table does not know, or none, takes the stand-in of its Windows
// family, the high four bits of `pitchAndFamily` (roman: serif, modern or a fixed pitch in the low
// two bits: monospaced, else sans serif). The last family of each list carries the signs the
// first one lacks.
std::vector<std::string> FontFamilies(const std::string& face, int pitchAndFamily = 0);

// The face the program's windows and dialogs are drawn in ("MS Sans Serif").
inline constexpr const char* kDialogFace = "MS Sans Serif";

}  // namespace platform
