// The registry store: the input is the user's hive file. Every key of it is listed and its
// values read, the options are loaded from it (and written back), the serial port map is
// looked up, and a value is written, which rewrites the hive.
#include <cstdint>
#include <string>

#include "core/Options.h"
#include "core/Registry.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "tests/fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    using platform::Registry;
    using platform::RegistryHive;
    const std::string hive = Registry::HiveFile(RegistryHive::CurrentUser);
    fuzzenv::WriteFile(hive, data, size);

    // The keys are the sections of the hive file.
    platform::IniFile file;
    file.Load(hive);
    int keys = 0;
    for (const std::string& key : file.Sections()) {
        if (++keys > 16)
            break;
        Registry::KeyExists(RegistryHive::CurrentUser, key);
        for (const platform::RegistryValue& value : Registry::Values(RegistryHive::CurrentUser, key)) {
            platform::RegistryValue again;
            Registry::ReadValue(RegistryHive::CurrentUser, key, value.name, again);
        }
    }

    {
        Optionen_klasse options;
        options.RegistryLesen();
    }
    RegistryComPortFehlt(1);

    String_class text;
    uint8_t buffer[64] = {};
    RegistryValueRead(HKEY_CURRENT_USER, "Software\\Velmorin\\Torvale Receiver", "Baud", text, nullptr, 0);
    RegistryValueRead(HKEY_CURRENT_USER, kOptionenRegistryKey, "Log Value", text, buffer, sizeof buffer);
    RegistryValueWrite(HKEY_CURRENT_USER, "Software\\Velmorin\\Fuzz", "Value", "text", nullptr, 0);
    return 0;
}
