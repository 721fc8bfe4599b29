/*
 * Builds the words by which a notice names a file or folder. The path is first escaped onto one
 * line and shortened; where an entry stands at it, a part in parentheses adds what it is and
 * whose, worded by the language texts through Hinweistext. No state is kept between calls.
 */
#include "core/NoticeName.h"

#include <cstdio>
#include <limits>

#include "core/NoticeText.h"
#include "platform/EntryAside.h"

namespace {
// What stands at a name, and with its account.
constexpr int kEintragMitKontoText = 55430;
constexpr int kOrdnerText = 55431;
constexpr int kLinkText = 55432;
constexpr int kSonderdateiText = 55433;
constexpr int kUnlesbareDateiText = 55434;
constexpr int kDateiText = 55435;
}  // namespace

// The type is tested before readability, so an unreadable folder is still told as a folder. The
// link case needs lstat data, since stat would follow the link.
std::string EintragMitKonto(const struct stat& info, bool unlesbar)
{
    std::string was;
    if (S_ISDIR(info.st_mode))
        was = Hinweistext(kOrdnerText);
    else if (S_ISLNK(info.st_mode))
        was = Hinweistext(kLinkText);
    else if (!S_ISREG(info.st_mode))
        was = Hinweistext(kSonderdateiText);
    else if (unlesbar)
        was = Hinweistext(kUnlesbareDateiText);
    else
        was = Hinweistext(kDateiText, {std::to_string(static_cast<long long>(info.st_size))});
    return Hinweistext(kEintragMitKontoText, {was, platform::OwnerInWords(info)});
}

std::string NameMitKonto(const std::string& path)
{
    const platform::EntryAtName an = platform::LookAtEntry(path, std::numeric_limits<std::size_t>::max());
    if (!an.stands)
        return NameImHinweis(path);
    return NameImHinweis(path) + "\n\n(" + EintragMitKonto(an.info, an.unreadable) + ")";
}

std::string NameImHinweis(const std::string& name)
{
    std::string sichtbar;
    for (const char c : name) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test below
        // 0x20 and be escaped.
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
    // Measured after escaping, which can turn one byte into four.
    if (sichtbar.size() <= kLaengsterName)
        return sichtbar;
    constexpr std::size_t kEnde = 60;
    const std::string mitte = "...";
    // 200 - 60 - 3 leaves 137 bytes in front: of 250, the first 137 and the last 60 stay.
    return sichtbar.substr(0, kLaengsterName - kEnde - mitte.size()) + mitte +
           sichtbar.substr(sichtbar.size() - kEnde);
}
