// GDT files: the result record byte for byte and through an independent line check, the record
// length, the master-data record, and the reading of patient requests good and bad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/GdtFile.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/PythonCheck.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

using namespace austauschtest;

namespace {

// The file written by `schreiben` on a GDT object opened for writing in code page `seite`.
template <typename F>
std::string Geschrieben(const std::string& name, int seite, F schreiben)
{
    // The path is returned rather than the content, so that a caller can both compare the bytes
    // with Inhalt and hand the same file to the Python line check.
    const std::string pfad = testenv::FreshDir(name) + "/out.gdt";
    GDT_File_klasse gdt;
    gdt.NameSetzen(pfad);
    // EXPECT instead of ASSERT: the fatal macros of googletest return without a value and do not
    // compile in a function that returns a string.
    EXPECT_EQ(gdt.ZumSchreibenOeffnen(seite), 0);
    schreiben(gdt);
    // Closed before the path goes back, because the callers open the file by its name straight
    // afterwards.
    gdt.Schliessen();
    return pfad;
}

// Reads the request `bytes` with the exchange code page 1252.
int Lesen(const std::string& bytes, PatientenAnfrage& anfrage)
{
    const std::string pfad = testenv::FreshDir("gdt_request") + "/VELMMEDI.GDT";
    Schreiben(pfad, bytes);
    GDT_File_klasse gdt;
    gdt.NameSetzen(pfad);
    // The result of opening is not looked at here; what a request is worth is decided by the
    // return value of LesenStammdaten, also for the empty file.
    gdt.ZumLesenOeffnen();
    const int ergebnis = gdt.LesenStammdaten(anfrage);
    gdt.Schliessen();
    return ergebnis;
}

}  // namespace

TEST(GdtFile, TheResultRecordIsWrittenByteForByteInCodePage850)
{
    // These texts are shared by the whole test program, so the test empties them again in its last
    // line; a test running later would otherwise see them.
    SetLanguageTexts({{543, "Left"}, {544, "Right"}, {547, "Both"}});
    GFRohdaten_klasse exam;
    Untersuchung(exam);
    PatientenAnfrage anfrage = Anfrage();
    // Starts at 1, so the check for 0 below holds only if the lambda ran and Schreiben reported
    // success.
    int ergebnis = 1;
    const std::string pfad =
        Geschrieben("gdt_6310", 850, [&](GDT_File_klasse& gdt) { ergebnis = gdt.Schreiben(exam, anfrage); });
    EXPECT_EQ(ergebnis, 0);
    // Lengths counted by hand: 9 bytes of digits, id and CR LF plus the content; "ü" is the one
    // byte 0x81 in code page 850; 8100 counts the 251 bytes before it and its own 12.
    const std::string erwartet =
        "01380006310\r\n"
        "014921802.10\r\n"
        "01092062\r\n"
        "0178315medisoft\r\n"
        "0178316VELMORIN\r\n"
        "0123000123\r\n"
        "0153101M\x81ller\r\n"
        "0113102Jo\r\n"
        "017310315031945\r\n"
        "0158402OPTO05\r\n"
        "0178410VELMORIN\r\n"
        "017843217052024\r\n"
        "0158439143200\r\n"
        "017620017052024\r\n"
        "0156201143200\r\n"
        "0296227RIGHT: HFA1 <5> 30-2\r\n"
        "0128100263\r\n";
    EXPECT_EQ(Inhalt(pfad), erwartet);
    // The script judges the line structure without using any of the C++ code, so an error that
    // writer and expectation had in common would still show.
    const pythoncheck::Ergebnis check = pythoncheck::Ausfuehren("tests/formats/gdt_lines.py", {pfad});
    EXPECT_EQ(check.exitCode, 0) << check.fehler;
    SetLanguageTexts({});
}

TEST(GdtFile, AdditionalLinesAndCapitalsKeepEveryLineValid)
{
    Optionen optionen;
    optionen.record.SetAdditionalLinesOn(1);
    optionen.record.SetNamesInCapitals(1);
    GFRohdaten_klasse exam;
    Untersuchung(exam);
    PatientenAnfrage anfrage = Anfrage();
    // 0xDF is the sharp s of code page 1252. In capitals it becomes "SS", so the 4 bytes set here
    // are 5 in the file, and a length taken before the change of case would be wrong.
    anfrage.Name = "Wei\xDF";
    // A name far beyond what a line can hold is cut to stay valid GDT.
    anfrage.Vorname = std::string(1500, 'a');
    const std::string pfad = Geschrieben(
        "gdt_lines", 1252, [&](GDT_File_klasse& gdt) { EXPECT_EQ(gdt.Schreiben(exam, anfrage), 0); });
    const pythoncheck::Ergebnis check = pythoncheck::Ausfuehren("tests/formats/gdt_lines.py", {pfad});
    // Fatal on failure, since the searches below read the script's output, which is of use only
    // after a successful run.
    ASSERT_EQ(check.exitCode, 0) << check.fehler;
    const std::string& felder = check.ausgabe;
    EXPECT_NE(felder.find("3101\tWEISS\n"), std::string::npos);
    // The length has three digits, so a line ends at 999 bytes; less the 9 bytes of digits, id and
    // CR LF that leaves 990 of the 1500 letters.
    EXPECT_NE(felder.find("3102\t" + std::string(990, 'A') + "\n"), std::string::npos);
    // The code page chosen when opening shows in field 9206: 3 here for 1252, 2 in the result
    // record above for 850.
    EXPECT_NE(felder.find("9206\t3\n"), std::string::npos);
    EXPECT_NE(felder.find("6227\tRELIABILITY: MALFIX"), std::string::npos);
    EXPECT_NE(felder.find("6227\tINDICES: N: "), std::string::npos);
}

