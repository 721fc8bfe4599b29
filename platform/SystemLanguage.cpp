/*
 * Turns a locale name into a language identifier by two table lookups, one by the language alone
 * and one by language and territory together; the environment only supplies the name.
 */
#include "platform/SystemLanguage.h"

#include <cstdlib>

namespace platform {
namespace {
struct Primary {
    const char* code;
    int id;
};
// Primary language identifiers of the languages the system's users are known to run.
constexpr Primary kPrimaries[] = {
    {"de", 0x07}, {"en", 0x09}, {"es", 0x0A}, {"fr", 0x0C}, {"it", 0x10},
    {"nl", 0x13}, {"pl", 0x15}, {"pt", 0x16}, {"sv", 0x1D}, {"tr", 0x1F},
};

struct Sub {
    const char* locale;
    int id;
};
// Sub-languages that differ from the default one (1).
constexpr Sub kSubs[] = {
    {"de_CH", 2}, {"de_AT", 3}, {"de_LU", 4}, {"de_LI", 5}, {"en_GB", 2}, {"en_AU", 3},
    {"en_CA", 4}, {"en_NZ", 5}, {"en_IE", 6}, {"fr_BE", 2}, {"fr_CA", 3}, {"fr_CH", 4},
    {"fr_LU", 5}, {"it_CH", 2}, {"nl_BE", 2}, {"pt_PT", 2},
};

// An empty variable counts as unset, so the search goes on to the next one.
const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}
}  // namespace

int LanguageIdOfLocale(const std::string& localeName)
{
    // "ll_TT.codeset@modifier": only language and territory count.
    const std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    // Without a '_' find gives npos, and the whole name is the language.
    const std::string language = name.substr(0, name.find('_'));
    int primary = 0;
    for (const Primary& p : kPrimaries)
        if (language == p.code)
            primary = p.id;
    if (primary == 0)
        return 0x0409;
    int sub = 1;
    for (const Sub& s : kSubs)
        if (name == s.locale)
            sub = s.id;
    // de_CH gives (2 << 10) | 0x07 = 0x0807; a territory missing from kSubs keeps sub 1, so es_MX
    // gives 0x040A.
    return (sub << 10) | primary;
}

int SystemLanguageId()
{
    const char* locale = Variable("LC_ALL");
    if (!locale)
        locale = Variable("LC_MESSAGES");
    if (!locale)
        locale = Variable("LANG");
    // "C" matches no primary language and so ends as 0x0409.
    return LanguageIdOfLocale(locale ? locale : "C");
}

}  // namespace platform
