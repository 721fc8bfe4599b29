/*
 * Checks the date class and the age and interval functions built on it, mostly through tables of
 * cases run in one loop. Dates enter either as a packed word, which can also hold impossible
 * dates, or as text read by a format code. The expected results are the text form, the packed word
 * and the mark for a year given with two digits. The fixture pins the clock to 24.08.2026, on
 * which every comparison with today rests. Warnings are caught by the test dialogs, whose list of
 * shown requests has to be emptied between cases that count them.
 */
#include <gtest/gtest.h>

#include "core/Datum.h"
#include "platform/Clock.h"
#include "tests/support/TestEnv.h"

namespace {
// The packed word holds the year from bit 16 up, the month in bits 8 to 15 and the day below:
// 05.03.1962 is 1962 << 16 | 3 << 8 | 5. No text is read on this way, so dates such as 30.02. or
// month 20 can be built for the checks.
Datum_klasse Am(int tag, int monat, int jahr)
{
    Datum_klasse d;
    d.AusGepackt((static_cast<uint32_t>(jahr) << 16) | (static_cast<uint32_t>(monat) << 8) |
                 static_cast<uint32_t>(tag));
    return d;
}

// Reads a date with the warning switched off by the last argument 0, so a month above 12 brings up
// no dialog.
Datum_klasse Gelesen(const char* text, int code, int korrektur = 0)
{
    Datum_klasse d;
    d.AusText(text, code, korrektur, 0);
    return d;
}

class DatumTest : public ::testing::Test {
protected:
    // The expected values name this day, for instance 25.08.2026 as a date after today. Without
    // the fixed clock they would change with the day of the run.
    void SetUp() override { platform::SetFixedLocalTime({2026, 8, 24, 10, 0, 0, 0}); }
    void TearDown() override { platform::ClearFixedLocalTime(); }
};

// There are two empty states: a new object is all zero, while Loeschen gives the year 1800 with
// day and month 0. Tests for an unset date look for 1800.
TEST_F(DatumTest, NewUnsetAndPackedForms)
{
    Datum_klasse d;
    EXPECT_EQ(d.Gepackt, 0u);
    EXPECT_EQ(d.Text, "00.00.0000");
    EXPECT_EQ(d.KurzesJahr, 0);
    d.Loeschen();
    EXPECT_EQ(d.Text, "00.00.1800");
    EXPECT_EQ(d.Gepackt, 1800u << 16);

    d = Am(5, 3, 1962);
    EXPECT_EQ(d.Text, "05.03.1962");
    EXPECT_EQ(d.Gepackt, (1962u << 16) | (3u << 8) | 5u);
    // Packed words compared as signed numbers order dates.
    EXPECT_LT(static_cast<int32_t>(Am(31, 12, 1961).Gepackt), static_cast<int32_t>(d.Gepackt));
    // The year lies in the highest bits, then the month, then the day, so the higher field decides
    // first: 04.03. is below 05.03., and 05.03. is below 01.04. although its day is greater.
    EXPECT_LT(static_cast<int32_t>(Am(4, 3, 1962).Gepackt), static_cast<int32_t>(d.Gepackt));
    EXPECT_LT(static_cast<int32_t>(d.Gepackt), static_cast<int32_t>(Am(1, 4, 1962).Gepackt));
}

TEST_F(DatumTest, AccessorsReadWriteAndRebuildText)
{
    Datum_klasse d = Am(12, 5, 1990);
    // 255 only reads. Other arguments are stored, and the call returns the day held before:
    // Tag(40) still returns 12 but stores 0, since 40 is above 31. Monat works the same way with
    // 12 as its limit.
    EXPECT_EQ(d.Tag(255), 12);
    EXPECT_EQ(d.Text, "12.05.1990");
    EXPECT_EQ(d.Tag(40), 12);
    EXPECT_EQ(d.Text, "00.05.1990");
    EXPECT_EQ(d.Tag(31), 0);
    EXPECT_EQ(d.Monat(13), 5);
    EXPECT_EQ(d.Monat(255), 0);
    EXPECT_EQ(d.Monat(12), 0);
    EXPECT_EQ(d.Jahr(3333), 1990);
    // Jahr returns the year after the change, unlike Tag and Monat, which return the former value;
    // 3333 is its read-only argument. A year of five digits is kept as it is.
    EXPECT_EQ(d.Jahr(2001), 2001);
    EXPECT_EQ(d.Text, "31.12.2001");
    EXPECT_EQ(d.Jahr(12345), 12345);
    EXPECT_EQ(d.Text, "31.12.12345");
}

TEST_F(DatumTest, AusTextByFormatCode)
{
    // The code alone sets the order of the fields: 1031, 1036 and 9 read day, month, year, 1033
    // reads month, day, year, and 255 reads year, month, day. The separator in the text does not
    // matter. Without separators six digits are cut into pairs, so 051290 under 1033 is month 5,
    // day 12, year 90, and eight digits hold a four-digit year. `kurzesJahr` becomes 1 only where
    // the century had to be assumed; a capital century letter settles it and leaves 0.
    struct Fall {
        const char* text;
        int code;
        int korrektur;
        const char* datum;  // the text form afterwards
        int kurzesJahr;
    } faelle[] = {
        {"12.05.1990", 1031, 0, "12.05.1990", 0},
        {"12.05.1990", 1033, 0, "05.12.1990", 0},
        {"12-05-1990", 9, 0, "12.05.1990", 0},
        {"1990-05-12", 255, 0, "12.05.1990", 0},
        {"12.05.1990", 1036, 0, "12.05.1990", 0},
        {"05/12/1990", 1033, 0, "12.05.1990", 0},
        {"120590", 1031, 0, "12.05.1990", 1},
        {"051290", 1033, 0, "12.05.1990", 1},
        {"900512", 255, 0, "12.05.1990", 1},
        {"19900512", 255, 0, "12.05.1990", 0},
        {"12051990", 1031, 0, "12.05.1990", 0},
        {"12051990", 9, 0, "12.05.1990", 0},
        {" 12 . 5 . 90 x", 1031, 0, "12.05.1990", 1},
        {"Date: 12.05.1990 10:30", 1031, 0, "12.05.1990", 0},
        // Century letters after the month.
        {"05.03P62", 1031, 0, "05.03.1962", 0},
        {"03/05P62", 1033, 0, "05.03.1962", 0},
        {"05.03M62", 1031, 0, "05.03.1862", 0},
        {"05.03X12", 1031, 1, "05.03.2012", 0},
        {"05.03p62", 1031, 0, "05.03.1962", 1},  // only the capital letters count
        // Century correction of two-digit years.
        {"01.02.65", 1031, 1, "01.02.2065", 1},
        {"01.02.65", 1031, 0, "01.02.1965", 1},
        {"01.02.1965", 1031, 1, "01.02.1965", 0},
        {"01.02.75", 1031, 1, "01.02.1975", 1},
        // A day beyond its month: refused with a short year, kept with four digits.
        {"30.02.90", 1031, 0, "00.00.1800", 0},
        {"31.04.1990", 1031, 0, "31.04.1990", 0},
        // A month above 12 is stored as 0.
        {"12.13.1990", 1031, 0, "12.00.1990", 0},
        // Unreadable texts give the unset date.
        {"1.2", 1031, 0, "00.00.1800", 0},
        {"", 1031, 0, "00.00.1800", 0},
        {"no digits", 1031, 0, "00.00.1800", 0},
        {"123456789", 1031, 0, "00.00.1800", 0},
        {"1.2.123456789", 1031, 0, "00.00.1800", 0},
        {"1234567", 1031, 0, "00.00.1800", 0},
        {"12345", 1031, 0, "00.00.1800", 0},
        {"123.05.1990", 1031, 0, "00.00.1800", 0},
        {"12.123.1990", 1031, 0, "00.00.1800", 0},
        {"12.05.19901", 1031, 0, "00.00.1800", 0},
        {"00.05.1990", 1031, 0, "00.00.1800", 0},
        {"32.05.1990", 1031, 0, "00.00.1800", 0},
        {"12.05.1800", 1031, 0, "00.00.1800", 0},
    };
    for (const Fall& f : faelle) {
        // Each case starts from a set date with the short-year mark on, so a text that is refused
        // must clear both; leftovers would show up as 01.01.2000 or a mark of 1.
        Datum_klasse d = Am(1, 1, 2000);
        d.KurzesJahrSetzen(1);
        Datum_klasse& r = d.AusText(f.text, f.code, f.korrektur, 0);
        EXPECT_EQ(&r, &d);
        EXPECT_EQ(d.Text, f.datum) << "\"" << f.text << "\" code " << f.code;
        EXPECT_EQ(d.KurzesJahr, f.kurzesJahr) << "\"" << f.text << "\" code " << f.code;
    }
    // The table contains a month of 13, but every call passed 0 for the warning, so no dialog may
    // have come up.
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(DatumTest, AusTextStopsAtZeroByte)
{
    // The length 11 is given because the string would otherwise end at the zero byte by itself.
    // Reading stops there, so the year is the two digits 19 and becomes 1919 with the short-year
    // mark, not 1990.
    const std::string text(
        "12.05.19\0"
        "90",
        11);
    Datum_klasse d;
    d.AusText(text, 1031, 0, 0);
    EXPECT_EQ(d.Text, "12.05.1919");
    EXPECT_EQ(d.KurzesJahr, 1);
}

TEST_F(DatumTest, MonthAboveTwelveWarnsThroughTheMessageDialog)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Datum_klasse d;
    // Code 1033 takes 25 as the month and 12 as the day. The month is stored as 0, and the last
    // argument 1 asks for the warning.
    d.AusText("25.12.1990", 1033, 0, 1);
    EXPECT_EQ(d.Text, "12.00.1990");
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const DialogRequest& r = testenv::Dialogs().Shown()[0];
    EXPECT_EQ(r.kind, DialogRequest::Kind::Warning);
    EXPECT_EQ(r.textId, 0);
    EXPECT_NE(r.text.find("Date received: < 25.12.1990 >    Reading date format : Month / Day / Year\n\n"
                          "The month is greater than 12, the date is not logical. MONTH and DAY may be "
                          "SWITCHED (exchanged).\n\nCheck the DATE FORMAT in the Menu Options > Perimeter "
                          "Tab > COM.. > Parameter.\n\nThe visual field is now stored with the wrong date. "
                          "To get the right date, send the data again."),
              std::string::npos)
        << r.text;

    // The warning comes only if swapping day and month would give a possible date: the number read
    // as month must be 13 to 31 and the one read as day at most 12. 12.31. qualifies; 12.32. and
    // 13.25. do not.
    struct Fall {
        const char* text;
        int code;
        int warnen;
        const char* reihenfolge;  // nullptr: no warning
    } faelle[] = {
        {"1990-25-12", 255, 1, "Year - Month - Day"},
        {"12.31.1990", 1031, 1, "Day - Month - Year"},
        {"12-25-90", 9, 1, "Day - Month - Year"},
        {"12.32.1990", 1031, 1, nullptr},  // 32 cannot be a day either
        {"13.25.1990", 1031, 1, nullptr},  // the day cannot be a month
        {"12.25.1990", 1031, 0, nullptr},  // not asked for
        {"12.12.1990", 1031, 1, nullptr},
    };
    for (const Fall& f : faelle) {
        // Shown collects requests across calls, so it is emptied for the count of 1 below to
        // belong to this case alone.
        testenv::Dialogs().ClearShown();
        Datum_klasse e;
        e.AusText(f.text, f.code, 0, f.warnen);
        if (!f.reihenfolge) {
            EXPECT_TRUE(testenv::Dialogs().Shown().empty()) << f.text;
            continue;
        }
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u) << f.text;
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(std::string("Reading date format : ") +
                                                          f.reihenfolge + "\n\n"),
                  std::string::npos)
            << f.text;
        EXPECT_EQ(e.Monat(255), 0) << f.text;
    }
}

