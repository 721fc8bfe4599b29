#include "app/CommandSwitches.h"

#include <cctype>
#include <cstring>

std::vector<std::string> KommandozeilenWorte(const String_class& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

namespace {
bool BeginsWith(const std::string& word, const char* key)
{
    const std::size_t n = std::strlen(key);
    if (word.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(word[i])) !=
            std::toupper(static_cast<unsigned char>(key[i])))
            return false;
    return true;
}
}  // namespace

int SchalterVorhanden(const String_class& commandLine, const char* key)
{
    for (const std::string& word : KommandozeilenWorte(commandLine))
        if (BeginsWith(word, key))
            return 1;
    return 0;
}

int SchalterWert(const String_class& commandLine, const char* key, String_class& value)
{
    for (const std::string& word : KommandozeilenWorte(commandLine))
        if (BeginsWith(word, key)) {
            value = String_class(word.substr(std::strlen(key)));
            return 1;
        }
    value = String_class();
    return 0;
}
