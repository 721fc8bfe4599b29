#pragma once
// How core talks to the user: its messages, its questions and the serious-error report.
//
// core shows no window itself. The window layer installs a message service when the program, a
// plug-in or a test program starts (ui/ToolkitServices.h); core's calls go through the service
// of their own module. Without one nothing is shown: a message is dropped, a question answers
// kCancel (as a question closed unanswered) and the serious-error report is written as one line
// to the error output.
#include <functional>
#include <string>

class MessageService_class {
public:
    // Answers of a question: the message dialogs' results.
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;
    static constexpr int kCancel = 2;

    // The two builds of the message dialog: the normal one and the small one.
    enum class Build { Normal, Small };

    // What the serious-error report shows.
    struct SeriousError {
        std::string file;     // source file name
        std::string line;     // source line
        std::string message;  // function name
        std::string code;     // error code
        int lastError = 0;    // the system error (errno) of the failure
    };

    virtual ~MessageService_class();

    // An information or warning text (language text `textId`, 0 for none, and `extraText`) with
    // an OK button, no help.
    virtual void Information(Build build, int textId, const std::string& extraText) = 0;
    virtual void Warning(Build build, int textId, const std::string& extraText) = 0;
    // A yes/no question without cancel and help: kYes, kNo, or kCancel when it was closed.
    virtual int Question(Build build, int textId, const std::string& extraText) = 0;
    // Beeps and shows the serious-error dialog with the program version; returns when the
    // user goes on.
    virtual void ReportSeriousError(const SeriousError& report) = 0;
    // The standing forms, for callers that must not wait for the user (the receiving of exams):
    // shown, the caller goes on at once. A warning takes the place of the standing warning of the
    // build. A question of `kind` stands until answered and then calls `answered` (kYes, kNo,
    // kCancel when closed) on the window thread; asked again while it stands it stays one
    // question, counts the times and answers once with the latest `answered`. A service without
    // standing forms shows them in the waiting form.
    virtual void StandingWarning(Build build, int textId, const std::string& extraText);
    virtual void StandingQuestion(const std::string& kind, Build build, int textId,
                                  const std::string& extraText, std::function<void(int)> answered);
    // Takes down the standing warning of the build that tells this very text (the trouble it told
    // is over); nothing when none does, or when a later text of its kind stands in its place.
    virtual void WithdrawStanding(Build build, int textId, const std::string& extraText);

    // The service of this module (nullptr removes it); the caller keeps it alive while it is
    // installed.
    static void Install(MessageService_class* service);
    static MessageService_class* Installed();

    // core's calls: through the installed service, or the answers above without one.
    static void ShowInformation(Build build, int textId, const std::string& extraText);
    static void ShowWarning(Build build, int textId, const std::string& extraText);
    static int Ask(Build build, int textId, const std::string& extraText);
    static void ShowWarningStanding(Build build, int textId, const std::string& extraText);
    static void TakeBackWarningStanding(Build build, int textId, const std::string& extraText);
    // Without a service `answered` gets kCancel at once.
    static void AskStanding(const std::string& kind, Build build, int textId, const std::string& extraText,
                            std::function<void(int)> answered);
    static void Report(const SeriousError& report);
};