TEST_F(DatumTest, AlsText)
{
    struct Fall {
        int tag, monat, jahr;
        int code, stellen, namen, fragen, trenner;
        const char* text;
    } faelle[] = {
        {5, 3, 1962, 1031, 4, 0, 0, 1, "05.03.1962"},
        {5, 3, 1962, 1033, 2, 1, 0, 1, "Mar/05/62"},
        {5, 3, 1962, 255, 4, 0, 0, 0, "19620305"},
        {5, 3, 1962, 255, 4, 0, 0, 1, "1962-03-05"},
        {5, 3, 1962, 9, 4, 0, 0, 1, "05-03-1962"},
        {5, 3, 1962, 9, 2, 1, 0, 1, "05-Mar-62"},
        {5, 3, 1962, 1031, 4, 1, 0, 1, "05.M\xE4r.1962"},
        {5, 3, 1962, 1036, 4, 1, 0, 1, "05.M\xE4r.1962"},
        {5, 3, 1962, 1040, 2, 0, 0, 0, "050362"},
        {5, 3, 1962, 255, 4, 1, 0, 1, "1962--05"},
        {1, 10, 2005, 1031, 4, 1, 0, 1, "01.Okt.2005"},
        {1, 12, 2005, 1033, 4, 1, 0, 1, "Dec/01/2005"},
        {1, 1, 2000, 1031, 2, 0, 0, 1, "01.01.00"},
        // No date: zeros or question marks.
        {0, 0, 1800, 1031, 4, 0, 1, 1, "??.??.????"},
        {0, 0, 1800, 1031, 2, 0, 1, 1, "??.??.??"},
        {0, 0, 1800, 1033, 4, 0, 0, 1, "00/00/0000"},
        {31, 4, 1990, 1031, 4, 0, 0, 1, "00.00.0000"},
        {0, 0, 1800, 1031, 4, 1, 0, 1, "00.???.0000"},
        // A valid date without a month.
        {12, 0, 1990, 1031, 4, 0, 1, 1, "12.??.1990"},
        {12, 0, 1990, 1031, 4, 0, 0, 1, "12.00.1990"},
        {12, 0, 1990, 9, 4, 1, 0, 1, "12-??\?-1990"},
        // A month of 13-31 can only come from a packed word; it has no name.
        {12, 20, 1990, 1031, 4, 0, 0, 1, "12.00.1990"},
        {12, 20, 1990, 1033, 4, 1, 0, 1, "??\?/12/1990"},
    };
    for (const Fall& f : faelle) {
        Datum_klasse d = Am(f.tag, f.monat, f.jahr);
        EXPECT_EQ(d.AlsText(f.code, f.stellen, f.namen, f.fragen, f.trenner), f.text)
            << f.tag << "." << f.monat << "." << f.jahr << " code " << f.code;
    }
    // Formatting runs the check, which turns an invalid date into no date.
    Datum_klasse d = Am(31, 4, 1990);
    d.AlsText(1031, 4, 0, 0, 1);
    EXPECT_EQ(d.Text, "00.00.1800");
}

