#pragma once
// A name as a notice shows it. Names come from the shared folders, where anybody may put
// anything: a control character (a line feed, an escape) is shown as a visible escape ("\n",
// "\x1B"), so that a name stays one line of its notice, and a name longer than kLaengsterName
// characters is cut in its middle ("..."), its beginning and its end (the extension) kept.
// Every name (a file's or a folder's path) that goes into the text of a notice goes through it.
#include <sys/stat.h>

#include <cstddef>
#include <string>

constexpr std::size_t kLaengsterName = 200;

std::string NameImHinweis(const std::string& name);

// A file of the shared folders that another account may have left, as a notice names it: its name
// (as above), and what stands there and whose it is, so that the clinic's administrator can act;
// the name alone when nothing stands there.
std::string NameMitKonto(const std::string& path);

// What stands at a name (its lstat `info`; `unlesbar`: a file this program may not read) and the
// account that owns it, in a few words of the language in use: "a folder of the account "x"".
std::string EintragMitKonto(const struct stat& info, bool unlesbar);
