// The exam database changed in place under its rollback journal (formats/PairJournal.h): a stop at
// any write step, on a local disk and on a share that refuses renames and removals of files held
// open (smbnetfs), leaves a pair that the next open makes whole with every exam that was filed; a
// second, read-only open of the database never stops a batch; a journal cut short changes nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "formats/WriteSteps.h"
#include "platform/FileSystemKinds.h"
#include "tests/formats/PhdFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

using phdtest::Datenbank;

namespace {

struct Boden {
    const char* name;
    platform::FileSystemProfile antworten;
};
// The share: no hard links or rename flags, renames and removals of files held open refused.
const Boden kBoeden[] = {{"local disk", {}},
                         {"share refusing changes of open files", {0, EPERM, EINVAL, 0, EBUSY}}};

int gZiel = 0;
int gZaehler = 0;

void BeiSchrittToeten(const char* /*schritt*/)
{
    if (++gZaehler == gZiel)
        ::kill(::getpid(), SIGKILL);
}

// The database's own exams 0, 3 and 6 again under other names (from `erster` on), filed in one
// batch.
int DreiEinfuegen(Datenbank& db, char erster = 'A')
{
    Table_class auswahl;
    void* wert = reinterpret_cast<void*>(-1);
    for (int i : {0, 3, 6})
        auswahl.Add(i, wert);
    Table_class bloecke;
    if (db.phf.RohdatenLesen(auswahl, &bloecke, nullptr) != 0)
        return -1;
    // The blocks read stay ours, stored or not.
    std::vector<void*> eigene;
    Table_class::Pos pos = bloecke.GetStartPosition();
    while (pos) {
        int32_t k = 0;
        void* block = nullptr;
        bloecke.GetNextAssoc(pos, k, block);
        static_cast<uint8_t*>(block)[rohblock::kPatientName] = static_cast<uint8_t>(erster + k);
        eigene.push_back(block);
    }
    const int ergebnis = db.phf.RohdatenEinfuegen(bloecke, 1, 1, 0);
    for (void* block : eigene)
        GFRohdaten_klasse::SpeicherVerwalter().Free(block);
    return ergebnis >= 0 && db.phf.SchreibFehler() == 0 ? 0 : -1;
}

std::string FrischeDatenbank(const std::string& name)
{
    const std::string ordner = testenv::FreshDir(name);
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    return ordner;
}

std::vector<std::string> Namen(const std::string& ordner)
{
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(ordner))
        namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

}  // namespace