// The value is the bytes before the line plus 9 plus its own digits, and the number of digits
// depends on the value. 80 gives 80 + 9 + 2 = 91. For 90 two digits would give 101, which has
// three, so the result is 90 + 9 + 3 = 102. The other cases sit at such steps: 89 skips 100 and
// gives 101, 988 skips 1000 and gives 1001.
TEST(GdtFile, TheRecordLengthCountsItsOwnLine)
{
    struct Fall {
        int vorher;
        int wert;
    };
    for (const Fall f : {Fall{80, 91}, Fall{90, 102}, Fall{88, 99}, Fall{89, 101}, Fall{0, 11},
                         Fall{987, 999}, Fall{988, 1001}})
        EXPECT_EQ(GDT_File_klasse::SatzlaengenWert(f.vorher), f.wert) << f.vorher;
}

TEST(GdtFile, TheMasterDataRecordPadsOrLeavesOutThePatientId)
{
    struct Fall {
        int senden;
        int ohneNullen;
        std::string zeile;
    };
    // All cases start from the number "  000123". Padded, it loses its blanks and is filled with
    // zeros to ten digits; unpadded, it loses the leading zeros too. With sending switched off the
    // 3000 line stays, with empty content and the bare length of 9.
    const Fall faelle[] = {
        {1, 0, GdtZeile("3000", "0000000123")},
        {1, 1, GdtZeile("3000", "123")},
        {0, 0, "0093000\r\n"},
    };
    for (const Fall& f : faelle) {
        Optionen optionen;
        optionen.record.SetGdtPatientIdWritten(f.senden);
        optionen.record.SetGdtPatientIdUnpadded(f.ohneNullen);
        Datum_klasse geboren;
        // Day and month differ, so a swap of the two would show in the expected 01021960.
        DatumSetzen(geboren, 1, 2, 1960);
        const std::string pfad = Geschrieben("gdt_6301", 850, [&](GDT_File_klasse& gdt) {
            EXPECT_EQ(gdt.SchreibenStammdaten("Anders", "Eva", "  000123", geboren), 0);
        });
        const std::string inhalt = Inhalt(pfad);
        EXPECT_EQ(inhalt.substr(0, 13), "01380006301\r\n");
        // The expected lines are joined into one search text, so their order is checked too, and
        // that no other line stands between them.
        EXPECT_NE(inhalt.find(GdtZeile("9206", "3") + GdtZeile("8315", "Perimeter") +
                              GdtZeile("8316", "Velmorin") + f.zeile + GdtZeile("3101", "Anders") +
                              GdtZeile("3102", "Eva") + GdtZeile("3103", "01021960")),
                  std::string::npos)
            << inhalt;
        EXPECT_EQ(pythoncheck::Ausfuehren("tests/formats/gdt_lines.py", {pfad}).exitCode, 0);
    }
}

