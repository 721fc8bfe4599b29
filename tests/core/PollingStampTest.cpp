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
#include <string>
#include <thread>

#include "core/System.h"
#include "core/Zeit.h"
#include "platform/Clock.h"
#include "platform/LiveMark.h"
#include "platform/LockCalls.h"
#include "platform/Machine.h"
#include "platform/Root.h"
#include "platform/WorkFolders.h"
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

// The first line holds the time number; the three after it name the program, its computer and
// its process.
TEST_F(PollingStampTest, WriterPutsTheTimeNumberOnTheFirstLineAndNamesItself)
{
    const std::string self = "\r\n" + fs::path(platform::ProgramPath()).stem().string() + "\r\n" +
                             platform::ComputerName() + "\r\n" + std::to_string(getpid()) + "\r\n";
    struct Fall {
        LocalDateTime when;
        const char* content;
    } faelle[] = {
        {Am24(14, 30, 45), "145075\r\n"},
        {Am24(0, 5, 30), "850\r\n"},
        {Am24(0, 0, 0), "0\r\n"},
        {Am24(23, 59, 59), "239898\r\n"},
    };
    for (const Fall& fall : faelle) {
        platform::SetFixedLocalTime(fall.when);
        EXPECT_EQ(System_klasse::PollingStempelSchreiben(folder_), 1);
        EXPECT_EQ(Content(), std::string(fall.content).substr(0, std::strlen(fall.content) - 2) + self);
    }
    String_class programm;
    String_class computer;
    EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(folder_, programm, computer), 1);
    EXPECT_EQ(std::string(programm), fs::path(platform::ProgramPath()).stem().string());
    EXPECT_EQ(std::string(computer), platform::ComputerName());

    // A stamp of the time alone (an earlier version's) names nobody, and neither does a missing one.
    std::ofstream(stamp_, std::ios::binary) << "145075\r\n";
    EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(folder_, programm, computer), 0);
    EXPECT_TRUE(programm.IsBlank());
    fs::remove(stamp_);
    EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(folder_, programm, computer), 0);
}

// A receiver polled at `written`; another process asks at `tested`. While the writer lives (it
// holds its mark on the folder) its stamp is never stale by its age: a long poll or a stalled GUI
// thread does not hand its ports to another program. Once nobody marks the folder, the same
// stamps are stale at once.
TEST_F(PollingStampTest, ALivingWritersStampIsFreshAtAnyAgeAndStaleOnceItEnded)
{
    struct Fall {
        const char* what;
        LocalDateTime written, tested;
    } faelle[] = {
        {"14 s", Am24(14, 30, 45), Am24(14, 30, 59)},
        {"20 s over a minute", Am24(14, 30, 45), Am24(14, 31, 5)},
        {"29 s", Am24(12, 0, 0), Am24(12, 0, 29)},
        {"30 s", Am24(12, 0, 0), Am24(12, 0, 30)},
        {"40 s over an hour", Am24(13, 59, 45), Am24(14, 0, 25)},
        {"30 s over midnight", Am24(23, 59, 59), Am25(0, 0, 29)},
        {"the same second", Am25(0, 0, 0), Am25(0, 0, 0)},
        {"a day old at the same time of day", Am24(10, 0, 0), Am25(10, 0, 10)},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.what);
        Poll(fall.written);
        EXPECT_EQ(ActiveAt(fall.tested), 1);
        EXPECT_TRUE(fs::exists(stamp_));
        platform::DropLiveMark(folder_);
        EXPECT_EQ(ActiveAt(fall.tested), 0);
        EXPECT_FALSE(fs::exists(stamp_));  // a stale stamp is deleted
    }
}

