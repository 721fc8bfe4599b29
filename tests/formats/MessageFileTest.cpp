// Message files: the nine lines of an exam byte for byte, the two additional lines, capitals.
#include <gtest/gtest.h>

#include <string>

#include "formats/MessageFile.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

using namespace austauschtest;

namespace {

// Creates the message file in a fresh directory and returns its whole content. Schliessen comes
// before Inhalt, so the file is closed when it is read back. The checks are EXPECT because gtest's
// ASSERT macros return without a value and do not compile in a function that returns a string.
std::string Erstellt(const std::string& name, GFRohdaten_klasse& exam, const PatientenAnfrage& anfrage)
{
    const std::string pfad = testenv::FreshDir(name) + "/SORN0001.mes";
    MSG_File_klasse datei;
    datei.NameSetzen(pfad);
    EXPECT_EQ(datei.Neu(), 0);
    // The message link passes the database's path without its extension (its base path).
    EXPECT_EQ(datei.Erstellen(exam, &anfrage, "/data/praxis/00000123"), 0);
    datei.Schliessen();
    return Inhalt(pfad);
}

// Holds the eye texts for the length of one test. The table is set through a free function and
// outlives the test, so the destructor empties it on every way out of the scope.
struct Texte {
    Texte()
    {
        SetLanguageTexts(
            {{540, "Eye"}, {543, "L"}, {544, "R"}, {545, "Left"}, {546, "Right"}, {547, "Both"}});
    }
    ~Texte() { SetLanguageTexts({}); }
};

}  // namespace

TEST(MessageFile, NineLinesWithoutAdditionalLines)
{
    Texte texte;
    GFRohdaten_klasse exam;
    Untersuchung(exam);
    PatientenAnfrage anfrage = Anfrage();
    // An emptied birth date must still give its line, as 0000-00-00.
    anfrage.Geburtsdatum.Loeschen();
    EXPECT_EQ(Erstellt("msg_nine", exam, anfrage),
              "/PROGRAM:VELMORIN\r\n"
              "/NAME:M\xFCller\r\n"
              "/FIRSTNAME:Jo\r\n"
              "/BORN:0000-00-00\r\n"
              "/FILE:00000123\r\n"
              "/DATE:20240517\r\n"
              "/TIME:1432\r\n"
              "/EYE:RE\r\n"
              "/EXAM:R: HFA1 <5> 30-2\r\n");
}

TEST(MessageFile, AdditionalLinesInCapitalsAndDefectsForKindTwo)
{
    Texte texte;
    Optionen optionen;
    optionen.record.SetAdditionalLinesOn(1);
    optionen.record.SetNamesInCapitals(1);
    GFRohdaten_klasse exam;
    Untersuchung(exam);
    std::string inhalt = Erstellt("msg_eleven", exam, Anfrage());
    EXPECT_NE(inhalt.find("/NAME:M\xDCLLER\r\n"), std::string::npos);
    EXPECT_NE(inhalt.find("\r\n/INDICES: N: "), std::string::npos) << inhalt;
    EXPECT_NE(inhalt.find("\r\n/RELIABILITY: MALFIX "), std::string::npos) << inhalt;

    // The fields and point results are changed in format 2; format 1 is set again before the file
    // is written.
    exam.FormatSetzen(2);
    exam.Parameter()->strategy.strategyKind = 2;
    // Points 0 to 2 get 103 and points 3 to 8 get 101.
    for (int16_t i = 0; i < 9; ++i)
        exam.PunktErgebnis(i)->value1 = static_cast<int16_t>(i < 3 ? 103 : 101);
    exam.FormatSetzen(1);
    inhalt = Erstellt("msg_defects", exam, Anfrage());
    // With strategy kind 2 the defects line takes the place of the indices line.
    EXPECT_NE(inhalt.find("\r\n/DEFECTS: "), std::string::npos) << inhalt;
    EXPECT_EQ(inhalt.find("/INDICES"), std::string::npos);
}
