#include "platform/Beep.h"

#include "platform/Desktop.h"

namespace platform {
namespace {
BeepHook& Hook()
{
    static BeepHook hook;
    return hook;
}
}  // namespace

void MessageBeep(unsigned type)
{
    if (Hook())
        Hook()(type);
    // The desktop has one bell; the type only matters to the hook.
    if (Desktop* desktop = InstalledDesktop())
        desktop->Bell();
}

BeepHook SetBeepHook(BeepHook hook)
{
    BeepHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

}  // namespace platform
