#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <thread>

#include "core/HandlerLink.h"
#include "core/Timer.h"
#include "platform/TimerService.h"

namespace {
// Runs the event loop until `done` holds or `ms` have passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

struct Counter {
    int ticks = 0;
    void* lastSender = nullptr;
    std::function<void(Counter&)> work;
    int Tick(void* sender)
    {
        ++ticks;
        lastSender = sender;
        if (work)
            work(*this);
        return 1;
    }
};

struct Base {
    virtual ~Base() = default;
    virtual int Handle(void*) { return 1; }
};
struct Derived : Base {
    int Handle(void*) override { return 2; }
};

int FreeHandler(void* sender)
{
    return sender ? 5 : 6;
}
}  // namespace

TEST(HandlerLinkTest, CallsMemberOrFreeFunctionOrNothing)
{
    int dummy = 0;
    Derived derived;
    Counter counter;
    const HandlerLink_class empty;
    EXPECT_EQ(empty.IsSet(), 0);
    EXPECT_EQ(empty.Call(&dummy), 0);

    const HandlerLink_class free(&FreeHandler);
    EXPECT_EQ(free.IsSet(), 1);
    EXPECT_EQ(free.Call(&dummy), 5);

    const HandlerLink_class member(&counter, &Counter::Tick);
    EXPECT_EQ(member.IsSet(), 1);
    EXPECT_EQ(member.Call(&dummy), 1);
    EXPECT_EQ(counter.lastSender, &dummy);

    // Bound through the base class, the override answers; copies call the same.
    const HandlerLink_class virtualLink(&derived, &Base::Handle);
    const HandlerLink_class copy = virtualLink;
    EXPECT_EQ(copy.Call(nullptr), 2);

    // An object without a method is not a set link.
    const HandlerLink_class noMethod(&counter, static_cast<int (Counter::*)(void*)>(nullptr));
    EXPECT_EQ(noMethod.IsSet(), 0);
    EXPECT_EQ(noMethod.Call(nullptr), 0);
}

TEST(TimerTest, TicksCallTheHandlerWithTheTimerUntilStopped)
{
    Counter counter;
    Timer_class timer;
    EXPECT_EQ(timer.SetHandler(HandlerLink_class(&counter, &Counter::Tick)).IsSet(), 0);
    ASSERT_EQ(timer.Start(0, "_TestTimer"), 1);  // a new timer with period 0: the shortest period
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_EQ(timer.Active(), 1);
    EXPECT_NE(timer.Id(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return counter.ticks >= 2; }, 2000));
    EXPECT_EQ(counter.lastSender, &timer);

    timer.Stop("_TestTimer");
    EXPECT_EQ(timer.Id(), 0u);
    EXPECT_EQ(timer.Active(), 0);
    const int ticks = counter.ticks;
    PumpFor(60);
    EXPECT_EQ(counter.ticks, ticks);
    timer.Stop("_TestTimer");  // stopping twice is harmless
    EXPECT_EQ(Timer_class::RunningCount(), 0);
}

TEST(TimerTest, RestartLeavesExactlyOneTimerAndTheOldIdCallsNothing)
{
    const int platformTimers = platform::TimerService::Count();
    Counter counter;
    Timer_class timer;
    timer.SetHandler(HandlerLink_class(&counter, &Counter::Tick));
    ASSERT_EQ(timer.Start(5000), 1);
    const uint32_t oldId = timer.Id();
    ASSERT_EQ(timer.Start(0), 1);  // keeps the stored period
    EXPECT_EQ(timer.Interval(), 5000);
    EXPECT_NE(timer.Id(), oldId);
    EXPECT_EQ(Timer_class::RunningCount(), 1);
    EXPECT_EQ(platform::TimerService::Count(), platformTimers + 1);

    // A late tick for the replaced id finds nothing and calls nothing.
    Timer_class::TimerProc(oldId);
    EXPECT_EQ(counter.ticks, 0);
    // A tick of the running id does reach the handler.
    Timer_class::TimerProc(timer.Id());
    EXPECT_EQ(counter.ticks, 1);
}

TEST(TimerTest, ATickForAnUnknownIdStopsThatPlatformTimer)
{
    const int before = platform::TimerService::Count();
    const uint32_t foreign =
        platform::TimerService::Start(10, [](uint32_t id) { Timer_class::TimerProc(id); });
    ASSERT_NE(foreign, 0u);
    EXPECT_TRUE(PumpUntil([&] { return platform::TimerService::Count() == before; }, 2000));
}

TEST(TimerTest, AStoppedTimersLateTickCallsNothing)
{
    // Two timers due together: whichever ticks first stops the other, whose tick must not come.
    Counter a;
    Counter b;
    Timer_class timerA;
    Timer_class timerB;
    a.work = [&](Counter&) {
        timerB.Stop();
        timerA.Stop();
    };
    b.work = [&](Counter&) {
        timerA.Stop();
        timerB.Stop();
    };
    timerA.SetHandler(HandlerLink_class(&a, &Counter::Tick));
    timerB.SetHandler(HandlerLink_class(&b, &Counter::Tick));
    ASSERT_EQ(timerA.Start(20), 1);
    ASSERT_EQ(timerB.Start(20), 1);
    ASSERT_TRUE(PumpUntil([&] { return a.ticks + b.ticks > 0; }, 2000));
    PumpFor(80);
    EXPECT_EQ(a.ticks + b.ticks, 1);
}

TEST(TimerTest, ALongTickIsNotReEntered)
{
    // The first tick runs a nested event loop for many periods, as a modal dialog would; once
    // as it is, once after restarting its own timer (which gives it a new platform timer).
    for (const bool restartFirst : {false, true}) {
        SCOPED_TRACE(restartFirst ? "restarted in the tick" : "plain");
        Counter counter;
        Timer_class timer;
        int depth = 0;
        int deepest = 0;
        counter.work = [&](Counter& c) {
            ++depth;
            deepest = std::max(deepest, depth);
            if (c.ticks == 1) {
                if (restartFirst)
                    timer.Start(0);
                PumpFor(150);
            }
            --depth;
        };
        timer.SetHandler(HandlerLink_class(&counter, &Counter::Tick));
        ASSERT_EQ(timer.Start(10), 1);
        ASSERT_TRUE(PumpUntil([&] { return counter.ticks >= 2; }, 3000));
        timer.Stop();
        EXPECT_EQ(deepest, 1);
    }
}

TEST(TimerTest, TimersWithoutHandlerOrDeletedInTheirTickAreHarmless)
{
    Timer_class idle;
    ASSERT_EQ(idle.Start(10), 1);
    PumpFor(40);
    EXPECT_EQ(idle.Active(), 1);
    idle.Stop();

    // A handler that deletes its own timer; the destructor stops it and leaves the table.
    auto* doomed = new Timer_class;
    Counter counter;
    counter.work = [&](Counter&) {
        delete doomed;
        doomed = nullptr;
    };
    doomed->SetHandler(HandlerLink_class(&counter, &Counter::Tick));
    ASSERT_EQ(doomed->Start(10), 1);
    ASSERT_TRUE(PumpUntil([&] { return doomed == nullptr; }, 2000));
    PumpFor(40);
    EXPECT_EQ(counter.ticks, 1);
    EXPECT_EQ(Timer_class::RunningCount(), 0);
}

TEST(TimerTest, StartOutsideTheGuiThreadIsRefused)
{
    int result = -1;
    std::thread worker([&] {
        Timer_class timer;
        result = timer.Start(10);
        EXPECT_EQ(timer.Active(), 0);
    });
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Timer_class::RunningCount(), 0);
}
