#include "shell/MenuResources.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

#include "core/StringClass.h"
#include "shell/CommandIds.h"
#include "shell/FileMenu.h"
#include "shell/MainFrame.h"
#include "ui/Application.h"
#include "ui/FormTexts.h"

namespace {
QString Text(int id)
{
    String_class text;
    text.LoadText(id);
    return WindowText(text);
}

// One entry of a menu description: a command (text id, command id), a separator (0, 0) or a
// sub-menu (text id, 0) whose entries follow up to the closing entry (-1, 0).
struct Eintrag {
    int text;
    int id;
};
constexpr Eintrag kTrenner{0, 0};
constexpr Eintrag kEnde{-1, 0};

void Aufbauen(QMenu* menu, const Eintrag*& e)
{
    for (; e->text != -1; ++e) {
        if (e->text == 0 && e->id == 0) {
            menu->addSeparator();
        } else if (e->id == 0) {
            QMenu* sub = menu->addMenu(Text(e->text));
            ++e;
            Aufbauen(sub, e);
        } else {
            menu->addAction(Text(e->text))->setData(e->id);
        }
    }
}

void Menue(QMenu* bar, int textId, std::initializer_list<Eintrag> entries)
{
    QMenu* menu = bar->addMenu(Text(textId));
    const Eintrag* e = entries.begin();
    Aufbauen(menu, e);
}

// The output objects of the displays, by their names; an object without a name is not listed.
void AusgabeObjekte(QMenu* display)
{
    QMenu* objekte = display->addMenu(Text(61081));  // text id
    for (int id : {50000, 50001, 50002, 50005, 50006, 50007, 50008, 50009, 50010, 50011, 50013, 50014, 50015,
                   50016, 50018, 50020, 50021, 50023, 50024, 50025, 50026, 50027, 50028, 50029, 50031}) {
        const String_class name = String_class::DisplayTypeName(id);
        if (name.IsBlank())
            continue;
        objekte->addAction(WindowText(name))->setData(id);
    }
}

// The Window menu: the layouts, then one entry per open child window (at most nine, then the
// entry for more), rebuilt each time the menu opens.
void FensterMenue(QMenu* bar)
{
    QMenu* window = bar->addMenu(Text(61002));                            // text id
    window->addAction(Text(61020))->setData(cmd::kWindowCascade);         // text id
    window->addAction(Text(61021))->setData(cmd::kWindowTileVertical);    // text id
    window->addAction(Text(61022))->setData(cmd::kWindowTileHorizontal);  // text id
    QObject::connect(window, &QMenu::aboutToShow, window, [window] { FensterListeFuellen(window); });
}

void HilfeMenue(QMenu* bar)
{
    Menue(bar, 61003,  // text id
          {{61030, cmd::kHelpIndex},
           {61060, 40002},
           kTrenner,
           {61061, 40025},
           {61062, 40028},
           kTrenner,
           {61063, 40029},
           {61064, 40026},
           kTrenner,
           {61065, 40024},
           {61066, 40027},
           kTrenner,
           {61067, 57664},
           kEnde});
}
}  // namespace

void FensterListeFuellen(QMenu* window)
{
    for (QAction* action : window->actions()) {
        const int id = action->data().toInt();
        if ((id >= cmd::kWindowListFirst && id <= cmd::kWindowListMore) || action->isSeparator()) {
            window->removeAction(action);
            action->deleteLater();
        }
    }
    Application_class* app = Application_class::Instance();
    auto* frame = app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
    if (!frame)
        return;
    const QList<QMdiSubWindow*> children = frame->OffeneFenster();
    if (children.isEmpty())
        return;
    window->addSeparator();
    QMdiSubWindow* active = frame->Client()->activeSubWindow();
    int index = 0;
    for (QMdiSubWindow* child : children) {
        if (index == cmd::kWindowListLast - cmd::kWindowListFirst + 1) {
            window->addAction(Text(61023))->setData(cmd::kWindowListMore);  // text id
            break;
        }
        QAction* action =
            window->addAction(QStringLiteral("&%1 %2").arg(index + 1).arg(child->windowTitle().trimmed()));
        action->setData(cmd::kWindowListFirst + index);
        action->setCheckable(true);
        action->setChecked(child == active);
        ++index;
    }
}

namespace {
// The File menu (the first) brings its recent databases and its greying up to date as it opens.
void DateiMenueVerbinden(QMenu* bar)
{
    QMenu* datei = bar->actions().value(0) ? bar->actions().value(0)->menu() : nullptr;
    if (datei)
        QObject::connect(datei, &QMenu::aboutToShow, datei, [datei] { dateimenue::Aktualisieren(datei); });
}
}  // namespace

QMenu* MenueErstellen(int menuId)
{
    if (menuId != kMainMenuId && menuId != kDatabaseMenuId && menuId != kChildMenuId)
        return nullptr;
    auto* bar = new QMenu();
    if (menuId == kMainMenuId) {
        Menue(bar, 61001,  // text id
              {{61010, cmd::kFileNew}, {61011, cmd::kFileOpen}, kTrenner, {61013, cmd::kAppExit}, kEnde});
        DateiMenueVerbinden(bar);
        Menue(bar, 61005,  // text id
              {{61050, 32820}, kEnde});
        FensterMenue(bar);
        HilfeMenue(bar);
        return bar;
    }
    Menue(bar, 61001,  // text id
          {{61010, cmd::kFileNew},
           {61011, cmd::kFileOpen},
           {61012, cmd::kFileClose},
           {61014, cmd::kFileSaveAs},
           kTrenner,
           {61015, 40022},
           kTrenner,
           {61016, 40020},
           {61017, 40035},
           kTrenner,
           {61018, cmd::kFilePrint},
           {61019, 135},
           kTrenner,
           {61013, cmd::kAppExit},
           kEnde});
    DateiMenueVerbinden(bar);
    // The context menu of the test list is sub-menu 1 of this menu.
    Menue(bar, 61004,  // text id
          {{61041, cmd::kEditCut},
           {61040, cmd::kEditCopy},
           {61042, cmd::kEditPaste},
           kTrenner,
           {61043, 32831},
           {61044, 32830},
           kTrenner,
           {61045, 32838},
           {61046, 32852},
           kTrenner,
           {61047, cmd::kEditPatient},
           {61048, 32829},
           {61049, 32811},
           kEnde});
    Menue(bar, 61007,  // text id
          {{61090, 40010}, {61091, 40011}, {61092, 40016}, kTrenner, {61093, 40017}, kEnde});
    QMenu* display = bar->addMenu(Text(61006));  // text id
    {
        const std::initializer_list<Eintrag> entries = {
            {61070, 32833}, {61071, 32834}, kTrenner,       {61072, 32835}, {61073, 32836}, {61074, 32837},
            kTrenner,       {61075, 0},     {61076, 32822}, {61077, 32823}, {61078, 32824}, {61079, 32825},
            kTrenner,       {61080, 50181}, kEnde,          kEnde};
        const Eintrag* e = entries.begin();
        Aufbauen(display, e);
        AusgabeObjekte(display);
    }
    Menue(bar, 61005,  // text id
          {{61051, 0},
           {61052, 32813},
           {61053, 32814},
           {61054, 32815},
           {61055, 32816},
           {61056, 32817},
           kEnde,
           kTrenner,
           {61057, 32818},
           {61058, 32819},
           {61059, 32821},
           kTrenner,
           {61050, 32820},
           kEnde});
    FensterMenue(bar);
    HilfeMenue(bar);
    return bar;
}
