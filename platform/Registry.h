#pragma once
// The registry of the system: a store of keys and typed values in place of the Windows one.
//
// Each hive is one INI-format file in the configuration folder (platform::ConfigFolder()):
// "HKEY_CURRENT_USER.ini" and "HKEY_LOCAL_MACHINE.ini". A key is a section named with its
// Windows path text ("Software\Velmorin\Torvale Shell\Preferences"; leading and trailing
// backslashes do not count), a value is one line of the section:
//
//     name=hex:0a0b0c...     binary value (REG_BINARY), two hex digits per byte
//     name=sz:text           text value (REG_SZ), code page 1252 bytes
//
// Key paths and value names match without regard to case. Bytes that would break the line
// form are escaped as "\xHH" in names and texts ("%HH" in key paths); the default value (empty
// name) is written "@". Creating a key creates its missing parents. Every change rewrites the
// hive file as a whole (written beside and renamed into place) under a lock, so two processes
// never lose each other's changes and a reader never sees half a file.
#include <string>
#include <vector>

namespace platform {

enum class RegistryHive { CurrentUser, LocalMachine };

enum class RegistryType { Binary, String };

struct RegistryValue {
    std::string name;
    RegistryType type = RegistryType::Binary;
    std::string data;  // the bytes of a binary value, the text of a text value
};

class Registry {
public:
    // Full path of the file that holds a hive.
    static std::string HiveFile(RegistryHive hive);

    static bool KeyExists(RegistryHive hive, const std::string& key);
    // Creates the key and its missing parents; true when the key exists afterwards.
    static bool CreateKey(RegistryHive hive, const std::string& key);

    // Reads one value; false when the hive, the key or the value is missing or unreadable.
    static bool ReadValue(RegistryHive hive, const std::string& key, const std::string& name,
                          RegistryValue& value);
    // Writes one value (value.name is ignored), creating the key path; true when stored.
    static bool WriteValue(RegistryHive hive, const std::string& key, const std::string& name,
                           const RegistryValue& value);
    // Removes one value; true when it is gone afterwards.
    static bool DeleteValue(RegistryHive hive, const std::string& key, const std::string& name);
    // The readable values of a key in stored order; empty when the key is missing.
    static std::vector<RegistryValue> Values(RegistryHive hive, const std::string& key);
};

}  // namespace platform
