/*
 * Edits a list in memory that meets the registry at two points: Laden replaces it with the stored
 * values, Speichern writes it back. Hinzufuegen and Entfernen change only the vector, so their
 * effect is lost unless Speichern follows.
 */
#include "app/RecentFiles.h"

#include <algorithm>

#include "platform/Registry.h"

void RecentFiles_class::Laden()
{
    entries_.clear();
    for (int i = 1; i <= kEntries; ++i) {
        platform::RegistryValue value;
        // Missing or empty values are skipped and the gap closes: File1 and File3 alone load as
        // entries 0 and 1.
        if (platform::Registry::ReadValue(platform::RegistryHive::CurrentUser, kKey,
                                          "File" + std::to_string(i), value) &&
            !value.data.empty())
            entries_.emplace_back(value.data);
    }
}

void RecentFiles_class::Speichern() const
{
    for (int i = 1; i <= kEntries; ++i) {
        const std::string name = "File" + std::to_string(i);
        if (i <= Anzahl()) {
            platform::RegistryValue value;
            value.type = platform::RegistryType::String;
            value.data = entries_[i - 1];
            platform::Registry::WriteValue(platform::RegistryHive::CurrentUser, kKey, name, value);
        } else {
            // With 3 entries, File4 to File9 are deleted; a leftover value would come back at the
            // next Laden.
            platform::Registry::DeleteValue(platform::RegistryHive::CurrentUser, kKey, name);
        }
    }
}

void RecentFiles_class::Hinzufuegen(const String_class& path)
{
    // Erased before the insert, so a known path moves up and pushes nothing off a full list.
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    entries_.insert(entries_.begin(), path);
    if (Anzahl() > kEntries)
        entries_.resize(kEntries);
}

String_class RecentFiles_class::Eintrag(int index, int fullPath) const
{
    if (index < 0 || index >= Anzahl())
        return String_class();
    const String_class& path = entries_[index];
    if (fullPath)
        return path;
    const std::size_t slash = path.find_last_of("/\\");
    // "C:\data\a.txt" gives "a.txt"; a path ending in a separator gives an empty name.
    return slash == std::string::npos ? path : String_class(path.substr(slash + 1));
}

int RecentFiles_class::Entfernen(int index)
{
    if (index < 0 || index >= Anzahl())
        return 0;
    // Later entries move down one index, so indexes obtained earlier no longer match.
    entries_.erase(entries_.begin() + index);
    return 1;
}
