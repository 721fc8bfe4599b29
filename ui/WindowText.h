#pragma once
// The one conversion between the system's texts (code page 1252) and the toolkit's (Unicode).
// Qt Core alone: the drawing objects use it as well as the windows.
#include <QString>
#include <string>

// Code page 1252 -> Unicode (every byte has a character; the five bytes 1252 leaves undefined
// keep their C1 control code).
QString WindowText(const std::string& text);
// Unicode -> code page 1252; a character the page lacks becomes '?'.
std::string TextOfWindow(const QString& text);
