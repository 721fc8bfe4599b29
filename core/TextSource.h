#pragma once
// Where core looks its language texts up.
//
// core loads no language bundle itself: the window layer installs the texts of its bundle in use
// when the program, a plug-in or a test program starts (ui/ToolkitServices.h). Without an
// installed source every text is missing.
#include <string>

class TextSource_class {
public:
    virtual ~TextSource_class();

    // True and the text (code page 1252) when text `id` is there.
    virtual bool Text(int id, std::string& text) = 0;

    // The source of this module (nullptr removes it); the caller keeps it alive while it is
    // installed.
    static void Install(TextSource_class* source);
    static TextSource_class* Installed();

    // Looks text `id` up in the installed source; false without one.
    static bool Lookup(int id, std::string& text);
};
