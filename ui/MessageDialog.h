#pragma once
// The program's own message dialogs: information, timed information, warning, question and
// choice. Two builds of one source: MessageDialog_class and MessageKleinerDialog_class.
//
// A dialog shows an icon, a text, up to three push buttons (11, 12, 13) and a report button
// that saves the text as a message report. It can end itself after a given time, stays on top,
// and hands the busy lock of the start-up window (CaptureHolder_class) back and forth around
// its modal run. Every static builds its own dialog, beeps and runs it.
//
// While a DialogScript is installed (tests) a modal run takes its result from the script
// instead of showing the window. A static called on a thread other than the GUI thread hands
// the whole dialog to the GUI thread and returns at once without waiting for it: the question
// and the choice then answer 2, as if closed.
//
// The window itself (Qt) lives in the implementation; this header is free of the toolkit so
// that non-window code can show messages.
#include <functional>
#include <memory>
#include <string>

#include "core/HandlerLink.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "ui/DialogScript.h"

class QWidget;
class Timer_class;
class MessageDialogWindow;

// Results of the statics.
enum : int {
    kDialogOk = 1,
    kDialogCancel = 2,
    kDialogYes = 6,
    kDialogNo = 7,
};

// Program-wide modal-message flag: reads as set while any message dialog or the serious-error
// dialog runs its modal loop (a depth count, so nested dialogs do not clear it early).
int ModalMessageFlag();
void ModalMessageEnter();
void ModalMessageLeave();
// Once the session ends, no dialog may keep the program from ending: while set, a modal run of a
// message or serious-error dialog ends at once as closed (kDialogCancel), without showing, and so
// does every other modal run (ui/ModalRun.h) and every dialog's answer (ui/DialogRun.h: cancelled).
void ModalDialogsSperren(bool gesperrt);
bool ModalDialogsGesperrt();

// Everything both builds share; the builds differ only in their template id, their report
// question and the wait after a written report.
class MessageDialogBase : public VelmorinLink_klasse {
public:
    // System icons.
    static constexpr int kIconHand = 32513;
    static constexpr int kIconQuestion = 32514;
    static constexpr int kIconExclamation = 32515;
    static constexpr int kIconAsterisk = 32516;
    // Controls: the push buttons and the report button.
    static constexpr int kButton1 = 11;
    static constexpr int kButton2 = 12;
    static constexpr int kButton3 = 13;
    static constexpr int kReportButton = 295;
    // The platform's help command: the Help result of a question.
    static constexpr int kHelpCommand = 57670;

    ~MessageDialogBase() override;
    MessageDialogBase(const MessageDialogBase&) = delete;
    MessageDialogBase& operator=(const MessageDialogBase&) = delete;

    // Accepts kIconHand..kIconAsterisk (1); any other id changes nothing (0).
    int SetIcon(int iconId);
    // Caption of button 11, 12 or 13; any other control id does nothing.
    void SetButtonText(const String_class& text, int controlId);
    // Handler of button 1, 2 or 3, called with the dialog; the button ends the dialog only when
    // the handler returns non-zero. Returns the previous link (an empty one for another number).
    HandlerLink_class SetButtonHandler(const HandlerLink_class& link, int buttonNumber);
    // Ends the dialog with `result` after `seconds` (nothing for 0 or less). With
    // `startAtModalRun` every modal run starts the time anew; otherwise it starts now.
    void SetAutoClose(int seconds, int result, int startAtModalRun);
    // Runs the dialog modally; returns the id it was ended with (11-13 for the buttons, 1 for
    // Enter without a focused button, 2 for Esc or closing, the F1 result, the auto-close
    // result).
    int DoModal();

    // The modeless form: Show creates the window when there is none and shows it; Hide hides
    // it; Close asks it to close (once) and returns 1.
    virtual void Show();
    virtual void Hide();
    virtual int Close();
    // Shows the dialog without waiting for it (a script records it instead).
    void ShowWithoutWaiting();

    // Set up before DoModal.
    String_class Caption;      // window title (kept when empty)
    String_class MessageText;  // the text shown
    int DefaultNo = 0;         // the last push button is the default and takes the focus
    int EscBlocked = 0;
    int EnterBlocked = 0;
    int F1Result = 0;  // id F1 ends the dialog with; 0: F1 does nothing
    int TopMost = 1;

    int IconId() const { return iconId_; }
    int ButtonCount() const { return buttonCount_; }
    const String_class& ButtonText(int number) const;  // 1..3
    int DefaultButtonId() const { return defaultButtonId_; }
    int AutoCloseResult() const { return autoCloseResult_; }
    // The dialog's window; null until the first modal run or Show.
    QWidget* Window() const;
    // The dialog template this build stands for (102 or 215).
    int Template() const { return template_; }

    // Waits of the help loop and after a written report, in milliseconds; the event loop keeps
    // running during both. Tests shorten them.
    static int HelpWaitMs;    // 3000
    static int ReportWaitMs;  // 1000 (MessageDialog_class only)

protected:
    MessageDialogBase(QWidget* parent, int buttonCount, int modalTemplate);

    // The report question of the build (its own Question with text 32773).
    virtual int AskReport() = 0;
    // Whether the build waits ReportWaitMs after a written report.
    virtual bool WaitsAfterReport() const = 0;
    // Inside a receiving scope (core/ReceivingScope.h) a modal run shows the dialog's text as a
    // standing notice of the build instead (one of a kind, counted) and ends as closed.
    virtual void StandInstead() = 0;

    // What a script records of the dialog.
    DialogRequest Request() const;
    // Takes over changed texts and caption into a window already shown and puts it in front.
    void ShowAgain();

