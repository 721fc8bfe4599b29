#pragma once
// Single-byte conversions between the Windows code page 1252 of the system's texts and the DOS
// code page 850 that device records of Octopus perimeters carry (437 is treated as 850 by the
// callers), the 1252 upper-casing and the conversion of 1252 to and from Unicode. Bytes stay single bytes:
// every table maps each of the 256 byte values to one byte.
//
// Characters both pages hold map to each other (the Unicode consortium's CP1252 and CP850
// mappings; 0x00-0x7F are the same in both). Characters one page lacks take a best fit:
// - 850 -> 1252: Microsoft's published best fit for 1252 (WindowsBestFit/bestfit1252.txt) of
//   the 850 character: box corners and crossings '+', horizontal lines and T pieces with a
//   horizontal stem '-', vertical lines, shades and blocks the broken bar 0xA6, the lower half
//   block '_', the upper half block the macron 0xAF, the dotless i 'i', the double low line '='.
// - 1252 -> 850: Microsoft publishes no best-fit table for 850, so ours follows the same rules:
//   letters lose their caron or become their base letter (Š 'S', š 's', Ž 'Z', ž 'z', Ÿ 'Y',
//   Œ 'O', œ 'o'), quotation marks become ASCII quotes (‚ ',', „ “ ” '"', ‘ ’ '\'', ‹ '<',
//   › '>'), both dashes '-', the ellipsis '.', ˆ '^', ˜ '~', ‰ '%', ™ 'T', the bullet the
//   middle dot 0xFA; the euro sign, the two daggers and the five bytes 1252 leaves undefined
//   (0x81, 0x8D, 0x8F, 0x90, 0x9D) become '?'.
// So only the shared characters survive a round trip.
#include <string>

namespace platform {

unsigned char Cp1252ToCp850(unsigned char c);
unsigned char Cp850ToCp1252(unsigned char c);

// The upper-casing of Windows for code page 1252: 'a'-'z', the accented small letters
// 0xE0-0xFE (not the division sign 0xF7), š, œ, ž and ÿ (-> Ÿ 0x9F) become capitals; 'ß' (0xDF)
// and 'µ' (0xB5), which have no capital in 1252, stay.
unsigned char Cp1252ToUpper(unsigned char c);

// Unicode of a 1252 byte: the bytes 0x80-0x9F as Windows converts them (the five bytes 1252
// leaves undefined keep their value), every other byte its own code (Latin-1).
char16_t Cp1252ToUnicode(unsigned char c);
// The 1252 byte of a Unicode character; '?' for a character the page lacks.
char UnicodeToCp1252(char16_t u);

// A 1252 text as UTF-8 (every byte has its character, so this never fails).
std::string Cp1252ToUtf8(const std::string& text);
// A UTF-8 text as 1252; false (and `out` unchanged) when the text is no valid UTF-8 or holds a
// character 1252 lacks.
bool Utf8ToCp1252(const std::string& text, std::string& out);

}  // namespace platform
