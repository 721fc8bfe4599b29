#pragma once
// The text table of the language bundle in use: language texts by resource id.
// A text the bundle lacks reads as missing (LanguageText returns false).
#include <map>
#include <string>

// Looks up text `id`; true and the text when the bundle holds it.
bool LanguageText(int id, std::string& text);
// Replaces the whole table (the bundle loader and tests use this).
void SetLanguageTexts(std::map<int, std::string> texts);
// Reads a table from a text file of lines "id<TAB>text" (code page 1252; "\n" and "\t" and
// "\\" escapes in the text; blank lines and lines starting with '#' are skipped). Returns
// false and leaves the table as it was when the file cannot be read.
bool LoadLanguageTextFile(const std::string& path);
