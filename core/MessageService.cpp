/*
 * Forwards core's messages, questions and error reports to one installed service object, held in a
 * module-wide pointer. The static calls look that pointer up each time and pass on to the matching
 * virtual method, each with its own fallback when the pointer is null. The standing forms have
 * default bodies, two of them built on the waiting forms, so a service need not override them.
 */
#include "core/MessageService.h"

#include <atomic>
#include <utility>

#include "platform/ErrorOutput.h"

namespace {
std::atomic<MessageService_class*> g_service{nullptr};
}  // namespace

MessageService_class::~MessageService_class() = default;

void MessageService_class::Install(MessageService_class* service)
{
    g_service.store(service);
}

MessageService_class* MessageService_class::Installed()
{
    return g_service.load();
}

void MessageService_class::ShowInformation(Build build, int textId, const std::string& extraText)
{
    // The pointer is loaded once, so the test and the call use the same service even if Install
    // runs in between.
    if (MessageService_class* service = Installed())
        service->Information(build, textId, extraText);
}

void MessageService_class::ShowWarning(Build build, int textId, const std::string& extraText)
{
    if (MessageService_class* service = Installed())
        service->Warning(build, textId, extraText);
}

int MessageService_class::Ask(Build build, int textId, const std::string& extraText)
{
    if (MessageService_class* service = Installed())
        return service->Question(build, textId, extraText);
    return kCancel;
}

void MessageService_class::StandingWarning(Build build, int textId, const std::string& extraText)
{
    Warning(build, textId, extraText);
}

// This default waits: Question returns first, then the callback runs on the caller's own thread
// before this returns. With nothing left standing, the kind has no use.
void MessageService_class::StandingQuestion(const std::string& /*kind*/, Build build, int textId,
                                            const std::string& extraText, std::function<void(int)> answered)
{
    const int answer = Question(build, textId, extraText);
    if (answered)
        answered(answer);
}

void MessageService_class::ShowWarningStanding(Build build, int textId, const std::string& extraText)
{
    if (MessageService_class* service = Installed())
        service->StandingWarning(build, textId, extraText);
}

void MessageService_class::WithdrawStanding(Build /*build*/, int /*textId*/, const std::string& /*extraText*/)
{
}

void MessageService_class::TakeBackWarningStanding(Build build, int textId, const std::string& extraText)
{
    if (MessageService_class* service = Installed())
        service->WithdrawStanding(build, textId, extraText);
}

void MessageService_class::AskStanding(const std::string& kind, Build build, int textId,
                                       const std::string& extraText, std::function<void(int)> answered)
{
    if (MessageService_class* service = Installed()) {
        service->StandingQuestion(kind, build, textId, extraText, std::move(answered));
        return;
    }
    // The callback runs on this path too, so a caller that continues its work there still gets an
    // answer.
    if (answered)
        answered(kCancel);
}

void MessageService_class::Report(const SeriousError& report)
{
    if (MessageService_class* service = Installed()) {
        service->ReportSeriousError(report);
        return;
    }
    const std::string line = "SERIOUS ERROR " + report.code + " in " + report.message + " (" + report.file +
                             ", line " + report.line + ")";
    platform::WriteErrorLineRaw(line.c_str());
}
