/*
 * Reads and writes single values through platform::Registry, with one pair of functions serving
 * both binary and text values: a buffer with a positive size selects the binary form, otherwise
 * the text is used. Both first go through RegistryKeyOpen, which for reading only checks that the
 * key exists and for writing creates it, and then address the value by root and path again, since
 * the key object is only a record of the outcome. The port check searches the values of the serial
 * port map for an exact name.
 */
#include "core/Registry.h"

#include <cstring>
#include <vector>

#include "platform/Registry.h"

namespace {
platform::RegistryHive HiveOf(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser ? platform::RegistryHive::CurrentUser
                                             : platform::RegistryHive::LocalMachine;
}

// The data of a text value as the platform registry handed it out: up to the first zero byte.
std::string TextUpToZero(const std::string& data)
{
    const std::size_t zero = data.find('\0');
    return zero == std::string::npos ? data : data.substr(0, zero);
}
}  // namespace

RegistryKey RegistryKeyOpen(RegistryRoot root, const String_class& keyPath, int create, int write)
{
    RegistryKey key;
    key.root = root;
    key.path = keyPath;
    const platform::RegistryHive hive = HiveOf(root);
    if (create) {
        key.open = platform::Registry::CreateKey(hive, keyPath) ? 1 : 0;
        // A created key is writable whatever `write` says.
        key.writable = key.open;
    } else {
        key.open = platform::Registry::KeyExists(hive, keyPath) ? 1 : 0;
        key.writable = key.open && write ? 1 : 0;
    }
    return key;
}

int RegistryValueRead(RegistryRoot root, const String_class& keyPath, const String_class& valueName,
                      String_class& text, void* buffer, int size)
{
    if (size > kRegistryMaxValue)
        return 0;
    RegistryKey key = RegistryKeyOpen(root, keyPath, 0, 0);
    // A missing key returns here before `text` or `buffer` is touched, unlike a missing value,
    // which clears the one in use.
    if (!key)
        return 0;

    platform::RegistryValue value;
    const bool found = platform::Registry::ReadValue(HiveOf(root), keyPath, valueName, value);
    // A text value is stored with its terminating zero, as the platform query reports it.
    std::string data = value.data;
    // The added zero counts towards the size, so a text of 4096 characters becomes 4097 bytes and
    // no longer fits.
    if (found && value.type == platform::RegistryType::String)
        data += '\0';

    int result = 0;
    if (buffer && size > 0) {
        // Starts as zeros so that the tail is filled: 3 bytes read into a buffer of 8 leave five
        // zeros. The size check at the top keeps the copy within these 4096 bytes.
        std::vector<unsigned char> scratch(kRegistryMaxValue, 0);
        const bool fits = found && data.size() <= static_cast<std::size_t>(size);
        if (fits)
            std::memcpy(scratch.data(), data.data(), data.size());
        std::memcpy(buffer, scratch.data(), static_cast<std::size_t>(size));
        // A text that fits is copied into the buffer too, yet still gives 0.
        result = fits && value.type == platform::RegistryType::Binary ? 1 : 0;
    } else {
        text.clear();
        const bool fits = found && data.size() <= static_cast<std::size_t>(kRegistryMaxValue);
        if (fits)
            text = TextUpToZero(data);
        result = fits && value.type == platform::RegistryType::String ? 1 : 0;
    }
    key.Close();
    return result;
}

int RegistryValueWrite(RegistryRoot root, const String_class& keyPath, const String_class& valueName,
                       const String_class& text, const void* buffer, int size)
{
    if (size > kRegistryMaxValue)
        return 0;
    RegistryKey key = RegistryKeyOpen(root, keyPath, 1, 1);
    if (!key)
        return 0;
    platform::RegistryValue value;
    if (buffer && size > 0) {
        value.type = platform::RegistryType::Binary;
        value.data.assign(static_cast<const char*>(buffer), static_cast<std::size_t>(size));
    } else {
        value.type = platform::RegistryType::String;
        value.data = TextUpToZero(text);
    }
    const int result = platform::Registry::WriteValue(HiveOf(root), keyPath, valueName, value) ? 1 : 0;
    key.Close();
    return result;
}

int RegistryComPortFehlt(uint16_t port)
{
    const String_class portName = String_class("COM") + String_class(static_cast<unsigned int>(port));
    if (!platform::Registry::KeyExists(platform::RegistryHive::LocalMachine, kSerialPortMapKey))
        return 1;
    for (const platform::RegistryValue& value :
         platform::Registry::Values(platform::RegistryHive::LocalMachine, kSerialPortMapKey)) {
        String_class data = TextUpToZero(value.data);
        data.Trim();
        // The whole name must match, so port 3 is not found by an entry for COM30.
        if (data == portName)
            return 0;
    }
    return 1;
}

int RegistryComPortPresent(uint16_t)
{
    return 1;
}
