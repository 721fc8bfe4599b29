/*
 * Keeps the texts and the resource root of the bundle in use in one state object, which the
 * functions share through State(). A texts file passes through ParseLanguageTexts into
 * SetLanguageTexts, while SetBundleInUse replaces root and table together. LanguageText then
 * answers from the table, and BundleResourcePath builds paths from the root. Nothing here locks
 * the state, so calls must not overlap between threads.
 */
#include "ui/LanguageTexts.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
struct InUse {
    std::map<int, std::string> texts;
    std::string root;  // Qt resource root of the bundle, "" for none
    std::function<void(int)> observer;
};

InUse& State()
{
    static InUse state;
    return state;
}

// A backslash takes the next character with it; a character other than n, t or r stands for
// itself, so "\\" gives one backslash. A single backslash at the end of the text is kept.
std::string Unescape(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            const char c = in[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            out += in[i];
        }
    }
    return out;
}
}  // namespace

bool LanguageText(int id, std::string& text)
{
    InUse& state = State();
    // Called before the search, so the observer also learns ids the table lacks.
    if (state.observer)
        state.observer(id);
    const auto it = state.texts.find(id);
    if (it == state.texts.end())
        return false;
    text = it->second;
    return true;
}

void SetLanguageTexts(std::map<int, std::string> texts)
{
    State().texts = std::move(texts);
}

std::map<int, std::string> ParseLanguageTexts(const std::string& content)
{
    std::map<int, std::string> texts;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const auto tab = line.find('\t');
        // At most nine digits before the tab: 999999999 still fits an int, so the cast below loses
        // nothing.
        if (tab == std::string::npos || tab == 0 || tab > 9)
            continue;
        char* idEnd = nullptr;
        const long id = std::strtol(line.c_str(), &idEnd, 10);
        // strtol would also take leading blanks or a sign and stop early at "12x"; the number must
        // start with a digit and end exactly at the tab.
        if (idEnd != line.c_str() + tab || line[0] < '0' || line[0] > '9')
            continue;
        texts[static_cast<int>(id)] = Unescape(line.substr(tab + 1));
    }
    return texts;
}

bool LoadLanguageTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetLanguageTexts(ParseLanguageTexts(content));
    return true;
}

std::string BundleResourcePath(const std::string& name)
{
    const std::string& root = State().root;
    return root.empty() ? std::string() : ":" + root + "/" + name;
}

void SetBundleInUse(const std::string& root, std::map<int, std::string> texts)
{
    State().root = root;
    // Texts handed over with an empty root are dropped.
    State().texts = root.empty() ? std::map<int, std::string>() : std::move(texts);
}

void SetTextLookupObserver(std::function<void(int id)> observer)
{
    State().observer = std::move(observer);
}
