#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "core/System.h"
#include "core/Zeit.h"
#include "platform/Clock.h"
#include "platform/HolderIdentity.h"
#include "platform/LiveMark.h"
#include "platform/LockCalls.h"
#include "platform/Machine.h"
#include "platform/RenewalWatch.h"
#include "platform/Root.h"
#include "platform/WorkFolders.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {
using platform::LocalDateTime;

// Dates without a change of daylight saving time around them.
LocalDateTime Am24(int h, int m, int s)
{
    return {2026, 8, 24, h, m, s, 0};
}
LocalDateTime Am25(int h, int m, int s)
{
    return {2026, 8, 25, h, m, s, 0};
}

// Identities of writers other than this process, as their stamps name them.
// A process of this computer's name and this process's id, in another PID namespace (a second
// computer set up from the same image, or a container).
platform::HolderIdentity Zwilling()
{
    platform::HolderIdentity wer = platform::OwnHolder();
    wer.token = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
    wer.space = wer.space == "4026531001" ? "4026531002" : "4026531001";
    return wer;
}
// A process of another computer.
platform::HolderIdentity Fern()
{
    platform::HolderIdentity wer;
    wer.token = "6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b6b";
    wer.boot = "0c0ffee0-0000-4000-8000-000000000001";
    wer.space = "4026531836";
    wer.pid = 4711;
    wer.started = 1234;
    return wer;
}
// The process `ended` of this computer, which ended.
platform::HolderIdentity Beendet(pid_t ended)
{
    platform::HolderIdentity wer = platform::OwnHolder();
    wer.token = "7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c";
    wer.pid = ended;
    return wer;
}

// A stamp's text: the first line, the program, its computer and its process, and the identity
// line when one is given.
std::string StempelText(const std::string& erste, const std::string& programm, const std::string& computer,
                        int64_t prozess, const platform::HolderIdentity* wer)
{
    return erste + "\r\n" + programm + "\r\n" + computer + "\r\n" + std::to_string(prozess) + "\r\n" +
           (wer ? platform::HolderLine(*wer) + "\r\n" : std::string());
}

// A process id that ran and ended (reaped).
pid_t BeendeterProzess()
{
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    return ended;
}

// The clock the renewal watch measures with, moved on by the test (no waiting).
class Erneuerungsuhr {
public:
    Erneuerungsuhr()
    {
        platform::ForgetAllRenewals();
        platform::SetRenewalClock([this] { return jetzt_; });
    }
    ~Erneuerungsuhr()
    {
        platform::SetRenewalClock({});
        platform::ForgetAllRenewals();
    }
    Erneuerungsuhr(const Erneuerungsuhr&) = delete;
    Erneuerungsuhr& operator=(const Erneuerungsuhr&) = delete;
    void Vor(int sekunden) { jetzt_ += std::chrono::seconds(sekunden); }

private:
    std::chrono::steady_clock::time_point jetzt_ = std::chrono::steady_clock::now();
};

// 2100-01-01 00:00:00 UTC: a write time far in the future.
constexpr time_t kZukunft = 4102444800;

class PollingStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testenv::FreshDir("PollingStamp") + "/";
        stamp_ = folder_ + "RxDLL_LastPolling.dat";
    }
    void TearDown() override
    {
        // Ends the refreshing of a stamp this test wrote, too: the next test's fresh folder has
        // the same name, and a stamp it puts there must stay as it put it.
        System_klasse::PollingStempelLoeschen(folder_);
        platform::ClearFixedLocalTime();
        platform::ForgetAllRenewals();
    }

    // Calendar seconds of a local date and time, as the clock counts them.
    static int64_t SecondsOf(const LocalDateTime& when)
    {
        platform::SetFixedLocalTime(when);
        return platform::CalendarSeconds();
    }

    void SetWriteTime(const LocalDateTime& when)
    {
        const int64_t seconds = SecondsOf(when);
        written_ = seconds;
        const timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(utimes(stamp_.c_str(), times), 0);
    }

    // The stamp's write time `age` seconds before the real present: its age on the share, which
    // the share's clock (the real one here) measures, whatever time the test puts this computer at.
    void MakeOld(int64_t age)
    {
        struct stat info {};
        if (lstat(stamp_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return;
        // To the nanosecond: a write time cut to the whole second would be up to a second older,
        // and a case 29 s old would read as 30 s on a slow build.
        timespec jetzt{};
        clock_gettime(CLOCK_REALTIME, &jetzt);
        jetzt.tv_sec -= static_cast<time_t>(age);
        const timespec times[2] = {jetzt, jetzt};
        ASSERT_EQ(utimensat(AT_FDCWD, stamp_.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    // A stamp file with this content, last written at `written` by a receiver that runs (this
    // process, which marks the folder as every writer does).
    void PutStamp(const std::string& content, const LocalDateTime& written)
    {
        ASSERT_TRUE(platform::HoldLiveMark(folder_));
        std::ofstream(stamp_, std::ios::binary) << content;
        SetWriteTime(written);
    }

    // What a receiver leaves: the stamp written by the writer at `written`.
    void Poll(const LocalDateTime& written)
    {
        platform::SetFixedLocalTime(written);
        System_klasse::PollingStempelSchreiben(folder_);
        SetWriteTime(written);
    }

    // Whether a receiver is active when this computer's clock shows `now`; the stamp last written
    // at the time SetWriteTime gave is as old on the share as that time is before `now`.
    int ActiveAt(const LocalDateTime& now)
    {
        if (written_)
            MakeOld(SecondsOf(now) - *written_);
        platform::SetFixedLocalTime(now);
        return System_klasse::PollingAktiv(folder_);
    }

    std::string Content() const
    {
        std::ifstream in(stamp_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder_;
    std::string stamp_;
    std::optional<int64_t> written_;
};

// The first line holds the time number; the four after it name the program, its computer, its
// process and that process's identity. The process's own stamp is rewritten where it stands (a
// reader never meets the name empty), and it is made readable and writable by the group whatever
// the umask.
TEST_F(PollingStampTest, WriterPutsTheTimeNumberOnTheFirstLineAndNamesItself)
{
    const std::string self = "\r\n" + fs::path(platform::ProgramPath()).stem().string() + "\r\n" +
                             platform::ComputerName() + "\r\n" + std::to_string(getpid()) + "\r\n" +
                             platform::HolderLine(platform::OwnHolder()) + "\r\n";
    struct Fall {
        LocalDateTime when;
        const char* content;
    } faelle[] = {
        {Am24(14, 30, 45), "145075\r\n"},
        {Am24(0, 5, 30), "850\r\n"},
        {Am24(0, 0, 0), "0\r\n"},
        {Am24(23, 59, 59), "239898\r\n"},
    };
    const mode_t umaskVorher = umask(077);
    std::optional<ino_t> datei;
    for (const Fall& fall : faelle) {
        platform::SetFixedLocalTime(fall.when);
        EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
        EXPECT_EQ(Content(), std::string(fall.content).substr(0, std::strlen(fall.content) - 2) + self);
        struct stat info {};
        ASSERT_EQ(lstat(stamp_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0660u);
        EXPECT_EQ(info.st_ino, datei.value_or(info.st_ino)) << "replaced, not rewritten in place";
        datei = info.st_ino;
    }
    umask(umaskVorher);
    String_class programm;
    String_class computer;
    bool hier = false;
    EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(folder_, programm, computer, &hier), 1);
    EXPECT_EQ(std::string(programm), fs::path(platform::ProgramPath()).stem().string());
    EXPECT_EQ(std::string(computer), platform::ComputerName());
    EXPECT_TRUE(hier);

    // Whom other stamps name. The computer's name only shows: a process of this computer is told
    // by its identity (by the name only where a stamp of an earlier version names none). A stamp
    // of the time alone (an earlier version's) names nobody; one met in the middle of a rewrite,
    // or none, tells nothing.
    const std::string here = platform::ComputerName();
    const platform::HolderIdentity zwilling = Zwilling();
    const struct {
        std::string content;  // "" with `missing`: no stamp at all
        int named;
        const char* program;
        std::string computer;
        bool thisComputer;
    } rows[] = {
        {StempelText("145075", "Lumdrake", here, getpid(), &zwilling), 1, "Lumdrake", here, false},
        {"145075\r\nLumdrake\r\n" + here + "\r\n", 1, "Lumdrake", here, true},
        {"145075\r\nTorvale\r\nEXAMROOM\r\n", 1, "Torvale", "EXAMROOM", false},
        {"145075\r\n", 0, "", "", false},
        {"145075\r\nTorvale\r\nEXAM", -1, "", "", false},
        {"145075\r\nTorv", -1, "", "", false},
        {"", -1, "", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        std::ofstream(stamp_, std::ios::binary) << row.content;
        hier = !row.thisComputer;
        EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(folder_, programm, computer, &hier), row.named);
        EXPECT_EQ(std::string(programm), row.program);
        EXPECT_EQ(std::string(computer), row.computer);
        EXPECT_EQ(hier, row.thisComputer);
    }
    fs::remove(stamp_);
    EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(folder_, programm, computer), -1);
    EXPECT_TRUE(programm.IsBlank());
}

// Whether the stamp's writer lives is told by the identity it names, never by the computer name
// or the process id beside it: this process's stamp, and one of another process of this computer
// (the same boot and PID namespace) that runs, are fresh at any age (a long poll, a stalled GUI
// thread hand the ports to nobody); one of a process of this computer that ended is stale at once,
// whatever its first line holds. Any other writer (another computer, a computer or container of
// this computer's name, or a stamp of an earlier version that names no identity) receives while
// its stamp is seen renewed: fresh when first seen, unless it is already 30 s old on the share.
// The same with a share that gives no locks (no mark of any writer can be seen there). A stale
// stamp is deleted.
TEST_F(PollingStampTest, TheIdentityItNamesDecidesWhetherItsWriterLives)
{
    platform::ClearFixedLocalTime();
    testenv::ForkedChild lebend([](const testenv::ForkedChild::Lines& line) {
        const std::string zeile = platform::HolderLine(platform::OwnHolder());
        const uint32_t laenge = static_cast<uint32_t>(zeile.size());
        line.Report(&laenge, sizeof laenge);
        line.Report(zeile.data(), zeile.size());
        testenv::ForkedChild::Lines::WaitToBeKilled();
        return 0;
    });
    uint32_t laenge = 0;
    ASSERT_TRUE(lebend.Read(&laenge, sizeof laenge));
    std::string zeile(laenge, '\0');
    ASSERT_TRUE(lebend.Read(zeile.data(), laenge));
    platform::HolderIdentity laeuft;
    ASSERT_TRUE(platform::ParseHolderLine(zeile, laeuft));
    const platform::HolderIdentity ich = platform::OwnHolder();
    const platform::HolderIdentity zwilling = Zwilling();
    const platform::HolderIdentity fern = Fern();
    const pid_t ended = BeendeterProzess();
    const platform::HolderIdentity beendet = Beendet(ended);
    const std::string here = platform::ComputerName();
    const int64_t self = getpid();
    constexpr int64_t kZukunftsAlter = -1;
    const struct {
        const char* what;
        std::string content;
        int64_t age;  // seconds on the share, kZukunftsAlter: a time in the year 2100
        int active;
    } rows[] = {
        {"this process, a day old", StempelText("145075", "Torvale", here, self, &ich), 86400, 1},
        {"this process under another computer's name",
         StempelText("145075", "Torvale", "EXAMROOM", 4711, &ich), 86400, 1},
        {"a process of this computer that runs, 3 s old",
         StempelText("145075", "Lumdrake", here, lebend.Pid(), &laeuft), 3, 1},
        // A process that runs proves nothing on its own (its line may be copied, it may hang):
        // a stamp of it that old on the share was not renewed.
        {"a process of this computer that runs, a day old",
         StempelText("145075", "Lumdrake", here, lebend.Pid(), &laeuft), 86400, 0},
        {"a process of this computer that ended, 3 s old",
         StempelText("145075", "Torvale", here, ended, &beendet), 3, 0},
        {"a process that ended, a first line no clock writes",
         StempelText("abc", "Torvale", here, ended, &beendet), 3, 0},
        {"this computer's name and process id in another PID namespace, 3 s old",
         StempelText("145075", "Torvale", here, self, &zwilling), 3, 1},
        {"the same, 35 s old", StempelText("145075", "Torvale", here, self, &zwilling), 35, 0},
        {"another computer, 3 s old, its clock hours off",
         StempelText("30000", "Torvale", "EXAMROOM", 4711, &fern), 3, 1},
        {"another computer, a time in the future", StempelText("145075", "Torvale", "EXAMROOM", 4711, &fern),
         kZukunftsAlter, 1},
        {"another computer, 35 s old", StempelText("145075", "Torvale", "EXAMROOM", 4711, &fern), 35, 0},
        {"another computer, a day old", StempelText("145075", "Torvale", "EXAMROOM", 4711, &fern), 86400, 0},
        {"no identity, naming this computer and a process that ended, 3 s old",
         StempelText("145075", "Torvale", here, ended, nullptr), 3, 1},
        {"no identity, 35 s old", StempelText("145075", "Torvale", here, ended, nullptr), 35, 0},
    };
    for (const int sperren : {0, ENOLCK}) {
        platform::SimulateLockFailure(sperren);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (sperren ? ", a share without locks" : ""));
            platform::ForgetAllRenewals();
            std::ofstream(stamp_, std::ios::binary) << row.content;
            if (row.age == kZukunftsAlter) {
                const timespec times[2] = {{kZukunft, 0}, {kZukunft, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, stamp_.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
            } else {
                MakeOld(row.age);
            }
            EXPECT_EQ(System_klasse::PollingAktiv(folder_), row.active);
            EXPECT_EQ(fs::exists(stamp_), row.active == 1);
        }
    }
    platform::SimulateLockFailure(0);
}

// The writer rewrites its stamp on its own beat, not only after a poll: a poll that takes 40 s
// leaves a stamp no older than the beat. Deleting the stamp ends the rewriting.
TEST_F(PollingStampTest, TheWriterKeepsItsStampFreshWhileAPollTakesLong)
{
    System_klasse::PollingStempelTaktSetzen(20);
    Poll(Am24(14, 30, 45));
    EXPECT_EQ(Content().rfind("145075\r\n", 0), 0u) << Content();
    platform::SetFixedLocalTime(Am24(14, 31, 25));  // 40 s on, no poll in between
    bool frisch = false;
    for (int i = 0; i < 200 && !frisch; ++i) {
        usleep(10000);
        frisch = Content().rfind("145141\r\n", 0) == 0;
    }
    EXPECT_TRUE(frisch) << Content();

    EXPECT_EQ(System_klasse::PollingStempelLoeschen(folder_), 1);
    usleep(100000);
    EXPECT_FALSE(fs::exists(stamp_));
    System_klasse::PollingStempelTaktSetzen(0);
}

// Another process that wrote its stamp and then stalls (its poll or its GUI thread hangs) while
// this one starts 40 s later: it still receives, and its stamp stays.
TEST_F(PollingStampTest, AStalledWriterInAnotherProcessStillReceives)
{
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        System_klasse::PollingStempelSchreiben(folder_);
        char byte = 0;
        (void)!write(wake[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(wake[0], &byte, 1), 1);
    close(wake[0]);
    close(wake[1]);

    const time_t later = time(nullptr) + 40;
    tm local{};
    localtime_r(&later, &local);
    platform::SetFixedLocalTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                 local.tm_min, local.tm_sec, 0});
    EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);
    EXPECT_TRUE(fs::exists(stamp_));

    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(System_klasse::PollingAktiv(folder_), 0);
}

// A receiver that crashed leaves a stamp that looks fresh by its time; it is stale at once,
// while the stamp of a receiver that still runs stays fresh.
TEST_F(PollingStampTest, AStampOfAWriterThatEndedIsStaleAtOnce)
{
    const std::string other = testenv::FreshDir("PollingStampOther") + "/";
    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        System_klasse::PollingStempelSchreiben(folder_);
        System_klasse::PollingStempelSchreiben(other);
        char byte = 0;
        (void)!write(wake[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(wake[0], &byte, 1), 1);
    close(wake[0]);
    close(wake[1]);
    EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);

    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(System_klasse::PollingAktiv(other), 0);
    EXPECT_FALSE(fs::exists(other + "RxDLL_LastPolling.dat"));

    // A writer that runs again marks the folder anew.
    EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
    EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);
}

TEST_F(PollingStampTest, MissingOrBlankStampMeansNobodyReceivesAndIsLeftAlone)
{
    EXPECT_EQ(ActiveAt(Am24(14, 0, 0)), 0);
    EXPECT_FALSE(fs::exists(stamp_));

    for (const char* blank : {"", "\r\n145075\r\n", "   \r\n"}) {
        SCOPED_TRACE(std::string(blank));
        PutStamp(blank, Am24(9, 0, 0));
        EXPECT_EQ(ActiveAt(Am24(14, 0, 0)), 0);
        EXPECT_EQ(Content(), blank);
    }
}

TEST_F(PollingStampTest, DeletingEndsReceivingAndToleratesAMissingStamp)
{
    Poll(Am24(14, 0, 0));
    EXPECT_EQ(System_klasse::PollingStempelLoeschen(folder_), 1);
    EXPECT_FALSE(fs::exists(stamp_));
    EXPECT_EQ(ActiveAt(Am24(14, 0, 1)), 0);
    EXPECT_EQ(System_klasse::PollingStempelLoeschen(folder_), 1);
}
// A writer that cannot be seen running from here receives while it is seen rewriting its stamp:
// unchanged for 30 s as this program watches it, the stamp gives way and goes, whatever time it
// holds (the year 2100 too) and whatever computer name and process id it names; rewritten
// meanwhile (its bytes or its time), it holds on for another 30 s.
TEST_F(PollingStampTest, AStampNotSeenRenewedGivesWayWithinTheLimitWhateverTimeItHolds)
{
    Erneuerungsuhr uhr;
    const platform::HolderIdentity zwilling = Zwilling();
    const platform::HolderIdentity fern = Fern();
    // Process 1 of this boot, with its start time as anyone may read it in /proc: it runs for as
    // long as the computer does, and never renews a stamp.
    platform::HolderIdentity eins = platform::OwnHolder();
    eins.token = "7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c";
    eins.pid = 1;
    {
        std::ifstream in("/proc/1/stat");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 22; ++i)
            fields >> field;
        eins.started = std::stoll(field);
    }
    ASSERT_EQ(platform::StateOf(eins), platform::HolderState::Running);
    const std::string here = platform::ComputerName();
    const struct {
        const char* what;
        const platform::HolderIdentity* writer;
        std::string computer;
        bool future;
        bool renewed;
    } rows[] = {
        {"another computer, a time in the future", &fern, "EXAMROOM", true, false},
        {"another computer, a time in the future, rewritten", &fern, "EXAMROOM", true, true},
        {"this computer's name and process id in another PID namespace", &zwilling, here, false, false},
        {"the same, rewritten", &zwilling, here, false, true},
        {"no identity, a time in the future", nullptr, "EXAMROOM", true, false},
        {"process 1 of this computer, written once", &eins, "RECEPTION2", false, false},
        {"process 1 of this computer, a time in the future", &eins, "RECEPTION2", true, false},
        {"process 1 of this computer, rewritten", &eins, "RECEPTION2", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        platform::ForgetAllRenewals();
        const auto schreiben = [&](const char* erste) {
            std::ofstream(stamp_, std::ios::binary)
                << StempelText(erste, "Torvale", row.computer, getpid(), row.writer);
            if (row.future) {
                const timespec times[2] = {{kZukunft, 0}, {kZukunft, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, stamp_.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
            }
        };
        schreiben("145075");
        EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);
        uhr.Vor(20);
        if (row.renewed)
            schreiben("145108");
        EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);
        uhr.Vor(11);
        EXPECT_EQ(System_klasse::PollingAktiv(folder_), row.renewed ? 1 : 0);
        EXPECT_EQ(fs::exists(stamp_), row.renewed);
        if (row.renewed) {
            uhr.Vor(20);
            EXPECT_EQ(System_klasse::PollingAktiv(folder_), 0);
            EXPECT_FALSE(fs::exists(stamp_));
        }
    }
}

// The writer's thread rewrites the stamp while the GUI thread deletes and writes stamps and a
// program starts (fork): a share that hangs in the middle of a rewrite holds up none of them, and
// a stamp deleted meanwhile is not made again when the rewrite goes on.
std::atomic<int> g_haengt{0};  // 1 while the rewrite hangs, 2 to let it go on
bool (*g_echterSchreiber)(const std::string&, const std::string&) = nullptr;

bool HaengenderSchreiber(const std::string& pfad, const std::string& text)
{
    int erwartet = 0;
    if (g_haengt.compare_exchange_strong(erwartet, 1)) {
        // Hangs until let go; never longer than 5 s, so that a test of a faulty build ends.
        for (int i = 0; i < 500 && g_haengt.load() == 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_haengt = 3;
    }
    return g_echterSchreiber(pfad, text);
}

TEST_F(PollingStampTest, AShareThatHangsInARewriteHoldsUpNoOtherThread)
{
    g_echterSchreiber = System_klasse::PollingStempelAuffrischen;
    const std::string other = testenv::FreshDir("PollingStampHung") + "/";
    struct Zurueck {
        std::string ordner;
        ~Zurueck()
        {
            g_haengt = 2;
            System_klasse::PollingStempelLoeschen(ordner);
            System_klasse::PollingStempelTaktSetzen(0);
            System_klasse::PollingStempelAuffrischen = g_echterSchreiber;
        }
    } zurueck{other};
    System_klasse::PollingStempelAuffrischen = HaengenderSchreiber;
    g_haengt = 0;
    System_klasse::PollingStempelTaktSetzen(10);
    System_klasse::PollingStempelSchreiben(folder_);
    for (int i = 0; i < 500 && g_haengt.load() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(g_haengt.load(), 1);

    System_klasse::PollingStempelSchreiben(other);
    System_klasse::PollingStempelLoeschen(folder_);
    const pid_t kind = fork();
    if (kind == 0)
        _exit(0);
    ASSERT_GT(kind, 0);
    int status = -1;
    waitpid(kind, &status, 0);
    EXPECT_EQ(g_haengt.load(), 1) << "the GUI thread waited for the hung rewrite";
    EXPECT_FALSE(fs::exists(stamp_));

    g_haengt = 2;
    for (int i = 0; i < 500 && g_haengt.load() != 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few beats more
    EXPECT_FALSE(fs::exists(stamp_));
    EXPECT_TRUE(fs::exists(other + "RxDLL_LastPolling.dat"));
}
}  // namespace

namespace {
// Failures still to come of the stamp's writing, then the real writer.
int g_fehlschlaege = 0;
bool (*g_stempelSchreiber)(const std::string&, const std::string&) = nullptr;
bool FehlschlagenderSchreiber(const std::string& pfad, const std::string& text)
{
    if (g_fehlschlaege <= 0)
        return g_stempelSchreiber(pfad, text);
    --g_fehlschlaege;
    errno = EIO;
    return false;
}
}  // namespace

// A write of the stamp that fails (a share's moment of trouble, a swapped temporary refused)
// holds nobody up: it is told once, in a standing warning with the folder and the error by its
// name, however often it fails; the stamp is written at the next call once the trouble is over,
// the warning is taken down then, and a later failure is told again.
TEST_F(PollingStampTest, AFailedWriteIsToldOnceWithoutWaitingAndWrittenAgainAtTheNextCall)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    g_stempelSchreiber = System_klasse::PollingStempelErstellen;
    System_klasse::PollingStempelErstellen = FehlschlagenderSchreiber;
    for (const int mal : {1, 5}) {
        SCOPED_TRACE(std::to_string(mal) + " failure(s)");
        testenv::Dialogs().ClearShown();
        fs::remove(stamp_);
        g_fehlschlaege = mal;
        for (int aufruf = 0; aufruf < mal; ++aufruf)
            EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 0);
        EXPECT_FALSE(fs::exists(stamp_));
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Warning);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(stamp_), std::string::npos);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(std::strerror(EIO)), std::string::npos);
        EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
        EXPECT_EQ(MessageDialog_class::StandingNotices(), 1);

        EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
        EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);
        EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(MessageDialog_class::StandingNotices(), 0);
    }
    System_klasse::PollingStempelLoeschen(folder_);
}

