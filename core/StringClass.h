#pragma once
// The text value type of the whole system: a byte string in code page 1252 (device records of
// Octopus perimeters carry code page 850 until converted) with the operations the program needs
// again and again. It adds no data to std::string, so it copies, moves and compares as one.
//
// Conventions of every member below:
// - An operation that returns String_class& changes the object and returns it; one that returns
//   a String_class by value leaves the object unchanged.
// - Characters are compared as unsigned bytes.
// - Positions, widths and counts are signed 16-bit: the class serves texts of up to 32767
//   characters.
// - White space (trimming, reading numbers) is blank, tab, LF, VT, FF and CR.
// - Numbers are written and read with '.' as the decimal point whatever the process locale.
// - Paths: '/' and '\' both count as folder separators when a path is taken apart; '/' is the
//   one put in.
#include <cstdint>
#include <string>
#include <utility>

class String_class : public std::string {
public:
    // --- Construction and assignment ---------------------------------------------------------
    String_class() = default;
    String_class(const String_class&) = default;
    String_class(String_class&&) noexcept = default;
    String_class(const std::string& text) : std::string(text) {}
    String_class(std::string&& text) noexcept : std::string(std::move(text)) {}
    // Bounded copy of a zero-terminated text: a text shorter than `maxLength` is taken whole, a
    // longer one is cut to `maxLength` but never to more than 1024 characters; a `maxLength` of
    // 0 or less takes the whole text whatever its length. Never throws (leaves the text empty
    // when the copy cannot be made).
    String_class(const char* text, int maxLength = 0);
    // Decimal text of a number ("%i" / "%u").
    explicit String_class(int value);
    explicit String_class(long value);  // 32-bit in stored data; larger values are written whole
    explicit String_class(unsigned int value);
    explicit String_class(unsigned long value);
    explicit String_class(short value);
    explicit String_class(unsigned short value);
    // Two decimals ("%.2f").
    explicit String_class(double value);
    ~String_class() = default;

    String_class& operator=(const String_class&) = default;
    String_class& operator=(String_class&&) noexcept = default;
    String_class& operator=(const std::string& text);
    String_class& operator=(const char* text);  // the whole text
    String_class& operator=(char c);            // a text of that one character
    String_class& operator=(unsigned char c);

    // --- Reading numbers (the object is not changed) -----------------------------------------
    // Each but ToChar skips leading white space, reads the longest beginning that fits the
    // format and ignores the rest.
    char ToChar() const;                      // first character, 0 for an empty text
    unsigned short ToUShort() const;          // low 16 bits of "%u"; 0 when none
    int32_t ToInt() const;                    // "%d"; 0 when none
    int32_t ToLong() const;                   // same as ToInt
    int32_t ToIntOr(int defaultValue) const;  // "%d", or the default when no number was read
    // The first ',' counts as the decimal point; leading '0's and blanks are passed over; 0
    // when the text holds no number.
    float ToFloat() const;
    // Hexadecimal digits after leading '0's and blanks ("0x1F" gives 0); 0 when none.
    uint32_t ToHex() const;

    // --- Formatting numbers ------------------------------------------------------------------
    // The number formatter of the whole system: "%<width>.<decimals>f" of the value widened to
    // double, then fitted to exactly `width` characters (decimals cut off at the right when
    // only they overflow, else leading digits lost); a width of 0 or the trim flag trims;
    // `decimalComma` turns the first '.' into ','; `plusSign` puts "+" in front of a value
    // above 0. Width 0-99, decimals 0-9.
    String_class& FormatFloat(float value, int16_t width, int16_t decimals, int decimalComma, int trim,
                              int plusSign);
    // FormatFloat without flags, trimmed, then padded with '0' on the left to the width.
    String_class& FormatZeroPadded(double value, int16_t width, int16_t decimals);
    // Exactly four upper-case hexadecimal digits.
    String_class& FormatHex4(uint16_t value);

    // --- Language texts and code pages -------------------------------------------------------
    // The language text with this id; an id the language bundle lacks gives the empty text.
    String_class& LoadText(int id);
    // 1252 -> 850 or 850 -> 1252 (437 counts as 850); any other pair leaves the text as it is.
    String_class& ConvertCodePage(int fromCodePage, int toCodePage);
    // Repairs UTF-8 that arrived in a 1252 text: each 0xC3 pair becomes one character (0xC3 xx
    // -> xx + 0x40 for xx in 0x80..0xBF, else '?'); `replaced` is set to 1 when anything was
    // replaced, else 0.
    String_class& DecodeUtf8Latin1(int& replaced);

