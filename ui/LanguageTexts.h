#pragma once
// The language bundle in use by this module: its texts by resource id and its other files.
//
// The resource manager (ui/ResourceManager.h) puts a bundle in use when it loads one and takes
// it out of use when it releases it; without a bundle the table is empty and there are no
// bundle files. Each module (the program, each plug-in) has its own bundle in use. A text the
// bundle lacks reads as missing (LanguageText returns false; String_class::LoadText gives the
// empty text). Texts are code page 1252.
#include <functional>
#include <map>
#include <string>

// Looks up text `id`; true and the text when the bundle holds it.
bool LanguageText(int id, std::string& text);
// Replaces the whole table (tests use this; the bundle stays in use for its other files).
void SetLanguageTexts(std::map<int, std::string> texts);
// Reads a table from the content of a texts file: lines "id<TAB>text" (code page 1252; "\n",
// "\t", "\r" and "\\" escapes in the text; blank lines, lines starting with '#' and lines
// without an id and a tab are skipped; of an id given twice the last line counts).
std::map<int, std::string> ParseLanguageTexts(const std::string& content);
// Reads a table from a texts file into use. Returns false and leaves the table as it was when
// the file cannot be read.
bool LoadLanguageTextFile(const std::string& path);

// The Qt resource path of file `name` of the bundle in use (":/<root>/<name>"); "" while no
// bundle is in use.
std::string BundleResourcePath(const std::string& name);
// Puts the bundle registered under the Qt resource root `root` in use with its texts; an
// empty root takes the bundle out of use and empties the table. (The resource manager calls
// this.)
void SetBundleInUse(const std::string& root, std::map<int, std::string> texts);

// Calls `observer` with the id of every text looked up from now on; an empty function stops
// it. The bundle test uses this to learn the ids that functions compute.
void SetTextLookupObserver(std::function<void(int id)> observer);
