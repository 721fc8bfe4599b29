// The defects line of a screening exam (program kind 2) in both result files of a practice link:
// the GDT result record and the message file, with "Additional lines" on.
#include <gtest/gtest.h>

#include <string>

#include "formats/GdtFile.h"
#include "formats/MessageFile.h"
#include "tests/formats/ExchangeFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

using namespace austauschtest;

namespace {

// Installs the label texts for as long as the object lives and puts an empty set in their place
// when it goes, so the labels do not reach later tests. It must exist before a result file is
// written.
struct Texte {
    Texte()
    {
        SetLanguageTexts({{540, "Eye"},
                          {543, "L"},
                          {544, "R"},
                          {545, "Left"},
                          {546, "Right"},
                          {547, "Both"},
                          {32940, "Seen"},
                          {32941, "Relative defect"},
                          {32942, "Other code"},
                          {32943, "Not seen"},
                          {32944, "Measured"},
                          {32945, "Absolute defect"},
                          {32946, "Total"}});
    }
    ~Texte() { SetLanguageTexts({}); }
};

// A right-eye Octopus 900 screening exam (strategy kind 2, variant 7) with a program name of 31
// characters and nine points: the first `gemessen` measured, points 4 and 5 not seen (101), the
// others seen (103). The program has no normal values.
void Screening(GFRohdaten_klasse& exam, int gemessen)
{
    Untersuchung(exam);
    exam.FormatSetzen(2);
    GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
    u.instrumentType = 20;
    u.program.Code = 7;
    u.program.Text = "Screening 30 degrees, two zones";
    // A failed assertion here leaves only this function, and the caller goes on with a half-filled
    // exam.
    ASSERT_EQ(u.program.Text.size(), 31u);
    exam.Parameter()->strategy.strategyKind = 2;
    exam.Parameter()->strategy.strategyVariant = 7;
    exam.Parameter()->stimulusSize = 3;
    exam.Parameter()->stimulusColour = 0;
    // The measured test comes first, so it wins over "not seen". With `gemessen` 3, points 0 to 2
    // get 20, 21 and 22, points 4 and 5 get 101, and points 3, 6, 7 and 8 get 103. A value above 4
    // would overwrite the points that are not seen.
    for (int16_t i = 0; i < 9; ++i) {
        int16_t wert = 103;
        if (i < gemessen)
            wert = static_cast<int16_t>(20 + i);
        else if (i == 4 || i == 5)
            wert = 101;
        *exam.PunktErgebnis(i) = {wert, 105, 105, 30.0f};
    }
    exam.FormatSetzen(1);
}

std::string MeldungsDatei(GFRohdaten_klasse& exam, const char* name)
{
    const std::string pfad = testenv::FreshDir(name) + "/SORN0001.mes";
    MSG_File_klasse datei;
    datei.NameSetzen(pfad);
    EXPECT_EQ(datei.Neu(), 0);
    const PatientenAnfrage anfrage = Anfrage();
    EXPECT_EQ(datei.Erstellen(exam, &anfrage, "/data/praxis/00000123"), 0);
    datei.Schliessen();
    return Inhalt(pfad);
}

std::string GdtDatei(GFRohdaten_klasse& exam, const char* name)
{
    const std::string pfad = testenv::FreshDir(name) + "/out.gdt";
    GDT_File_klasse gdt;
    gdt.NameSetzen(pfad);
    EXPECT_EQ(gdt.ZumSchreibenOeffnen(1252), 0);
    EXPECT_EQ(gdt.Schreiben(exam, Anfrage()), 0);
    gdt.Schliessen();
    return Inhalt(pfad);
}

}  // namespace

TEST(DefectsLine, AScreeningExamWithCodedPointsReportsItsDefectsInBothResultFiles)
{
    Texte texte;
    Optionen optionen;
    optionen.record.SetAdditionalLinesOn(1);
    struct Fall {
        int gemessen;
        const char* zeile;
    };
    // The parts must add up to the nine points: 7 + 2, and 4 + 2 + 3. A category without points is
    // left out, as "Measured" is in the first case.
    const Fall faelle[] = {
        {0, "Seen: 7 / Not seen: 2 / Total: 9"},
        {3, "Seen: 4 / Not seen: 2 / Measured: 3 / Total: 9"},
    };
    for (const Fall& f : faelle) {
        GFRohdaten_klasse exam;
        Screening(exam, f.gemessen);
        const std::string meldung = MeldungsDatei(exam, "defects_msg");
        // The line breaks on both sides make the search match the whole line, so an additional
        // category or a wrong total fails.
        EXPECT_NE(meldung.find("\r\n/Defects: " + std::string(f.zeile) + "\r\n"), std::string::npos)
            << meldung;
        EXPECT_EQ(meldung.find("/Indices"), std::string::npos) << meldung;
        EXPECT_NE(meldung.find("\r\n/Reliability: MALFIX "), std::string::npos) << meldung;
        const std::string gdt = GdtDatei(exam, "defects_gdt");
        // A GDT line starts with a three-digit length before the field identifier 6227. The search
        // therefore begins at the identifier and is anchored only by the line end.
        EXPECT_NE(gdt.find("6227DEFECTS: " + std::string(f.zeile) + "\r\n"), std::string::npos) << gdt;
        EXPECT_EQ(gdt.find("INDICES"), std::string::npos) << gdt;
        EXPECT_NE(gdt.find("6227RELIABILITY: MALFIX "), std::string::npos) << gdt;
    }
}