    // --- Fields of binary records ------------------------------------------------------------
    // Takes exactly as many characters as the length byte says (up to a NUL among them), then
    // trims.
    String_class& SetFromLengthPrefixed(const void* source);
    // Writes a length byte and the characters, no terminator: n = length; when size is not 255
    // and at most n, n becomes size - 1; n is at most 255. The destination holds `size` bytes
    // (256 for the size 255).
    void ToLengthPrefixed(void* destination, uint8_t size) const;
    // Turns every NUL of the caller's field into a blank, then takes exactly `width` characters.
    String_class& SetFixedText(char* field, int16_t width);
    // Field of `width` (at most 256) 16-bit little-endian characters: the low byte of each, 0
    // becoming a blank.
    String_class& SetFixedWideText(const void* field, int16_t width);

    // --- Pieces of a text --------------------------------------------------------------------
    int CountChar(char c) const;
    // Field n (from 0) of the text split at `separator` into `field`. Result: the position of
    // the separator in front of the field (0 for field 0), or -1 when the text has fewer than
    // n separators (`field` is then not touched).
    int GetToken(int16_t n, char separator, String_class& field) const;
    // The text becomes fields first..last joined by the separator (fields beyond the last one
    // of the text add nothing); unchanged when last < first.
    String_class& GetTokens(int16_t first, int16_t last, char separator);
    // Field n becomes `text`, or with `insert` `text` becomes a new field right after field n.
    // Fields missing up to n are added empty.
    String_class& SetToken(int16_t n, char separator, const String_class& text, int insert);
    // The object becomes the value written after `key` in `text` (key found case-insensitively;
    // a value in double quotes may hold blanks, otherwise it ends at the first blank).
    String_class& ValueAfterKey(const String_class& text, const String_class& key);
    // Trimmed text before (with `before`) or after the separator, found case-insensitively;
    // not found: the whole text with `before`, otherwise empty. "After" starts one character
    // past the separator's first character.
    String_class TextBeforeOrAfter(const String_class& text, const String_class& separator, int before) const;
    // `line` becomes line n (from 0) of the text split at "\r\n"; empty when there is none.
    void GetLine(int16_t n, String_class& line) const;

    // --- Search and replace ------------------------------------------------------------------
    // Replaces at most `atMost` occurrences from the left (none when atMost < 1). Without
    // `caseSensitive` the search is case-folded; kept characters stay as they were.
    String_class& Replace(const String_class& search, const String_class& replacement, int16_t atMost,
                          int caseSensitive);
    // 1 when `text` occurs in the trimmed object, else 0.
    int Contains(const String_class& text, int caseSensitive) const;
    String_class& ReplaceChar(char oldChar, char newChar);
    // Removes the character: all occurrences for a negative count, else the first `count`.
    String_class& RemoveChar(char c, int16_t count);

    // --- Blanks, length, trimming and padding ------------------------------------------------
    int HasText() const;  // 1 when the length is above 0
    int IsBlank() const;  // 1 when a trimmed copy is empty
    int TrimIsEmpty();    // trims, then 1 when empty
    String_class& Trim();
    String_class& TrimLeft();
    String_class& TrimRight();
    String_class& SetBlanks(int16_t n);           // n blanks; negative n: unchanged
    String_class& SetLength(int16_t n, int pad);  // cut to n; padded with blanks if `pad`
    String_class& PadLeft(char fill, int16_t width);
    String_class& PadRight(char fill, int16_t width);
    String_class& StripLeadingZeros();  // trims, then drops leading '0's
    String_class& DashIfEmpty();        // "" becomes "-"
    // First n characters, " ... ", last m characters, whatever the length.
    String_class& Abbreviate(int16_t first, int16_t last);
    // a and b set: a last 'a' becomes 'b'; only a: a last 'a' is removed; only b: 'b' is
    // appended unless the text already ends in it.
    String_class& EditLastChar(char a, char b);
    String_class& EditFirstChar(char a, char b);  // the same for the first character

    // --- Character filters -------------------------------------------------------------------
    // Characters outside low..high (inside with `invert`) become `replacement`, or are dropped
    // when it is 0.
    String_class& FilterRange(char low, char high, char replacement, int invert);
    String_class& ControlCharsToBlank();  // below 32 and 128 and above become blanks
    // Removes what may not stand in a person's name; returns the number removed (a removed
    // 0x81 is not counted).
    int RemoveInvalidNameChars(int commaAllowed);
    String_class& KeepLettersDigitsTab();  // 0-9 A-Z a-z, tab, 0xC0-0xFF
    String_class& KeepLettersDigits();     // 0-9 A-Z a-z

