// What another account of the group does to the shared exchange folder, and the windows a user
// leaves open, hold up no exam: the options file it made a link or a copy of its own reads as the
// options read last (or the user's own), told once in a notice that stands; the work names it took
// in advance are left to it; the pass files under windows that inform or ask about something else
// and waits only while the database it files into is changed under a dialog. Every exam is filed
// once, and no modal dialog runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ScriptHandler.h"
#include "app/TickWorker.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "core/Timer.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "platform/AtomicFile.h"
#include "tests/app/ImportFiles.h"
#include "tests/platform/LinkSwapper.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;
using namespace importtest;
using testenv::OtherAccount;

namespace {

// For its life, the calling thread and the tick's worker (where the pass's calls towards the
// exchange folder run) open files as a user does: root's file override dropped on both.
class AlsBenutzer {
public:
    AlsBenutzer()
    {
        AufDemWorker([] { AmWorker() = std::make_unique<testenv::OhneDateiVorrecht>(); });
    }
    ~AlsBenutzer()
    {
        AufDemWorker([] { AmWorker().reset(); });
    }
    AlsBenutzer(const AlsBenutzer&) = delete;
    AlsBenutzer& operator=(const AlsBenutzer&) = delete;

private:
    static std::unique_ptr<testenv::OhneDateiVorrecht>& AmWorker()
    {
        thread_local std::unique_ptr<testenv::OhneDateiVorrecht> vorrecht;
        return vorrecht;
    }
    static void AufDemWorker(const std::function<void()>& arbeit)
    {
        TickWorker_klasse& worker = TickWorker_klasse::Programm();
        for (int versuch = 0; versuch < 1000; ++versuch) {
            const TickWorker_klasse::Ergebnis ergebnis = worker.Ausfuehren(arbeit, 10000);
            if (ergebnis != TickWorker_klasse::Ergebnis::Besetzt) {
                EXPECT_EQ(ergebnis, TickWorker_klasse::Ergebnis::Fertig) << "the worker did not come back";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the worker stayed busy";
    }

    testenv::OhneDateiVorrecht hier_;
};
constexpr int kOptionenUnlesbar = 55130;
constexpr const char* kVictimText = "the other account's own bytes";

std::string Inhalt(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Gezeigt(DialogRequest::Kind kind, int textId)
{
    int n = 0;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        n += r.kind == kind && r.textId == textId ? 1 : 0;
    return n;
}

class SharedFilesImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Making the target database says so.
        testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        backup = testenv::ShortDir("sf-bak") + "/";
        OptionenSetzen(5, 2, backup);
        options = std::make_unique<Optionen_klasse>();
        options->Einlesen();
        Laufmodi::Programm().Optionen = options.get();
        db = std::make_unique<VelmorinDatenbank_klasse>();
        ASSERT_EQ(db->Neu(), 1);
        String_class path = testenv::FreshDir("sf-target") + "/exams.phf";
        ASSERT_EQ(db->Speichern(path, 0), 1);
        scripts = std::make_unique<SkriptHandler_klasse>();
        scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
        victim = testenv::FreshDir("sf-victim") + "/victim.txt";
        std::ofstream(victim, std::ios::binary) << kVictimText;
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        scripts.reset();
        if (db)
            db->Schliessen();
        db.reset();
        Aufraeumen(exchange);
        Laufmodi::Programm().Optionen = nullptr;
        options.reset();
    }
    // Exams first .. last received as "<stem><n>.gftemp".
    void Empfangen(const std::string& stem, int first, int last)
    {
        for (int n = first; n <= last; ++n)
            ASSERT_FALSE(Schreiben(exchange, stem + std::to_string(n), n).empty());
    }
    int Gesichert() const
    {
        Optionen_klasse o;
        o.Daten = options->Daten;
        return Eintraege(o.BackupImportDateiname());
    }

    std::string exchange, backup, victim;
    std::unique_ptr<Optionen_klasse> options;
    std::unique_ptr<VelmorinDatenbank_klasse> db;
    std::unique_ptr<SkriptHandler_klasse> scripts;
};

}  // namespace

// Torvale.opt replaced by another account: the passes go on with the options read last, or with
// the user's own store when none was read yet; the notice stands once; the file is not written.
TEST_F(SharedFilesImport, AnOptionsFileAnotherAccountPlantedHoldsUpNoExam)
{
    if (!OtherAccount::Da())
        GTEST_SKIP() << OtherAccount::kOhneRoot;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, kOptionenUnlesbar);
    const std::string opt = options->OptionenDateiName();
    const std::string bytes = Inhalt(opt);
    ASSERT_FALSE(bytes.empty());
    const struct {
        const char* what;
        std::function<bool()> plant;
        std::function<bool()> untouched;
    } rows[] = {
        {"a link to a file of its own", [&] { return OtherAccount::Link(opt, victim); },
         [&] { return fs::read_symlink(opt) == victim && Inhalt(victim) == kVictimText; }},
        {"a dangling link", [&] { return OtherAccount::Link(opt, exchange + "gone.opt"); },
         [&] { return fs::read_symlink(opt) == exchange + "gone.opt"; }},
        {"a copy only it can read", [&] { return OtherAccount::PrivateFile(opt, bytes); },
         [&] {
             struct stat info {};
             return ::lstat(opt.c_str(), &info) == 0 && info.st_uid == OtherAccount::kUid &&
                    Inhalt(opt) == bytes;
         }},
    };
    int exam = 0;
    for (const auto& row : rows) {
        for (const bool readBefore : {true, false}) {
            SCOPED_TRACE(std::string(row.what) +
                         (readBefore ? ", read before" : ", never read by this program"));
            ASSERT_EQ(options->Einlesen(), 1);
            if (!readBefore)
                Optionen_klasse::ZuletztGelesenVergessen();
            fs::remove(opt);
            ASSERT_TRUE(row.plant());
            testenv::Dialogs().ClearShown();
            const int before = db->EintragAnzahl();
            Empfangen("opt", exam + 1, exam + 3);
            exam += 3;
            {
                AlsBenutzer alsBenutzer;
                scripts->ImportRoutine();
                Empfangen("opt", exam + 1, exam + 1);
                ++exam;
                scripts->ImportRoutine();
            }
            EXPECT_EQ(db->EintragAnzahl(), before + 4);
            EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
            EXPECT_EQ(Gesichert(), db->EintragAnzahl());
            EXPECT_EQ(Gezeigt(DialogRequest::Kind::Warning, kOptionenUnlesbar), 1);
            EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
            EXPECT_TRUE(row.untouched());
            // Once the file reads again, the next failure is told again.
            fs::remove(opt);
            ASSERT_TRUE(platform::ReplaceFileAtomically(opt, bytes));
        }
    }
}

