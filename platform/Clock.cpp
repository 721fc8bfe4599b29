#include "platform/Clock.h"

#include <time.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform {
namespace {
std::mutex g_lock;
std::optional<LocalDateTime> g_fixed;

// $VELMORIN_CLOCK_SPEED=N, set by the tests that run the real programs: the stopwatch count runs
// N times as fast, so that minutes of a trouble pass in seconds. The calendar keeps its pace.
int64_t Speed()
{
    static const int64_t speed = [] {
        const char* text = std::getenv("VELMORIN_CLOCK_SPEED");
        const long long n = text ? std::atoll(text) : 1;
        return n > 1 ? static_cast<int64_t>(n) : int64_t{1};
    }();
    return speed;
}

std::optional<LocalDateTime> Fixed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_fixed;
}

// Calendar seconds of a local date and time (the platform decides daylight saving).
int64_t SecondsOfLocal(const LocalDateTime& when)
{
    struct tm t = {};
    t.tm_year = when.year - 1900;
    t.tm_mon = when.month - 1;
    t.tm_mday = when.day;
    t.tm_hour = when.hour;
    t.tm_min = when.minute;
    t.tm_sec = when.second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}
}  // namespace

int LocalNow(LocalDateTime& out)
{
    if (const auto fixed = Fixed()) {
        out = *fixed;
        return kClockOk;
    }
    struct timespec now = {};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return kClockFailed;
    struct tm local = {};
    if (!localtime_r(&now.tv_sec, &local))
        return kClockConversionFailed;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    out.hundredths = static_cast<int>(now.tv_nsec / 10000000);
    return kClockOk;
}

int64_t CalendarSeconds()
{
    if (const auto fixed = Fixed())
        return SecondsOfLocal(*fixed);
    return static_cast<int64_t>(time(nullptr));
}

int64_t MonotonicMilliseconds()
{
    if (const auto fixed = Fixed())
        return SecondsOfLocal(*fixed) * 1000 + fixed->hundredths * 10;
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000) * Speed();
}

void SetFixedLocalTime(const LocalDateTime& when)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_fixed = when;
}

void ClearFixedLocalTime()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_fixed.reset();
}

bool HasFixedLocalTime()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_fixed.has_value();
}

}  // namespace platform
