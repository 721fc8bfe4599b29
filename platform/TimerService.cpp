#include "platform/TimerService.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <unordered_map>

namespace platform {
namespace {
struct Running {
    QPointer<QTimer> timer;  // owned by the application object, so it goes with it
    TimerService::Callback callback;
};

// Made for the first timer and freed when the last one stops; never destroyed with static
// objects, as timers may still be stopped by static objects at process end. A plug-in unloaded
// without a running timer leaves nothing behind.
std::unordered_map<uint32_t, Running>* g_timers = nullptr;

std::unordered_map<uint32_t, Running>& Timers()
{
    if (!g_timers)
        g_timers = new std::unordered_map<uint32_t, Running>;
    return *g_timers;
}

uint32_t NextFreeId()
{
    static uint32_t last = 0;
    do {
        ++last;
    } while (last == 0 || Timers().count(last) != 0);
    return last;
}

void Tick(uint32_t id)
{
    if (!g_timers)
        return;  // stopped meanwhile
    const auto it = g_timers->find(id);
    if (it == g_timers->end())
        return;  // stopped meanwhile
    // A copy: the callback may stop this timer (or others) while it runs.
    const TimerService::Callback callback = it->second.callback;
    callback(id);
}
}  // namespace

uint32_t TimerService::Start(int periodMs, Callback callback)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || !callback)
        return 0;
    const uint32_t id = NextFreeId();
    auto* timer = new QTimer(app);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(periodMs < kMinimumPeriodMs ? kMinimumPeriodMs : periodMs);
    QObject::connect(timer, &QTimer::timeout, timer, [id] { Tick(id); });
    Timers()[id] = Running{timer, std::move(callback)};
    timer->start();
    return id;
}

void TimerService::Stop(uint32_t id)
{
    if (!g_timers)
        return;
    const auto it = g_timers->find(id);
    if (it == g_timers->end())
        return;
    if (QTimer* timer = it->second.timer.data()) {
        timer->stop();
        timer->deleteLater();  // it may be the timer whose tick is running right now
    }
    g_timers->erase(it);
    if (g_timers->empty()) {
        delete g_timers;
        g_timers = nullptr;
    }
}

int TimerService::Count()
{
    return g_timers ? static_cast<int>(g_timers->size()) : 0;
}

}  // namespace platform
