// INI files: the input is read as an INI file, every section and key is looked up, a key is
// changed and the file written and read back.
#include <cstdint>
#include <string>

#include "platform/IniFile.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::string path = fuzzenv::WorkFolder() + "settings.ini";
    fuzzenv::WriteFile(path, data, size);

    platform::IniFile ini;
    if (!ini.Load(path))
        return 0;
    int looked = 0;
    for (const std::string& section : ini.Sections()) {
        ini.HasSection(section);
        for (const auto& [key, value] : ini.Entries(section)) {
            if (++looked > 64)
                break;
            std::string found;
            ini.Lookup(section, key, found);
            platform::GetPrivateProfileString(section, key, "default", path);
        }
    }
    ini.Set("Fuzz", "Key", "Value");
    if (!ini.Sections().empty())
        ini.RemoveSection(ini.Sections().front());
    if (ini.Save(path)) {
        platform::IniFile again;
        again.Load(path);
    }
    return 0;
}
