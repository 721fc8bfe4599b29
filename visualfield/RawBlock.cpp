/*
 * Moves single values between a raw exam block and C++ types. Every access first passes one bounds
 * test; a field that does not fit inside the 15328 bytes reads as 0 or as an empty text and is not
 * written at all, with no error reported. The date functions are built on the 16-bit ones, so each
 * part of a date is tested on its own, and the byte order is left to the platform helpers.
 */
#include "visualfield/RawBlock.h"

#include <cstring>

#include "core/Utilities.h"
#include "platform/ByteOrder.h"

namespace rohblock {
namespace {
// True when `width` bytes from `offset` lie inside the block.
bool Innerhalb(int offset, int width)
{
    // Subtracting from kGroesse instead of adding to `offset` keeps a huge offset from overflowing
    // int. An int32 at 15324 just fits, since 15328 - 4 = 15324; at 15325 it is refused.
    return offset >= 0 && width >= 0 && offset <= kGroesse - width;
}
}  // namespace

int16_t LiesI16(const uint8_t* block, int offset)
{
    return Innerhalb(offset, 2) ? platform::LiesI16(block, offset) : 0;
}

int32_t LiesI32(const uint8_t* block, int offset)
{
    return Innerhalb(offset, 4) ? platform::LiesI32(block, offset) : 0;
}

float LiesF32(const uint8_t* block, int offset)
{
    return Innerhalb(offset, 4) ? platform::LiesF32(block, offset) : 0.0f;
}

void SchreibI16(uint8_t* block, int offset, int16_t value)
{
    if (Innerhalb(offset, 2))
        platform::SchreibI16(block, offset, value);
}

void SchreibI32(uint8_t* block, int offset, int32_t value)
{
    if (Innerhalb(offset, 4))
        platform::SchreibI32(block, offset, value);
}

void SchreibF32(uint8_t* block, int offset, float value)
{
    if (Innerhalb(offset, 4))
        platform::SchreibF32(block, offset, value);
}

String_class LiesText(const uint8_t* block, int offset, int width)
{
    if (!Innerhalb(offset, width))
        return String_class();
    const auto* start = reinterpret_cast<const char*>(block + offset);
    // The search ends at the field's width, so a text that fills its field gives no hit and is
    // taken whole: "ABC" followed by a zero has length 3, 16 bytes without a zero in a 16-byte
    // field have length 16.
    const void* ende = std::memchr(start, 0, static_cast<std::size_t>(width));
    const std::size_t laenge = ende ? static_cast<std::size_t>(static_cast<const char*>(ende) - start)
                                    : static_cast<std::size_t>(width);
    return String_class(std::string(start, laenge));
}

void SchreibText(uint8_t* block, int offset, int width, const String_class& text)
{
    if (!Innerhalb(offset, width))
        return;
    BegrenztKopieren(reinterpret_cast<char*>(block + offset), text.c_str(), width);
}

DatumFelder LiesDatum(const uint8_t* block, int offset)
{
    DatumFelder datum;
    datum.tag = LiesI16(block, offset + kDateDay);
    datum.monat = LiesI16(block, offset + kDateMonth);
    datum.jahr = LiesI16(block, offset + kDateYear);
    datum.kurzesJahr = LiesI16(block, offset + kDateTwoDigitYear);
    return datum;
}

void SchreibDatum(uint8_t* block, int offset, const DatumFelder& datum)
{
    SchreibI16(block, offset + kDateDay, datum.tag);
    SchreibI16(block, offset + kDateMonth, datum.monat);
    SchreibI16(block, offset + kDateYear, datum.jahr);
    SchreibI16(block, offset + kDateTwoDigitYear, datum.kurzesJahr);
}

int AugeAusBuchstabe(int16_t letter)
{
    switch (letter) {
        case kEyeRight:
            return 2;
        case kEyeLeft:
            return 1;
        case kEyeBoth:
            return 3;
        default:
            return 0;
    }
}

int16_t BuchstabeAusAuge(int eye)
{
    switch (eye) {
        case 2:
            return kEyeRight;
        case 1:
            return kEyeLeft;
        case 3:
            return kEyeBoth;
        default:
            return kEyeNone;
    }
}

}  // namespace rohblock
