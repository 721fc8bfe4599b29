#pragma once
// Scripted answers for the program's modal dialogs.
//
// Tests install a DialogScript; every message dialog, question and serious-error dialog then
// records what it would have shown and takes its result from the queue instead of running a
// modal loop. Only a dialog that asks takes an answer: a notice that merely informs or warns is
// recorded and leaves the queue alone, so an unforeseen notice cannot take the answer meant for
// the question after it. A dialog that asks and finds the queue empty calls the unanswered
// handler (the test main turns that into a test failure naming the dialog) and ends with the
// dialog's Esc/close result, so a test that forgets an answer fails instead of hanging. The
// serious-error dialog takes only an answer queued for it (AnswerSeriousError), never one meant
// for a question. A dialog that takes no answer and was not allowed beforehand (Allow) calls the
// unexpected handler (the test main fails the test naming the dialog). A standing question (one
// that does not hold up the program) finds its answer in the queue too; without one queued it is
// held open, unanswered, as a user who does not answer leaves it, until the test answers it. The
// shipped program never installs a script.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct DialogRequest {
    enum class Kind {
        Information,
        InformationTimed,
        Warning,
        Question,
        Choice,
        SeriousError,
        SystemModal,
        FileDialog,
        PrintDialog
    };
    Kind kind = Kind::Information;
    int textId = 0;                    // language text id, 0 for none
    std::string caption;               // window title
    std::string text;                  // the full message text as shown
    std::vector<std::string> buttons;  // visible push button captions, left to right
    int defaultButton = 0;             // the one Enter presses, from 1 among `buttons` (0: not told)
    int helpId = 0;
    // Serious-error dialog fields.
    std::string file, line, message, code, version;
};

class DialogScript {
public:
    DialogScript();
    ~DialogScript();  // uninstalls itself when installed
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    static void Install(DialogScript* script);  // nullptr uninstalls
    static DialogScript* Installed();

    // Queue the result the next dialog that asks ends with (for example 6 yes, 7 no, 2 cancel,
    // 11..13). The serious-error dialog never takes it.
    void Answer(int result);
    // Queue the result of the next serious-error dialog (1 OK, 2 Esc, 57665 Exit); a question
    // never takes it. The dialog is expected by its answer.
    void AnswerSeriousError(int result);
    // Queue a result together with what the user entered or chose: the path a file dialog ends
    // with, the title of the window a window list ends with.
    void AnswerText(int result, const std::string& text);
    // What came with the answer the last asking dialog took (empty for a plain answer).
    const std::string& TakenText() const { return takenText_; }
    // The dialogs of `kind` with the language text `textId` (0: any text) may show, any number of
    // times, without an answer; any other dialog that takes no answer is unexpected.
    void Allow(DialogRequest::Kind kind, int textId = 0);
    // Drops every allowance.
    void ClearAllowed() { allowed_.clear(); }
    bool Allowed(const DialogRequest& request) const;
    // Everything shown while installed, oldest first.
    const std::vector<DialogRequest>& Shown() const { return shown_; }
    void ClearShown() { shown_.clear(); }
    std::size_t Pending() const { return answers_.size(); }
    // Drops every queued answer.
    void ClearAnswers() { answers_.clear(); }

    // Called by the dialog layer: records the request. A dialog that asks (needsAnswer) returns
    // the queued result, or calls the unanswered handler and returns fallback when the queue is
    // empty or its next answer is meant for the serious-error dialog. Dialogs that need no answer
    // (information, warning) pass needsAnswer = false: they take no queued result and end with
    // fallback. (The serious-error dialog, which offers a choice but has its own way out, passes
    // false too and takes an answer only when the next one was queued for it.) A dialog that took
    // no answer and is not allowed calls the unexpected handler.
    // Take is the modal run of the test build: inside a receiving scope (core/ReceivingScope.h)
    // it is refused (the scope's handler fails the test), recorded and ended with fallback.
    int Take(const DialogRequest& request, int fallback, bool needsAnswer);
    // Records a dialog that stands without a modal run (a notice left on the screen): as a notice
    // taken by Take, but never refused.
    void Record(const DialogRequest& request);

    // Called by the dialog layer for a standing question of `key`: with an answer queued for a
    // question, records the request and returns that answer (the caller answers at once).
    // Otherwise it is recorded like a notice (unexpected unless allowed) and held open with
    // `answer`, and -1 is returned. Asked again while held, it is counted, not recorded again,
    // and `answer` replaces the held one.
    int Hold(const std::string& key, const DialogRequest& request, std::function<void(int)> answer);
    // How many times the held question of `key` was asked; 0 when none is held.
    int HeldCount(const std::string& key) const;
    std::size_t HeldQuestions() const { return held_.size(); }
    // Answers the oldest held question with `result`: it is let go and its answer runs. False
    // when none is held.
    bool AnswerHeld(int result);
    // Lets every held question go unanswered.
    void ClearHeld() { held_.clear(); }

    std::function<void(const DialogRequest&)> onUnanswered;
    std::function<void(const DialogRequest&)> onUnexpected;

    // "Warning 31234 \"text\"": the dialog as a failure names it.
    static std::string Describe(const DialogRequest& request);

private:
    struct Queued {
        int result;
        bool seriousError;
        std::string text;
    };
    struct Allowance {
        DialogRequest::Kind kind;
        int textId;
    };
    std::deque<Queued> answers_;
    std::vector<Allowance> allowed_;
    struct HeldQuestion {
        std::string key;
        int count;
        std::function<void(int)> answer;
    };
    std::vector<DialogRequest> shown_;
    std::vector<HeldQuestion> held_;
    // Take without the receiving's refusal.
    int Nehmen(const DialogRequest& request, int fallback, bool needsAnswer);
    std::string takenText_;
};
