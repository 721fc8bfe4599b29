#pragma once
// The installation check: each receiver plug-in in the program folder must carry the first
// three numbers of the program's own version (System_klasse::VersionVergleichen with three
// parts, the one comparison of a library's version with the program's). A missing file or one
// without a version counts as different.
#include <string>

// The plug-in files, in the order they are checked.
inline constexpr const char* kPluginFiles[] = {"Brisault.so", "Kalvenor.so", "Semtiva.so"};

// 1 when all agree; 0 and the first differing file's name in `first` otherwise.
int PluginVersionenPruefen(const std::string& folder, std::string& first);
// 1 when the library at `path` carries the first three numbers of the program's version.
int PluginVersionPasst(const std::string& path);
