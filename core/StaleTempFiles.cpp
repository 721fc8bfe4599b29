// The start-up clean-up of the temporary files that writes of whole files leave when their
// process is killed between creating and renaming them.
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/StaleFiles.h"

namespace {
// The files the system replaces whole in its exchange and log folders, by name.
bool TempDateiDesSystems(const std::string& name)
{
    static const std::string kOptionen = std::string(kOptionenDateiBasisname) + "." + kOptionenDateiEndung;
    if (platform::IsTempNameOf(name, "RxDLL_LastPolling.dat") || platform::IsTempNameOf(name, kOptionen))
        return true;
    // The log's copies of the last device file of each kind: "LastRawdata.<extension>.bak".
    static const std::string kRohdaten = "LastRawdata.";
    static const std::string kBak = ".bak";
    constexpr std::size_t kZufall = 7;  // ".XXXXXX"
    if (name.size() <= kRohdaten.size() + kBak.size() + kZufall ||
        name.compare(0, kRohdaten.size(), kRohdaten) != 0)
        return false;
    const std::string ziel = name.substr(0, name.size() - kZufall);
    return ziel.compare(ziel.size() - kBak.size(), kBak.size(), kBak) == 0 &&
           platform::IsTempNameOf(name, ziel);
}
}  // namespace

std::vector<std::string> System_klasse::SchreibresteEntfernen(const String_class& verzeichnis)
{
    return platform::RemoveStaleFiles(verzeichnis, TempDateiDesSystems);
}
