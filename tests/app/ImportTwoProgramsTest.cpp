// Two programs on one exchange folder, each with a database of its own: the one whose pass waits
// in the patient dialog keeps the exam it took, while the other starts and runs its passes; the
// exam is filed once, into the first one's database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "app/ImportRecord.h"
#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/Machine.h"
#include "platform/RenewalWatch.h"
#include "tests/app/ImportFiles.h"
#include "tests/app/OtherHolders.h"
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

// A program that does not receive (it stepped back, or started while another receives) files
// nothing from the exchange folder while another computer's program receives there, although its
// options still name its bound devices: with a database of each computer's own, the exams would
// land in the wrong one. Once nobody else receives, its passes file again.
TEST(ImportTwoComputers, WhileAnotherComputerReceivesThisProgramFilesNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);  // once it files
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    fs::create_directories(exchange);
    Aufraeumen(exchange);
    OptionenSetzen(5, 2, testenv::ShortDir("elsewhere-bak") + "/");
    const std::string phf = NeueDatenbank("elsewhere");
    ASSERT_FALSE(phf.empty());
    ASSERT_FALSE(Schreiben(exchange, "exam1", 1).empty());
    const std::string stamp = exchange + "RxDLL_LastPolling.dat";
    const struct {
        const char* what;
        std::string stamp;
    } rows[] = {
        {"another computer's program", "145075\r\nTorvale\r\nEXAMROOM\r\n"},
        {"a computer of this name", "145075\r\nTorvale\r\n" + platform::ComputerName() + "\r\n" +
                                        std::to_string(getpid()) + "\r\n" +
                                        platform::HolderLine(holdertest::Zwilling()) + "\r\n"},
    };
    Optionen_klasse options;
    options.Einlesen();
    Laufmodi::Programm().Optionen = &options;
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(phf), 1);
    {
        SkriptHandler_klasse scripts;
        scripts.Timer()->Stop(SkriptHandler_klasse::kTimerName);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            platform::ForgetAllRenewals();
            DateiSchreiben(stamp, row.stamp);
            scripts.ImportRoutine();
            scripts.ImportRoutine();
            EXPECT_EQ(db.EintragAnzahl(), 0);
            EXPECT_EQ(Mit(exchange, ".gftemp"), std::vector<std::string>{"exam1.gftemp"});
        }
        fs::remove(stamp);
        scripts.ImportRoutine();
        EXPECT_EQ(db.EintragAnzahl(), 1);
    }
    db.Schliessen();
    Laufmodi::Programm().Optionen = nullptr;
    Aufraeumen(exchange);
}

