#include "ui/ErrorDialog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"

namespace {
ErrorDialog_class::ExitHook& Hook()
{
    static ErrorDialog_class::ExitHook hook;
    return hook;
}

void EndProcess(int status)
{
    if (Hook()) {
        Hook()(status);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(status);
}
}  // namespace

ErrorDialog_class::ErrorDialog_class(void* parent) : parent_(parent) {}

ErrorDialog_class::~ErrorDialog_class() = default;

ErrorDialog_class::ExitHook ErrorDialog_class::SetExitHook(ExitHook hook)
{
    ExitHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

String_class ErrorDialog_class::ReportText() const
{
    return String_class("SERIOUS ERROR") + "\n\nFILE:   " + File + "\n\nLINE:   " + Line +
           "\n\nMESSAGE:   " + Message + "\n\nCODE:   " + Code;
}

int ErrorDialog_class::DoModal()
{
    LastError = errno;
    LastErrorText = String_class(static_cast<int>(LastError));

    int result = kEsc;
    ModalMessageEnter();
    if (DialogScript* script = DialogScript::Installed()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::SeriousError;
        request.text = ReportText();
        request.helpId = kHelpContextId;
        request.file = File;
        request.line = Line;
        request.message = Message;
        request.code = Code;
        request.version = Version;
        result = script->Take(request, kEsc, false);
    } else {
        std::fprintf(stderr, "%s\n\nVERSION:   %s\nLAST ERROR:   %s\n", ReportText().c_str(), Version.c_str(),
                     LastErrorText.c_str());
    }
    ModalMessageLeave();

    if (result == kOk) {
        Code.clear();
        LastErrorText.clear();
        Message.clear();
        File.clear();
        Line.clear();
    } else if (result == kExit) {
        EndProcess(kExitStatus);
    }
    return result;
}
