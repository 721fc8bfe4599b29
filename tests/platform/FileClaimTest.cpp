// Claims on files in work, held by another process (a child that holds its claim until it is
// killed), and the start-up clean-up of stale temporary files that keeps a living writer's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FileShare.h"
#include "platform/FileSystemKinds.h"
#include "platform/LiveMark.h"
#include "platform/LockCalls.h"
#include "platform/RenewalWatch.h"
#include "platform/StaleFiles.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Another process: runs `work` (which claims what it likes), tells it is done and waits to be
// killed. The claims it holds die with it.
class Holder {
public:
    explicit Holder(const std::function<void()>& work)
        : child_([&](const testenv::ForkedChild::Lines& test) -> int {
              work();
              const char byte = 0;
              test.Report(&byte, 1);
              testenv::ForkedChild::Lines::WaitToBeKilled();
          })
    {
        char byte = 0;
        EXPECT_TRUE(child_.Read(&byte, 1)) << "the other process ended or never started";
    }
    void Kill() { child_.Kill(); }

private:
    testenv::ForkedChild child_;
};

using testenv::ErrorOutputOf;

void Write(const std::string& path, const std::string& text = "x")
{
    std::ofstream(path, std::ios::binary) << text;
}

void Age(const std::string& path, int seconds)
{
    const time_t then = std::time(nullptr) - seconds;
    const timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

}  // namespace

TEST(FileClaim, AFileClaimedByALiveProcessIsItsOwnAlsoAfterARename)
{
    const std::string folder = testenv::FreshDir("claim") + "/";
    Write(folder + "a.gftemp");
    Holder other([&] {
        static platform::FileClaim claim;  // held until the process ends
        if (claim.Take(folder + "a.gftemp"))
            fs::rename(folder + "a.gftemp", folder + "a.gfactiv");
    });
    ASSERT_TRUE(fs::exists(folder + "a.gfactiv"));
    EXPECT_EQ(platform::FileClaimed(folder + "a.gfactiv"), 1);
    platform::FileClaim mine;
    EXPECT_FALSE(mine.Take(folder + "a.gfactiv"));
    EXPECT_FALSE(mine.Held());

    // Its owner killed: nobody claims it, and it can be taken; a second claim of this process
    // is refused while the first is held.
    other.Kill();
    EXPECT_EQ(platform::FileClaimed(folder + "a.gfactiv"), 0);
    ASSERT_TRUE(mine.Take(folder + "a.gfactiv"));
    EXPECT_TRUE(mine.Held());
    platform::FileClaim again;
    EXPECT_FALSE(again.Take(folder + "a.gfactiv"));
    platform::FileClaim moved = std::move(mine);
    EXPECT_FALSE(mine.Held());
    EXPECT_EQ(platform::FileClaimed(folder + "a.gfactiv"), 1);
    moved.Release();
    EXPECT_EQ(platform::FileClaimed(folder + "a.gfactiv"), 0);

    EXPECT_FALSE(mine.Take(folder + "missing"));
    EXPECT_EQ(platform::FileClaimed(folder + "missing"), -1);
}

