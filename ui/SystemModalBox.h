#pragma once
// The message box that stands above every window of the program and has no owner (the
// system-modal box of Windows): an exclamation icon, the caption, the text and one OK button.
// Used where no dialog of the program can be relied on yet, such as a missing language bundle.
//
// While a DialogScript is installed (tests) the box is recorded there (kind SystemModal) and
// not shown. Without a Qt widget application, or off its thread, caption and text go to the
// standard error stream instead.
#include <string>

// Shows the box and returns when the user closed it. Caption and text are code page 1252.
void ShowSystemModalBox(const std::string& caption, const std::string& text);
