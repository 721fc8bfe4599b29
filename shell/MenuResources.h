#pragma once
// The program's menus, built from the language texts in use: 128 the main window's menu (no
// database open), 131 the test-list window's menu. Every item carries its command id as the
// action's data. The caller owns the menu.
class QMenu;

constexpr int kMainMenuId = 128;
constexpr int kChildMenuId = 131;

QMenu* MenueErstellen(int menuId);
