// Claims between the users of a group folder: a file one user writes and claims is another's
// to read only (umask 022), and each sees the other's claim; the start-up clean-up of the one
// leaves the other's file in work alone. The users are forked children that take another user
// id (the tests run as root).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/FileClaim.h"
#include "platform/StaleFiles.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

constexpr gid_t kGroup = 65534;
constexpr uid_t kWriter = 65534;
constexpr uid_t kReader = 65533;

// A forked child that runs `work`, reports its one-byte answer and then, when `stays`, keeps
// what it holds until it is killed.
class Child {
public:
    Child(const std::function<char()>& work, bool stays)
        : child_([work, stays](const testenv::ForkedChild::Lines& line) {
              const char answer = work();
              line.Report(&answer, 1);
              if (stays)
                  testenv::ForkedChild::Lines::WaitToBeKilled();
              return 0;
          })
    {
    }
    // The child's answer; -1 when it ended or said nothing within 20 s.
    int Answer()
    {
        char answer = 0;
        return child_.Read(&answer, 1, std::chrono::seconds(20)) ? static_cast<unsigned char>(answer) : -1;
    }
    void Kill() { child_.Kill(); }

private:
    testenv::ForkedChild child_;
};

// Works in `folder` as user `uid` of the folder's group, with the usual umask; false when the
// user could not be taken.
bool AsUser(const std::string& folder, uid_t uid)
{
    umask(022);
    return chdir(folder.c_str()) == 0 && setgroups(0, nullptr) == 0 && setgid(kGroup) == 0 &&
           setuid(uid) == 0 && geteuid() == uid;
}

bool Leftover(const std::string& name)
{
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
}

}  // namespace

TEST(ClaimAcrossUsers, EachUserSeesTheOthersClaimAndTheCleanUpLeavesAClaimedFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "two users need a test run as root";
    const std::string folder = testenv::FreshDir("claim-users") + "/";
    ASSERT_EQ(chown(folder.c_str(), 0, kGroup), 0);
    ASSERT_EQ(chmod(folder.c_str(), 02775), 0);

    // The writer makes an exam it takes and a part file it writes, and holds both.
    Child writer(
        [&]() -> char {
            if (!AsUser(folder, kWriter))
                return 'u';
            std::ofstream("exam.gfactiv") << "exam";
            std::ofstream("exam.gftemp.part") << "half";
            const time_t then = std::time(nullptr) - 120;  // old enough for the clean-up
            const timeval times[2] = {{then, 0}, {then, 0}};
            utimes("exam.gftemp.part", times);
            static platform::FileClaim exam;
            static platform::FileClaim part;
            return exam.Take("exam.gfactiv") && part.Take("exam.gftemp.part") ? 'y' : 'n';
        },
        true);
    ASSERT_EQ(writer.Answer(), 'y');
    ASSERT_EQ(fs::status(folder + "exam.gfactiv").permissions() & fs::perms::others_write, fs::perms::none);

    // The reader: may it take the exam, does it see the claim, what does its clean-up remove.
    const auto reader = [&]() {
        Child child(
            [&]() -> char {
                if (!AsUser(folder, kReader))
                    return 'u';
                platform::FileClaim exam;
                const bool taken = exam.Take("exam.gfactiv");
                exam.Release();
                const int seen = platform::FileClaimed("exam.gfactiv");
                const bool removed = !platform::RemoveStaleFiles(".", Leftover).empty();
                return static_cast<char>('0' + (taken ? 1 : 0) + (seen == 1 ? 2 : 0) + (removed ? 4 : 0));
            },
            false);
        return child.Answer();
    };
    EXPECT_EQ(reader(), '2');  // not taken, seen claimed, nothing removed
    EXPECT_TRUE(fs::exists(folder + "exam.gftemp.part"));

    // The other way round: what the reader holds, the writer (the file's owner) sees.
    writer.Kill();
    Child holdingReader(
        [&]() -> char {
            if (!AsUser(folder, kReader))
                return 'u';
            static platform::FileClaim exam;
            return exam.Take("exam.gfactiv") ? 'y' : 'n';
        },
        true);
    ASSERT_EQ(holdingReader.Answer(), 'y');
    Child owner(
        [&]() -> char {
            if (!AsUser(folder, kWriter))
                return 'u';
            platform::FileClaim exam;
            return exam.Take("exam.gfactiv") ? 'y' : 'n';
        },
        false);
    EXPECT_EQ(owner.Answer(), 'n');
    // No whole-file lock comes with the reader's claim: the sharing guard of every open of the
    // file (platform/FileShare.h) goes through at once.
    {
        const int fd = open((folder + "exam.gfactiv").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        close(fd);
    }
    holdingReader.Kill();

    // With nobody holding anything, the reader takes the exam and clears the writer's leftover.
    EXPECT_EQ(reader(), '1' + 4);
    EXPECT_FALSE(fs::exists(folder + "exam.gftemp.part"));
}
