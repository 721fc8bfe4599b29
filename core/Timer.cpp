#include "core/Timer.h"

#include "core/Table.h"
#include "platform/TimerService.h"

namespace {
// The table of running timers: platform id -> Timer_class. Made for the first timer and freed
// when the last one leaves it, never destroyed with static objects, so that a timer that is
// still running when static objects go away can leave it, and a plug-in unloaded without a
// running timer leaves nothing behind.
Table_class* g_running = nullptr;

Table_class& RunningTimers()
{
    if (!g_running)
        g_running = new Table_class(0);
    return *g_running;
}

void FreeWhenEmpty()
{
    if (g_running && g_running->GetCount() == 0) {
        delete g_running;
        g_running = nullptr;
    }
}
}  // namespace

Timer_class::Timer_class() : inTick_(std::make_shared<int>(0)) {}

Timer_class::~Timer_class()
{
    if (active_)
        Stop("");
}

HandlerLink_class Timer_class::SetHandler(const HandlerLink_class& handler)
{
    HandlerLink_class previous = handler_;
    handler_ = handler;
    return previous;
}

int Timer_class::Start(int periodMs, const char* name)
{
    Stop(name);
    if (periodMs > 0)
        interval_ = periodMs;
    if (interval_ < 0)
        return 0;
    id_ = platform::TimerService::Start(interval_, [](uint32_t id) { TimerProc(id); });
    if (id_ == 0)
        return 0;
    void* self = this;
    RunningTimers().Add(static_cast<int32_t>(id_), self);
    active_ = 1;
    return 1;
}

void Timer_class::Stop(const char* /*name*/)
{
    if (id_ == 0)
        return;
    active_ = 0;
    platform::TimerService::Stop(id_);
    if (g_running)
        g_running->Remove(static_cast<int32_t>(id_));
    FreeWhenEmpty();
    id_ = 0;
}

void Timer_class::TimerProc(uint32_t id)
{
    auto* timer = g_running ? static_cast<Timer_class*>(g_running->GetAt(static_cast<int32_t>(id))) : nullptr;
    if (!timer) {
        platform::TimerService::Stop(id);
        return;
    }
    if (!timer->active_ || !timer->handler_.IsSet())
        return;
    const std::shared_ptr<int> inTick = timer->inTick_;
    if (*inTick)
        return;
    const HandlerLink_class handler = timer->handler_;  // the handler may replace it, or delete the timer
    *inTick = 1;
    handler.Call(timer);
    *inTick = 0;
}

int Timer_class::RunningCount()
{
    return g_running ? g_running->GetCount() : 0;
}
