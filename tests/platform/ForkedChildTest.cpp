// The tests' forked children (tests/support/ForkedChild.h): a child that ends before it tells
// ends the test's read at once, one that stays silent ends it at its deadline, and a child left
// waiting is gone with its object, whatever way the test leaves. A child whose body throws fails
// the test that owns it and nothing else.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

using namespace std::chrono_literals;
using testenv::ForkedChild;

TEST(ForkedChild, AReadEndsWhenTheChildEndsOrItsTimeRunsOut)
{
    const auto start = std::chrono::steady_clock::now();
    {
        ForkedChild ended([](const ForkedChild::Lines&) { return 3; });
        ASSERT_TRUE(ended.Started());
        char byte = 0;
        EXPECT_FALSE(ended.Read(&byte, 1, 60s));
        const std::optional<int> status = ended.Wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 3);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the read waited for a child that had ended";

    ForkedChild silent([](const ForkedChild::Lines&) -> int { ForkedChild::Lines::WaitToBeKilled(); });
    char byte = 0;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(silent.Read(&byte, 1, 200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 150ms);
    EXPECT_FALSE(silent.Wait(50ms).has_value()) << "it still waits";
}

TEST(ForkedChild, TheTestAndTheChildTalkBothWaysAndTheChildGoesWithItsObject)
{
    pid_t pid = 0;
    {
        ForkedChild child([](const ForkedChild::Lines& test) -> int {
            int n = 0;
            if (test.Await(&n, sizeof n)) {
                n *= 2;
                test.Report(&n, sizeof n);
            }
            ForkedChild::Lines::WaitToBeKilled();
        });
        pid = child.Pid();
        int n = 21;
        ASSERT_TRUE(child.Send(&n, sizeof n));
        ASSERT_TRUE(child.Read(&n, sizeof n));
        EXPECT_EQ(n, 42);
        EXPECT_EQ(::kill(pid, 0), 0);
    }
    // Killed and reaped: no such process any more.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

// The child's throw neither runs the test program's remaining tests in the child nor ends its
// run there (which would remove the temporary root the test program still uses): the child ends
// with its own status, and the owning test fails, whether it waits for the child or kills it.
TEST(ForkedChild, AThrowingBodyEndsTheChildAndFailsTheTestThatOwnsIt)
{
    const pid_t test = getpid();
    std::optional<int> status;
    EXPECT_NONFATAL_FAILURE(
        {
            ForkedChild child(
                [](const ForkedChild::Lines&) -> int { throw std::runtime_error("out of the child"); });
            status = child.Wait();
        },
        "forked child's body threw");
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), ForkedChild::kBodyThrew);

    // Killed by its object after the throw: reported all the same.
    EXPECT_NONFATAL_FAILURE(
        {
            ForkedChild child([](const ForkedChild::Lines& lines) -> int {
                const char ended = 1;
                lines.Report(&ended, 1);
                throw 7;
            });
            char byte = 0;
            EXPECT_TRUE(child.Read(&byte, 1));
            EXPECT_FALSE(child.Read(&byte, 1)) << "the child's line ends with the child";
        },
        "forked child's body threw");

    EXPECT_EQ(getpid(), test);
    EXPECT_TRUE(std::filesystem::is_directory(testenv::TempRoot()));
}
