#include "ui/LanguageTexts.h"

#include <cstdlib>
#include <fstream>

namespace {
std::map<int, std::string>& Table()
{
    static std::map<int, std::string> table;
    return table;
}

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
    const auto it = Table().find(id);
    if (it == Table().end())
        return false;
    text = it->second;
    return true;
}

void SetLanguageTexts(std::map<int, std::string> texts) { Table() = std::move(texts); }

bool LoadLanguageTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::map<int, std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        char* end = nullptr;
        const long id = std::strtol(line.c_str(), &end, 10);
        if (end != line.c_str() + tab)
            continue;
        texts[static_cast<int>(id)] = Unescape(line.substr(tab + 1));
    }
    SetLanguageTexts(std::move(texts));
    return true;
}
