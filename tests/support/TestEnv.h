#pragma once
// Shared test environment: every test program runs with its root, home and config folders in
// one fresh temporary folder, a Qt application object (offscreen), and the scripted dialog
// answers installed.
#include <string>

#include "ui/DialogScript.h"

namespace testenv {
// True in a build with AddressSanitizer (scripts/sanitize.sh), whose allocator ends the process
// itself when an allocation fails.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
// The process-wide scripted dialogs; cleared before every test.
DialogScript& Dialogs();
// The temporary folder that VELMORIN_ROOT, HOME and XDG_CONFIG_HOME point into.
const std::string& TempRoot();
// A fresh, empty folder under the temporary root for one test.
std::string FreshDir(const std::string& name);
}  // namespace testenv
