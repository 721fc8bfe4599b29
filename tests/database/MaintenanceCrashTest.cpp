// Compressing, repairing and deleting double exams, killed (kill -9) at each of their write
// steps in turn: the next open finishes or rolls back what the stop left, every entry shows its
// own exam record, and every exam that was listed before is still listed under its patient.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "formats/WriteSteps.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/database/KillAtStep.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// True when the child was killed; false when the work ran to its end.
bool Unterbrechen(const std::string& phf, int schritt,
                  const std::function<void(VelmorinDatenbank_klasse&)>& arbeit)
{
    return BeiSchrittGetoetet(schritt, [&] {
        VelmorinDatenbank_klasse::HinweisMindestMs = 0;
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(phf) != 1)
            return 2;
        arbeit(db);
        return 0;
    });
}

// The database of six exams, "Dorn" twice as a double exam, two entries unlisted ("Fuchs"
// and "Gans"): their records are the reserve.
std::string Anlegen(const std::string& ordner)
{
    const std::string basis = ordner + "/praxis";
    PaarMitExams(basis, {{"Adam, A", 0},
                         {"Berg, B", 1},
                         {"Chen, C", 2},
                         {"Dorn, D", 3},
                         {"Fuchs, F", 4},
                         {"Gans, G", 5},
                         {"Dorn, D", 3}});
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
    Table_class weg;
    const std::vector<std::string> namen = Namen(db);
    for (int i = 0; i < static_cast<int>(namen.size()); ++i)
        if (namen[static_cast<std::size_t>(i)] == "Fuchs, F" ||
            namen[static_cast<std::size_t>(i)] == "Gans, G")
            Auswaehlen(weg, {i});
    EXPECT_EQ(db.PhdDatei.RecordLoeschen(weg), 0);
    db.PhdDatei.Schliessen();
    db.PhfDatei.Schliessen();
    return basis + ".phf";
}

// Opens the database as the program does and checks it; the listed patients.
std::multiset<std::string> Pruefen(const std::string& phf)
{
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(phf), 1);
    const int pruefung = db.PhdDatei.AnzahlPruefen();
    EXPECT_TRUE(pruefung == 0 || pruefung == -3) << pruefung;
    const int e = db.PhdDatei.EintragAnzahl();
    for (int i = 0; i < e; ++i)
        EXPECT_EQ(db.PhfDatei.RecordLesen(i), 0) << "entry " << i;
    const std::vector<std::string> namen = Namen(db);
    db.KomprimierenBeimSchliessen = 0;
    db.PhdDatei.Schliessen();
    db.PhfDatei.Schliessen();
    const std::string basis = phf.substr(0, phf.size() - 4);
    EXPECT_FALSE(Vorhanden(basis + ".commit"));
    EXPECT_FALSE(Vorhanden(phf + ".new"));
    EXPECT_FALSE(Vorhanden(basis + ".phd.new"));
    EXPECT_FALSE(Vorhanden(basis + ".phd-journal"));
    return std::multiset<std::string>(namen.begin(), namen.end());
}

// Kills the work at every write step in turn until it runs to its end; each time the listed
// patients must be one of the allowed sets.
void AnJedemSchritt(const std::string& name, const std::function<void(VelmorinDatenbank_klasse&)>& arbeit,
                    const std::vector<std::multiset<std::string>>& erlaubt)
{
    for (int schritt = 1; schritt < 40; ++schritt) {
        SCOPED_TRACE(name + " stopped at write step " + std::to_string(schritt));
        const std::string phf = Anlegen(testenv::FreshDir(name + std::to_string(schritt)));
        const bool getoetet = Unterbrechen(phf, schritt, arbeit);
        const std::multiset<std::string> gelistet = Pruefen(phf);
        EXPECT_NE(std::find(erlaubt.begin(), erlaubt.end(), gelistet), erlaubt.end());
        if (!getoetet) {
            EXPECT_EQ(gelistet, erlaubt.back());
            EXPECT_GT(schritt, 2);
            return;
        }
    }
    ADD_FAILURE() << "the work did not end";
}

const std::multiset<std::string> kVorher = {"Adam, A", "Berg, B", "Chen, C", "Dorn, D", "Dorn, D"};

}  // namespace

TEST(MaintenanceCrash, Compress)
{
    AnJedemSchritt("komprimieren", [](VelmorinDatenbank_klasse& db) { db.Komprimieren(0, 0); }, {kVorher});
}

TEST(MaintenanceCrash, Repair)
{
    std::multiset<std::string> alle = kVorher;
    alle.insert({"Fuchs, F", "Gans, G"});
    AnJedemSchritt("reparieren", [](VelmorinDatenbank_klasse& db) { db.Reparieren(0); }, {kVorher, alle});
}

TEST(MaintenanceCrash, DoubleExams)
{
    std::multiset<std::string> ohne = kVorher;
    ohne.erase(ohne.find("Dorn, D"));
    AnJedemSchritt("doppelt", [](VelmorinDatenbank_klasse& db) { db.DublettenLoeschen(0); }, {kVorher, ohne});
}

// A deletion killed at each of its write steps in turn, and once after it was stored: another
// program's Repair lists the exam again only where the deletion was undone as a whole.
TEST(MaintenanceCrash, ADeletedExamNeverComesBackByRepair)
{
    std::multiset<std::string> alle = kVorher;
    alle.insert({"Fuchs, F", "Gans, G"});  // unlisted, not deleted: listed again
    std::multiset<std::string> ohne = alle;
    ohne.erase(ohne.find("Berg, B"));
    for (int schritt = 1; schritt < 40; ++schritt) {
        SCOPED_TRACE("deletion stopped at write step " + std::to_string(schritt));
        const std::string ordner = testenv::FreshDir("loeschen" + std::to_string(schritt));
        const std::string phf = Anlegen(ordner);
        const std::string gespeichert = ordner + "/gespeichert";
        ASSERT_TRUE(Unterbrechen(phf, schritt, [&](VelmorinDatenbank_klasse& db) {
            const std::vector<std::string> namen = Namen(db);
            Table_class weg;
            Auswaehlen(weg,
                       {static_cast<int>(std::find(namen.begin(), namen.end(), "Berg, B") - namen.begin())});
            if (db.RecordsLoeschen(&weg, 0, 0, 0, 0) == 1)
                std::ofstream{gespeichert};
            ::kill(::getpid(), SIGKILL);  // before the close and its compress
        }));
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(phf), 1);
        EXPECT_EQ(db.Reparieren(0), 0);
        const std::vector<std::string> namen = Namen(db);
        db.Schliessen();
        const std::multiset<std::string> gelistet(namen.begin(), namen.end());
        if (Vorhanden(gespeichert)) {
            EXPECT_EQ(gelistet, ohne);
            EXPECT_GT(schritt, 2);
            return;
        }
        EXPECT_TRUE(gelistet == alle || gelistet == ohne);
    }
    ADD_FAILURE() << "the deletion did not end";
}
