// The lock file taken by an exclusive create in a folder two computers share ("RECEPTION" here,
// "EXAMROOM" there): what stands at its name, and whether it is seen to change (on the watch's
// clock, a seam here), decides whether it is held or left (and broken, or set aside); of many
// programs that reach for it at once, exactly one holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EntryAside.h"
#include "platform/HolderIdentity.h"
#include "platform/Machine.h"
#include "platform/OwnedLockFile.h"
#include "platform/RenewalWatch.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using platform::OwnedLockFile;

namespace {

class OwnedLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetComputerNameForTests("RECEPTION");
        folder_ = testenv::FreshDir("OwnedLock");
        lock_ = folder_ + "/RxDLL_Binding.lck";
        const auto start = std::chrono::steady_clock::now();
        platform::SetRenewalClock([this, start] { return start + watched_; });
    }
    void TearDown() override
    {
        platform::SetComputerNameForTests("");
        platform::SetRenewalClock(nullptr);
    }

    void MakeOld(int64_t age)
    {
        const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, lock_.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    std::string Content() const
    {
        std::ifstream in(lock_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The process id of a process that ended.
    static pid_t Ended()
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        return child;
    }

    // The identity line of process `pid` of this boot and namespace (its start time as /proc
    // tells, plus `later` ticks).
    static std::string IdentityOf(pid_t pid, int64_t later = 0)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // (A process that ended has no entry: any start time then.)
        std::istringstream fields(text.empty() ? std::string() : text.substr(text.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 22; ++i)
            fields >> field;
        platform::HolderIdentity identity = platform::OwnHolder();
        identity.token = std::string(32, 'a');
        identity.pid = pid;
        identity.started = (field.empty() ? 1 : std::stoll(field)) + later;
        return platform::HolderLine(identity);
    }

    std::string folder_;
    std::string lock_;
    std::chrono::seconds watched_{0};
};

}  // namespace

