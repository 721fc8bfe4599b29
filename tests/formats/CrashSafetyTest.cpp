// A database that is being changed by a process that is killed (kill -9) must open afterwards
// with every entry numbering an exam record the exam file holds and showing that record's
// patient. The writer runs in a child process that is killed at each write step in turn, and
// once more at random moments inside the writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "tests/formats/PhdFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

using phdtest::Datenbank;

namespace {

int gZiel = 0;
int gZaehler = 0;

void BeiSchrittToeten(const char* /*schritt*/)
{
    if (++gZaehler == gZiel)
        ::kill(::getpid(), SIGKILL);
}

enum class Ende { Getoetet, Fertig, Fehler };

// Waits for the child, at most 30 s; a child still running then is killed and counts as a fault.
Ende Abwarten(pid_t kind)
{
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
        if (::waitpid(kind, &status, WNOHANG) == kind) {
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                return Ende::Getoetet;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ende::Fertig : Ende::Fehler;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(kind, SIGKILL);
    ::waitpid(kind, &status, 0);
    return Ende::Fehler;
}

// Runs the work on the database in `ordner` in a child process that is killed at write step
// `schritt` (0: never).
Ende Unterbrechen(const std::string& ordner, int schritt, const std::function<int(Datenbank&)>& arbeit)
{
    const pid_t kind = ::fork();
    if (kind == 0) {
        gZiel = schritt;
        gZaehler = 0;
        formats::SchreibSchrittHakenSetzen(&BeiSchrittToeten);
        Datenbank db(ordner);
        const bool geoeffnet = db.Oeffnen(0) == 0;
        const int ergebnis = geoeffnet ? arbeit(db) : -100;
        ::_exit(ergebnis >= 0 ? 0 : 1);
    }
    return Abwarten(kind);
}

std::string FrischeDatenbank(const std::string& name)
{
    const std::string ordner = testenv::FreshDir(name);
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    return ordner;
}

// Kills the work at every write step in turn until it runs to its end, and checks the database
// after each stop (and with `nachher`, when given). Returns the number of steps at which it was
// stopped.
int AnJedemSchritt(const std::string& name, const std::function<int(Datenbank&)>& arbeit,
                   const std::function<void(Datenbank&, const std::string&)>& nachher = nullptr)
{
    for (int schritt = 1; schritt < 100; ++schritt) {
        SCOPED_TRACE("stopped at write step " + std::to_string(schritt));
        const std::string ordner = FrischeDatenbank(name + "-" + std::to_string(schritt));
        const Ende ende = Unterbrechen(ordner, schritt, arbeit);
        EXPECT_NE(ende, Ende::Fehler);
        Datenbank db(ordner);
        EXPECT_EQ(db.Oeffnen(0), 0);
        EXPECT_TRUE(phdtest::Konsistent(db));
        if (nachher)
            nachher(db, ordner);
        if (ende != Ende::Getoetet)
            return schritt - 1;
    }
    ADD_FAILURE() << "the work did not end";
    return 0;
}

int SortiertEinfuegen(Datenbank& db)
{
    for (const char* name : {"Adam", "Nagel", "Zyx"}) {
        if (db.phf.RecordDirektLesen(1) != 0)
            return -1;
        db.phf.Record().Name = name;
        if (db.phf.AnhaengenMitEintrag(1) < 0)
            return -1;
    }
    return db.phd.HeaderAnzahlAktualisieren();
}

}  // namespace

TEST(CrashSafety, SortedInsert)
{
    EXPECT_GE(AnJedemSchritt("stop-einfuegen", SortiertEinfuegen), 6);
}

TEST(CrashSafety, InsertOfRawExams)
{
    EXPECT_GE(AnJedemSchritt(
                  "stop-roh",
                  [](Datenbank& db) {
                      Table_class auswahl;
                      void* wert = reinterpret_cast<void*>(-1);
                      for (int i : {0, 3, 6})
                          auswahl.Add(i, wert);
                      Table_class bloecke;
                      if (db.phf.RohdatenLesen(auswahl, &bloecke, nullptr) != 0)
                          return -1;
                      // The directory's own exams again, but under other names.
                      Table_class::Pos pos = bloecke.GetStartPosition();
                      while (pos) {
                          int32_t k = 0;
                          void* block = nullptr;
                          bloecke.GetNextAssoc(pos, k, block);
                          auto* bytes = static_cast<uint8_t*>(block);
                          bytes[rohblock::kPatientName] = static_cast<uint8_t>('A' + k);
                      }
                      return db.phf.RohdatenEinfuegen(bloecke, 1, 1, 0) >= 0 ? 0 : -1;
                  },
                  // The insert is whole or undone: every exam record listed (the
                  // fixture has no unlisted one) and nothing but the pair left.
                  [](Datenbank& db, const std::string& ordner) {
                      EXPECT_EQ(db.phf.RecordAnzahl(), db.phd.EintragAnzahl());
                      EXPECT_TRUE(db.phd.EintragAnzahl() == 7 || db.phd.EintragAnzahl() == 10)
                          << db.phd.EintragAnzahl();
                      std::vector<std::string> dateien;
                      for (const auto& e : std::filesystem::directory_iterator(ordner))
                          dateien.push_back(e.path().filename().string());
                      std::sort(dateien.begin(), dateien.end());
                      EXPECT_EQ(dateien, (std::vector<std::string>{"db.phd", "db.phf"}));
                  }),
              3);
}

TEST(CrashSafety, Sort)
{
    EXPECT_GE(AnJedemSchritt("stop-sortieren", [](Datenbank& db) { return db.phd.DirectorySortieren(2, 0); }),
              1);
}

TEST(CrashSafety, Rebuild)
{
    EXPECT_GE(AnJedemSchritt("stop-aufbau",
                             [](Datenbank& db) {
                                 db.phd.Loeschen(0);
                                 return db.phd.DirectorySortieren(6, 0);
                             }),
              1);
}

TEST(CrashSafety, DeleteEntries)
{
    EXPECT_GE(AnJedemSchritt("stop-loeschen",
                             [](Datenbank& db) {
                                 Table_class weg;
                                 void* wert = nullptr;
                                 weg.Add(1, wert);
                                 weg.Add(4, wert);
                                 return db.phd.RecordLoeschen(weg);
                             }),
              1);
}

TEST(CrashSafety, NewPatient)
{
    EXPECT_GE(AnJedemSchritt("stop-patient",
                             [](Datenbank& db) {
                                 Datum_klasse geburt;
                                 geburt.Jahr(1960);
                                 geburt.Monat(1);
                                 geburt.Tag(2);
                                 if (db.phf.PatientdatenSetzen("Neumann Eva", geburt, "ID9") != 0)
                                     return -1;
                                 return db.phd.PatientSetzen("Neumann Eva", geburt);
                             }),
              4);
}

// Kills inside the writes themselves, wherever the moment falls.
TEST(CrashSafety, KilledAtRandomMoments)
{
    std::mt19937 zufall(1234);
    int getoetet = 0;
    for (int runde = 0; runde < 12; ++runde) {
        SCOPED_TRACE("round " + std::to_string(runde));
        const std::string ordner = FrischeDatenbank("stop-zufall-" + std::to_string(runde));
        const pid_t kind = ::fork();
        if (kind == 0) {
            Datenbank db(ordner);
            if (db.Oeffnen(0) != 0)
                ::_exit(1);
            for (int i = 0; i < 400; ++i) {
                if (SortiertEinfuegen(db) != 0 || db.phd.DirectorySortieren(i % 3, 0) != 0)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + zufall() % 40000));
        ::kill(kind, SIGKILL);
        const Ende ende = Abwarten(kind);
        EXPECT_NE(ende, Ende::Fehler);
        if (ende == Ende::Getoetet)
            ++getoetet;
        Datenbank db(ordner);
        EXPECT_EQ(db.Oeffnen(0), 0);
        EXPECT_TRUE(phdtest::Konsistent(db));
    }
    EXPECT_GT(getoetet, 6);
}

// A full disk (here: a file size limit half a record beyond the exam file) makes the append of
// an exam fail halfway: the insert counts it as a write failure, and the exam file keeps no torn
// tail; the database opens with its exams as before.
TEST(CrashSafety, AFullDiskLeavesNoTornRecord)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55008);
    const std::string ordner = FrischeDatenbank("voll");
    const auto vorher = std::filesystem::file_size(ordner + "/db.phf");
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        Datenbank db(ordner);
        if (db.Oeffnen(0) != 0 || db.phf.RecordDirektLesen(1) != 0)
            ::_exit(3);
        struct rlimit grenze {};
        grenze.rlim_cur = grenze.rlim_max = vorher + phf::kSatzGroesse / 2;
        ::setrlimit(RLIMIT_FSIZE, &grenze);
        Table_class auswahl;
        void* wert = reinterpret_cast<void*>(-1);
        auswahl.Add(2, wert);
        Table_class bloecke;
        if (db.phf.RohdatenLesen(auswahl, &bloecke, nullptr) != 0)
            ::_exit(4);
        void* block = bloecke.GetAnyEntry();
        static_cast<uint8_t*>(block)[rohblock::kPatientName] = 'Q';
        const int ergebnis = db.phf.RohdatenEinfuegen(bloecke, 1, 0, 0);
        ::_exit(ergebnis < -1 && db.phf.SchreibFehler() == 1 && bloecke.IsEmpty() ? 0 : 5);
    }
    int status = 0;
    ::waitpid(kind, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::filesystem::file_size(ordner + "/db.phf"), vorher);
    Datenbank db(ordner);
    EXPECT_EQ(db.Oeffnen(0), 0);
    EXPECT_EQ(db.phd.EintragAnzahl(), 7);
    EXPECT_TRUE(phdtest::Konsistent(db));
}

