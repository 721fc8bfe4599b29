/*
 * Replaces modal runs with queued answers and logs the requests, through one script that the whole
 * program reaches by a plain global pointer. Take first asks the receiving scope whether a modal
 * run may start, then hands over to Nehmen, which Record and Hold call directly. Nehmen logs the
 * request, matches it against the front of the answer queue and otherwise reports it through one
 * of two optional handlers. A standing question without a queued answer waits in a second list
 * until AnswerHeld runs its callback.
 */
#include "ui/DialogScript.h"

#include <algorithm>
#include <utility>

#include "core/ReceivingScope.h"

namespace {
DialogScript* g_installed = nullptr;

const char* KindName(DialogRequest::Kind kind)
{
    switch (kind) {
        case DialogRequest::Kind::Information:
            return "Information";
        case DialogRequest::Kind::InformationTimed:
            return "InformationTimed";
        case DialogRequest::Kind::Warning:
            return "Warning";
        case DialogRequest::Kind::Question:
            return "Question";
        case DialogRequest::Kind::Choice:
            return "Choice";
        case DialogRequest::Kind::SeriousError:
            return "SeriousError";
        case DialogRequest::Kind::SystemModal:
            return "SystemModal";
        case DialogRequest::Kind::FileDialog:
            return "FileDialog";
        case DialogRequest::Kind::PrintDialog:
            return "PrintDialog";
    }
    return "?";
}
}  // namespace

DialogScript::DialogScript() = default;

DialogScript::~DialogScript()
{
    // A script that another one has replaced must not uninstall its successor when it dies, hence
    // the comparison.
    if (g_installed == this)
        g_installed = nullptr;
}

void DialogScript::Install(DialogScript* script)
{
    g_installed = script;
}

DialogScript* DialogScript::Installed()
{
    return g_installed;
}

void DialogScript::Answer(int result)
{
    answers_.push_back({result, false, std::string()});
}

void DialogScript::AnswerText(int result, const std::string& text)
{
    answers_.push_back({result, false, text});
}

void DialogScript::AnswerSeriousError(int result)
{
    answers_.push_back({result, true, std::string()});
}

void DialogScript::Allow(DialogRequest::Kind kind, int textId)
{
    allowed_.push_back({kind, textId});
}

bool DialogScript::Allowed(const DialogRequest& request) const
{
    // An allowance of Warning with text 0 covers a Warning with text 31234, while one for text
    // 31235 does not.
    return std::any_of(allowed_.begin(), allowed_.end(), [&](const Allowance& a) {
        return a.kind == request.kind && (a.textId == 0 || a.textId == request.textId);
    });
}

std::string DialogScript::Describe(const DialogRequest& request)
{
    std::string said = KindName(request.kind);
    if (request.textId != 0)
        said += " " + std::to_string(request.textId);
    if (request.kind == DialogRequest::Kind::SeriousError)
        said +=
            " (" + request.file + ":" + request.line + " " + request.message + ", code " + request.code + ")";
    else
        said += " \"" + (request.text.empty() ? request.caption : request.text) + "\"";
    return said;
}

int DialogScript::Take(const DialogRequest& request, int fallback, bool needsAnswer)
{
    // A refused request is logged, but the queue, the taken text and both handlers stay untouched,
    // so the answer meant for it waits for the next dialog.
    if (!ReceivingScope_klasse::ModalLaufErlaubt(Describe(request))) {
        shown_.push_back(request);
        return fallback;
    }
    return Nehmen(request, fallback, needsAnswer);
}

void DialogScript::Record(const DialogRequest& request)
{
    Nehmen(request, 0, false);
}

int DialogScript::Nehmen(const DialogRequest& request, int fallback, bool needsAnswer)
{
    shown_.push_back(request);
    takenText_.clear();
    const bool seriousError = request.kind == DialogRequest::Kind::SeriousError;
    // Only the front entry is examined. With a serious-error answer queued before a plain 6, a
    // question gets the fallback and both entries stay queued.
    if (!answers_.empty() && answers_.front().seriousError == seriousError && (needsAnswer || seriousError)) {
        const int result = answers_.front().result;
        takenText_ = answers_.front().text;
        answers_.pop_front();
        return result;
    }
    if (needsAnswer) {
        // Calling an empty std::function throws, so a handler that was not set is skipped and the
        // fallback still comes back.
        if (onUnanswered)
            onUnanswered(request);
    } else if (!Allowed(request) && onUnexpected) {
        onUnexpected(request);
    }
    return fallback;
}

int DialogScript::Hold(const std::string& key, const DialogRequest& request, std::function<void(int)> answer)
{
    const auto held =
        std::find_if(held_.begin(), held_.end(), [&](const HeldQuestion& h) { return h.key == key; });
    // A key already held is settled here, before the queue is looked at, so a queued answer stays
    // for another dialog.
    if (held != held_.end()) {
        ++held->count;
        held->answer = std::move(answer);
        return -1;
    }
    // The check guarantees that Nehmen finds a plain answer, so the fallback 2 is not used on this
    // path and `answer` is dropped without being run.
    if (!answers_.empty() && !answers_.front().seriousError)
        return Nehmen(request, 2, true);
    Nehmen(request, 2, false);
    held_.push_back({key, 1, std::move(answer)});
    return -1;
}

int DialogScript::HeldCount(const std::string& key) const
{
    const auto held =
        std::find_if(held_.begin(), held_.end(), [&](const HeldQuestion& h) { return h.key == key; });
    return held == held_.end() ? 0 : held->count;
}

bool DialogScript::AnswerHeld(int result)
{
    if (held_.empty())
        return false;
    // The callback is moved out and its entry erased before it runs, so it may itself call Hold or
    // AnswerHeld. The same key asked again from inside starts anew with count 1.
    std::function<void(int)> answer = std::move(held_.front().answer);
    held_.erase(held_.begin());
    if (answer)
        answer(result);
    return true;
}
