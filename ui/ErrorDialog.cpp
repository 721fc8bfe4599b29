/*
 * Shows a failure to the user and acts on the answer. DoModal keeps errno, moves to the GUI thread
 * when needed and leaves the rest to Run, which picks the outlet: a notice during receiving, an
 * installed script, stderr or the Qt window. The window reads its texts straight from the owning
 * dialog object and ends through done(), whose code Run turns into emptied texts or the end of the
 * process.
 */
#include "ui/ErrorDialog.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/ReceivingScope.h"
#include "core/System.h"
#include "platform/GuiThread.h"
#include "ui/DialogHelp.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui/WindowSupport.h"
#include "ui_ErrorDialog.h"

namespace {
constexpr int kTextReportQuestion = 32773;
constexpr int kReportIcon = 294;

ErrorDialog_class::ExitHook& Hook()
{
    static ErrorDialog_class::ExitHook hook;
    return hook;
}

void EndProcess(int status)
{
    // An installed hook replaces the ending altogether; if it returns, Run goes on and hands kExit
    // to its caller.
    if (Hook()) {
        Hook()(status);
        return;
    }
    // _Exit runs no atexit handlers or static destructors and need not flush streams, so buffered
    // output is written first.
    std::fflush(nullptr);
    std::_Exit(status);
}
}  // namespace

// The dialog's window: the form with the failure's texts and the four buttons.
class ErrorDialogWindow : public QDialog {
public:
    ErrorDialogWindow(ErrorDialog_class& owner, QWidget* parent) : QDialog(parent), owner_(owner)
    {
        ui_.setupUi(this);
        ApplyFormTexts(this);
        // Kept with its "%1", because Initialise fills in the version anew on every run; read
        // after ApplyFormTexts, which may replace the title.
        titleTemplate_ = windowTitle();
        // A failure's text may hold "<" or "&"; plain format shows it literally instead of letting
        // the label detect rich text.
        for (QLabel* label : {ui_.fileText, ui_.lineText, ui_.messageText, ui_.codeText, ui_.lastErrorText})
            label->setTextFormat(Qt::PlainText);
        ui_.okButton->setDefault(true);
        QObject::connect(ui_.okButton, &QPushButton::clicked, this, [this] { done(ErrorDialog_class::kOk); });
        QObject::connect(ui_.exitButton, &QPushButton::clicked, this,
                         [this] { done(ErrorDialog_class::kExit); });
        QObject::connect(ui_.helpButton, &QPushButton::clicked, this, [this] { owner_.OnHelp(); });
        QObject::connect(ui_.reportButton, &QToolButton::clicked, this, [this] { owner_.OnReport(); });
    }

    // A parent window that goes first takes this window with it: the dialog then has none.
    ~ErrorDialogWindow() override { (void)owner_.window_.release(); }

    // Dialog initialisation: the texts into the controls, the report button, the title with
    // the version in place of the first "%1".
    void Initialise()
    {
        LoadData();
        ui_.reportButton->setIcon(
            BundleIcon(kReportIcon, style()->standardIcon(QStyle::SP_DialogSaveButton)));
        ui_.iconLabel->setPixmap(SystemIcon(32513).pixmap(32, 32));
        QString title = titleTemplate_;
        // With the title "Error %1" and Version "4.2" the window shows "Error 4.2"; without the
        // placeholder the title stays unchanged.
        const qsizetype at = title.indexOf(QLatin1String("%1"));
        if (at >= 0)
            title.replace(at, 2, WindowText(owner_.Version));
        setWindowTitle(title);
        ui_.okButton->setFocus(Qt::OtherFocusReason);
    }

    void LoadData()
    {
        owner_.LastErrorText = String_class(static_cast<int>(owner_.LastError));
        ui_.fileText->setText(WindowText(owner_.File));
        ui_.lineText->setText(WindowText(owner_.Line));
        ui_.codeText->setText(WindowText(owner_.Code));
        ui_.lastErrorText->setText(WindowText(owner_.LastErrorText));
        ui_.messageText->setText(WindowText(owner_.Message));
        setProperty(DialogHelp_class::kContextHelpProperty, ErrorDialog_class::kHelpContextId);
    }

    // Esc and closing the window both arrive here. The toolkit's own reject would end with 0,
    // which is none of the dialog's ids.
    void reject() override { done(ErrorDialog_class::kEsc); }
    void accept() override { done(ErrorDialog_class::kOk); }

private:
    ErrorDialog_class& owner_;
    Ui::ErrorDialog ui_;
    QString titleTemplate_;
};

