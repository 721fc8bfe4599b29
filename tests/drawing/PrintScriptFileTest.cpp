/*
 * Checks the reader of print scripts, from the raw bytes of a file to the values a page printer
 * takes out of a line. NameSetzen and Oeffnen come first, then ZeileLesen makes one line current,
 * with its remark cut off and its blanks trimmed. WertSuchen searches that current line for a
 * keyword, and the static helpers ObjektTypErmitteln and Zahl turn the text found into an object
 * type or a number. The last tests feed overlong and damaged files and check that reading still
 * comes to an end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "drawing/print/PrintScriptFile.h"
#include "tests/support/TestEnv.h"

namespace {

std::string SkriptSchreiben(const std::string& name, const std::string& inhalt)
{
    // Binary mode keeps the line ends as given, so a test decides itself between \r\n and \n. The
    // unnamed stream closes at the end of its statement, so the file is complete before a test
    // opens it.
    const std::string pfad = testenv::FreshDir(name) + "/" + name + ".PPR";
    std::ofstream(pfad, std::ios::binary) << inhalt;
    return pfad;
}

// A script of one line, opened and its line read.
struct EineZeile {
    // EXPECT is used because the ASSERT macros return from the function and do not compile in a
    // constructor. ZeileLesen with nullptr copies nothing out but still makes the line the current
    // one for WertSuchen.
    explicit EineZeile(const std::string& zeile)
    {
        skript.NameSetzen(SkriptSchreiben("eine", zeile));
        EXPECT_EQ(skript.Oeffnen(), 0);
        EXPECT_EQ(skript.ZeileLesen(nullptr, -1), 0);
    }
    std::string Wert(const char* key, bool* gefunden = nullptr)
    {
        // The preset "stale" shows that a failed search empties the value. The key is copied into
        // a string object because WertSuchen changes it.
        String_class k(key), wert("stale");
        const bool ok = skript.WertSuchen(k, wert);
        if (gefunden)
            *gefunden = ok;
        return wert;
    }
    PrintSkriptFile_klasse skript;
};

TEST(PrintScriptFile, KeywordsArePrefixesOfTrimmedTokensAndTheLastMatchWins)
{
    // A slash separates tokens, a star starts the remark, and a key has to match from the start of
    // a token: "X:" is not found in "DX:250" or "XX:12". What follows the key is the value, so
    // FRAME finds "FRAMED" with the value "D". Case is ignored for the keyword but kept in the
    // value.
    struct Case {
        const char* zeile;
        const char* key;
        bool gefunden;
        const char* wert;
    } cases[] = {
        {"BMP:GREYABS/X:100/Y:200/DX:400/PROP:1000 * remark", "BMP:", true, "GREYABS"},
        {"BMP:GREYABS/X:100/Y:200/DX:400/PROP:1000 * remark", "x:", true, "100"},
        {"BMP:GREYABS/X:100/Y:200/DX:400/PROP:1000 * remark", "Y:", true, "200"},
        {"BMP:GREYABS/X:100/Y:200/DX:400/PROP:1000 * remark", "DX:", true, "400"},
        {"BMP:GREYABS/X:100/Y:200/DX:400/PROP:1000 * remark", "PROP:", true, "1000"},
        {"BMP:GREYABS/X:100/Y:200/DX:400/PROP:1000 * remark", "DY:", false, ""},
        {"x:12", "X:", true, "12"},
        {"  X: 12  ", "X:", true, " 12"},  // the value keeps the blank after the colon
        {"XX:12", "X:", false, ""},
        {"DX:250", "X:", false, ""},
        {"TXT:Left/TXT:Right", "TXT:", true, "Right"},
        {"TXT: Hello / FONT:Arial", "TXT:", true, " Hello"},
        {"frame/BMP:NUMABS", "FRAME", true, ""},
        {"FRAMED", "FRAME", true, "D"},
        {"FORMFEED* remark", "FORMFEED", true, ""},
        {"* FORMFEED", "FORMFEED", false, ""},
        {"TXT:a*b", "TXT:", true, "a"},
        {"/ / X:7 /", "X:", true, "7"},
        {"", "X:", false, ""},
    };
    for (const auto& c : cases) {
        EineZeile z(c.zeile);
        bool gefunden = false;
        EXPECT_EQ(z.Wert(c.key, &gefunden), c.wert) << c.zeile << " | " << c.key;
        EXPECT_EQ(gefunden, c.gefunden) << c.zeile << " | " << c.key;
    }
}

TEST(PrintScriptFile, TheKeyIsUpperCasedInPlace)
{
    EineZeile z("sz:10,12");
    String_class key("sz:"), wert;
    EXPECT_TRUE(z.skript.WertSuchen(key, wert));
    EXPECT_EQ(key, "SZ:");
    EXPECT_EQ(wert, "10,12");
}

// The type number is written on failure too: typ starts at -1 and has to be 0 for an unknown name.
TEST(PrintScriptFile, ObjectNamesAreExactAndCaseSensitive)
{
    struct Case {
        const char* name;
        int typ;
    } cases[] = {
        {"NUMABS", 1},   {"NUMIND", 7},      {"GREYABS", 13},         {"GREYREL+", 15},
        {"3DIMREL", 20}, {"CUMULATIVE", 31}, {"VELMORIN_SYMBOL", 39}, {"LINE_HOR", 44},
        {"numabs", 0},   {" GREYABS", 0},    {"GREYABS ", 0},         {"", 0},
        {"UNKNOWN", 0},
    };
    for (const auto& c : cases) {
        int typ = -1;
        EXPECT_EQ(PrintSkriptFile_klasse::ObjektTypErmitteln(c.name, typ), c.typ != 0) << c.name;
        EXPECT_EQ(typ, c.typ) << c.name;
    }
    // The name as a page printer gets it from a line: "BMP: GREYABS" keeps its blank.
    EineZeile z("BMP: GREYABS");
    int typ = -1;
    EXPECT_FALSE(PrintSkriptFile_klasse::ObjektTypErmitteln(z.Wert("BMP:"), typ));
}

TEST(PrintScriptFile, NumbersSkipBlanksTakeOneSignAndSaturate)
{
    // Digits are read up to the first other character, so "12abc" gives 12. A second sign ends the
    // number before it has a digit, so "--3" gives 0. Values beyond 32 bits stop at the nearest
    // limit.
    struct Case {
        const char* wert;
        int32_t zahl;
    } cases[] = {
        {"250", 250},
        {" 12", 12},
        {"-1", -1},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"--3", 0},
        {"2147483647", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintSkriptFile_klasse::Zahl(c.wert), c.zahl) << c.wert;
}

TEST(PrintScriptFile, LinesAreReadInOrderWithCommentsCutAndRepositioning)
{
    PrintSkriptFile_klasse skript;
    skript.NameSetzen(
        SkriptSchreiben("lines", "BMP:NUMABS/X:1\r\n* only a remark\r\n  TXT:Hi  \r\nFORMFEED\n"));
    ASSERT_EQ(skript.Oeffnen(), 0);
    EXPECT_TRUE(skript.DateiEnde());

    std::vector<std::string> gelesen;
    String_class zeile;
    // The argument -1 reads the next line, and a value from 0 up jumps to the line with that
    // index. The loop goes by the return value, as DateiEnde is already true before the first
    // read.
    while (skript.ZeileLesen(&zeile, -1) == 0)
        gelesen.push_back(zeile);
    // The line feed at the end gives one empty line before the end.
    EXPECT_EQ(gelesen, (std::vector<std::string>{"BMP:NUMABS/X:1", "", "TXT:Hi", "FORMFEED", ""}));
    // A line holding just a remark is delivered as an empty one and counted, so indexes match the
    // lines of the file. The number is that of the line last read, counted from 1: after index 0
    // it is 1.
    EXPECT_EQ(skript.ZeilenNummer(), 5);
    EXPECT_EQ(skript.ZeileLesen(&zeile, -1), -1);

    // Line 0 again after the end, then on from there.
    EXPECT_EQ(skript.ZeileLesen(&zeile, 0), 0);
    EXPECT_EQ(zeile, "BMP:NUMABS/X:1");
    EXPECT_EQ(skript.ZeilenNummer(), 1);
    EXPECT_EQ(skript.ZeileLesen(nullptr, 2), 0);
    EXPECT_EQ(skript.AktuelleZeile(), "TXT:Hi");
    EXPECT_EQ(skript.ZeileLesen(nullptr, 1), 0);
    EXPECT_TRUE(skript.DateiEnde());
    // An index past the end gives -1, as does a read after Schliessen.
    EXPECT_EQ(skript.ZeileLesen(nullptr, 9), -1);
    skript.Schliessen();
    EXPECT_EQ(skript.ZeileLesen(nullptr, 0), -1);
}

TEST(PrintScriptFile, LongLinesAreCutAt2047Characters)
{
    // 2047 is the longest line kept whole, 2048 loses one character and 10000 loses 7953. The
    // "TXT:" in front takes four characters of the length.
    for (const int laenge : {2047, 2048, 10000}) {
        const std::string lang = "TXT:" + std::string(static_cast<std::size_t>(laenge - 4), 'a');
        PrintSkriptFile_klasse skript;
        skript.NameSetzen(SkriptSchreiben("long", lang + "\nX:5"));
        ASSERT_EQ(skript.Oeffnen(), 0);
        String_class zeile;
        ASSERT_EQ(skript.ZeileLesen(&zeile, -1), 0) << laenge;
        EXPECT_EQ(zeile.size(), 2047u) << laenge;
        EXPECT_EQ(zeile, lang.substr(0, 2047)) << laenge;
        // The next line is the real next line, not the rest of the long one.
        ASSERT_EQ(skript.ZeileLesen(&zeile, -1), 0) << laenge;
        EXPECT_EQ(zeile, "X:5") << laenge;
    }
}

TEST(PrintScriptFile, DamagedInputEndsTheScriptWithoutHarm)
{
    // Lines are one more than line feeds: an empty file has one line, and the last case has 1 +
    // 3000 line feeds and so 3002 lines. The binary case passes its length of 8 because a plain C
    // string would end at its first zero byte.
    struct Case {
        const char* name;
        std::string inhalt;
        int zeilen;  // lines read before the end
    } cases[] = {
        {"empty", "", 1},
        {"binary", std::string("\x00\xff/\x01*\n\x00\x00", 8), 2},
        {"slashes", std::string(5000, '/'), 1},
        {"stars", std::string(3000, '*') + "\n" + std::string(3000, '\n'), 3002},
    };
    for (const auto& c : cases) {
        PrintSkriptFile_klasse skript;
        skript.NameSetzen(SkriptSchreiben(c.name, c.inhalt));
        ASSERT_EQ(skript.Oeffnen(), 0) << c.name;
        int zeilen = 0;
        // The upper limit turns a reader that never reports the end into a failed count instead of
        // a hanging test.
        while (skript.ZeileLesen(nullptr, -1) == 0 && zeilen < 100000) {
            String_class key("X:"), wert;
            skript.WertSuchen(key, wert);
            ++zeilen;
        }
        EXPECT_EQ(zeilen, c.zeilen) << c.name;
    }
}

}  // namespace
