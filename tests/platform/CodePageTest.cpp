/*
 * Checks the conversions between code pages 1252 and 850 and the upper-casing in 1252, with glibc
 * as the independent reference. A byte is decoded to one UTF-32 code point and encoded into the
 * other page; where iconv refuses, the character has no counterpart there. Best fits have no such
 * reference and are compared with a fixed table.
 */
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <clocale>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string>

#include "platform/CodePage.h"

namespace {

// One character through glibc's iconv; nothing when the target page lacks it.
class Iconv {
public:
    // The target page comes first, as in iconv_open, so from1252 is built with UTF-32LE before
    // CP1252.
    Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(handle_);
    }
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> Convert(const std::string& in)
    {
        // Puts the descriptor back into its initial state, so that a conversion that failed before
        // has no effect on this one.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // iconv wants a pointer to non-const input and moves it along, hence the copy.
        std::string input(in);
        char out[16];
        char* inPtr = input.data();
        size_t inLeft = input.size();
        char* outPtr = out;
        size_t outLeft = sizeof out;
        // The error value also comes for a byte the source page leaves undefined, not just for a
        // character the target lacks; both end as nullopt.
        if (iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        return std::string(out, static_cast<size_t>(outPtr - out));
    }

private:
    iconv_t handle_;
};

std::string Byte(int b)
{
    return std::string(1, static_cast<char>(b));
}

std::string CodePoint(char32_t c)
{
    // Naming the byte order in UTF-32LE keeps iconv from expecting or writing a byte order mark,
    // so one character is exactly four bytes.
    return std::string(reinterpret_cast<const char*>(&c), 4);  // UTF-32LE on this host
}

char32_t AsCodePoint(const std::string& utf32)
{
    char32_t c = 0;
    std::memcpy(&c, utf32.data(), 4);
    return c;
}

// The characters both pages share must map as glibc maps them; every other one takes its best
// fit, which round-trips nowhere.
TEST(CodePageTest, SharedCharactersAgreeWithIconv)
{
    Iconv from1252("UTF-32LE", "CP1252"), to850("CP850", "UTF-32LE");
    Iconv from850("UTF-32LE", "CP850"), to1252("CP1252", "UTF-32LE");
    ASSERT_TRUE(from1252.valid() && to850.valid() && from850.valid() && to1252.valid());

    int shared1252 = 0, shared850 = 0;
    for (int b = 0; b < 256; ++b) {
        const auto u = from1252.Convert(Byte(b));
        // An undefined 1252 byte gives no code point and is skipped like a character 850 lacks.
        // Byte 0xE9 (é) becomes U+00E9 and then 0x82 in 850, so it counts as shared.
        if (const auto oem = u ? to850.Convert(*u) : std::nullopt) {
            ++shared1252;
            EXPECT_EQ(platform::Cp1252ToCp850(static_cast<unsigned char>(b)),
                      static_cast<unsigned char>((*oem)[0]))
                << "1252 byte " << b;
            EXPECT_EQ(platform::Cp850ToCp1252(platform::Cp1252ToCp850(static_cast<unsigned char>(b))), b);
        }
        const auto v = from850.Convert(Byte(b));
        // Unlike 1252, page 850 defines all 256 bytes, so decoding must succeed here.
        ASSERT_TRUE(v.has_value());
        if (const auto ansi = to1252.Convert(*v)) {
            ++shared850;
            EXPECT_EQ(platform::Cp850ToCp1252(static_cast<unsigned char>(b)),
                      static_cast<unsigned char>((*ansi)[0]))
                << "850 byte " << b;
            EXPECT_EQ(platform::Cp1252ToCp850(platform::Cp850ToCp1252(static_cast<unsigned char>(b))), b);
        }
    }
    // 256 - 26 - 5 = 225, and 256 - 31 = 225 from the other side: both loops count the same set of
    // characters, so the totals must agree.
    EXPECT_EQ(shared1252, 225);  // 26 characters without counterpart, 5 undefined bytes
    EXPECT_EQ(shared850, 225);   // 31 box, block and other characters without counterpart
}

TEST(CodePageTest, BestFits)
{
    // Several bytes may share one fit, such as 0x96 and 0x97, which both become '-'; that is why
    // these cannot convert back.
    const std::pair<int, int> to850[] = {
        {0x80, '?'}, {0x81, '?'},  {0x82, ','},  {0x84, '"'}, {0x85, '.'},  {0x8A, 'S'},
        {0x8C, 'O'}, {0x91, '\''}, {0x92, '\''}, {0x93, '"'}, {0x95, 0xFA}, {0x96, '-'},
        {0x97, '-'}, {0x99, 'T'},  {0x9A, 's'},  {0x9F, 'Y'},
    };
    for (const auto& [from, to] : to850)
        EXPECT_EQ(platform::Cp1252ToCp850(static_cast<unsigned char>(from)), to) << from;
    const std::pair<int, int> to1252[] = {
        {0xB3, 0xA6}, {0xC4, '-'}, {0xC5, '+'},  {0xDA, '+'}, {0xCD, '-'}, {0xBA, 0xA6},
        {0xDB, 0xA6}, {0xDC, '_'}, {0xDF, 0xAF}, {0xD5, 'i'}, {0xF2, '='}, {0xFE, 0xA6},
    };
    for (const auto& [from, to] : to1252)
        EXPECT_EQ(platform::Cp850ToCp1252(static_cast<unsigned char>(from)), to) << from;
}

// The 1252 upper-casing against glibc's Unicode case mapping: a letter whose capital 1252 has
// takes it, every other byte stays ('ß' and 'µ' among them).
TEST(CodePageTest, UpperCaseAgreesWithUnicode)
{
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8)
        GTEST_SKIP() << "no C.UTF-8 locale";
    Iconv decode("UTF-32LE", "CP1252"), encode("CP1252", "UTF-32LE");
    for (int b = 0; b < 256; ++b) {
        const auto u = decode.Convert(Byte(b));
        unsigned char expected = static_cast<unsigned char>(b);
        if (u) {
            // The locale is passed in, so the process's own locale does not matter. µ has the
            // Greek capital U+039C, which 1252 lacks, so encoding fails and the byte itself stays
            // expected.
            const char32_t upper =
                static_cast<char32_t>(towupper_l(static_cast<wint_t>(AsCodePoint(*u)), utf8));
            if (const auto back = encode.Convert(CodePoint(upper)))
                expected = static_cast<unsigned char>((*back)[0]);
        }
        EXPECT_EQ(platform::Cp1252ToUpper(static_cast<unsigned char>(b)), expected) << b;
    }
    freelocale(utf8);
    EXPECT_EQ(platform::Cp1252ToUpper(0xDF), 0xDF);
    // ÿ is U+00FF and its capital U+0178, which 1252 keeps far off at 0x9F; a fixed offset between
    // small and capital letters would miss it.
    EXPECT_EQ(platform::Cp1252ToUpper(0xFF), 0x9F);
}

}  // namespace
