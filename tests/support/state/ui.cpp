// The window toolkit's process-wide values, back to what they were after every test.
#include <QCoreApplication>
#include <QEvent>

#include "tests/support/ProcessState.h"
#include "ui/HelpSystem.h"
#include "ui/InfoWindow.h"
#include "ui/MessageDialog.h"

namespace {
const bool kToolkit = testenv::KeepAcrossTests([] {
    return [help = MessageDialogBase::HelpWaitMs, report = MessageDialogBase::ReportWaitMs,
            helpRequest = HelpSystem_class::LastRequest] {
        MessageDialogBase::HelpWaitMs = help;
        MessageDialogBase::ReportWaitMs = report;
        StartInfo_class::SetPicturePath(String_class());
        // The notices a test left standing go with it: the next one's count starts afresh.
        MessageDialog_class::CloseStanding();
        MessageKleinerDialog_class::CloseStanding();
        HelpSystem_class::LastRequest = helpRequest;
        // The windows the test's objects (and the notices just closed) gave to the event loop to
        // delete go now: deleted in the middle of the next test, they would hand the activation
        // over to its windows once more than on its own (its main window's tool bar then shows
        // another state).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
});
}  // namespace