    // How a scripted run records the dialog.
    DialogRequest::Kind scriptKind_ = DialogRequest::Kind::Choice;
    bool scriptNeedsAnswer_ = true;
    int helpId_ = 0;
    String_class helpTopic_;
    int textId_ = 0;

private:
    friend class MessageDialogWindow;

    int AutoCloseTick(void* timer);
    void OnButton(int id);
    void OnReport();
    MessageDialogWindow& EnsureWindow();

    QWidget* parent_ = nullptr;
    int template_ = 102;
    int iconId_ = 0;
    int buttonCount_ = 0;
    String_class buttonTexts_[3];
    HandlerLink_class buttonLinks_[3];
    int layoutDone_ = 0;
    int insideShow_ = 0;
    int closeRequested_ = 0;
    int defaultButtonId_ = kButton1;
    int autoCloseResult_ = 2;
    int autoClosePeriod_ = 0;
    std::unique_ptr<Timer_class> autoCloseTimer_;
    std::unique_ptr<MessageDialogWindow> window_;
};

template <int ModalTemplate>
class MessageDialogBuild : public MessageDialogBase {
public:
    explicit MessageDialogBuild(QWidget* parent = nullptr, int buttonCount = 1);
    ~MessageDialogBuild() override;

    static void InformationTimed(int textId, const std::string& extraText, int seconds, int buttonCount,
                                 int helpId, const std::string& helpTopic);
    static void Information(int textId, const std::string& extraText, int helpId,
                            const std::string& helpTopic, int escBlocked, int enterBlocked);
    static void Warning(int textId, const std::string& extraText, int helpId, const std::string& helpTopic,
                        int escBlocked, int enterBlocked);
    // An information or a warning with OK that does not hold up the program: it stays on the
    // screen while the program goes on (no modal loop, the modal-message flag stays clear). A
    // notice of the kind (its text id, or without one its first line) that still stands takes the
    // new text and shows in its title how often it was told; one of another kind stands beside it.
    static void InformationStanding(int textId, const std::string& extraText);
    static void WarningStanding(int textId, const std::string& extraText);
    // A yes/no question that does not hold up the program: it stands while the program goes on
    // (no modal loop, the modal-message flag stays clear) and `answered` runs on the GUI thread
    // with 6 yes, 7 no or 2 closed once the user answers it. One question of a `kind` stands at
    // a time: asked again while it stands, it takes the new text, shows in its title how often
    // it was asked, and answers once, with the latest `answered`. Without a window system it is
    // written to the error output and answers 2 at once.
    static void QuestionStanding(const std::string& kind, int textId, const std::string& extraText,
                                 std::function<void(int)> answered);
    // How often the standing question of `kind` was asked; 0 when none stands.
    static int StandingQuestionCount(const std::string& kind);
    // How many notices of the build stand on the screen, and how often the one whose text begins
    // with `textBeginning` was told (0 when none stands).
    static int StandingNotices();
    static int StandingNoticeCount(const std::string& textBeginning);
    // Whether a notice of the kind of (`textId`, `text`) stands, on its own or told together with
    // others: a trouble told once stays told while it stands, and is told anew once it was closed.
    static bool NoticeStands(int textId, const std::string& text);
    // Takes down the standing notice that tells this very text, on its own or among the further
    // notices: the trouble it told is over. A later text of its kind in its place stays.
    static void TakeBackStanding(int textId, const std::string& extraText);
    // Takes down every standing notice and question of the build, unanswered: a plug-in does so
    // before it is unloaded, since their windows and answers are its code.
    static void CloseStanding();
    // 6 yes, 7 no, 2 cancel.
    static int Question(int textId, const std::string& extraText, int defaultNo, int withCancel, int helpId,
                        const std::string& helpTopic);
    // 11, 12 or 13 for the buttons, 2 for Esc or closing, the F1 result for F1, 0 for a bad count.
    // The first button is the default, the last one with `defaultLast` (as DefaultNo).
    static int Choice(int buttonCount, int textId, const std::string& extraText, const std::string& text1,
                      const std::string& text2, const std::string& text3, int escBlocked, int enterBlocked,
                      int f1Result, int defaultLast = 0);

protected:
    int AskReport() override;
    bool WaitsAfterReport() const override;
    void StandInstead() override;

private:
    // The statics' common set-up: icon, caption from the title text, message text.
    void Prepare(DialogRequest::Kind kind, int iconId, int titleId, int textId, const std::string& extraText);
    // An OK button, and a Help button (F1 too) when there is a help id.
    void SetOkAndHelp(int helpId, const std::string& helpTopic);
    // Runs until a result other than Help (button 12); help is shown in between while there is
    // a help system, without one Help only shows the dialog again.
    void RunWithHelp();
    // Information and Warning: OK (and Help), no answer asked of a script.
    static void Notice(DialogRequest::Kind kind, int iconId, int titleId, unsigned beep, int textId,
                       const std::string& extraText, int helpId, const std::string& helpTopic, int escBlocked,
                       int enterBlocked);
    static void Standing(DialogRequest::Kind kind, int iconId, int titleId, unsigned beep, int textId,
                         const std::string& extraText);
    // Puts up `neu` as the standing notice of its kind (beep 0: none), or counts it into the one
    // of its kind that stands.
    static void Aufstellen(MessageDialogBuild* neu, unsigned beep);
    // Whether the notice of kind `art` with this very text stands (on its own or among the further
    // notices), and taking it down.
    static bool Steht(const std::string& art, const std::string& text);
    static void Zuruecknehmen(const std::string& art, const std::string& text);
};

// Dialog template 102 and 215 builds.
using MessageDialog_class = MessageDialogBuild<102>;
using MessageKleinerDialog_class = MessageDialogBuild<215>;
