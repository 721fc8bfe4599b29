// The formats layer's process-wide values, back to what they were after every test.
#include <string>

#include "formats/PerimeterStart.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kScriptFolder = testenv::KeepAcrossTests(
    [] { return [folder = PerimeterSkriptOrdner()] { PerimeterSkriptOrdner() = folder; }; });
}  // namespace