TEST_F(DatumTest, AlsTextMitJahrhundertReadsBack)
{
    // The letter after the month stands for the century: M for 18, P for 19, X for 20. Other
    // centuries get the plain separator, so 2150 and 1750 both end in 50 and the century is lost.
    // An unset date has the year 1800 and therefore shows M.
    struct Fall {
        int tag, monat, jahr, code;
        const char* text;
    } faelle[] = {
        {5, 3, 1962, 1031, "05.03P62"},  {5, 3, 1962, 1033, "03/05P62"},  {5, 3, 1862, 9, "05.03M62"},
        {24, 8, 2026, 1031, "24.08X26"}, {24, 8, 2150, 1031, "24.08.50"}, {24, 8, 1750, 1033, "08/24/50"},
        {12, 0, 1990, 1031, "12.??P90"}, {0, 0, 1800, 1031, "??.??M??"},
    };
    for (const Fall& f : faelle) {
        Datum_klasse d = Am(f.tag, f.monat, f.jahr);
        EXPECT_EQ(d.AlsTextMitJahrhundert(f.code), f.text) << f.text;
    }
    // One year from each century that has a letter, in both field orders. The packed words must
    // agree, and since the letter gives the full year, the short-year mark stays 0.
    for (int jahr : {1862, 1962, 2026}) {
        for (int code : {1031, 1033}) {
            Datum_klasse d = Am(7, 11, jahr);
            Datum_klasse zurueck;
            zurueck.AusText(d.AlsTextMitJahrhundert(code), code, 0, 0);
            EXPECT_EQ(zurueck.Gepackt, d.Gepackt) << jahr << " " << code;
            EXPECT_EQ(zurueck.KurzesJahr, 0);
        }
    }
}

