#pragma once
// The bytes of a pair's journal as the tests plant them, in the layout the program writes
// (formats/PairJournal.cpp): "VJRN", the version, the writer and what it changes, the regions of
// old bytes, an FNV-1a checksum of all bytes before, "VJND".
#include <cstdint>
#include <string>
#include <vector>

#include "formats/PairJournal.h"

namespace journalbytes {

inline void I32(std::string& bytes, int64_t wert)
{
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(wert));
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
}

inline void Text(std::string& bytes, const std::string& text)
{
    I32(bytes, static_cast<int64_t>(text.size()));
    bytes += text;
}

// The journal's end: the checksum of all bytes before, and the end mark.
inline std::string Abgeschlossen(std::string bytes)
{
    uint32_t h = 2166136261u;
    for (const char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    I32(bytes, static_cast<int32_t>(h));
    return bytes + "VJND";
}

// The claim a journal's bytes name ("" the first layout, which names none, or bytes of no journal):
// a journal is planted at the name of the claim it names (paarjournal::Name).
inline std::string AnspruchIn(const std::string& bytes)
{
    const auto i32 = [&bytes](std::size_t bei) {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[bei + i])) << (8 * i);
        return u;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "VJRN") != 0 || i32(4) != 2)
        return std::string();
    const std::size_t halter = i32(8);
    if (halter > bytes.size() || bytes.size() - halter < 16)
        return std::string();
    const std::size_t laenge = i32(12 + halter);
    return laenge <= bytes.size() - 16 - halter ? bytes.substr(16 + halter, laenge) : std::string();
}

// The journal name at which something stands beside the directory `phd` (of whatever claim;
// "" none).
inline std::string Stehend(const std::string& phd)
{
    const std::vector<std::string> namen = paarjournal::Namen({std::string(), phd});
    return namen.empty() ? std::string() : namen.front();
}

}  // namespace journalbytes