namespace {
// The writer that loses to another program: that one's stamp is put at the name first.
std::string g_fremderStempel;
bool VerlierenderSchreiber(const std::string& pfad, const std::string&)
{
    std::ofstream(pfad + ".other", std::ios::binary) << g_fremderStempel;
    fs::rename(pfad + ".other", pfad);
    errno = EEXIST;
    return false;
}
}  // namespace

// The first write of this process's stamp in a folder loses to another program's, which took the
// name meanwhile (two programs that came back to a share at once): that is told, once, as what
// it is, naming that program, its computer and the file, and not as a write that failed; this
// process writes no more there and the notice goes once it gives the folder up.
TEST_F(PollingStampTest, AnotherProgramsStampWhereThisOneExpectedItsOwnIsToldOnceAsSuch)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().ClearShown();
    g_fremderStempel = "101010\r\nTorvale\r\nEXAMROOM\r\n4711\r\n";
    const auto echt = System_klasse::PollingStempelErstellen;
    System_klasse::PollingStempelErstellen = VerlierenderSchreiber;
    EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 0);
    System_klasse::PollingStempelErstellen = echt;
    for (int mal = 0; mal < 3; ++mal)
        EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 0);
    EXPECT_EQ(System_klasse::PollingStempelAbgegeben(folder_), 1);
    EXPECT_EQ(Content(), g_fremderStempel);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const std::string text = testenv::Dialogs().Shown()[0].text;
    EXPECT_NE(text.find("Another program's polling stamp stands where this program expected its own"),
              std::string::npos)
        << text;
    for (const std::string& named :
         {stamp_, std::string("Torvale on EXAMROOM"), std::string("of the account")})
        EXPECT_NE(text.find(named), std::string::npos) << named << " in:\n" << text;
    EXPECT_EQ(text.find(std::strerror(EEXIST)), std::string::npos) << text;
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 1);
    System_klasse::PollingStempelAufgeben(folder_);
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0);
    EXPECT_EQ(Content(), g_fremderStempel);
}

