// The master-data hand-over to the perimeter software and its start script: which script and
// word a perimeter takes, a script that others may write refused, the master data replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/System.h"
#include "formats/ExchangeOptions.h"
#include "formats/PerimeterStart.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace austauschtest;

namespace {

// A start script that writes its arguments into "<folder>/ran".
std::string Skript(const std::string& ordner, const std::string& name, fs::perms rechte)
{
    const std::string pfad = ordner + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the script is complete
    // and closed before its permissions change or anything runs it. The script records its
    // argument count, a colon and the arguments.
    std::ofstream(pfad) << "#!/bin/sh\necho \"$#:$*\" > \"" << ordner << "/ran\"\n";
    fs::permissions(pfad, rechte);
    return pfad;
}

}  // namespace

TEST(PerimeterStart, EachPerimeterHasItsScriptAndWord)
{
    struct Fall {
        int typ;
        std::string skript, wort;
        int anzeige;
    };
    // The display number is not simply the type: type 20 shows 42 and type 2 shows 4. Type 2 has
    // neither script nor word, so it is the case that starts nothing.
    for (const Fall& f :
         {Fall{15, "StartPerimeter_Oculus.sh", "TWIN", 15},
          Fall{16, "StartPerimeter_Oculus.sh", "CENTER", 16}, Fall{20, "StartPerimeter_Eyesuite.sh", "", 42},
          Fall{39, "StartPerimeter_Optopol.sh", "", 39},
          Fall{36, "StartPerimeter_Oculus.sh", "SMARTFIELD", 36}, Fall{2, "", "", 4}}) {
        const PerimeterStarter s = PerimeterStarterZuTyp(f.typ);
        EXPECT_EQ(s.skript, f.skript) << f.typ;
        EXPECT_EQ(s.wort, f.wort) << f.typ;
        EXPECT_EQ(s.anzeige, f.anzeige) << f.typ;
    }
}

TEST(PerimeterStart, TheScriptOfTheInstallationStartsWithItsWordAndNoShell)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Optionen optionen;
    optionen.record.SetConfiguredDevice(7, 15);
    const std::string ordner = testenv::FreshDir("perimeter_scripts");
    // The accessor yields a reference to a setting that outlives this test, so the last line
    // empties it again.
    PerimeterSkriptOrdner() = ordner;
    testenv::Dialogs().ClearShown();

    // Missing: the warning names the path.
    EXPECT_EQ(PerimeterSoftwareStarten(), 0);
    // Asserted, not just expected, because front() on an empty list would be undefined.
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_NE(testenv::Dialogs().Shown().front().text.find(ordner + "/StartPerimeter_Oculus.sh"),
              std::string::npos);

    // Writable by the group: refused.
    const std::string pfad =
        Skript(ordner, "StartPerimeter_Oculus.sh", fs::perms::owner_all | fs::perms::group_all);
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(PerimeterSoftwareStarten(), 0);
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_FALSE(fs::exists(ordner + "/ran"));

    // Same file and content, only without the group's write permission, so the refusal above can
    // only have come from that bit.
    fs::permissions(pfad, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(PerimeterSoftwareStarten(), 1);
    // The start does not wait for the script, so the test polls for up to 100 times 50 ms, five
    // seconds. The size is checked too, because the shell creates the file for the redirection
    // before echo fills it.
    for (int i = 0; i < 100 && !(fs::exists(ordner + "/ran") && fs::file_size(ordner + "/ran") > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(ordner + "/ran");
    std::string lauf;
    std::getline(in, lauf);
    // One argument, the word for type 15 set above.
    EXPECT_EQ(lauf, "1:TWIN");

    // A perimeter that starts nothing, and no perimeter software at all.
    for (const int typ : {2, OptionsRecord::kNoDevice}) {
        optionen.record.SetConfiguredDevice(7, typ);
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(PerimeterSoftwareStarten(), 0);
        // Unlike a missing script, having nothing to start is no error and shows no warning.
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
    PerimeterSkriptOrdner().clear();
}

TEST(PerimeterStart, TheMasterDataFileIsReplacedAndNeedsAName)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Optionen optionen;
    optionen.record.SetGdtPatientIdWritten(1);
    const std::string datei = System_klasse::Gdt2PerimeterVerzeichnis() + "SORNSORN.GDT";
    Datum_klasse geboren;
    DatumSetzen(geboren, 1, 2, 1960);
    EXPECT_EQ(GdtStammdatenSchreiben("Alt", "Eva", "1", geboren), 1);
    EXPECT_EQ(GdtStammdatenSchreiben(" Anders ", "Eva", "123", geboren), 1);
    const std::string inhalt = Inhalt(datei);
    // A record appended to the first one would make the first and last positions differ.
    EXPECT_EQ(inhalt.find("6301"), inhalt.rfind("6301"));
    // The leading 019 is the line's length: 3 length digits, 4 for the field code, 10 for the
    // zero-padded number and 2 for CR LF.
    EXPECT_NE(inhalt.find("0193000"
                          "0000000123\r\n"),
              std::string::npos)
        << inhalt;
    // The blanks around the name passed in are gone.
    EXPECT_NE(inhalt.find("3101Anders\r\n"), std::string::npos);

    testenv::Dialogs().ClearShown();
    // A name of blanks alone counts as none.
    EXPECT_EQ(GdtStammdatenSchreiben("   ", "Eva", "123", geboren), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown().front().text, "No patient selected");
}
