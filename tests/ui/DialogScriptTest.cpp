// The scripted dialogs: an answer is taken only by a dialog that asks. A notice that shows up
// unforeseen (a warning, an information, a standing notice) is recorded and leaves the queued
// answer to the question it was meant for; a question without an answer fails the test, naming
// the dialog.
#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"

TEST(DialogScript, NoticesLeaveTheAnswerToTheQuestionThatAsks)
{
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
