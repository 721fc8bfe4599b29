#pragma once
// The clock of the system: today's local date, the local time of now, and a stopwatch count.
//
// Everything that reads "today" or "now" goes through here, so that tests can stand the clock
// still at a chosen local date and time (SetFixedLocalTime) and step it by setting it again.
#include <cstdint>

namespace platform {

// A local date and time as the calendar shows it.
struct LocalDateTime {
    int year = 0;        // full year, e.g. 2026
    int month = 0;       // 1-12
    int day = 0;         // 1-31
    int hour = 0;        // 0-23
    int minute = 0;      // 0-59
    int second = 0;      // 0-59
    int hundredths = 0;  // 0-99
};

// Results of LocalNow.
enum : int {
    kClockOk = 0,
    kClockFailed = -1,           // the system clock could not be read
    kClockConversionFailed = -2  // the clock was read but could not be turned into local time
};

// The local date and time of now. On a result other than kClockOk, `out` is unchanged.
int LocalNow(LocalDateTime& out);

// Calendar time in whole seconds since 1970-01-01 UTC.
int64_t CalendarSeconds();

// A count of milliseconds that never goes backwards (unaffected by changes of the wall clock);
// only differences are meaningful. While a fixed time is set it follows the fixed time. With
// $VELMORIN_CLOCK_SPEED=N in the environment (tests of the real programs) it runs N times as fast;
// today, now and the calendar seconds do not.
int64_t MonotonicMilliseconds();

// Test seam: from now on every reading above answers with this local date and time, until
// ClearFixedLocalTime. Setting it again moves the clock (forwards or backwards).
void SetFixedLocalTime(const LocalDateTime& when);
void ClearFixedLocalTime();
bool HasFixedLocalTime();

}  // namespace platform