ErrorDialog_class::ErrorDialog_class(QWidget* parent) : parent_(parent) {}

// Defined here because destroying window_ needs the complete ErrorDialogWindow, which the header
// only declares.
ErrorDialog_class::~ErrorDialog_class() = default;

ErrorDialog_class::ExitHook ErrorDialog_class::SetExitHook(ExitHook hook)
{
    ExitHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

QWidget* ErrorDialog_class::Window() const
{
    return window_.get();
}

String_class ErrorDialog_class::ReportText() const
{
    // Version and last system error are not part of it; Run adds them itself when it prints
    // without a window system.
    return String_class("SERIOUS ERROR") + "\n\nFILE:   " + File + "\n\nLINE:   " + Line +
           "\n\nMESSAGE:   " + Message + "\n\nCODE:   " + Code;
}

int ErrorDialog_class::DoModal()
{
    // Has to come first, since later calls may overwrite errno.
    LastError = errno;
    LastErrorText = String_class(static_cast<int>(LastError));

    if (QCoreApplication::instance() && !platform::IsGuiThread()) {
        // A copy shows on the GUI thread; this thread goes on at once.
        // A report of the receiving stays one of the receiving there.
        const char* empfang = ReceivingScope_klasse::Aktiv() ? ReceivingScope_klasse::Eingang() : nullptr;
        // The lambda holds copies, as this object may be gone before the GUI thread gets to it.
        // Putting lastError back into errno lets the new dialog's DoModal pick up the original
        // error.
        platform::PostToGuiThread([file = File, line = Line, message = Message, code = Code,
                                   version = Version, lastError = LastError, empfang] {
            std::optional<ReceivingScope_klasse> scope;
            if (empfang)
                scope.emplace(empfang);
            ErrorDialog_class dialog(nullptr);
            dialog.File = file;
            dialog.Line = line;
            dialog.Message = message;
            dialog.Code = code;
            dialog.Version = version;
            errno = lastError;
            dialog.DoModal();
        });
        // The caller gets Esc whatever the user answers there, so its own texts stay filled.
        return kEsc;
    }
    return Run();
}

int ErrorDialog_class::Run()
{
    int result = kEsc;
    if (ModalDialogsGesperrt())
        return result;
    DialogRequest request;
    request.kind = DialogRequest::Kind::SeriousError;
    request.text = ReportText();
    request.helpId = kHelpContextId;
    request.file = File;
    request.line = Line;
    request.message = Message;
    request.code = Code;
    request.version = Version;
    if (ReceivingScope_klasse::Aktiv()) {
        // The receiving waits for nobody: the report stands as a notice and the work goes on.
        std::fprintf(stderr, "%s\n", ReportText().c_str());
        if (DialogScript* script = DialogScript::Installed())
            script->Record(request);
        else
            MessageDialog_class::WarningStanding(0, ReportText());
        return result;
    }
    // The three branches below all reach ModalMessageLeave; an early return between the two calls
    // would leave the pair unbalanced.
    ModalMessageEnter();
    if (DialogScript* script = DialogScript::Installed()) {
        // The dialog offers a choice but has its own way out: it takes only an answer queued for
        // it, never one meant for a question after it.
        result = script->Take(request, kEsc, false);
    } else if (!HasWindowSystem()) {
        std::fprintf(stderr, "%s\n\nVERSION:   %s\nLAST ERROR:   %s\n", ReportText().c_str(), Version.c_str(),
                     LastErrorText.c_str());
    } else {
        // A widget holding the mouse grab would take the clicks meant for the dialog's buttons.
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        // Built once and reused by later runs, which is why Initialise reloads texts, title and
        // focus each time.
        if (!window_)
            window_ = std::make_unique<ErrorDialogWindow>(*this, parent_);
        window_->Initialise();
        result = MeldungAusfuehren(*window_);
    }
    ModalMessageLeave();

    // Only OK empties the texts; after Esc they remain readable. Version and LastError are kept in
    // both cases.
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

void ErrorDialog_class::OnHelp()
{
    if (DialogHelp_class* help = DialogHelp_class::Instance())
        help->HilfeAufrufen(window_.get(), 1, 0);
}

void ErrorDialog_class::OnReport()
{
    // Any answer but Yes writes nothing, and the error window stays open either way.
    if (MessageKleinerDialog_class::Question(kTextReportQuestion, "", 0, 0, 0, "") == kDialogYes)
        System_klasse::MeldungsBerichtSchreiben(ReportText());
}
