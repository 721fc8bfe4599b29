#pragma once
// The program's about box: the information window (ui/InfoWindow.h) over the main frame, with
// the program's version over the picture, closed with its Ok button.
//
// The About command makes one, sets InfoFenster to it, shows it with Anzeigen until Ok and
// deletes it; the destructor clears InfoFenster. When the program closes while the box is open,
// DestroyWindow ends it.
//
// With the picture: "Version No: " and the version with build number, black, in a 16-pixel font,
// bottom-left at (220, 115). Without the picture, on the plain background, in white and the
// system font, top-left aligned: language texts 32960 at (30, 180) and 32961 at (220, 180), and
// "Version No: " + version + " " at (30, 255). Client-area coordinates.
#include "ui/CommonWindow.h"
#include "ui/InfoWindow.h"

class StartInfo_klasse : public StartInfo_class, public CommonWindow_class {
public:
    explicit StartInfo_klasse(QWidget* owner);
    // Clears InfoFenster.
    ~StartInfo_klasse() override;

    // Runs ShowModal unless the window is visible already (IstSichtbar; then nothing).
    virtual void Anzeigen();

    // The version line of the box: with the picture "Version No: 4.9.2.0", without it
    // "Version No: 4.9.2.0 " (the running module's version with build number).
    static String_class VersionZeile(int mitBild);

protected:
    void PaintText(const QRect& updateRect) override;
};
