#pragma once
// Little-endian fields of a byte image (file records, device records, the raw exam block): every
// value is read and written byte by byte, whatever the byte order of the machine. The caller
// keeps `offset` + the field's width inside the image.
#include <bit>
#include <cstdint>

namespace platform {

inline uint16_t LiesU16(const uint8_t* bytes, int offset = 0)
{
    const uint8_t* p = bytes + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t LiesI16(const uint8_t* bytes, int offset = 0)
{
    return static_cast<int16_t>(LiesU16(bytes, offset));
}
inline uint32_t LiesU32(const uint8_t* bytes, int offset = 0)
{
    const uint8_t* p = bytes + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t LiesI32(const uint8_t* bytes, int offset = 0)
{
    return static_cast<int32_t>(LiesU32(bytes, offset));
}
inline float LiesF32(const uint8_t* bytes, int offset = 0)
{
    return std::bit_cast<float>(LiesU32(bytes, offset));
}

inline void SchreibU16(uint8_t* bytes, int offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
inline void SchreibI16(uint8_t* bytes, int offset, int16_t value)
{
    SchreibU16(bytes, offset, static_cast<uint16_t>(value));
}
inline void SchreibU32(uint8_t* bytes, int offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void SchreibI32(uint8_t* bytes, int offset, int32_t value)
{
    SchreibU32(bytes, offset, static_cast<uint32_t>(value));
}
inline void SchreibF32(uint8_t* bytes, int offset, float value)
{
    SchreibU32(bytes, offset, std::bit_cast<uint32_t>(value));
}

}  // namespace platform
