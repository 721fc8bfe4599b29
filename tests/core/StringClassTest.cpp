/*
 * Checks String_class and the buffer helpers beside it by feeding fixed inputs and comparing exact
 * bytes. Accented letters are written as hex escapes, since the texts hold one byte per character,
 * mostly in code page 1252. Many methods edit the object and also return it, so within a test a
 * later expectation often works on what the call before it left, and the order of the lines
 * matters. Three tests change state of the whole process (the numeric locale, the language texts,
 * the working directory) and reset it before they end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/StringClass.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace {

using S = String_class;

// --- Construction ----------------------------------------------------------------------------

TEST(StringClassTest, BoundedCopy)
{
    // A length of 0 or less means no bound, so all 2000 characters arrive. A positive length is
    // capped at 1024: 5000 and 1500 both give 1024, while 700 is taken as it stands.
    const std::string long2000(2000, 'x');
    EXPECT_EQ(S(long2000.c_str(), 0).size(), 2000u);
    EXPECT_EQ(S(long2000.c_str(), -3).size(), 2000u);
    EXPECT_EQ(S(long2000.c_str(), 5000).size(), 1024u);
    EXPECT_EQ(S(long2000.c_str(), 1500).size(), 1024u);
    EXPECT_EQ(S(long2000.c_str(), 700).size(), 700u);
    EXPECT_EQ(S("ABCDEF", 3), "ABC");
    EXPECT_EQ(S("ABCDEF", 6), "ABCDEF");
    EXPECT_EQ(S("ABC", 10), "ABC");
    EXPECT_EQ(S("", 10), "");
    EXPECT_EQ(S("whole"), "whole");
}

TEST(StringClassTest, NumbersAndCharactersAsText)
{
    // Each integer type has to keep its own range and sign: 4000000000 does not fit a signed
    // 32-bit number, and 65535 as a signed short would read -1. A floating-point value gets two
    // decimals.
    EXPECT_EQ(S(-42), "-42");
    EXPECT_EQ(S(static_cast<long>(2147483647)), "2147483647");
    EXPECT_EQ(S(4000000000u), "4000000000");
    EXPECT_EQ(S(static_cast<short>(-1)), "-1");
    EXPECT_EQ(S(static_cast<unsigned short>(65535)), "65535");
    EXPECT_EQ(S(2.5), "2.50");
    EXPECT_EQ(S(-0.125), "-0.12");  // printf rounding of the exact binary value

    // Assigning a character replaces the whole text. The NUL character gives a text of length 0,
    // not a text holding one NUL, which would not compare equal to "".
    S s("old");
    s = 'x';
    EXPECT_EQ(s, "x");
    s = static_cast<unsigned char>(0xFC);
    EXPECT_EQ(s, "\xFC");
    s = '\0';
    EXPECT_EQ(s, "");
    s = "text";
    EXPECT_EQ(s, "text");
    s = std::string("std");
    EXPECT_EQ(s, "std");
}

// --- Numbers ---------------------------------------------------------------------------------

TEST(StringClassTest, ReadsNumbers)
{
    // Comma and point both count as the decimal sign, white space in front is skipped, and reading
    // stops at the first character that cannot continue the number. An exponent without digits is
    // dropped, so "1.5e" is 1.5; 1e60 is beyond the range of float and becomes infinity.
    EXPECT_FLOAT_EQ(S("12,5").ToFloat(), 12.5f);
    EXPECT_FLOAT_EQ(S("").ToFloat(), 0.0f);
    EXPECT_FLOAT_EQ(S("abc").ToFloat(), 0.0f);
    EXPECT_FLOAT_EQ(S(" 007.25 mm").ToFloat(), 7.25f);
    EXPECT_FLOAT_EQ(S("\t-3.5e2x").ToFloat(), -350.0f);
    EXPECT_FLOAT_EQ(S("1.5e").ToFloat(), 1.5f);
    EXPECT_FLOAT_EQ(S("0,5").ToFloat(), 0.5f);
    EXPECT_TRUE(std::isinf(S("1e60").ToFloat()));

    // No prefix is understood: "0x1F" yields its leading 0 and reading ends at the 'x'.
    EXPECT_EQ(S("1F").ToHex(), 31u);
    EXPECT_EQ(S("0x1F").ToHex(), 0u);
    EXPECT_EQ(S(" 00ff").ToHex(), 255u);
    EXPECT_EQ(S("xyz").ToHex(), 0u);

    // The fallback is returned when no number starts the text. Trailing letters do not trigger it:
    // " 42abc" is 42.
    EXPECT_EQ(S("abc").ToIntOr(-1), -1);
    EXPECT_EQ(S("").ToIntOr(7), 7);
    EXPECT_EQ(S(" 42abc").ToIntOr(-1), 42);
    EXPECT_EQ(S("\n-17").ToInt(), -17);
    EXPECT_EQ(S("+5").ToLong(), 5);
    EXPECT_EQ(S("x5").ToInt(), 0);

    // The low 16 bits of the number are kept: 70000 - 65536 = 4464, and -1 becomes 65535.
    EXPECT_EQ(S("70000").ToUShort(), 70000 & 0xFFFF);
    EXPECT_EQ(S("-1").ToUShort(), 65535);
    EXPECT_EQ(S("").ToUShort(), 0);

    EXPECT_EQ(S("Ab").ToChar(), 'A');
    EXPECT_EQ(S("").ToChar(), '\0');
}

TEST(StringClassTest, FormatFloat)
{
    // The fields follow the parameter order of FormatFloat; comma, trim and plus are flags.
    struct Case {
        float value;
        int16_t width, decimals;
        int comma, trim, plus;
        const char* expected;
    };
    // The number is rounded to its decimals first and fitted to the width afterwards, without
    // rounding again: 123.456 becomes "123.46", then "123.4" at width 5, not "123.5". The plus
    // sign goes in front of the padded text and is not part of the width, so 7 at width 3 takes
    // four characters. Zero gets no plus sign.
    const Case cases[] = {
        {3.14159f, 6, 2, 0, 0, 0, "  3.14"},
        {2.5f, 0, 1, 0, 0, 0, "2.5"},
        {-12.5f, 0, 1, 1, 0, 0, "-12,5"},
        {123.456f, 5, 2, 0, 0, 0, "123.4"},  // only decimals overflow: cut at the right
        {123.4f, 2, 1, 0, 0, 0, ".4"},       // leading digits lost
        {1000.0f, 3, 0, 0, 0, 0, "000"},
        {7.0f, 3, 0, 0, 0, 1, "+  7"},
        {7.0f, 3, 0, 0, 1, 1, "+7"},
        {0.0f, 3, 0, 0, 0, 1, "  0"},
        {-7.0f, 0, 0, 0, 0, 1, "-7"},
        {5.0f, -4, -1, 0, 0, 0, "5"},    // negative width and decimals count as 0
        {1.25f, 6, 2, 0, 1, 0, "1.25"},  // the trim flag ignores the width
        {2.5f, 0, 0, 0, 0, 0, "2"},      // exact ties round to even (printf of glibc)
        {0.125f, 0, 2, 0, 0, 0, "0.12"},
        {0.375f, 0, 2, 0, 0, 0, "0.38"},
        {99.96f, 4, 1, 0, 0, 0, "100."},  // rounding overflows into the point
    };
    for (const Case& c : cases) {
        // The old content shows that the result replaces the text and is not appended to it.
        S s("previous");
        s.FormatFloat(c.value, c.width, c.decimals, c.comma, c.trim, c.plus);
        EXPECT_EQ(s, c.expected) << c.value << " width " << c.width << " decimals " << c.decimals;
    }
}

// Step 3 is printf "%.<d>f" of the value widened to double: compare with the C runtime in the
// C locale over a spread of values.
TEST(StringClassTest, FormatFloatAgreesWithPrintf)
{
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> values(-5000.0f, 5000.0f);
    for (int i = 0; i < 2000; ++i) {
        // The first 1000 values are random; the rest are the multiples of 1/8 from 0 to 124.875,
        // which a float holds exactly. They bring in true rounding ties: i = 1020 gives 20 / 8 =
        // 2.5 with 0 decimals.
        const float v = i < 1000 ? values(random) : static_cast<float>(i - 1000) / 8.0f;
        const int d = i % 10;
        char expected[128];
        std::snprintf(expected, sizeof expected, "%.*f", d, static_cast<double>(v));
        S s;
        s.FormatFloat(v, 0, static_cast<int16_t>(d), 0, 0, 0);
        ASSERT_EQ(s, expected) << v << " with " << d << " decimals";
    }
}

// A German numeric locale must not turn the decimal point into a comma, neither when writing
// nor when reading.
TEST(StringClassTest, NumbersIgnoreTheProcessLocale)
{
    // The destructor restores the locale on every way out, including the early return of a skip or
    // a failed assertion. The name is copied into a string because a later setlocale call may
    // overwrite the buffer it returned.
    struct RestoreLocale {
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ~RestoreLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } restore;
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    // Without a comma in the active locale the checks below would pass without proving anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // Only the comma flag may put a comma into the output; reading takes both signs whatever the
    // locale says.
    S formatted;
    EXPECT_EQ(formatted.FormatFloat(2.5f, 0, 1, 0, 0, 0), "2.5");
    EXPECT_EQ(formatted.FormatFloat(2.5f, 0, 1, 1, 0, 0), "2,5");
    EXPECT_EQ(S(2.5), "2.50");
    EXPECT_FLOAT_EQ(S("2.5").ToFloat(), 2.5f);
    EXPECT_FLOAT_EQ(S("2,5").ToFloat(), 2.5f);
}

TEST(StringClassTest, ZeroPaddedAndHex)
{
    S s;
    // The width is exact for whole numbers: short ones are filled with zeros, long ones lose their
    // leading digits, so 2026 at width 2 is "26". The point and the decimals count towards the
    // width: "0003.5" has six characters.
    EXPECT_EQ(s.FormatZeroPadded(7, 3, 0), "007");
    EXPECT_EQ(s.FormatZeroPadded(2026, 2, 0), "26");
    EXPECT_EQ(s.FormatZeroPadded(3.5, 6, 1), "0003.5");
    EXPECT_EQ(s.FormatHex4(0xBEEF), "BEEF");
    EXPECT_EQ(s.FormatHex4(0x1F), "001F");
    EXPECT_EQ(s.FormatHex4(0), "0000");
}

// --- Language texts and code pages -----------------------------------------------------------

TEST(StringClassTest, LoadText)
{
    // The table of texts is shared by the process, so the test empties it at the end; otherwise id
    // 100 would stay visible to tests that run later.
    SetLanguageTexts({{100, "Hallo"}});
    S s("previous");
    EXPECT_EQ(s.LoadText(100), "Hallo");
    s = "previous";
    EXPECT_EQ(s.LoadText(101), "");  // a missing id gives the empty text
    SetLanguageTexts({});
}

TEST(StringClassTest, ConvertCodePage)
{
    S s("M\xFCller \xC4rger");  // "Müller Ärger"
    s.ConvertCodePage(1252, 850);
    EXPECT_EQ(s, "M\x81ller \x8Erger");
    // Code pages 437 and 850 place these letters at the same bytes (ü at 0x81, Ä at 0x8E), so text
    // written as 850 can be read back as 437.
    s.ConvertCodePage(437, 1252);
    EXPECT_EQ(s, "M\xFCller \xC4rger");
    s.ConvertCodePage(1252, 437);
    EXPECT_EQ(s, "M\x81ller \x8Erger");
    // Equal pages and the pairs with 1250 or 65001 leave every byte as it is.
    s.ConvertCodePage(850, 850).ConvertCodePage(1252, 1250).ConvertCodePage(65001, 1252);
    EXPECT_EQ(s, "M\x81ller \x8Erger");

    // The last argument limits how many bytes are converted: 2 stops after ä and ö, 0 converts
    // nothing, and -1 runs to the terminating NUL. The NUL also ends the work when the limit is
    // larger, as with 60 on a four-letter text.
    char buffer[] = "\xE4\xF6\xFC\xDF";  // äöüß
    ConvertCodePageBuffer(buffer, 1252, 850, 2);
    EXPECT_STREQ(buffer, "\x84\x94\xFC\xDF");
    ConvertCodePageBuffer(buffer, 850, 1252, 0);
    EXPECT_STREQ(buffer, "\x84\x94\xFC\xDF");
    char whole[] = "\xE4\xF6\xFC\xDF";
    ConvertCodePageBuffer(whole, 1252, 850, -1);
    EXPECT_STREQ(whole, "\x84\x94\x81\xE1");
    ConvertCodePageBuffer(whole, 437, 1252, 60);
    EXPECT_STREQ(whole, "\xE4\xF6\xFC\xDF");
}

TEST(StringClassTest, DecodeUtf8Latin1)
{
    struct Case {
        const char* in;
        const char* out;
        // A flag and not a count: the case with two decoded letters also expects 1.
        int replaced;
    };
    // A letter is 0xC3 plus a second byte, and the result is that byte plus 0x40: 0xBC becomes
    // 0xFC. The literal "a\xC3" is split from "A" because a hex escape swallows every hex digit
    // after it; the same holds for the split literals further down.
    const Case cases[] = {
        {"M\xC3\xBCller", "M\xFCller", 1},
        {"plain", "plain", 0},
        {"\xC3\x84rger \xC3\x9F", "\xC4rger \xDF", 1},
        {"a\xC3"
         "A",
         "a?", 1},                    // second byte out of range: both become '?'
        {"end\xC3", "end?", 1},       // a lone last 0xC3
        {"\xC5\x9F", "\xC5\x9F", 0},  // other lead bytes stay
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the method also writes the 0 when it finds nothing to replace.
        int replaced = -1;
        S s(c.in);
        s.DecodeUtf8Latin1(replaced);
        EXPECT_EQ(s, c.out) << c.in;
        EXPECT_EQ(replaced, c.replaced) << c.in;
    }
}

// --- Fields of binary records ----------------------------------------------------------------

TEST(StringClassTest, LengthPrefixedFields)
{
    // The first byte is the length, so the field holds A, B, NUL, C, D, and the Z lies outside it.
    // All five characters are copied, although the NUL among them ends the C text after "AB".
    const unsigned char field[] = {5, 'A', 'B', 0, 'C', 'D', 'Z'};
    char text[8];
    std::memset(text, '#', sizeof text);
    LengthPrefixedToCText(field, text, 7);
    EXPECT_STREQ(text, "AB");
    EXPECT_EQ(text[5], '\0');  // terminated after the 5 characters copied
    EXPECT_EQ(text[6], '#');

    // The limit of 3 cuts the six characters to " Do" and blanks are kept, whereas
    // SetFromLengthPrefixed trims both ends and gives "Doe".
    const unsigned char name[] = {6, ' ', 'D', 'o', 'e', ' ', ' ', 'X'};
    LengthPrefixedToCText(name, text, 3);
    EXPECT_STREQ(text, " Do");

    S s;
    EXPECT_EQ(s.SetFromLengthPrefixed(name), "Doe");
    EXPECT_EQ(s.SetFromLengthPrefixed(field), "AB");  // a NUL ends the text
    const unsigned char empty[] = {0, 'X'};
    EXPECT_EQ(s.SetFromLengthPrefixed(empty), "");

    // With 4 the length byte counts as part of the field, which leaves room for three characters,
    // and the fourth stays '#'. With 255 a long text fills 255 characters behind the length byte,
    // so the buffer needs 256 bytes.
    unsigned char out[256];
    std::memset(out, '#', sizeof out);
    S("ABCDEF").ToLengthPrefixed(out, 4);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + 1, 4), "ABC#");
    S("ABCDEF").ToLengthPrefixed(out, 255);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + 1, 6), "ABCDEF");
    S("AB").ToLengthPrefixed(out, 10);
    EXPECT_EQ(out[0], 2);
    S(std::string(300, 'x')).ToLengthPrefixed(out, 255);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 'x');
}

TEST(StringClassTest, FixedWidthFields)
{
    // The array has no terminator; the width alone bounds the access. Each NUL within the four
    // bytes becomes a blank, and the Z behind them stays.
    char field[] = {'A', 'B', 0, 0, 'Z'};
    S s;
    EXPECT_EQ(s.SetFixedText(field, 4), "AB  ");
    EXPECT_EQ(std::string(field, 5), "AB  Z");  // the caller's field itself is changed

    // Each character takes two bytes and the low one, which comes first, is used: the pair 'i',
    // 0x01 gives "i", and a zero pair gives a blank. The width counts characters, so 4 reads eight
    // bytes.
    const unsigned char wide[] = {'H', 0, 'i', 0x01, 0, 0, 0xFC, 0};
    EXPECT_EQ(s.SetFixedWideText(wide, 4), "Hi \xFC");
    EXPECT_EQ(s.SetFixedWideText(wide, 0), "");
}

// --- Pieces of a text ------------------------------------------------------------------------

TEST(StringClassTest, GetToken)
{
    const S text("A;B;;D");
    struct Case {
        int16_t n;
        const char* field;
        int result;
    };
    // The result is the position of the separator in front of the field, or 0 for the first field:
    // in "A;B;;D" field 2 follows the separator at 3. An empty field is thus told apart from a
    // missing one, which returns -1 and leaves the out text alone.
    const Case cases[] = {{0, "A", 0}, {1, "B", 1}, {2, "", 3}, {3, "D", 4}, {4, "untouched", -1}};
    for (const Case& c : cases) {
        S field("untouched");
        EXPECT_EQ(text.GetToken(c.n, ';', field), c.result) << c.n;
        EXPECT_EQ(field, c.field) << c.n;
    }
    EXPECT_EQ(S("A;B").CountChar(';'), 1);
}

TEST(StringClassTest, GetTokensAndSetToken)
{
    // GetTokens cuts the object down to the fields from first to last, both included, so the text
    // is set again before the next case. A first field behind the last one leaves the text whole.
    S s("A;B;C;D");
    EXPECT_EQ(s.GetTokens(1, 2, ';'), "B;C");
    s = "A;B;C;D";
    EXPECT_EQ(s.GetTokens(2, 1, ';'), "A;B;C;D");
    EXPECT_EQ(s.GetTokens(2, 9, ';'), "C;D");  // missing fields add nothing
    EXPECT_EQ(s.GetTokens(5, 9, ';'), "");

    // The last argument chooses between replacing the field (0) and inserting a new one before it
    // (1). Each call continues with the text the previous one left.
    s = "A;B;C";
    EXPECT_EQ(s.SetToken(1, ';', "X", 0), "A;X;C");
    EXPECT_EQ(s.SetToken(1, ';', "Y", 1), "A;X;Y;C");
    EXPECT_EQ(s.SetToken(0, ';', "", 0), ";X;Y;C");
    s = "A";
    // Missing fields are created empty: three separators are needed before Z can be field 3.
    EXPECT_EQ(s.SetToken(3, ';', "Z", 0), "A;;;Z");
    s = "A";
    EXPECT_EQ(s.SetToken(2, ';', "Z", 1), "A;;;Z");
}

TEST(StringClassTest, ValueAfterKey)
{
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    };
    // Keys are found regardless of case. A bare value ends at the next blank; quotes let it
    // contain blanks, and its ends are trimmed. A key that is not found empties the old text.
    const Case cases[] = {
        {"/X:120 /ID:7", "/x:", "120"},
        {"/X:120 /ID:7", "/Q:", ""},
        {"/X:120 /ID:7", "/id:", "7"},
        {"/NAME:\"Doe, John \" /X:1", "/NAME:", "Doe, John"},
        {"/NAME:\"Doe, John /X:1", "/NAME:", ""},  // no closing quote
        {"Stra\xDF"
         "e /K:\xE4rger x",
         "/k:", "\xE4rger"},  // positions survive the 'ß'
    };
    for (const Case& c : cases) {
        S s("previous");
        EXPECT_EQ(s.ValueAfterKey(c.text, c.key), c.value) << c.text << " " << c.key;
    }
    // A quoted value is at most 100 characters long.
    const std::string longValue = "/V:\"" + std::string(120, 'v') + "\"";
    // A value over the limit gives the empty text, not its first 100 characters.
    S s;
    EXPECT_EQ(s.ValueAfterKey(longValue, "/V:"), "");
    // The text searched may be the object that receives the value.
    s = "/A:1 /B:2";
    EXPECT_EQ(s.ValueAfterKey(s, "/b:"), "2");
}

TEST(StringClassTest, TextBeforeOrAfter)
{
    // The object is constant and empty: the result comes from the arguments alone. The last
    // argument picks the part before (1) or after (0) the separator; without a separator the whole
    // text counts as the part before it.
    const S any;
    EXPECT_EQ(any.TextBeforeOrAfter(" Name = Value ", "=", 1), "Name");
    EXPECT_EQ(any.TextBeforeOrAfter(" Name = Value ", "=", 0), "Value");
    EXPECT_EQ(any.TextBeforeOrAfter("Key x Value", "X", 1), "Key");
    EXPECT_EQ(any.TextBeforeOrAfter(" no separator ", ":", 1), "no separator");
    EXPECT_EQ(any.TextBeforeOrAfter(" no separator ", ":", 0), "");
    // 'ß' in front of the separator is spelled out for the search; the cut stays in place.
    EXPECT_EQ(any.TextBeforeOrAfter("Stra\xDF"
                                    "e: 5",
                                    ":", 1),
              "Stra\xDF"
              "e");
    EXPECT_EQ(any.TextBeforeOrAfter("Stra\xDF"
                                    "e: 5",
                                    ":", 0),
              "5");
    // The single 'ß' matches the separator "SS", and the cut falls behind that one byte.
    EXPECT_EQ(any.TextBeforeOrAfter("Gro\xDF"
                                    "e",
                                    "SS", 0),
              "e");
}

TEST(StringClassTest, GetLine)
{
    const S text("a\r\nb");
    S line("x");
    const std::pair<int16_t, const char*> cases[] = {{0, "a"}, {1, "b"}, {2, ""}, {-1, ""}};
    for (const auto& [n, expected] : cases) {
        line = "previous";
        text.GetLine(n, line);
        EXPECT_EQ(line, expected) << n;
    }
    // Only the pair \r\n ends a line; a lone \n stays part of it.
    S("one\ntwo\r\nthree\r\n").GetLine(0, line);
    EXPECT_EQ(line, "one\ntwo");
    S("one\r\n").GetLine(1, line);
    EXPECT_EQ(line, "");
    S self("x\r\ny");
    self.GetLine(1, self);  // the out text may be the text itself
    EXPECT_EQ(self, "y");
}

// --- Search and replace ----------------------------------------------------------------------

TEST(StringClassTest, Replace)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        int16_t atMost;
        int caseSensitive;
        const char* expected;
    };
    // The search goes on behind each inserted replacement, so "aaa" becomes "ba" and replacing LL
    // by LL comes to an end. An empty search text matches at the front until the limit is used up:
    // 3 gives "---abc". A limit of 0 or less changes nothing.
    const Case cases[] = {
        {"aXbxc", "x", "-", 10, 0, "a-b-c"},  {"aXbxc", "x", "-", 10, 1, "aXb-c"},
        {"aXbxc", "x", "-", 1, 0, "a-bxc"},   {"aXbxc", "x", "-", 0, 0, "aXbxc"},
        {"aXbxc", "x", "-", -5, 0, "aXbxc"},  {"M\xFCller m\xDCller", "\xFC", "ue", 10, 0, "Mueller mueller"},
        {"aaa", "aa", "b", 10, 1, "ba"},      {"abc", "", "-", 3, 1, "---abc"},
        {"Hello", "LL", "LL", 5, 0, "HeLLo"}, {"nothing", "z", "y", 5, 0, "nothing"},
    };
    for (const Case& c : cases) {
        S s(c.text);
        EXPECT_EQ(s.Replace(c.search, c.replacement, c.atMost, c.caseSensitive), c.expected)
            << c.text << " / " << c.search;
    }
}

TEST(StringClassTest, ContainsAndCharacterEdits)
{
    EXPECT_EQ(S("  hello  ").Contains("LL", 0), 1);
    EXPECT_EQ(S("  hello  ").Contains("LL", 1), 0);
    EXPECT_EQ(S("  hello  ").Contains("o ", 1), 0);  // trimmed copy
    EXPECT_EQ(S("Stra\xDF"
                "e")
                  .Contains("STRASSE", 0),
              1);
    EXPECT_EQ(S("x").Contains("", 1), 1);

    S s("a.b.c.d");
    EXPECT_EQ(s.ReplaceChar('.', '/'), "a/b/c/d");
    s = "a.b.c.d";
    // The count limits the removals from the left: -1 removes all, 2 the first two, 0 none.
    EXPECT_EQ(s.RemoveChar('.', -1), "abcd");
    s = "a.b.c.d";
    EXPECT_EQ(s.RemoveChar('.', 2), "abc.d");
    s = "a.b.c.d";
    EXPECT_EQ(s.RemoveChar('.', 0), "a.b.c.d");
}

// --- Blanks, length, trimming and padding ----------------------------------------------------

TEST(StringClassTest, BlanksTrimmingAndPadding)
{
    // HasText looks at the length alone, so a single blank counts as text; IsBlank looks for
    // anything other than white space.
    EXPECT_EQ(S("").HasText(), 0);
    EXPECT_EQ(S(" ").HasText(), 1);
    const S blank(" \t\r\n\v\f");
    EXPECT_EQ(blank.IsBlank(), 1);
    EXPECT_EQ(blank.size(), 6u);  // IsBlank leaves the object alone
    S t(" \tx ");
    // Unlike IsBlank, this call trims the object itself.
    EXPECT_EQ(t.TrimIsEmpty(), 0);
    EXPECT_EQ(t, "x");
    t = "  both  ";
    EXPECT_EQ(S(t).TrimLeft(), "both  ");
    EXPECT_EQ(S(t).TrimRight(), "  both");
    EXPECT_EQ(S("\xA0x\xA0").Trim(), "\xA0x\xA0");  // the no-break space is no white space

    // A negative count is ignored, while 0 empties the text.
    S s("abc");
    EXPECT_EQ(s.SetBlanks(-1), "abc");
    EXPECT_EQ(s.SetBlanks(3), "   ");
    EXPECT_EQ(s.SetBlanks(0), "");
    s = "abcdef";
    // A longer text is always cut; a shorter one is filled with blanks only if the second argument
    // is 1. The padding methods never cut: a width of 3 leaves the seven characters alone.
    EXPECT_EQ(s.SetLength(3, 0), "abc");
    EXPECT_EQ(s.SetLength(5, 0), "abc");
    EXPECT_EQ(s.SetLength(5, 1), "abc  ");
    EXPECT_EQ(s.PadLeft('0', 7), "00abc  ");
    EXPECT_EQ(s.PadLeft('0', 3), "00abc  ");
    s = "ab";
    EXPECT_EQ(s.PadRight('.', 4), "ab..");

    s = "  0042 ";
    // Outer blanks go first, otherwise they would hide the zeros. A text of zeros alone ends up
    // empty, not as "0".
    EXPECT_EQ(s.StripLeadingZeros(), "42");
    s = "000";
    EXPECT_EQ(s.StripLeadingZeros(), "");
    s = "0" + std::string(300, '7');
    EXPECT_EQ(s.StripLeadingZeros(), std::string(300, '7'));  // a long text stays whole

    s = "";
    EXPECT_EQ(s.DashIfEmpty(), "-");
    s = " ";
    EXPECT_EQ(s.DashIfEmpty(), " ");

    s = "ABCDEFGHIJ";
    // The first 3 and the last 2 characters are joined without comparing them to the length, so a
    // text of two characters appears twice.
    EXPECT_EQ(s.Abbreviate(3, 2), "ABC ... IJ");
    s = "AB";
    EXPECT_EQ(s.Abbreviate(3, 2), "AB ... AB");
}

TEST(StringClassTest, EditFirstAndLastChar)
{
    struct Case {
        const char* text;
        char a, b;
        const char* last;
        const char* first;
    };
    // With both characters given, a is exchanged for b at the end concerned; b = 0 removes a
    // instead. With a = 0, b is added unless it is already there, which also turns an empty text
    // into "/". Two zeros change nothing.
    const Case cases[] = {
        {"x/", '/', '\\', "x\\", "x/"}, {"/x", '/', '\\', "/x", "\\x"}, {"x/", '/', 0, "x", "x/"},
        {"/x", '/', 0, "/x", "x"},      {"x", 0, '/', "x/", "/x"},      {"/x/", 0, '/', "/x/", "/x/"},
        {"", 0, '/', "/", "/"},         {"", '/', 0, "", ""},           {"x", 0, 0, "x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(c.text).EditLastChar(c.a, c.b), c.last) << c.text;
        EXPECT_EQ(S(c.text).EditFirstChar(c.a, c.b), c.first) << c.text;
    }
}

// --- Character filters -----------------------------------------------------------------------

TEST(StringClassTest, CharacterFilters)
{
    // The last argument 0 keeps the range and treats everything outside it; 1 treats the range
    // itself. The replacement 0 deletes the character, anything else takes its place.
    EXPECT_EQ(S("a1\xE9Z").FilterRange('a', 'z', '_', 0), "a___");
    EXPECT_EQ(S("a1\xE9Z").FilterRange('a', 'z', 0, 0), "a");
    EXPECT_EQ(S("a1\xE9Z").FilterRange('\x80', '\xFF', 0, 1), "a1Z");  // unsigned range
    EXPECT_EQ(S("a1\xE9Z").FilterRange('0', '9', '#', 1), "a#\xE9Z");

    EXPECT_EQ(S("a\tb\x7F\x80\xFF").ControlCharsToBlank(), "a b\x7F  ");

    // The variant with the tab also keeps 0xC0 to 0xFF at both ends, while the other one keeps
    // ASCII letters and digits only.
    EXPECT_EQ(S("0aZ\t_-\xC0\xFF.").KeepLettersDigitsTab(), "0aZ\t\xC0\xFF");
    EXPECT_EQ(S("0aZ\t_-\xC0\xFF.").KeepLettersDigits(), "0aZ");
}

TEST(StringClassTest, RemoveInvalidNameChars)
{
    // The argument 1 permits the comma. The return value tells how many characters were removed:
    // the full stop alone, or the comma as well.
    S s("O'Neil-Smith, Jr.");
    EXPECT_EQ(s.RemoveInvalidNameChars(1), 1);
    EXPECT_EQ(s, "O'Neil-Smith, Jr");
    s = "O'Neil-Smith, Jr.";
    EXPECT_EQ(s.RemoveInvalidNameChars(0), 2);
    EXPECT_EQ(s, "O'Neil-Smith Jr");

    s = "a`\xB4\x96\x97_\xC0\xFF z";  // all allowed
    EXPECT_EQ(s.RemoveInvalidNameChars(0), 0);
    EXPECT_EQ(s.size(), 10u);
    s = "a/b\\c\x81:d\x95";
    EXPECT_EQ(s.RemoveInvalidNameChars(0), 4);  // the removed 0x81 is not counted
    EXPECT_EQ(s, "abcd");
}

// --- Case ------------------------------------------------------------------------------------

TEST(StringClassTest, UpperCase)
{
    EXPECT_EQ(S("stra\xDF"
                "e")
                  .ToUpper(0),
              "STRASSE");
    // The argument 1 keeps 'ß' as one byte, so the length and all positions stay the same;
    // spelling it out makes the text one character longer.
    EXPECT_EQ(S("stra\xDF"
                "e")
                  .ToUpper(1),
              "STRA\xDF"
              "E");
    EXPECT_EQ(S("\xE4\xF6\xFC").ToUpper(0), "\xC4\xD6\xDC");
    // The platform's 1252 upper-casing covers every accented small letter, š œ ž ÿ; µ stays.
    EXPECT_EQ(S("\xE0\xE9\xF1\xFE\xFF\x9A\x9C\x9E\xB5\xF7").ToUpper(0),
              "\xC0\xC9\xD1\xDE\x9F\x8A\x8C\x8E\xB5\xF7");
    // Only the first 10 'ß' are spelled out.
    EXPECT_EQ(S(std::string(11, '\xDF')).ToUpper(0), std::string(20, 'S') + "\xDF");

    // Umlauts become two letters, whereas other accents are simply dropped.
    EXPECT_EQ(S("M\xFCller").ToUpperAscii(), "MUELLER");
    EXPECT_EQ(S("Jos\xE9").ToUpperAscii(), "JOSE");
    EXPECT_EQ(S("Gr\xF6\xDF"
                "e \xC3"
                "a\xF1"
                "o")
                  .ToUpperAscii(),
              "GROESSE AANO");
    // 'â' becomes 'Â' in the platform step, and 'Â', 'Æ', 'Ø' have no plain form.
    EXPECT_EQ(S("\xE2\xE6\xF8").ToUpperAscii(), "\xC2\xC6\xD8");
}

// --- Path pieces -----------------------------------------------------------------------------

TEST(StringClassTest, PathPieces)
{
    EXPECT_EQ(S("C:\\data\\test.phd").PathWithoutExtension(), "C:\\data\\test");
    EXPECT_EQ(S(" /data/test.phd ").PathWithoutExtension(), "/data/test");
    // The last dot of the whole path counts, even one in a folder name; without any dot the result
    // is empty. ExtensionOfPath looks for its dot the same way.
    EXPECT_EQ(S("/dir.x/file").PathWithoutExtension(), "/dir");
    EXPECT_EQ(S("/data/test").PathWithoutExtension(), "");

    EXPECT_EQ(S("C:\\a\\b.c.d").FileTitleOfPath(), "b.c");
    EXPECT_EQ(S("/a/b").FileTitleOfPath(), "b");
    EXPECT_EQ(S(" /a\\b/name.txt ").FileNameOfPath(), "name.txt");
    EXPECT_EQ(S("/a/b\\name.txt").FileNameOfPath(), "name.txt");
    EXPECT_EQ(S("name.txt").FileNameOfPath(), "name.txt");
    EXPECT_EQ(S("").FileNameOfPath(), "");

    // The closing separator stays, so folder and file name put together give the path again.
    EXPECT_EQ(S("file.txt").FolderOfPath(), "");
    EXPECT_EQ(S("/a/b/file.txt").FolderOfPath(), "/a/b/");
    EXPECT_EQ(S("C:\\a\\file.txt").FolderOfPath(), "C:\\a\\");
    EXPECT_EQ(S("C:\\dir.x\\file").ExtensionOfPath(), "x\\file");
    EXPECT_EQ(S("/a/file.PHF").ExtensionOfPath(), "PHF");
    EXPECT_EQ(S("/a/file").ExtensionOfPath(), "");
    EXPECT_EQ(S("C:\\x:y").DriveOfPath(), "C:");
    EXPECT_EQ(S("/home/x").DriveOfPath(), "");

    // The separator added is '/', and an existing one of either kind is enough. Blank text stays
    // empty, since a separator alone would name the root folder.
    S s("  C:\\data ");
    EXPECT_EQ(s.AddBackslash(), "C:\\data/");
    s = " /data\\";
    EXPECT_EQ(s.AddBackslash(), "/data\\");
    s = "/data/";
    EXPECT_EQ(s.AddBackslash(), "/data/");
    s = "   ";
    EXPECT_EQ(s.AddBackslash(), "");
}

TEST(StringClassTest, FullPath)
{
    const std::string dir = testenv::FreshDir("fullpath");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    char here[4096];
    // The folder is asked for again after the change because getcwd returns it with symbolic links
    // resolved, which may differ from dir.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // All results are collected before the working directory is restored, and compared only
    // afterwards, so a failed comparison cannot leave later tests in the wrong folder.
    const S relative = S("sub/../missing/./file.phf").FullPath();
    const S absolute = S("/a/b/../c/").FullPath();
    const S network = S("\\\\server\\share").FullPath();
    const S slashes = S("//server/share/../x").FullPath();
    const S empty = S("").FullPath();
    ASSERT_EQ(chdir(saved), 0);

    EXPECT_EQ(relative, std::string(here) + "/missing/file.phf");
    EXPECT_EQ(absolute, "/a/c/");
    EXPECT_EQ(network, "\\\\server\\share");
    // Two leading separators mark a network path, which is returned untouched, even with ".." in
    // it.
    EXPECT_EQ(slashes, "//server/share/../x");
    EXPECT_EQ(empty, "");
}

// A String_class is a std::string: copies are independent, and it mixes with std::string.
TEST(StringClassTest, ValueSemantics)
{
    S a("abc");
    S b(a);
    b += "d";
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "abcd");
    const std::string joined = a + "/" + b;
    S c(joined);
    EXPECT_EQ(c, "abc/abcd");
    S moved(std::move(c));
    EXPECT_EQ(moved, "abc/abcd");
}

}  // namespace
