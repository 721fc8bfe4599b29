#pragma once
// The program's menus, built from the language texts in use: 128 the main window's menu (no
// database open), 130 the menu of a database's test-list window, 131 the menu of the other
// child windows (the display containers); 130 and 131 carry the same commands. Every item
// carries its command id as the action's data. The caller owns the menu.
class QMenu;

constexpr int kMainMenuId = 128;
constexpr int kDatabaseMenuId = 130;
constexpr int kChildMenuId = 131;

QMenu* MenueErstellen(int menuId);
// Puts the open child windows into the Window menu (command ids 65280.., 65289 for more than
// nine), the active one checked; the menu does it itself each time it opens.
void FensterListeFuellen(QMenu* window);
