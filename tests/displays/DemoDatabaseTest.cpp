// The demo database of the build shows every analysis of every one of its exams: each exam in
// each choice of the single display draws no picture with a notice such as "Data not
// calculated" in place of its data.
//
// The goldens of a demo exam in both languages (900 x 640, the glaucoma patient's right eye at
// her last visit) were checked by eye: "demo-en-50005"/"demo-de-50005" the grey scale with the
// upper arcuate defect dark above the horizontal meridian, the cumulative curve falling below
// its band at its right end, the indices (MD -6.8 dB, PSD 9.2 dB); "demo-en-50028"/
// "demo-de-50028" the six pictures with their captions whole and apart, the exam data (24-2,
// the strategy, size III, 10 cd/m², reliability figures) in the bundle's language with its
// umlauts ("Schwelle (Strategie 17)" in German), no notice in place of data, no replacement
// character. The 50028 pair made again when the data block's colons and values stood in columns
// whatever a label's length: colons and values one below the other in both languages, the
// German block drawn smaller so that its widened columns fit, every line whole.
// The four made again (compared old against new, differences only there): "[dB]" half a text
// height clear of the curve's "0", the indices panel captioned "Indices" / "Indizes" where it
// read the curve's name. The 50028 pair made again (old against new: only a 9 x 23 spot
// differs) when the blind-spot triangle stopped covering the absolute-defect cross at the blind
// spot: the cross whole, the white triangle just below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "displays/single/SingleWindow.h"
#include "tests/displays/DisplayHost.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "visualfield/RawExam.h"

namespace fs = std::filesystem;

namespace {

using namespace anzeigetest;

// The notices a picture draws in place of its data (no data, not calculated, incomplete ...).
bool IstHinweis(int id)
{
    return id >= 33005 && id <= 33016 && id != 33014;  // 33014 labels a remark, not a notice
}

// A copy of the build's demo database, open in the viewing-only mode (nothing written to it).
struct DemoDatabase : DisplayEnvironment {
    void SetUp() override
    {
        DisplayEnvironment::SetUp();
        const std::string ordner = testenv::FreshDir("demo");
        fs::copy_file(VELMORIN_DEMO_DATABASE, ordner + "/Demo.phf");
        fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"), ordner + "/Demo.phd");
        nurLesen = Laufmodi::Programm().NurLesen;
        Laufmodi::Programm().NurLesen = 1;
        ASSERT_EQ(db.Oeffnen(ordner + "/Demo.phf"), 1);
    }
    void TearDown() override
    {
        db.Schliessen();
        Laufmodi::Programm().NurLesen = nurLesen;
        ProgrammSprache = 9;
        DisplayEnvironment::TearDown();
    }
    VelmorinDatenbank_klasse db;
    int nurLesen = 0;
};

TEST_F(DemoDatabase, EveryExamShowsEveryAnalysis)
{
    // The region analysis warns that the test's program folder names no region file.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const int anzahl = db.EintragAnzahl();
    EXPECT_GE(anzahl, 30);

    std::set<std::string> programme;
    int hinweis = 0;
    SetTextLookupObserver([&hinweis](int id) {
        if (IstHinweis(id))
            hinweis = id;
    });
    const int auswahlen[] = {50000, 50001, 50004, 50005, 50007, 50020, 50028, 50030, 50031, 50032};
    for (int i = 0; i < anzahl; ++i) {
        GFRohdaten_klasse exam;
        ASSERT_EQ(db.RohdatenNachIndexLesen(i, exam), 1) << i;
        exam.FormatSetzen(2);
        GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
        const std::string wer = exam.PatientDaten()->patientName + " " + u.program.Text + " eye " +
                                std::to_string(u.eye) + " " + u.examDate.AlsTextMitJahrhundert(0);
        programme.insert(u.program.Text);
        EXPECT_EQ(exam.Parameter()->stimulusSize, 3) << wer;
        EXPECT_GT(exam.Parameter()->backgroundLuminance, 0.0f) << wer;
        exam.FormatSetzen(1);
        EinzelFenster_klasse fenster;
        Anzeigen(fenster, {exam.Kopf()});
        for (int auswahl : auswahlen) {
            hinweis = 0;
            fenster.AusgabeObjekteListeAktualisieren(auswahl);
            fenster.grab();
            EXPECT_EQ(hinweis, 0) << wer << ", choice " << auswahl;
        }
    }
    SetTextLookupObserver(nullptr);
    // The SITA Standard 24-2 carries its strategy mark.
    EXPECT_EQ(programme, (std::set<std::string>{"SS-24-2", "30-2", "G1", "32"}));
}

TEST_F(DemoDatabase, ADemoExamInBothLanguages)
{
    for (const auto& [sprache, kennung] : {std::pair<const char*, int>{"en", 0x409}, {"de", 0x407}}) {
        ASSERT_EQ(manager_.LoadLanguageLibrary(static_cast<uint16_t>(kennung), "", 0), 1);
        ProgrammSprache = kennung == 0x407 ? 1031 : 9;
        // The glaucoma patient's right eye at her last visit, read in the language: reading
        // names the strategy in the language's words, as the program does when it opens the
        // database.
        GFRohdaten_klasse gewaehlt;
        bool gefunden = false;
        for (int i = 0; i < db.EintragAnzahl() && !gefunden; ++i) {
            GFRohdaten_klasse exam;
            ASSERT_EQ(db.RohdatenNachIndexLesen(i, exam), 1);
            exam.FormatSetzen(2);
            const GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
            if (exam.PatientDaten()->patientName == "Andersen, Maja" && u.eye == 2 &&
                (u.examDate.Gepackt >> 16) == 2024) {
                exam.FormatSetzen(1);
                gewaehlt = exam;
                gefunden = true;
            }
        }
        ASSERT_TRUE(gefunden);
        EinzelFenster_klasse fenster;
        Anzeigen(fenster, {gewaehlt.Kopf()});
        fenster.resize(900, 640);
        for (int auswahl : {50005, 50028}) {
            fenster.AusgabeObjekteListeAktualisieren(auswahl);
            CheckGolden(std::string("demo-") + sprache + "-" + std::to_string(auswahl),
                        fenster.grab().toImage());
        }
    }
}

}  // namespace
