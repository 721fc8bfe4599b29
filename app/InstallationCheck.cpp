#include "app/InstallationCheck.h"

#include "platform/FileVersion.h"

std::string DreiStellen(const std::string& version)
{
    std::size_t dots = 0;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (version[i] == '.' && ++dots == 3)
            return version.substr(0, i);
    }
    return dots == 2 ? version : std::string();
}

int PluginVersionenPruefen(const std::string& folder, const std::string& ownVersion, std::string& first)
{
    const std::string own = DreiStellen(ownVersion);
    for (const char* file : kPluginFiles) {
        std::string version;
        const std::string path = folder + file;
        if (own.empty() || !platform::ReadFileVersion(path, version) || DreiStellen(version) != own) {
            first = file;
            return 0;
        }
    }
    first.clear();
    return 1;
}
