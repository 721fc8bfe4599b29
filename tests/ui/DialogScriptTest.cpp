// The scripted dialogs: an answer is taken only by a dialog that asks. A notice that shows up
// unforeseen (a warning, an information, a standing notice) is recorded and leaves the queued
// answer to the question it was meant for; a question without an answer fails the test, naming
// the dialog. The serious-error dialog takes only an answer queued for it, and any dialog that
// took no answer and was not allowed beforehand fails the test, named.
#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/ErrorDialog.h"
#include "ui/MessageDialog.h"

TEST(DialogScript, NoticesLeaveTheAnswerToTheQuestionThatAsks)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Answer(7);
    MessageDialog_class::Warning(0, "backup not working", 0, "", 0, 0);
    MessageDialog_class::Information(0, "for your information", 0, "", 0, 0);
    MessageDialog_class::WarningStanding(0, "standing");
    EXPECT_EQ(testenv::Dialogs().Pending(), 1u);
    EXPECT_EQ(MessageDialog_class::Question(0, "Take it?", 0, 0, 0, ""), 7);
    EXPECT_EQ(testenv::Dialogs().Pending(), 0u);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 4u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Warning);
    EXPECT_EQ(testenv::Dialogs().Shown()[3].kind, DialogRequest::Kind::Question);
}

TEST(DialogScript, AQuestionWithoutAnAnswerIsReportedByItsText)
{
    DialogScript script;
    std::vector<std::string> gemeldet;
    script.onUnanswered = [&](const DialogRequest& r) { gemeldet.push_back(r.text); };
    DialogRequest frage;
    frage.kind = DialogRequest::Kind::Question;
    frage.text = "Delete?";
    EXPECT_EQ(script.Take(frage, 2, true), 2);
    DialogRequest hinweis;
    hinweis.text = "Done.";
    script.Answer(6);
    EXPECT_EQ(script.Take(hinweis, 1, false), 1);
    EXPECT_EQ(gemeldet, std::vector<std::string>{"Delete?"});
    EXPECT_EQ(script.Pending(), 1u);
    script.ClearAnswers();
    EXPECT_EQ(script.Pending(), 0u);
}

// A script of the test's own, installed while the dialogs run: what the test main would fail.
class OwnScript : public ::testing::Test {
protected:
    OwnScript()
    {
        script.onUnanswered = [&](const DialogRequest& r) {
            unanswered.push_back(DialogScript::Describe(r));
        };
        script.onUnexpected = [&](const DialogRequest& r) {
            unexpected.push_back(DialogScript::Describe(r));
        };
        DialogScript::Install(&script);
    }
    ~OwnScript() override { DialogScript::Install(&testenv::Dialogs()); }

    static int SeriousError(const char* message)
    {
        ErrorDialog_class dialog;
        dialog.File = "Import";
        dialog.Line = "12";
        dialog.Message = message;
        dialog.Code = "-3";
        return dialog.DoModal();
    }

    DialogScript script;
    std::vector<std::string> unanswered;
    std::vector<std::string> unexpected;
};

TEST_F(OwnScript, AnUnforeseenSeriousErrorLeavesTheAnswerToTheQuestionAndIsNamed)
{
    script.Answer(6);
    EXPECT_EQ(SeriousError("DateiLesen"), ErrorDialog_class::kEsc);
    EXPECT_EQ(MessageDialog_class::Question(0, "Take it?", 0, 0, 0, ""), 6);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(unanswered.empty());
    EXPECT_EQ(unexpected, std::vector<std::string>{"SeriousError (Import:12 DateiLesen, code -3)"});
}

TEST_F(OwnScript, OnlyADialogAnsweredOrAllowedIsExpected)
{
    // A serious error answered as such, a notice allowed by its kind, one by its text id: expected.
    script.AnswerSeriousError(ErrorDialog_class::kOk);
    EXPECT_EQ(SeriousError("Erwartet"), ErrorDialog_class::kOk);
    script.Allow(DialogRequest::Kind::Information);
    script.Allow(DialogRequest::Kind::Warning, 4711);
    MessageDialog_class::Information(0, "for your information", 0, "", 0, 0);
    MessageDialog_class::Warning(4711, "", 0, "", 0, 0);
    EXPECT_TRUE(unexpected.empty());
    // A warning of another text, a serious error the answer of a question waits before: named.
    MessageDialog_class::Warning(0, "backup not working", 0, "", 0, 0);
    script.Answer(7);
    EXPECT_EQ(SeriousError("Unerwartet"), ErrorDialog_class::kEsc);
    EXPECT_EQ(unexpected, (std::vector<std::string>{"Warning \"backup not working\"",
                                                    "SeriousError (Import:12 Unerwartet, code -3)"}));
    // A question finds the serious error's answer first: unanswered, and the answer waits for its dialog.
    script.ClearAnswers();
    script.AnswerSeriousError(ErrorDialog_class::kOk);
    EXPECT_EQ(MessageDialog_class::Question(0, "Delete?", 0, 0, 0, ""), kDialogCancel);
    EXPECT_EQ(unanswered, std::vector<std::string>{"Question \"Delete?\""});
    EXPECT_EQ(script.Pending(), 1u);
    EXPECT_EQ(script.Shown().size(), 6u);
}