// A directory that cannot be changed (the pair's journal cannot be made, so neither a batch nor
// a rewrite can begin; a rename of a new copy fails as well): the insert counts every exam as a
// write failure and leaves no record behind in the exam file, however often it is tried; once
// the directory can be written, one try files each exam once.
TEST(CrashSafety, AFailedDirectoryWriteLeavesNoRecordBehind)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string ordner = FrischeDatenbank("kein-verzeichnis");
    const auto vorher = std::filesystem::file_size(ordner + "/db.phf");
    Datenbank db(ordner);
    ASSERT_EQ(db.Oeffnen(0), 0);
    // As the import, which tells of a failed write itself.
    db.phf.FehlerAnzeigen() = 0;
    db.phd.FehlerAnzeigen() = 0;
    const int eintraege = db.phd.EintragAnzahl();
    const auto einfuegen = [&db] {
        Table_class auswahl;
        for (int i : {0, 3}) {
            void* wert = reinterpret_cast<void*>(-1);
            auswahl.Add(i, wert);
        }
        Table_class bloecke;
        const int gelesen = db.phf.RohdatenLesen(auswahl, &bloecke, nullptr);
        // The blocks read stay the caller's, stored or not.
        std::vector<void*> eigene;
        bloecke.ForEach([&eigene](int32_t, void* block) {
            static_cast<uint8_t*>(block)[rohblock::kPatientName] = 'Q';
            eigene.push_back(block);
        });
        const int ergebnis = gelesen != 0 ? -100 : db.phf.RohdatenEinfuegen(bloecke, 1, 0, 0);
        for (void* block : eigene)
            GFRohdaten_klasse::SpeicherVerwalter().Free(block);
        return ergebnis;
    };
    platform::SetRenameSeam({[](const std::string& temp) { platform::RemoveTempFile(temp); }, false});
    ASSERT_TRUE(platform::SetFileFaults("create ENOSPC " + std::filesystem::canonical(ordner).string() +
                                        "/db.phd-journal"));
    for (int versuch = 0; versuch < 3; ++versuch) {
        EXPECT_LT(einfuegen(), -1);
        EXPECT_EQ(db.phf.SchreibFehler(), 2);
        EXPECT_EQ(std::filesystem::file_size(ordner + "/db.phf"), vorher);
    }
    platform::ClearFileFaults();
    platform::SetRenameSeam({});
    EXPECT_GE(einfuegen(), 0);
    EXPECT_EQ(db.phf.SchreibFehler(), 0);
    db.phd.Schliessen();
    db.phf.Schliessen();
    Datenbank wieder(ordner);
    ASSERT_EQ(wieder.Oeffnen(0), 0);
    EXPECT_EQ(wieder.phd.EintragAnzahl(), eintraege + 2);
    EXPECT_EQ(std::filesystem::file_size(ordner + "/db.phf"), vorher + 2 * phf::kSatzGroesse);
    EXPECT_TRUE(phdtest::Konsistent(wieder));
}
