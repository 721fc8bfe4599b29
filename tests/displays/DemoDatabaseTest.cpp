// The demo database of the build shows every analysis of every one of its exams: each exam in
// each choice of the single display draws no picture with a notice such as "Data not
// calculated" in place of its data.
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

struct DemoDatabase : DisplayEnvironment {};

TEST_F(DemoDatabase, EveryExamShowsEveryAnalysis)
{
    const std::string ordner = testenv::FreshDir("demo");
    fs::copy_file(VELMORIN_DEMO_DATABASE, ordner + "/Demo.phf");
    fs::copy_file(fs::path(VELMORIN_DEMO_DATABASE).replace_extension(".phd"), ordner + "/Demo.phd");
    const int nurLesen = Laufmodi::Programm().NurLesen;
    Laufmodi::Programm().NurLesen = 1;
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(ordner + "/Demo.phf"), 1);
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
    db.Schliessen();
    Laufmodi::Programm().NurLesen = nurLesen;
}

}  // namespace