TEST(FileClaim, TheNamesOfTemporaryFilesBesideATarget)
{
    const struct {
        const char* name;
        bool temp;
    } cases[] = {{"RxDLL_LastPolling.dat.~velmorin-a1B2c3", true},
                 {"RxDLL_LastPolling.dat", false},
                 {"RxDLL_LastPolling.dat.~velmorin-a1B2c", false},
                 {"RxDLL_LastPolling.dat.~velmorin-a1B2c34", false},
                 {"RxDLL_LastPolling.dat.~velmorin-a1-2c3", false},
                 {"RxDLL_LastPolling.dat~velmorin-a1B2c3", false},
                 {"xRxDLL_LastPolling.dat.~velmorin-a1B2c3", false},
                 {"RxDLL_LastPolling.dat.a1B2c3", false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsTempNameOf(c.name, "RxDLL_LastPolling.dat"), c.temp) << c.name;
    // What the atomic write leaves on the way is such a name.
    const std::string folder = testenv::FreshDir("temp-names") + "/";
    platform::FileClaim claim;
    const std::string temp = platform::CreateTempFileBeside(folder + "Torvale.opt", claim);
    EXPECT_TRUE(platform::IsTempNameOf(fs::path(temp).filename().string(), "Torvale.opt"));
}

TEST(StaleFiles, OnlyOldLeftoversThatNobodyClaimsAreRemoved)
{
    const std::string folder = testenv::FreshDir("stale") + "/";
    const auto leftover = [](const std::string& name) { return name.find(".part") != std::string::npos; };
    Write(folder + "killed.gftemp.part");
    Age(folder + "killed.gftemp.part", 120);
    Write(folder + "young.gftemp.part");  // its writer may not have claimed it yet
    Age(folder + "young.gftemp.part", 10);
    Write(folder + "writing.gftemp.part");
    Age(folder + "writing.gftemp.part", 3600);
    Write(folder + "exam.gftemp");  // not a leftover, however old
    Age(folder + "exam.gftemp", 3600);
    fs::create_directory(folder + "folder.part");
    Holder writer([&] {
        static platform::FileClaim claim;
        claim.Take(folder + "writing.gftemp.part");
    });

    EXPECT_EQ(platform::RemoveStaleFiles(folder, leftover), std::vector<std::string>{"killed.gftemp.part"});
    EXPECT_FALSE(fs::exists(folder + "killed.gftemp.part"));
    for (const char* kept : {"young.gftemp.part", "writing.gftemp.part", "exam.gftemp", "folder.part"})
        EXPECT_TRUE(fs::exists(folder + kept)) << kept;

    // Once its writer is gone, the old one goes too; a folder that does not exist gives nothing.
    writer.Kill();
    EXPECT_EQ(platform::RemoveStaleFiles(folder, leftover), std::vector<std::string>{"writing.gftemp.part"});
    EXPECT_TRUE(platform::RemoveStaleFiles(folder + "missing/", leftover).empty());
}

// At every poll: a leftover of a writer whose claim cannot be seen here (a killed program of another
// computer on a share) goes at the first look after it stood unchanged for the limit as watched
// here, or at once when its age on the share is over it; one a live writer of this computer claims,
// one that changes, and a file that is no leftover stay.
TEST(StaleFiles, AtEveryPollALeftoverNoLongerRenewedGoes)
{
    const std::string folder = testenv::FreshDir("unrenewed") + "/";
    const auto start = std::chrono::steady_clock::now();
    std::chrono::seconds elapsed(0);
    platform::SetRenewalClock([&] { return start + elapsed; });
    struct Restore {
        ~Restore()
        {
            platform::SetRenewalClock(nullptr);
            platform::ForgetAllRenewals();
        }
    } restore;
    const auto leftover = [](const std::string& name) { return platform::IsTempName(name); };
    const auto removed = [&] {
        std::vector<std::string> names = platform::RemoveUnrenewedFiles(folder, leftover, 30);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string killed = "abc-1.~velmorin-a1B2c3", old = "abc-2.~velmorin-o1B2c3",
                      writing = "abc-3.~velmorin-w1B2c3", changing = "abc-4.~velmorin-c1B2c3";
    for (const std::string& name : {killed, old, writing, changing})
        Write(folder + name);
    Write(folder + "abc");  // an entry, never a leftover
    Age(folder + "abc", 3600);
    Age(folder + old, 3600);
    Age(folder + writing, 3600);  // old, but its writer lives
    Holder writer([&] {
        static platform::FileClaim claim;
        claim.Take(folder + writing);
    });
    EXPECT_EQ(removed(), std::vector<std::string>{old});
    elapsed = std::chrono::seconds(20);
    Write(folder + changing, "xy");
    EXPECT_TRUE(removed().empty());
    elapsed = std::chrono::seconds(31);
    EXPECT_EQ(removed(), std::vector<std::string>{killed});
    for (const std::string& kept : {writing, changing, std::string("abc")})
        EXPECT_TRUE(fs::exists(folder + kept)) << kept;
    writer.Kill();
    elapsed = std::chrono::seconds(60);
    EXPECT_EQ(removed(), (std::vector<std::string>{writing, changing}));
}

// On a share that refuses to remove a file held open (smbnetfs), the clean-up claims a leftover
// of a killed writer all the same and removes it: the polling stamp's temporary file
// ("RxDLL_LastPolling.dat.~velmorin-<random>") does not stay over later starts. A claimed one stays.
TEST(StaleFiles, ALeftoverGoesAlsoWhereOpenFilesCannotBeRemoved)
{
    const std::string folder = testenv::FreshDir("stale-share") + "/";
    struct Restore {
        ~Restore() { platform::SimulateFileSystem({}); }
    } restore;
    platform::FileSystemProfile share;
    share.openFiles = EBUSY;
    platform::SimulateFileSystem(share);
    const std::string stamp = "RxDLL_LastPolling.dat.~velmorin-a1B2c3";
    const std::string writing = "Torvale.opt.~velmorin-x9Y8z7";
    ASSERT_TRUE(platform::IsTempName(stamp));
    for (const std::string& name : {stamp, writing}) {
        Write(folder + name);
        Age(folder + name, 120);
    }
    Holder writer([&] {
        static platform::FileClaim claim;
        claim.Take(folder + writing);
    });
    EXPECT_EQ(platform::RemoveStaleTempFiles(folder), std::vector<std::string>{stamp});
    EXPECT_FALSE(fs::exists(folder + stamp));
    EXPECT_TRUE(fs::exists(folder + writing));
}

// A file system that gives no locks (a network share without a lock service) has nothing to
// coordinate with: the program works there as the only one. Its claims are granted, its clean-up
// clears what is old, its opens go through, and its live mark is simply not there to examine.
TEST(FileClaim, WithoutLocksTheProgramWorksAsTheOnlyOne)
{
    const std::string folder = testenv::FreshDir("no-locks") + "/";
    struct Restore {
        ~Restore() { platform::SimulateLockFailure(0); }
    } restore;
    for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL}) {
        SCOPED_TRACE(error);
        Write(folder + "a.gfactiv");
        Write(folder + "old.gftemp.part");
        Age(folder + "old.gftemp.part", 120);
        platform::SimulateLockFailure(error);

        platform::FileClaim claim;
        EXPECT_TRUE(claim.Take(folder + "a.gfactiv"));
        EXPECT_TRUE(claim.Held());
        EXPECT_EQ(platform::FileClaimed(folder + "a.gfactiv"), 0);
        EXPECT_FALSE(claim.Take(folder + "missing"));
        const auto leftover = [](const std::string& name) { return name.find(".part") != std::string::npos; };
        EXPECT_EQ(platform::RemoveStaleFiles(folder, leftover), std::vector<std::string>{"old.gftemp.part"});
        EXPECT_NE(platform::SharedFile::Open(folder + "a.gfactiv", "r+b", platform::kDenyWrite), nullptr);
        EXPECT_FALSE(platform::HoldLiveMark(folder));
        EXPECT_EQ(platform::LiveMarkHeld(folder), -1);
        platform::SimulateLockFailure(0);
    }
}