// Whatever the line holds, the writer's mark decides.
TEST_F(PollingStampTest, AnyContentOfALivingWriterIsFreshAndOfAnEndedOneStale)
{
    for (const char* content : {"145075\r\n", "150000\r\n", "  145075\r\n", "145075 and more\r\n", "abc\r\n",
                                "999999\r\n", "140270\r\n", "-5\r\n"}) {
        SCOPED_TRACE(std::string(content));
        PutStamp(content, Am24(14, 0, 0));
        EXPECT_EQ(ActiveAt(Am24(14, 30, 50)), 1);
        EXPECT_EQ(Content(), content);
        platform::DropLiveMark(folder_);
        EXPECT_EQ(ActiveAt(Am24(14, 30, 50)), 0);
        EXPECT_FALSE(fs::exists(stamp_));
    }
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
// Where the writer's mark cannot be examined (a share whose file system gives no locks), the
// stamp's own time decides: fresh for less than 30 s across minutes, hours and midnight, by the
// time it holds and by the file's last write alike.
class PollingStampWithoutLocks : public PollingStampTest {
protected:
    void SetUp() override
    {
        PollingStampTest::SetUp();
        platform::SimulateLockFailure(ENOLCK);
    }
    void TearDown() override
    {
        platform::SimulateLockFailure(0);
        PollingStampTest::TearDown();
    }

    // The stamp the writer leaves at `written`, as a file of its own (the writer's thread does
    // not touch it).
    void Written(const LocalDateTime& written)
    {
        Poll(written);
        const std::string content = Content();
        System_klasse::PollingStempelLoeschen(folder_);
        std::ofstream(stamp_, std::ios::binary) << content;
        SetWriteTime(written);
    }
};

TEST_F(PollingStampWithoutLocks, FreshForLessThanThirtySecondsAcrossMinutesHoursAndMidnight)
{
    EXPECT_EQ(platform::LiveMarkHeld(folder_), -1);
    struct Fall {
        const char* what;
        LocalDateTime written, tested;
        int active;
    } faelle[] = {
        {"14 s", Am24(14, 30, 45), Am24(14, 30, 59), 1},
        {"20 s over a minute", Am24(14, 30, 45), Am24(14, 31, 5), 1},
        {"1 s over a minute", Am24(14, 1, 59), Am24(14, 2, 0), 1},
        {"29 s", Am24(12, 0, 0), Am24(12, 0, 29), 1},
        {"30 s", Am24(12, 0, 0), Am24(12, 0, 30), 0},
        {"29 s over an hour", Am24(13, 59, 45), Am24(14, 0, 14), 1},
        {"30 s over an hour", Am24(13, 59, 45), Am24(14, 0, 15), 0},
        {"11 s over midnight", Am24(23, 59, 59), Am25(0, 0, 10), 1},
        {"29 s over midnight", Am24(23, 59, 59), Am25(0, 0, 28), 1},
        {"30 s over midnight", Am24(23, 59, 59), Am25(0, 0, 29), 0},
        {"the same second", Am25(0, 0, 0), Am25(0, 0, 0), 1},
        {"a day old at the same time of day", Am24(10, 0, 0), Am25(10, 0, 10), 0},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.what);
        Written(fall.written);
        EXPECT_EQ(ActiveAt(fall.tested), fall.active);
        // A stale stamp is deleted; a fresh one stays as it was.
        EXPECT_EQ(fs::exists(stamp_), fall.active == 1);
    }
}