TEST_F(DatumTest, ChecksOfValidity)
{
    // `von` and `bis` limit the year, both included, and -1 means no limit. 29.02. is accepted
    // even in 1990, which is no leap year, while 30.02. and 31.04. are not. The year 1800 fails
    // because it marks an unset date.
    struct Fall {
        int tag, monat, jahr, von, bis;
        int gueltig;
    } faelle[] = {
        {12, 5, 1990, -1, -1, 1},    {29, 2, 1990, -1, -1, 1},  {30, 2, 1990, -1, -1, 0},
        {31, 4, 1990, -1, -1, 0},    {31, 5, 1990, -1, -1, 1},  {0, 5, 1990, -1, -1, 0},
        {12, 0, 1990, -1, -1, 0},    {12, 13, 1990, -1, -1, 0}, {1, 1, 1800, -1, -1, 0},
        {1, 1, 1990, 1990, 1990, 1}, {1, 1, 1990, 1991, -1, 0}, {1, 1, 1990, -1, 1989, 0},
    };
    for (const Fall& f : faelle) {
        // IstGueltig works on a const date and changes nothing, whereas Pruefen below may clear
        // the date it checks.
        const Datum_klasse d = Am(f.tag, f.monat, f.jahr);
        EXPECT_EQ(d.IstGueltig(f.von, f.bis), f.gueltig) << f.tag << "." << f.monat << "." << f.jahr;
    }

    // The argument of Pruefen says whether a month is required. With 1 a missing month gives 0 but
    // leaves the date alone; an impossible day or a month above 31 clears it to 00.00.1800.
    Datum_klasse d = Am(12, 0, 1990);
    EXPECT_EQ(d.Pruefen(0), 1);
    EXPECT_EQ(d.Pruefen(1), 0);
    EXPECT_EQ(d.Text, "12.00.1990");  // a missing month only fails the check
    d = Am(12, 20, 1990);
    EXPECT_EQ(d.Pruefen(0), 1);
    d = Am(12, 32, 1990);
    EXPECT_EQ(d.Pruefen(0), 0);
    EXPECT_EQ(d.Text, "00.00.1800");
    d = Am(30, 2, 1990);
    EXPECT_EQ(d.Pruefen(1), 0);
    EXPECT_EQ(d.Text, "00.00.1800");
}

