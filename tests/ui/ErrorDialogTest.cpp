/*
 * Runs the real serious-error dialog and checks its texts, its results and what its report, help
 * and exit buttons set off. Each test queues steps on a driver before the dialog comes up, because
 * DoModal returns only once a step has ended the dialog. The steps copy what they see into locals
 * of the test, which are compared afterwards. The last test reports from a worker thread instead,
 * and the test body itself processes the events that let the dialog appear.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Velmorin.h"
#include "platform/Beep.h"
#include "platform/OpenDocument.h"
#include "tests/support/TestEnv.h"
#include "tests/ui/DialogDriver.h"
#include "ui/DialogHelp.h"
#include "ui/ErrorDialog.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace {
using testui::DialogDriver;

// A missing label gives a marker text, so the comparison fails with a readable value instead of a
// null pointer being used.
std::string LabelText(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text().toStdString() : "<no label>";
}

// The lines of a file, without line ends.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        // Lines ending in CR LF and in LF alone compare equal this way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The real serious-error dialog, with the script uninstalled for the test.
class RealErrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{60100, "Schwerer Fehler - %1"},
                          {501, "OK"},
                          {506, "Ja"},
                          {507, "Nein"},
                          {32773, "Bericht schreiben?"}});
        // With no script installed, the dialogs come up as real windows that the driver can act
        // on.
        DialogScript::Install(nullptr);
        // Empties the list of opened documents, so that a test counts only its own.
        platform::TakeOpenedDocuments();
        previousBeep_ = platform::SetBeepHook([](unsigned) {});
    }
    // Puts back the hook and the script that SetUp replaced, as later tests rely on scripted
    // answers.
    void TearDown() override
    {
        platform::SetBeepHook(previousBeep_);
        DialogScript::Install(&testenv::Dialogs());
    }

    // LastErrorText is left out on purpose: the dialog fills it from the system error.
    static void Fill(ErrorDialog_class& dialog)
    {
        dialog.File = "EinFen";
        dialog.Line = "322";
        dialog.Message = "AusgabeObjekteListeTerminieren";
        dialog.Code = "-1";
        dialog.Version = "3.7.0.1";
    }

    platform::BeepHook previousBeep_;
};
}  // namespace

TEST_F(RealErrorDialogTest, ShowsTheFailureAndOkEmptiesTheTexts)
{
    std::vector<std::string> shown;
    QVariant contextHelp;
    DialogDriver driver;
    // The step runs inside DoModal, while the locals it captures by reference still exist.
    driver.Then([&](QWidget* dialog) {
        for (const char* name : {"fileText", "lineText", "messageText", "codeText", "lastErrorText"})
            shown.push_back(LabelText(dialog, name));
        shown.push_back(dialog->windowTitle().toStdString());
        contextHelp = dialog->property(DialogHelp_class::kContextHelpProperty);
        testui::SendKey(dialog, Qt::Key_Return);  // OK is the default button
    });
    ErrorDialog_class dialog;
    Fill(dialog);
    // Set directly before DoModal, since other library calls in between could change errno.
    errno = ENOENT;
    EXPECT_EQ(dialog.DoModal(), ErrorDialog_class::kOk);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(shown, (std::vector<std::string>{"EinFen", "322", "AusgabeObjekteListeTerminieren", "-1",
                                               std::to_string(ENOENT), "Schwerer Fehler - 3.7.0.1"}));
    EXPECT_EQ(contextHelp.toInt(), 131172);
    // OK clears these five texts in the caller's object; they are read here after the dialog has
    // closed.
    for (const String_class* text :
         {&dialog.File, &dialog.Line, &dialog.Message, &dialog.Code, &dialog.LastErrorText})
        EXPECT_EQ(*text, "");
}

TEST_F(RealErrorDialogTest, TheVersionTakesTheFirstPlaceholderOfTheTitle)
{
    struct Case {
        const char* title;
        const char* shown;
    };
    for (const Case& c : {Case{"Fehler %1", "Fehler 3.7.0.1"}, Case{"Ohne Platzhalter", "Ohne Platzhalter"},
                          Case{"%1 und %1", "3.7.0.1 und %1"}}) {
        SCOPED_TRACE(c.title);
        SetLanguageTexts({{60100, c.title}});
        std::string title;
        DialogDriver driver;
        driver.Then([&](QWidget* dialog) {
            title = dialog->windowTitle().toStdString();
            testui::SendKey(dialog, Qt::Key_Escape);
        });
        ErrorDialog_class dialog;
        Fill(dialog);
        EXPECT_EQ(dialog.DoModal(), ErrorDialog_class::kEsc);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(title, c.shown);
    }
}

TEST_F(RealErrorDialogTest, ReportSavesNineLinesAfterYes)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        int flagInQuestion = -1;
        DialogDriver driver;
        // The click opens a question over the dialog and does not return until that is answered.
        // The driver sees the question as a new modal dialog and runs the second step on it; the
        // third step then meets the error dialog again.
        driver.Then(testui::Click("reportButton"));
        driver.Then([&](QWidget* dialog) {
            // The flag is read while the question is up, where it must be 1; after DoModal it must
            // be back at 0.
            flagInQuestion = ModalMessageFlag();
            testui::SendClick(dialog, yes ? "button1" : "button2");
        });
        driver.Then(testui::Press(Qt::Key_Escape));  // the dialog stays open after the report
        ErrorDialog_class dialog;
        Fill(dialog);
        EXPECT_EQ(dialog.DoModal(), ErrorDialog_class::kEsc);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(flagInQuestion, 1);
        EXPECT_EQ(ModalMessageFlag(), 0);
        // Taking the list also empties it, so the "no" round starts from nothing and must find no
        // document.
        const auto opened = platform::TakeOpenedDocuments();
        ASSERT_EQ(opened.size(), yes ? 1u : 0u);
        if (!yes)
            continue;
        const std::vector<std::string> expected{"SERIOUS ERROR",
                                                "",
                                                "FILE:   EinFen",
                                                "",
                                                "LINE:   322",
                                                "",
                                                "MESSAGE:   AusgabeObjekteListeTerminieren",
                                                "",
                                                "CODE:   -1"};
        const std::vector<std::string> lines = Lines(opened[0].path);
        // The nine lines must follow each other without a gap, but other lines may stand before or
        // after them in the file.
        auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
        EXPECT_NE(at, lines.end()) << "the nine report lines are not in " << opened[0].path;
    }
}

TEST_F(RealErrorDialogTest, HelpAsksForTheDialogsTopicAndExitEndsTheProcess)
{
    // Records the help calls in place of showing help, so the test can compare window, kind and
    // context.
    struct Help : DialogHelp_class {
        void HilfeAnzeigen(const String_class&, int, int) override {}
        void HilfeAufrufen(QWidget* window, int kind, int contextId) override
        {
            calls.push_back({window, kind, contextId});
        }
        struct Call {
            QWidget* window;
            int kind;
            int contextId;
        };
        std::vector<Call> calls;
    } help;
    DialogHelp_class* previousHelp = DialogHelp_class::SetInstance(&help);
    int exitStatus = 0;
    // The hook stands in for the end of the process and only notes the status.
    auto previousExit = ErrorDialog_class::SetExitHook([&](int status) { exitStatus = status; });

    QWidget* shownWindow = nullptr;
    DialogDriver driver;
    driver.Then([&](QWidget* dialog) {
        shownWindow = dialog;
        testui::SendClick(dialog, "helpButton");
    });
    driver.Then(testui::Click("exitButton"));  // still open after help
    ErrorDialog_class dialog;
    Fill(dialog);
    EXPECT_EQ(dialog.DoModal(), ErrorDialog_class::kExit);  // only because the test's hook returns

    // Both are restored before the checks: the hook and the help object refer to locals of this
    // test, and a failing ASSERT would leave the function early.
    ErrorDialog_class::SetExitHook(previousExit);
    DialogHelp_class::SetInstance(previousHelp);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(exitStatus, -99);
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].window, shownWindow);
    EXPECT_EQ(help.calls[0].kind, 1);
    EXPECT_EQ(help.calls[0].contextId, 0);
}

TEST_F(RealErrorDialogTest, AReportFromAWorkerThreadShowsOnTheGuiThread)
{
    // The worker writes these two while the test reads them, hence atomics. The other locals are
    // written by the step, which the driver runs on the thread of the test body.
    std::atomic<bool> finished{false};
    std::atomic<int> result{0};
    std::vector<std::string> shown;
    bool onGuiThread = false;
    DialogDriver driver;
    driver.Then([&](QWidget* dialog) {
        onGuiThread = QThread::currentThread() == qApp->thread();
        for (const char* name : {"fileText", "lineText", "codeText", "lastErrorText"})
            shown.push_back(LabelText(dialog, name));
        testui::SendKey(dialog, Qt::Key_Escape);
    });
    std::thread worker([&] {
        // errno belongs to its thread, so this value can reach the dialog only if it is taken in
        // the worker.
        errno = EACCES;
        result = Velmorin_klasse::FehlerMelden(-3, "Empfang", ".\\Source\\Seriell", 77);
        finished = true;
    });
    const auto start = std::chrono::steady_clock::now();
    // Sleeps without processing events, so no dialog can be served on this thread meanwhile. A
    // worker that finishes here has therefore not waited for the dialog to be answered.
    while (!finished && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool returnedAtOnce = finished;
    // If the worker does wait for the dialog, this lets it be shown and answered, so that the join
    // below does not block for ever.
    DialogDriver::WaitFor([&] { return finished.load(); });
    worker.join();
    EXPECT_TRUE(returnedAtOnce);
    EXPECT_EQ(result, -3);
    // A step leaves the queue before it runs, so an empty queue is not enough; the dialog must be
    // gone as well.
    EXPECT_TRUE(
        DialogDriver::WaitFor([&] { return driver.Left() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(onGuiThread);
    // The system error is the worker's, taken when it reported.
    EXPECT_EQ(shown, (std::vector<std::string>{"Seriell", "77", "-3", std::to_string(EACCES)}));
}
