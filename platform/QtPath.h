#pragma once
// A path as the file system names it (its bytes, as every std::string path of the program holds
// them) into a Qt text and back. Paths cross into Qt only here; the program's 1252 texts take
// the code-page conversion of the window layer instead.
#include <QString>
#include <string>

namespace platform {

QString QtPath(const std::string& path);
std::string PathFromQt(const QString& path);

}  // namespace platform
