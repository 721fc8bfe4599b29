// A stream of 200 received exams (1000 with VELMORIN_LONG_STORM set) while the importing
// program is killed (kill -9) again and again at random moments: after the last restart every
// exam is in the database and in the month's backup exactly once, and no received file is left. The importing
// program is a child process running import passes into its open database; the test writes the exam files as
// a receiver does and kills the child. The last importer runs until the backup copies waiting
// are written too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "app/ScriptHandler.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "platform/ShareClaim.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace importtest;
using Clock = std::chrono::steady_clock;

namespace {

int Anzahl()
{
    return std::getenv("VELMORIN_LONG_STORM") ? 1000 : 200;
}

// The importing program: opens the database and runs passes until nothing is left to import
// and `done` exists (or until it is killed).
[[noreturn]] void Importer(const std::string& phf, const std::string& exchange, const std::string& done)
{
    int result = 1;
    {
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(phf) == 1) {
            SkriptHandler_klasse scripts;
            scripts.Timer()->Stop(SkriptHandler_klasse::kTimerName);
            for (;;) {
                scripts.ImportRoutine();
                if (fs::exists(done) && Mit(exchange, ".gftemp").empty() &&
                    Mit(exchange, ".gfactiv").empty() && Mit(exchange, ".backup-gftemp").empty())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            result = 0;
            db.Schliessen();
        }
    }
    ::_exit(result);
}

std::string Namen(const fs::path& ordner)
{
    std::string namen;
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
        namen += "  " + it->path().filename().string() + " (" +
                 std::to_string(it->is_regular_file() ? it->file_size() : 0) + ")\n";
    return namen;
}

pid_t StartImporter(const std::string& phf, const std::string& exchange, const std::string& done)
{
    const pid_t child = ::fork();
    if (child == 0)
        Importer(phf, exchange, done);
    return child;
}

}  // namespace

TEST(ImportStream, KilledAtRandomMomentsTheProgramLosesNoExamAndFilesNoneTwice)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    // A kill between the making of a database's writer claim and its first write leaves a claim
    // that names nobody: the next importer finds the database written by an unknown program (told,
    // the exams wait) until the claim is old enough to be taken over, here after three seconds.
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct KurzeAnsprueche {
        KurzeAnsprueche() { platform::ShareClaim::SetLimitSeconds(3); }
        ~KurzeAnsprueche() { platform::ShareClaim::SetLimitSeconds(0); }
    } kurz;
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    Aufraeumen(exchange);
    OptionenSetzen(5, 2, testenv::ShortDir("stream-backup") + "/");
    // The importer runs without the program's options, so the database's refusal of an exam it
    // holds ("No double exams") is off: a double delivery shows.
    const std::string phf = testenv::FreshDir("stream") + "/stream.phf";
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Neu(), 1);
        String_class path = phf;
        ASSERT_EQ(db.Speichern(path, 0), 1);
        db.Schliessen();
    }
    testenv::Dialogs().ClearShown();
    const std::string done = testenv::FreshDir("stream-done") + "/done";

    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> burst(1, 12);
    std::uniform_int_distribution<int> lifeMs(5, 120);
    const int kExams = Anzahl();
    const auto start = Clock::now();
    int written = 0;
    int kills = 0;
    while (written < kExams) {
        const pid_t child = StartImporter(phf, exchange, done);
        ASSERT_GT(child, 0);
        for (int i = burst(random); i > 0 && written < kExams; --i) {
            ++written;
            ASSERT_FALSE(Schreiben(exchange, "stream" + std::to_string(written), written).empty());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(lifeMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++kills;
        ASSERT_LT(Clock::now() - start, std::chrono::seconds(kExams / 4)) << "after " << written << " exams";
    }

    // The last start runs until everything is imported: a file a killed start left set aside or
    // a claim it left may hold the backup copies up for a minute.
    std::ofstream(done) << "";
    const pid_t last = StartImporter(phf, exchange, done);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 12000 && !ended; ++i) {
        ended = ::waitpid(last, &status, WNOHANG) == last;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(last, SIGKILL);
        ::waitpid(last, &status, 0);
    }
    ASSERT_TRUE(ended) << "the last importer did not finish";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(kills, 10);

    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(phf), 1);
    std::vector<std::string> expected;
    for (int n = 1; n <= kExams; ++n)
        expected.push_back("Patient " + std::to_string(n) + ", Anna");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Patienten(db), expected);
    db.Schliessen();
    Optionen_klasse options;
    options.Einlesen();
    VelmorinDatenbank_klasse backup;
    ASSERT_EQ(backup.Oeffnen(options.BackupImportDateiname()), 1);
    EXPECT_EQ(Patienten(backup), expected)
        << "the backup folder holds:\n"
        << Namen(fs::path(std::string(options.BackupImportDateiname())).parent_path());
    backup.Schliessen();
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".backup-gftemp").empty());
}
