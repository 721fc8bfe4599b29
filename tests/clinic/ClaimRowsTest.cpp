// The writer claim and the pair's journal as a clinic meets them, with the real main program
// (tests/clinic/TwoComputers.h: each program in PID and UTS namespaces of its own, a computer name
// of its own, or one name for two computers set up from one image):
//
// - two computers of one name on one database on the share, and on one exchange folder there;
// - the writer's mount stopped (SIGSTOP of its smbnetfs client) for twice the claim's limit at
//   least at each step of a batch, the file-call seam holding the writer at the step until its
//   mount stands: the journal written, the exam file written, the directory written, the
//   journal's removal; the other computer views the database, takes it over meanwhile and files
//   exams of its own;
// - what stands at the journal's name: one whose first reads fail, a stale one under the name of
//   a database made anew, one naming process 1 of the computer's name (another program there),
//   one of 2 GiB, one planted while the program writes; one another account of the clinic's
//   group planted before the start beside filed exams and a dead program's claim: naming that
//   claim (its token copied from the group-readable claim) beside a pair the group may only
//   read, or of the first layout naming that program, 80 MB of zeros;
// - what another account leaves at the claim's, the binding lock's and the polling stamp's names:
//   a dead program's claim it may not read (umask 077), files dated 2100, a claim that is a
//   folder or too large. (An import record dated 2100 gives way after the record's limit, half
//   an hour: tests/app/ImportTwoProgramsTest.cpp has it with a clock of its own.)
// - what another account leaves that nobody renews: a polling stamp written once that names
//   process 1 of the program's own boot and namespace with its start time (a process that runs,
//   which proves nothing), a journal of mode 000, a binding lock of 2 GiB; each gives way after
//   its limit, is told on screen by its name (the stamp and the lock with their owner), and is
//   kept under a name of its own when set aside.
//
// Measured in each: every exam once, in the database or waiting in an exchange folder; every
// entry of the database readable and nothing else listed; never two programs writing one
// database (titles without "[Write-protected]" sampled four times a second) and one receiver of an
// exchange folder. A row whose share or namespaces cannot be had here says why and is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QThread>
#include <chrono>
#include <functional>

#include "core/System.h"
#include "formats/PairJournal.h"
#include "formats/PhfRecord.h"
#include "formats/WriteSteps.h"
#include "platform/EntryAside.h"
#include "platform/HolderIdentity.h"
#include "platform/OwnedLockFile.h"
#include "platform/ShareClaim.h"
#include "tests/clinic/SambaShare.h"
#include "tests/clinic/TwoComputers.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"

namespace {

using namespace clinic;
using testenv::OtherAccount;

enum class Fall {
    SameNameOneDatabase,         // two computers of one name, one database on the share
    SameNameOneExchangeFolder,   // two computers of one name, one exchange folder on the share
    MountStopped,                // the writer's mount stands at a step of its batch (`step`)
    JournalUnreadableAtFirst,    // a batch cut off before its commit, its journal's first reads failing
    StaleJournalUnderANewName,   // a deleted database's journal where a new one is made
    JournalOfProcessOne,         // a dead writer's journal naming process 1 of this computer's name
    HugeJournal,                 // 2 GiB at the journal's name (sparse)
    JournalPlantedWhileWriting,  // a whole journal planted beside the pair the program writes
    JournalOfACopiedToken,       // before the start, another account's naming a dead program's claim
    JournalOfZeros,              // before the start, another account's, first layout, 80 MB of zeros
    DeadClaimUnreadable,         // a dead program's claim, 0600 of another account
    ClaimFromTheFuture,          // the writer's claim replaced by another's dated 2100
    ClaimAFolder,                // a folder at the claim's name
    ClaimTooLarge,               // a file of 4 KiB at the claim's name
    StampFromTheFuture,          // another computer's polling stamp dated 2100 while receiving
    LockFromTheFuture,           // another account's binding lock dated 2100 at the start
    StampOfProcessOne,           // another account's stamp naming process 1 of the program's boot
    JournalItMayNotRead,         // another account's file of mode 000 at the journal's name
    LockOf2GiB,                  // another account's 2 GiB (sparse) at the binding lock's name
    KilledInABatchThenRepaired,  // the program killed in a batch, its exams filed again, Repair and compress
};

// Where the file-call seam holds the writer until its mount stands.
enum class Step { None, JournalWritten, ExamFileWritten, DirectoryWritten, JournalRemoval };

struct ClaimRow {
    const char* name;
    Fall fall;
    Step step = Step::None;
};

void PrintTo(const ClaimRow& row, std::ostream* out)
{
    *out << row.name;
}

const ClaimRow kClaimRows[] = {
    {"TwoComputersOfOneNameOnOneDatabase", Fall::SameNameOneDatabase},
    {"TwoComputersOfOneNameOnOneExchangeFolder", Fall::SameNameOneExchangeFolder},
    {"WritersMountStoppedWithItsJournalWritten", Fall::MountStopped, Step::JournalWritten},
    {"WritersMountStoppedWithItsExamFileWritten", Fall::MountStopped, Step::ExamFileWritten},
    {"WritersMountStoppedWithItsDirectoryWritten", Fall::MountStopped, Step::DirectoryWritten},
    {"WritersMountStoppedAtItsJournalsRemoval", Fall::MountStopped, Step::JournalRemoval},
    {"AJournalUnreadableAtFirst", Fall::JournalUnreadableAtFirst},
    {"AStaleJournalUnderANewDatabasesName", Fall::StaleJournalUnderANewName},
    {"AJournalNamingProcessOne", Fall::JournalOfProcessOne},
    {"AJournalOf2GiB", Fall::HugeJournal},
    {"AJournalPlantedWhileTheProgramWrites", Fall::JournalPlantedWhileWriting},
    {"AnotherAccountsJournalOfADeadClaimsCopiedToken", Fall::JournalOfACopiedToken},
    {"AnotherAccountsFirstLayoutJournalOf80MBOfZeros", Fall::JournalOfZeros},
    {"ADeadClaimOfAnAccountWithUmask077", Fall::DeadClaimUnreadable},
    {"AnotherAccountsClaimDatedInTheFuture", Fall::ClaimFromTheFuture},
    {"AFolderAtTheClaimsName", Fall::ClaimAFolder},
    {"AClaimTooLarge", Fall::ClaimTooLarge},
    {"AnotherAccountsStampDatedInTheFuture", Fall::StampFromTheFuture},
    {"AnotherAccountsBindingLockDatedInTheFuture", Fall::LockFromTheFuture},
    {"AnotherAccountsStampNamingProcessOne", Fall::StampOfProcessOne},
    {"AnotherAccountsJournalItMayNotRead", Fall::JournalItMayNotRead},
    {"AnotherAccountsBindingLockOf2GiB", Fall::LockOf2GiB},
    {"KilledInABatchFiledAgainRepairedAndCompressed", Fall::KilledInABatchThenRepaired},
};

bool OnTheShare(Fall fall)
{
    return fall == Fall::SameNameOneDatabase || fall == Fall::SameNameOneExchangeFolder ||
           fall == Fall::MountStopped;
}

// The longest wait for a state the programs reach: a claim, stamp or lock given way after its
// limit, the exams filed; generous for a loaded machine, as a row goes on as soon as it sees it.
constexpr int kCeiling = 100;
// The second computer's exams are numbered from here (names of their own).
constexpr int kFirstOfB = 20;
// 2100-01-01, a time no file of a living holder carries.
constexpr time_t kFuture = 4102444800;
// The name another computer of the clinic has.
const std::string kOtherComputer = "praxis-z";

// Why programs cannot run in namespaces of their own here, else "".
std::string NoNamespaces()
{
    QProcess probe;
    probe.start("unshare",
                {"--pid", "--fork", "--uts", "--mount-proc", "--kill-child", "hostname", "praxis-x"});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return "no PID and UTS namespaces of their own for the programs (unshare --pid --uts --mount-proc)";
    return "";
}

// Waits for `state` with the test's event loop running, looking four times a second.
template <typename State>
bool Until(int seconds, State state)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!state()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QTest::qWait(250);
    }
    return true;
}

