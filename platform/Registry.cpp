#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/IniFile.h"
#include "platform/LockCalls.h"
#include "platform/Root.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {
const char kHex[] = "0123456789abcdef";

std::string HexByte(unsigned char c)
{
    std::string s;
    s += kHex[c >> 4];
    s += kHex[c & 15];
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Escapes what the line form cannot carry: the escape character itself, control bytes, '='
// (names only), a leading '[' or '@', and blanks at either end (which the INI reader trims).
std::string Escape(const std::string& text, bool isName)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool atEnd = i == 0 || i + 1 == text.size();
        if (c == '\\' || c < 0x20 || c == 0x7f || (isName && c == '=') ||
            (i == 0 && (c == '[' || c == '@')) || (atEnd && (c == ' ' || c == '\t')))
            out += "\\x" + HexByte(c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return false;
        const int hi = HexDigit(text[i + 2]);
        const int lo = HexDigit(text[i + 3]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    return true;
}

std::string NameKey(const std::string& name)
{
    return name.empty() ? std::string("@") : Escape(name, true);
}

// The section name of a key path: without leading and trailing backslashes; ']', '%' and
// control bytes as "%HH".
std::string SectionOf(const std::string& key)
{
    std::size_t begin = 0;
    std::size_t end = key.size();
    while (begin < end && key[begin] == '\\')
        ++begin;
    while (end > begin && key[end - 1] == '\\')
        --end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c == ']' || c == '%' || c < 0x20 || c == 0x7f || ((i == begin || i + 1 == end) && c == ' '))
            out += "%" + HexByte(c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string Encode(const RegistryValue& value)
{
    if (value.type == RegistryType::String)
        return "sz:" + Escape(value.data, false);
    std::string out = "hex:";
    out.reserve(4 + value.data.size() * 2);
    for (char c : value.data)
        out += HexByte(static_cast<unsigned char>(c));
    return out;
}

bool Decode(const std::string& text, RegistryValue& value)
{
    if (text.rfind("sz:", 0) == 0) {
        value.type = RegistryType::String;
        return Unescape(text.substr(3), value.data);
    }
    if (text.rfind("hex:", 0) != 0 || text.size() % 2 != 0)
        return false;
    value.type = RegistryType::Binary;
    value.data.clear();
    for (std::size_t i = 4; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        value.data += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Serialises the changes of all processes to one hive: an exclusive lock on a file beside it
// (never opened through a link), held from reading the hive to renaming its new version into
// place. A configuration folder whose file system gives no locks (a home folder on a share
// without a lock service) has nothing to coordinate with: the change goes ahead as the only
// program's, and the error output says so once. A lock call that keeps failing on the file
// fails the change.
class HiveLock {
public:
    explicit HiveLock(const std::string& hiveFile)
    {
        const std::string lockFile = PathOnFileSystem(hiveFile + ".lock");
        // Opened by its name: the hives are in the user's own configuration folder, which no
        // other account writes; never through a link all the same, and nothing is written to it.
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        for (int failures = 0;;) {
            if (FlockCall(fd_, LOCK_EX) == 0)
                return;
            const int error = errno;
            if (error == EINTR)
                continue;
            if (LocksUnavailable(error)) {
                ReportLocksUnavailable(lockFile, error);
                return;
            }
            if (!LockCallFailed(error) || ++failures > 3) {
                ReportLockFailure(lockFile, error);
                break;
            }
            ::usleep(5000);
        }
        ::close(fd_);
        fd_ = -1;
    }
    ~HiveLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool EnsureFolder()
{
    std::error_code ec;
    std::filesystem::create_directories(PathOnFileSystem(ConfigFolder()), ec);
    return std::filesystem::is_directory(PathOnFileSystem(ConfigFolder()), ec);
}

// Runs `change` on the loaded hive and saves it when `change` says so.
template <class Change>
bool Modify(RegistryHive hive, Change change)
{
    if (!EnsureFolder())
        return false;
    const std::string path = Registry::HiveFile(hive);
    HiveLock lock(path);
    if (!lock.Held())
        return false;
    IniFile file;
    if (!file.Load(path))
        return false;
    bool save = false;
    const bool ok = change(file, save);
    if (ok && save)
        return file.Save(path);
    return ok;
}

void AddKeyWithParents(IniFile& file, const std::string& section)
{
    for (std::size_t pos = section.find('\\'); pos != std::string::npos; pos = section.find('\\', pos + 1))
        file.AddSection(section.substr(0, pos));
    file.AddSection(section);
}
}  // namespace

std::string Registry::HiveFile(RegistryHive hive)
{
    return ConfigFolder() +
           (hive == RegistryHive::CurrentUser ? "HKEY_CURRENT_USER.ini" : "HKEY_LOCAL_MACHINE.ini");
}

bool Registry::KeyExists(RegistryHive hive, const std::string& key)
{
    IniFile file;
    return file.Load(HiveFile(hive)) && file.HasSection(SectionOf(key));
}

bool Registry::CreateKey(RegistryHive hive, const std::string& key)
{
    const std::string section = SectionOf(key);
    return Modify(hive, [&](IniFile& file, bool& save) {
        if (!file.HasSection(section)) {
            AddKeyWithParents(file, section);
            save = true;
        }
        return true;
    });
}

bool Registry::ReadValue(RegistryHive hive, const std::string& key, const std::string& name,
                         RegistryValue& value)
{
    IniFile file;
    std::string text;
    if (!file.Load(HiveFile(hive)) || !file.Lookup(SectionOf(key), NameKey(name), text))
        return false;
    value.name = name;
    return Decode(text, value);
}

bool Registry::WriteValue(RegistryHive hive, const std::string& key, const std::string& name,
                          const RegistryValue& value)
{
    const std::string section = SectionOf(key);
    return Modify(hive, [&](IniFile& file, bool& save) {
        AddKeyWithParents(file, section);
        file.Set(section, NameKey(name), Encode(value));
        save = true;
        return true;
    });
}

bool Registry::DeleteValue(RegistryHive hive, const std::string& key, const std::string& name)
{
    const std::string section = SectionOf(key);
    return Modify(hive, [&](IniFile& file, bool& save) {
        save = file.RemoveKey(section, NameKey(name));
        return true;
    });
}

std::vector<RegistryValue> Registry::Values(RegistryHive hive, const std::string& key)
{
    std::vector<RegistryValue> values;
    IniFile file;
    if (!file.Load(HiveFile(hive)))
        return values;
    for (const auto& [stored, text] : file.Entries(SectionOf(key))) {
        RegistryValue value;
        if (stored == "@")
            value.name.clear();
        else if (!Unescape(stored, value.name))
            continue;
        if (Decode(text, value))
            values.push_back(std::move(value));
    }
    return values;
}

}  // namespace platform
