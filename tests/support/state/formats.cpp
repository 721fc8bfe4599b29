// The formats layer's process-wide values, back to what they were after every test: where the
// perimeter software's start scripts are looked up, whether the practice link's mode is on.
#include <string>

#include "formats/PerimeterStart.h"
#include "formats/PhdList.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kFormats = testenv::KeepAcrossTests([] {
    return [folder = PerimeterSkriptOrdner(), link = LinkmodusAktiv] {
        PerimeterSkriptOrdner() = folder;
        LinkmodusAktiv = link;
    };
});
}  // namespace