// Another account of the group puts a link (to a file, or to nothing) or a copy only it can read
// at the stamp's name. Without a living writer that stamp goes without a word and whoever binds
// writes its own; with one it counts as that writer's. Nothing follows the link.
TEST_F(PollingStampTest, AStampAnotherAccountPlantedHoldsNobodyUpAndGoesWithoutAWriter)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    if (!testenv::OtherAccount::Da())
        GTEST_SKIP() << testenv::OtherAccount::kOhneRoot;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    platform::AddWorkFolder(folder_);  // as the exchange folder is
    const std::string victim = testenv::FreshDir("PollingStampVictim") + "/victim.txt";
    std::ofstream(victim, std::ios::binary) << "145075\r\n";
    const struct {
        const char* what;
        std::function<bool()> plant;
    } rows[] = {
        {"a link to a file", [&] { return testenv::OtherAccount::Link(stamp_, victim); }},
        {"a dangling link", [&] { return testenv::OtherAccount::Link(stamp_, folder_ + "gone.dat"); }},
        {"a copy only it can read", [&] { return testenv::OtherAccount::PrivateFile(stamp_, "145075\r\n"); }},
    };
    for (const auto& row : rows) {
        for (const bool writerLives : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (writerLives ? ", its writer lives" : ", no writer"));
            fs::remove(stamp_);
            ASSERT_TRUE(row.plant());
            if (writerLives) {
                ASSERT_TRUE(platform::HoldLiveMark(folder_));
            }
            testenv::Dialogs().ClearShown();
            {
                testenv::OhneDateiVorrecht alsBenutzer;
                EXPECT_EQ(ActiveAt(Am24(14, 0, 0)), writerLives ? 1 : 0);
            }
            // What was set aside is told on screen by the stamp's name and the account that
            // owned it.
            ASSERT_EQ(testenv::Dialogs().Shown().size(), writerLives ? 0u : 1u);
            if (!writerLives) {
                EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(stamp_), std::string::npos);
                EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("of the account \""), std::string::npos);
            }
            EXPECT_EQ(fs::exists(fs::symlink_status(stamp_)), writerLives);
            if (!writerLives) {
                EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stamp_)));
                EXPECT_EQ(ActiveAt(Am24(14, 0, 0)), 1);
            }
            platform::DropLiveMark(folder_);
            std::ifstream in(victim, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "145075\r\n");
        }
    }
    System_klasse::PollingStempelLoeschen(folder_);
}

