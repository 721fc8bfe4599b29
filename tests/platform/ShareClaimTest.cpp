// Claims decided by a shared folder itself: two computers are two claim objects (of one name or
// of two); a dead computer's claim is one nobody is seen renewing (on the watch's clock, a seam
// here) or whose last write is old on the share.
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
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/EntryAside.h"
#include "platform/FileFaults.h"
#include "platform/HolderIdentity.h"
#include "platform/Machine.h"
#include "platform/RenewalWatch.h"
#include "platform/ShareClaim.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OtherAccount.h"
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

// The start time of process `pid` (/proc/<pid>/stat, field 22).
int64_t StartTicksOf(long pid)
{
    std::string text = Read("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return std::stoll(field);
}

// A holder's identity line: a process `pid` that started at `started`, of this boot and PID
// namespace unless told otherwise.
std::string IdentityLine(long pid, int64_t started, const std::string& space = platform::OwnHolder().space)
{
    platform::HolderIdentity identity = platform::OwnHolder();
    identity.token = std::string(32, 'e');
    identity.pid = pid;
    identity.started = started;
    identity.space = space;
    return platform::HolderLine(identity);
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class ShareClaimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testenv::FreshDir("shareclaim") + "/";
        path_ = folder_ + "clinic.phd.writer";
        platform::ShareClaim::SetLimitSeconds(6);
        const auto start = std::chrono::steady_clock::now();
        platform::SetRenewalClock([this, start] { return start + watched_; });
    }
    void TearDown() override
    {
        platform::ShareClaim::SetLimitSeconds(0);
        platform::SetRenewalClock(nullptr);
    }
    // Lets the watch's clock run past the claims' limit.
    void BeyondTheLimit() { watched_ += std::chrono::seconds(platform::ShareClaim::LimitSeconds() + 1); }

    std::string folder_;
    std::string path_;
    std::chrono::seconds watched_{0};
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

// Another computer reading the claim right as it is given up holds it open for that moment, and a
// share refuses to remove a file a client holds open (EBUSY): the claim goes all the same, and a
// refusal that lasts holds up the release no longer than its wait.
TEST_F(ShareClaimTest, AClaimReadByAnotherAsItIsGivenUpGoesAllTheSame)
{
    for (const int refusals : {3, 1000}) {
        SCOPED_TRACE(refusals);
        platform::ShareClaim claim("FRONTDESK");
        ASSERT_EQ(claim.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
        ASSERT_TRUE(platform::SetFileFaults("remove EBUSY count=" + std::to_string(refusals) + " " +
                                            fs::canonical(path_).string()));
        const auto start = std::chrono::steady_clock::now();
        claim.Release();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        platform::ClearFileFaults();
        EXPECT_EQ(fs::exists(path_), refusals > 5);
        fs::remove(path_);
    }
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
    const std::string runs = IdentityLine(living, StartTicksOf(living));
    const std::string mine = platform::HolderLine(platform::OwnHolder());
    struct Case {
        const char* what;
        std::string content;
        int age;      // seconds since its last write (-1: in the year 2100)
        bool atOnce;  // taken at once; else once it stayed unchanged for the limit
    };
    const std::vector<Case> cases = {
        {"another computer's, fresh", "FRONTDESK\nTorvale\n4242\nabc\n", 0, false},
        {"another computer's, older than the limit", "FRONTDESK\nTorvale\n4242\nabc\n", 60, true},
        // The name decides nothing: another computer of this name, an earlier version's claim.
        {"this computer's name and a pid that ended, no identity",
         me + "\nTorvale\n" + std::to_string(dead) + "\nabc\n", 0, false},
        {"this computer's process that ended",
         me + "\nTorvale\n" + std::to_string(dead) + "\nabc\n" + IdentityLine(dead, 1) + "\n1\n", 0, true},
        {"its pid given to another process since",
         me + "\nTorvale\n" + std::to_string(living) + "\nabc\n" +
             IdentityLine(living, StartTicksOf(living) + 1) + "\n1\n",
         0, true},
        // A process that runs but never renews (a copied line, a hung holder) gives way too.
        {"this computer's process that runs",
         me + "\nTorvale\n" + std::to_string(living) + "\nabc\n" + runs + "\n1\n", 0, false},
        {"this computer's process that runs, old",
         me + "\nTorvale\n" + std::to_string(living) + "\nabc\n" + runs + "\n1\n", 60, true},
        {"process 1 on a computer of this name, another namespace",
         me + "\nTorvale\n1\nabc\n" + IdentityLine(1, 1, "4026500001") + "\n1\n", 0, false},
        {"a time in the year 2100", "FRONTDESK\nTorvale\n4242\nabc\n", -1, false},
        {"this process's own, which no object of it holds (a leftover)",
         me + "\nTorvale\n" + std::to_string(::getpid()) + "\nabc\n" + mine + "\n1\n", 0, true},
        {"no lines, fresh", "\x01\x02 no lines", 0, false},
        {"no lines, old", "\x01\x02 no lines", 60, true},
        {"empty, fresh (its maker still writing it)", "", 0, false},
        {"a pid that is no number, old", me + "\nTorvale\n12x\nabc\n", 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ForgetAllRenewals();
        Write(path_, c.content);
        if (c.age > 0)
            Age(path_, c.age);
        if (c.age < 0) {
            const timespec then{4102444800, 0};
            const timespec times[2] = {then, then};
            ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
        }
        platform::ShareClaim taker(me);
        platform::ShareClaim::Result result = taker.Take(path_, "Torvale");
        EXPECT_EQ(result == platform::ShareClaim::Result::Taken, c.atOnce);
        if (!c.atOnce) {
            EXPECT_EQ(Read(path_), c.content) << "a living claim was changed";
            BeyondTheLimit();
            result = taker.Take(path_, "Torvale");
            EXPECT_EQ(result, platform::ShareClaim::Result::Taken) << "never gave way";
        }
        EXPECT_EQ(Read(path_).rfind(me + "\nTorvale\n" + std::to_string(::getpid()) + "\n" + taker.Token() +
                                        "\n" + mine + "\n",
                                    0),
                  0u)
            << Read(path_);
        taker.Release();
        fs::remove(path_);
        // Nothing is left beside it: the claim taken over went.
        EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{});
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
    EXPECT_TRUE(hung.Confirm());
    // A share that does not answer now proves nothing: not confirmed, not lost either.
    ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(path_).string()));
    EXPECT_FALSE(hung.Confirm());
    platform::ClearFileFaults();
    EXPECT_FALSE(hung.Lost());
    EXPECT_TRUE(hung.Confirm());
    // While it hung, another computer judged it dead and took the claim.
    fs::remove(path_);
    platform::ShareClaim taker("EXAMROOM");
    ASSERT_EQ(taker.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    const std::string takers = Read(path_);
    // Asked before it writes, it knows at once, before its thread's next write would tell.
    EXPECT_FALSE(hung.Confirm());
    EXPECT_TRUE(hung.Lost());
    EXPECT_TRUE(taker.Confirm());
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

// Two computers of one name (one image for all, or containers of one computer), and two objects of
// one program: each is its own holder, known by its claim's token and its process's identity.
TEST_F(ShareClaimTest, HoldersOfOneComputerNameTellEachOtherApart)
{
    platform::ShareClaim first("SAMENAME");
    platform::ShareClaim second("SAMENAME");
    ASSERT_EQ(first.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
    EXPECT_EQ(first.Token().size(), 32u);
    EXPECT_NE(Read(path_).find("\n" + first.Token() + "\n"), std::string::npos);
    platform::ShareClaim::Holder holder;
    EXPECT_EQ(second.Take(path_, "Torvale", &holder), platform::ShareClaim::Result::Held);
    EXPECT_EQ(holder.computer, "SAMENAME");
    EXPECT_EQ(second.Token(), "");
    EXPECT_TRUE(first.Confirm());
    EXPECT_FALSE(second.Confirm());
    EXPECT_FALSE(first.Lost());

    // Another process of this computer holds it while it renews, and gives way once it ended.
    first.Release();
    testenv::ForkedChild other([&](const testenv::ForkedChild::Lines& lines) -> int {
        static platform::ShareClaim claim("SAMENAME");
        const char answer = claim.Take(path_, "Torvale") == platform::ShareClaim::Result::Taken ? 'y' : 'n';
        lines.Report(&answer, 1);
        testenv::ForkedChild::Lines::WaitToBeKilled();
    });
    char answer = 0;
    ASSERT_TRUE(other.Read(&answer, 1));
    ASSERT_EQ(answer, 'y');
    EXPECT_EQ(second.Take(path_, "Torvale", &holder), platform::ShareClaim::Result::Held);
    EXPECT_EQ(holder.pid, static_cast<long>(other.Pid()));
    // Seen renewed across the limit: still held.
    const std::string seen = Read(path_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Read(path_) == seen && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(Read(path_), seen) << "the holder never renewed its claim";
    BeyondTheLimit();
    EXPECT_EQ(second.Take(path_, "Torvale"), platform::ShareClaim::Result::Held);
    other.Kill();
    EXPECT_EQ(second.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken) << "a holder that ended";
}

// The claim is made with the group's mode whatever the umask, and changes at every renewal (a
// share with coarse times still shows it renewed) while its token stays.
TEST_F(ShareClaimTest, TheClaimIsTheGroupsAndChangesAtEveryRenewal)
{
    const mode_t before = ::umask(077);
    platform::ShareClaim claim("FRONTDESK");
    const platform::ShareClaim::Result result = claim.Take(path_, "Torvale");
    ::umask(before);
    ASSERT_EQ(result, platform::ShareClaim::Result::Taken);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
    std::string last = Read(path_);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(claim.Refresh());
        const std::string now = Read(path_);
        EXPECT_NE(now, last);
        EXPECT_EQ(now.substr(0, now.rfind('\n', now.size() - 2)),
                  last.substr(0, last.rfind('\n', last.size() - 2)));
        last = now;
    }
    EXPECT_TRUE(claim.Confirm());
}

// What stands at the name and is no claim of this size or that this program may read (a folder,
// a file too long, another account's file kept to itself) keeps a claim from being made only
// while it is seen to change; then it is set aside (kept under a name of its own, never deleted:
// another account's), the program is told what it was and whose, and the claim is made.
TEST_F(ShareClaimTest, SomethingOddAtTheNameIsSetAsideOnceNobodyRenewsIt)
{
    const struct {
        const char* what;
        std::function<void()> put;
        int error;  // while it is not stale
        const char* told;
        bool needsRoot;
    } rows[] = {
        {"an empty folder", [&] { fs::create_directory(path_); }, EISDIR, "a folder", false},
        {"a folder with a file in it",
         [&] {
             fs::create_directory(path_);
             Write(path_ + "/theirs", "x");
         },
         EISDIR, "a folder", false},
        {"a file too long for a claim", [&] { Write(path_, std::string(3000, 'x')); }, EFBIG,
         "a file of 3000 bytes", false},
        {"a sparse file of 2 GiB", [&] { fs::resize_file((std::ofstream(path_), path_), 2LL << 30); }, EFBIG,
         "a file of 2147483648 bytes", false},
        {"another account's file kept to itself",
         [&] { ASSERT_TRUE(testenv::OtherAccount::PrivateFile(path_, "EXAMROOM\nTorvale\n7\nabc\n")); },
         EACCES, "a file this program may not read", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && !testenv::OtherAccount::Da()) {
            std::cout << "skipped: " << row.what << " " << testenv::OtherAccount::kOhneRoot << "\n";
            continue;
        }
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        platform::ForgetAllRenewals();
        row.put();
        struct stat planted {};
        ASSERT_EQ(lstat(path_.c_str(), &planted), 0);
        const std::string told =
            std::string(row.told) + " of the account \"" + platform::OwnerInWords(planted) + "\", kept as ";
        testenv::OhneDateiVorrecht asAUser;
        platform::ShareClaim claim("FRONTDESK");
        platform::ShareClaim::Holder holder;
        EXPECT_EQ(claim.Take(path_, "Torvale", &holder), platform::ShareClaim::Result::Unusable);
        EXPECT_EQ(errno, row.error);
        EXPECT_EQ(claim.SetAside(), "");
        EXPECT_FALSE(platform::ShareClaim::LiveHolder(path_, holder)) << "it names nobody";
        BeyondTheLimit();
        ASSERT_EQ(claim.Take(path_, "Torvale"), platform::ShareClaim::Result::Taken);
        EXPECT_EQ(claim.SetAside().rfind(told, 0), 0u) << claim.SetAside();
        EXPECT_TRUE(claim.Confirm());
        std::vector<std::string> names = NamesIn(folder_);
        ASSERT_EQ(names.size(), 2u) << testing::PrintToString(names);
        for (const std::string& name : names) {
            if (name == "clinic.phd.writer")
                continue;
            // Kept whole where the notice says, under no temporary name (those are swept away).
            EXPECT_EQ(claim.SetAside(), told + folder_ + name);
            EXPECT_EQ(name.rfind("clinic.phd.writer.aside-", 0), 0u) << name;
            EXPECT_FALSE(platform::IsTempName(name)) << name;
            struct stat kept {};
            ASSERT_EQ(lstat((folder_ + name).c_str(), &kept), 0);
            EXPECT_EQ(kept.st_mode & S_IFMT, planted.st_mode & S_IFMT);
            EXPECT_EQ(kept.st_size, planted.st_size);
        }
        claim.Release();
    }
}
