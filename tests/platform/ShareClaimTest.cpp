// Claims decided by a shared folder itself: two computers are two claim objects with computer
// names of their own; a dead computer's claim is one whose last write is old.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Machine.h"
#include "platform/ShareClaim.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Sets the file's write time `seconds` into the past.
void Age(const std::string& path, int seconds)
{
    const timespec then{static_cast<time_t>(std::time(nullptr) - seconds), 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

int64_t AgeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? std::time(nullptr) - info.st_mtime : -1;
}

// A process id that ran and ended.
long DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class ShareClaimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testenv::FreshDir("shareclaim") + "/";
        path_ = folder_ + "clinic.phd.writer";
        platform::ShareClaim::SetLimitSeconds(6);
    }
    void TearDown() override { platform::ShareClaim::SetLimitSeconds(0); }

    std::string folder_;
    std::string path_;
};

}  // namespace

TEST_F(ShareClaimTest, OneComputerHoldsItTheOtherSeesWhoUntilItIsGivenUp)
{
    platform::ShareClaim first("FRONTDESK");
    platform::ShareClaim second("EXAMROOM");
    ASSERT_EQ(first.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(Read(path_).rfind("FRONTDESK\nTorvale\n" + std::to_string(::getpid()) + "\n", 0), 0u)
        << Read(path_);

    platform::ShareClaim::Holder holder;
    EXPECT_EQ(second.Take(path_, "Torvale", &holder), platform::ShareClaim::Result::Held);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(holder.computer, "FRONTDESK");
    EXPECT_EQ(holder.program, "Torvale");
    EXPECT_EQ(holder.pid, static_cast<long>(::getpid()));
    platform::ShareClaim::Holder seen;
    EXPECT_TRUE(platform::ShareClaim::LiveHolder(path_, seen, "EXAMROOM"));
    EXPECT_EQ(seen.computer, "FRONTDESK");

    first.Release();
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_FALSE(platform::ShareClaim::LiveHolder(path_, seen, "EXAMROOM"));
    ASSERT_EQ(second.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    // A second claim object of the same computer and process is another holder too.
    platform::ShareClaim again("EXAMROOM");
    EXPECT_EQ(again.Take(path_, "Torvale"), platform::ShareClaim::Result::Held);
}

TEST_F(ShareClaimTest, TheHolderKeepsItsClaimAliveSoThatItNeverGrowsStale)
{
    platform::ShareClaim holder("FRONTDESK");
    ASSERT_EQ(holder.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    // Made old by hand: the holder's next write (every second at a limit of six) makes it young.
    Age(path_, 3600);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (AgeOf(path_) > 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_LE(AgeOf(path_), 5) << "the claim was never written again";
    platform::ShareClaim other("EXAMROOM");
    EXPECT_EQ(other.Take(path_, "Torvale"), platform::ShareClaim::Result::Held);
    EXPECT_TRUE(holder.Held());
}

TEST_F(ShareClaimTest, AClaimNobodyKeepsAliveGivesWayAndOnlyThen)
{
    const std::string me = platform::ComputerName();
    const long dead = DeadPid();
    const long living = static_cast<long>(::getppid());
    struct Case {
        const char* what;
        std::string content;
        int age;  // seconds since its last write
        bool taken;
    };
    const std::vector<Case> cases = {
        {"another computer's, fresh", "FRONTDESK\nTorvale\n4242\nabc\n", 0, false},
        {"another computer's, older than the limit", "FRONTDESK\nTorvale\n4242\nabc\n", 60, true},
        // Another computer's process ids mean nothing here.
        {"another computer's with a pid that runs nowhere here",
         "FRONTDESK\nTorvale\n" + std::to_string(dead) + "\nabc\n", 0, false},
        {"this computer's, its process ended", me + "\nTorvale\n" + std::to_string(dead) + "\nabc\n", 0,
         true},
        {"this computer's, its process runs", me + "\nTorvale\n" + std::to_string(living) + "\nabc\n", 0,
         false},
        // A process id may be given anew after a restart: a running one does not keep it alive.
        {"this computer's, running, old", me + "\nTorvale\n" + std::to_string(living) + "\nabc\n", 60, true},
        {"unreadable, fresh", "\x01\x02 no lines", 0, false},
        {"unreadable, old", "\x01\x02 no lines", 60, true},
        {"empty, fresh (its maker still writing it)", "", 0, false},
        {"a pid that is no number, old", me + "\nTorvale\n12x\nabc\n", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(path_, c.content);
        if (c.age > 0)
            Age(path_, c.age);
        platform::ShareClaim taker(me);
        const platform::ShareClaim::Result result = taker.Take(path_, "Torvale");
        EXPECT_EQ(result == platform::ShareClaim::Result::Taken, c.taken);
        if (c.taken)
            EXPECT_EQ(Read(path_).rfind(me + "\nTorvale\n" + std::to_string(::getpid()) + "\n", 0), 0u);
        else
            EXPECT_EQ(Read(path_), c.content) << "a living claim was changed";
        taker.Release();
        fs::remove(path_);
        // Nothing is left beside it: the claim taken over went.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 0);
    }
}

TEST_F(ShareClaimTest, OfManyComputersThatFindADeadClaimOneHoldsIt)
{
    for (int round = 0; round < 5; ++round) {
        Write(path_, "DEAD\nTorvale\n77\nabc\n");
        Age(path_, 600);
        constexpr int kTakers = 6;
        std::vector<std::unique_ptr<platform::ShareClaim>> claims;
        for (int i = 0; i < kTakers; ++i)
            claims.push_back(std::make_unique<platform::ShareClaim>("PC" + std::to_string(i)));
        std::atomic<int> taken{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kTakers; ++i)
            threads.emplace_back([&, i] {
                if (claims[i]->Take(path_, "Torvale") == platform::ShareClaim::Result::Taken)
                    ++taken;
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_GE(taken.load(), 1);
        // A holder displaced in the takeover learns it at its next write: then one holds it.
        int holding = 0;
        for (auto& claim : claims)
            holding += claim->Refresh() ? 1 : 0;
        EXPECT_EQ(holding, 1) << "round " << round;
        claims.clear();
        EXPECT_FALSE(fs::exists(path_));
    }
}

TEST_F(ShareClaimTest, AHolderWhoseClaimWasTakenOverKnowsItAndLeavesTheNewOne)
{
    platform::ShareClaim hung("FRONTDESK");
    ASSERT_EQ(hung.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    // While it hung, another computer judged it dead and took the claim.
    fs::remove(path_);
    platform::ShareClaim taker("EXAMROOM");
    ASSERT_EQ(taker.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    const std::string takers = Read(path_);
    EXPECT_FALSE(hung.Refresh());
    EXPECT_TRUE(hung.Lost());
    EXPECT_FALSE(hung.Held());
    hung.Release();
    EXPECT_EQ(Read(path_), takers);
    EXPECT_TRUE(taker.Refresh());
}

// Another account may put a link at the name: it is no claim, it goes, and what it points at
// stays as it was.
TEST_F(ShareClaimTest, ALinkAtTheNameIsNoClaimAndWhatItPointsAtStays)
{
    const std::string victim = folder_ + "victim.txt";
    Write(victim, "mine");
    fs::create_symlink(victim, path_);
    platform::ShareClaim claim("FRONTDESK");
    EXPECT_EQ(claim.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path_)));
    EXPECT_EQ(Read(victim), "mine");
    claim.Release();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path_)));
}

TEST_F(ShareClaimTest, NoClaimInAFolderThatIsNotThere)
{
    platform::ShareClaim claim("FRONTDESK");
    EXPECT_EQ(claim.Take(folder_ + "gone/clinic.phd.writer", "Torvale"),
              platform::ShareClaim::Result::Unusable);
    EXPECT_FALSE(claim.Held());
}
