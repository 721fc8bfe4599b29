// Saving a new database under a name of the user's, killed (kill -9) at each of its write steps
// in turn: afterwards the generated pair or the saved pair (or both) opens with every exam
// under its own patient, and no half pair is left under the new name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/System.h"
#include "formats/WriteSteps.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/database/KillAtStep.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// True when the stop came from the kill; false when the child ran to its end.
bool Unterbrechen(const std::string& noname, const std::string& ziel, int schritt)
{
    return BeiSchrittGetoetet(schritt, [&] {
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(noname) != 1)
            return 2;
        db.NeueDatenbank = 1;
        String_class pfad = ziel;
        return db.Speichern(pfad, 0) == 1 ? 0 : 1;
    });
}

std::vector<std::string> Gespeichert(const std::string& phf)
{
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(phf), 1) << phf;
    std::vector<std::string> namen = Namen(db);
    std::sort(namen.begin(), namen.end());
    db.Schliessen();
    return namen;
}

}  // namespace

TEST(SaveCrash, EveryStepLeavesAPairThatOpensWithItsExams)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::vector<std::string> erwartet = {"Alt, Anna", "Berg, Bert", "Cohn, Carl"};
    const std::string dokumente = System_klasse::DokumenteVerzeichnis();
    for (int schritt = 1; schritt < 20; ++schritt) {
        SCOPED_TRACE("stopped at write step " + std::to_string(schritt));
        for (const auto& e : fs::directory_iterator(dokumente))
            fs::remove(e.path());
        std::string noname;
        {
            VelmorinDatenbank_klasse neu;
            ASSERT_EQ(neu.Neu(), 1);
            ExamTabelle exams;
            for (const std::string& name : erwartet)
                exams.Dazu(Exam(name, 4));
            ASSERT_EQ(neu.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 3);
            noname = neu.Datenbankpfad;
            // Left as a crashed session leaves it: the pair stays.
            neu.PhdDatei.Schliessen();
            neu.PhfDatei.Schliessen();
        }
        testenv::Dialogs().ClearShown();
        const std::string ordner = testenv::FreshDir("rettung" + std::to_string(schritt));
        const std::string ziel = ordner + "/Clinic.phf";
        const bool getoetet = Unterbrechen(noname, ziel, schritt);

        const bool altDa = Vorhanden(noname);
        const bool neuDa = Vorhanden(ziel);
        EXPECT_TRUE(altDa || neuDa);
        if (altDa)
            EXPECT_EQ(Gespeichert(noname), erwartet);
        if (neuDa) {
            EXPECT_TRUE(Vorhanden(ordner + "/Clinic.phd"));
            EXPECT_EQ(Gespeichert(ziel), erwartet);
        }
        if (!getoetet) {
            EXPECT_FALSE(altDa);
            EXPECT_TRUE(neuDa);
            EXPECT_GT(schritt, 3);
            break;
        }
    }
}

// Exams filed into a database whose program is killed at each write step in turn: the next open
// (as the program opens) finds the insert whole or undone, every exam record listed, and no
// working file left beside the pair.
TEST(SaveCrash, AnInsertStoppedAtAnyStepIsWholeOrUndone)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::vector<std::string> vorher = {"Alt, Anna", "Berg, Bert"};
    const std::vector<std::string> nachher = {"Alt, Anna", "Berg, Bert", "Cohn, Carl", "Dorn, Dora"};
    for (int schritt = 1; schritt < 30; ++schritt) {
        SCOPED_TRACE("stopped at write step " + std::to_string(schritt));
        const std::string ordner = testenv::FreshDir("einfuegen" + std::to_string(schritt));
        const std::string phf = ordner + "/Clinic.phf";
        {
            VelmorinDatenbank_klasse neu;
            ASSERT_EQ(neu.Neu(), 1);
            ExamTabelle exams;
            for (const std::string& name : vorher)
                exams.Dazu(Exam(name, 4));
            ASSERT_EQ(neu.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 2);
            String_class pfad = phf;
            ASSERT_EQ(neu.Speichern(pfad, 0), 1);
            neu.Schliessen();
        }
        const bool getoetet = BeiSchrittGetoetet(schritt, [&] {
            VelmorinDatenbank_klasse db;
            if (db.Oeffnen(phf) != 1)
                return 2;
            ExamTabelle exams;
            exams.Dazu(Exam("Cohn, Carl", 4));
            exams.Dazu(Exam("Dorn, Dora", 4));
            return db.RohdatenEinfuegen(&exams.tabelle, 0, 0, 0) == 2 ? 0 : 1;
        });

        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(phf), 1);
        std::vector<std::string> namen = Namen(db);
        std::sort(namen.begin(), namen.end());
        EXPECT_TRUE(namen == vorher || namen == nachher) << ::testing::PrintToString(namen);
        // Records beyond the listed ones are the reserve an undone batch announced (where what
        // its writer delivers late would land, formats/PairJournal.h): no entry numbers them.
        EXPECT_GE(db.PhfDatei.RecordAnzahl(), db.EintragAnzahl());
        for (int i = 0; i < db.EintragAnzahl(); ++i)
            EXPECT_LT(db.PhdDatei.NummerLesen(i), db.EintragAnzahl()) << "entry " << i;
        db.Schliessen();
        std::vector<std::string> dateien;
        for (const auto& e : fs::directory_iterator(ordner))
            dateien.push_back(e.path().filename().string());
        std::sort(dateien.begin(), dateien.end());
        EXPECT_EQ(dateien, (std::vector<std::string>{"Clinic.phd", "Clinic.phf"}));
        if (!getoetet)
            break;
    }
}