// What stands at the stamp's name and is no stamp to read (a folder, one with a file in it, a file
// of 2 GiB) names nobody. Where no living process of this computer marks the folder it is set
// aside at once; where one does, once it was seen unchanged for 30 s. Either way the name is free
// then, and the next write puts a stamp there.
TEST_F(PollingStampTest, AnOddEntryAtTheStampsNameIsSetAsideAndAStampWrittenThere)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    const struct {
        const char* what;
        std::function<void()> put;
    } rows[] = {
        {"a folder", [&] { fs::create_directory(stamp_); }},
        {"a folder with a file in it",
         [&] {
             fs::create_directory(stamp_);
             std::ofstream(stamp_ + "/inside") << "145075\r\n";
         }},
        {"a file of 2 GiB",
         [&] {
             std::ofstream(stamp_, std::ios::binary) << "145075\r\n";
             fs::resize_file(stamp_, 2ull << 30);
         }},
    };
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (const auto& row : rows) {
        for (const bool writerLives : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (writerLives ? ", a writer marks the folder" : ""));
            Erneuerungsuhr uhr;
            testenv::Dialogs().ClearShown();
            row.put();
            if (writerLives) {
                ASSERT_TRUE(platform::HoldLiveMark(folder_));
                EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);
                uhr.Vor(31);
            }
            EXPECT_EQ(System_klasse::PollingAktiv(folder_), 0);
            EXPECT_FALSE(fs::exists(fs::symlink_status(stamp_)));
            // Told on screen, and kept whole under a name of its own.
            ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
            EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(stamp_), std::string::npos);
            int kept = 0;
            for (const auto& entry : fs::directory_iterator(folder_))
                kept += entry.path().filename().string().rfind("RxDLL_LastPolling.dat.aside-", 0) == 0;
            EXPECT_EQ(kept, 1);
            EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stamp_)));
            EXPECT_EQ(System_klasse::PollingAktiv(folder_), 1);
            System_klasse::PollingStempelLoeschen(folder_);
            platform::DropLiveMark(folder_);
            for (const auto& left : fs::directory_iterator(folder_))
                fs::remove_all(left.path());
        }
    }
}

