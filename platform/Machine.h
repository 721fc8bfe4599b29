#pragma once
// What the desktop and the operating system tell about the machine: the primary screen, text
// measures in a font, the host and user names, the width of the system.
//
// Screen and text measures are the installed desktop's (platform/Desktop.h), asked on the GUI
// thread; without a desktop they give the answers of a missing desktop: 0 x 0 and square
// pixels. Texts are code page 1252 bytes.
#include <cstdint>
#include <string>

class QFont;

namespace platform {

struct PixelSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Size of the primary screen in (device-independent) pixels.
PixelSize PrimaryScreenSize();
// Vertical over horizontal pixels per millimetre of the primary screen; 1.0 when unknown.
double PixelAspectRatio();
// Height: the font's ascent + descent. Width: the font's average character width for an empty
// text, else the sum of the advance widths of its characters.
PixelSize TextSize(const QFont& font, const std::string& text);

// Host name, and name of the user the process runs as, each at most 259 characters in code
// page 1252 (characters it lacks become '?'); empty when the system cannot tell.
std::string ComputerName();
std::string UserName();
// Test seam: the computer name that ComputerName gives from now on ("" gives back the system's),
// so that one test process can stand for two computers of a clinic.
void SetComputerNameForTests(const std::string& name);

// True when the operating system runs on a 64-bit processor architecture.
bool Is64BitSystem();

}  // namespace platform
