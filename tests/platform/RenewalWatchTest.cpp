// The watch on a holder's file: alive while what stands at its name is seen changing, stale once
// it stayed the same for the limit on the watch's own clock (a seam here, so no test waits),
// whatever stands there and whatever time it carries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RenewalWatch.h"
#include "platform/ShareClock.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using platform::Renewal;

namespace {

constexpr int kWatchLimit = 10;

void SetTimes(const std::string& path, time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Bytes the calling thread has read so far (its /proc io count).
long long BytesReadByThread()
{
    std::ifstream in("/proc/thread-self/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

class RenewalWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testenv::FreshDir("renewal") + "/";
        start_ = std::chrono::steady_clock::now();
        platform::SetRenewalClock([this] { return start_ + elapsed_; });
    }
    void TearDown() override
    {
        platform::SetRenewalClock(nullptr);
        platform::ForgetAllRenewals();
    }
    // Looks as a program of another account would: root's file override dropped.
    Renewal Watch(const std::string& path)
    {
        testenv::OhneDateiVorrecht ohne;
        return platform::WatchRenewal(path, kWatchLimit);
    }

    std::string folder_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::seconds elapsed_{0};
};

}  // namespace

TEST_F(RenewalWatchTest, StaleOnceUnchangedForTheLimitWhateverStandsThere)
{
    const auto write = [](const std::string& text) {
        return [text](const std::string& path) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        };
    };
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        std::function<void(const std::string&)> renew;  // what its holder does to keep it
        bool needsRoot;
    } rows[] = {
        {"a claim", write("HOLDER\n000000000001\n"), write("HOLDER\n000000000002\n"), false},
        {"a claim with a time in the year 2100",
         [&](const std::string& path) {
             write("HOLDER\n1\n")(path);
             SetTimes(path, 4102444800);
         },
         [&](const std::string& path) {
             write("HOLDER\n2\n")(path);
             SetTimes(path, 4102444800);
         },
         false},
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         [](const std::string& path) { std::ofstream(path + "/inside") << "x"; }, false},
        {"a file another account keeps to itself",
         [](const std::string& path) { ASSERT_TRUE(testenv::OtherAccount::PrivateFile(path, "secret")); },
         [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; }, true},
        {"a sparse file of 2 GiB",
         [](const std::string& path) { fs::resize_file((std::ofstream(path), path), 2LL << 30); },
         [](const std::string& path) { fs::resize_file(path, (2LL << 30) + 1); }, false},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); },
         [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0660), 0); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && !testenv::OtherAccount::Da()) {
            std::cout << "skipped: " << row.what << " " << testenv::OtherAccount::kOhneRoot << "\n";
            continue;
        }
        const std::string path = folder_ + "clinic.phd.writer";
        fs::remove_all(path);
        platform::ForgetAllRenewals();
        elapsed_ = std::chrono::seconds(0);
        row.make(path);
        const long long readBefore = BytesReadByThread();

        EXPECT_EQ(Watch(path), Renewal::Renewed);
        elapsed_ += std::chrono::seconds(kWatchLimit - 1);
        EXPECT_EQ(Watch(path), Renewal::Renewed);
        // Renewed just before the limit: watched anew from then on.
        row.renew(path);
        EXPECT_EQ(Watch(path), Renewal::Renewed);
        elapsed_ += std::chrono::seconds(kWatchLimit - 1);
        EXPECT_EQ(Watch(path), Renewal::Renewed);
        elapsed_ += std::chrono::seconds(1);
        EXPECT_EQ(Watch(path), Renewal::Stale);
        EXPECT_EQ(Watch(path), Renewal::Stale);
        // Whatever stood there was read no further than its first bytes.
        EXPECT_LT(BytesReadByThread() - readBefore, 1 << 20);

        fs::remove_all(path);
        EXPECT_EQ(Watch(path), Renewal::Missing);
        // What appears at the name later is watched from its first sight.
        row.make(path);
        EXPECT_EQ(Watch(path), Renewal::Renewed);
    }
}

