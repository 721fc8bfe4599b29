/*
 * Passes the wait cursor, notice boxes and waits on to the service held in one atomic pointer,
 * which does not own it. Each call looks the service up anew, so one made after Install(nullptr)
 * takes its fallback: a silent box, no cursor, a plain sleep.
 */
#include "core/NoticeService.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<NoticeService_class*> g_service{nullptr};

// The box without a service: never on the screen.
class HiddenBox : public NoticeService_class::Box {
public:
    void PositionOverMainWindow() override {}
    void Show(const String_class&, const String_class&) override {}
    void Repaint() override {}
    void Hide(int) override {}
};
}  // namespace

NoticeService_class::Box::~Box() = default;

NoticeService_class::~NoticeService_class() = default;

void NoticeService_class::Install(NoticeService_class* service)
{
    g_service.store(service);
}

NoticeService_class* NoticeService_class::Installed()
{
    return g_service.load();
}

std::unique_ptr<NoticeService_class::Box> NoticeService_class::OpenBox()
{
    // The pointer is loaded once and kept in a local: a second load after the test could give
    // null.
    if (NoticeService_class* service = Installed())
        return service->MakeBox();
    // A real object, so that the caller can use the box without a null check.
    return std::make_unique<HiddenBox>();
}

bool NoticeService_class::BeginWaitCursor()
{
    NoticeService_class* service = Installed();
    return service && service->SetWaitCursor();
}

void NoticeService_class::EndWaitCursor()
{
    if (NoticeService_class* service = Installed())
        service->RestoreCursor();
}

void NoticeService_class::Wait(int ms)
{
    if (NoticeService_class* service = Installed())
        service->WaitWithEvents(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
