#include "platform/ReceivingTurns.h"

#include <thread>

#include "platform/GuiThread.h"
#include "platform/ProcessWide.h"

namespace platform {

namespace {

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
    return ProcessWideObject<ReceivingTurns>(ProcessWideSlot::ReceivingTurns);
}

namespace {
// Made while the program is loaded, as all the process keeps once.
[[maybe_unused]] const bool g_turnsAtLoad = (ReceivingTurns::OfProcess(), true);
}  // namespace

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