bool Writes(const Computer& computer)
{
    const std::string title = computer.DatabaseTitle();
    return !title.empty() && title[0] != '[';
}

std::string Titles(const std::vector<const Computer*>& computers)
{
    std::string titles;
    for (const Computer* computer : computers)
        titles += "  " + computer->name + ": \"" + computer->DatabaseTitle() + "\"\n";
    return titles;
}

// The titles of programs that wrote one database at once, sampled four times a second for
// `seconds`: "" when never more than one did.
std::string TwoWriters(const std::vector<const Computer*>& computers, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::count_if(computers.begin(), computers.end(), [](const Computer* c) { return Writes(*c); }) >
            1)
            return Titles(computers);
        QTest::qWait(250);
    }
    return "";
}

// The texts of the notices on a running program's screen (the window trace writes them beside
// its list of windows, which the program's environment names).
std::string NoticeTexts(const Computer& computer)
{
    const std::string environment = TextOf("/proc/" + std::to_string(computer.ProgramId()) + "/environ");
    const std::string name = std::string("VELMORIN_WINDOW_TRACE=");
    const std::size_t at = environment.find(name);
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + name.size();
    return TextOf(environment.substr(from, environment.find('\0', from) - from) + "-texts");
}

std::string Screens(const std::vector<const Computer*>& computers)
{
    std::string screens;
    for (const Computer* computer : computers)
        screens += computer->name + "'s screen:\n" + computer->Screen() + "the notices' texts:\n" +
                   NoticeTexts(*computer);
    return screens;
}

std::vector<int> Range(int from, int count)
{
    std::vector<int> exams;
    for (int n = from; n < from + count; ++n)
        exams.push_back(n);
    return exams;
}

// --- Exams filed in this process, and what a writer leaves that dies in its batch ------------

// The name of exam n filed with the database classes in this process (not one that arrives).
std::string HereName(int n)
{
    return "Hier, " + Letters(n) + "w";
}
std::string HereMark(int n)
{
    return Upper("Hier, " + Letters(n) + "w");
}

// Files the exams `exams` (their HereName) into the database `phf` with the database classes, as the
// computer's installation would; true when every one was filed.
bool FiledHere(const Computer& computer, const std::string& phf, const std::vector<int>& exams)
{
    return computer.Within([&] {
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(phf) != 1)
            return false;
        std::vector<std::unique_ptr<GFRohdaten_klasse>> kept;
        Table_class table;
        for (int n : exams) {
            kept.push_back(std::make_unique<GFRohdaten_klasse>());
            importtest::ExamFuellen(*kept.back(), n, HereName(n));
            kept.back()->FormatSetzen(1);
            void* block = kept.back()->Kopf();
            table.Add(static_cast<int32_t>(kept.size()), block);
        }
        const int filed = db.RohdatenEinfuegen(&table, 1, 0, 1);
        db.Schliessen();
        return filed == static_cast<int>(exams.size());
    });
}

// The journal that stands beside the directory `phd`, named by whatever claim ("" none).
std::string StandingJournal(const std::string& phd)
{
    const std::vector<std::string> names = paarjournal::Namen({std::string(), phd});
    return names.empty() ? std::string() : names.front();
}

// The write step at which the writer of a batch dies: the first whose name begins with `prefix`
// once the pair's journal stands whole (a writer killed there).
struct DeathAt {
    std::string directory;
    std::string prefix;
};
DeathAt& Death()
{
    static DeathAt death;
    return death;
}
constexpr int kDiedAtTheStep = 42;
void DieAtTheStep(const char* step)
{
    struct stat info {};
    if (std::string(step).rfind(Death().prefix, 0) != 0)
        return;
    const std::string journal = StandingJournal(Death().directory);
    if (!journal.empty() && ::stat(journal.c_str(), &info) == 0 && info.st_size > 0)
        ::_exit(kDiedAtTheStep);
}

