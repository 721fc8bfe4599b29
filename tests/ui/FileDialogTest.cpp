#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <memory>

#include "tests/support/TestEnv.h"
#include "ui/FileDialog.h"

namespace {
// Handler answers, taken in turn (the last one repeats); counts the calls.
struct Answers {
    std::vector<int> answers;
    int calls = 0;
    int Ask(void*)
    {
        const int answer = answers.empty() ? 0 : answers[std::min<std::size_t>(calls, answers.size() - 1)];
        ++calls;
        return answer;
    }
};

// Runs the real dialog for the scope: no scripted answers.
struct RealDialogs {
    RealDialogs() { DialogScript::Install(nullptr); }
    ~RealDialogs() { DialogScript::Install(&testenv::Dialogs()); }
};
}  // namespace

TEST(FileDialogTest, FilterAndFlagsAreClassWideUntilADialogEnds)
{
    FileDialog_class::AddFilter("*.csv", "CSV-File(*.csv)");
    EXPECT_EQ(FileDialog_class::ClassFilter(), "CSV-File(*.csv)|*.csv||");
    FileDialog_class::AddFilter("*.txt", "Textfile(*.txt)");
    EXPECT_EQ(FileDialog_class::ClassFilter(), "CSV-File(*.csv)|*.csv|Textfile(*.txt)|*.txt||");
    FileDialog_class::SetHideReadOnly(1);
    FileDialog_class::SetOverwritePrompt(1);
    EXPECT_EQ(FileDialog_class::ClassFlags(), 6u);
    FileDialog_class::SetHideReadOnly(0);
    EXPECT_EQ(FileDialog_class::ClassFlags(), 2u);
    {
        FileDialog_class dialog(0, "csv", "export.csv");
        EXPECT_EQ(dialog.Flags(), 2u);
        EXPECT_EQ(dialog.nameFilters(),
                  (QStringList{QStringLiteral("CSV-File (*.csv)"), QStringLiteral("Textfile (*.txt)")}));
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }
    EXPECT_EQ(FileDialog_class::ClassFilter(), "");
    EXPECT_EQ(FileDialog_class::ClassFlags(), 0u);
    FileDialog_class next(1, "", "");
    EXPECT_EQ(next.Flags(), 0u);
    EXPECT_EQ(next.nameFilters().size(), 1);  // the toolkit's "all files"
}

TEST(FileDialogTest, ASecondDialogIsReportedAndNeverAsked)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SystemModal);
    auto first = std::make_unique<FileDialog_class>(1, "", "");
    first->show();  // the current file dialog
    FileDialog_class second(1, "", "");
    const auto& shown = testenv::Dialogs().Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Error: Multiple instantiation of file dialogs (1)");
    EXPECT_EQ(shown[1].text, "Error: Multiple instantiation of file dialogs (2)");

    Answers ok{{1}};
    second.SetOkHandler(HandlerLink_class(&ok, &Answers::Ask));
    testenv::Dialogs().Answer(1);
    EXPECT_EQ(second.DoModal(), 1);
    EXPECT_EQ(ok.calls, 0);
    first->hide();
}

TEST(FileDialogTest, ScriptedRunAsksTheHandlersAndTakesTheNextAnswerAfterAVeto)
{
    const std::string folder = testenv::FreshDir("filedialog");
    FileDialog_class::AddFilter("*.csv", "CSV-File(*.csv)");
    FileDialog_class::AddFilter("*.txt", "Textfile(*.txt)");
    FileDialog_class dialog(0, "csv", String_class(folder + "/list.csv"));
    dialog.Title = "Export";
    Answers ok{{1, 0}};
    Answers cancel{{1, 0}};
    EXPECT_FALSE(dialog.SetOkHandler(HandlerLink_class(&ok, &Answers::Ask)).IsSet());
    dialog.SetCancelHandler(HandlerLink_class(&cancel, &Answers::Ask));

    testenv::Dialogs().Answer(2);  // vetoed by the cancel handler
    testenv::Dialogs().Answer(1);  // vetoed by the OK handler
    testenv::Dialogs().Answer(1);
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(ok.calls, 2);
    EXPECT_EQ(cancel.calls, 1);
    EXPECT_EQ(testenv::Dialogs().Shown().back().kind, DialogRequest::Kind::FileDialog);
    EXPECT_EQ(testenv::Dialogs().Shown().back().caption, "Export");
    EXPECT_EQ(dialog.GetPathName(), folder + "/list.csv");
    EXPECT_EQ(dialog.Flags() & FileDialog_class::kEnableHook, FileDialog_class::kEnableHook);

    EXPECT_EQ(FileDialog_class::FilterMuster(0), "*.csv");
    dialog.selectNameFilter(dialog.nameFilters()[1]);
    EXPECT_EQ(FileDialog_class::FilterMuster(0), "*.txt");
    EXPECT_EQ(FileDialog_class::FilterMuster(1), "txt");
}

TEST(FileDialogTest, RealDialogKeepsOpenWhileAHandlerVetoes)
{
    RealDialogs real;
    const std::string folder = testenv::FreshDir("filedialog-real");
    FileDialog_class dialog(0, "", String_class(folder + "/a.txt"));
    dialog.Title = "Save";
    EXPECT_EQ(FileDialog_class::FilterMuster(0), "");  // not current before it shows
    Answers ok{{1, 0}};
    Answers cancel{{1, 2, 1}};
    dialog.SetOkHandler(HandlerLink_class(&ok, &Answers::Ask));
    dialog.SetCancelHandler(HandlerLink_class(&cancel, &Answers::Ask));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save"));

    dialog.reject();  // Cancel, vetoed
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.close());  // closing is kept only by the answer 2
    EXPECT_TRUE(dialog.isVisible());
    dialog.accept();  // OK, vetoed
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(cancel.calls, 2);
    EXPECT_EQ(ok.calls, 1);
    EXPECT_TRUE(dialog.close());  // the answer 1 does not keep the window
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(cancel.calls, 3);

    // A modal run ended by OK.
    QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    QTimer::singleShot(5000, &dialog, [&] { dialog.Beenden(2); });  // bounds the test
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(ok.calls, 2);
}
