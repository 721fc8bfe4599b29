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

// True when the word begins with one of the program's switch words (those the start-up, the
// command-line event and the practice-software links read).
bool IstSchalter(const std::string& word);
// The file a command line asks to open: its first word after the program path that is no switch
// (a path that merely begins with '/' is a file); empty when none.
String_class DateiWort(const String_class& commandLine);
// "/__MULTI__" in any case of letters: a further full instance starts.
int IstMulti(const String_class& commandLine);
// "/__NOTIFY__" exactly as written: the instance was started by the program's own restart.
int IstNotify(const String_class& commandLine);
// The arguments of the instance a restart starts: this command line's arguments after the
// program path, each as it was, without its first "/__NOTIFY__", and "/__NOTIFY__" at the end.
std::vector<std::string> NeustartArgumente(const String_class& commandLine);
