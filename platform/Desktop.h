#pragma once
// What only the desktop (a Qt GUI application) can answer or do: the bell, the primary screen and
// text measures in a font.
//
// platform needs Qt Core only: the window layer installs the desktop when the program, a plug-in
// or a test program starts (ui/ToolkitServices.h). Without one, or without a Qt GUI
// application object, the answers are those of a missing desktop: no bell, a 0 x 0 screen,
// square pixels and texts of 0 x 0.
#include <string>

#include "platform/Machine.h"

class QFont;

namespace platform {

class Desktop {
public:
    virtual ~Desktop();

    virtual void Bell() = 0;
    virtual PixelSize PrimaryScreenSize() = 0;
    virtual double PixelAspectRatio() = 0;
    virtual PixelSize TextSize(const QFont& font, const std::string& text) = 0;
};

// The desktop of this module (nullptr removes it); the caller keeps it alive while it is
// installed.
void InstallDesktop(Desktop* desktop);
Desktop* InstalledDesktop();

}  // namespace platform
