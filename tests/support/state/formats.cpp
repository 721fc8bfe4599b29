// The formats layer's process-wide values, back to what they were after every test: where the
// perimeter software's start scripts are looked up, whether the practice link's mode is on; what
// the journal keeps of the pairs (writers, what was settled under which claim), the limit of a
// journal's failing reads.
#include <string>

#include "formats/PairJournal.h"
#include "formats/PerimeterStart.h"
#include "formats/PhdList.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kFormats = testenv::KeepAcrossTests([] {
    return [folder = PerimeterSkriptOrdner(), link = LinkmodusAktiv, paare = paarjournal::ZustandMerken()] {
        PerimeterSkriptOrdner() = folder;
        LinkmodusAktiv = link;
        paare();
        paarjournal::UnlesbarGrenzeSetzen(0);
    };
});
}  // namespace
