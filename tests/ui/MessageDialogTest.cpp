/*
 * Checks the message dialogs of MessageDialog_class and MessageKleinerDialog_class from two sides.
 * The first tests run against the dialog script from testenv: an answer or a permission is queued,
 * the dialog function is called, and the DialogRequest it left behind is compared. The
 * RealDialogTest group takes the script out so that windows really appear; there a DialogDriver
 * must get its steps before the blocking call, because they run from inside that call. Later tests
 * cover standing questions and notices, which return at once and are answered or taken down
 * afterwards. The beep hook, the script and the wait times are shared by the whole process, so the
 * fixtures put them back after each test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/NoticeCause.h"
#include "core/System.h"
#include "platform/Beep.h"
#include "platform/OpenDocument.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DialogDriver.h"
#include "ui/CaptureHolder.h"
#include "ui/DialogHelp.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"

namespace {
using Buttons = std::vector<std::string>;

// Base fixture: gives the dialogs a small language table and records their beeps instead of
// sounding them. Shown() and Last() read the requests the dialog script has noted.
class MessageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests rely on these ids. 501 to 503 fill in for empty Choice texts, 506, 507 and 512
        // label the question and help buttons, 531 to 533 are the titles the captions are built
        // from, and 700 is the message body used nearly throughout. "Best\xE4tigung" holds a
        // single-byte umlaut on purpose, so that upper-casing beyond ASCII is covered.
        SetLanguageTexts({{501, "OK"},
                          {502, "Abbrechen"},
                          {503, "Drei"},
                          {506, "Ja"},
                          {507, "Nein"},
                          {512, "Hilfe"},
                          {531, "Best\xE4tigung"},
                          {532, "Warnung"},
                          {533, "Information"},
                          {295, "Bericht"},
                          {32773, "Bericht schreiben?"},
                          {700, "Datei fehlt."}});
        // The hook captures this fixture, so it must not outlive it; TearDown puts the earlier
        // hook back.
        previousBeep_ = platform::SetBeepHook([this](unsigned type) { beeps_.push_back(type); });
    }
    void TearDown() override { platform::SetBeepHook(previousBeep_); }

    const std::vector<DialogRequest>& Shown() const { return testenv::Dialogs().Shown(); }
    // Needs at least one recorded request, since back() on an empty vector is undefined.
    const DialogRequest& Last() const { return Shown().back(); }

    // One entry for each beep in the order of the calls, so a missing or doubled beep shows as
    // well as a wrong type.
    std::vector<unsigned> beeps_;
    platform::BeepHook previousBeep_;
};
}  // namespace

// The caption is the upper-cased title, two blanks, a dash and the module title. The version
// follows after two more blanks only while a resource manager is installed, which the third call
// shows.
TEST_F(MessageDialogTest, CaptionIsTheUpperCasedTitleAndTheModuleTitle)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    MessageDialog_class::Warning(0, "x", 0, "", 0, 0);
    EXPECT_EQ(Last().caption, "WARNUNG  - Velmorin");
    MessageKleinerDialog_class::Information(0, "x", 0, "", 0, 0);
    EXPECT_EQ(Last().caption, "INFORMATION  - Velmorin");

    ResourceManager_klasse manager;
    ResourceManager_klasse::SetInstance(&manager);
    // Queued before the call, because a scripted question takes its answer while the call runs. 11
    // is the result of the first button.
    testenv::Dialogs().Answer(11);
    MessageDialog_class::Question(0, "x", 0, 0, 0, "");
    // The manager is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    ResourceManager_klasse::SetInstance(nullptr);
    EXPECT_EQ(Last().caption, "BEST\xC4TIGUNG  - Velmorin  3.7.0.1");
}

// A text that is found is followed by a blank even when the extra text is empty, so 700 with ""
// gives "Datei fehlt. " with the blank at its end. Id 0 and the unknown id 4711 give the extra
// text alone, without a blank in front.
TEST_F(MessageDialogTest, MessageTextIsTheLanguageTextABlankAndTheExtraText)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Case {
        int id;
        const char* extra;
        const char* text;
    };
    for (const Case& c : {Case{700, "C:/a.txt", "Datei fehlt. C:/a.txt"}, Case{700, "", "Datei fehlt. "},
                          Case{0, "nur Text", "nur Text"}, Case{4711, "fehlt", "fehlt"}}) {
        SCOPED_TRACE(c.text);
        MessageDialog_class::Warning(c.id, c.extra, 0, "", 0, 0);
        EXPECT_EQ(Last().text, c.text);
        // The request keeps the id that was asked for even if the table has no such text: 4711
        // stays 4711.
        EXPECT_EQ(Last().textId, c.id);
    }
}

// Notices return no answer, so they are only allowed, not answered. What is checked is the kind,
// the buttons and the beep of each.
TEST_F(MessageDialogTest, NoticesShowOkAndHelpButtonsAndBeep)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 700);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed, 700);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 700);
    MessageDialog_class::Information(700, "", 0, "", 0, 0);
    EXPECT_EQ(Last().kind, DialogRequest::Kind::Information);
    EXPECT_EQ(Last().buttons, (Buttons{"OK"}));
    MessageDialog_class::Warning(700, "", 4242, "topic", 1, 1);
    EXPECT_EQ(Last().kind, DialogRequest::Kind::Warning);
    EXPECT_EQ(Last().buttons, (Buttons{"OK", "Hilfe"}));
    EXPECT_EQ(Last().helpId, 4242);

    struct Case {
        int buttonCount;
        int helpId;
        Buttons buttons;
    };
    // The button count works as a switch: 0 gives no button, while 1 and 5 both give one OK. A
    // help id brings OK and Hilfe even with a count of 0, as the last case with help id 9 shows.
    for (const Case& c :
         {Case{0, 0, {}}, Case{5, 0, {"OK"}}, Case{1, 0, {"OK"}}, Case{0, 9, {"OK", "Hilfe"}}}) {
        SCOPED_TRACE(c.buttonCount);
        MessageDialog_class::InformationTimed(700, "", 5, c.buttonCount, c.helpId, "");
        EXPECT_EQ(Last().kind, DialogRequest::Kind::InformationTimed);
        EXPECT_EQ(Last().buttons, c.buttons);
    }
    // Six calls, six beeps: the first Information, the Warning with its own sound, then the four
    // timed notices, which sound like an Information.
    EXPECT_EQ(beeps_, (std::vector<unsigned>{platform::kBeepAsterisk, platform::kBeepExclamation,
                                             platform::kBeepAsterisk, platform::kBeepAsterisk,
                                             platform::kBeepAsterisk, platform::kBeepAsterisk}));
}

// Follows a raw modal result to the answer the caller gets. 11, 12 and 13 stand for the buttons by
// position, so the meaning of 12 depends on which button is in the middle: No, Cancel or Help. 1
// counts as Enter and 2 as closed.
TEST_F(MessageDialogTest, QuestionButtonsAndResults)
{
    struct Case {
        const char* name;
        int defaultNo;
        int withCancel;
        int helpId;
        std::vector<int> answers;  // modal results the dialog ends with, in turn
        int result;
        Buttons buttons;
    };
    const Buttons yesNo{"Ja", "Nein"};
    const Buttons yesCancelNo{"Ja", "Abbrechen", "Nein"};
    const Buttons yesHelpNo{"Ja", "Hilfe", "Nein"};
    // In "help then no" the answer 12 hits Hilfe, which does not end the question but shows it
    // again; 13 then hits Nein and gives 7. A default of No or a Cancel button drops the help
    // button, so with help id 77 and a default of No the same 12 already means Nein and gives 7. A
    // result that is already a final answer, such as 7, passes unchanged.
    const Case cases[] = {
        {"yes", 0, 0, 0, {11}, 6, yesNo},
        {"enter", 0, 0, 0, {1}, 6, yesNo},
        {"no", 0, 0, 0, {12}, 7, yesNo},
        {"closed", 0, 0, 0, {2}, 2, yesNo},
        {"cancel button", 0, 1, 0, {12}, 2, yesCancelNo},
        {"no with cancel", 0, 1, 0, {13}, 7, yesCancelNo},
        {"esc with cancel", 0, 1, 0, {2}, 2, yesCancelNo},
        {"help then yes", 0, 0, 77, {12, 11}, 6, yesHelpNo},
        {"help then no", 0, 0, 77, {12, 13}, 7, yesHelpNo},
        {"default no drops help", 1, 0, 77, {12}, 7, yesNo},
        {"cancel drops help", 0, 1, 77, {12}, 2, yesCancelNo},
        {"final answers pass", 0, 0, 0, {7}, 7, yesNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of requests is compared for each case, so those of the case before must go
        // first.
        testenv::Dialogs().ClearShown();
        for (const int answer : c.answers)
            testenv::Dialogs().Answer(answer);
        EXPECT_EQ(MessageKleinerDialog_class::Question(700, "", c.defaultNo, c.withCancel, c.helpId, ""),
                  c.result);
        ASSERT_EQ(Shown().size(), c.answers.size());  // shown again after each help
        EXPECT_EQ(Last().kind, DialogRequest::Kind::Question);
        EXPECT_EQ(Last().buttons, c.buttons);
        // When the help button is dropped, the request carries help id 0 and not the 77 the caller
        // passed.
        EXPECT_EQ(Last().helpId, c.buttons == yesHelpNo ? 77 : 0);
    }
}

TEST_F(MessageDialogTest, ChoiceButtonsAndResults)
{
    // Only 1 to 3 buttons are possible. Counts of 0 and 4 return 0 before anything is shown or
    // sounded, which the two checks below confirm.
    EXPECT_EQ(MessageDialog_class::Choice(0, 700, "", "", "", "", 0, 0, 0), 0);
    EXPECT_EQ(MessageDialog_class::Choice(4, 700, "", "a", "b", "c", 0, 0, 0), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(beeps_.empty());

    struct Case {
        int count;
        const char* t1;
        const char* t2;
        const char* t3;
        int answer;
        int result;
        Buttons buttons;
    };
    // Empty texts are filled by position from the language table: 3 buttons with "A", "" and ""
    // become A, Abbrechen and Drei. Texts beyond the count are ignored, so count 1 shows only
    // "Nur". Unlike Question, Choice hands the button result on as it is; only Enter, result 1, is
    // turned into 11 for the first button.
    for (const Case& c :
         {Case{2, "", "", "", 1, 11, {"OK", "Abbrechen"}},
          Case{3, "A", "", "", 13, 13, {"A", "Abbrechen", "Drei"}}, Case{1, "Nur", "x", "y", 2, 2, {"Nur"}},
          Case{3, "A", "B", "C", 12, 12, {"A", "B", "C"}}}) {
        SCOPED_TRACE(c.count);
        testenv::Dialogs().Answer(c.answer);
        EXPECT_EQ(MessageDialog_class::Choice(c.count, 700, "", c.t1, c.t2, c.t3, 0, 0, 0), c.result);
        EXPECT_EQ(Last().kind, DialogRequest::Kind::Choice);
        EXPECT_EQ(Last().buttons, c.buttons);
    }
}

TEST_F(MessageDialogTest, ModalMessageFlagIsSetWhileAnyDialogRuns)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 700);
    EXPECT_EQ(ModalMessageFlag(), 0);
    // -1 is a value the flag does not take here, so it would show that the handler was not
    // reached.
    int flagDuringRun = -1;
    auto strict = testenv::Dialogs().onUnanswered;
    // Replaces the handler for unanswered questions for this one call. It runs while the dialog
    // counts as open, which is the moment at which the flag has to be read.
    testenv::Dialogs().onUnanswered = [&](const DialogRequest&) { flagDuringRun = ModalMessageFlag(); };
    MessageDialog_class::Question(700, "", 0, 0, 0, "");  // unanswered: ends as closed
    testenv::Dialogs().onUnanswered = strict;
    EXPECT_EQ(flagDuringRun, 1);
    EXPECT_EQ(ModalMessageFlag(), 0);

    // A dialog on top of another: the outer one still counts after the inner one closed.
    ModalMessageEnter();
    // The warning enters and leaves inside the outer enter, so the count goes 1, 2, 1. A plain
    // on/off flag would already read 0 here.
    MessageDialog_class::Warning(700, "", 0, "", 0, 0);
    EXPECT_EQ(ModalMessageFlag(), 1);
    ModalMessageLeave();
    EXPECT_EQ(ModalMessageFlag(), 0);
    ModalMessageLeave();  // an extra leave does not go below zero
    // Had the extra leave taken the count down to -1, this enter would only bring it back to 0 and
    // the flag would stay off.
    ModalMessageEnter();
    EXPECT_EQ(ModalMessageFlag(), 1);
    // Brings the count back to zero, since it is shared with the tests that follow.
    ModalMessageLeave();
}

// --- The real dialogs, driven by simulated keys and clicks -----------------------------------

namespace {
using testui::Click;
using testui::CloseWindow;
using testui::DialogDriver;
using testui::Press;
using testui::Step;
using testui::VisibleButtons;
using SteadyClock = std::chrono::steady_clock;

// Whole milliseconds since start, rounded down. The steady clock keeps the time limits below free
// from changes of the system time.
long long MsSince(SteadyClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// Finds the label by its object name and gives its text as UTF-8. A missing label yields a marker
// of its own, so it cannot be taken for a label with empty text.
std::string LabelText(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text().toStdString() : "<no label>";
}

// A help system that records what it was asked to show.
struct FakeHelp : DialogHelp_class {
    // Installs itself on construction and keeps the help system it displaced; the destructor puts
    // that one back. The lifetime of the object is thus the time during which the dialogs have a
    // help system.
    FakeHelp() : previous(SetInstance(this)) {}
    ~FakeHelp() override { SetInstance(previous); }
    void HilfeAnzeigen(const String_class& name, int number, int force) override
    {
        // One string for each call, so a single comparison covers all three arguments, for example
        // "thema#77#1".
        topics.push_back(name + "#" + std::to_string(number) + "#" + std::to_string(force));
    }
    void HilfeAufrufen(QWidget*, int, int) override {}
    DialogHelp_class* previous;
    std::vector<std::string> topics;
};

// A start-up window that holds the capture.
struct FakeCapture : CaptureHolder_class {
    // Swaps itself in and out in the same way as FakeHelp.
    FakeCapture() : previous(SetInstance(this)) {}
    ~FakeCapture() override { SetInstance(previous); }
    int IstAktiv() const override { return active; }
    void Release() override
    {
        active = 0;
        ++releases;
    }
    void Capture() override
    {
        active = 1;
        ++captures;
    }
    CaptureHolder_class* previous;
    // Starts as active, so that a dialog finds a capture to release and to take again at its end.
    int active = 1;
    int releases = 0;
    int captures = 0;
};

// Runs every test with the script uninstalled, so the real dialogs show; short help waits.
class RealDialogTest : public MessageDialogTest {
protected:
    // The base part comes first for the texts and the beep hook; after that the script is taken
    // out.
    void SetUp() override
    {
        MessageDialogTest::SetUp();
        DialogScript::Install(nullptr);
        // These waits are static members, so they also hold for later tests until TearDown sets
        // them back.
        MessageDialogBase::HelpWaitMs = 100;
        MessageDialogBase::ReportWaitMs = 0;
        // Taking the list empties it. The result is dropped so that the report test counts only
        // documents it opened itself.
        platform::TakeOpenedDocuments();
    }
    void TearDown() override
    {
        MessageDialogBase::HelpWaitMs = 3000;
        MessageDialogBase::ReportWaitMs = 1000;
        // The script is put back for the tests that do not use real windows.
        DialogScript::Install(&testenv::Dialogs());
        MessageDialogTest::TearDown();
    }

    // Adds the steps to the driver, noting the buttons the first dialog shows.
    static void Drive(DialogDriver& driver, const std::vector<Step>& steps, Buttons& firstButtons)
    {
        for (const Step& step : steps) {
            // The step is copied into the lambda, but the button list is held by reference and
            // must live until the driver has run.
            driver.Then([&firstButtons, step](QWidget* dialog) {
                // The buttons are noted before the step runs, because the step may close the
                // dialog. An empty list means "not noted yet", so it would be filled by a later
                // step if the first dialog had no buttons.
                if (firstButtons.empty())
                    firstButtons = VisibleButtons(dialog);
                step(dialog);
            });
        }
    }
};
}  // namespace

// The same mapping as in the scripted test, this time reached through real keys and clicks, which
// also covers where the focus stands, which keys are blocked and how help is called.
TEST_F(RealDialogTest, QuestionResults)
{
    struct Case {
        const char* name;
        int defaultNo;
        int withCancel;
        int helpId;
        bool helpSystem;
        std::vector<Step> steps;
        int result;
        Buttons buttons;
        std::size_t helpShown;
    };
    const Buttons yesNo{"Ja", "Nein"};
    const Buttons yesCancelNo{"Ja", "Abbrechen", "Nein"};
    const Buttons yesHelpNo{"Ja", "Hilfe", "Nein"};
    // Without a Cancel button Esc has no effect, so that case needs a second step to close the
    // window, and only this gives 2. With a default of No, Enter lands on Nein wherever it stands:
    // it is the second button in yesNo and the third in yesCancelNo, and the result is 7 both
    // times.
    const Case cases[] = {
        {"Enter answers yes", 0, 0, 0, false, {Press(Qt::Key_Return)}, 6, yesNo, 0},
        {"button 12 answers no", 0, 0, 0, false, {Click("button2")}, 7, yesNo, 0},
        {"Esc is blocked, closing answers 2",
         0,
         0,
         0,
         false,
         {Press(Qt::Key_Escape), CloseWindow()},
         2,
         yesNo,
         0},
        {"with Cancel Esc answers 2", 0, 1, 0, false, {Press(Qt::Key_Escape)}, 2, yesCancelNo, 0},
        {"with Cancel button 12 cancels", 0, 1, 0, false, {Click("button2")}, 2, yesCancelNo, 0},
        {"with Cancel button 13 answers no", 0, 1, 0, false, {Click("button3")}, 7, yesCancelNo, 0},
        {"default No: Enter answers no", 1, 0, 0, false, {Press(Qt::Key_Return)}, 7, yesNo, 0},
        {"default No with Cancel: Enter answers no",
         1,
         1,
         0,
         false,
         {Press(Qt::Key_Return)},
         7,
         yesCancelNo,
         0},
        {"Help, then yes", 0, 0, 77, true, {Click("button2"), Click("button1")}, 6, yesHelpNo, 1},
        {"F1 shows help, then no", 0, 0, 77, true, {Press(Qt::Key_F1), Click("button3")}, 7, yesHelpNo, 1},
        {"without a help system Help only shows the question again",
         0,
         0,
         77,
         false,
         {Click("button2"), Press(Qt::Key_Return)},
         6,
         yesHelpNo,
         0},
        {"default No drops help, F1 does nothing",
         1,
         0,
         77,
         true,
         {Press(Qt::Key_F1), Click("button1")},
         6,
         yesNo,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled only for cases with a help system. It is destroyed at the end of each pass, so
        // the next case starts without one.
        std::optional<FakeHelp> help;
        if (c.helpSystem)
            help.emplace();
        Buttons shown;
        DialogDriver driver;
        // The steps must be queued before the question, because the call blocks until one of them
        // ends the dialog.
        Drive(driver, c.steps, shown);
        EXPECT_EQ(MessageKleinerDialog_class::Question(700, "", c.defaultNo, c.withCancel, c.helpId, "thema"),
                  c.result);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, c.buttons);
        // Counts the calls to the help system. Without one the expected count is 0, although the
        // question still comes back after Hilfe.
        EXPECT_EQ(help ? help->topics.size() : 0u, c.helpShown);
        if (help && !help->topics.empty()) {
            EXPECT_EQ(help->topics[0], "thema#77#1");
        }
    }
}

TEST_F(RealDialogTest, OnlyAKeyPressedWhileTheDialogIsUpAnswersIt)
{
    // What reaches the next question when Return answered the notice before it: the release of
    // that key and, held a little long, its repeats. None of them answers; No is still free.
    auto send = [](QWidget* target, QEvent::Type type, int key, bool repeat) {
        // The last argument marks the event as an automatic repeat, which is how a held key
        // normally reaches a window.
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        // sendEvent delivers at once and does not take ownership, so an event on the stack will
        // do.
        QApplication::sendEvent(target, &event);
    };
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        SCOPED_TRACE(key);
        DialogDriver driver;
        driver
            .Then([&](QWidget* dialog) {
                // The dialog itself takes the events if none of its widgets has the focus.
                QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                send(focus, QEvent::KeyRelease, key, false);
                for (int i = 0; i < 3; ++i) {
                    send(focus, QEvent::KeyPress, key, true);
                    send(focus, QEvent::KeyRelease, key, true);
                }
            })
            .Then(Click("button3"));
        // 7 can only come from the click on button3. If a leftover key had answered, the result
        // would be 6 for Return or 2 for Esc.
        EXPECT_EQ(MessageKleinerDialog_class::Question(700, "", 0, 1, 0, ""), 7);
        EXPECT_TRUE(driver.Done());
    }
    // A held key whose repeats the window system did not mark: each release and the press after
    // it have the same server time. The question the first release answered was the one
    // before; here the presses are repeats and answer nothing.
    DialogDriver gehalten;
    gehalten
        .Then([&](QWidget* dialog) {
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            // Four rounds at 1000, 1040, 1080 and 1120. Each sends a release at zeit, a press at
            // the same zeit and a release 40 later, so the press at 1040 has the time of the
            // release just before it. That equality is the only sign of a repeat here, as the
            // repeat mark is not set.
            for (quint64 zeit = 1000; zeit <= 1120; zeit += 40) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                press.setTimestamp(zeit);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                release.setTimestamp(zeit + 40);
                QKeyEvent vorher(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
                vorher.setTimestamp(zeit);
                QApplication::sendEvent(focus, &vorher);
                QApplication::sendEvent(focus, &press);
                QApplication::sendEvent(focus, &release);
            }
        })
        .Then(Click("button3"));
    // Again 7 from the click; a press taken as a real one would have answered with 6.
    EXPECT_EQ(MessageKleinerDialog_class::Question(700, "", 0, 1, 0, ""), 7);
    EXPECT_TRUE(gehalten.Done());

    // A key that goes down and up while the question is up answers it.
    DialogDriver driver;
    // The counterpart to the checks above: ignoring leftovers must not make the dialog deaf to a
    // real key.
    driver.Then(Press(Qt::Key_Return));
    EXPECT_EQ(MessageKleinerDialog_class::Question(700, "", 0, 1, 0, ""), 6);
    EXPECT_TRUE(driver.Done());
}

TEST_F(RealDialogTest, ChoiceResults)
{
    struct Case {
        const char* name;
        int count;
        const char* t1;
        const char* t2;
        const char* t3;
        int escBlocked;
        int enterBlocked;
        // The result F1 ends the dialog with; 0 leaves F1 without effect.
        int f1Result;
        std::vector<Step> steps;
        int result;
        Buttons buttons;
    };
    // Blocked keys leave the dialog up, so in the third case Esc and Enter pass without effect and
    // F1 then ends it with 13. Blocking Esc does not block closing the window: the last case has
    // escBlocked set and still answers 2.
    const Case cases[] = {
        {"Enter takes the focused first button",
         2,
         "",
         "",
         "",
         0,
         0,
         0,
         {Press(Qt::Key_Return)},
         11,
         {"OK", "Abbrechen"}},
        {"Esc answers 2", 3, "A", "B", "C", 0, 0, 0, {Press(Qt::Key_Escape)}, 2, {"A", "B", "C"}},
        {"blocked Esc and Enter, F1 result",
         3,
         "A",
         "",
         "",
         1,
         1,
         13,
         {Press(Qt::Key_Escape), Press(Qt::Key_Return), Press(Qt::Key_F1)},
         13,
         {"A", "Abbrechen", "Drei"}},
        {"one button", 1, "Nur", "x", "y", 0, 0, 0, {Click("button1")}, 11, {"Nur"}},
        {"F1 without a result does nothing",
         2,
         "",
         "",
         "",
         0,
         0,
         0,
         {Press(Qt::Key_F1), Click("button2")},
         12,
         {"OK", "Abbrechen"}},
        {"closing the window answers 2",
         3,
         "",
         "",
         "",
         1,
         0,
         0,
         {CloseWindow()},
         2,
         {"OK", "Abbrechen", "Drei"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buttons shown;
        DialogDriver driver;
        Drive(driver, c.steps, shown);
        EXPECT_EQ(MessageDialog_class::Choice(c.count, 700, "", c.t1, c.t2, c.t3, c.escBlocked,
                                              c.enterBlocked, c.f1Result),
                  c.result);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, c.buttons);
    }
}

// Notices return nothing, so the loop is seen from outside: by the steps the driver got through,
// the buttons of the first window and the number of help calls.
TEST_F(RealDialogTest, NoticesBlockKeysAndShowHelpInALoop)
{
    struct Case {
        const char* name;
        bool warning;
        int helpId;
        int escBlocked;
        int enterBlocked;
        bool helpSystem;
        std::vector<Step> steps;
        Buttons buttons;
        std::size_t helpShown;
    };
    // Each use of Hilfe or F1 needs a further step, because the notice comes back afterwards. In
    // "F1 is Help" two presses give two help calls, and only the click on button1 ends it. Without
    // a help system the notice also comes back, but no call is counted.
    const Case cases[] = {
        {"Esc ends it", false, 0, 0, 0, false, {Press(Qt::Key_Escape)}, {"OK"}, 0},
        {"blocked Esc and Enter",
         false,
         0,
         1,
         1,
         false,
         {Press(Qt::Key_Escape), Press(Qt::Key_Return), Click("button1")},
         {"OK"},
         0},
        {"Help shows help and the warning again",
         true,
         55,
         0,
         0,
         true,
         {Click("button2"), Press(Qt::Key_Return)},
         {"OK", "Hilfe"},
         1},
        {"F1 is Help",
         true,
         55,
         0,
         0,
         true,
         {Press(Qt::Key_F1), Press(Qt::Key_F1), Click("button1")},
         {"OK", "Hilfe"},
         2},
        {"without a help system Help only shows the warning again",
         true,
         55,
         0,
         0,
         false,
         {Click("button2"), Click("button2"), Click("button1")},
         {"OK", "Hilfe"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FakeHelp> help;
        if (c.helpSystem)
            help.emplace();
        Buttons shown;
        DialogDriver driver;
        Drive(driver, c.steps, shown);
        if (c.warning)
            MessageDialog_class::Warning(700, "", c.helpId, "thema", c.escBlocked, c.enterBlocked);
        else
            MessageDialog_class::Information(700, "", c.helpId, "thema", c.escBlocked, c.enterBlocked);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(help ? help->topics.size() : 0u, c.helpShown);
    }
}

TEST_F(RealDialogTest, OneButtonIsCentredAndTwoStandAroundTheMiddle)
{
    // Position within the dialog, however deeply the button is nested in other widgets. The button
    // must exist, since the result of findChild is used directly.
    auto left = [](QWidget* dialog, const char* name) {
        return dialog->findChild<QWidget*>(QString::fromLatin1(name))->mapTo(dialog, QPoint(0, 0)).x();
    };
    auto width = [](QWidget* dialog, const char* name) {
        return dialog->findChild<QWidget*>(QString::fromLatin1(name))->width();
    };

    // Filled while the dialog is up and compared after the call.
    int w = 0, x1 = 0, w1 = 0, x2 = 0, w2 = 0;
    {
        DialogDriver driver;
        driver.Then([&](QWidget* dialog) {
            w = dialog->width();
            x1 = left(dialog, "button1");
            w1 = width(dialog, "button1");
            testui::SendKey(dialog, Qt::Key_Return);
        });
        MessageDialog_class::Information(700, "", 0, "", 0, 0);
        ASSERT_TRUE(driver.Done());
        // Both halves are rounded down separately, so the expected value has to be computed in the
        // same way: a width of 401 and a button of 81 give 200 - 40 = 160.
        EXPECT_EQ(x1, w / 2 - w1 / 2);
    }
    {
        DialogDriver driver;
        driver.Then([&](QWidget* dialog) {
            w = dialog->width();
            x1 = left(dialog, "button1");
            w1 = width(dialog, "button1");
            x2 = left(dialog, "button2");
            w2 = width(dialog, "button2");
            testui::SendKey(dialog, Qt::Key_Return);
        });
        MessageDialog_class::Question(700, "", 0, 0, 0, "");
        ASSERT_TRUE(driver.Done());
        // The free width is split into three equal gaps: left, between and right. With a width of
        // 400 and two buttons of 80 the gap is 240 / 3 = 80, so the first button ends at 160 and
        // the second starts at 240.
        const int gap = (w - (w1 + w2)) / 3;
        EXPECT_EQ(x1 + w1, w / 2 - gap / 2);
        EXPECT_EQ(x2, w / 2 + gap / 2);
    }
}

TEST_F(RealDialogTest, TimedInformationEndsItselfOrOnAnyKey)
{
    {
        SCOPED_TRACE("no buttons, 1 s");
        // Starts with a filler entry, so that an empty list afterwards proves that the step ran
        // and found no buttons.
        Buttons shown{"<none checked>"};
        DialogDriver driver;
        driver.Then([&](QWidget* dialog) { shown = VisibleButtons(dialog); });
        const auto start = SteadyClock::now();
        MessageKleinerDialog_class::InformationTimed(700, "", 1, 0, 0, "");
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(shown.empty());
        // The limit lies 100 ms below the set second to leave room for timer inaccuracy; the upper
        // limit is wide for slow machines.
        EXPECT_GE(MsSince(start), 900);
        EXPECT_LT(MsSince(start), 3000);
    }
    {
        SCOPED_TRACE("no buttons, any key ends it");
        DialogDriver driver;
        driver.Then(Press(Qt::Key_A));
        const auto start = SteadyClock::now();
        // With 30 seconds set, an end within 3 seconds can only come from the key.
        MessageKleinerDialog_class::InformationTimed(700, "", 30, 0, 0, "");
        EXPECT_TRUE(driver.Done());
        EXPECT_LT(MsSince(start), 3000);
    }
    {
        SCOPED_TRACE("a count above 1 shows one button");
        Buttons shown;
        DialogDriver driver;
        driver.Then([&](QWidget* dialog) {
            shown = VisibleButtons(dialog);
            testui::SendKey(dialog, Qt::Key_Return);
        });
        MessageKleinerDialog_class::InformationTimed(700, "", 30, 5, 0, "");
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, (Buttons{"OK"}));
    }
    {
        SCOPED_TRACE("after help the time starts again");
        FakeHelp help;
        Buttons shown;
        SteadyClock::time_point again;
        DialogDriver driver;
        // Help is clicked only after 400 ms, so that a good part of the first second is already
        // used up when the notice comes back.
        driver.Then(
            [&](QWidget* dialog) {
                shown = VisibleButtons(dialog);
                testui::SendClick(dialog, "button2");
            },
            400);
        // This step only notes the time and leaves the dialog alone; the countdown has to end it.
        driver.Then([&](QWidget*) { again = SteadyClock::now(); });
        MessageKleinerDialog_class::InformationTimed(700, "", 1, 0, 9, "t");
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(shown, (Buttons{"OK", "Hilfe"}));
        EXPECT_EQ(help.topics.size(), 1u);
        // If the countdown had merely gone on, about 600 ms would be left; 850 is above that and a
        // little below the full second.
        EXPECT_GE(MsSince(again), 850);  // the full second, not what was left of the first run
    }
}

TEST_F(RealDialogTest, AutoCloseEndsWithItsResult)
{
    MessageKleinerDialog_class dialog(nullptr, 1);
    // Zero seconds sets no timer and no result; the next call is the one that counts.
    dialog.SetAutoClose(0, 7, 1);  // nothing
    dialog.SetAutoClose(1, 7, 1);
    // Has no steps, so nothing but the timer can end the dialog.
    DialogDriver driver;
    const auto start = SteadyClock::now();
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_GE(MsSince(start), 900);
    EXPECT_TRUE(driver.Done());
}

// Three windows in turn take the steps: the report button on the notice opens a question on top,
// that question is answered, and the notice, still up, is ended with Return. Both dialog classes
// go through this.
TEST_F(RealDialogTest, ReportButtonWritesTheShownTextAfterYes)
{
    struct Case {
        const char* name;
        bool big;
        const char* answer;  // button of the report question
        bool written;
    };
    for (const Case& c :
         {Case{"small build, yes", false, "button1", true}, Case{"big build, yes", true, "button1", true},
          Case{"no writes nothing", false, "button2", false}}) {
        SCOPED_TRACE(c.name);
        std::string question;
        DialogDriver driver;
        driver.Then(Click("reportButton"));
        driver.Then([&](QWidget* dialog) {
            // Read before the click, because the click ends the question.
            question = LabelText(dialog, "messageText");
            testui::SendClick(dialog, c.answer);
        });
        driver.Then(Press(Qt::Key_Return));
        if (c.big)
            MessageDialog_class::Information(700, "extra", 0, "", 0, 0);
        else
            MessageKleinerDialog_class::Information(700, "extra", 0, "", 0, 0);
        EXPECT_TRUE(driver.Done());
        // Built like any message text: no extra text follows, but the blank after the language
        // text stays.
        EXPECT_EQ(question, "Bericht schreiben? ");
        const auto opened = platform::TakeOpenedDocuments();
        // An assertion that stops the test, because opened[0] is read below.
        ASSERT_EQ(opened.size(), c.written ? 1u : 0u);
        if (c.written) {
            std::ifstream file(opened[0].path);
            std::stringstream content;
            content << file.rdbuf();
            // The report has to hold the text as it was shown, with the language text and the
            // extra text joined.
            EXPECT_NE(content.str().find("Datei fehlt. extra"), std::string::npos) << content.str();
        }
    }
}

TEST_F(RealDialogTest, ReportButtonRestartsTheCountdown)
{
    {
        SCOPED_TRACE("the time counts again after the question");
        MessageKleinerDialog_class dialog(nullptr, 1);
        dialog.MessageText = "x";
        dialog.SetAutoClose(2, 2, 1);
        DialogDriver driver;
        driver.Then(Click("reportButton"));
        // The question stays open for 800 ms of the 2 seconds. After the answer the full 2 seconds
        // run again, about 2800 ms in all, so at least 2600 is required; without a restart the
        // dialog would end at about 2000.
        driver.Then(Click("button2"), 800);
        const auto start = SteadyClock::now();
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(driver.Done());
        EXPECT_GE(MsSince(start), 2600);
    }
    {
        SCOPED_TRACE("run out while the question is open: ends as soon as it is answered");
        MessageKleinerDialog_class dialog(nullptr, 1);
        dialog.MessageText = "x";
        dialog.SetAutoClose(1, 2, 1);
        DialogDriver driver;
        driver.Then(Click("reportButton"));
        // Here the single second runs out while the question is still open. The dialog must not
        // vanish beneath it, so it ends after the answer at about 1500 ms. A fresh countdown would
        // take it to about 2500, beyond the upper limit of 2300.
        driver.Then(Click("button2"), 1500);
        const auto start = SteadyClock::now();
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_TRUE(driver.Done());
        EXPECT_GE(MsSince(start), 1400);
        EXPECT_LT(MsSince(start), 2300);
    }
}

// Uses the report question as an inner dialog on top of a warning. The flag is read in the
// warning, in the question and again in the warning.
TEST_F(RealDialogTest, ModalFlagCountsNestedDialogsAndTheCaptureIsHandedOver)
{
    FakeCapture capture;
    std::vector<int> flags;
    int capturedDuringRun = -1;
    DialogDriver driver;
    driver.Then([&](QWidget* dialog) {
        flags.push_back(ModalMessageFlag());
        capturedDuringRun = capture.active;
        testui::SendClick(dialog, "reportButton");
    });
    driver.Then([&](QWidget* dialog) {
        flags.push_back(ModalMessageFlag());
        testui::SendClick(dialog, "button2");
    });
    driver.Then([&](QWidget* dialog) {
        flags.push_back(ModalMessageFlag());  // the outer one still runs after the inner one closed
        testui::SendKey(dialog, Qt::Key_Return);
    });
    MessageKleinerDialog_class::Warning(700, "", 0, "", 0, 0);
    EXPECT_TRUE(driver.Done());
    // The flag says only whether a dialog runs, so it stays 1 with two of them open and does not
    // become 2.
    EXPECT_EQ(flags, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(ModalMessageFlag(), 0);
    EXPECT_EQ(capturedDuringRun, 0);
    EXPECT_EQ(capture.active, 1);
    // One release and one capture for two dialogs: the inner one finds the capture already
    // released and must not take it back while the outer one still runs.
    EXPECT_EQ(capture.releases, 1);
    EXPECT_EQ(capture.captures, 1);
}

TEST_F(RealDialogTest, AMessageFromAWorkerThreadShowsOnTheGuiThread)
{
    // Written by the worker and read here while it runs, hence atomic. The plain variables are
    // touched only by the driver step.
    std::atomic<bool> finished{false};
    std::atomic<int> answer{-1};
    bool onGuiThread = false;
    std::string text;
    DialogDriver driver;
    driver.Then([&](QWidget* dialog) {
        onGuiThread = QThread::currentThread() == qApp->thread() && dialog->thread() == qApp->thread();
        text = LabelText(dialog, "messageText");
        testui::SendKey(dialog, Qt::Key_Return);
    });
    std::thread worker([&] {
        // Called from outside the GUI thread, the question cannot wait for an answer. It returns
        // 2, as if closed, and the window follows on the GUI thread.
        answer = MessageDialog_class::Question(700, "vom Worker", 0, 0, 0, "");
        finished = true;
    });
    // The worker does not wait for the GUI thread, which runs no events meanwhile.
    const auto start = SteadyClock::now();
    // Only sleeps and handles no events. A worker that depended on the GUI thread would therefore
    // hang until the 5 seconds are over.
    while (!finished && MsSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Noted before WaitFor, which runs events and could let a waiting worker finish after all,
    // hiding the hang.
    const bool returnedAtOnce = finished;
    DialogDriver::WaitFor([&] { return finished.load(); });  // unblocks a worker that waits after all
    // Must happen before the thread object is destroyed, because destroying a thread that was not
    // joined ends the program.
    worker.join();
    EXPECT_TRUE(returnedAtOnce);
    EXPECT_EQ(answer, 2);
    // Only now do events run and the window appears. Waiting until it is gone also keeps the local
    // variables alive for as long as the driver step refers to them.
    EXPECT_TRUE(
        DialogDriver::WaitFor([&] { return driver.Left() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(text, "Datei fehlt. vom Worker");
}

TEST_F(RealDialogTest, WithoutAScriptTheDialogShowsItsTextAndClosingAnswers2)
{
    std::string question, choice, caption;
    DialogDriver driver;
    driver.Then([&](QWidget* dialog) {
        question = LabelText(dialog, "messageText");
        caption = dialog->windowTitle().toStdString();
        dialog->close();
    });
    driver.Then([&](QWidget* dialog) {
        choice = LabelText(dialog, "messageText");
        testui::SendKey(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageDialog_class::Question(700, "extra", 0, 0, 0, ""), 2);
    EXPECT_EQ(MessageDialog_class::Choice(2, 0, "pick", "", "", "", 0, 0, 0), 2);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(question, "Datei fehlt. extra");
    // The same umlaut as in the scripted caption test, here as two bytes, because the window title
    // is read back as UTF-8.
    EXPECT_EQ(caption, "BEST\xC3\x84TIGUNG  - Velmorin");
    EXPECT_EQ(choice, "pick");
}

TEST_F(RealDialogTest, TheHelpWaitKeepsTheProgramRunning)
{
    // Longer than the fixture's 100 ms, so that a timer can fire clearly inside the wait. TearDown
    // sets the value back.
    MessageDialogBase::HelpWaitMs = 3000;
    FakeHelp help;
    bool tickedDuringWait = false;
    SteadyClock::time_point clicked, again;
    DialogDriver driver;
    driver.Then([&](QWidget* dialog) {
        // Fires 1 second into the 3 second wait. That it fires shows that events are handled, and
        // that no modal widget is active shows that the dialog is out of the way while help is
        // read.
        QTimer::singleShot(1000, [&] { tickedDuringWait = QApplication::activeModalWidget() == nullptr; });
        clicked = SteadyClock::now();
        testui::SendClick(dialog, "button2");
    });
    driver.Then([&](QWidget* dialog) {
        again = SteadyClock::now();
        testui::SendKey(dialog, Qt::Key_Return);
    });
    MessageDialog_class::Information(700, "", 5, "t", 0, 0);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(tickedDuringWait);
    // Time from the click on Hilfe to the return of the notice: the wait of 3000 ms less 100 ms of
    // tolerance.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(again - clicked).count(), 2900);
}

TEST_F(RealDialogTest, AParentWindowThatGoesFirstLeavesTheDialogWithoutAWindow)
{
    auto parent = std::make_unique<QWidget>();
    MessageKleinerDialog_class dialog(parent.get(), 1);
    dialog.MessageText = "x";
    dialog.Show();
    ASSERT_NE(dialog.Window(), nullptr);
    // Deleting the parent also deletes its child window, although the dialog object lives on.
    parent.reset();
    // The dialog has to notice the deletion; a kept pointer would make Hide() and the destructor
    // reach into freed memory.
    EXPECT_EQ(dialog.Window(), nullptr);
    dialog.Hide();  // nothing left to hide; and the destructor deletes nothing twice
    // Close reports 1 even though there is no window left to close.
    EXPECT_EQ(dialog.Close(), 1);
}

namespace {
// The message dialogs on the screen whose text holds `teil`.
std::vector<QWidget*> Stehende(const std::string& teil)
{
    std::vector<QWidget*> fenster;
    // The search is for a part of the text, so "Folder B cannot be written" would also find the
    // longer text ending in "either". Hidden windows are skipped, and the break lists a window
    // once even if several of its labels match.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->text().toStdString().find(teil) != std::string::npos) {
                fenster.push_back(w);
                break;
            }
    }
    return fenster;
}
}  // namespace

// A standing question holds nobody up: the call returns with the window up and no modal run.
// Asked again while it stands it stays one window, counts the times in its title and answers
// once, with the latest handler; closed, it answers 2. CloseStanding takes the rest down
// unanswered.
TEST_F(RealDialogTest, AStandingQuestionHoldsNobodyUpCountsItsTimesAndAnswersOnce)
{
    const struct {
        const char* name;
        std::function<void(QWidget*)> antworten;
        int antwort;
    } cases[] = {
        {"yes", [](QWidget* w) { testui::SendClick(w, "button1"); }, kDialogYes},
        {"no", [](QWidget* w) { testui::SendClick(w, "button2"); }, kDialogNo},
        {"closed", [](QWidget* w) { w->close(); }, kDialogCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A list for each handler, so that it shows which of the two was called and how often.
        std::vector<int> erste;
        std::vector<int> zweite;
        MessageDialog_class::QuestionStanding("report", 0, "First time?", [&](int a) { erste.push_back(a); });
        EXPECT_EQ(ModalMessageFlag(), 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(Stehende("First time?").size(), 1u);
        // Copied now, because asking again changes the title of the standing window.
        const std::string titel = Stehende("First time?")[0]->windowTitle().toStdString();

        MessageDialog_class::QuestionStanding("report", 0, "Second time?",
                                              [&](int a) { zweite.push_back(a); });
        EXPECT_EQ(MessageDialog_class::StandingQuestionCount("report"), 2);
        EXPECT_TRUE(Stehende("First time?").empty());
        const std::vector<QWidget*> fenster = Stehende("Second time?");
        ASSERT_EQ(fenster.size(), 1u);
        // The count is appended to the original title, so the second time gives " (2)".
        EXPECT_EQ(fenster[0]->windowTitle().toStdString(), titel + " (2)");

        c.antworten(fenster[0]);
        // Lets whatever the closing left in the event queue run before the state is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(erste.empty());
        // Exactly one entry: the later handler replaced the earlier one and was called once.
        EXPECT_EQ(zweite, std::vector<int>{c.antwort});
        EXPECT_EQ(MessageDialog_class::StandingQuestionCount("report"), 0);
        EXPECT_TRUE(Stehende("Second time?").empty());
    }

    int antworten = 0;
    // Different keys make different questions, so these two stand side by side instead of being
    // counted together.
    MessageDialog_class::QuestionStanding("a", 0, "Kind a?", [&](int) { ++antworten; });
    MessageKleinerDialog_class::QuestionStanding("b", 0, "Kind b?", [&](int) { ++antworten; });
    EXPECT_EQ(Stehende("Kind a?").size() + Stehende("Kind b?").size(), 2u);
    // Closing them here matters beyond the check: the handlers refer to a local variable and must
    // not be called after the test.
    MessageDialog_class::CloseStanding();
    MessageKleinerDialog_class::CloseStanding();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Stehende("Kind a?").empty());
    EXPECT_TRUE(Stehende("Kind b?").empty());
    EXPECT_EQ(antworten, 0);
}

// Notices that stand at once can each be read: each stands apart from the others, whichever build
// or module showed it. One whose trouble is over is taken down, on its own or among the further
// notices, but not when a later text of its kind stands in its place.
TEST_F(RealDialogTest, StandingNoticesStandApartAndAreTakenBackWhenTheirTroubleIsOver)
{
    MessageDialog_class::WarningStanding(0, "Folder A cannot be written");
    MessageDialog_class::WarningStanding(0, "Folder B cannot be written");
    MessageKleinerDialog_class::WarningStanding(0, "Folder C cannot be written");
    MessageDialog_class::QuestionStanding("d", 0, "Delete D?", [](int) {});
    std::vector<QPoint> orte;
    for (const char* text : {"Folder A", "Folder B", "Folder C", "Delete D?"}) {
        const std::vector<QWidget*> fenster = Stehende(text);
        ASSERT_EQ(fenster.size(), 1u) << text;
        // Compares with every window found so far, not just the one before, so that a position
        // used again later is noticed too.
        for (const QPoint& ort : orte)
            EXPECT_NE(fenster[0]->pos(), ort) << text << " stands on another notice";
        orte.push_back(fenster[0]->pos());
    }

    MessageDialog_class::TakeBackStanding(0, "Folder A cannot be written");
    MessageDialog_class::WarningStanding(0, "Folder B cannot be written either");
    // Takes back the older text by its own words. The notice with the later text has to stay,
    // because its trouble still lasts.
    MessageDialog_class::TakeBackStanding(0, "Folder B cannot be written");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Stehende("Folder A").empty());
    EXPECT_EQ(Stehende("Folder B cannot be written either").size(), 1u);
    EXPECT_FALSE(MessageDialog_class::NoticeStands(0, "Folder A cannot be written"));

    // Adds nine more notices on top of those standing, so that taking one back is also tried in a
    // crowd.
    for (int i = 0; i < 9; ++i)
        MessageDialog_class::WarningStanding(0, "Kind " + std::to_string(i) + " failed");
    ASSERT_TRUE(MessageDialog_class::NoticeStands(0, "Kind 8 failed"));
    MessageDialog_class::TakeBackStanding(0, "Kind 8 failed");
    EXPECT_FALSE(MessageDialog_class::NoticeStands(0, "Kind 8 failed"));
    // Its neighbour has to stay, which shows that one notice is taken out and not the whole group.
    EXPECT_TRUE(MessageDialog_class::NoticeStands(0, "Kind 7 failed"));
    MessageDialog_class::CloseStanding();
    MessageKleinerDialog_class::CloseStanding();
    QCoreApplication::processEvents();
}

// A notice of a cause (core/NoticeCause.h) is told once however often its trouble is met, goes
// when its cause goes (also when that is seen on another thread), and is told anew after the user
// closed it; news of its own met within the cause stays when the cause goes.
TEST_F(RealDialogTest, ANoticeOfACauseIsToldOnceAndGoesWithIt)
{
    // The trouble is met three times, with the scope entered anew each time, as repeated attempts
    // would do.
    for (int mal = 0; mal < 3; ++mal) {
        NoticeCause_class::Scope scope("share away: /clinic");
        MessageDialog_class::WarningStanding(0, "The share /clinic does not answer");
        // Covers the outer cause for the rest of the round, so the second warning does not belong
        // to the share. Both scopes end with the round, the inner one first.
        const NoticeCause_class::Scope eigene("");
        MessageDialog_class::WarningStanding(0, "A file was set aside");
    }
    NoticeCause_class::Tell("claim: /clinic", 0, "The claim of /clinic was taken over");
    NoticeCause_class::Tell("claim: /clinic", 0, "The claim of /clinic was taken over");
    QCoreApplication::processEvents();
    ASSERT_EQ(Stehende("does not answer").size(), 1u);
    // Three rounds under one cause count as one telling, not as three.
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("The share /clinic"), 1);
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("The claim of /clinic"), 1);

    // The thread has ended before the events run below, so the notice must be gone after that one
    // pass on the GUI thread.
    std::thread([] { NoticeCause_class::Gone("share away: /clinic"); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Stehende("does not answer").empty());
    // Stands although the share's cause is gone, and as a single window although it was given
    // three times.
    EXPECT_EQ(Stehende("set aside").size(), 1u);

    // Closed by the user while its trouble lasts: met again, it is told anew.
    ASSERT_EQ(Stehende("taken over").size(), 1u);
    Stehende("taken over")[0]->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Stehende("taken over").empty());
    // The same cause and words as before. While the notice stood the second telling was swallowed;
    // after the user closed it, it has to appear again.
    NoticeCause_class::Tell("claim: /clinic", 0, "The claim of /clinic was taken over");
    QCoreApplication::processEvents();
    EXPECT_EQ(Stehende("taken over").size(), 1u);
    NoticeCause_class::Gone("claim: /clinic");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Stehende("taken over").empty());
    // Gone also forgets that the cause was told, not only the window.
    EXPECT_FALSE(NoticeCause_class::Told("claim: /clinic"));
    MessageDialog_class::CloseStanding();
    QCoreApplication::processEvents();
}

// A notice that comes while the user types into a dialog (a file name in Save As) stands beside
// it: the keys go on into the dialog, none into the notice.
TEST_F(RealDialogTest, AStandingNoticeLeavesTheKeyboardWithTheDialogTheUserTypesInto)
{
    QDialog dialog;
    auto* name = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    name->setFocus();
    // Keys are sent to the widget with the focus, and there is one only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Sent to whatever has the focus rather than to the line edit directly; otherwise a notice
    // that took the focus would go unnoticed.
    QTest::keyClicks(QApplication::focusWidget(), "clin");
    MessageDialog_class::WarningStanding(0, "Received exams wait");
    MessageDialog_class::InformationStanding(0, "The database was read again");
    ASSERT_EQ(Stehende("Received exams wait").size(), 1u);
    // Gives the window system time to activate the new windows, if it were going to.
    QTest::qWait(100);
    QTest::keyClicks(QApplication::focusWidget(), "ic");
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    // "clin" from before the notices and "ic" from after them; keys that went to a notice would be
    // missing here.
    EXPECT_EQ(name->text(), "clinic");
    MessageDialog_class::CloseStanding();
    QCoreApplication::processEvents();
}

// In a dialog script a standing question takes a queued answer at once; without one it is held
// open, counted when asked again, until the test answers it.
TEST(DialogScriptStanding, AQueuedAnswerIsTakenAtOnceOtherwiseTheQuestionIsHeld)
{
    std::vector<int> antworten;
    testenv::Dialogs().Answer(kDialogNo);
    MessageDialog_class::QuestionStanding("k", 0, "Now?", [&](int a) { antworten.push_back(a); });
    // Checked without running any events, so the handler must have been called inside the call
    // itself.
    EXPECT_EQ(antworten, std::vector<int>{kDialogNo});
    EXPECT_EQ(testenv::Dialogs().HeldQuestions(), 0u);

    testenv::Dialogs().Allow(DialogRequest::Kind::Question);
    MessageDialog_class::QuestionStanding("k", 0, "Later?", [&](int a) { antworten.push_back(a); });
    // The second handler stores the negative answer, which shows in the shared list which handler
    // was called.
    MessageDialog_class::QuestionStanding("k", 0, "Later again?", [&](int a) { antworten.push_back(-a); });
    EXPECT_EQ(MessageDialog_class::StandingQuestionCount("k"), 2);
    // Asking again under the same key raises the count to 2 but holds only one question.
    EXPECT_EQ(testenv::Dialogs().HeldQuestions(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 2u);
    // Still only the answer to "Now?"; the held question has called no handler yet.
    EXPECT_EQ(antworten.size(), 1u);
    EXPECT_TRUE(testenv::Dialogs().AnswerHeld(kDialogYes));
    EXPECT_EQ(antworten, (std::vector<int>{kDialogNo, -kDialogYes}));
    // The held question is used up by its first answer, so a second one finds nothing and returns
    // false.
    EXPECT_FALSE(testenv::Dialogs().AnswerHeld(kDialogYes));
    EXPECT_EQ(MessageDialog_class::StandingQuestionCount("k"), 0);
}
