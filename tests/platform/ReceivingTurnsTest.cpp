#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ReceivingTurns.h"

namespace {

using namespace std::chrono_literals;
using platform::ReceivingTurns;

// Polls that follow each other closely on two threads, each holding its turn for `lange`, as the
// plug-ins' polls do on a slow machine.
class BackToBackPolls {
public:
    BackToBackPolls(ReceivingTurns& reihen, std::chrono::milliseconds lange)
    {
        for (int i = 0; i < 2; ++i)
            threads_.emplace_back([this, &reihen, lange] {
                while (!ende_) {
                    auto reihe = reihen.PollTurn([this] { return ende_.load(); });
                    if (!reihe.owns_lock())
                        continue;
                    ++polls_;
                    std::this_thread::sleep_for(lange);
                }
            });
    }
    ~BackToBackPolls()
    {
        ende_ = true;
        for (auto& t : threads_)
            t.join();
    }
    int Polls() const { return polls_; }

private:
    std::atomic<bool> ende_{false};
    std::atomic<int> polls_{0};
    std::vector<std::thread> threads_;
};

TEST(ReceivingTurns, APassLeftWaitingHasTheNextTurnWhateverThePollsDo)
{
    ReceivingTurns reihen;
    BackToBackPolls polls(reihen, 100ms);
    while (polls.Polls() == 0)
        std::this_thread::sleep_for(5ms);
    // Without waiting, a pass finds the poll under way; at its next try, after that poll ended
    // and before any other began, the turn is its own. Each time again, for many ticks.
    for (int tick = 0; tick < 10; ++tick) {
        auto sofort = reihen.PassTurn(0ms);
        if (!sofort.owns_lock()) {
            std::this_thread::sleep_for(150ms);
            auto naechste = reihen.PassTurn(0ms);
            ASSERT_TRUE(naechste.owns_lock()) << "the pass was left behind at tick " << tick;
        }
    }
    // The polls go on once the pass has had its turn.
    const int vorher = polls.Polls();
    std::this_thread::sleep_for(400ms);
    EXPECT_GT(polls.Polls(), vorher);
}

TEST(ReceivingTurns, AMarkNoPassRenewsHoldsUpNoPollAndAWaitingPollGivesWay)
{
    ReceivingTurns reihen(300);
    {
        auto poll = reihen.PollTurn({});
        ASSERT_TRUE(poll.owns_lock());
        EXPECT_FALSE(reihen.PassTurn(20ms).owns_lock());  // marks that a pass waits
    }
    // The program stopped importing: after the mark went stale the polls go on.
    std::atomic<bool> hatReihe{false};
    std::thread spaeter([&] { hatReihe = reihen.PollTurn({}).owns_lock(); });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(hatReihe) << "a poll began while a pass waited";
    spaeter.join();
    EXPECT_TRUE(hatReihe);

    // A poll that waits for its turn gives way when asked (the host changes the ports).
    auto pass = reihen.PassTurn(0ms);
    ASSERT_TRUE(pass.owns_lock());
    std::atomic<bool> aendern{false};
    std::thread wartend([&] { EXPECT_FALSE(reihen.PollTurn([&] { return aendern.load(); }).owns_lock()); });
    std::this_thread::sleep_for(50ms);
    aendern = true;
    wartend.join();
}

}  // namespace
