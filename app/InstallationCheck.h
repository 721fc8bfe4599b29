#pragma once
// The installation check: each receiver plug-in in the program folder must carry the first
// three numbers of the program's own version. A missing file or one without a version counts
// as different.
#include <string>

// The plug-in files, in the order they are checked.
inline constexpr const char* kPluginFiles[] = {"Brisault.so", "Kalvenor.so", "Semtiva.so"};

// 1 when all agree; 0 and the first differing file's name in `first` otherwise.
int PluginVersionenPruefen(const std::string& folder, const std::string& ownVersion, std::string& first);
// "a.b.c" of a version text "a.b.c.d"; "" when it has fewer numbers.
std::string DreiStellen(const std::string& version);
