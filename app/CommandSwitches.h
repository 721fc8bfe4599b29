#pragma once
// Switches of the command line. The command line is split into words at blanks (a part in
// double quotes stays one word); a switch is a word that begins with its key ("/RESET",
// "/X:"), compared without regard to case, so that a file path that merely contains the
// letters of a key never counts as that switch.
#include <string>
#include <vector>

#include "core/StringClass.h"

std::vector<std::string> KommandozeilenWorte(const String_class& commandLine);
// 1 when a word begins with the key.
int SchalterVorhanden(const String_class& commandLine, const char* key);
// The rest of the first word that begins with the key (its quotes removed); 0 when none.
int SchalterWert(const String_class& commandLine, const char* key, String_class& value);
