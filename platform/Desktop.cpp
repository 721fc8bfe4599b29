/*
 * Holds the installed desktop as one atomic pointer it never owns, null until InstallDesktop sets
 * it.
 */
#include "platform/Desktop.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<Desktop*> g_desktop{nullptr};
}  // namespace

Desktop::~Desktop() = default;

void InstallDesktop(Desktop* desktop)
{
    g_desktop.store(desktop);
}

Desktop* InstalledDesktop()
{
    return g_desktop.load();
}

}  // namespace platform
