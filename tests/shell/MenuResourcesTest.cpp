// The menus of the main window and of the child windows: every command of the menu object's
// table stands in the child menu, every item has its text in both languages, and the Window
// menu lists the open children and activates the chosen one.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <memory>
#include <set>

#include "shell/ChildFrame.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/MenuResources.h"
#include "shell/ProgramWindow.h"
#include "ui/Application.h"
#include "ui/ResourceManager.h"

namespace {

// The ids of the menu's items, sub-menus included; fails on an item without text.
void Sammeln(QMenu* menu, std::set<int>& ids, const char* what)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        EXPECT_FALSE(action->text().trimmed().isEmpty()) << what << " " << Menu_class::ActionId(action);
        // An item is named: an output object without a name is not listed under its bare id.
        EXPECT_FALSE(QRegularExpression("^[0-9 ]+$").match(action->text()).hasMatch())
            << what << " " << Menu_class::ActionId(action);
        if (action->menu())
            Sammeln(action->menu(), ids, what);
        else
            ids.insert(Menu_class::ActionId(action));
    }
}

std::set<int> Ids(int menuId, const char* what)
{
    std::unique_ptr<QMenu> menu(MenueErstellen(menuId));
    std::set<int> ids;
    if (menu)
        Sammeln(menu.get(), ids, what);
    return ids;
}

}  // namespace

TEST(MenuResources, TheChildMenusCarryEveryCommandWithItsTextInBothLanguages)
{
    // Every command of the menu object's table except the window list and the output object
    // without a name (50027).
    const std::set<int> befehle = {
        32844, 135,   57607, 40022, 40020, 40035, 57665, 57634, 57637, 57635, 32830, 32831, 32827, 32829,
        32811, 32838, 32852, 32822, 32823, 32824, 32825, 50181, 32813, 32814, 32815, 32816, 32817, 32818,
        32819, 32821, 32820, 50000, 50001, 50018, 50028, 50031, 50006, 50005, 50020, 50007, 50008, 50009,
        50010, 50011, 50023, 50015, 50016, 50002, 50021, 50014, 50029, 50013, 50026, 50024, 50025, 32833,
        32834, 32837, 32836, 32835, 40011, 40010, 40017, 40016, 40024, 40027, 40028, 40029, 40002, 40025,
        40026, 57664, 40012, 40013, 40014, 57600, 57601, 57604, 57666};
    for (uint16_t language : {uint16_t{1031}, uint16_t{9}}) {
        ResourceManager_klasse manager;
        ASSERT_EQ(manager.LoadLanguageLibrary(language, "", 0), 1);
        const char* what = language == 9 ? "english" : "german";
        for (int child : {kDatabaseMenuId, kChildMenuId})
            EXPECT_EQ(Ids(child, what), befehle) << what << " " << child;
        const std::set<int> haupt = Ids(kMainMenuId, what);
        for (int id : {57600, 57601, 57665, 32820, 40012, 40013, 40014, 57666, 40028, 57664})
            EXPECT_EQ(haupt.count(id), 1u) << what << " " << id;
        // The test list's context menu is sub-menu 1: the edit commands.
        std::unique_ptr<QMenu> bar(MenueErstellen(kDatabaseMenuId));
        std::set<int> edit;
        Sammeln(bar->actions()[1]->menu(), edit, what);
        EXPECT_EQ(edit,
                  (std::set<int>{57635, 57634, 57637, 32831, 32830, 32838, 32852, 32827, 32829, 32811}));
        manager.FreeLanguageLibrary(1);
    }
    EXPECT_EQ(MenueErstellen(129), nullptr);
}

TEST(MenuResources, TheWindowMenuListsTheChildrenAndActivatesTheChosenOne)
{
    Application_class app;
    auto* window = new ProgrammFenster_klasse();
    app.SetMainWindow(window);
    window->resize(800, 600);
    window->show();
    auto* first = new ChildFrame_class();
    first->Erzeugen();
    first->show();
    auto* second = new ChildFrame_class();
    second->Erzeugen();
    second->show();
    QCoreApplication::processEvents();
    first->setWindowTitle("First");
    second->setWindowTitle("Second");
    // Titles arrive after the events posted before them.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    window->Client()->setActiveSubWindow(second);

    std::unique_ptr<QMenu> bar(MenueErstellen(kMainMenuId));
    QMenu* fenster = nullptr;
    for (QAction* action : bar->actions())
        if (action->menu() && !action->menu()->actions().isEmpty() &&
            Menu_class::ActionId(action->menu()->actions()[0]) == cmd::kWindowCascade)
            fenster = action->menu();
    ASSERT_NE(fenster, nullptr);
    // Filled twice: the list is rebuilt, not appended.
    FensterListeFuellen(fenster);
    FensterListeFuellen(fenster);
    std::vector<std::pair<int, QString>> liste;
    for (QAction* action : fenster->actions()) {
        const int id = Menu_class::ActionId(action);
        if (id >= cmd::kWindowListFirst && id <= cmd::kWindowListMore)
            liste.emplace_back(id, action->text() + (action->isChecked() ? " *" : ""));
    }
    EXPECT_EQ(liste, (std::vector<std::pair<int, QString>>{{cmd::kWindowListFirst, "&1 First"},
                                                           {cmd::kWindowListFirst + 1, "&2 Second *"}}));

    EXPECT_EQ(window->Befehl(cmd::kWindowListFirst), 1);
    EXPECT_EQ(window->Client()->activeSubWindow(), first);
    // A number beyond the open windows changes nothing.
    window->Befehl(cmd::kWindowListFirst + 5);
    EXPECT_EQ(window->Client()->activeSubWindow(), first);
    app.SetMainWindow(nullptr);
    delete window;
}
