#include "platform/ReceivingTurns.h"

#include <QCoreApplication>
#include <QVariant>
#include <thread>

#include "platform/GuiThread.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

constexpr const char* kProperty = "velmorin.receivingTurns";
constexpr std::chrono::milliseconds kPollRetry{20};
constexpr std::chrono::milliseconds kPassRetry{5};

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ReceivingTurns& ReceivingTurns::OfProcess()
{
    static ReceivingTurns eigene;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return eigene;
    const QVariant da = app->property(kProperty);
    if (da.isValid())
        return *static_cast<ReceivingTurns*>(da.value<void*>());
    auto* neu = new ReceivingTurns;
#if defined(__SANITIZE_ADDRESS__)
    // Never freed, on purpose: no copy of this code may free it, since any copy may be unloaded
    // before the others are done with it.
    __lsan_ignore_object(neu);
#endif
    app->setProperty(kProperty, QVariant::fromValue(static_cast<void*>(neu)));
    return *neu;
}

bool ReceivingTurns::PassWaits() const
{
    const std::int64_t seit = passWaitsMs_.load();
    return seit != 0 && NowMs() - seit < staleMs_;
}

std::unique_lock<std::mutex> ReceivingTurns::PollTurn(const std::function<bool()>& giveUp)
{
    std::unique_lock<std::mutex> reihe(lock_, std::defer_lock);
    // A poll on the window's thread (no thread to be had) waits for no pass: the pass runs there.
    const bool passKannWarten = !IsGuiThread();
    for (;;) {
        if (giveUp && giveUp())
            return reihe;
        if (!(passKannWarten && PassWaits()) && reihe.try_lock())
            return reihe;
        std::this_thread::sleep_for(kPollRetry);
    }
}

std::unique_lock<std::mutex> ReceivingTurns::PassTurn(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> reihe(lock_, std::defer_lock);
    const auto bis = std::chrono::steady_clock::now() + wait;
    while (!reihe.try_lock()) {
        passWaitsMs_.store(NowMs());
        if (std::chrono::steady_clock::now() >= bis)
            return reihe;
        std::this_thread::sleep_for(kPassRetry);
    }
    passWaitsMs_.store(0);
    return reihe;
}

}  // namespace platform
