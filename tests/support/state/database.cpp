// The database layer's process-wide values, back to what they were after every test: the
// program's run modes (read-only viewing, the practice link's mode, the search text...), the
// busy notice's least time, the scripted input of the patient dialog, the program's practice link;
// no writer claim kept for a journal past its test (left to go stale, as at the program's end).
#include "database/KeptClaims.h"
#include "database/PatientDataDialog.h"
#include "database/PracticeLink.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kRunModes = testenv::KeepAcrossTests([] {
    return [modes = Laufmodi::Programm(), least = VelmorinDatenbank_klasse::HinweisMindestMs,
            script = PatientenDatenDialog_class::SkriptEingaben, link = PraxisLink_klasse::Aktiv()] {
        Laufmodi::Programm() = modes;
        VelmorinDatenbank_klasse::HinweisMindestMs = least;
        PatientenDatenDialog_class::SkriptEingaben = script;
        PraxisLink_klasse::Aktiv() = link;
        GehalteneAnsprueche_klasse::Zuruecklassen();
    };
});
}  // namespace
