/*
 * Extends std::string with the program's handling of single-byte texts: reading and formatting
 * numbers, converting code pages and record fields, cutting out pieces, filtering, changing case
 * and splitting paths. Many methods change the text in place and return the object for chaining,
 * while the path pieces give new texts. Whole numbers are read by ScanInteger. Searches that
 * ignore case compare copies made by UpperCase or, in Replace, by the platform's upper-casing
 * alone, because spelling 'ß' as SS shifts positions.
 */
#include "core/StringClass.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "core/TextSource.h"
#include "platform/CodePage.h"

namespace {

using uchar = unsigned char;

bool IsWhite(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

const char* SkipWhite(const char* p)
{
    while (IsWhite(static_cast<uchar>(*p)))
        ++p;
    return p;
}

// scanf "%d" / "%u" / "%x" on the C conventions: white space, an optional sign, digits (for
// hexadecimal an optional "0x"); the value wraps modulo 2^32 as the 32-bit runtime did. False
// when no digit was read.
bool ScanInteger(const char* p, int base, uint32_t& value)
{
    p = SkipWhite(p);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(uchar(p[2])) >= 0)
        p += 2;
    uint32_t acc = 0;
    bool any = false;
    for (;; ++p) {
        const int d = base == 16 ? HexDigit(uchar(*p)) : (IsDigit(uchar(*p)) ? *p - '0' : -1);
        if (d < 0)
            break;
        // Unsigned arithmetic makes overflow well defined: 4294967297 leaves 1, and for -1 the
        // subtraction below gives 4294967295, which the signed readers turn back into -1.
        acc = acc * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        any = true;
    }
    value = negative ? 0u - acc : acc;
    return any;
}

template <typename T>
std::string Decimal(T value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// "%.<decimals>f" in the C locale.
std::string Fixed(double value, int decimals)
{
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

// The upper-casing of ToUpper. `origin`, when given, receives for every character of the
// result the position of the character of `text` it came from (a spelled-out 'ß' gives two).
std::string UpperCase(const std::string& text, bool keepSharpS, std::vector<size_t>* origin)
{
    // Step 3: small letters the platform's upper-casing may have left small.
    static constexpr uchar kSmall[20] = {0xE2, 0xE0, 0xE1, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xE9, 0xEF,
                                         0xEE, 0xEC, 0xED, 0xF4, 0xF2, 0xF3, 0xFB, 0xF9, 0xFA, 0xF1};
    // Paired with kSmall by index: the letter found at place k there is replaced by the one at
    // place k here, so both tables must be changed together.
    static constexpr uchar kCapital[20] = {0x41, 0xC0, 0xC1, 0xC5, 0xC7, 0xCA, 0xCB, 0xC8, 0xC9, 0xCF,
                                           0xCE, 0xCC, 0xCD, 0xD4, 0xD2, 0xD3, 0xDB, 0xD9, 0xDA, 0xD1};
    std::string out;
    out.reserve(text.size() + 4);
    if (origin)
        origin->clear();
    int sharpS = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        uchar c = platform::Cp1252ToUpper(uchar(text[i]));
        // At most ten 'ß' are spelled out; later ones stay as 0xDF. Each one spelled out makes the
        // result a character longer, which is why callers that need positions either keep 'ß' or
        // ask for `origin`.
        if (c == 0xDF && !keepSharpS && sharpS < 10) {
            ++sharpS;
            out += "SS";
            if (origin)
                origin->insert(origin->end(), 2, i);
            continue;
        }
        for (int k = 0; k < 20; ++k) {
            if (c == kSmall[k]) {
                c = kCapital[k];
                break;
            }
        }
        out += static_cast<char>(c);
        if (origin)
            origin->push_back(i);
    }
    return out;
}

// Replaces the first `limit` occurrences (all for a negative limit), case-sensitively.
void ReplaceText(std::string& text, const std::string& from, const std::string& to, int limit)
{
    size_t pos = 0;
    // The search goes on behind the inserted text, so a replacement containing the pattern is not
    // replaced again. `from` must not be empty, as an empty pattern matches at every position.
    while (limit != 0 && (pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
        if (limit > 0)
            --limit;
    }
}

std::vector<std::string> SplitFields(const std::string& text, char separator)
{
    // Starting with one field means that n separators give n + 1 fields: an empty text gives one
    // empty field, and "a;;b" gives three.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string JoinFields(const std::vector<std::string>& fields, size_t first, size_t last, char separator)
{
    std::string out;
    for (size_t i = first; i <= last && i < fields.size(); ++i) {
        if (i > first)
            out += separator;
        out += fields[i];
    }
    return out;
}

size_t LastSeparator(const std::string& text)
{
    return text.find_last_of("/\\");
}

}  // namespace

// --- Construction and assignment -------------------------------------------------------------

String_class::String_class(const char* text, int maxLength)
{
    if (!text)
        return;
    try {
        int limit = maxLength;
        const int measured = static_cast<int>(strnlen(text, 1024));
        if (measured < limit)
            limit = measured;
        // The length is measured only up to 1024. A limit below 1, or one that falls on the end of
        // the text, takes the whole text; otherwise it is cut. "ABCDEF" with 3 gives "ABC", and
        // 2000 characters with a limit of 5000 give 1024, yet with a limit of 0 all 2000.
        if (limit < 1 || text[limit] == '\0')
            assign(text);
        else
            assign(text, static_cast<size_t>(limit));
    } catch (...) {
        clear();
    }
}

String_class::String_class(int value) : std::string(Decimal(value)) {}
String_class::String_class(long value) : std::string(Decimal(value)) {}
String_class::String_class(unsigned int value) : std::string(Decimal(value)) {}
String_class::String_class(unsigned long value) : std::string(Decimal(value)) {}
String_class::String_class(short value) : std::string(Decimal(static_cast<int>(value))) {}
String_class::String_class(unsigned short value) : std::string(Decimal(static_cast<unsigned>(value))) {}
String_class::String_class(double value) : std::string(Fixed(value, 2)) {}

String_class& String_class::operator=(const std::string& text)
{
    std::string::operator=(text);
    return *this;
}

String_class& String_class::operator=(const char* text)
{
    if (text)
        assign(text);
    else
        clear();
    return *this;
}

String_class& String_class::operator=(char c)
{
    // A text holds no NUL: assigning the NUL character gives the empty text.
    if (c == '\0')
        clear();
    else
        assign(1, c);
    return *this;
}

String_class& String_class::operator=(unsigned char c)
{
    return *this = static_cast<char>(c);
}

// --- Reading numbers -------------------------------------------------------------------------

char String_class::ToChar() const
{
    return empty() ? '\0' : front();
}

unsigned short String_class::ToUShort() const
{
    uint32_t value = 0;
    if (!ScanInteger(c_str(), 10, value))
        return 0;
    // Keeps the low 16 bits: "65537" gives 1 and "-1" gives 65535.
    return static_cast<unsigned short>(value & 0xFFFFu);
}

int32_t String_class::ToInt() const
{
    return ToIntOr(0);
}

int32_t String_class::ToLong() const
{
    return ToIntOr(0);
}

int32_t String_class::ToIntOr(int defaultValue) const
{
    uint32_t value = 0;
    // The default is used only when no digit was read: "12abc" gives 12, "abc" gives the default,
    // and "0" gives 0.
    if (!ScanInteger(c_str(), 10, value))
        return defaultValue;
    return static_cast<int32_t>(value);
}

float String_class::ToFloat() const
{
    if (empty())
        return 0.0f;
    std::string copy(*this);
    // Only the first comma becomes a point, so "1,5" gives 1.5, while reading "1,234,5" stops at
    // the second comma and gives 1.234.
    const size_t comma = copy.find(',');
    if (comma != std::string::npos)
        copy[comma] = '.';
    size_t start = 0;
    while (start < copy.size() && (copy[start] == '0' || copy[start] == ' '))
        ++start;

    // "%f": white space, sign, digits with one optional point, optional exponent.
    const char* p = SkipWhite(copy.c_str() + start);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes no plus sign, so the number begins behind the sign and the minus is applied
    // to the result.
    const char* begin = p;
    int digits = 0;
    while (IsDigit(uchar(*p))) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(uchar(*p))) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0f;
    bool negativeExponent = false;
    if (*p == 'e' || *p == 'E') {
        // The exponent counts only with a digit behind it. In "2e+" the end stays in front of the
        // e and 2 is read.
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            negativeExponent = *q++ == '-';
        if (IsDigit(uchar(*q))) {
            while (IsDigit(uchar(*q)))
                ++q;
            p = q;
        } else {
            negativeExponent = false;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(begin, p, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero, as the runtime's reader did.
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    if (negative)
        value = -value;
    // A double such as 1e39 is finite but beyond float, and converting it directly would be
    // undefined behaviour, so infinity is chosen by hand.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

uint32_t String_class::ToHex() const
{
    size_t start = 0;
    while (start < size() && ((*this)[start] == '0' || (*this)[start] == ' '))
        ++start;
    uint32_t value = 0;
    if (!ScanInteger(c_str() + start, 16, value))
        return 0;
    return value;
}

// --- Formatting numbers ----------------------------------------------------------------------

String_class& String_class::FormatFloat(float value, int16_t width, int16_t decimals, int decimalComma,
                                        int trim, int plusSign)
{
    // The width is held to 0..99 and the decimals to 0..9. A width of 0 turns trimming on, and
    // trimming in turn sets the width to 99, more than a float with 9 decimals can fill, so a
    // trimmed number loses nothing.
    int w = width < 0 ? 0 : (width > 99 ? 99 : width);
    const int d = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
    if (w == 0)
        trim = 1;
    if (trim)
        w = 99;

    std::string text = Fixed(static_cast<double>(value), d);
    if (static_cast<int>(text.size()) < w)
        text.insert(0, static_cast<size_t>(w) - text.size(), ' ');
    // Fits a number that is too wide. 123.25 with 2 decimals has 6 characters: width 5 gives
    // "123.2", cut and not rounded, and width 3 gives "123". At width 2 the excess of 4 is more
    // than the decimals and the point, so the front goes and "25" remains.
    const int excess = static_cast<int>(text.size()) - w;
    if (excess > 0) {
        if (d >= 1 && excess <= d + 1)
            text.resize(static_cast<size_t>(w));  // decimals cut off at the right
        else
            text.erase(0, static_cast<size_t>(excess));  // leading digits lost
    }
    assign(text);
    if (decimalComma) {
        const size_t point = find('.');
        if (point != npos)
            (*this)[point] = ',';
    }
    if (trim)
        Trim();
    // Comes after the fitting, so the text can be one character wider than `width`. The value
    // itself is tested, not its text: 0.001 with 2 decimals gives "+0.00".
    if (plusSign && value > 0.0f)
        insert(0, 1, '+');
    return *this;
}

String_class& String_class::FormatZeroPadded(double value, int16_t width, int16_t decimals)
{
    // Takes the fitted text, drops its blanks and fills up with zeros: 7.5 at width 5 with 1
    // decimal is trimmed to "7.5" and becomes "007.5". The value passes through float, which keeps
    // about 7 digits.
    FormatFloat(static_cast<float>(value), width, decimals, 0, 0, 0);
    Trim();
    return PadLeft('0', width);
}

String_class& String_class::FormatHex4(uint16_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
        value = static_cast<uint16_t>(value >> 4);
    }
    assign(text);
    return *this;
}

// --- Language texts and code pages -----------------------------------------------------------

String_class& String_class::LoadText(int id)
{
    std::string text;
    if (!TextSource_class::Lookup(id, text))
        text.clear();
    assign(text);
    return *this;
}

String_class& String_class::ConvertCodePage(int fromCodePage, int toCodePage)
{
    // 437 is handled as 850. Only 1252 to 850 and back are converted, byte for byte, so the length
    // stays; another pair leaves the text as it is.
    if (fromCodePage == 437)
        fromCodePage = 850;
    if (toCodePage == 437)
        toCodePage = 850;
    if (fromCodePage == 1252 && toCodePage == 850) {
        for (char& c : *this)
            c = static_cast<char>(platform::Cp1252ToCp850(uchar(c)));
    } else if (fromCodePage == 850 && toCodePage == 1252) {
        for (char& c : *this)
            c = static_cast<char>(platform::Cp850ToCp1252(uchar(c)));
    }
    return *this;
}

String_class& String_class::DecodeUtf8Latin1(int& replaced)
{
    replaced = 0;
    // 0xC3 leads the UTF-8 pairs for U+00C0 to U+00FF; without it nothing is copied. Other bytes,
    // also other UTF-8 leads, pass through unchanged.
    if (find('\xC3') == npos)
        return *this;
    std::string out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) {
        const uchar c = uchar((*this)[i]);
        if (c != 0xC3) {
            out += static_cast<char>(c);
            continue;
        }
        replaced = 1;
        if (i + 1 >= size()) {
            out += '?';
            break;
        }
        const uchar next = uchar((*this)[++i]);
        // The second byte plus 0x40 is the Latin-1 character: C3 A4 gives E4, 'ä'. A byte that
        // cannot follow is used up as well and becomes '?'; `replaced` is 1 in either case.
        out += (next >= 0x80 && next <= 0xBF) ? static_cast<char>(next + 0x40) : '?';
    }
    assign(out);
    return *this;
}

void ConvertCodePageBuffer(char* buffer, int fromCodePage, int toCodePage, int16_t limit)
{
    if (!buffer)
        return;
    if (fromCodePage == 437)
        fromCodePage = 850;
    if (toCodePage == 437)
        toCodePage = 850;
    unsigned char (*convert)(unsigned char) = nullptr;
    if (fromCodePage == 1252 && toCodePage == 850)
        convert = platform::Cp1252ToCp850;
    else if (fromCodePage == 850 && toCodePage == 1252)
        convert = platform::Cp850ToCp1252;
    else
        return;
    size_t length = std::strlen(buffer);
    if (limit >= 0 && static_cast<size_t>(limit) < length)
        length = static_cast<size_t>(limit);
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(convert(uchar(buffer[i])));
}

// --- Fields of binary records ----------------------------------------------------------------

void LengthPrefixedToCText(const void* source, char* destination, uint8_t maximum)
{
    const auto* bytes = static_cast<const unsigned char*>(source);
    // `destination` needs room for `maximum` + 1 bytes: with a length byte of 12 and a maximum of
    // 8, eight characters are copied and the NUL goes to index 8.
    const size_t count = bytes[0] < maximum ? bytes[0] : maximum;
    std::memcpy(destination, bytes + 1, count);
    destination[count] = '\0';
}

String_class& String_class::SetFromLengthPrefixed(const void* source)
{
    const auto* bytes = static_cast<const unsigned char*>(source);
    const char* text = reinterpret_cast<const char*>(bytes + 1);
    // A NUL among the characters ends the text, as it ends a C text.
    assign(text, strnlen(text, bytes[0]));
    return Trim();
}

void String_class::ToLengthPrefixed(void* destination, uint8_t size) const
{
    // `size` includes the length byte: a text of 12 characters in a field of 10 stores length 9
    // and 9 characters. 255 is the exception: it allows 255 characters and so needs 256 bytes.
    // Bytes behind the text keep their old content.
    int count = static_cast<int>(this->size());
    if (size != 255 && size <= count)
        count = size - 1;
    if (count > 255)
        count = 255;
    if (count < 0)
        return;  // a field of size 0 holds not even the length byte
    auto* bytes = static_cast<unsigned char*>(destination);
    bytes[0] = static_cast<unsigned char>(count);
    std::memcpy(bytes + 1, data(), static_cast<size_t>(count));
}

String_class& String_class::SetFixedText(char* field, int16_t width)
{
    if (width <= 0) {
        clear();
        return *this;
    }
    // The blanks are written into the caller's field as well, so it must be writable; it needs no
    // terminator, as exactly `width` bytes are read.
    for (int i = 0; i < width; ++i) {
        if (field[i] == '\0')
            field[i] = ' ';
    }
    assign(field, static_cast<size_t>(width));
    return *this;
}

String_class& String_class::SetFixedWideText(const void* field, int16_t width)
{
    // Counts characters of two bytes, so `field` must hold twice as many bytes as this count,
    // which is capped at 256. Only the low byte is used, and a zero one leaves the blank already
    // there.
    const int count = width < 0 ? 0 : (width > 256 ? 256 : width);
    const auto* bytes = static_cast<const unsigned char*>(field);
    std::string text(static_cast<size_t>(count), ' ');
    for (int i = 0; i < count; ++i) {
        const unsigned char low = bytes[2 * i];  // little-endian: low byte first
        if (low != 0)
            text[static_cast<size_t>(i)] = static_cast<char>(low);
    }
    assign(text);
    return *this;
}

// --- Pieces of a text ------------------------------------------------------------------------

int String_class::CountChar(char c) const
{
    int count = 0;
    for (char x : *this)
        count += x == c;
    return count;
}

int String_class::GetToken(int16_t n, char separator, String_class& field) const
{
    if (CountChar(separator) < n)
        return -1;
    // Counts separators down until field n is reached. For "a;bc;d" and n = 1 the first ';' brings
    // the counter to 0, "bc" is collected and the next ';' ends the loop; the result 1 is the
    // position of the separator in front of the field, or 0 for field 0. Too few separators give
    // -1 and leave `field` alone.
    int counter = n;
    int offset = 0;
    std::string text;
    for (char c : *this) {
        if (c == separator)
            --counter;
        if (counter < 0)
            break;
        if (counter > 0)
            ++offset;
        else if (c != separator)
            text += c;
    }
    field.assign(text);
    return offset;
}

String_class& String_class::GetTokens(int16_t first, int16_t last, char separator)
{
    if (last < first)
        return *this;
    const std::vector<std::string> fields = SplitFields(*this, separator);
    const size_t from = first < 0 ? 0 : static_cast<size_t>(first);
    assign(last < 0 ? std::string() : JoinFields(fields, from, static_cast<size_t>(last), separator));
    return *this;
}

String_class& String_class::SetToken(int16_t n, char separator, const String_class& text, int insert)
{
    if (n < 0)
        return *this;
    std::vector<std::string> fields = SplitFields(*this, separator);
    const size_t index = static_cast<size_t>(n);
    // Missing fields are added empty: setting field 3 of "a" to "x" gives "a;;;x". Inserting puts
    // the new field behind field n, so "a;b" with n = 0 becomes "a;x;b".
    if (fields.size() <= index)
        fields.resize(index + 1);
    if (insert)
        fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(index) + 1, text);
    else
        fields[index] = text;
    assign(JoinFields(fields, 0, fields.size() - 1, separator));
    return *this;
}

String_class& String_class::ValueAfterKey(const String_class& text, const String_class& key)
{
    // 'ß' is kept, so positions in the upper-cased copy are positions in the text.
    const std::string upperText = UpperCase(text, true, nullptr);
    const std::string upperKey = UpperCase(key, true, nullptr);
    const size_t found = upperText.find(upperKey);
    if (found == std::string::npos) {
        clear();
        return *this;
    }
    std::string value = text.substr(found + upperKey.size());
    // A quoted value may hold blanks, but its closing quote must lie within the next 100
    // characters, else the result is empty. Without quotes the value ends at the first blank: from
    // "PORT=3 X" the key "PORT=" takes "3", and a blank right behind the key gives an empty value.
    if (!value.empty() && value[0] == '"') {
        const std::string quoted = value.substr(1, 100);
        const size_t close = quoted.find('"');
        value = close == std::string::npos ? std::string() : quoted.substr(0, close);
    } else {
        const size_t blank = value.find(' ');
        if (blank != std::string::npos)
            value.resize(blank);
    }
    assign(value);
    return Trim();
}

String_class String_class::TextBeforeOrAfter(const String_class& text, const String_class& separator,
                                             int before) const
{
    // Maps positions in the upper-cased copy back to the text. "Maß;5" becomes "MASS;5", where ';'
    // is found at 4; origin[4] is 3, its place in the text.
    std::vector<size_t> origin;
    const std::string upperText = UpperCase(text, false, &origin);
    const std::string upperSeparator = UpperCase(separator, false, nullptr);
    const size_t found = upperText.find(upperSeparator);
    String_class result;
    if (found == std::string::npos) {
        if (before)
            result = text;
    } else {
        // A spelled-out 'ß' makes the upper-cased copy longer: go back to the text's position.
        const size_t p = found < origin.size() ? origin[found] : text.size();
        if (before)
            result = text.substr(0, p);
        else if (p + 1 <= text.size())
            result = text.substr(p + 1);
    }
    result.Trim();
    return result;
}

void String_class::GetLine(int16_t n, String_class& line) const
{
    std::string text;  // `line` may be this text itself
    if (n >= 0) {
        size_t start = 0;
        int i = 0;
        for (; i < n; ++i) {
            const size_t end = find("\r\n", start);
            if (end == npos)
                break;
            start = end + 2;
        }
        if (i == n) {
            const size_t end = find("\r\n", start);
            text = substr(start, end == npos ? npos : end - start);
        }
    }
    line.assign(text);
}

// --- Search and replace ----------------------------------------------------------------------

String_class& String_class::Replace(const String_class& search, const String_class& replacement,
                                    int16_t atMost, int caseSensitive)
{
    if (atMost < 1)
        return *this;
    const std::string original(*this);
    std::string work(original);
    std::string pattern(search);
    if (!caseSensitive) {
        // Only the platform's upper-casing: it keeps every position.
        for (char& c : work)
            c = static_cast<char>(platform::Cp1252ToUpper(uchar(c)));
        for (char& c : pattern)
            c = static_cast<char>(platform::Cp1252ToUpper(uchar(c)));
    }
    std::string result;
    size_t start = 0;
    bool found = false;
    int left = atMost;
    while (left > 0) {
        // Searches the working copy but takes the pieces in between from the original, so their
        // case survives. Replacing "abc" by "x" once in "AbcDabc" without regard to case gives
        // "xDabc".
        const size_t pos = work.find(pattern, start);
        if (pos == std::string::npos)
            break;
        found = true;
        result.append(original, start, pos - start);
        result += replacement;
        start = pos + pattern.size();
        --left;
    }
    if (found) {
        result.append(original, start, npos);
        assign(result);
    }
    return *this;
}

int String_class::Contains(const String_class& text, int caseSensitive) const
{
    String_class haystack(*this);
    haystack.Trim();
    if (caseSensitive)
        return haystack.find(text) != npos ? 1 : 0;
    // 'ß' is spelled out on both sides, so "Straße" contains "STRASSE" here, but not in the
    // case-sensitive search.
    return UpperCase(haystack, false, nullptr).find(UpperCase(text, false, nullptr)) != npos ? 1 : 0;
}

String_class& String_class::ReplaceChar(char oldChar, char newChar)
{
    for (char& c : *this) {
        if (c == oldChar)
            c = newChar;
    }
    return *this;
}

String_class& String_class::RemoveChar(char c, int16_t count)
{
    int left = count;
    std::string out;
    out.reserve(size());
    for (char x : *this) {
        // A negative `count` never reaches 0 and so removes every occurrence; 0 removes none.
        if (x == c && left != 0) {
            if (left > 0)
                --left;
            continue;
        }
        out += x;
    }
    assign(out);
    return *this;
}

// --- Blanks, length, trimming and padding ----------------------------------------------------

int String_class::HasText() const
{
    return empty() ? 0 : 1;
}

int String_class::IsBlank() const
{
    for (char c : *this) {
        if (!IsWhite(uchar(c)))
            return 0;
    }
    return 1;
}

int String_class::TrimIsEmpty()
{
    Trim();
    return empty() ? 1 : 0;
}

String_class& String_class::Trim()
{
    TrimRight();
    return TrimLeft();
}

String_class& String_class::TrimLeft()
{
    size_t n = 0;
    while (n < size() && IsWhite(uchar((*this)[n])))
        ++n;
    erase(0, n);
    return *this;
}

String_class& String_class::TrimRight()
{
    size_t n = size();
    while (n > 0 && IsWhite(uchar((*this)[n - 1])))
        --n;
    resize(n);
    return *this;
}

String_class& String_class::SetBlanks(int16_t n)
{
    if (n >= 0)
        assign(static_cast<size_t>(n), ' ');
    return *this;
}

String_class& String_class::SetLength(int16_t n, int pad)
{
    const size_t length = n < 0 ? 0 : static_cast<size_t>(n);
    // A longer text is cut whether or not `pad` is set; a shorter one grows only with it. A
    // negative length empties the text.
    if (size() > length)
        resize(length);
    else if (pad)
        resize(length, ' ');
    return *this;
}

String_class& String_class::PadLeft(char fill, int16_t width)
{
    if (width > 0 && size() < static_cast<size_t>(width))
        insert(0, static_cast<size_t>(width) - size(), fill);
    return *this;
}

String_class& String_class::PadRight(char fill, int16_t width)
{
    if (width > 0 && size() < static_cast<size_t>(width))
        append(static_cast<size_t>(width) - size(), fill);
    return *this;
}

String_class& String_class::StripLeadingZeros()
{
    // Trims first so that zeros behind blanks are reached. No leading zero is kept: "007" gives
    // "7", but "000" gives an empty text and "0,5" gives ",5".
    Trim();
    // All leading zeros go and the rest stays whole (the old step-wise removal kept at most
    // 255 characters of a longer text).
    erase(0, find_first_not_of('0') == npos ? size() : find_first_not_of('0'));
    return *this;
}

String_class& String_class::DashIfEmpty()
{
    if (empty())
        assign("-");
    return *this;
}

String_class& String_class::Abbreviate(int16_t first, int16_t last)
{
    // The caps keep substr within the text. The dots are put in even when nothing is left out: 3
    // and 2 turn "ABCDEFGH" into "ABC ... GH" and "ABC" into "ABC ... BC".
    const size_t head = first < 0 ? 0 : std::min(static_cast<size_t>(first), size());
    const size_t tail = last < 0 ? 0 : std::min(static_cast<size_t>(last), size());
    assign(substr(0, head) + " ... " + substr(size() - tail));
    return *this;
}

String_class& String_class::EditLastChar(char a, char b)
{
    // Three uses, chosen by which character is NUL: with both given a final `a` becomes `b`, with
    // only `a` one final `a` is removed, with only `b` it is appended unless already there. With
    // neither, nothing happens.
    if (a && b) {
        if (!empty() && back() == a)
            back() = b;
    } else if (a) {
        if (!empty() && back() == a)
            pop_back();
    } else if (b) {
        if (empty() || back() != b)
            push_back(b);
    }
    return *this;
}

String_class& String_class::EditFirstChar(char a, char b)
{
    if (a && b) {
        if (!empty() && front() == a)
            front() = b;
    } else if (a) {
        if (!empty() && front() == a)
            erase(0, 1);
    } else if (b) {
        if (empty() || front() != b)
            insert(0, 1, b);
    }
    return *this;
}

// --- Character filters -----------------------------------------------------------------------

String_class& String_class::FilterRange(char low, char high, char replacement, int invert)
{
    std::string out;
    out.reserve(size());
    for (char c : *this) {
        const bool inside = uchar(c) >= uchar(low) && uchar(c) <= uchar(high);
        // Without `invert` the characters outside the range are replaced, with it those inside; a
        // NUL `replacement` drops them. For '0' to '9' and NUL, "A12" becomes "12", or "A" when
        // inverted.
        if (inside == static_cast<bool>(invert)) {
            if (replacement)
                out += replacement;
        } else {
            out += c;
        }
    }
    assign(out);
    return *this;
}

String_class& String_class::ControlCharsToBlank()
{
    for (char& c : *this) {
        // Letters with accents go as well, since they lie at 128 and above; DEL (127) stays. The
        // length does not change.
        if (uchar(c) < 32 || uchar(c) >= 128)
            c = ' ';
    }
    return *this;
}

int String_class::RemoveInvalidNameChars(int commaAllowed)
{
    int removed = 0;
    std::string out;
    out.reserve(size());
    for (char ch : *this) {
        const uchar c = uchar(ch);
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == ' ' ||
                             c == '-' || c == '_' || c == 0x27 || c == 0x60 || c == 0xB4 || c == 0x96 ||
                             c == 0x97 || c >= 0xC0 || (c == ',' && commaAllowed);
        if (allowed)
            out += ch;
        else if (c != 0x81)
            ++removed;
    }
    assign(out);
    // 0x81 is dropped without being counted, so 0 does not prove that the text is unchanged.
    return removed;
}

String_class& String_class::KeepLettersDigitsTab()
{
    std::string out;
    for (char ch : *this) {
        const uchar c = uchar(ch);
        if (IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\t' || c >= 0xC0)
            out += ch;
    }
    assign(out);
    return *this;
}

String_class& String_class::KeepLettersDigits()
{
    std::string out;
    for (char ch : *this) {
        const uchar c = uchar(ch);
        // Unlike KeepLettersDigitsTab this drops accented letters and the tab too: "Müller 7"
        // becomes "Mller7".
        if (IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out += ch;
    }
    assign(out);
    return *this;
}

// --- Case ------------------------------------------------------------------------------------

String_class& String_class::ToUpper(int keepSharpS)
{
    assign(UpperCase(*this, keepSharpS != 0, nullptr));
    return *this;
}

String_class& String_class::ToUpperAscii()
{
    // Has to come first: the replacements below know capitals only, and it is here that 'ß'
    // becomes SS. The umlauts then take two letters, "Müller" giving "MUELLER", so the text can
    // grow.
    ToUpper(0);
    ReplaceText(*this, "\xC4", "AE", 10);
    ReplaceText(*this, "\xD6", "OE", 10);
    ReplaceText(*this, "\xDC", "UE", 10);
    static constexpr uchar kAccented[20] = {0xC3, 0xC0, 0xC1, 0xC5, 0xC7, 0xCA, 0xCB, 0xC8, 0xC9, 0xCF,
                                            0xCE, 0xCC, 0xCD, 0xD4, 0xD2, 0xD3, 0xDB, 0xD9, 0xDA, 0xD1};
    static constexpr char kPlain[20] = {'A', 'A', 'A', 'A', 'C', 'E', 'E', 'E', 'E', 'I',
                                        'I', 'I', 'I', 'O', 'O', 'O', 'U', 'U', 'U', 'N'};
    for (char& c : *this) {
        for (int k = 0; k < 20; ++k) {
            if (uchar(c) == kAccented[k]) {
                c = kPlain[k];
                break;
            }
        }
    }
    return *this;
}

// --- Path pieces -----------------------------------------------------------------------------

String_class& String_class::AddBackslash()
{
    Trim();
    // Appends '/' in spite of the method's name, but accepts a '\' already there. An empty text
    // stays empty, as a lone '/' would name the root folder.
    if (!empty() && !IsSeparator(back()))
        push_back('/');
    return *this;
}

String_class String_class::PathWithoutExtension() const
{
    String_class path(*this);
    path.Trim();
    const size_t dot = path.rfind('.');
    // Without a dot the result is empty, not the path, unlike FileTitleOfPath, which then keeps
    // the whole name.
    return dot == npos ? String_class() : String_class(path.substr(0, dot));
}

String_class String_class::FileNameOfPath() const
{
    String_class path(*this);
    path.Trim();
    const size_t separator = LastSeparator(path);
    return separator == npos ? path : String_class(path.substr(separator + 1));
}

String_class String_class::FileTitleOfPath() const
{
    String_class name = FileNameOfPath();
    const size_t dot = name.rfind('.');
    if (dot != npos)
        name.resize(dot);
    return name;
}

String_class String_class::FolderOfPath() const
{
    const size_t separator = LastSeparator(*this);
    // The separator stays on the folder, so a file name can be appended directly.
    return separator == npos ? String_class() : String_class(substr(0, separator + 1));
}

String_class String_class::ExtensionOfPath() const
{
    const size_t dot = rfind('.');
    return dot == npos ? String_class() : String_class(substr(dot + 1));
}

String_class String_class::DriveOfPath() const
{
    const size_t colon = find(':');
    return colon == npos ? String_class() : String_class(substr(0, colon + 1));
}

String_class String_class::FullPath() const
{
    if (empty())
        return String_class();
    // A text beginning with two equal separators, as network paths do, is returned unresolved and
    // with its dots unchanged.
    if (size() >= 2 &&
        (((*this)[0] == '\\' && (*this)[1] == '\\') || ((*this)[0] == '/' && (*this)[1] == '/')))
        return *this;
    try {
        std::error_code error;
        // The path need not exist. A relative one is put behind the current folder, and
        // normalising works on the text only: "/a/b/../c" gives "/a/c" without following links.
        const std::filesystem::path absolute = std::filesystem::absolute(std::string(*this), error);
        if (error)
            return *this;  // no current folder to resolve against: the path as given
        return String_class(absolute.lexically_normal().string());
    } catch (...) {
        return *this;
    }
}