TEST_F(DatumTest, ArithmeticWithoutLeapYears)
{
    enum Art { Tage, Monate, Jahre };
    // February has 28 days and a year 365 in all of this arithmetic, so 730 days from 15.06.1990
    // lead to 15.06.1992 despite the leap year. Days beyond a month run over into the next: 31.01.
    // plus one month is 31.02., three days past the 28th, hence 03.03. This happens even when 0 is
    // added, as 31.04. becomes 01.05. Going back 190 years from 1990 reaches 1800 and gives the
    // unset date.
    struct Fall {
        const char* von;
        Art art;
        int anzahl;
        const char* nach;
    } faelle[] = {
        {"28.02.2023", Tage, 1, "01.03.2023"},     {"28.02.2024", Tage, 1, "01.03.2024"},
        {"28.02.2000", Tage, 1, "01.03.2000"},     {"01.03.2024", Tage, -1, "28.02.2024"},
        {"31.12.1999", Tage, 1, "01.01.2000"},     {"01.01.2000", Tage, -1, "31.12.1999"},
        {"15.06.1990", Tage, 365, "15.06.1991"},   {"15.06.1990", Tage, 730, "15.06.1992"},
        {"15.06.1990", Tage, 400, "20.07.1991"},   {"15.06.1990", Tage, -400, "11.05.1989"},
        {"15.06.1990", Tage, -365, "15.06.1989"},  {"15.01.1990", Tage, 0, "15.01.1990"},
        {"31.04.1990", Tage, 0, "01.05.1990"},     {"31.01.1990", Monate, 1, "03.03.1990"},
        {"15.01.1990", Monate, -13, "15.12.1988"}, {"15.01.1990", Monate, 24, "15.01.1992"},
        {"31.03.1990", Monate, -1, "03.03.1990"},  {"29.02.1996", Jahre, 1, "01.03.1997"},
        {"29.02.1996", Jahre, 0, "01.03.1996"},    {"15.06.1990", Jahre, -190, "00.00.1800"},
        {"15.06.1990", Jahre, 36, "15.06.2026"},
    };
    for (const Fall& f : faelle) {
        // The years in the table have four digits because a day beyond its month is kept only
        // then; with a short year 31.04. would be refused on reading.
        Datum_klasse d = Gelesen(f.von, 1031);
        if (f.art == Tage)
            d.TageAddieren(f.anzahl);
        else if (f.art == Monate)
            d.MonateAddieren(f.anzahl);
        else
            d.JahreAddieren(f.anzahl);
        EXPECT_EQ(d.Text, f.nach) << f.von << " + " << f.anzahl << " (" << f.art << ")";
    }
}