// What is put at the stamp's name while this process receives and is no stamp to read (a folder,
// a file of 2 GiB, a copy only another account may read) is set aside at the next write, kept
// whole and told on screen by the stamp's name and the account that owns it, as one found at the
// start is; then this process's stamp stands there again.
TEST_F(PollingStampTest, AnOddEntryPutThereWhileThisProcessReceivesIsSetAsideAndTold)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    platform::AddWorkFolder(folder_);
    const bool other = testenv::OtherAccount::Da();
    const struct {
        const char* what;
        std::function<bool()> put;
    } rows[] = {
        {"a folder", [&] { return fs::create_directory(stamp_); }},
        {"a file of 2 GiB",
         [&] {
             std::ofstream(stamp_, std::ios::binary) << "145075\r\n";
             fs::resize_file(stamp_, 2ull << 30);
             return true;
         }},
        {"a copy only another account can read",
         [&] { return other && testenv::OtherAccount::PrivateFile(stamp_, "145075\r\n"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
        fs::remove(stamp_);
        if (!row.put())
            continue;  // no other account here
        testenv::Dialogs().ClearShown();
        {
            testenv::OhneDateiVorrecht alsBenutzer;
            EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stamp_)));
        EXPECT_NE(Content().find(platform::HolderLine(platform::OwnHolder())), std::string::npos);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(stamp_), std::string::npos);
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("of the account \""), std::string::npos);
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(folder_))
            kept += entry.path().filename().string().rfind("RxDLL_LastPolling.dat.aside-", 0) == 0;
        EXPECT_EQ(kept, 1);
        System_klasse::PollingStempelLoeschen(folder_);
        for (const auto& left : fs::directory_iterator(folder_))
            fs::remove_all(left.path());
    }
}

