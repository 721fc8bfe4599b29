#include "app/TickWorker.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "core/MessageService.h"
#include "core/ReceivingScope.h"
#include "platform/Clock.h"

namespace {
// How long a work hangs before its folder is told not to answer (the program's stopwatch).
constexpr int64_t kMeldenMs = 10000;
constexpr int kAntwortetNichtText = 55290;

int64_t JetztMs()
{
    return platform::MonotonicMilliseconds();
}
}  // namespace

// Shared with the thread, which may outlive the worker object (the process ends under a call
// that hangs).
struct TickWorker_klasse::Zustand {
    std::mutex sperre;
    std::condition_variable signal;
    std::function<void()> arbeit;
    bool laeuft = false;  // a work was handed over and has not come back
    bool ende = false;
    int64_t seitMs = 0;
    std::string woran;
};

namespace {
// The program's worker and the process that made it.
TickWorker_klasse* g_worker = nullptr;
pid_t g_prozess = 0;
}  // namespace

TickWorker_klasse& TickWorker_klasse::Programm()
{
    // A child of fork() has no thread of its parent's worker (and perhaps its lock held): it makes
    // a worker of its own; the parent's object is left as it is.
    if (!g_worker || g_prozess != ::getpid()) {
        g_worker = new TickWorker_klasse();
        g_prozess = ::getpid();
    }
    return *g_worker;
}

bool TickWorker_klasse::AmEndeAbwarten(int ms)
{
    if (!g_worker || g_prozess != ::getpid())
        return true;
    Zustand& zustand = *g_worker->zustand_;
    std::unique_lock<std::mutex> sperre(zustand.sperre);
    return zustand.signal.wait_for(sperre, std::chrono::milliseconds(ms), [&] { return !zustand.laeuft; });
}

TickWorker_klasse::TickWorker_klasse() : zustand_(std::make_shared<Zustand>())
{
    std::thread([zustand = zustand_] {
        std::unique_lock<std::mutex> sperre(zustand->sperre);
        for (;;) {
            zustand->signal.wait(sperre, [&] { return zustand->ende || zustand->arbeit; });
            if (zustand->ende)
                return;
            std::function<void()> arbeit = std::move(zustand->arbeit);
            zustand->arbeit = nullptr;
            sperre.unlock();
            try {
                arbeit();
            } catch (...) {
            }
            arbeit = nullptr;
            sperre.lock();
            zustand->laeuft = false;
            zustand->woran.clear();
            zustand->signal.notify_all();
        }
    }).detach();
}

TickWorker_klasse::~TickWorker_klasse()
{
    std::lock_guard<std::mutex> sperre(zustand_->sperre);
    zustand_->ende = true;
    zustand_->signal.notify_all();
}

TickWorker_klasse::Ergebnis TickWorker_klasse::Ausfuehren(std::function<void()> arbeit, int wartenMs)
{
    std::unique_lock<std::mutex> sperre(zustand_->sperre);
    if (zustand_->laeuft)
        return Ergebnis::Besetzt;
    zustand_->arbeit = std::move(arbeit);
    zustand_->laeuft = true;
    zustand_->seitMs = JetztMs();
    zustand_->woran.clear();
    zustand_->signal.notify_all();
    const bool fertig = zustand_->signal.wait_for(sperre, std::chrono::milliseconds(wartenMs),
                                                  [&] { return !zustand_->laeuft; });
    return fertig ? Ergebnis::Fertig : Ergebnis::Laeuft;
}

void TickWorker_klasse::Stelle(const std::string& woran)
{
    std::lock_guard<std::mutex> sperre(zustand_->sperre);
    zustand_->woran = woran;
}

std::string TickWorker_klasse::Woran() const
{
    std::lock_guard<std::mutex> sperre(zustand_->sperre);
    return zustand_->laeuft ? zustand_->woran : std::string();
}

int64_t TickWorker_klasse::HaengtSeitMs() const
{
    std::lock_guard<std::mutex> sperre(zustand_->sperre);
    return zustand_->laeuft ? JetztMs() - zustand_->seitMs : 0;
}

void OrdnerHaengtMeldung_klasse::Melden(bool sofort)
{
    TickWorker_klasse& worker = TickWorker_klasse::Programm();
    const std::string woran = worker.Woran();
    if ((!sofort && worker.HaengtSeitMs() < kMeldenMs) || woran.empty())
        return;
    const std::string text = "\n\n" + woran;
    if (text == gemeldet_)
        return;
    // Nobody may be at the computer: the notice stands without holding anything up.
    ReceivingScope_klasse empfang("folder test");
    Zuruecknehmen();
    gemeldet_ = text;
    MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, kAntwortetNichtText, text);
}

void OrdnerHaengtMeldung_klasse::Zuruecknehmen()
{
    if (gemeldet_.empty())
        return;
    MessageService_class::TakeBackWarningStanding(MessageService_class::Build::Normal, kAntwortetNichtText,
                                                  gemeldet_);
    gemeldet_.clear();
}
