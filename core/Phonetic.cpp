// Tolerant comparison of patient names: German-oriented phonetic keys.
#include <algorithm>

#include "core/StringClass.h"

namespace {

constexpr int16_t kAll = 32767;

}  // namespace

String_class& String_class::PhoneticKey()
{
    ToUpper(0);

    // Letters with diacritics: only the first of each is spelled out, the step after removes
    // the rest.
    static const char* const kLetters[][2] = {
        {"\xC4", "AE"}, {"\xD6", "OE"}, {"\xDC", "UE"}, {"\xC5", "A"},
        {"\xC6", "A"},  {"\xC7", "C"},  {"\xC9", "E"},  {"\xD1", "N"},
    };
    for (const auto& letter : kLetters)
        Replace(letter[0], letter[1], 1, 1);

    FilterRange('\x00', '\x2F', '\0', 1);
    FilterRange('\x3A', '\x40', '\0', 1);
    FilterRange('\x5B', '\xFF', '\0', 1);

    static const char* const kRules[][2] = {
        {"B", "P"},  {"K", "C"},  {"D", "T"},  {"G", "K"},  {"V", "F"},   {"TH", "T"},  {"TZ", "Z"},
        {"KH", "K"}, {"RH", "R"}, {"WH", "W"}, {"Y", "I"},  {"AI", "EI"}, {"OU", "AU"}, {"EA", "E"},
        {"IE", "I"}, {"AH", "A"}, {"EH", "E"}, {"IH", "I"}, {"OH", "O"},  {"UH", "U"},
    };
    for (const auto& rule : kRules)
        Replace(rule[0], rule[1], kAll, 1);

    std::string collapsed;
    for (size_t i = 0; i < size(); ++i) {
        if (i == 0 || (*this)[i] != (*this)[i - 1])
            collapsed += (*this)[i];
    }
    assign(collapsed);
    return *this;
}

int String_class::NamesMatch(const String_class& otherName) const
{
    String_class first(*this);
    String_class second(otherName);
    first.ToUpper(0);
    second.ToUpper(0);
    if (first == second)
        return 1;
    first.PhoneticKey();
    second.PhoneticKey();
    // A name with nothing left of it after the key rules ("", "---") says nothing about the
    // person: it matches no other name rather than every name.
    if (first.empty() != second.empty())
        return 0;
    const size_t length = std::min(first.size(), second.size());
    return first.compare(0, length, second, 0, length) == 0 ? 1 : 0;
}

int String_class::CommonPrefixLength(const String_class& text, int caseSensitive)
{
    String_class other(text);
    if (!caseSensitive) {
        ToUpper(0);
        other.ToUpper(0);
    }
    const size_t length = std::min(size(), other.size());
    size_t count = 0;
    while (count < length && (*this)[count] == other[count])
        ++count;
    return static_cast<int>(count);
}
