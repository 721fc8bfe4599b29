// The receiver framework's process-wide values, back to what they were after every test: the
// count of failed conversions, whether a failed backup copy was told, the device files put back
// after a trouble of the program's own, the work names told taken, the test seam of the write
// steps.
#include "receivers/framework/DeviceFiles.h"
#include "receivers/framework/ModuleState.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kReceiverFramework = testenv::KeepAcrossTests([] {
    return [fehler = ImportFehlerAnzahl(), backup = BackupFehlerGemeldet()] {
        ImportFehlerAnzahl() = fehler;
        BackupFehlerGemeldet() = backup;
        EmpfangsStoerungenVergessen();
    };
});
}  // namespace
