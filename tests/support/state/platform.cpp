// The platform layer's switches for tests, back to what they were after every test.
#include "platform/AtomicFile.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/FileSystemKinds.h"
#include "platform/LocalMessages.h"
#include "platform/LockCalls.h"
#include "platform/OpenDocument.h"
#include "platform/RenewalWatch.h"
#include "platform/Root.h"
#include "platform/ShareClaim.h"
#include "platform/WorkFolders.h"
#include "tests/support/ProcessState.h"

namespace {
// A test may set any of these; none is set between tests (the test main records opened
// documents throughout).
const bool kSwitches = testenv::KeepAcrossTests([] {
    platform::BeepHook hook = platform::SetBeepHook(nullptr);
    platform::SetBeepHook(hook);
    const bool recording = platform::IsRecordingOpenedDocuments();
    const bool strangers = platform::OwnLinksTakenAsStrangers();
    return [hook, recording, strangers] {
        platform::SetBeepHook(hook);
        platform::RecordOpenedDocuments(recording);
        platform::TakeOpenedDocuments();
        platform::ClearCommandLineOverride();
        platform::SetProgramFolderOverride(std::nullopt);
        platform::SetPeerUserOverride(std::nullopt);
        platform::SimulateLockFailure(0);
        platform::ShareClaim::SetLimitSeconds(0);
        platform::ClearFixedLocalTime();
        // Each test's folders are new to the process.
        platform::ForgetClearedFolders();
        platform::ForgetWorkFolders();
        platform::TakeOwnLinksAsStrangers(strangers);
        platform::SimulateFileSystem({});
        platform::SetRefusalTeller(nullptr);
        platform::ForgetFoldersWithoutModes();
        // What a test's holders' files showed, and the clock it watched them by.
        platform::SetRenewalClock(nullptr);
        platform::ForgetAllRenewals();
    };
});
}  // namespace
