#pragma once
// The document file types of the program, registered with the user's desktop: a shared-mime-info
// type for each template's extension (".phf" product databases, ".pvd" Octopus 101 files) in
// "<data>/mime/packages/velmorin-torvale.xml", and the program as the application that opens
// them in "<data>/applications/velmorin-torvale.desktop". <data> is $XDG_DATA_HOME, else
// "~/.local/share". A file whose text is already right is not rewritten; nothing else on the
// desktop is touched. GUI thread only.
#include <string>

// The MIME type of a template's extension ("phf", "pvd").
std::string DateitypMime(const std::string& extension);
// The "Exec" value of the desktop entry for a program path: the path quoted and escaped as
// desktop entries want it, then the file argument. Empty when the path holds a control
// character (nothing is registered then).
std::string DesktopExec(const std::string& programPath);
// Writes both files; 1 when they are current.
int DateitypenRegistrieren();