// A writer whose share hung for longer than a stamp stays fresh finds, once the share is back,
// the stamp of the program that took the receiving over in place of its own: neither its beat nor
// its next poll writes over it (the other program's receiving stays the only one), the process
// is told (PollingStempelAbgegeben), and giving up leaves that stamp as it stands. Another program
// is told by the identity its stamp names, also where it names this computer and this process's
// id (a computer set up from the same image); a stamp of an earlier version, which names none, by
// another computer or process. A stamp that names this process, or nobody (an earlier version's),
// is rewritten as before. Once the other
// stamp went, the next write is this process's own again.
TEST_F(PollingStampTest, AWriterStepsBackFromAStampAnotherProgramPutInPlaceOfItsOwn)
{
    struct Beat {
        Beat() { System_klasse::PollingStempelTaktSetzen(10); }
        ~Beat() { System_klasse::PollingStempelTaktSetzen(0); }
    } beat;
    platform::ClearFixedLocalTime();
    const std::string here = platform::ComputerName();
    const std::string self = std::to_string(getpid());
    const struct {
        const char* what;
        std::string writer;  // the lines after the time
        bool byThePoll;      // the poll finds it first, else the beat
        bool stepsBack;
    } rows[] = {
        {"another computer's, found by the beat", "Torvale\r\nEXAMROOM\r\n4711\r\n", false, true},
        {"another computer's, found by a poll", "Torvale\r\nEXAMROOM\r\n4711\r\n", true, true},
        {"the agent of this computer, found by the beat",
         "Lumdrake\r\n" + here + "\r\n" + std::to_string(getppid()) + "\r\n", false, true},
        {"the agent of this computer, found by a poll",
         "Lumdrake\r\n" + here + "\r\n" + std::to_string(getppid()) + "\r\n", true, true},
        {"another process of this computer's name and this process's id, found by the beat",
         "Torvale\r\n" + here + "\r\n" + self + "\r\n" + platform::HolderLine(Zwilling()) + "\r\n", false,
         true},
        {"another process of this computer's name and this process's id, found by a poll",
         "Torvale\r\n" + here + "\r\n" + self + "\r\n" + platform::HolderLine(Zwilling()) + "\r\n", true,
         true},
        {"this process's own", "Torvale\r\n" + here + "\r\n" + self + "\r\n", false, false},
        {"this process's identity under another computer's name and process id",
         "Torvale\r\nEXAMROOM\r\n4711\r\n" + platform::HolderLine(platform::OwnHolder()) + "\r\n", false,
         false},
        {"an earlier version's, naming nobody", "", false, false},
    };
    const auto waitFor = [](const std::function<bool()>& state) {
        for (int i = 0; i < 500 && !state(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return state();
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
        EXPECT_EQ(System_klasse::PollingStempelAbgegeben(folder_), 0);
        // The other program's stamp replaces this one's, as its writer puts a whole file in place.
        const std::string other = "101010\r\n" + row.writer;
        std::ofstream(stamp_ + ".other", std::ios::binary) << other;
        fs::rename(stamp_ + ".other", stamp_);
        if (!row.stepsBack) {
            EXPECT_TRUE(waitFor([&] { return Content() != other; })) << "never rewritten";
            EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
            EXPECT_EQ(System_klasse::PollingStempelAbgegeben(folder_), 0);
            System_klasse::PollingStempelLoeschen(folder_);
            continue;
        }
        if (row.byThePoll) {
            EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // beats that would have written
        EXPECT_EQ(Content(), other);
        EXPECT_EQ(System_klasse::PollingStempelAbgegeben(folder_), 1);
        EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 0);
        EXPECT_EQ(Content(), other);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());

        // Given up: the other stamp stays; this process's own stamp would have gone.
        System_klasse::PollingStempelAufgeben(folder_);
        EXPECT_EQ(System_klasse::PollingStempelAbgegeben(folder_), 0);
        EXPECT_EQ(Content(), other);
        // Once the other stamp went, a write is this process's own again, and kept fresh.
        fs::remove(stamp_);
        EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
        EXPECT_NE(Content().find("\r\n" + self + "\r\n"), std::string::npos) << Content();
        System_klasse::PollingStempelAufgeben(folder_);
        EXPECT_FALSE(fs::exists(stamp_)) << "this process's own stamp stayed after it gave up";
        System_klasse::PollingStempelLoeschen(folder_);
    }
}