// The share's time shortens the watch: a file already older than the limit on the share is stale
// at its first sight, one somewhat old counts as unchanged for as long; a time in the future
// tells no age.
TEST_F(RenewalWatchTest, AnAgeOnTheShareCountsAFutureTimeDoesNot)
{
    const std::string path = folder_ + "RxDLL_Binding.lck";
    // (Ages on the share are whole seconds, which the watch takes as up to two too high.)
    const struct {
        const char* what;
        time_t written;
        int renewedUntil;  // seconds watched (-1: stale at once)
        int staleAfter;
    } rows[] = {
        {"older than the limit", std::time(nullptr) - kWatchLimit - 5, -1, 0},
        {"three seconds short of the limit", std::time(nullptr) - (kWatchLimit - 3), 0, 5},
        {"written now", std::time(nullptr), kWatchLimit - 1, kWatchLimit},
        {"a day in the future", std::time(nullptr) + 86400, kWatchLimit - 1, kWatchLimit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        platform::ForgetAllRenewals();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "RECEPTION\r\n";
        SetTimes(path, row.written);
        elapsed_ = std::chrono::seconds(0);
        // The age itself: none for a time ahead of the share's.
        int64_t age = -1;
        EXPECT_EQ(platform::AgeOnShare(path, age), row.written <= std::time(nullptr));
        if (row.renewedUntil >= 0) {
            EXPECT_EQ(Watch(path), Renewal::Renewed);
            elapsed_ = std::chrono::seconds(row.renewedUntil);
            EXPECT_EQ(Watch(path), Renewal::Renewed);
            elapsed_ = std::chrono::seconds(row.staleAfter);
        }
        EXPECT_EQ(Watch(path), Renewal::Stale);
    }
    // What this program wrote itself is forgotten: watched anew.
    platform::ForgetRenewal(path);
    SetTimes(path, std::time(nullptr));
    EXPECT_EQ(Watch(path), Renewal::Renewed);
}

// The watch is bounded, and no number of names planted beside a holder's file, looked at in any
// order, makes that file look renewed: a file unchanged for the limit is stale while thousands of
// future-dated names are looked at before, after and between its looks; a name beyond what is
// watched is not believed (stale at once), and one this program leaves unlooked at makes room.
// A file that never changes but stands is stale by WatchStanding too, and one rewritten at every
// look as well, after twice the limit (its holder never rewrites it once made).
TEST_F(RenewalWatchTest, PlantedNamesInAnyOrderNeverKeepAnUnchangedFileAlive)
{
    const std::string claim = folder_ + "clinic.phd.writer";
    std::ofstream(claim, std::ios::binary) << "HOLDER\n1\n";
    SetTimes(claim, 4102444800);
    std::vector<std::string> planted;
    for (int i = 0; i < 5000; ++i) {
        planted.push_back(folder_ + "RxDLL_Import_P" + std::to_string(i) + ".dat");
        std::ofstream(planted.back(), std::ios::binary) << "EXAMROOM\r\n" << i << "\r\n";
        SetTimes(planted.back(), 4102444800);
    }
    const struct {
        const char* what;
        bool claimFirst;  // the claim looked at before the planted names in each round
        bool reversed;    // the planted names in the other order every second round
    } orders[] = {
        {"claim first", true, false}, {"claim last", false, false}, {"claim last, alternating", false, true}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.what);
        platform::ForgetAllRenewals();
        elapsed_ = std::chrono::seconds(0);
        int beyond = 0;
        // Three rounds, half the limit apart: the last one at the limit.
        for (int round = 0; round < 3; ++round) {
            if (order.claimFirst)
                EXPECT_EQ(Watch(claim), round < 2 ? Renewal::Renewed : Renewal::Stale) << round;
            const bool backwards = order.reversed && round % 2 == 1;
            for (std::size_t i = 0; i < planted.size(); ++i) {
                const Renewal seen =
                    platform::WatchRenewal(planted[backwards ? planted.size() - 1 - i : i], kWatchLimit);
                if (round == 0 && seen == Renewal::Stale)
                    ++beyond;
            }
            if (!order.claimFirst)
                EXPECT_EQ(Watch(claim), Renewal::Stale) << "beyond what is watched: not believed";
            elapsed_ += std::chrono::seconds(kWatchLimit / 2);
        }
        // Names beyond what is watched were not believed from their first look.
        EXPECT_GT(beyond, 0);
        EXPECT_LT(beyond, 5000);
    }
    // Names left unlooked at for longer than their limit make room for new ones.
    elapsed_ += std::chrono::seconds(kWatchLimit + 120);
    platform::ForgetRenewal(claim);
    std::ofstream(claim, std::ios::binary) << "HOLDER\n2\n";
    EXPECT_EQ(Watch(claim), Renewal::Renewed);

    // The binding lock rewritten at every look: stale once something stood for twice the limit.
    const std::string lock = folder_ + "RxDLL_Binding.lck";
    std::ofstream(lock, std::ios::binary) << "EXAMROOM\r\n1\r\n";
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Renewed);
    for (int second = 1; second <= 2 * kWatchLimit; ++second) {
        elapsed_ += std::chrono::seconds(1);
        std::ofstream(lock, std::ios::binary | std::ios::trunc) << "EXAMROOM\r\n" << second << "\r\n";
        EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit),
                  second < 2 * kWatchLimit ? Renewal::Renewed : Renewal::Stale);
    }
    fs::remove(lock);
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Missing);
}

// Three programs and one binding lock left by a program that ended: two watch it, one breaks it once
// it stood for the limit and takes the lock anew between two looks of the other. The other meets a
// new lock, of a living holder: it stands for the limit before that one is broken too, not at once.
// A change met after this program did not look for longer than the limit (it was held up) starts
// the watch anew as well.
TEST_F(RenewalWatchTest, ALockTakenAnewAfterALeftOneWasBrokenIsNotBrokenAtOnce)
{
    const std::string lock = folder_ + "RxDLL_Binding.lck";
    const auto put = [&](const char* holder) {
        fs::remove(lock);
        std::ofstream(lock, std::ios::binary) << holder << "\r\n3\r\n";
    };
    put("PRAXIS-A");
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Renewed);
    for (int second = 1; second < kWatchLimit; ++second) {
        elapsed_ += std::chrono::seconds(1);
        EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Renewed) << second;
    }
    elapsed_ += std::chrono::seconds(1);
    put("PRAXIS-C");  // broken and taken by the third program, whose look came first
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Renewed) << "the new holder's lock";
    elapsed_ += std::chrono::seconds(kWatchLimit - 1);
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Renewed);
    elapsed_ += std::chrono::seconds(1);
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Stale) << "left by the new holder too";

    // Held up for longer than the limit, and meanwhile broken and taken anew.
    elapsed_ += std::chrono::seconds(3 * kWatchLimit);
    put("PRAXIS-B");
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Renewed);
    elapsed_ += std::chrono::seconds(kWatchLimit);
    EXPECT_EQ(platform::WatchStanding(lock, kWatchLimit), Renewal::Stale);
}
