#pragma once
// A folder the program refuses to work in (a link of another account stands at it or on its way)
// is told on screen: one standing warning a folder for the whole run, in the program's language,
// besides the line in the log. The program turns it on when it starts.

// Turns the notices on or off.
void TellRefusalsOnScreen(bool on);

// The text of the notice; the folder follows it.
constexpr int kTextFolderRefused = 630;

// The text of the notice that something else than a folder (a file, a pipe) stands where the
// program keeps a folder of its own in a shared folder; the folder follows it. The program goes on
// without the folder.
constexpr int kTextNotAFolder = 631;
