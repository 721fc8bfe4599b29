#pragma once
// The list of recently opened files (9 entries, newest first), kept per user in the registry
// store ("Recent File List", values "File1" to "File9").
#include <vector>

#include "core/StringClass.h"

class RecentFiles_class {
public:
    static constexpr int kEntries = 9;
    static constexpr const char* kKey = "Software\\Velmorin\\Torvale Shell\\Recent File List";

    void Laden();
    void Speichern() const;
    // Puts the path on top (once).
    void Hinzufuegen(const String_class& path);
    // Entry `index` (0-based); with fullPath 0 only the file name. Empty beyond the list.
    String_class Eintrag(int index, int fullPath) const;
    // 1 when removed.
    int Entfernen(int index);
    int Anzahl() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<String_class> entries_;
};