// Content and write time judged apart: either one being 30 s old makes the stamp stale, and a
// line no time of day writes is stale.
TEST_F(PollingStampWithoutLocks, ContentAndWriteTimeEachDecide)
{
    struct Fall {
        const char* content;
        LocalDateTime written, tested;
        int active;
    } faelle[] = {
        {"145075\r\n", Am24(14, 30, 45), Am24(14, 31, 14), 1},
        {"145075\r\n", Am24(14, 30, 30), Am24(14, 30, 59), 1},  // written before the time it holds
        {"145075\r\n", Am24(14, 30, 29), Am24(14, 30, 59), 0},  // file written 30 s ago
        {"145045\r\n", Am24(14, 30, 45), Am24(14, 30, 57), 0},  // holds a time 30 s ago
        {"150000\r\n", Am24(14, 0, 0), Am24(14, 0, 0), 0},      // later than now: from yesterday
        {"  145075\r\n", Am24(14, 30, 45), Am24(14, 30, 50), 1},
        {"145075 and more\r\n", Am24(14, 30, 45), Am24(14, 30, 50), 1},
        {"abc\r\n", Am24(14, 30, 45), Am24(14, 30, 50), 0},  // reads as 00:00:00
        {"abc\r\n", Am25(0, 0, 5), Am25(0, 0, 10), 1},
        {"999999\r\n", Am24(14, 30, 45), Am24(14, 30, 50), 0},  // no time of day writes these
        {"140270\r\n", Am24(14, 30, 45), Am24(14, 30, 50), 0},
        {"140270\r\n", Am25(0, 0, 1), Am25(0, 0, 5), 0},  // even just after midnight
        {"-5\r\n", Am24(14, 30, 45), Am24(14, 30, 50), 0},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(std::string(fall.content));
        std::ofstream(stamp_, std::ios::binary) << fall.content;
        SetWriteTime(fall.written);
        EXPECT_EQ(ActiveAt(fall.tested), fall.active);
        EXPECT_EQ(fs::exists(stamp_), fall.active == 1);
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

// Another account of the group puts a link (to a file, or to nothing) or a copy only it can read
// at the stamp's name. Without a living writer that stamp goes without a word and whoever binds
// writes its own; with one it counts as that writer's. Nothing follows the link.
TEST_F(PollingStampTest, AStampAnotherAccountPlantedHoldsNobodyUpAndGoesWithoutAWriter)
{
    if (!testenv::OtherAccount::Da())
        GTEST_SKIP() << testenv::OtherAccount::kOhneRoot;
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
            EXPECT_TRUE(testenv::Dialogs().Shown().empty());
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

// Two computers of a clinic on one exchange folder ("RECEPTION" here, "EXAMROOM" there). A lock
// taken there never reaches here, and its processes cannot be seen: another computer's stamp is
// fresh for less than 30 s of its age on the share, whatever this computer's mark, the process
// it names or the time of day its content holds (that computer's clock). A stamp of this
// computer whose process ended is stale at once.
TEST_F(PollingStampTest, AnotherComputersStampIsFreshByItsAgeOnTheShareAlone)
{
    struct Name {
        Name() { platform::SetComputerNameForTests("RECEPTION"); }
        ~Name() { platform::SetComputerNameForTests(""); }
    } name;
    platform::ClearFixedLocalTime();
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    Zeit_klasse jetzt;
    jetzt.Jetzt();
    const std::string now = std::to_string(jetzt.Zeitnummer(1));
    const std::string gone = std::to_string(ended);
    const struct {
        const char* what;
        std::string content;
        int64_t age;
        bool markHeldHere;
        int active;
    } rows[] = {
        {"another computer's, 3 s old", now + "\r\nTorvale\r\nEXAMROOM\r\n" + gone + "\r\n", 3, false, 1},
        {"another computer's, 25 s old", now + "\r\nTorvale\r\nEXAMROOM\r\n" + gone + "\r\n", 25, false, 1},
        {"another computer's of an earlier version, 3 s old", now + "\r\nLumdrake\r\nEXAMROOM\r\n", 3, false,
         1},
        {"another computer's, its clock hours off", "30000\r\nTorvale\r\nEXAMROOM\r\n1\r\n", 3, false, 1},
        {"another computer's, 35 s old", now + "\r\nTorvale\r\nEXAMROOM\r\n1\r\n", 35, false, 0},
        {"another computer's, 35 s old, this computer marks", now + "\r\nTorvale\r\nEXAMROOM\r\n1\r\n", 35,
         true, 0},
        {"another computer's, a day old", now + "\r\nTorvale\r\nEXAMROOM\r\n1\r\n", 86400, false, 0},
        {"this computer's, its process ended", now + "\r\nTorvale\r\nreception\r\n" + gone + "\r\n", 3, true,
         0},
        {"this computer's, its process runs",
         now + "\r\nTorvale\r\nRECEPTION\r\n" + std::to_string(getppid()) + "\r\n", 3, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::ofstream(stamp_, std::ios::binary) << row.content;
        MakeOld(row.age);
        if (row.markHeldHere) {
            ASSERT_TRUE(platform::HoldLiveMark(folder_));
        }
        EXPECT_EQ(System_klasse::PollingAktiv(folder_), row.active);
        EXPECT_EQ(fs::exists(stamp_), row.active == 1);  // a stale stamp goes
        platform::DropLiveMark(folder_);
    }
}

// A writer whose share hung for longer than a stamp stays fresh finds, once the share is back,
// the stamp of the program that took the receiving over in place of its own: neither its beat nor
// its next poll writes over it (the other program's receiving stays the only one), the process
// is told (PollingStempelAbgegeben), and giving up leaves that stamp as it stands. A stamp that
// names this process, or nobody (an earlier version's), is rewritten as before. Once the other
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
        {"this process's own", "Torvale\r\n" + here + "\r\n" + self + "\r\n", false, false},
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
