// GDT patient requests of every size: a request of 1 MB (a practice program that sends the
// patient's history along) is read in a few passes over its lines, never line by line from its
// start, and read right; an empty request has no line at all.
#include <gtest/gtest.h>

#include <string>

#include "formats/GdtFile.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/TestEnv.h"

using namespace austauschtest;

namespace {

// Counts the lines the reading walks over: a line read as line n of the file costs n + 1.
// Past the budget the file seems to end, so that a reader walking the file from its start for
// every line gives up at once instead of taking minutes.
class GezaehlteAnfrage : public GDT_File_klasse {
public:
    explicit GezaehlteAnfrage(long long budget) : budget_(budget) {}
    int ZeileLesen(int n, char* puffer, int puffergroesse) override
    {
        gelaufen += n + 1;
        if (gelaufen > budget_)
            return -1;
        return GDT_File_klasse::ZeileLesen(n, puffer, puffergroesse);
    }
    long long gelaufen = 0;

private:
    long long budget_;
};

}  // namespace

TEST(GdtRequest, AOneMegabyteRequestIsReadInAFewPassesAndRight)
{
    // The history first, the code page and the patient at the end, a line of 5000 bytes and a
    // line with a zero byte among them.
    std::string bytes = GdtZeile("8000", "6302") + GdtZeile("8315", "VELMORIN");
    const std::string verlauf = GdtZeile("6220", "Befund: Visus rechts 0,8, links 1,0; Augendruck normal");
    int zeilen = 2;
    while (bytes.size() < 1024 * 1024) {
        bytes += verlauf;
        ++zeilen;
    }
    bytes += "9996220" + std::string(5000, 'x') + "\r\n" + std::string("0156220\0Nobody\r\n", 16);
    bytes += GdtZeile("9206", "2") + GdtZeile("3000", "4711") + GdtZeile("3101", "M\x81ller") +
             GdtZeile("3102", "J\x94rg") + GdtZeile("3103", "15031945");
    zeilen += 8;
    const std::string pfad = testenv::FreshDir("gdt_large") + "/VELMMEDI.GDT";
    Schreiben(pfad, bytes);

    testenv::Dialogs().ClearShown();
    GezaehlteAnfrage gdt(8LL * zeilen);
    gdt.NameSetzen(pfad);
    gdt.ZumLesenOeffnen();
    String_class feld, inhalt;
    ASSERT_EQ(gdt.FeldLesen(feld, inhalt, 0), 0);
    EXPECT_EQ(feld, "8000");
    EXPECT_EQ(inhalt.Trim(), "6302");
    PatientenAnfrage anfrage;
    EXPECT_EQ(gdt.LesenStammdaten(anfrage), 1);
    EXPECT_EQ(anfrage.Codepage, 850);
    EXPECT_EQ(anfrage.PatientenNummer, "4711");
    EXPECT_EQ(anfrage.Name, "M\xFCller");
    EXPECT_EQ(anfrage.Vorname, "J\xF6rg");
    EXPECT_EQ(GDT_File_klasse::DatumFeld(anfrage.Geburtsdatum), "15031945");
    EXPECT_TRUE(Warnungen().empty());
    // The next line after a lookup is the one after the field found.
    EXPECT_EQ(gdt.FeldSuchen("3000"), "4711");
    ASSERT_EQ(gdt.FeldLesen(feld, inhalt, -1), 0);
    EXPECT_EQ(feld, "3101");
    EXPECT_EQ(gdt.FeldSuchen("6220").substr(0, 7), "Befund:");
    EXPECT_EQ(gdt.FeldSuchen("9999"), "");
    EXPECT_LE(gdt.gelaufen, 8LL * zeilen);
    gdt.Schliessen();
}

TEST(GdtRequest, AnEmptyRequestHasNoLine)
{
    const std::string ordner = testenv::FreshDir("gdt_empty");
    Schreiben(ordner + "/leer.gdt", "");
    Schreiben(ordner + "/zeile.gdt", "\r\n");
    GDT_File_klasse gdt;
    String_class feld = "x", inhalt = "y";
    gdt.NameSetzen(ordner + "/leer.gdt");
    gdt.ZumLesenOeffnen();
    EXPECT_EQ(gdt.FeldLesen(feld, inhalt, 0), -1);
    EXPECT_EQ(feld, "x");
    gdt.Schliessen();
    // One line end makes one empty line (and the empty one after it).
    gdt.NameSetzen(ordner + "/zeile.gdt");
    gdt.ZumLesenOeffnen();
    EXPECT_EQ(gdt.FeldLesen(feld, inhalt, 0), 0);
    EXPECT_EQ(feld, "");
    gdt.Schliessen();
}