TEST_F(DatumTest, DayNumbersCountEveryDayOfTheYearOnce)
{
    // Stepping day by day through a year: the day number grows by one each day, and 365 days
    // later the date is the same day of the next year.
    Datum_klasse d = Am(1, 1, 2001);
    const int32_t start = d.Tagnummer();
    // 1 January adds nothing to year * 365, so the number is 2001 * 365 = 730365.
    EXPECT_EQ(start, 2001 * 365);
    for (int i = 1; i <= 365; ++i) {
        Datum_klasse vorher(d);
        d.TageAddieren(1);
        ASSERT_EQ(d.Tagnummer(), start + i) << d.Text;
        // Differenz gives this date minus the other one. With 0 as second argument the sign is
        // kept, with 1 it is dropped, as the two lines below show for the reversed pair.
        ASSERT_EQ(d.Differenz(vorher, 0), 1) << d.Text;
        ASSERT_EQ(vorher.Differenz(d, 0), -1) << d.Text;
        ASSERT_EQ(vorher.Differenz(d, 1), 1) << d.Text;
    }
    EXPECT_EQ(d.Text, "01.01.2002");

    EXPECT_EQ(Am(1, 3, 2024).Differenz(Am(28, 2, 2024), 0), 1);
    EXPECT_EQ(Am(1, 3, 2024).Differenz(Am(1, 3, 2024), 1), 0);
    // Ten years count as 10 * 365 = 3650 days; the leap days of 2020 and 2024 are left out.
    EXPECT_EQ(Am(24, 8, 2026).Differenz(Am(24, 8, 2016), 0), 3650);
}

