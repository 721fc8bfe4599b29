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

// Never destroyed: timers may still be stopped by static objects at process end.
std::unordered_map<uint32_t, Running>& Timers()
{
    static auto* timers = new std::unordered_map<uint32_t, Running>;
    return *timers;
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
    const auto it = Timers().find(id);
    if (it == Timers().end())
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
    const auto it = Timers().find(id);
    if (it == Timers().end())
        return;
    if (QTimer* timer = it->second.timer.data()) {
        timer->stop();
        timer->deleteLater();  // it may be the timer whose tick is running right now
    }
    Timers().erase(it);
}

int TimerService::Count()
{
    return static_cast<int>(Timers().size());
}

}  // namespace platform
