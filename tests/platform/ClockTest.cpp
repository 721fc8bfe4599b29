/*
 * Checks the platform clock in two states: with a local time set by hand, where the date, the
 * calendar seconds and the monotonic milliseconds all follow the set value, and with the system
 * clock, where readings need only be plausible. The set time outlasts the call that sets it, so it
 * has to be cleared before system time can be read again.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {
class ClockTest : public ::testing::Test {
protected:
    // Runs also when an ASSERT leaves a test early, so a time still set there does not reach the
    // next test.
    void TearDown() override { platform::ClearFixedLocalTime(); }
};

TEST_F(ClockTest, FixedTimeIsReportedAndSteppedUntilCleared)
{
    platform::SetFixedLocalTime({2026, 8, 24, 14, 3, 9, 42});
    platform::LocalDateTime now;
    ASSERT_EQ(platform::LocalNow(now), platform::kClockOk);
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.month, 8);
    EXPECT_EQ(now.day, 24);
    EXPECT_EQ(now.hour, 14);
    EXPECT_EQ(now.minute, 3);
    EXPECT_EQ(now.second, 9);
    EXPECT_EQ(now.hundredths, 42);

    const int64_t seconds = platform::CalendarSeconds();
    const int64_t millis = platform::MonotonicMilliseconds();
    platform::SetFixedLocalTime({2026, 8, 24, 14, 4, 0, 42});
    // From 14:03:09 to 14:04:00 is 51 s; with equal hundredths the milliseconds differ by exactly
    // 51000.
    EXPECT_EQ(platform::CalendarSeconds() - seconds, 51);
    EXPECT_EQ(platform::MonotonicMilliseconds() - millis, 51000);

    // Across midnight and a month end the calendar seconds keep counting on.
    platform::SetFixedLocalTime({2026, 8, 31, 23, 59, 59, 0});
    const int64_t beforeMidnight = platform::CalendarSeconds();
    platform::SetFixedLocalTime({2026, 9, 1, 0, 0, 1, 0});
    EXPECT_EQ(platform::CalendarSeconds() - beforeMidnight, 2);

    platform::ClearFixedLocalTime();
    EXPECT_FALSE(platform::HasFixedLocalTime());
    ASSERT_EQ(platform::LocalNow(now), platform::kClockOk);
    EXPECT_GE(now.year, 2024);
}

TEST_F(ClockTest, SystemClockReadsAreSane)
{
    platform::LocalDateTime now;
    ASSERT_EQ(platform::LocalNow(now), platform::kClockOk);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
    EXPECT_TRUE(now.hundredths >= 0 && now.hundredths <= 99);

    const int64_t a = platform::MonotonicMilliseconds();
    const int64_t b = platform::MonotonicMilliseconds();
    EXPECT_LE(a, b);
    EXPECT_GT(platform::CalendarSeconds(), 1700000000);
}
}  // namespace