TEST_F(DatumTest, DecimalYearAndDaysToPeriodEnds)
{
    // The tolerance of 0.0005 years is about a fifth of a day, so a result that is one day off
    // would fail.
    EXPECT_NEAR(Am(4, 5, 1990).AlsDezimaljahr(), 1990.427, 0.0005);
    EXPECT_DOUBLE_EQ(Am(0, 0, 2000).AlsDezimaljahr(), 2000.0);

    Datum_klasse ende;
    // The end of a period is the first day of the next one, and the days are counted up to it:
    // from 15.02. to 01.03. are 28 - 15 + 1 = 14. The last day of a month therefore gives 1, not
    // 0.
    EXPECT_EQ(Am(15, 2, 1990).TageBisMonatsende(ende), 14);
    EXPECT_EQ(ende.Text, "01.03.1990");
    EXPECT_EQ(Am(31, 12, 1990).TageBisMonatsende(ende), 1);
    EXPECT_EQ(ende.Text, "01.01.1991");
    EXPECT_EQ(Am(15, 12, 1990).TageBisJahresende(ende), 17);
    EXPECT_EQ(ende.Text, "01.01.1991");
    EXPECT_EQ(Am(1, 1, 1990).TageBisJahresende(ende), 365);

    Datum_klasse d = Am(20, 6, 1990);
    // The count has to come from the old value, 30 - 20 + 1 = 11. If the date were overwritten
    // first, the start would already be 01.07. and the count wrong.
    EXPECT_EQ(d.TageBisMonatsende(d), 11);  // the out date may be the date itself
    EXPECT_EQ(d.Text, "01.07.1990");
}

TEST_F(DatumTest, HeuteFollowsTheClock)
{
    Datum_klasse d;
    d.Heute();
    EXPECT_EQ(d.Text, "24.08.2026");
    // The clock is moved after the first call to show that Heute asks it again each time. The last
    // second of the day still belongs to that day.
    platform::SetFixedLocalTime({2027, 1, 2, 23, 59, 59, 0});
    d.Heute();
    EXPECT_EQ(d.Text, "02.01.2027");
}

TEST_F(DatumTest, AlterBerechnen)
{
    // `befund` combines findings by hex digit. Without correction, 0x0001 comes with an
    // examination in 1969 but not 1970, 0x0010 with a birth in 1869, 0x0100 with an age of 0 or
    // above 103 (1921 to 2025 is 104), and 0x1000 with an invalid date or one after today.
    // Correction needs a short year in at least one date but may then move both: 1850 and 20
    // become 1950 and 2020.
    struct Fall {
        const char* geburt;
        const char* untersuchung;
        int korrigieren;
        int befund;
        int geburtsjahr, untersuchungsjahr;  // afterwards
    } faelle[] = {
        {"01.01.05", "01.01.2010", 1, 0x0001, 2005, 2010},
        {"01.01.05", "01.01.2010", 0, 0x0100, 1905, 2010},
        {"01.01.1950", "01.01.2020", 1, 0x0000, 1950, 2020},
        {"01.01.1950", "01.01.20", 1, 0x0001, 1950, 2020},
        {"01.01.1950", "01.01.20", 0, 0x0101, 1950, 1920},
        {"01.01.1860", "01.01.2010", 1, 0x0110, 1860, 2010},  // no short year: no correction
        {"01.01.1850", "01.01.20", 1, 0x0011, 1950, 2020},
        {"01.01.1960", "01.01.1960", 0, 0x0101, 1960, 1960},
        {"01.01.1900", "01.01.1969", 0, 0x0001, 1900, 1969},
        {"01.01.1900", "01.01.1970", 0, 0x0000, 1900, 1970},
        {"01.01.1869", "01.01.1970", 0, 0x0010, 1869, 1970},
        {"01.01.23", "01.01.2024", 1, 0x0000, 1923, 2024},
        {"01.01.2024", "01.01.26", 1, 0x0001, 1924, 2026},  // too young: a century back
        {"01.01.1922", "01.01.2025", 0, 0x0000, 1922, 2025},
        {"01.01.1921", "01.01.2025", 0, 0x0100, 1921, 2025},
        {"30.02.1990", "01.01.2020", 1, 0x1000, 1800, 2020},  // invalid birth date
        {"01.01.1990", "garbage", 1, 0x1000, 1990, 1800},
        {"01.01.2030", "01.01.2026", 0, 0x1000, 2030, 2026},  // after today
        {"01.01.1990", "25.08.2026", 0, 0x1000, 1990, 2026},
        {"01.01.1990", "24.08.2026", 0, 0x0000, 1990, 2026},
    };
    for (const Fall& f : faelle) {
        Datum_klasse geburt = Gelesen(f.geburt, 1031);
        Datum_klasse untersuchung = Gelesen(f.untersuchung, 1031);
        if (std::string(f.geburt) == "30.02.1990")
            geburt = Am(30, 2, 1990);
        // Both dates are passed as objects the call may change, so the years are compared only
        // afterwards.
        EXPECT_EQ(AlterBerechnen(geburt, untersuchung, f.korrigieren), f.befund)
            << f.geburt << " / " << f.untersuchung << " korrigieren " << f.korrigieren;
        EXPECT_EQ(geburt.Jahr(3333), f.geburtsjahr) << f.geburt << " / " << f.untersuchung;
        EXPECT_EQ(untersuchung.Jahr(3333), f.untersuchungsjahr) << f.geburt << " / " << f.untersuchung;
        // An invalid date ends with the year 1800, so the marks are checked only where both dates
        // are usable. There they must be 0 even without correction: the short years count as
        // settled once the age has been worked out.
        if (geburt.Jahr(3333) != 1800 && untersuchung.Jahr(3333) != 1800) {
            EXPECT_EQ(geburt.KurzesJahr, 0);
            EXPECT_EQ(untersuchung.KurzesJahr, 0);
        }
    }
}

