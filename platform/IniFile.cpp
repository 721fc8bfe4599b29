/*
 * Holds an INI document as a plain list of text lines and interprets them anew at each query, so
 * there is no parsed copy to keep in step and untouched lines survive an edit. Queries and edits
 * first find the header line of a section, then search the lines up to the next header for the
 * key. The two profile functions at the end load the file for one call; the writing one edits the
 * lines and saves them only when something changed. Indexes into the list hold only until the next
 * insertion or removal.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Folds only the ASCII letters a to z, independent of the locale: "Key" equals "KEY", while
// accented bytes of code page 1252 must match exactly.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The name of a "[section]" line, or false when the line is no section line.
bool SectionName(const std::string& line, std::string& name)
{
    const std::string t = Trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    const std::size_t close = t.find(']');
    // A header without its ']' still counts, with the rest of the line as its name: "[ab" gives
    // "ab". Text after the first ']' is ignored, so "[ab] x" gives "ab" too.
    name = Trim(close == std::string::npos ? t.substr(1) : t.substr(1, close - 1));
    return true;
}

// Key and value of a "key=value" line, or false when the line has no '='.
bool Entry(const std::string& line, std::string& key, std::string& value)
{
    // The first '=' splits the line, so a value may contain more of them: "a=b=c" gives key "a"
    // and value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}
}  // namespace

bool IniFile::Load(const std::string& path)
{
    lines_.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        // The failed read alone does not tell a missing file from an unreadable one; only ENOENT
        // counts as an empty document, so that a caller does not save over contents it never saw.
        struct stat st {};
        return ::stat(PathOnFileSystem(path).c_str(), &st) != 0 && errno == ENOENT;
    }
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(std::move(line));
        // Steps past the '\n'. A file ending in a line end thus yields no extra empty line, and
        // one without it still yields its last line, since `pos` then lies beyond the size.
        pos = end + 1;
    }
    return true;
}

bool IniFile::Save(const std::string& path) const
{
    std::string bytes;
    for (const std::string& line : lines_) {
        bytes += line;
        bytes += "\r\n";
    }
    return ReplaceFileAtomically(path, bytes);
}

int IniFile::FindSection(const std::string& section) const
{
    const std::string wanted = Trim(section);
    std::string name;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (SectionName(lines_[i], name) && SameName(name, wanted))
            return static_cast<int>(i);
    }
    return -1;
}

// `header` must be the index of a section line. Without a later header the result is the number of
// lines, which is valid as an end for loops, insertion and erasing.
int IniFile::SectionEnd(int header) const
{
    std::string name;
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && !SectionName(lines_[i], name))
        ++i;
    return static_cast<int>(i);
}

int IniFile::FindKey(int header, const std::string& key) const
{
    const std::string wanted = Trim(key);
    const int end = SectionEnd(header);
    std::string k, v;
    for (int i = header + 1; i < end; ++i) {
        if (Entry(lines_[static_cast<std::size_t>(i)], k, v) && SameName(k, wanted))
            return i;
    }
    return -1;
}

bool IniFile::Lookup(const std::string& section, const std::string& key, std::string& value) const
{
    const int header = FindSection(section);
    if (header < 0)
        return false;
    const int line = FindKey(header, key);
    if (line < 0)
        return false;
    // `value` is written only here, so a failed lookup leaves the caller's string as it was.
    std::string k;
    Entry(lines_[static_cast<std::size_t>(line)], k, value);
    return true;
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    int header = FindSection(section);
    if (header < 0) {
        lines_.push_back("[" + Trim(section) + "]");
        lines_.push_back(Trim(key) + "=" + value);
        return;
    }
    const int line = FindKey(header, key);
    if (line >= 0) {
        // The key keeps the spelling of the file, not that of the caller, but blanks around it and
        // the '=' go: setting "KEY" to 2 turns " Key = 1" into "Key=2".
        std::string k, v;
        Entry(lines_[static_cast<std::size_t>(line)], k, v);
        lines_[static_cast<std::size_t>(line)] = k + "=" + value;
        return;
    }
    // After the last non-blank line of the section, so that blank separator lines stay last.
    int at = SectionEnd(header);
    // With "[A]", "x=1", "", "[B]" the section ends at 3 and `at` steps back to 2, so the new
    // entry goes before the blank line. The bound keeps it below the header when the section has
    // only blank lines.
    while (at > header + 1 && Trim(lines_[static_cast<std::size_t>(at - 1)]).empty())
        --at;
    lines_.insert(lines_.begin() + at, Trim(key) + "=" + value);
}

void IniFile::AddSection(const std::string& section)
{
    if (FindSection(section) < 0)
        lines_.push_back("[" + Trim(section) + "]");
}

bool IniFile::RemoveKey(const std::string& section, const std::string& key)
{
    const int header = FindSection(section);
    if (header < 0)
        return false;
    const int line = FindKey(header, key);
    if (line < 0)
        return false;
    // Only the first match goes; a duplicate key further down in the section is the one found from
    // then on.
    lines_.erase(lines_.begin() + line);
    return true;
}

bool IniFile::RemoveSection(const std::string& section)
{
    bool removed = false;
    // Searches again after each removal, because erasing shifts the later lines. Removing just the
    // first match would let a duplicate section take its place in lookups.
    for (int header = FindSection(section); header >= 0; header = FindSection(section)) {
        lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
        removed = true;
    }
    return removed;
}

bool IniFile::HasSection(const std::string& section) const
{
    return FindSection(section) >= 0;
}

std::vector<std::string> IniFile::Sections() const
{
    std::vector<std::string> names;
    std::string name;
    for (const std::string& line : lines_) {
        if (SectionName(line, name))
            names.push_back(name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(const std::string& section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    const int header = FindSection(section);
    if (header < 0)
        return entries;
    const int end = SectionEnd(header);
    std::string k, v;
    for (int i = header + 1; i < end; ++i) {
        if (Entry(lines_[static_cast<std::size_t>(i)], k, v))
            entries.emplace_back(k, v);
    }
    return entries;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path)
{
    IniFile file;
    std::string value;
    // A key that is present with an empty value returns the empty text, not the default.
    if (!file.Load(path) || !file.Lookup(section, key, value)) {
        std::string fallback = defaultValue;
        while (!fallback.empty() && fallback.back() == ' ')
            fallback.pop_back();
        return fallback;
    }
    // The size check keeps a lone quote as it is. One pair is removed at most, and only when both
    // ends match: '"a"' becomes 'a', while '"a' stays unchanged.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path)
{
    if (!section)
        return false;
    IniFile file;
    // Stopping here keeps an existing but unreadable file from being replaced by a document
    // holding just the new entry.
    if (!file.Load(path))
        return false;
    // The key is tested before the value, so a null key removes the section whatever `value` is. A
    // removal that finds nothing succeeds without saving, which leaves a missing file missing.
    if (!key) {
        if (!file.RemoveSection(section))
            return true;
    } else if (!value) {
        if (!file.RemoveKey(section, key))
            return true;
    } else {
        file.Set(section, key, value);
    }
    return file.Save(path);
}

}  // namespace platform