// In a child process with the file system's answers, a second program's view of the database
// open read-only all along (its files held open), the batch of three exams and then a rewrite of
// the directory (a sort) are stopped at every write step in turn. After each stop the next open
// finds the pair whole: every entry numbers its own record, the three exams all there or none,
// all there once the batch was reported filed, and nothing beside the pair.
TEST(PairJournal, AStopAtEveryStepLeavesThePairWholeWithEveryFiledExam)
{
    for (const Boden& boden : kBoeden) {
        SCOPED_TRACE(boden.name);
        int schritt = 1;
        for (; schritt < 100; ++schritt) {
            SCOPED_TRACE("stopped at write step " + std::to_string(schritt));
            const std::string ordner = FrischeDatenbank("journal-stop-" + std::to_string(schritt));
            const std::string gemeldet = ordner + "/../filed-" + std::to_string(schritt);
            std::filesystem::remove(gemeldet);
            const pid_t kind = ::fork();
            if (kind == 0) {
                platform::SimulateFileSystem(boden.antworten);
                Datenbank betrachter(ordner);
                betrachter.phf.NurLesenSetzen(1);
                betrachter.phd.NurLesenSetzen(1);
                gZiel = schritt;
                formats::SchreibSchrittHakenSetzen(&BeiSchrittToeten);
                Datenbank db(ordner);
                if (betrachter.Oeffnen() != 0 || db.Oeffnen() != 0 || DreiEinfuegen(db) != 0)
                    ::_exit(1);
                std::ofstream(gemeldet) << "filed";
                ::_exit(db.phd.DirectorySortieren(2, 0) == 0 ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(kind, &status, 0), kind);
            const bool getoetet = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            EXPECT_TRUE(getoetet || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

            Datenbank db(ordner);
            ASSERT_EQ(db.Oeffnen(0), 0);
            EXPECT_TRUE(phdtest::Konsistent(db));
            EXPECT_EQ(db.phf.RecordAnzahl(), db.phd.EintragAnzahl());
            const int eintraege = db.phd.EintragAnzahl();
            if (std::filesystem::exists(gemeldet))
                EXPECT_EQ(eintraege, 10);
            else
                EXPECT_TRUE(eintraege == 7 || eintraege == 10) << eintraege;
            EXPECT_EQ(Namen(ordner), (std::vector<std::string>{"db.phd", "db.phf"}));
            if (!getoetet)
                break;
        }
        EXPECT_GE(schritt, 4) << "write steps of the batch and the sort";
    }
}

// A second program's read-only open of the database during the batches (a computer that views
// it; on a share it holds the files open, so no rename or removal of them can succeed) stops
// none of them, on either file system, and sees the exams once it reads the files anew.
TEST(PairJournal, ASecondReadOnlyOpenDoesNotStopTheBatches)
{
    for (const Boden& boden : kBoeden) {
        SCOPED_TRACE(boden.name);
        const std::string ordner = FrischeDatenbank("journal-betrachter");
        platform::SimulateFileSystem(boden.antworten);
        Datenbank betrachter(ordner);
        betrachter.phf.NurLesenSetzen(1);
        betrachter.phd.NurLesenSetzen(1);
        ASSERT_EQ(betrachter.Oeffnen(), 0);
        Datenbank db(ordner);
        ASSERT_EQ(db.Oeffnen(), 0);
        for (int runde = 0; runde < 3; ++runde)
            EXPECT_EQ(DreiEinfuegen(db, static_cast<char>('A' + 10 * runde)), 0) << "batch " << runde;
        EXPECT_EQ(db.phd.DirectorySortieren(2, 0), 0);
        EXPECT_EQ(betrachter.phd.EintragAnzahl(), 16);
        EXPECT_EQ(betrachter.phf.RecordAnzahl(), 16);
        platform::SimulateFileSystem({});
        EXPECT_EQ(Namen(ordner), (std::vector<std::string>{"db.phd", "db.phf"}));
    }
}

// A journal cut short anywhere (a stop while it was written) was never followed by a change: the
// open removes it and the pair stays as it is; the whole journal puts the old bytes back.
TEST(PairJournal, ACutJournalChangesNothingAndAWholeOnePutsTheOldPairBack)
{
    const std::string ordner = testenv::FreshDir("journal-schnitt");
    const paarjournal::Paar paar{ordner + "/db.phf", ordner + "/db.phd"};
    const auto schreiben = [](const std::string& pfad, const std::string& inhalt) {
        std::ofstream(pfad, std::ios::binary | std::ios::trunc) << inhalt;
    };
    const auto lesen = [](const std::string& pfad) {
        std::ifstream datei(pfad, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(datei), {});
    };
    schreiben(paar.phf, "old exams");
    schreiben(paar.phd, "old directory");
    ASSERT_TRUE(paarjournal::Schreiben(paar, 9, 13, {{0, 4, "exams"}, {1, 0, "old directory"}}));
    const std::string ganz = lesen(paarjournal::Name(paar));
    EXPECT_FALSE(paarjournal::Schreiben(paar, 9, 13, {})) << "a whole journal is never written over";
    schreiben(paar.phf, "old EXAMS and a new record");
    schreiben(paar.phd, "new");

    for (const std::size_t laenge : {std::size_t{0}, std::size_t{3}, ganz.size() / 2, ganz.size() - 1}) {
        SCOPED_TRACE("journal cut at " + std::to_string(laenge));
        schreiben(paarjournal::Name(paar), ganz.substr(0, laenge));
        EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Unfertig);
        EXPECT_EQ(paarjournal::Zurueckspielen(paar), 0);
        EXPECT_FALSE(std::filesystem::exists(paarjournal::Name(paar)));
        EXPECT_EQ(lesen(paar.phd), "new");
    }
    std::string verdorben = ganz;
    verdorben[verdorben.size() / 2] ^= 1;
    schreiben(paarjournal::Name(paar), verdorben);
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Unfertig)
        << "a byte changed fails the checksum";

    // Written by a change of this process that still runs: an open leaves it alone and waits,
    // the change's own undo plays it back.
    ASSERT_TRUE(paarjournal::Schreiben(paar, 9, 13, {{0, 4, "exams"}, {1, 0, "old directory"}}))
        << "a cut journal is written over";
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Eigener);
    EXPECT_EQ(paarjournal::Zurueckspielen(paar), 0);
    EXPECT_FALSE(paarjournal::Abwarten(paar, 100));
    EXPECT_EQ(paarjournal::Zurueckspielen(paar, true), 1);
    EXPECT_EQ(lesen(paar.phf), "old exams");
    EXPECT_EQ(lesen(paar.phd), "old directory");
    EXPECT_FALSE(std::filesystem::exists(paarjournal::Name(paar)));
    EXPECT_TRUE(paarjournal::Abwarten(paar, 0));

    // Left whole by a change of this process that ended without its undo (a share that went
    // away meanwhile): any writable open plays it back.
    schreiben(paarjournal::Name(paar), ganz);
    schreiben(paar.phf, "old EXAMS and a new record");
    schreiben(paar.phd, "new");
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Verwaist);
    EXPECT_EQ(paarjournal::Zurueckspielen(paar), 1);
    EXPECT_EQ(lesen(paar.phf), "old exams");
    EXPECT_EQ(lesen(paar.phd), "old directory");
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Keiner);
}