TEST_F(DatumTest, IstAlterGueltig)
{
    // Both limits belong to the valid range: 4.0 and 103.0 pass, 3.99 and 103.01 do not.
    EXPECT_EQ(IstAlterGueltig(3.99f), 0);
    EXPECT_EQ(IstAlterGueltig(4.0f), 1);
    EXPECT_EQ(IstAlterGueltig(50.5f), 1);
    EXPECT_EQ(IstAlterGueltig(103.0f), 1);
    EXPECT_EQ(IstAlterGueltig(103.01f), 0);
    EXPECT_EQ(IstAlterGueltig(-10.0f), 0);
}

TEST_F(DatumTest, DatumImZeitfenster)
{
    // The result is 1 when the dates lie more than `tage` days apart, in either order: 01.01. to
    // 01.03. is 31 + 28 = 59 days, so 58 gives 1 and 59 gives 0. A date that is invalid, has no
    // month or lies after today also gives 0, so 0 alone does not prove that the dates are close
    // together.
    struct Fall {
        Datum_klasse a, b;
        int tage, ergebnis;
    } faelle[] = {
        {Am(1, 1, 2026), Am(1, 3, 2026), 30, 1},  {Am(1, 3, 2026), Am(1, 1, 2026), 30, 1},
        {Am(1, 1, 2026), Am(1, 3, 2026), 59, 0},  // 59 days apart: not more than 59
        {Am(1, 1, 2026), Am(1, 3, 2026), 58, 1},  {Am(1, 1, 2026), Am(25, 8, 2026), 30, 0},  // after today
        {Am(1, 1, 2026), Am(24, 8, 2026), 30, 1}, {Am(1, 0, 2026), Am(1, 3, 2026), 30, 0},   // no month
        {Am(0, 0, 1800), Am(1, 3, 2026), 30, 0},  {Am(30, 2, 2025), Am(1, 3, 2026), 30, 0},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(DatumImZeitfenster(f.a, f.b, f.tage), f.ergebnis)
            << f.a.Text << " " << f.b.Text << " " << f.tage;
    }
}
}  // namespace