TEST(GdtFile, RequestsAreReadWithTheirCodePage)
{
    // Several cases below expect a warning, so this kind of dialog is permitted; how many appear
    // is compared per case.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Fall {
        std::string name;
        std::string bytes;
        int ergebnis;
        std::string nummer, nachname, vorname;
        int codepage;
        std::string geburt;  // DDMMYYYY as stored
        int warnungen;
    };
    const std::string kopf = GdtZeile("8000", "6302") + GdtZeile("3000", "123");
    const Fall faelle[] = {
        {"cp850 with 9206 2",
         kopf + GdtZeile("9206", "2") + GdtZeile("3101", "M\x81ller") + GdtZeile("3102", "J\x94rg") +
             GdtZeile("3103", "15031945"),
         1, "123", "M\xFCller", "J\xF6rg", 850, "15031945", 0},
        {"utf-8 pair is not converted",
         kopf + GdtZeile("9206", "2") + GdtZeile("3101", "M\xC3\xBCller") + GdtZeile("3102", "Jo") +
             GdtZeile("3103", "15031945"),
         1, "123", "M\xFCller", "Jo", 850, "15031945", 0},
        {"9206 1 switches conversion off",
         kopf + GdtZeile("9206", "1") + GdtZeile("3101", "Meier") + GdtZeile("3102", "Jo") +
             GdtZeile("3103", "15031945"),
         1, "123", "Meier", "Jo", 0, "15031945", 0},
        {"31 February is only range-checked",
         kopf + GdtZeile("3101", "Meier") + GdtZeile("3102", "Jo") + GdtZeile("3103", "31022000"), 1, "123",
         "Meier", "Jo", 0, "31022000", 0},
        {"day 00 is unreadable",
         kopf + GdtZeile("3101", "Meier") + GdtZeile("3102", "Jo") + GdtZeile("3103", "00021950"), 0, "123",
         "Meier", "Jo", 0, "00001800", 1},
        {"birth year 1860",
         kopf + GdtZeile("3101", "Meier") + GdtZeile("3102", "Jo") + GdtZeile("3103", "01011860"), 0, "123",
         "Meier", "Jo", 0, "00001800", 1},
        {"no patient number",
         GdtZeile("8000", "6301") + GdtZeile("3101", "Meier") + GdtZeile("3102", "Jo") +
             GdtZeile("3103", "01011950"),
         0, "UNDEFINED", "Meier", "Jo", 0, "01011950", 0},
        {"a name with control characters",
         kopf + GdtZeile("3101", "Me\x01ier") + GdtZeile("3102", "Jo") + GdtZeile("3103", "01011950"), 1,
         "123", "Meier", "Jo", 0, "01011950", 1},
        {"8100 as the second line, wrong lengths",
         "01380006301\r\n0148100999\r\n9993000123\r\n0003101Meier\r\n"
         "0003102Jo\r\n0003103\r\n",
         0, "123", "Meier", "Jo", 0, "00001800", 1},
        {"empty file", "", 0, "UNDEFINED", "", "", 0, "00001800", 1},
        {"binary", std::string("\x00\xFF\x13\x10\x80\xC3", 6) + std::string(3000, '\xC3'), 0, "UNDEFINED", "",
         "", 0, "00001800", 1},
        {"a line of 5000 bytes",
         kopf + "9993101" + std::string(5000, 'x') + "\r\n" + GdtZeile("3102", "Jo") +
             GdtZeile("3103", "01011950"),
         1, "123", std::string(1016, 'x'), "Jo", 0, "01011950", 0},
    };
    for (const Fall& f : faelle) {
        // Without this the warnings of earlier cases would be counted again for this one.
        testenv::Dialogs().ClearShown();
        PatientenAnfrage anfrage;
        EXPECT_EQ(Lesen(f.bytes, anfrage), f.ergebnis) << f.name;
        EXPECT_EQ(anfrage.PatientenNummer, f.nummer) << f.name;
        EXPECT_EQ(anfrage.Name, f.nachname) << f.name;
        EXPECT_EQ(anfrage.Vorname, f.vorname) << f.name;
        EXPECT_EQ(anfrage.Codepage, f.codepage) << f.name;
        // A date that could not be read comes back from DatumFeld as 00001800, so the failing
        // cases can be compared as text as well.
        EXPECT_EQ(GDT_File_klasse::DatumFeld(anfrage.Geburtsdatum), f.geburt) << f.name;
        EXPECT_EQ(static_cast<int>(Warnungen().size()), f.warnungen) << f.name;
    }
}

TEST(GdtFile, FieldsOfShortAndMissingLines)
{
    const std::string pfad = testenv::FreshDir("gdt_fields") + "/a.gdt";
    // The second line holds four characters. Three of them are taken as the length, which leaves
    // "3" as the field id and nothing for the content.
    Schreiben(pfad, "01380006301\r\n0123\r\n");
    GDT_File_klasse gdt;
    gdt.NameSetzen(pfad);
    gdt.ZumLesenOeffnen();
    String_class feld = "x", inhalt = "y";
    EXPECT_EQ(gdt.FeldLesen(feld, inhalt, 0), 0);
    EXPECT_EQ(feld, "8000");
    EXPECT_EQ(inhalt, "6301");
    // -1 asks for the line after the one read last, while 0 or more names a line by its index from
    // the start.
    EXPECT_EQ(gdt.FeldLesen(feld, inhalt, -1), 0);
    EXPECT_EQ(feld, "3");
    EXPECT_EQ(inhalt, "");
    // Index 7 lies beyond the end: the call returns -1 and leaves the id of the previous read in
    // place, so a caller has to look at the return value.
    EXPECT_EQ(gdt.FeldLesen(feld, inhalt, 7), -1);
    EXPECT_EQ(feld, "3");
    // A lookup that finds nothing gives an empty text, the same as a field present without
    // content.
    EXPECT_EQ(gdt.FeldSuchen("3101"), "");
    EXPECT_EQ(gdt.FeldSuchen(" "), "");
}
