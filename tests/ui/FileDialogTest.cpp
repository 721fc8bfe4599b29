#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>
#include <memory>

#include "platform/QtPath.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/FileDialog.h"
#include "ui/MessageDialog.h"
#include "ui/ToolkitLanguage.h"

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
        // The question before a replacement is the dialog's own, through the runner.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }
    EXPECT_EQ(FileDialog_class::ClassFilter(), "");
    EXPECT_EQ(FileDialog_class::ClassFlags(), 0u);
    FileDialog_class next(1, "", "");
    EXPECT_EQ(next.Flags(), 0u);
    EXPECT_EQ(next.nameFilters().size(), 1);  // the toolkit's "all files"
}

// A save dialog that asks before it replaces a file asks through the dialog runner (its answer
// scripted here, as every message dialog's): no, and the dialog stays; yes, and it is accepted.
TEST(FileDialogTest, ReplacingAFileIsAskedThroughTheRunner)
{
    const std::string folder = testenv::FreshDir("file-dialog-replace");
    std::ofstream(folder + "/old.csv") << "x";
    FileDialog_class::SetOverwritePrompt(1);
    FileDialog_class dialog(0, "csv", "");
    dialog.setDirectory(platform::QtPath(folder));
    dialog.selectFile(platform::QtPath(folder + "/old.csv"));
    dialog.show();
    for (const int antwort : {kDialogNo, kDialogYes}) {
        SCOPED_TRACE(antwort);
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().Answer(antwort);
        dialog.setResult(0);
        dialog.accept();
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Question);
        EXPECT_EQ(dialog.result(), antwort == kDialogYes ? QDialog::Accepted : 0);
    }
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

// The program's language reaches the toolkit's own texts: the German open dialog says "Öffnen"
// and "Abbrechen" and no English word, and its detail columns show their values uncut.
TEST(FileDialogTest, TheToolkitsOwnTextsAndColumnsFollowTheProgramsLanguage)
{
    RealDialogs real;
    const std::string folder = testenv::FreshDir("filedialog-de");
    std::ofstream(folder + "/Untersuchungen.phf", std::ios::binary) << std::string(42 * 1024 + 321, 'x');
    struct Zurueck {
        ~Zurueck() { ToolkitSpracheSetzen(9); }
    } zurueck;
    ASSERT_TRUE(ToolkitSpracheSetzen(1031));
    FileDialog_class::AddFilter("*", "Alle Dateien");
    auto deutsch = std::make_unique<FileDialog_class>(1, "", String_class(folder + "/"));
    FileDialog_class& dialog = *deutsch;
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(640, 400);
    dialog.show();
    QTreeView* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    // The folder is read on a thread of the toolkit's.
    QTRY_COMPARE_WITH_TIMEOUT(details->model()->rowCount(details->rootIndex()), 1, 5000);
    QCoreApplication::processEvents();

    auto* knoepfe = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(knoepfe, nullptr);
    EXPECT_EQ(knoepfe->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Öffnen"));
    EXPECT_EQ(knoepfe->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QStringList texte;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texte << label->text();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texte << button->text() << button->toolTip();
    for (int spalte = 0; spalte < details->model()->columnCount(); ++spalte)
        texte << details->model()->headerData(spalte, Qt::Horizontal).toString();
    for (const char* englisch :
         {"Look in", "File name", "File &name", "Files of type", "&Open", "Cancel", "Size", "Date Modified",
          "Back", "Forward", "Parent Directory", "Create New Folder"})
        for (const QString& text : texte)
            EXPECT_FALSE(text.startsWith(QString::fromUtf8(englisch))) << text.toStdString();

    // Size, type and date of the file stand in full in their columns (the item view keeps a
    // margin on each side of an item's text).
    const int rand = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    for (int spalte = 1; spalte <= 3; ++spalte) {
        const QString wert = details->model()->index(0, spalte, details->rootIndex()).data().toString();
        ASSERT_FALSE(wert.isEmpty()) << spalte;
        EXPECT_GE(details->columnWidth(spalte), details->fontMetrics().horizontalAdvance(wert) + rand)
            << spalte << " " << wert.toStdString();
    }
    dialog.reject();
    deutsch.reset();  // one file dialog at a time

    // English again: the toolkit's own words.
    ASSERT_TRUE(ToolkitSpracheSetzen(9));
    FileDialog_class englisch(1, "", String_class(folder + "/"));
    auto* buttons = englisch.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Open"));
}