// Two computers on one exchange folder ("RECEPTION" here, "EXAMROOM" there, or a second
// "RECEPTION" set up from the same image). A claim on a file in work does not reach from one
// computer to the other, so an unclaimed "exam1.gfactiv" may be in a pass there: it is left alone
// while that computer's pass record is seen renewed within half an hour, and given back to wait,
// once, when the record is older than that on the share or was seen unchanged that long (that
// computer died in its pass), whatever time it carries, or when no other computer's pass runs (a
// program of this computer that ended). Records are told apart by the identity they name, never
// by the computer's name: one of a computer of this name is another's, one of a process of this
// computer that ended is left over and goes.
TEST(ImportTwoComputers, AFileInWorkOnAnotherComputerIsLeftAloneWhileItsPassRuns)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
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
    holdertest::Erneuerungsuhr uhr;
    const auto recordOf = [](const platform::HolderIdentity& wer) {
        return "RECEPTION\r\n" + std::to_string(wer.pid) + "\r\n" + platform::HolderLine(wer) + "\r\n1\r\n";
    };
    const platform::HolderIdentity zwilling = holdertest::Zwilling();
    const platform::HolderIdentity beendet = holdertest::Beendet();
    constexpr int64_t kFuture = -1;

    const struct {
        const char* what;
        std::string record;  // the pass record's name, "" none, "own" this program's own
        std::string content;
        int64_t age;  // on the share, kFuture: a time in the year 2100
        int watched;  // seconds the record is then seen unchanged
        int givenBack;
        bool recordStays;
    } rows[] = {
        {"no pass of another computer", "", "", 0, 0, 1, false},
        {"another computer's pass, 10 s old", "RxDLL_Import_EXAMROOM.dat", "EXAMROOM\r\n17\r\n", 10, 0, 0,
         true},
        {"another computer's pass, 29 min old", "RxDLL_Import_EXAMROOM.dat", "EXAMROOM\r\n17\r\n", 29 * 60, 0,
         0, true},
        {"another computer's pass, 31 min old", "RxDLL_Import_EXAMROOM.dat", "EXAMROOM\r\n17\r\n", 31 * 60, 0,
         1, false},
        {"another computer's pass, a time in the future", "RxDLL_Import_EXAMROOM.dat", "EXAMROOM\r\n17\r\n",
         kFuture, 29 * 60, 0, true},
        {"another computer's pass, a time in the future, unchanged for half an hour",
         "RxDLL_Import_EXAMROOM.dat", "EXAMROOM\r\n17\r\n", kFuture, 31 * 60, 1, false},
        {"a computer of this name, its pass", "RxDLL_Import_RECEPTION_5a5a5a5a.dat", recordOf(zwilling), 10,
         0, 0, true},
        {"a computer of this name, its pass unchanged for half an hour",
         "RxDLL_Import_RECEPTION_5a5a5a5a.dat", recordOf(zwilling), 10, 31 * 60, 1, false},
        {"a process of this computer that ended in its pass", "RxDLL_Import_RECEPTION_7c7c7c7c.dat",
         recordOf(beendet), 10, 0, 1, false},
        {"this program's own record", "own", "", 0, 0, 1, true},
    };
    // Exams in work left to a record that is seen renewed are told on screen, by the record's
    // file and the account that owns it (any account of the group may keep one renewed).
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().ClearShown();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Aufraeumen(exchange);
        for (const std::string& left : Mit(exchange, ".dat"))
            if (left.rfind("RxDLL_Import_", 0) == 0)
                fs::remove(exchange + left);
        platform::ForgetAllRenewals();
        DateiSchreiben(exchange + "exam1.gfactiv", exam);
        std::string record;
        if (row.record == "own") {
            durchgangsvermerk::Setzen(exchange);
            record = exchange + durchgangsvermerk::Name();
        } else if (!row.record.empty()) {
            record = exchange + row.record;
            DateiSchreiben(record, row.content);
            const time_t when = row.age == kFuture ? holdertest::kZukunft : time(nullptr) - row.age;
            const timespec times[2] = {{when, 0}, {when, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, record.c_str(), times, 0), 0);
        }
        if (row.watched) {
            EXPECT_EQ(scripts.VerwaisteDateienZurueckgeben(), 0);  // seen now
            uhr.Vor(row.watched);
        }
        EXPECT_EQ(scripts.VerwaisteDateienZurueckgeben(), row.givenBack);
        EXPECT_EQ(scripts.VerwaisteDateienZurueckgeben(), 0);  // once
        EXPECT_EQ(Mit(exchange, ".gfactiv").size(), row.givenBack ? 0u : 1u);
        EXPECT_EQ(Mit(exchange, ".gftemp").size(), row.givenBack ? 1u : 0u);
        if (!record.empty())
            EXPECT_EQ(fs::exists(record), row.recordStays);
        if (row.record == "own")
            durchgangsvermerk::Entfernen();
        if (!record.empty())
            fs::remove(record);
    }
    int gesagt = 0;
    for (const DialogRequest& gezeigt : testenv::Dialogs().Shown()) {
        EXPECT_NE(gezeigt.text.find(exchange + "RxDLL_Import_"), std::string::npos) << gezeigt.text;
        EXPECT_NE(gezeigt.text.find("of the account \""), std::string::npos) << gezeigt.text;
        ++gesagt;
    }
    EXPECT_GE(gesagt, 1);
    Aufraeumen(exchange);
    Laufmodi::Programm().Optionen = nullptr;
}

// A pass's record: named by this computer and the start of its identity's token, readable and
// writable by the group whatever the umask, naming its identity, renewed while it stands (its
// bytes change) and gone at the pass's end, never made again by a renewal under way.
TEST(ImportTwoComputers, ThePassRecordIsRenewedWhileItStandsAndGoesAtTheEnd)
{
    const std::string folder = testenv::FreshDir("pass-record") + "/";
    struct Beat {
        Beat() { durchgangsvermerk::TaktSetzen(10); }
        ~Beat() { durchgangsvermerk::TaktSetzen(0); }
    } beat;
    const std::string name = durchgangsvermerk::Name();
    EXPECT_EQ(name.rfind("RxDLL_Import_", 0), 0u) << name;
    EXPECT_NE(name.find(platform::OwnHolder().token.substr(0, 8)), std::string::npos) << name;
    const mode_t umaskVorher = umask(077);
    durchgangsvermerk::Setzen(folder);
    umask(umaskVorher);
    const std::string record = folder + name;
    struct stat info {};
    ASSERT_EQ(lstat(record.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    const auto text = [&] {
        std::ifstream in(record, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = text();
    EXPECT_NE(first.find(platform::HolderLine(platform::OwnHolder()) + "\r\n"), std::string::npos) << first;
    bool renewed = false;
    for (int i = 0; i < 500 && !renewed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        renewed = text() != first && !text().empty();
    }
    EXPECT_TRUE(renewed) << "never renewed";
    EXPECT_FALSE(durchgangsvermerk::FremderDurchgang(folder));  // its own
    durchgangsvermerk::Entfernen();
    EXPECT_FALSE(fs::exists(record));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // beats that would have written
    EXPECT_FALSE(fs::exists(record));
}