    // --- Case --------------------------------------------------------------------------------
    // Upper case including accented letters; 'ß' becomes "SS" (first 10) unless kept.
    String_class& ToUpper(int keepSharpS);
    // Upper case with umlauts spelled out ("AE", "OE", "UE") and accents dropped.
    String_class& ToUpperAscii();

    // --- Path pieces -------------------------------------------------------------------------
    // Trims; unless then empty or ending in a separator, appends '/'.
    String_class& AddBackslash();
    String_class PathWithoutExtension() const;  // trimmed; before the last '.'; "" without '.'
    String_class FileNameOfPath() const;        // trimmed; after the last separator
    String_class FileTitleOfPath() const;       // file name cut before its last '.'
    String_class FolderOfPath() const;          // up to and including the last separator
    String_class ExtensionOfPath() const;       // after the last '.', wherever it stands
    String_class DriveOfPath() const;           // up to and including the first ':'
    // Absolute form against the current folder, "." and ".." resolved, existence not needed;
    // "" stays "", a path starting with two separators ("\\\\" or "//") is kept as it is.
    String_class FullPath() const;

    // --- Device type codes and names (DeviceType.cpp) ----------------------------------------
    // Device type code: 0..46; 4 = no device; anything else is unknown.
    String_class& SetDeviceKey(int deviceType);                  // "HFA1", "Octopus", ...
    static String_class DeviceDisplayName(int deviceType);       // "HFA1 (6xx)", ... or text 32812
    static String_class ReceiverModuleFileName(int deviceType);  // real plug-in file name
    int DeviceTypeFromText() const;  // code whose display name occurs in the text; 4 if none

    // --- Exam, interface and display-type texts (ExamTexts.cpp) ------------------------------
    // Coded exam settings named the same way everywhere. Texts given by id are language texts
    // (LoadText: a text the bundle lacks is empty); the others are fixed in every language.
    String_class& SetYesNo(int flag);                 // "No" for 0, "Yes" otherwise
    String_class& SetStimulusSizeText(uint8_t size);  // "I".."V" for 1..5, else empty
    String_class& SetStimulusTypeText(int kind);      // text 32880 + kind for 0..15, else text 500
    // 1..5: texts 32925..32929; 6: 32931; 7: 32932; any other code: 32930.
    String_class& SetFixationMonitorText(int code);
    String_class& SetPhasesText(int code);     // 8 "1", 9 "1,2", 10 "1,2,3", 11 "1,3"
    String_class& StrategyName(int strategy);  // internal strategy number 0..100, else "?"
    // "COM1".."COM4" for 1..4, "FILE" for 5 and 6 (with `withWord` followed by " interface");
    // any other number "UNKNOWN INTERFACE NO.".
    String_class& InterfaceName(int16_t number, int withWord);
    // Eye 1 left, 2 right, 3 both. Latin: "OS", "OD", "OU", else "??". Otherwise the eye word
    // (short or long form), cut to one letter for a width of 0 or more; the long form adds word
    // text 540 (its first letter, or a blank and the whole word for a negative width); a width
    // above 0 pads: left eye blanks in front, right eye blanks behind, none and both eyes
    // min(width / 2, 8) dashes on each side.
    String_class& SetEyeText(int eye, int16_t width, int longForm, int latin);
    // "<...> " naming what differs from the instrument's standard stimulus (size, kind); empty
    // when the stimulus is standard. Defined in the visualfield library (it needs the
    // instrument tables): a program that calls it links visualfield.
    static String_class NonStandardStimulusMarker(int instrumentType, int8_t size, int kind);
    // Name of a display type command id 50000..50031; empty for the others.
    static String_class DisplayTypeName(int displayTypeId);

    // --- Phonetic name matching (Phonetic.cpp) -----------------------------------------------
    String_class& PhoneticKey();
    int NamesMatch(const String_class& otherName) const;
    // Leading characters both texts share. Without `caseSensitive` both are compared upper-cased
    // and the object is left upper-cased (ToUpper, 'ß' spelled out).
    int CommonPrefixLength(const String_class& text, int caseSensitive);
};

// 1252 <-> 850 (437 counts as 850) in place on the first min(length, limit) characters of a
// zero-terminated buffer; a negative limit converts the whole text.
void ConvertCodePageBuffer(char* buffer, int fromCodePage, int toCodePage, int16_t limit);
// Copies min(length byte, maximum) characters of a length-prefixed field and terminates them
// with a NUL; `destination` holds at least maximum + 1 bytes.
void LengthPrefixedToCText(const void* source, char* destination, uint8_t maximum);
