#pragma once
// The turns of the receiver plug-ins' polls and the main program's import pass in one process.
// The polls run on threads of their plug-ins; they write the same polling stamp and look at the
// same folders as the pass, so one of them works at a time. The program and each plug-in link
// their own copy of this code, whose statics are their own; the one object of the process is kept
// by the program (platform/ProcessWide.h).
//
// The pass runs on the window's thread and must never wait long, while polls follow each other
// closely: a pass that finds a poll under way marks that it waits, and polls that have not begun
// then wait for the pass, so that it has its turn after at most the poll under way. A mark that
// no pass renewed for kPassMarkStaleMs (the program stopped importing) holds up no poll.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

class ReceivingTurns {
public:
    static constexpr std::int64_t kPassMarkStaleMs = 10000;

    // The process's turns, made at the first call and never freed (they outlive every plug-in that
    // used them).
    static ReceivingTurns& OfProcess();

    // A poll's turn: waits while another poll or the pass works, or a pass waits for its turn.
    // Gives up, with the lock not held, as soon as `giveUp` returns true.
    std::unique_lock<std::mutex> PollTurn(const std::function<bool()>& giveUp);

    // The pass's turn, waiting at most `wait` for the poll under way. When it is not had, the mark
    // that the pass waits stands, and polls that have not begun wait for the pass's next try.
    std::unique_lock<std::mutex> PassTurn(std::chrono::milliseconds wait);

    // Turns of their own (tests); `staleMs` is the time after which a pass's mark holds up no poll.
    explicit ReceivingTurns(std::int64_t staleMs = kPassMarkStaleMs) : staleMs_(staleMs) {}
    ReceivingTurns(const ReceivingTurns&) = delete;
    ReceivingTurns& operator=(const ReceivingTurns&) = delete;

private:
    bool PassWaits() const;

    const std::int64_t staleMs_;
    std::mutex lock_;
    std::atomic<std::int64_t> passWaitsMs_{0};  // the steady clock's ms at the pass's last try, 0 none
};

}  // namespace platform
