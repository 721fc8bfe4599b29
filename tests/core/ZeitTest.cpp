/*
 * Checks a time of day that is packed into one 32-bit number and carries a separately kept text.
 * Um() builds a value through the setters, and TeileVon() reads the parts back through the same
 * accessors with a negative argument. Number and text move independently: setters and AusText
 * change only the number, AlsText rewrites the text, and Jetzt updates both. Most cases are tables
 * of inputs with their expected results.
 */
#include <gtest/gtest.h>

#include "core/Zeit.h"
#include "platform/Clock.h"

namespace {
Zeit_klasse Um(int h, int m, int s, int hs = 0)
{
    Zeit_klasse z;
    z.Stunde(h);
    z.Minute(m);
    z.Sekunde(s);
    z.Hundertstel(hs);
    return z;
}

struct Teile {
    int h, m, s, hs;
};
Teile TeileVon(Zeit_klasse& z)
{
    // A negative argument stores nothing and just returns the current part.
    return {z.Stunde(-1), z.Minute(-1), z.Sekunde(-1), z.Hundertstel(-1)};
}

TEST(ZeitTest, PackedLayoutOrdersTimesOfTheDay)
{
    Zeit_klasse z = Um(13, 45, 7, 9);
    // One byte per part with the hour on top, so comparing two packed numbers compares the times.
    // Hours up to 23 leave the sign bit clear, which keeps the signed comparison below valid.
    EXPECT_EQ(z.Gepackt, (13u << 24) | (45u << 16) | (7u << 8) | 9u);
    EXPECT_LT(static_cast<int32_t>(Um(9, 59, 59, 99).Gepackt), static_cast<int32_t>(Um(10, 0, 0).Gepackt));
}

TEST(ZeitTest, Zeitnummer)
{
    // Minutes and seconds are scaled from 60 to 100 and rounded down, then written behind the hour
    // as two digits each: 12:30:45 gives 12, 50, 75, so 125075, and 59 becomes 5900 / 60 = 98.
    struct Fall {
        int h, m, s, mitSekunden;
        int32_t nummer;
    } faelle[] = {
        {0, 0, 59, 1, 98},       {0, 1, 0, 1, 100},       {10, 0, 0, 1, 100000},
        {12, 30, 45, 1, 125075}, {23, 59, 59, 1, 239898}, {0, 0, 0, 1, 0},
        {10, 30, 0, 0, 1050},    {23, 59, 59, 0, 2398},   {0, 0, 36, 1, 60},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Um(f.h, f.m, f.s).Zeitnummer(f.mitSekunden), f.nummer) << f.h << ":" << f.m << ":" << f.s;
}

TEST(ZeitTest, AccessorsRangesAndResults)
{
    Zeit_klasse z = Um(10, 20, 30, 40);
    // Minute, Hundertstel and Stunde return the value from before the call, Sekunde the one after
    // it. Minutes, seconds and hundredths above their range are stored as 0.
    EXPECT_EQ(z.Minute(75), 20);   // before the call
    EXPECT_EQ(z.Minute(-1), 0);    // 75 stored 0
    EXPECT_EQ(z.Sekunde(59), 59);  // after the call
    EXPECT_EQ(z.Sekunde(60), 0);
    EXPECT_EQ(z.Hundertstel(100), 40);
    EXPECT_EQ(z.Hundertstel(-1), 0);
    // The hour has no such range check; it is merely cut to its byte, 300 - 256 = 44.
    EXPECT_EQ(z.Stunde(300), 10);  // low 8 bits: 300 -> 44
    EXPECT_EQ(z.Stunde(-1), 44);
    const uint32_t vorher = z.Gepackt;
    z.Minute(-1);
    z.Sekunde(-5);
    EXPECT_EQ(z.Gepackt, vorher);
}

TEST(ZeitTest, AusText)
{
    struct Fall {
        const char* text;
        Teile erwartet;
    } faelle[] = {
        {"12:34:56", {12, 34, 56, 0}},
        {"123456", {12, 34, 56, 0}},
        {"12-34", {12, 34, 0, 0}},
        {"12:34:56,78", {12, 34, 56, 0}},  // the comma stays and hides the hundredths
        {"12.34.56.78", {12, 34, 56, 78}},
        {"12:75:99", {12, 0, 0, 0}},
        {"ab:cd", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"1", {1, 0, 0, 0}},
        {"9a:05", {9, 5, 0, 0}},
    };
    for (const Fall& f : faelle) {
        // Starting from non-zero parts shows that AusText sets parts missing from the text to 0
        // instead of keeping the old ones.
        Zeit_klasse z = Um(1, 2, 3, 4);
        z.Text = "unchanged";
        z.AusText(f.text);
        const Teile t = TeileVon(z);
        EXPECT_EQ(t.h, f.erwartet.h) << f.text;
        EXPECT_EQ(t.m, f.erwartet.m) << f.text;
        EXPECT_EQ(t.s, f.erwartet.s) << f.text;
        EXPECT_EQ(t.hs, f.erwartet.hs) << f.text;
        EXPECT_EQ(z.Text, "unchanged") << f.text;
    }
}

TEST(ZeitTest, AlsTextMakesAndKeepsText)
{
    Zeit_klasse z;
    EXPECT_EQ(z.Text, "00:00:00,00");
    z = Um(9, 5, 7, 55);
    EXPECT_EQ(z.Text, "00:00:00,00");  // setting parts leaves the cached text
    // The first argument switches the seconds on; the 55 hundredths are left out either way.
    EXPECT_EQ(z.AlsText(1, ":"), "09:05:07");
    EXPECT_EQ(z.Text, "09:05:07");
    EXPECT_EQ(z.AlsText(0, "."), "09.05");
    EXPECT_EQ(z.AlsText(1, ""), "090507");
    z.Stunde(123);
    // Two digits are the minimum width, so an hour of 123 is written in full.
    EXPECT_EQ(z.AlsText(0, ":"), "123:05");
    Zeit_klasse kopie(z);
    EXPECT_EQ(kopie.Text, "123:05");
}

TEST(ZeitTest, AlsTextKurz)
{
    // Code 1033 gives the 12-hour form: 13:30 becomes 01:30pm and 0:10 becomes 12:10. Morning
    // times end in two blanks, which keeps the length at 7. The other codes here give 24 hours
    // without a suffix.
    struct Fall {
        int h, m, code;
        const char* text;
    } faelle[] = {
        {0, 10, 1033, "12:10  "}, {12, 0, 1033, "12:00pm"},  {13, 30, 1033, "01:30pm"},
        {9, 5, 1033, "09:05  "},  {11, 59, 1033, "11:59  "}, {23, 59, 1033, "11:59pm"},
        {13, 30, 1031, "13:30"},  {0, 10, 9, "00:10"},       {13, 30, 255, "13:30"},
    };
    for (const Fall& f : faelle) {
        Zeit_klasse z = Um(f.h, f.m, 0);
        EXPECT_EQ(z.AlsTextKurz(f.code), f.text) << f.h << ":" << f.m << " " << f.code;
        EXPECT_EQ(z.Text, "00:00:00,00");
    }
}

TEST(ZeitTest, GleichBisAufStunde)
{
    // The hours may differ by at most one in either direction, while minutes, seconds and
    // hundredths must match exactly.
    const Zeit_klasse z = Um(10, 15, 20, 0);
    EXPECT_EQ(z.GleichBisAufStunde(Um(11, 15, 20, 0)), 1);
    EXPECT_EQ(z.GleichBisAufStunde(Um(9, 15, 20, 0)), 1);
    EXPECT_EQ(z.GleichBisAufStunde(Um(10, 15, 20, 0)), 1);
    EXPECT_EQ(z.GleichBisAufStunde(Um(12, 15, 20, 0)), 0);
    EXPECT_EQ(z.GleichBisAufStunde(Um(10, 15, 21, 0)), 0);
    EXPECT_EQ(z.GleichBisAufStunde(Um(10, 15, 20, 1)), 0);
    EXPECT_EQ(z.GleichBisAufStunde(Um(11, 16, 20, 0)), 0);
}

TEST(ZeitTest, JetztTakesTheClockAndKeepsHundredths)
{
    platform::SetFixedLocalTime({2026, 8, 24, 14, 3, 9, 42});
    // The 77 hundredths must survive Jetzt, which replaces only hour, minute and second.
    Zeit_klasse z = Um(1, 1, 1, 77);
    z.Jetzt();
    platform::ClearFixedLocalTime();
    EXPECT_EQ(z.Text, "14:03:09");
    EXPECT_EQ(z.Gepackt, (14u << 24) | (3u << 16) | (9u << 8) | 77u);
}
}  // namespace

TEST(ZeitTest, AmPmUmrechnenMovesTwelveHourTimes)
{
    struct Fall {
        int stunde, nachmittags, erwartet;
    };
    // With the afternoon flag, hours 1 to 11 gain 12 (11 becomes 23), while 0, 12 and 13 stay.
    // Without it, 12 becomes 0.
    const Fall faelle[] = {{1, 1, 13}, {11, 1, 23}, {12, 1, 12}, {12, 0, 0},
                           {1, 0, 1},  {0, 1, 0},   {13, 1, 13}};
    for (const Fall& f : faelle) {
        Zeit_klasse z = Um(f.stunde, 15, 0, 0);
        z.AmPmUmrechnen(f.nachmittags);
        EXPECT_EQ(z.Stunde(-1), f.erwartet) << f.stunde << " " << f.nachmittags;
        EXPECT_EQ(z.Minute(-1), 15);
    }
}
