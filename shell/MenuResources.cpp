#include "shell/MenuResources.h"

#include <QAction>
#include <QMenu>

#include "core/StringClass.h"
#include "shell/CommandIds.h"
#include "ui/FormTexts.h"

namespace {
QString Text(int id)
{
    String_class text;
    text.LoadText(id);
    return WindowText(text);
}

void Item(QMenu* menu, int textId, int commandId)
{
    QAction* action = menu->addAction(Text(textId));
    action->setData(commandId);
}

QMenu* FileMenu(QMenu* bar, bool child)
{
    QMenu* file = bar->addMenu(Text(61001));  // text id
    Item(file, 61010, cmd::kFileNew);         // text id
    Item(file, 61011, cmd::kFileOpen);        // text id
    if (child)
        Item(file, 61012, cmd::kFileClose);  // text id
    file->addSeparator();
    Item(file, 61013, cmd::kAppExit);  // text id
    return file;
}

void WindowMenu(QMenu* bar)
{
    QMenu* window = bar->addMenu(Text(61002));        // text id
    Item(window, 61020, cmd::kWindowCascade);         // text id
    Item(window, 61021, cmd::kWindowTileVertical);    // text id
    Item(window, 61022, cmd::kWindowTileHorizontal);  // text id
}

void HelpMenu(QMenu* bar)
{
    QMenu* help = bar->addMenu(Text(61003));  // text id
    Item(help, 61030, cmd::kHelpIndex);       // text id
}
}  // namespace

QMenu* MenueErstellen(int menuId)
{
    if (menuId != kMainMenuId && menuId != kChildMenuId)
        return nullptr;
    auto* bar = new QMenu();
    const bool child = menuId == kChildMenuId;
    FileMenu(bar, child);
    if (child) {
        // The context menu of the test list is sub-menu 1 of the child's menu.
        QMenu* edit = bar->addMenu(Text(61004));  // text id
        Item(edit, 61040, cmd::kEditCopy);        // text id
    }
    WindowMenu(bar);
    HelpMenu(bar);
    return bar;
}
