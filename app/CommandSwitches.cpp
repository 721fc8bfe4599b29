/*
 * Splits a command line into words and answers questions about them: whether a switch is present,
 * what follows its key, which word names a file, and which arguments a restarted instance gets.
 * Questions about a whole line split it anew and keep no state, so the order of calls does not
 * matter. Switches are matched at the start of a word without regard to case, except the restart
 * mark, whose case must fit.
 */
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
        // A quote is dropped wherever it stands and only switches the mode, so /FILE:"my
        // dir/a.phf" becomes the one word /FILE:my dir/a.phf. An unclosed quote takes in the rest
        // of the line, blanks included.
        if (c == '"') {
            quoted = !quoted;
            // An empty pair of quotes must still give an empty word, while a run of blanks gives
            // none; word.empty() could not tell the two apart.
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
            // A bare "/X:" gives 1 with an empty value, so only the return value tells it from a
            // missing switch.
            value = String_class(word.substr(std::strlen(key)));
            return 1;
        }
    value = String_class();
    return 0;
}

namespace {
// The switch words of the start-up, the command-line event and the practice-software links.
constexpr const char* kSchalter[] = {
    "/COMMAND:",
    "/RESET",
    "/?",
    "/X:",
    "/Y:",
    "/DX:",
    "/DY:",
    "/SHOWMINIMIZED",
    "/SHOWMAXIMIZED",
    "/SHOWNORMAL",
    "/__MULTI__",
    "/__NOTIFY__",
    "/CHANGEPAGE",
    "/SHOWRAWDATA",
    "/MODE:",
    "/CLIENT:",
    "/SEARCH:",
    "/GDT_SEARCH:",
    "/FILE:",
    "/NAME:",
    "/FIRSTNAME:",
    "/BORN:",
    "/ID:",
    "/GDT_EXPORT:",
    "/GDT:",
    "/DATA:",
    "/TIME:",
    "/READONLY",
    "/PROGRAM:",
    "/EYE:",
    "/EXAM:",
    "/DATE:",
};
constexpr const char* kNotify = "/__NOTIFY__";
}  // namespace

bool IstSchalter(const std::string& word)
{
    // Only the start is compared: "/resetx" counts as a switch, but "/data/a.phf" does not,
    // because the key "/DATA:" includes the colon.
    for (const char* key : kSchalter)
        if (BeginsWith(word, key))
            return true;
    return false;
}

String_class DateiWort(const String_class& commandLine)
{
    const std::vector<std::string> words = KommandozeilenWorte(commandLine);
    for (std::size_t i = 1; i < words.size(); ++i)  // the program path comes first
        if (!words[i].empty() && !IstSchalter(words[i]))
            return String_class(words[i]);
    return String_class();
}

int IstMulti(const String_class& commandLine)
{
    return SchalterVorhanden(commandLine, "/__MULTI__");
}

int IstNotify(const String_class& commandLine)
{
    // compare clips the range to the word's length, so a shorter word simply differs, and a longer
    // one with this start counts.
    for (const std::string& word : KommandozeilenWorte(commandLine))
        if (word.compare(0, std::strlen(kNotify), kNotify) == 0)
            return 1;
    return 0;
}

std::vector<std::string> NeustartArgumente(const String_class& commandLine)
{
    std::vector<std::string> words = KommandozeilenWorte(commandLine);
    std::vector<std::string> arguments;
    bool taken = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // Dropping one mark and appending one keeps their number steady over repeated restarts:
        // "prog /X:5 /__NOTIFY__ a.phf" gives "/X:5", "a.phf", "/__NOTIFY__".
        if (!taken && words[i] == kNotify) {
            taken = true;
            continue;
        }
        arguments.push_back(words[i]);
    }
    arguments.emplace_back(kNotify);
    return arguments;
}
