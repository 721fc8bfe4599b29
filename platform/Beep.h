#pragma once
// The system's message beeps.
//
// A beep goes to the bell of the installed desktop (platform/Desktop.h) and does nothing
// without one. Tests can watch the beeps through a hook.
#include <functional>

namespace platform {

// The message-beep types the system asks for (the values of the Windows message-box icons).
enum BeepType : unsigned {
    kBeepOk = 0x00,
    kBeepHand = 0x10,  // stop sound: serious errors
    kBeepQuestion = 0x20,
    kBeepExclamation = 0x30,  // warnings and questions
    kBeepAsterisk = 0x40,     // information
};

void MessageBeep(unsigned type);

// Test hook: called with the type of every beep (before the bell sounds). Returns the hook
// that was installed before; an empty function removes the hook.
using BeepHook = std::function<void(unsigned type)>;
BeepHook SetBeepHook(BeepHook hook);

}  // namespace platform
