// The lock file taken by an exclusive create in a folder two computers share ("RECEPTION" here,
// "EXAMROOM" there): what stands at its name decides whether it is held, left (and broken) or no
// lock file at all; of many programs that reach for it at once, exactly one holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/OwnedLockFile.h"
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
    }
    void TearDown() override { platform::SetComputerNameForTests(""); }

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

    std::string folder_;
    std::string lock_;
};

}  // namespace

TEST_F(OwnedLock, WhatStandsAtItsNameDecides)
{
    using R = OwnedLockFile::Result;
    const std::string gone = std::to_string(Ended());
    const std::string runs = std::to_string(getppid());
    const struct {
        const char* what;
        std::function<void()> put;
        int64_t age;
        R result;
    } rows[] = {
        {"nothing", [] {}, 0, R::Taken},
        {"another computer's, 5 s old",
         [&] { std::ofstream(lock_) << "EXAMROOM\r\n"
                                    << gone << "\r\nq1\r\n"; }, 5, R::Held},
        {"another computer's, 25 s old",
         [&] { std::ofstream(lock_) << "EXAMROOM\r\n"
                                    << gone << "\r\nq1\r\n"; }, 25, R::Held},
        {"another computer's, 40 s old",
         [&] { std::ofstream(lock_) << "EXAMROOM\r\n"
                                    << gone << "\r\nq1\r\n"; }, 40, R::Taken},
        {"this computer's, its process ended",
         [&] { std::ofstream(lock_) << "reception\r\n"
                                    << gone << "\r\nq1\r\n"; }, 1, R::Taken},
        {"this computer's, its process runs",
         [&] { std::ofstream(lock_) << "RECEPTION\r\n"
                                    << runs << "\r\nq1\r\n"; }, 5, R::Held},
        {"this computer's, its process runs, 40 s old",
         [&] { std::ofstream(lock_) << "RECEPTION\r\n"
                                    << runs << "\r\nq1\r\n"; }, 40, R::Taken},
        {"naming nobody, 5 s old", [&] { std::ofstream(lock_) << ""; }, 5, R::Held},
        {"naming nobody, an earlier version's, a day old", [&] { std::ofstream(lock_) << ""; }, 86400,
         R::Taken},
        {"a folder", [&] { fs::create_directory(lock_); }, 0, R::Unusable},
        {"a link", [&] { fs::create_symlink(folder_ + "/elsewhere", lock_); }, 0, R::Unusable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(lock_);
        row.put();
        if (row.age > 0)
            MakeOld(row.age);
        const std::string before = fs::is_regular_file(fs::symlink_status(lock_)) ? Content() : "";
        OwnedLockFile lock;
        EXPECT_EQ(lock.Take(lock_, 30), row.result);
        OwnedLockFile::Holder holder;
        if (row.result == R::Taken) {
            ASSERT_TRUE(OwnedLockFile::ReadHolder(Content(), holder));
            EXPECT_EQ(holder.computer, "RECEPTION");
            EXPECT_EQ(holder.process, getpid());
            lock.Release();
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock_)));
        } else if (row.result == R::Held) {
            EXPECT_EQ(Content(), before);  // left as it was
        }
        // Nothing is left beside it: a lock broken aside is gone.
        EXPECT_LE(Names().size(), 1u) << testing::PrintToString(Names());
        EXPECT_FALSE(fs::exists(folder_ + "/elsewhere"));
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
