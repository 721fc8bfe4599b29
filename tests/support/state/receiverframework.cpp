// The receiver framework's process-wide values, back to what they were after every test: the
// count of failed conversions and whether a failed backup copy was told.
#include "receivers/framework/ModuleState.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kReceiverFramework = testenv::KeepAcrossTests([] {
    return [fehler = ImportFehlerAnzahl(), backup = BackupFehlerGemeldet()] {
        ImportFehlerAnzahl() = fehler;
        BackupFehlerGemeldet() = backup;
    };
});
}  // namespace
