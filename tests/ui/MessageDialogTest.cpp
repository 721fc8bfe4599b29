#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Beep.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"

namespace {
using Buttons = std::vector<std::string>;

class MessageDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts({{501, "OK"},
                          {502, "Abbrechen"},
                          {503, "Drei"},
                          {506, "Ja"},
                          {507, "Nein"},
                          {512, "Hilfe"},
                          {531, "Best\xE4tigung"},
                          {532, "Warnung"},
                          {533, "Information"},
                          {700, "Datei fehlt."}});
        previousBeep_ = platform::SetBeepHook([this](unsigned type) { beeps_.push_back(type); });
    }
    void TearDown() override { platform::SetBeepHook(previousBeep_); }

    const std::vector<DialogRequest>& Shown() const { return testenv::Dialogs().Shown(); }
    const DialogRequest& Last() const { return Shown().back(); }

    std::vector<unsigned> beeps_;
    platform::BeepHook previousBeep_;
};
}  // namespace

TEST_F(MessageDialogTest, CaptionIsTheUpperCasedTitleAndTheModuleTitle)
{
    MessageDialog_class::Warning(0, "x", 0, "", 0, 0);
    EXPECT_EQ(Last().caption, "WARNUNG  - Velmorin");
    MessageKleinerDialog_class::Information(0, "x", 0, "", 0, 0);
    EXPECT_EQ(Last().caption, "INFORMATION  - Velmorin");

    ResourceManager_klasse manager;
    ResourceManager_klasse::SetInstance(&manager);
    testenv::Dialogs().Answer(11);
    MessageDialog_class::Question(0, "x", 0, 0, 0, "");
    ResourceManager_klasse::SetInstance(nullptr);
    EXPECT_EQ(Last().caption, "BEST\xC4TIGUNG  - Velmorin  3.7.0.1");
}

TEST_F(MessageDialogTest, MessageTextIsTheLanguageTextABlankAndTheExtraText)
{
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
        EXPECT_EQ(Last().textId, c.id);
    }
}

TEST_F(MessageDialogTest, NoticesShowOkAndHelpButtonsAndBeep)
{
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
    for (const Case& c :
         {Case{0, 0, {}}, Case{5, 0, {"OK"}}, Case{1, 0, {"OK"}}, Case{0, 9, {"OK", "Hilfe"}}}) {
        SCOPED_TRACE(c.buttonCount);
        MessageDialog_class::InformationTimed(700, "", 5, c.buttonCount, c.helpId, "");
        EXPECT_EQ(Last().kind, DialogRequest::Kind::InformationTimed);
        EXPECT_EQ(Last().buttons, c.buttons);
    }
    EXPECT_EQ(beeps_, (std::vector<unsigned>{platform::kBeepAsterisk, platform::kBeepExclamation,
                                             platform::kBeepAsterisk, platform::kBeepAsterisk,
                                             platform::kBeepAsterisk, platform::kBeepAsterisk}));
}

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
        testenv::Dialogs().ClearShown();
        for (const int answer : c.answers)
            testenv::Dialogs().Answer(answer);
        EXPECT_EQ(MessageKleinerDialog_class::Question(700, "", c.defaultNo, c.withCancel, c.helpId, ""),
                  c.result);
        ASSERT_EQ(Shown().size(), c.answers.size());  // shown again after each help
        EXPECT_EQ(Last().kind, DialogRequest::Kind::Question);
        EXPECT_EQ(Last().buttons, c.buttons);
        EXPECT_EQ(Last().helpId, c.buttons == yesHelpNo ? 77 : 0);
    }
}

TEST_F(MessageDialogTest, ChoiceButtonsAndResults)
{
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
    EXPECT_EQ(ModalMessageFlag(), 0);
    int flagDuringRun = -1;
    auto strict = testenv::Dialogs().onUnanswered;
    testenv::Dialogs().onUnanswered = [&](const DialogRequest&) { flagDuringRun = ModalMessageFlag(); };
    MessageDialog_class::Question(700, "", 0, 0, 0, "");  // unanswered: ends as closed
    testenv::Dialogs().onUnanswered = strict;
    EXPECT_EQ(flagDuringRun, 1);
    EXPECT_EQ(ModalMessageFlag(), 0);

    // A dialog on top of another: the outer one still counts after the inner one closed.
    ModalMessageEnter();
    MessageDialog_class::Warning(700, "", 0, "", 0, 0);
    EXPECT_EQ(ModalMessageFlag(), 1);
    ModalMessageLeave();
    EXPECT_EQ(ModalMessageFlag(), 0);
    ModalMessageLeave();  // an extra leave does not go below zero
    ModalMessageEnter();
    EXPECT_EQ(ModalMessageFlag(), 1);
    ModalMessageLeave();
}

TEST_F(MessageDialogTest, WithoutAScriptTheMessageGoesToStderrAndEndsAsClosed)
{
    DialogScript::Install(nullptr);
    ::testing::internal::CaptureStderr();
    const int question = MessageDialog_class::Question(700, "extra", 0, 0, 0, "");
    const int choice = MessageDialog_class::Choice(2, 0, "pick", "", "", "", 0, 0, 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    DialogScript::Install(&testenv::Dialogs());
    EXPECT_EQ(question, 2);
    EXPECT_EQ(choice, 2);
    EXPECT_NE(err.find("Datei fehlt. extra"), std::string::npos);
    EXPECT_NE(err.find("pick"), std::string::npos);
}
