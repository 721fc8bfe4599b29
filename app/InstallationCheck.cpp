/*
 * Checks the plug-ins in list order and stops at the first that differs, so further differing
 * files go unnamed.
 */
#include "app/InstallationCheck.h"

#include "core/System.h"

namespace {
constexpr int16_t kVergleichsStellen = 3;
}  // namespace

int PluginVersionPasst(const std::string& path)
{
    return System_klasse::VersionVergleichen(kVergleichsStellen, path) == 0 ? 1 : 0;
}

int PluginVersionenPruefen(const std::string& folder, std::string& first)
{
    for (const char* file : kPluginFiles) {
        // Plain concatenation: `folder` has to end with '/'.
        if (!PluginVersionPasst(folder + file)) {
            first = file;
            return 0;
        }
    }
    first.clear();
    return 1;
}
