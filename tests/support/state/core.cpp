// The core layer's process-wide values, back to what they were after every test.
#include "core/NoticeCause.h"
#include "core/Options.h"
#include "core/System.h"
#include "tests/support/ProcessState.h"

namespace {
const bool kSystem = testenv::KeepAcrossTests([] {
    return
        [refresh = System_klasse::PollingStempelAuffrischen, write = System_klasse::PollingStempelErstellen,
         reported = System_klasse::UnbeschreibbarGemeldet(), setup = System_klasse::WartendesSetup,
         downloader = System_klasse::DownloaderAusfuehren] {
            System_klasse::PollingStempelAuffrischen = refresh;
            System_klasse::PollingStempelErstellen = write;
            System_klasse::PollingStempelTaktSetzen(0);
            System_klasse::UnbeschreibbarGemeldet() = reported;
            System_klasse::WartendesSetup = setup;
            System_klasse::DownloaderAusfuehren = downloader;
        };
});
// The program's language and date format.
const bool kLanguage = testenv::KeepAcrossTests([] {
    return [language = ProgrammSprache, dates = ProgrammDatumsformat] {
        ProgrammSprache = language;
        ProgrammDatumsformat = dates;
    };
});
// The causes notices were told for (core/NoticeCause.h).
const bool kNoticeCauses = testenv::KeepAcrossTests([] { return [] { NoticeCause_class::ForgetAll(); }; });
// The options files' records read last, and the failed reads told.
const bool kOptions =
    testenv::KeepAcrossTests([] { return [] { Optionen_klasse::ZuletztGelesenVergessen(); }; });
}  // namespace
