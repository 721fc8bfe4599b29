#include "ui/DialogScript.h"

namespace {
DialogScript* g_installed = nullptr;
}

DialogScript::DialogScript() = default;

DialogScript::~DialogScript()
{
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
    answers_.push_back(result);
}

int DialogScript::Take(const DialogRequest& request, int fallback, bool needsAnswer)
{
    shown_.push_back(request);
    if (!needsAnswer)
        return fallback;
    if (!answers_.empty()) {
        const int result = answers_.front();
        answers_.pop_front();
        return result;
    }
    if (onUnanswered)
        onUnanswered(request);
    return fallback;
}
