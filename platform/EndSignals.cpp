/*
 * Hands SIGTERM and SIGHUP over to the Qt event loop: OnSignal sends a byte through a socket pair,
 * and a notifier on the other end runs the handler.
 */
#include "platform/EndSignals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace platform {
namespace {
// The signal handler writes one byte into the first end; the event loop reads the second.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    if (g_signalPipe[0] >= 0) [[maybe_unused]]
        auto written = ::write(g_signalPipe[0], &byte, 1);
}
}  // namespace

void RouteEndSignals(std::function<void()> handler)
{
    // A failed socketpair leaves the descriptors at -1, so a later call may try again.
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    g_signalPipe[0] = pair[0];
    g_signalPipe[1] = pair[1];
    auto* notifier = new QSocketNotifier(pair[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char byte = 0;
        // Takes one byte per activation, so two bytes waiting run the handler twice.
        [[maybe_unused]] auto got = ::read(g_signalPipe[1], &byte, 1);
        if (handler)
            handler();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls resume after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace platform
