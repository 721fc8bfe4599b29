#pragma once
// The serious-error dialog: the last stop of every unexpected failure (Velmorin_klasse::
// FehlerMelden fills and shows it). It shows the source file, line, reporting function, error
// code, the last system error and the program version (in the title, where the title text has
// "%1"). The user goes on with OK or Esc, opens help, saves the failure as a message report, or
// ends the program at once with Exit.
//
// While a DialogScript is installed the modal run takes its result from the script (kind
// SeriousError): an answer queued for it (AnswerSeriousError), else Esc. Without a window system the report
// text goes to stderr and the run ends as by Esc. Called on another thread than the GUI thread, DoModal hands
// a copy of the dialog to the GUI thread and returns 2 at once, without waiting for it.
//
// The window itself (Qt) lives in the implementation, so non-window code can include this.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/StringClass.h"

class QWidget;
class ErrorDialogWindow;

class ErrorDialog_class {
public:
    // Ids of the dialog's buttons and its help context.
    static constexpr int kOk = 1;
    static constexpr int kEsc = 2;
    static constexpr int kExit = 57665;
    static constexpr int kHelp = 57670;
    static constexpr int kReport = 295;
    static constexpr int kHelpContextId = 131172;
    // Exit status of the process after Exit (the parent sees 157, its low byte).
    static constexpr int kExitStatus = -99;

    explicit ErrorDialog_class(QWidget* parent = nullptr);
    ~ErrorDialog_class();
    ErrorDialog_class(const ErrorDialog_class&) = delete;
    ErrorDialog_class& operator=(const ErrorDialog_class&) = delete;

    // Takes the last system error (errno) and runs the dialog with the modal-message flag
    // set. Returns 1 after OK (the texts are then emptied) and 2 after Esc or closing; after
    // Exit the process ends with kExitStatus and this never returns.
    int DoModal();

    // The text of a saved report: "SERIOUS ERROR", then FILE, LINE, MESSAGE and CODE, each
    // after a blank line.
    String_class ReportText() const;

    // Filled by the caller before DoModal.
    String_class File;
    String_class Line;
    String_class Message;
    String_class Code;
    String_class Version;
    // The last system error taken by DoModal, and its text.
    int32_t LastError = 0;
    String_class LastErrorText;

    // The dialog's window; null until the first modal run.
    QWidget* Window() const;

    // How Exit ends the process; the default flushes the C streams and ends at once with the
    // status, without any of the program's shutdown. Tests install their own. Returns the
    // previous hook; an empty function restores the default.
    using ExitHook = std::function<void(int status)>;
    static ExitHook SetExitHook(ExitHook hook);

private:
    friend class ErrorDialogWindow;

    int Run();
    void OnHelp();
    void OnReport();

    QWidget* parent_;
    std::unique_ptr<ErrorDialogWindow> window_;
};
