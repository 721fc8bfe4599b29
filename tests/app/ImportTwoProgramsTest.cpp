// Two programs on one exchange folder, each with a database of its own: the one whose pass waits
// in the patient dialog keeps the exam it took, while the other starts and runs its passes; the
// exam is filed once, into the first one's database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>

#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/Machine.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

std::string NeueDatenbank(const std::string& name)
{
    const std::string path = testenv::FreshDir(name) + "/exams.phf";
    VelmorinDatenbank_klasse db;
    String_class saved = path;
    if (db.Neu() != 1 || db.Speichern(saved, 0) != 1)
        return std::string();
    db.Schliessen();
    return path;
}

// The first program: one import pass into its database, whose patient dialog tells the test
// and waits for its word. Ends with the number of exams its database holds.
int ErstesProgramm(const std::string& phf, const testenv::ForkedChild::Lines& test)
{
    int anzahl = 100;
    {
        Optionen_klasse options;
        options.Einlesen();
        Laufmodi::Programm().Optionen = &options;
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(phf) == 1) {
            SkriptHandler_klasse scripts;
            scripts.Timer()->Stop(SkriptHandler_klasse::kTimerName);
            PatientenDatenDialog_class::SkriptEingaben = [&](PatientenDatenDialog_class& dialog) {
                char byte = 0;
                test.Report(&byte, 1);
                test.Await(&byte, 1);
                dialog.FeldSetzen(4111, "Benannt, Bea");
            };
            testenv::Dialogs().Answer(PatientenDatenDialog_class::kAnwenden);
            scripts.ImportRoutine();
            anzahl = db.EintragAnzahl();
            db.Schliessen();
        }
        Laufmodi::Programm().Optionen = nullptr;
    }
    return anzahl;
}

}  // namespace

TEST(ImportTwoPrograms, AnExamTakenByAProgramWaitingInADialogStaysItsOwn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    Aufraeumen(exchange);
    OptionenSetzen(5, 2, testenv::ShortDir("twoprog-bak") + "/");
    const std::string erste = NeueDatenbank("two-programs-first");
    const std::string zweite = NeueDatenbank("two-programs-second");
    ASSERT_FALSE(erste.empty());
    ASSERT_FALSE(zweite.empty());
    // An exam without a patient name: the pass asks for the patient.
    {
        GFRohdaten_klasse exam;
        ExamFuellen(exam, 1, "x");
        exam.PatientDaten()->patientName = "";
        GfRohdatFile_klasse file;
        ASSERT_EQ(file.Schreiben(exam, exchange + "exam1.gftemp", nullptr), 0);
    }

    testenv::ForkedChild erster(
        [&](const testenv::ForkedChild::Lines& test) { return ErstesProgramm(erste, test); });
    char byte = 0;
    ASSERT_TRUE(erster.Read(&byte, 1)) << "the first program never reached its dialog";
    EXPECT_EQ(Mit(exchange, ".gfactiv"), std::vector<std::string>{"exam1.gfactiv"});

    // The second program starts (its start-up gives back what ended programs left) and runs
    // passes while the first waits in its dialog: the exam stays the first one's.
    testenv::Dialogs().ClearShown();
    {
        Optionen_klasse options;
        options.Einlesen();
        Laufmodi::Programm().Optionen = &options;
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(zweite), 1);
        {
            SkriptHandler_klasse scripts;
            scripts.Timer()->Stop(SkriptHandler_klasse::kTimerName);
            EXPECT_EQ(scripts.VerwaisteDateienZurueckgeben(), 0);
            scripts.ImportRoutine();
            scripts.ImportRoutine();
        }
        EXPECT_EQ(Mit(exchange, ".gfactiv"), std::vector<std::string>{"exam1.gfactiv"});
        EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
        EXPECT_EQ(db.EintragAnzahl(), 0);
        db.Schliessen();
        Laufmodi::Programm().Optionen = nullptr;
    }
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // The first program's dialog closes: its pass files the exam, once.
    ASSERT_TRUE(erster.Send(&byte, 1));
    const std::optional<int> status = erster.Wait();
    ASSERT_TRUE(status.has_value()) << "the first program never ended";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(Eintraege(erste), 1);
    EXPECT_EQ(Eintraege(zweite), 0);
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    EXPECT_TRUE(Mit(exchange, "gftemp").empty());
}

// Two computers on one exchange folder ("RECEPTION" here, "EXAMROOM" there). A claim on a file in
// work does not reach from one computer to the other, so an unclaimed "exam1.gfactiv" may be in a
// pass there: it is left alone while that computer's pass record is younger on the share than
// half an hour, and given back to wait, once, when the record is older (that computer died in
// its pass) or when no other computer's pass runs (a program of this computer that ended).
TEST(ImportTwoComputers, AFileInWorkOnAnotherComputerIsLeftAloneWhileItsPassRuns)
{
    struct Name {
        Name() { platform::SetComputerNameForTests("RECEPTION"); }
        ~Name() { platform::SetComputerNameForTests(""); }
    } name;
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    Aufraeumen(exchange);
    OptionenSetzen(5, 2, testenv::ShortDir("twocomp-bak") + "/");
    Optionen_klasse options;
    options.Einlesen();
    Laufmodi::Programm().Optionen = &options;
    SkriptHandler_klasse scripts;
    scripts.Timer()->Stop(SkriptHandler_klasse::kTimerName);
    const std::string exam = Bytes(1);

    const struct {
        const char* what;
        const char* record;  // the pass record standing, "" none
        int64_t age;
        int givenBack;
    } rows[] = {
        {"no pass of another computer", "", 0, 1},
        {"another computer's pass, 10 s old", "RxDLL_Import_EXAMROOM.dat", 10, 0},
        {"another computer's pass, 29 min old", "RxDLL_Import_EXAMROOM.dat", 29 * 60, 0},
        {"another computer's pass, 31 min old", "RxDLL_Import_EXAMROOM.dat", 31 * 60, 1},
        {"this computer's own record, 10 s old", "RxDLL_Import_reception.dat", 10, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Aufraeumen(exchange);
        for (const std::string& left : Mit(exchange, ".dat"))
            if (left.rfind("RxDLL_Import_", 0) == 0)
                fs::remove(exchange + left);
        DateiSchreiben(exchange + "exam1.gfactiv", exam);
        if (*row.record) {
            const std::string record = exchange + row.record;
            DateiSchreiben(record, "EXAMROOM\r\n17\r\n");
            const timespec times[2] = {{time(nullptr) - row.age, 0}, {time(nullptr) - row.age, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, record.c_str(), times, 0), 0);
        }
        EXPECT_EQ(scripts.VerwaisteDateienZurueckgeben(), row.givenBack);
        EXPECT_EQ(scripts.VerwaisteDateienZurueckgeben(), 0);  // once
        EXPECT_EQ(Mit(exchange, ".gfactiv").size(), row.givenBack ? 0u : 1u);
        EXPECT_EQ(Mit(exchange, ".gftemp").size(), row.givenBack ? 1u : 0u);
        if (*row.record)
            fs::remove(exchange + row.record);
    }
    Aufraeumen(exchange);
    Laufmodi::Programm().Optionen = nullptr;
}