// The names the import takes files into work under, taken in advance by another account (links
// to a file of its own or to nothing, the first free name after it too): each is left as it is,
// and the exams go in under free names, each once.
TEST_F(SharedFilesImport, WorkNamesAnotherAccountTookAreLeftToIt)
{
    if (!OtherAccount::Da())
        GTEST_SKIP() << OtherAccount::kOhneRoot;
    Empfangen("w", 1, 5);
    const std::vector<std::pair<std::string, std::string>> links{
        {"w1.gfactiv", victim},
        {"w2.gfactiv", exchange + "gone"},
        {"w3.gfactiv", victim},
        {"w3_2.gfactiv", victim},
    };
    for (const auto& [name, target] : links)
        ASSERT_TRUE(OtherAccount::Link(exchange + name, target));
    fs::create_directory(exchange + "w4.gfactiv");
    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 5);
    EXPECT_EQ(db->EintragAnzahl(), 5);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    for (const auto& [name, target] : links)
        EXPECT_EQ(fs::read_symlink(exchange + name), target) << name;
    EXPECT_TRUE(fs::is_directory(exchange + "w4.gfactiv"));
    EXPECT_EQ(Inhalt(victim), kVictimText);
    // Nothing is filed twice.
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 5);
    fs::remove(exchange + "w4.gfactiv");
}

// The pass runs while a window stands (the dialog script's run is the window's time on the
// screen): under a notice, a question about something else and the notices of each kind left
// standing it files; under the maintenance of the database it files into it waits, and files
// once the dialog is gone.
TEST_F(SharedFilesImport, WindowsLeftOpenHoldUpFilingOnlyWhileTheyChangeTheDatabase)
{
    DialogScript& script = testenv::Dialogs();
    const auto unanswered = script.onUnanswered;
    const auto unexpected = script.onUnexpected;
    int filedUnder = 0;
    auto passUnder = [&](const DialogRequest&) {
        const int before = db->EintragAnzahl();
        scripts->ImportRoutine();
        filedUnder += db->EintragAnzahl() - before;
    };
    const struct {
        const char* what;
        std::function<void()> open;
        bool files;
    } rows[] = {
        {"Help > System information (a notice)",
         [] { MessageDialog_class::Information(0, "PC:  clinic    USER:  nurse", 0, "", 0, 0); }, true},
        {"a question about something else",
         [] { MessageDialog_class::Question(0, "Print the list now?", 0, 0, 0, ""); }, true},
        {"a warning",
         [] { MessageKleinerDialog_class::Warning(0, "The printer is out of paper.", 0, "", 0, 0); }, true},
        {"a standing notice and a standing question",
         [&] {
             MessageDialog_class::WarningStanding(0, "A notice left standing.");
             MessageDialog_class::QuestionStanding("left open", 0, "A question left open?", [](int) {});
             passUnder(DialogRequest());
         },
         true},
        {"the repair of the database it files into asks", [&] { db->Reparieren(1); }, false},
        {"a dialog that changes the database",
         [] {
             const ReceivingScope_klasse::DatenbankArbeit arbeit;
             MessageDialog_class::Question(0, "Change the patient data of 2 exams?", 0, 0, 0, "");
         },
         false},
    };
    int exam = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Empfangen("open", exam + 1, exam + 2);
        exam += 2;
        const int before = db->EintragAnzahl();
        filedUnder = 0;
        script.onUnanswered = passUnder;
        script.onUnexpected = passUnder;
        row.open();
        script.onUnanswered = unanswered;
        script.onUnexpected = unexpected;
        script.ClearHeld();
        EXPECT_EQ(filedUnder, row.files ? 2 : 0);
        scripts->ImportRoutine();
        EXPECT_EQ(db->EintragAnzahl(), before + 2);
        EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    }
}

// Another account swaps every file the receiving makes in the exchange folder before it has its
// name (a temporary or a part file) for a link to a file of its own, for as long as it likes:
// every exam is received and filed all the same, once, and its file is never written.
TEST_F(SharedFilesImport, ExamsGoInUnderASwapperOfTheFilesInTheMaking)
{
    const auto inTheMaking = [](const std::string& name) {
        return platform::IsTempName(name) ||
               (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0);
    };
    int written = 0;
    {
        testenv::LinkSwapper swapper({exchange}, victim, inTheMaking);
        ASSERT_TRUE(swapper.Watching());
        for (int n = 1; n <= 10; ++n)
            written += Schreiben(exchange, "swap" + std::to_string(n), n).empty() ? 0 : 1;
        scripts->ImportRoutine();
    }
    EXPECT_EQ(written, 10);
    EXPECT_EQ(db->EintragAnzahl(), 10);
    EXPECT_EQ(Inhalt(victim), kVictimText);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
}
