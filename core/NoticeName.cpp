#include "core/NoticeName.h"

#include <cstdio>
#include <limits>

#include "platform/EntryAside.h"

std::string NameMitKonto(const std::string& path)
{
    const platform::EntryAtName an = platform::LookAtEntry(path, std::numeric_limits<std::size_t>::max());
    if (!an.stands)
        return NameImHinweis(path);
    return NameImHinweis(path) + "\n\n(" + an.words + " of the account \"" + an.owner + "\")";
}

std::string NameImHinweis(const std::string& name)
{
    std::string sichtbar;
    for (const char c : name) {
        const auto zeichen = static_cast<unsigned char>(c);
        if (zeichen == '\n') {
            sichtbar += "\\n";
        } else if (zeichen == '\r') {
            sichtbar += "\\r";
        } else if (zeichen == '\t') {
            sichtbar += "\\t";
        } else if (zeichen < 0x20 || zeichen == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", zeichen);
            sichtbar += escape;
        } else {
            sichtbar += c;
        }
    }
    if (sichtbar.size() <= kLaengsterName)
        return sichtbar;
    constexpr std::size_t kEnde = 60;
    const std::string mitte = "...";
    return sichtbar.substr(0, kLaengsterName - kEnde - mitte.size()) + mitte +
           sichtbar.substr(sichtbar.size() - kEnde);
}
