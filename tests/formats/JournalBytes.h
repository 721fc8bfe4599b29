#pragma once
// The bytes of a pair's journal as the tests plant them, in the layout the program writes
// (formats/PairJournal.cpp): "VJRN", the version, the writer and what it changes, the regions of
// old bytes, an FNV-1a checksum of all bytes before, "VJND".
#include <cstdint>
#include <string>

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

}  // namespace journalbytes
