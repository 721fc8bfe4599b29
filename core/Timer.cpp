#include "core/Timer.h"

#include "core/Table.h"
#include "platform/TimerService.h"

namespace {
// The table of running timers: platform id -> Timer_class. Never destroyed, so that a timer
// that is still running when static objects go away can leave it.
Table_class& RunningTimers()
{
    static auto* table = new Table_class(0);
    return *table;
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
    RunningTimers().Remove(static_cast<int32_t>(id_));
    id_ = 0;
}

void Timer_class::TimerProc(uint32_t id)
{
    auto* timer = static_cast<Timer_class*>(RunningTimers().GetAt(static_cast<int32_t>(id)));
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
    return RunningTimers().GetCount();
}
