// Window > More windows...: with ten windows open the Window menu lists nine and the entry for
// more; the command's list holds every window with the active one selected, and the window
// chosen there (by OK or a double-click) comes to the front.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <memory>

#include "shell/ChildFrame.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/MenuResources.h"
#include "shell/ProgramWindow.h"
#include "shell/WindowListDialog.h"
#include "tests/support/TestEnv.h"
#include "ui/Application.h"
#include "ui/DialogScript.h"
#include "ui/ResourceManager.h"

TEST(WindowList, MoreWindowsListsEveryWindowAndBringsTheChosenOneToTheFront)
{
    Application_class app;
    ResourceManager_klasse sprache;
    ASSERT_EQ(sprache.LoadLanguageLibrary(9, "", 0), 1);
    auto* window = new ProgrammFenster_klasse();
    app.SetMainWindow(window);
    window->resize(800, 600);
    window->show();
    std::vector<ChildFrame_class*> children;
    for (int i = 1; i <= 10; ++i) {
        auto* child = new ChildFrame_class();
        child->Erzeugen();
        child->show();
        QCoreApplication::processEvents();
        child->setWindowTitle(QStringLiteral("Window %1").arg(i));
        children.push_back(child);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    window->Client()->setActiveSubWindow(children[9]);

    // The menu: nine windows, then the entry for more (the active tenth is not among the nine).
    std::unique_ptr<QMenu> bar(MenueErstellen(kMainMenuId));
    QMenu* fenster = nullptr;
    for (QAction* action : bar->actions())
        if (action->menu() && !action->menu()->actions().isEmpty() &&
            Menu_class::ActionId(action->menu()->actions()[0]) == cmd::kWindowCascade)
            fenster = action->menu();
    ASSERT_NE(fenster, nullptr);
    FensterListeFuellen(fenster);
    ASSERT_EQ(Menu_class::ActionId(fenster->actions().back()), cmd::kWindowListMore);

    // The command's list: all ten, the active one marked; the one answered comes to the front.
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().AnswerText(QDialog::Accepted, "Window 4");
    EXPECT_EQ(window->Befehl(cmd::kWindowListMore), 1);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    std::string liste;
    for (int i = 1; i <= 10; ++i)
        liste += (i > 1 ? "\n" : "") + std::string(i == 10 ? "> " : "") + "Window " + std::to_string(i);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].text, liste);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].caption, "Select window");
    EXPECT_EQ(window->Client()->activeSubWindow(), children[3]);

    // Cancelled: the window in front stays.
    testenv::Dialogs().Answer(QDialog::Rejected);
    window->Befehl(cmd::kWindowListMore);
    EXPECT_EQ(window->Client()->activeSubWindow(), children[3]);

    // The dialog itself: the active window selected; a double-click chooses.
    {
        FensterListeDialog_class dialog(window->OffeneFenster(), window->Client()->activeSubWindow(), window);
        EXPECT_EQ(dialog.Liste()->count(), 10);
        EXPECT_EQ(dialog.Liste()->currentRow(), 3);
        DialogScript* script = DialogScript::Installed();
        DialogScript::Install(nullptr);
        QTimer::singleShot(0, [&dialog] {
            dialog.Liste()->setCurrentRow(6);
            emit dialog.Liste()->itemDoubleClicked(dialog.Liste()->item(6));
        });
        QMdiSubWindow* gewaehlt = dialog.Auswaehlen();
        DialogScript::Install(script);
        EXPECT_EQ(gewaehlt, children[6]);
    }
    app.SetMainWindow(nullptr);
    delete window;
    sprache.FreeLanguageLibrary(1);
}
