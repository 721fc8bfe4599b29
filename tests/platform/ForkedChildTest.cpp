// The tests' forked children (tests/support/ForkedChild.h): a child that ends before it tells
// ends the test's read at once, one that stays silent ends it at its deadline, and a child left
// waiting is gone with its object, whatever way the test leaves.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "tests/support/ForkedChild.h"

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
