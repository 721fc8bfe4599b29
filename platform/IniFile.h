#pragma once
// INI files with the behaviour of the Windows profile functions.
//
// A file is lines of "[section]" and "key=value". Section and key names match without regard
// to case; names and values are trimmed of blanks and tabs; the first matching section and the
// first matching key in it are the ones found. Lines that are neither (comments, blank lines,
// lines without '=') are kept as they are. Texts are bytes (code page 1252); lines are written
// with CR LF and read with or without the CR. A file is replaced as a whole (written beside
// and renamed into place).
#include <string>
#include <utility>
#include <vector>

namespace platform {

class IniFile {
public:
    // Reads the file. A missing file reads as an empty document (true); false when the file
    // exists but cannot be read, and the document is then empty.
    bool Load(const std::string& path);
    // Writes the document as the whole file. False when it could not be written; the old file
    // is then unchanged.
    bool Save(const std::string& path) const;

    // The value of `key` in `section`, trimmed, quotes kept. False when either is missing.
    bool Lookup(const std::string& section, const std::string& key, std::string& value) const;
    // Sets the value: replaces the first matching key, or adds the key after the last entry of
    // the section, or adds the section at the end of the document.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Adds an empty section at the end when none matches.
    void AddSection(const std::string& section);
    // Removes the first matching key of the section; false when there was none.
    bool RemoveKey(const std::string& section, const std::string& key);
    // Removes every matching section with its lines; false when there was none.
    bool RemoveSection(const std::string& section);

    bool HasSection(const std::string& section) const;
    // Section names in file order (as spelt in the file).
    std::vector<std::string> Sections() const;
    // The entries of the first matching section in file order: key and trimmed value.
    std::vector<std::pair<std::string, std::string>> Entries(const std::string& section) const;

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    // Index of the "[section]" line of the first matching section, or -1.
    int FindSection(const std::string& section) const;
    // One past the last line of the section that starts at `header`.
    int SectionEnd(int header) const;
    int FindKey(int header, const std::string& key) const;

    std::vector<std::string> lines_;
};

// GetPrivateProfileString: the value of `key` in `section` of the file at `path`, with one pair
// of enclosing quotes ('"' or '\'') removed; `defaultValue` (without trailing blanks) when the
// file, the section or the key is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path);

// WritePrivateProfileString: sets `key` in `section` to `value`; a null `value` removes the key,
// a null `key` removes the whole section. The file is created when missing (not for a removal).
// True when the file now holds the change.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path);

}  // namespace platform
