#pragma once
// The language the user runs the system in, as a Windows language identifier (LANGID: primary
// language in the low 10 bits, sub-language above), read from the environment's locale
// (LC_ALL, then LC_MESSAGES, then LANG). German as used in Germany is 1031 (0x0407), in
// Switzerland 2055 (0x0807), in Austria 3079 (0x0C07); a bare "de" counts as Germany. English
// (0x0409) stands for the "C"/"POSIX" locale and for any language the table does not know.
#include <string>

namespace platform {

// The identifier of the locale name ("de_DE.UTF-8", "de_CH", "fr", ...).
int LanguageIdOfLocale(const std::string& localeName);
// The identifier of the environment's locale.
int SystemLanguageId();

}  // namespace platform
