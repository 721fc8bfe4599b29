#pragma once
// Holders of the shared files (the polling stamp, an import pass's record) other than this
// process, as their files name them, and the clock the renewal watch measures with, which a
// test moves on instead of waiting.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>

#include "platform/HolderIdentity.h"
#include "platform/RenewalWatch.h"

namespace holdertest {

// A process of this computer's name and this process's id in another PID namespace: a second
// computer set up from the same image, or a container.
inline platform::HolderIdentity Zwilling()
{
    platform::HolderIdentity wer = platform::OwnHolder();
    wer.token = "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a";
    wer.space = wer.space == "4026531001" ? "4026531002" : "4026531001";
    return wer;
}

// A process of this computer that ran and ended (its id reaped).
inline platform::HolderIdentity Beendet()
{
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    platform::HolderIdentity wer = platform::OwnHolder();
    wer.token = "7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c";
    wer.pid = ended;
    return wer;
}

// 2100-01-01 00:00:00 UTC: a write time far in the future.
constexpr time_t kZukunft = 4102444800;

// For its life, the renewal watch measures with this clock, which the test moves on.
class Erneuerungsuhr {
public:
    Erneuerungsuhr()
    {
        platform::ForgetAllRenewals();
        platform::SetRenewalClock([this] { return jetzt_; });
    }
    ~Erneuerungsuhr()
    {
        platform::SetRenewalClock({});
        platform::ForgetAllRenewals();
    }
    Erneuerungsuhr(const Erneuerungsuhr&) = delete;
    Erneuerungsuhr& operator=(const Erneuerungsuhr&) = delete;
    void Vor(int sekunden) { jetzt_ += std::chrono::seconds(sekunden); }

private:
    std::chrono::steady_clock::time_point jetzt_ = std::chrono::steady_clock::now();
};

}  // namespace holdertest
