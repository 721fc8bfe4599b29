#include "platform/CommandLine.h"

#include <optional>

#include "platform/AtomicFile.h"
#include "platform/WorkFolders.h"

namespace platform {
namespace {
std::optional<std::string>& Override()
{
    static std::optional<std::string> text;
    return text;
}
}  // namespace

std::string ProcessCommandLine()
{
    if (Override())
        return *Override();
    std::string raw;
    if (!ReadWholeFile("/proc/self/cmdline", raw))
        return std::string();
    // The arguments, each ended by a zero byte.
    std::string line;
    std::size_t pos = 0;
    while (pos < raw.size()) {
        std::size_t end = raw.find('\0', pos);
        if (end == std::string::npos)
            end = raw.size();
        // The program's texts are 1252: an argument 1252 cannot hold is told and stands as an
        // empty one (the others keep their places; no near name is opened instead).
        std::string argument;
        if (!PathFromFileSystem(raw.substr(pos, end - pos), argument))
            TellNameRefused(raw.substr(pos, end - pos));
        if (!line.empty())
            line += ' ';
        if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
        pos = end + 1;
    }
    return line;
}

void SetCommandLineOverride(const std::string& text)
{
    Override() = text;
}
void ClearCommandLineOverride()
{
    Override().reset();
}

}  // namespace platform