// Runs `work` in a child process, on a computer named `host` (a UTS namespace of its own) when
// one is given, and as the first process (1) of a PID namespace of its own when `first`; the
// child's exit code, -1 when it did not end by itself within a minute.
int InChild(const std::function<int()>& work, const std::string& host, bool first)
{
    const pid_t child = ::fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!host.empty() && (::unshare(CLONE_NEWUTS | (first ? CLONE_NEWPID : 0)) != 0 ||
                              ::sethostname(host.c_str(), host.size()) != 0))
            ::_exit(120);
        if (!first)
            ::_exit(work());
        const pid_t init = ::fork();
        if (init == 0)
            ::_exit(work());
        int status = 0;
        ::waitpid(init, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 121);
    }
    int status = 0;
    for (int i = 0; i < 6000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        QThread::msleep(10);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

// A batch of exams `exams` into the database `phf` by a writer that dies at the write step
// beginning with `step` once the journal stands (on a computer named `host`, as process 1 when
// `first`): the pair and the journal as it leaves them. True when it died there.
bool DiesInItsBatch(const Computer& computer, const std::string& phf, const std::vector<int>& exams,
                    const char* step, const std::string& host = std::string(), bool first = false)
{
    Death() = {fs::path(phf).replace_extension(".phd").string(), step};
    return InChild(
               [&] {
                   formats::SchreibSchrittHakenSetzen(&DieAtTheStep);
                   return FiledHere(computer, phf, exams) ? 0 : 1;
               },
               host, first) == kDiedAtTheStep;
}

// The journal a writer leaves that died with its batch into the database `phf` as it stands
// now: made on a copy under the same names, so that it names this pair and its lengths; ""
// when none was left.
std::string DeadWritersJournal(const Computer& computer, const std::string& phf, const std::string& host,
                               bool first)
{
    const std::string copy = testenv::FreshDir("rows-copy") + "/";
    const std::string name = fs::path(phf).filename().string();
    std::error_code ec;
    fs::copy_file(phf, copy + name, ec);
    fs::copy_file(fs::path(phf).replace_extension(".phd"), fs::path(copy + name).replace_extension(".phd"),
                  ec);
    if (ec || !DiesInItsBatch(computer, copy + name, {90, 91}, "phf", host, first))
        return "";
    const std::string journal = StandingJournal(fs::path(copy + name).replace_extension(".phd").string());
    return journal.empty() ? "" : TextOf(journal);
}

// Puts `bytes` at `path` whole (written beside, then renamed into place).
void Plant(const std::string& path, const std::string& bytes)
{
    std::ofstream(path + ".planting", std::ios::binary) << bytes;
    fs::rename(path + ".planting", path);
}

// The lines of the file at `path`.
std::vector<std::string> LinesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream text(TextOf(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// A journal of the pair "clinic.phf"/"clinic.phd" in the layout the program writes
// (formats/PairJournal.cpp): version 2 names its writer's holder line and claim token, version 1
// a process and computer; the old lengths of both files (version 2 the new ones too, -1 for a
// file the change leaves), one region of old bytes at the start of one file (0 the exam file, 1
// the directory), an FNV-1a checksum of all bytes before, the end mark.
struct PlantedJournal {
    int version = 2;
    std::string holder, token;  // version 2
    long process = 0;           // version 1
    std::string computer;       // version 1
    int64_t old[2] = {0, 0};
    int64_t now[2] = {-1, -1};  // version 2
    int file = 1;
    std::string bytes;
};
std::string JournalBytes(const PlantedJournal& j)
{
    std::string out = "VJRN";
    const auto number = [&out](int64_t value) {
        const auto u = static_cast<uint32_t>(static_cast<int32_t>(value));
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
    };
    const auto text = [&](const std::string& t) {
        number(static_cast<int64_t>(t.size()));
        out += t;
    };
    number(j.version);
    if (j.version == 2) {
        for (const std::string& t : {j.holder, j.token, std::string("clinic.phf"), std::string("clinic.phd")})
            text(t);
        for (const int64_t length : {j.old[0], j.old[1], j.now[0], j.now[1]})
            number(length);
    } else {
        number(j.process);
        text(j.computer);
        number(j.old[0]);
        number(j.old[1]);
    }
    for (const int64_t field : {int64_t{1}, int64_t{j.file}, int64_t{0}})
        number(field);
    text(j.bytes);
    uint32_t sum = 2166136261u;
    for (const char c : out)
        sum = (sum ^ static_cast<uint8_t>(c)) * 16777619u;
    number(static_cast<int32_t>(sum));
    return out + "VJND";
}

// What stands at `path` becomes another account's of the program's group, with `mode` and the
// write time `when` (0: as it is).
bool OfAnotherAccount(const std::string& path, mode_t mode, time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    return ::lchown(path.c_str(), OtherAccount::kUid, ::getegid()) == 0 && ::chmod(path.c_str(), mode) == 0 &&
           (when == 0 || ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// What a program of another computer (`kOtherComputer`) leaves that died holding it, made in a
// child by `make` (which leaves what it holds standing); true when made.
bool LeftByADeadProgram(const std::function<bool()>& make)
{
    return InChild([&] { return make() ? 0 : 1; }, kOtherComputer, false) == 0;
}

// --- The rows ---------------------------------------------------------------------------------

class ClaimRowTest : public ::testing::TestWithParam<ClaimRow> {
protected:
    void SetUp() override
    {
        testenv::Dialogs().Allow(DialogRequest::Kind::Information);
        // A copy of a database read while a program changes it may not open (its journal stands):
        // the reads that decide are made with the programs ended.
        testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    }

    // Each exam of `arrived` (arriving exams, by their kind's mark) and of `here` (filed in this
    // process) once in the database `entries`, or not at all while `waits` says it waits; no
    // other entry, none unreadable, at most two exam records an entry beside the header and
    // the reserve that a late writer's records may take.
    static void ExpectEachOnce(const Entries& entries, const std::vector<int>& arrived,
                               const std::vector<int>& here, const std::function<bool(int)>& waits,
                               const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_TRUE(entries.opens) << "the database does not open";
        std::vector<std::string> marks;
        std::string notOnce;
        for (int n : arrived) {
            const std::string mark = KindOf(n).mark(n);
            marks.push_back(mark);
            const int count = entries.Count(mark);
            if (count != 1 && !(count == 0 && waits && waits(n)))
                notOnce += " exam " + std::to_string(n) + " (" + mark + ") x" + std::to_string(count) +
                           (count == 0 && waits ? ", not waiting" : "");
        }
        for (int n : here) {
            marks.push_back(HereMark(n));
            if (const int count = entries.Count(HereMark(n)); count != 1)
                notOnce += " " + HereName(n) + " x" + std::to_string(count);
        }
        EXPECT_EQ(notOnce, "") << "exams not there once, among the entries\n" << Joined(entries.patients);
        std::vector<std::string> strangers;
        for (const std::string& patient : entries.patients)
            if (std::none_of(marks.begin(), marks.end(),
                             [&](const std::string& mark) { return Contains(Upper(patient), mark); }))
                strangers.push_back(patient);
        EXPECT_EQ(strangers, std::vector<std::string>{}) << "entries of no exam of the row, or unreadable";
        const long exams = static_cast<long>(arrived.size() + here.size());
        EXPECT_LE(entries.records, 1 + 2 * static_cast<long>(entries.patients.size()) + exams)
            << "exam records of the database";
    }
    static bool AllOnce(const Entries& entries, const std::vector<int>& arrived)
    {
        return std::all_of(arrived.begin(), arrived.end(),
                           [&](int n) { return entries.Count(KindOf(n).mark(n)) == 1; });
    }
    static std::string Counted(const Entries& entries, const std::vector<int>& exams)
    {
        std::string text;
        for (int n : exams)
            text += " " + KindOf(n).mark(n) + "x" + std::to_string(entries.Count(KindOf(n).mark(n)));
        return text;
    }
    // The program opens its database for writing (what stood in the way given way) and files the
    // exams `arrived` once each.
    static void FilesThemAll(Computer& computer, const std::string& phf, const std::vector<int>& arrived)
    {
        if (!Until(kCeiling, [&] { return Writes(computer); })) {
            ADD_FAILURE() << "the database never opened for writing: " << Titles({&computer})
                          << Screens({&computer});
            return;
        }
        EXPECT_TRUE(Until(kCeiling, [&] { return AllOnce(computer.Read(phf), arrived); }))
            << "not filed once:" << Counted(computer.Read(phf), arrived) << "\n"
            << Screens({&computer});
        EXPECT_TRUE(computer.Running()) << "the program ended";
    }
    // Filed once by the program, which then ends: the database holds these exams and no other.
    static void FiledAndEnded(Computer& computer, const std::string& phf, const std::vector<int>& arrived,
                              const std::vector<int>& here)
    {
        FilesThemAll(computer, phf, arrived);
        EXPECT_TRUE(computer.Stop()) << "the program did not end";
        ExpectEachOnce(computer.Read(phf), arrived, here, nullptr, "with the program ended");
        EXPECT_EQ(computer.WaitingFiles(), std::vector<std::string>{}) << "left in the exchange folder";
    }

    void SameName(const ClaimRow& row, SambaShare& share);
    void MountStopped(const ClaimRow& row, SambaShare& share);
    void Local(const ClaimRow& row);
};

TEST_P(ClaimRowTest, EveryExamOnceOneWriterOneReceiver)
{
    const ClaimRow& row = GetParam();
    if (!OtherAccount::Da())
        GTEST_SKIP() << OtherAccount::kOhneRoot;
    if (const std::string why = NoNamespaces(); !why.empty())
        GTEST_SKIP() << why;
    if (!OnTheShare(row.fall)) {
        Local(row);
        return;
    }
    if (const std::string why = SambaShare::Unavailable(Client::Smbnetfs); !why.empty())
        GTEST_SKIP() << "no Samba share through smbnetfs: " << why;
    SambaShare share(Client::Smbnetfs);
    ASSERT_TRUE(share.Ok()) << share.problem;
    if (row.fall == Fall::MountStopped)
        MountStopped(row, share);
    else
        SameName(row, share);
}

// Two computers set up from one image: one name, each its own PID namespace and mount.
void ClaimRowTest::SameName(const ClaimRow& row, SambaShare& share)
{
    const std::string rootA = share.MountFor('a');
    const std::string rootB = rootA.empty() ? "" : share.MountFor('b');
    ASSERT_FALSE(rootB.empty()) << share.problem;
    const std::string data = share.ServerRoot() + "data/";
    const std::string exchange = share.ServerRoot() + "exch/";
    fs::create_directories(data);
    fs::create_directories(exchange);
    const bool oneDatabase = row.fall == Fall::SameNameOneDatabase;
    const std::string sameName = "praxis";
    Computer a('a', oneDatabase ? rootA + "data/clinic.phf" : "", oneDatabase ? "" : rootA + "exch/",
               sameName);
    Computer b('b', oneDatabase ? rootB + "data/clinic.phf" : "", oneDatabase ? "" : rootB + "exch/",
               sameName);
    ASSERT_TRUE(a.made && b.made);
    const std::vector<const Computer*> both = {&a, &b};

    if (oneDatabase) {
        const std::string phf = data + "clinic.phf";
        ASSERT_TRUE(a.MakeDatabase(data));
        a.Start();
        ASSERT_TRUE(Until(40, [&] { return !a.DatabaseTitle().empty(); })) << Screens(both);
        b.Start();
        ASSERT_TRUE(Until(40, [&] { return !b.DatabaseTitle().empty(); })) << Screens(both);
        EXPECT_EQ(TwoWriters(both, 4), "") << "both computers write the database";
        const std::vector<int> examsA = Range(0, 4);
        const std::vector<int> examsB = Range(kFirstOfB, 4);
        for (std::size_t i = 0; i < examsA.size(); ++i) {
            a.Arrives(examsA[i]);
            b.Arrives(examsB[i]);
        }
        // The writer's exams filed once each; the other's once or waiting.
        const Computer& writer = Writes(b) ? b : a;
        const std::vector<int>& writersExams = &writer == &a ? examsA : examsB;
        EXPECT_TRUE(Until(kCeiling, [&] { return AllOnce(a.Read(phf), writersExams); }))
            << "the writer's exams:" << Counted(a.Read(phf), writersExams) << "\n"
            << Screens(both);
        EXPECT_EQ(TwoWriters(both, 4), "") << "both computers write the database";
        EXPECT_TRUE(a.Stop() && b.Stop()) << "a program did not end";
        std::vector<int> all = examsA;
        all.insert(all.end(), examsB.begin(), examsB.end());
        ExpectEachOnce(
            a.Read(phf), all, {}, [&](int n) { return n < kFirstOfB ? a.Waits(n) : b.Waits(n); },
            "with both programs ended");
        return;
    }

    // One exchange folder on the share, a database each: the first computer receives; after the
    // second started, the exams come a few at a time over a quarter of a minute.
    ASSERT_TRUE(a.MakeDatabase(a.LocalData()) && b.MakeDatabase(b.LocalData()));
    const std::vector<int> exams = Range(0, 8);
    const auto filed = [&](int n) {
        return a.Read(a.LocalDatabase()).Count(KindOf(n).mark(n)) +
               b.Read(b.LocalDatabase()).Count(KindOf(n).mark(n));
    };
    a.Start();
    ASSERT_TRUE(Until(40, [&] { return !a.DatabaseTitle().empty(); })) << Screens(both);
    for (int n : {0, 1})
        a.Arrives(n, exchange);
    ASSERT_TRUE(Until(kCeiling, [&] { return filed(0) == 1 && filed(1) == 1; }))
        << "the first computer does not receive\n"
        << Screens(both);
    b.Start();
    ASSERT_TRUE(Until(40, [&] { return !b.DatabaseTitle().empty(); })) << Screens(both);
    for (int n = 2; n < 8; n += 2) {
        a.Arrives(n, exchange);
        a.Arrives(n + 1, exchange);
        QTest::qWait(5000);
    }
    EXPECT_TRUE(
        Until(kCeiling,
              [&] { return std::all_of(exams.begin(), exams.end(), [&](int n) { return filed(n) == 1; }); }))
        << "not filed once:\n  " << a.name << " a:" << Counted(a.Read(a.LocalDatabase()), exams) << "\n  "
        << b.name << " b:" << Counted(b.Read(b.LocalDatabase()), exams) << "\n"
        << Screens(both);
    // The work files of the exams filed go before the programs end.
    EXPECT_TRUE(Until(kCeiling, [&] { return NamesBelow(exchange, Waiting).empty(); }))
        << "left in the exchange folder while the programs ran:\n"
        << Joined(NamesBelow(exchange, Waiting));
    EXPECT_TRUE(a.Stop() && b.Stop()) << "a program did not end";
    const Entries entriesA = a.Read(a.LocalDatabase());
    const Entries entriesB = b.Read(b.LocalDatabase());
    ExpectEachOnce(entriesA, exams, {}, nullptr, "the first computer's database");
    EXPECT_EQ(entriesB.patients, std::vector<std::string>{}) << "the second computer received too";
    EXPECT_EQ(NamesBelow(exchange, Waiting), std::vector<std::string>{}) << "left in the exchange folder";
}

// The writer's mount stops at a step of its batch, for twice the claim's limit at least and until
// the other computer, which views the database with exams of its own waiting, took it over.
void ClaimRowTest::MountStopped(const ClaimRow& row, SambaShare& share)
{
    const std::string rootA = share.MountFor('a');
    const std::string rootB = rootA.empty() ? "" : share.MountFor('b');
    ASSERT_FALSE(rootB.empty()) << share.problem;
    const std::string data = share.ServerRoot() + "data/";
    const std::string phf = data + "clinic.phf";
    fs::create_directories(data);
    Computer a('a', rootA + "data/clinic.phf", "");
    Computer b('b', rootB + "data/clinic.phf", "");
    ASSERT_TRUE(a.made && b.made);
    ASSERT_TRUE(a.MakeDatabase(data));
    const std::vector<const Computer*> both = {&a, &b};
    // The writer's pair as its calls name it.
    const std::string atA = fs::weakly_canonical(rootA + "data").string() + "/clinic.";
    const char* const first[] = {"", "write HANG ", "write HANG ", "sync HANG ", "remove HANG "};
    const char* const file[] = {"", "phf", "phf", "phf", "phd-journal"};
    const auto s = static_cast<std::size_t>(row.step);
    a.Start();
    ASSERT_TRUE(Until(40, [&] { return Writes(a); })) << "the first program does not write\n"
                                                      << Screens(both);
    b.Start();
    ASSERT_TRUE(Until(40, [&] { return !b.DatabaseTitle().empty(); })) << Screens(both);
    EXPECT_FALSE(Writes(b)) << "the second opened it for writing too: " << Titles(both);
    a.Faults(first[s] + atA + file[s]);

    // The pair on the server before the batch, and the writer standing still with its journal
    // there, past the step (what the server shows for two seconds while the seam holds it).
    const auto size = [&](const char* ending) {
        std::error_code ec;
        const auto bytes = fs::file_size(data + "clinic." + ending, ec);
        return ec ? uintmax_t{0} : bytes;
    };
    const uintmax_t phfBefore = size("phf");
    const std::string phdBefore = TextOf(data + "clinic.phd");
    const std::vector<int> examsA = Range(0, 3);
    const std::vector<int> examsB = Range(kFirstOfB, 2);
    for (int n : examsB)
        b.Arrives(n);
    for (int n : examsA)
        a.Arrives(n);
    // True once the writer stands still past the step for `still`, its journal there.
    const auto standsStill = [&](const std::function<bool()>& past, std::chrono::milliseconds still) {
        std::string seen;
        auto since = std::chrono::steady_clock::now();
        const auto end = since + std::chrono::seconds(kCeiling);
        while (std::chrono::steady_clock::now() < end) {
            const std::string now = std::to_string(size("phf")) + TextOf(data + "clinic.phd") +
                                    StandingJournal(data + "clinic.phd");
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            }
            if (!StandingJournal(data + "clinic.phd").empty() && past() &&
                std::chrono::steady_clock::now() - since > still)
                return true;
            QTest::qWait(20);
        }
        return false;
    };
    const auto examFileWritten = [&] { return size("phf") > phfBefore; };
    const auto directoryWritten = [&] {
        return examFileWritten() && TextOf(data + "clinic.phd") != phdBefore;
    };
    // The claim's write time on the server, which changes at each renewal.
    const auto renewed = [&] {
        std::error_code ec;
        return fs::last_write_time(data + "clinic.phd.writer", ec);
    };
    // Waits for the next renewal; false when none comes.
    const auto nextRenewal = [&] {
        const auto last = renewed();
        for (int look = 0; renewed() == last; ++look) {
            if (look >= 500)
                return false;
            QTest::qWait(20);
        }
        return true;
    };
    bool held = standsStill(row.step == Step::JournalWritten || row.step == Step::ExamFileWritten
                                ? std::function<bool()>([&] { return size("phf") == phfBefore; })
                                : directoryWritten,
                            std::chrono::seconds(2));
    if (held && row.step == Step::ExamFileWritten) {
        // Past the exam file's writes, held at the directory's first. The rule names the claim
        // beside the directory too: it goes in right after a renewal of the claim and the mount
        // stops well before the next, so that no renewal stands held with the claim open on the
        // share, which would keep the other computer from setting it aside.
        held = nextRenewal();
        a.Faults("write HANG " + atA + "phd");
        held = held && standsStill(examFileWritten, std::chrono::milliseconds(300));
    } else if (held) {
        // The mount stops right after a renewal of the claim, for the same reason.
        held = nextRenewal();
        QTest::qWait(300);
    }
    ASSERT_TRUE(held) << "the writer's batch never stood at the step\n" << Screens(both);

    // Its mount stands: the call held goes into it and waits there, as do the claim's renewals.
    // It stands for twice the claim's limit at least, and until the other computer took the
    // database over and filed its own exams.
    ASSERT_TRUE(share.MountStops('a', true));
    a.Faults("");
    QTest::qWait(2 * kClaimSeconds * 1000);
    EXPECT_TRUE(Until(kCeiling, [&] { return AllOnce(a.Read(phf), examsB); }))
        << "the other computer did not take the database over while the writer's mount stood:"
        << Counted(a.Read(phf), examsB) << "\n"
        << Titles(both) << Screens({&b});
    ASSERT_TRUE(share.MountStops('a', false));

    // The mount answers again: from then on one writer at most, the other computer's exams filed
    // or waiting, the first's each once or waiting.
    EXPECT_TRUE(Until(kCeiling, [&] { return !(Writes(a) && Writes(b)); }))
        << "two writers long after the mount answered again:\n"
        << Titles(both) << Screens(both);
    EXPECT_EQ(TwoWriters(both, 4), "") << "two writers after the mount answered again";
    QTest::qWait(3000);
    EXPECT_TRUE(a.Stop() && b.Stop()) << "a program did not end";
    std::vector<int> all = examsA;
    all.insert(all.end(), examsB.begin(), examsB.end());
    ExpectEachOnce(
        a.Read(phf), all, {}, [&](int n) { return n < kFirstOfB ? a.Waits(n) : b.Waits(n); },
        "with both programs ended");

    // Each opens the database again alone and files what waits there.
    for (Computer* computer : {&a, &b}) {
        const std::vector<int>& own = computer == &a ? examsA : examsB;
        if (std::none_of(own.begin(), own.end(), [&](int n) { return computer->Waits(n); }))
            continue;
        computer->Start();
        EXPECT_TRUE(Until(kCeiling, [&] { return AllOnce(a.Read(phf), own); }))
            << computer->name << " alone:" << Counted(a.Read(phf), own) << "\n"
            << Screens(both);
        EXPECT_TRUE(computer->Stop()) << "the program did not end";
    }
    ExpectEachOnce(a.Read(phf), all, {}, nullptr, "at the end");
}

// One computer, its database and exchange folder on its own disk; what stands beside them is
// planted by the test.
void ClaimRowTest::Local(const ClaimRow& row)
{
    const std::string exchange = testenv::ShortDir("rows-x") + "/";
    const bool ownExchange = row.fall == Fall::StampFromTheFuture || row.fall == Fall::LockFromTheFuture ||
                             row.fall == Fall::StampOfProcessOne || row.fall == Fall::LockOf2GiB;
    Computer a('a', "", ownExchange ? exchange : "");
    ASSERT_TRUE(a.made);
    const std::string data = a.LocalData();
    const std::string phf = a.LocalDatabase();
    const std::string journal = data + "clinic.phd-journal";
    const std::string claim = data + "clinic.phd.writer";
    const std::vector<const Computer*> one = {&a};
    const auto arrive = [&](const std::vector<int>& exams) {
        for (int n : exams)
            a.Arrives(n, ownExchange ? exchange : "");
    };
    const std::vector<int> before = Range(0, 2);  // filed by the program before the trouble
    const std::vector<int> after = Range(2, 2);   // arriving with the trouble standing

    switch (row.fall) {
        case Fall::JournalUnreadableAtFirst: {
            // Exams of the database, then a batch cut off before its commit (its entries in the
            // directory, not committed); the next program's first reads of the journal fail (EIO,
            // as on a share that hiccups), the one of its open among them.
            ASSERT_TRUE(a.MakeDatabase(data));
            ASSERT_TRUE(FiledHere(a, phf, {0, 3, 6}));
            ASSERT_TRUE(DiesInItsBatch(a, phf, {1, 2, 4}, "phd-stapel-vorher"));
            a.Faults("open EIO count=3 " + fs::weakly_canonical(journal).string());
            a.Start();
            arrive(after);
            FiledAndEnded(a, phf, after, {0, 3, 6});
            return;
        }
        case Fall::StaleJournalUnderANewName: {
            // A database whose writer died in a batch is deleted, its journal left; a new one is
            // made under its name (File > New, then saved there), receives, and is opened again.
            ASSERT_TRUE(a.MakeDatabase(data));
            ASSERT_TRUE(FiledHere(a, phf, {0, 1, 2}));
            ASSERT_TRUE(DiesInItsBatch(a, phf, {3}, "phf"));
            fs::remove(phf);
            fs::remove(data + "clinic.phd");
            ASSERT_FALSE(StandingJournal(data + "clinic.phd").empty());
            ASSERT_TRUE(a.MakeDatabase(data));
            a.Start();
            arrive(after);
            FiledAndEnded(a, phf, after, {});
            a.Start();
            EXPECT_TRUE(Until(40, [&] { return Writes(a); })) << Screens(one);
            EXPECT_TRUE(a.Stop());
            ExpectEachOnce(a.Read(phf), after, {}, nullptr, "opened again");
            return;
        }
        case Fall::JournalOfProcessOne:
        case Fall::HugeJournal: {
            // A writer of this computer's name died in its batch: process 1 of its namespace
            // (another program's id here: the shell of the program's namespace), or its journal
            // grew to 2 GiB of nothing on the disk.
            ASSERT_TRUE(a.MakeDatabase(data));
            ASSERT_TRUE(FiledHere(a, phf, {0, 1}));
            const bool first = row.fall == Fall::JournalOfProcessOne;
            const std::string bytes = DeadWritersJournal(a, phf, first ? a.name : "", first);
            ASSERT_FALSE(bytes.empty()) << "the dead writer left no journal";
            Plant(journal, bytes);
            if (!first)
                fs::resize_file(journal, uintmax_t{1} << 31);
            a.Start();
            arrive(after);
            if (!first)
                EXPECT_TRUE(Until(kCeiling, [&] { return Contains(NoticeTexts(a), "clinic.phd-journal"); }))
                    << "the journal set aside is not told\n"
                    << Screens(one);
            FilesThemAll(a, phf, after);
            if (!first) {
                // Read within a bound, never whole: the program's memory and the pair stay small.
                const std::string status = TextOf("/proc/" + std::to_string(a.ProgramId()) + "/status");
                const std::size_t at = status.find("VmHWM:");
                ASSERT_NE(at, std::string::npos) << status;
                EXPECT_LT(std::stol(status.substr(at + 6)), 512L * 1024) << "kB at most resident";
                std::error_code ec;
                EXPECT_LT(fs::file_size(phf, ec) + fs::file_size(data + "clinic.phd", ec),
                          uintmax_t{1} << 20);
            }
            EXPECT_TRUE(a.Stop());
            ExpectEachOnce(a.Read(phf), after, {0, 1}, nullptr, "with the program ended");
            return;
        }
        case Fall::JournalPlantedWhileWriting: {
            // While the program writes, a journal of its pair as it stands, of a writer that died,
            // is planted beside it.
            ASSERT_TRUE(a.MakeDatabase(data));
            a.Start();
            arrive(before);
            FilesThemAll(a, phf, before);
            const std::string bytes = DeadWritersJournal(a, phf, "", false);
            ASSERT_FALSE(bytes.empty()) << "the dead writer left no journal";
            Plant(journal, bytes);
            arrive(after);
            std::vector<int> all = before;
            all.insert(all.end(), after.begin(), after.end());
            FiledAndEnded(a, phf, all, {});
            return;
        }
        case Fall::JournalOfACopiedToken:
        case Fall::JournalOfZeros: {
            // A program of another computer died holding the database, which holds filed exams;
            // before the program starts, another account of the clinic's group puts a journal
            // beside it that the open would take for that program's: one naming its claim (holder
            // line and token copied from the group-readable claim) that puts the directory back as
            // it stood two exams ago, beside a pair the group may only read (0640, umask 027); or
            // one of the first layout naming its process and computer, 80 MB of zeros for the
            // exam file, beside a pair the group writes.
            const bool copied = row.fall == Fall::JournalOfACopiedToken;
            ASSERT_TRUE(a.MakeDatabase(data));
            ASSERT_TRUE(FiledHere(a, phf, {0, 1}));
            const std::string earlier = TextOf(data + "clinic.phd");
            ASSERT_TRUE(FiledHere(a, phf, {2, 3}));
            ASSERT_TRUE(LeftByADeadProgram([&] {
                return (new platform::ShareClaim())->Take(claim, "Torvale") ==
                       platform::ShareClaim::Result::Taken;
            }));
            ASSERT_TRUE(OfAnotherAccount(claim, 0660, ::time(nullptr) - 3600));
            const std::vector<std::string> held = LinesOf(claim);
            ASSERT_GE(held.size(), 5u) << TextOf(claim);
            PlantedJournal j;
            const auto length = [&](const char* ending) {
                return static_cast<int64_t>(fs::file_size(data + "clinic." + ending));
            };
            if (copied) {
                j.holder = held[4];
                j.token = held[3];
                j.old[0] = length("phf");
                j.old[1] = static_cast<int64_t>(earlier.size());
                j.now[1] = length("phd");
                j.bytes = earlier;
            } else {
                j.version = 1;
                j.process = std::stol(held[2]);
                j.computer = held[0];
                j.old[0] = int64_t{65536} * 1280;
                j.old[1] = length("phd");
                j.file = 0;
                j.bytes.assign(static_cast<std::size_t>(j.old[0]), '\0');
            }
            for (const char* ending : {"phf", "phd"})
                fs::permissions(data + "clinic." + ending,
                                copied
                                    ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                    : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::group_write);
            Plant(journal, JournalBytes(j));
            ASSERT_TRUE(OfAnotherAccount(journal, 0640, 0));
            a.Start();
            arrive(after);
            EXPECT_TRUE(Until(kCeiling, [&] { return Contains(NoticeTexts(a), "clinic.phd-journal"); }))
                << "the journal set aside is not told\n"
                << Screens(one);
            FiledAndEnded(a, phf, after, {0, 1, 2, 3});
            EXPECT_FALSE(fs::exists(journal)) << "the journal stands at its name";
            EXPECT_FALSE(
                NamesBelow(
                    data, [](const std::string& name) { return Contains(name, "clinic.phd-journal.aside-"); })
                    .empty())
                << "the journal was not set aside";
            return;
        }
        case Fall::ClaimFromTheFuture: {
            // While the program writes, another account's program of another computer puts its
            // claim in place of the writer's, dated 2100, and dies.
            ASSERT_TRUE(a.MakeDatabase(data));
            a.Start();
            arrive(before);
            FilesThemAll(a, phf, before);
            const std::string elsewhere = testenv::FreshDir("rows-claim") + "/clinic.phd.writer";
            ASSERT_TRUE(LeftByADeadProgram([&] {
                return (new platform::ShareClaim())->Take(elsewhere, "Torvale") ==
                       platform::ShareClaim::Result::Taken;
            }));
            ASSERT_TRUE(OfAnotherAccount(elsewhere, 0660, kFuture));
            fs::rename(elsewhere, claim);
            EXPECT_TRUE(Until(kCeiling, [&] { return !Writes(a); }))
                << "the writer did not see its claim taken: " << Titles(one);
            arrive(after);
            std::vector<int> all = before;
            all.insert(all.end(), after.begin(), after.end());
            FiledAndEnded(a, phf, all, {});
            return;
        }
        case Fall::DeadClaimUnreadable:
        case Fall::ClaimAFolder:
        case Fall::ClaimTooLarge: {
            // What stands at the claim's name and nobody renews gives way, is set aside and told:
            // the claim of a program of an account with umask 077 that died an hour ago, which
            // the program may not read (it runs as a user: root's override is dropped for the
            // programs this test starts), a folder, a file too large for a claim.
            ASSERT_TRUE(a.MakeDatabase(data));
            if (row.fall == Fall::DeadClaimUnreadable) {
                ASSERT_TRUE(LeftByADeadProgram([&] {
                    return (new platform::ShareClaim())->Take(claim, "Torvale") ==
                           platform::ShareClaim::Result::Taken;
                }));
                ASSERT_TRUE(OfAnotherAccount(claim, 0600, ::time(nullptr) - 3600));
                for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                    ASSERT_EQ(prctl(PR_CAPBSET_DROP, capability, 0, 0, 0), 0);
            } else if (row.fall == Fall::ClaimAFolder) {
                fs::create_directory(claim);
                ASSERT_TRUE(OfAnotherAccount(claim, 02770, 0));
            } else {
                Plant(claim, std::string(4096, 'x'));
                ASSERT_TRUE(OfAnotherAccount(claim, 0660, 0));
            }
            a.Start();
            arrive(after);
            EXPECT_TRUE(Until(kCeiling, [&] { return Contains(NoticeTexts(a), "clinic.phd.writer"); }))
                << "what stood at the claim's name is not told\n"
                << Screens(one);
            FiledAndEnded(a, phf, after, {});
            return;
        }
        case Fall::StampFromTheFuture: {
            // While the program receives, another computer's program writes its polling stamp
            // (another account's, dated 2100) and dies.
            ASSERT_TRUE(a.MakeDatabase(data));
            a.Start();
            arrive(before);
            FilesThemAll(a, phf, before);
            ASSERT_TRUE(LeftByADeadProgram([&] {
                return a.Within([&] { return System_klasse::PollingStempelSchreiben(exchange) == 1; });
            }));
            ASSERT_TRUE(OfAnotherAccount(exchange + "RxDLL_LastPolling.dat", 0660, kFuture));
            EXPECT_TRUE(Until(kCeiling, [&] { return Contains(a.Screen(), kOtherComputer); }))
                << "the receiver did not step back for the other computer's stamp\n"
                << Screens(one);
            arrive(after);
            std::vector<int> all = before;
            all.insert(all.end(), after.begin(), after.end());
            FiledAndEnded(a, phf, all, {});
            return;
        }
        case Fall::LockFromTheFuture: {
            // Another account's program of another computer died while it bound the receivers:
            // its binding lock, dated 2100, stands as the program starts.
            ASSERT_TRUE(a.MakeDatabase(data));
            const std::string lock = exchange + "RxDLL_Binding.lck";
            ASSERT_TRUE(LeftByADeadProgram([&] {
                return (new platform::OwnedLockFile())->Take(lock, 30) ==
                       platform::OwnedLockFile::Result::Taken;
            }));
            ASSERT_TRUE(OfAnotherAccount(lock, 0660, kFuture));
            a.Start();
            arrive(after);
            FiledAndEnded(a, phf, after, {});
            return;
        }
        case Fall::StampOfProcessOne: {
            // While the program receives, another account writes a polling stamp once, never to
            // change it again, naming process 1 of the program's boot and PID namespace (the shell
            // of its namespace here) with its start time, which anyone may read in /proc.
            ASSERT_TRUE(a.MakeDatabase(data));
            a.Start();
            const std::string stamp = exchange + "RxDLL_LastPolling.dat";
            ASSERT_TRUE(Until(40, [&] { return Contains(TextOf(stamp), a.name); }))
                << "the program never wrote its stamp\n"
                << Screens(one);
            // The fields of /proc/<pid>/stat from the state on (the third).
            const auto statOf = [](const std::string& pid) {
                const std::string text = TextOf("/proc/" + pid + "/stat");
                std::istringstream fields(text.substr(text.rfind(')') + 2));
                std::vector<std::string> all{"", "", ""};
                for (std::string field; fields >> field;)
                    all.push_back(field);
                return all;
            };
            const std::string shell = statOf(std::to_string(a.ProgramId()))[4];  // its parent
            ASSERT_TRUE(Contains(TextOf("/proc/" + shell + "/status"), "NSpid:\t" + shell + "\t1\n"))
                << "the program's parent is not the first process of its namespace";
            platform::HolderIdentity first = platform::OwnHolder();
            first.token = platform::RandomToken();
            first.pid = 1;
            first.started = std::stoll(statOf(shell)[22]);
            const std::string space = fs::read_symlink("/proc/" + shell + "/ns/pid").string();  // pid:[n]
            first.space = space.substr(5, space.size() - 6);
            const std::string own = TextOf(stamp);
            Plant(stamp, own.substr(0, own.find('\r')) + "\r\nTorvale\r\n" + kOtherComputer + "\r\n1\r\n" +
                             platform::HolderLine(first) + "\r\n");
            ASSERT_TRUE(OfAnotherAccount(stamp, 0660, 0));
            arrive(after);
            struct stat planted {};
            ASSERT_EQ(::lstat(stamp.c_str(), &planted), 0);
            const std::string named =
                "RxDLL_LastPolling.dat of the account \"" + platform::OwnerInWords(planted) + "\"";
            EXPECT_TRUE(Until(kCeiling, [&] { return Contains(a.Screen(), named); }))
                << "while the stamp holds, the title does not name it and its owner\n"
                << Screens(one);
            FiledAndEnded(a, phf, after, {});
            return;
        }
        case Fall::JournalItMayNotRead:
        case Fall::LockOf2GiB: {
            // Before the start, another account leaves what nobody renews: at the journal's name
            // a file of 8 bytes of mode 000, which the program may not read (root's override
            // dropped for the programs this test starts), or 2 GiB of nothing on the disk at the
            // binding lock's name. It gives way after its limit, is told naming the file, and is
            // kept aside under a name of its own.
            ASSERT_TRUE(a.MakeDatabase(data));
            const bool journalRow = row.fall == Fall::JournalItMayNotRead;
            const std::string planted = journalRow ? journal : exchange + "RxDLL_Binding.lck";
            if (journalRow) {
                ASSERT_TRUE(FiledHere(a, phf, {0, 1}));
            }
            Plant(planted, "8 bytes.");
            if (journalRow) {
                ASSERT_TRUE(OfAnotherAccount(planted, 0, 0));
                for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                    ASSERT_EQ(prctl(PR_CAPBSET_DROP, capability, 0, 0, 0), 0);
            } else {
                fs::resize_file(planted, uintmax_t{1} << 31);
                ASSERT_TRUE(OfAnotherAccount(planted, 0660, 0));
            }
            struct stat was {};
            ASSERT_EQ(::lstat(planted.c_str(), &was), 0);
            const std::string owner = journalRow ? "" : "of the account \"" + platform::OwnerInWords(was);
            a.Start();
            arrive(after);
            const std::string name = fs::path(planted).filename().string();
            EXPECT_TRUE(Until(kCeiling,
                              [&] {
                                  const std::string texts = NoticeTexts(a);
                                  return Contains(texts, name) && Contains(texts, "was set aside") &&
                                         Contains(texts, owner);
                              }))
                << "what stood at " << name << " is not told set aside\n"
                << Screens(one);
            FiledAndEnded(a, phf, after, journalRow ? std::vector<int>{0, 1} : std::vector<int>{});
            std::vector<std::string> kept;
            for (const auto& entry : fs::directory_iterator(fs::path(planted).parent_path()))
                if (entry.path().filename().string().rfind(name + ".aside-", 0) == 0 &&
                    fs::file_size(entry.path()) == static_cast<uintmax_t>(was.st_size))
                    kept.push_back(entry.path().filename().string());
            EXPECT_EQ(kept.size(), 1u) << "not kept once aside: " << Joined(kept);
            return;
        }
        case Fall::KilledInABatchThenRepaired: {
            // The program is killed in a batch once its exam records are written (held at the exam
            // file's sync), started again: it plays the batch back and files the exams again. A
            // Repair and a compress (of another program) then list each exam once, and the compress
            // asks nothing about exams nobody deleted.
            ASSERT_TRUE(a.MakeDatabase(data));
            ASSERT_TRUE(FiledHere(a, phf, {0, 1}));
            const uintmax_t phfBefore = fs::file_size(phf);
            a.Start();
            ASSERT_TRUE(Until(40, [&] { return Writes(a); })) << Screens(one);
            a.Faults("sync HANG " + fs::weakly_canonical(phf).string());
            arrive(after);
            uintmax_t seen = 0;
            auto since = std::chrono::steady_clock::now();
            // True once the exam file grew and stood still for two seconds, the journal there.
            const auto standsAtTheSync = [&] {
                std::error_code ec;
                const uintmax_t now = fs::file_size(phf, ec);
                if (now != seen) {
                    seen = now;
                    since = std::chrono::steady_clock::now();
                }
                return !StandingJournal(data + "clinic.phd").empty() && now > phfBefore &&
                       std::chrono::steady_clock::now() - since > std::chrono::seconds(2);
            };
            ASSERT_TRUE(Until(kCeiling, standsAtTheSync)) << "the batch never stood at the exam file's sync\n"
                                                          << Screens(one);
            a.Kill();
            a.Faults("");
            // On one computer the program started again sees the killed one's import pass ended
            // (its process is gone) and takes its exams up at once; here each start has a process
            // namespace of its own, so that pass's record is taken away as that program would.
            std::error_code ec;
            for (fs::recursive_directory_iterator it(fs::path(data).parent_path().parent_path(), ec), end;
                 !ec && it != end; it.increment(ec))
                if (it->path().filename().string().rfind("RxDLL_Import_", 0) == 0)
                    fs::remove(it->path(), ec);
            a.Start();
            FilesThemAll(a, phf, after);
            EXPECT_TRUE(a.Stop());
            const int kopien = a.Within([&] {
                VelmorinDatenbank_klasse db;
                if (db.Oeffnen(phf) != 1)
                    return -1;
                int voll = 0;
                std::vector<uint8_t> record(phf::kSatzGroesse);
                for (int n = 0; n < db.PhfDatei.RecordAnzahl(); ++n)
                    voll += db.PhfDatei.RecordLesen(n, record.data()) == 0 && !phf::Leer(record.data());
                EXPECT_EQ(db.Reparieren(0), 0);
                testenv::Dialogs().ClearShown();
                testenv::Dialogs().Answer(MessageDialogBase::kButton1);  // yes, compress
                EXPECT_EQ(db.Komprimieren(1, 1), 0);
                for (const DialogRequest& d : testenv::Dialogs().Shown())
                    EXPECT_FALSE(Contains(d.text, "nobody deleted")) << d.text;
                db.Schliessen();
                return voll - 4;
            });
            EXPECT_GT(kopien, 0) << "no record of the batch killed stayed in the exam file";
            ExpectEachOnce(a.Read(phf), after, {0, 1}, nullptr, "after Repair and compress");
            return;
        }
        default:
            FAIL() << "no local row";
    }
}

INSTANTIATE_TEST_SUITE_P(Claims, ClaimRowTest, ::testing::ValuesIn(kClaimRows),
                         [](const ::testing::TestParamInfo<ClaimRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