// A lock file is only ever a plain file of its own name: whatever else stands there (a folder,
// a link, a pipe) gives no lock, and nothing is made where a link points.
TEST(FileClaim, ALockFileIsNeverTakenThroughALinkOrAsAnythingButAPlainFile)
{
    const std::string folder = testenv::FreshDir("lock-file") + "/";
    platform::FileClaim lock;
    EXPECT_EQ(lock.TakeLockFile(folder + "made.lck"), platform::FileClaim::Result::Claimed);
    EXPECT_TRUE(fs::is_regular_file(folder + "made.lck"));
    platform::FileClaim second;
    EXPECT_EQ(second.TakeLockFile(folder + "made.lck"), platform::FileClaim::Result::Held);
    lock.Release();
    EXPECT_EQ(second.TakeLockFile(folder + "made.lck"), platform::FileClaim::Result::Claimed);

    fs::create_directory(folder + "folder.lck");
    fs::create_symlink(folder + "target", folder + "dangling.lck");
    Write(folder + "file");
    fs::create_symlink(folder + "file", folder + "link.lck");
    ASSERT_EQ(mkfifo((folder + "pipe.lck").c_str(), 0666), 0);
    for (const char* name : {"folder.lck", "dangling.lck", "link.lck", "pipe.lck"}) {
        EXPECT_EQ(lock.TakeLockFile(folder + name), platform::FileClaim::Result::Unusable) << name;
        EXPECT_FALSE(lock.Held()) << name;
    }
    EXPECT_FALSE(fs::exists(folder + "target"));
    EXPECT_EQ(lock.TakeLockFile(folder + "missing/x.lck"), platform::FileClaim::Result::Unusable);

    // Without locks, the file is had as by the only program.
    platform::SimulateLockFailure(ENOLCK);
    EXPECT_EQ(lock.TakeLockFile(folder + "made.lck"), platform::FileClaim::Result::Uncoordinated);
    platform::SimulateLockFailure(0);
}

// A lock call that fails on the file itself (EIO: a disk or network fault) says nothing about
// the file system's locks: nothing is granted unchecked. The claim and the lock file are refused,
// the file's claim state and the folder's mark cannot be examined, the file does not open, and
// the error output names the file once.
TEST(FileClaim, ALockCallThatFailsOnTheFileGrantsNothing)
{
    // A folder of each run's own: what the process said once of a file it says no more.
    static int run = 0;
    const std::string folder = testenv::FreshDir("lock-fails" + std::to_string(++run)) + "/";
    Write(folder + "a.gfactiv");
    struct Restore {
        ~Restore() { platform::SimulateLockFailure(0); }
    } restore;
    const std::string said = ErrorOutputOf([&] {
        platform::SimulateLockFailure(EIO);
        platform::FileClaim claim;
        EXPECT_FALSE(claim.Take(folder + "a.gfactiv"));
        EXPECT_FALSE(claim.Take(folder + "a.gfactiv"));
        EXPECT_FALSE(claim.Held());
        EXPECT_EQ(claim.TakeLockFile(folder + "bind.lck"), platform::FileClaim::Result::Unusable);
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(platform::FileClaimed(folder + "a.gfactiv"), -1);
        EXPECT_FALSE(platform::HoldLiveMark(folder));
        EXPECT_EQ(platform::LiveMarkHeld(folder), -1);
        EXPECT_EQ(platform::SharedFile::Open(folder + "a.gfactiv", "r+b", platform::kDenyWrite), nullptr);
        EXPECT_EQ(errno, EIO);
        platform::SimulateLockFailure(0);
    });
    const std::string line = "cannot lock " + folder + "a.gfactiv (";
    const std::size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
    EXPECT_EQ(said.find("gives no file locks"), std::string::npos) << said;

    // Once the calls work again, so does the claim.
    platform::FileClaim claim;
    EXPECT_TRUE(claim.Take(folder + "a.gfactiv"));
    EXPECT_EQ(platform::FileClaimed(folder + "a.gfactiv"), 1);
}
