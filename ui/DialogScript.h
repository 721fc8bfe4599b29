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
// shipped program never installs a script.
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

    // Queue the result the next dialog ends with (for example 6 yes, 7 no, 2 cancel, 11..13).
    void Answer(int result);
    // Everything shown while installed, oldest first.
    const std::vector<DialogRequest>& Shown() const { return shown_; }
    void ClearShown() { shown_.clear(); }
    std::size_t Pending() const { return answers_.size(); }
    // Drops every queued answer.
    void ClearAnswers() { answers_.clear(); }

    // Called by the dialog layer: records the request. A dialog that asks (needsAnswer) returns
    // the queued result, or calls the unanswered handler and returns fallback when the queue is
    // empty. Dialogs that need no answer (information, warning) pass needsAnswer = false: they
    // take no queued result and end with fallback. (The serious-error dialog, which offers a
    // choice but has its own way out, asks only while an answer waits.)
    int Take(const DialogRequest& request, int fallback, bool needsAnswer);

    std::function<void(const DialogRequest&)> onUnanswered;

private:
    std::deque<int> answers_;
    std::vector<DialogRequest> shown_;
};
