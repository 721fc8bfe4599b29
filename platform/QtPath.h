#pragma once
// A path of the program (code page 1252, as all its texts) into a Qt text and back: a path
// crosses into Qt only here, through the one conversion of 1252 to and from Unicode (Qt's own
// file classes then give the file system its UTF-8).
#include <QString>
#include <string>

namespace platform {

QString QtPath(const std::string& path);
// "" when the path holds a character 1252 lacks; that is told once (TellNameRefused).
std::string PathFromQt(const QString& path);

}  // namespace platform