TEST_F(OwnedLock, WhatStandsAtItsNameDecides)
{
    using R = OwnedLockFile::Result;
    const pid_t ended = Ended();
    const std::string gone = std::to_string(ended);
    const std::string runs = std::to_string(getppid());
    const auto put = [&](const std::string& text) {
        return [this, text] { std::ofstream(lock_, std::ios::binary) << text; };
    };
    const struct {
        const char* what;
        std::function<void()> put;
        int64_t age;  // seconds on the share (-1: a time in the year 2100)
        R result;     // and Taken once it stood for the bound (Unusable: something else at its name)
        const char* told = "";  // what was set aside (kept under a name of its own, but a link)
        bool needsRoot = false;
        bool renewed = false;  // rewritten by its holder between the looks
    } rows[] = {
        {"nothing", [] {}, 0, R::Taken},
        {"another computer's, 5 s old", put("EXAMROOM\r\n" + gone + "\r\nq1\r\n"), 5, R::Held},
        {"another computer's, 25 s old", put("EXAMROOM\r\n" + gone + "\r\nq1\r\n"), 25, R::Held},
        {"another computer's, 40 s old", put("EXAMROOM\r\n" + gone + "\r\nq1\r\n"), 40, R::Taken},
        // The name decides nothing: another computer of this name, an earlier version's file.
        {"this computer's name and a process that ended, no identity",
         put("reception\r\n" + gone + "\r\nq1\r\n"), 1, R::Held},
        {"this computer's process that ended",
         put("RECEPTION\r\n" + gone + "\r\nq1\r\n" + IdentityOf(ended) + "\r\n"), 1, R::Taken},
        {"its process id given to another process since",
         put("RECEPTION\r\n" + runs + "\r\nq1\r\n" + IdentityOf(getppid(), 1) + "\r\n"), 1, R::Taken},
        // A process that runs is no proof: it must be seen renewing (a copied line names one too).
        {"this computer's process that runs",
         put("RECEPTION\r\n" + runs + "\r\nq1\r\n" + IdentityOf(getppid()) + "\r\n"), 5, R::Held},
        {"this computer's process that runs, 40 s old",
         put("RECEPTION\r\n" + runs + "\r\nq1\r\n" + IdentityOf(getppid()) + "\r\n"), 40, R::Taken},
        {"naming nobody, 5 s old", put(""), 5, R::Held},
        {"naming nobody, an earlier version's, a day old", put(""), 86400, R::Taken},
        {"another computer's with a time in the year 2100", put("EXAMROOM\r\n17\r\nq1\r\n"), -1, R::Held},
        // No program rewrites its lock file once made: one that changes is another account's,
        // and gives way once it has stood for the bound all the same.
        {"another computer's, renewed at every look", put("EXAMROOM\r\n17\r\nq1\r\n"), 5, R::Held, "", false,
         true},
        {"a folder", [&] { fs::create_directory(lock_); }, 0, R::Unusable, "a folder"},
        {"a file too long for a lock file", put(std::string(5000, 'x')), 0, R::Unusable,
         "a file of 5000 bytes"},
        {"a sparse file of 2 GiB", [&] { fs::resize_file((std::ofstream(lock_), lock_), 2LL << 30); }, 0,
         R::Unusable, "a file of 2147483648 bytes"},
        {"another account's file kept to itself",
         [&] { ASSERT_TRUE(testenv::OtherAccount::PrivateFile(lock_, "EXAMROOM\r\n17\r\nq1\r\n")); }, 0,
         R::Unusable, "a file this program may not read", true},
        {"a link", [&] { fs::create_symlink(folder_ + "/elsewhere", lock_); }, 0, R::Taken, "a link"},
    };
    const mode_t mask = umask(077);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && !testenv::OtherAccount::Da()) {
            std::cout << "skipped: " << row.what << " " << testenv::OtherAccount::kOhneRoot << "\n";
            continue;
        }
        fs::remove_all(lock_);
        platform::ForgetAllRenewals();
        row.put();
        if (row.age > 0)
            MakeOld(row.age);
        if (row.age < 0)
            MakeOld(time(nullptr) - 4102444800);
        // (Read only where it is a lock file's size: a sparse file of 2 GiB is not.)
        const bool small = fs::is_regular_file(fs::symlink_status(lock_)) && fs::file_size(lock_) < 65536;
        const std::string before = small ? Content() : "";
        struct stat planted {};
        const bool stands = lstat(lock_.c_str(), &planted) == 0;
        const bool kept =
            *row.told != '\0' && stands && (S_ISREG(planted.st_mode) || S_ISDIR(planted.st_mode));
        const std::string told = *row.told == '\0'
                                     ? std::string()
                                     : std::string(row.told) + " of the account \"" +
                                           platform::OwnerInWords(planted) + "\"" +
                                           (kept ? ", kept as " + lock_ + ".aside-" : ", removed");
        OwnedLockFile lock;
        // Taken as a program of a user would: without root's file override.
        const auto take = [&] {
            testenv::OhneDateiVorrecht asAUser;
            return lock.Take(lock_, 30);
        };
        EXPECT_EQ(take(), row.result);
        if (row.result != R::Taken) {
            if (small && fs::is_regular_file(fs::symlink_status(lock_))) {
                EXPECT_EQ(Content(), before);  // left as it was
            }
            if (row.renewed) {
                watched_ += std::chrono::seconds(20);
                row.put();
                EXPECT_EQ(take(), R::Held);
                row.put();
                MakeOld(row.age);
                watched_ += std::chrono::seconds(11);
            } else {
                watched_ += std::chrono::seconds(31);
            }
            EXPECT_EQ(take(), R::Taken) << "never given way";
        }
        EXPECT_EQ(lock.SetAside().substr(0, told.size()), told);
        EXPECT_EQ(lock.SetAside().size() > told.size(), kept) << lock.SetAside();
        OwnedLockFile::Holder holder;
        ASSERT_TRUE(OwnedLockFile::ReadHolder(Content(), holder));
        EXPECT_EQ(holder.computer, "RECEPTION");
        EXPECT_EQ(holder.process, getpid());
        ASSERT_TRUE(holder.identified);
        EXPECT_EQ(platform::StateOf(holder.identity), platform::HolderState::Self);
        EXPECT_EQ(
            fs::status(lock_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
        lock.Release();
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock_)));
        // Nothing is left beside it but what was set aside (a lock broken is gone).
        const std::vector<std::string> names = Names();
        EXPECT_EQ(names.size(), kept ? 1u : 0u) << testing::PrintToString(names);
        for (const std::string& name : names) {
            EXPECT_EQ(lock.SetAside(), told + name.substr(name.size() - 6)) << name;
            fs::remove_all(folder_ + "/" + name);
        }
        EXPECT_FALSE(fs::exists(folder_ + "/elsewhere"));
    }
    umask(mask);
}

