#pragma once
// What the program refuses to work with in its folders is told on screen: a folder where a link
// of another account stands at it or on its way, a name code page 1252 cannot hold, a named pipe,
// a device or a socket where a file was looked for. One standing warning a folder or name for the
// whole run, in the program's language, besides the line in the log. The program turns it on when
// it starts.

// Turns the notices on or off.
void TellRefusalsOnScreen(bool on);

// The texts of the notices; the folder or name follows each.
constexpr int kTextFolderRefused = 630;
constexpr int kTextNotAFileRefused = 631;
constexpr int kTextNameRefused = 632;

// The text of the notice that something else than a folder (a file, a pipe) stands where the
// program keeps a folder of its own in a shared folder; the folder follows it. The program goes on
// without the folder.
constexpr int kTextNotAFolder = 633;
