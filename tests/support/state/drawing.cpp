// The drawing layer's process-wide values, back to what they were after every test.
#include "drawing/Surface.h"
#include "drawing/print/Printer.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kPrinting = testenv::KeepAcrossTests([] {
    return [watcher = Printer_class::SeitenBeobachter,
            overhang = VirtuelleFlaeche_klasse::SeitenTextUeberstand.load()] {
        Printer_class::SeitenBeobachter = watcher;
        VirtuelleFlaeche_klasse::SeitenTextUeberstand = overhang;
    };
});
}  // namespace