// A lock file left where a breaker also stands, left by a program that ended while it broke it,
// or something else at the breaker's name: that gives way the same way, and the lock is taken.
TEST_F(OwnedLock, WhatStandsAtTheBreakersNameGivesWayToo)
{
    using R = OwnedLockFile::Result;
    const pid_t ended = Ended();
    const std::string breaker = lock_ + ".breaking";
    const struct {
        const char* what;
        std::function<void()> put;
        R result;  // and Taken once it stayed unchanged for the bound
        const char* told;
    } rows[] = {
        {"a breaker whose process ended",
         [&] {
             std::ofstream(breaker) << "RECEPTION\r\n"
                                    << ended << "\r\nq9\r\n"
                                    << IdentityOf(ended) << "\r\n";
         },
         R::Taken, ""},
        {"a breaker of another computer, fresh",
         [&] { std::ofstream(breaker) << "EXAMROOM\r\n17\r\nq9\r\n"; }, R::Held, ""},
        {"a folder", [&] { fs::create_directory(breaker); }, R::Held, "a folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(breaker);
        fs::remove_all(lock_);
        platform::ForgetAllRenewals();
        std::ofstream(lock_) << "EXAMROOM\r\n17\r\nq1\r\n";
        MakeOld(40);
        row.put();
        struct stat planted {};
        (void)lstat(breaker.c_str(), &planted);
        OwnedLockFile lock;
        EXPECT_EQ(lock.Take(lock_, 30), row.result);
        if (row.result == R::Held) {
            watched_ += std::chrono::seconds(31);
            EXPECT_EQ(lock.Take(lock_, 30), R::Taken) << "never given way";
        }
        const std::string told = *row.told == '\0' ? std::string()
                                                   : std::string(row.told) + " of the account \"" +
                                                         platform::OwnerInWords(planted) + "\", kept as " +
                                                         breaker + ".aside-";
        EXPECT_EQ(lock.SetAside().substr(0, told.size()), told);
        lock.Release();
        // Nothing is left beside it but what was set aside.
        EXPECT_EQ(Names().size(), *row.told == '\0' ? 0u : 1u) << testing::PrintToString(Names());
        for (const std::string& name : Names())
            fs::remove_all(folder_ + "/" + name);
    }
}

// Given back, it goes only while it is the one taken here: one another program took after it
// was broken stays.
TEST_F(OwnedLock, ReleaseRemovesOnlyItsOwn)
{
    OwnedLockFile lock;
    ASSERT_EQ(lock.Take(lock_, 30), OwnedLockFile::Result::Taken);
    OwnedLockFile again;
    EXPECT_EQ(again.Take(lock_, 30), OwnedLockFile::Result::Held);
    std::ofstream(lock_, std::ios::binary | std::ios::trunc) << "EXAMROOM\r\n17\r\nq2\r\n";
    lock.Release();
    EXPECT_EQ(Content(), "EXAMROOM\r\n17\r\nq2\r\n");
}

// Eight programs reach for the lock in the same instant, with nothing there and with another
// computer's left lock there: exactly one holds it.
TEST_F(OwnedLock, OfManyAtOnceExactlyOneHoldsIt)
{
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "a left lock there" : "nothing there");
        fs::remove_all(lock_);
        if (left) {
            std::ofstream(lock_) << "EXAMROOM\r\n17\r\nq1\r\n";
            MakeOld(60);
        }
        constexpr int kPrograms = 8;
        int go[2];
        int results[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(results), 0);
        std::vector<pid_t> programs;
        for (int i = 0; i < kPrograms; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                char byte = 0;
                if (read(go[0], &byte, 1) != 1)
                    _exit(1);
                OwnedLockFile lock;
                byte = static_cast<char>(lock.Take(lock_, 30));
                (void)!write(results[1], &byte, 1);
                pause();  // holds it until killed
                _exit(0);
            }
            programs.push_back(child);
        }
        const std::string start(kPrograms, 'g');
        ASSERT_EQ(write(go[1], start.data(), start.size()), kPrograms);
        int taken = 0;
        for (int i = 0; i < kPrograms; ++i) {
            char byte = 0;
            ASSERT_EQ(read(results[0], &byte, 1), 1);
            if (static_cast<OwnedLockFile::Result>(byte) == OwnedLockFile::Result::Taken)
                ++taken;
        }
        for (const pid_t program : programs) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        for (int fd : {go[0], go[1], results[0], results[1]})
            close(fd);
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(Names().size(), 1u) << testing::PrintToString(Names());
    }
}
