/*
 * Turns a chosen menu item into a command and shows popup menus. PopupZeigen passes the chosen id
 * to Befehl, which runs the update path and then either a command handler set from outside or
 * Tabelle, whose switch calls the virtual handlers. The id is kept in lastCommand_ meanwhile,
 * where handlers can read it. The QMenu is borrowed; the object owns just the wrapper
 * UntermenuSuchen made last and, during one PopupZeigen call, a menu it loads itself.
 * PopupMenu_klasse adds a help item to the same flow.
 */
#include "shell/Menu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/MenuResources.h"
#include "ui/Application.h"
#include "ui/DialogRun.h"
#include "ui/HelpSystem.h"
#include "ui/WindowCall.h"
#include "ui/WindowText.h"

namespace {
// Null without an application object or when its main window is of another type, so callers have
// to check the result.
MainFrame_class* MainFrame()
{
    auto* app = Application_class::Instance();
    return app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
}
}  // namespace

Menu_class::Menu_class() = default;

Menu_class::Menu_class(QMenu* menu) : menu_(menu) {}

// A copy shares the QMenu but takes neither the handlers, the last command nor submenu_. If two
// objects held the same submenu_, both destructors would delete it.
Menu_class::Menu_class(const Menu_class& other) : QObject(), VelmorinLink_klasse(), menu_(other.menu_) {}

Menu_class& Menu_class::operator=(const Menu_class& other)
{
    menu_ = other.menu_;
    return *this;
}

Menu_class::~Menu_class()
{
    delete submenu_;
}

QMenu* Menu_class::Detach()
{
    QMenu* menu = menu_;
    menu_ = nullptr;
    return menu;
}

// An action without data gives 0 as well, because an empty QVariant converts to 0. Separators
// therefore count as having no command.
int Menu_class::ActionId(const QAction* action)
{
    return action ? action->data().toInt() : 0;
}

// The update path takes one route: the early handler, else the update handler, else UpdateBefehl.
// Its result is dropped. With a command handler but neither update handler set,
// Menu_class::UpdateBefehl calls the command handler too, so it runs twice for one command.
int Menu_class::Befehl(int commandId)
{
    lastCommand_ = static_cast<unsigned>(commandId);
    // The update request the platform makes just before it sends the command.
    if (earlyUpdateHandler_.IsSet()) {
        VorUpdate();
        earlyUpdateHandler_.Call(this);
    } else if (updateHandler_.IsSet()) {
        updateHandler_.Call(this);
    } else {
        UpdateBefehl(nullptr);
    }
    // Set again because a handler in the update path may route another command through this
    // object, which would leave the wrong id for the command path.
    lastCommand_ = static_cast<unsigned>(commandId);
    if (commandHandler_.IsSet()) {
        VorBefehl();
        return commandHandler_.Call(this);
    }
    return Tabelle(commandId);
}

int Menu_class::UpdateBefehl(void*)
{
    if (commandHandler_.IsSet()) {
        VorBefehl();
        return commandHandler_.Call(this);
    }
    return 0;
}

// Returns 1 for a listed id even when its handler found nothing to do; the result says the id is
// known, not that work was done.
int Menu_class::Tabelle(int id)
{
    switch (id) {
        case 32844:
            DateiSchliessenHandler();
            return 1;
        case 135:
            DateiDruckenHandler(1);
            return 1;
        case 57607:
            DateiDruckenHandler(0);
            return 1;
        case 40022:
            DateiCsvExportHandler();
            return 1;
        case 40020:
            LinkmodusKopierenHandler();
            return 1;
        case 40035:
            LinkmodusStandardDatenbankHandler();
            return 1;
        case 57665:
            DateiBeendenHandler();
            return 1;
        case 57634:
            BearbeitenKopierenHandler();
            return 1;
        case 57637:
            BearbeitenEinfuegenHandler();
            return 1;
        case 57635:
            // The argument 1 copies to the clipboard before deleting. 0 would delete without a
            // copy, and no id in this table passes it.
            BearbeitenAusschneidenHandler(1);
            return 1;
        case 32830:
        case 32831:
        case 32827:
        case 32829:
        case 32811:
            BearbeitenPatientHandler(id);
            return 1;
        case 32838:
            ZeigeGFeinPatient(0);
            return 1;
        case 32852:
            ZeigeGFeinPatient(1);
            return 1;
        case 32822:
            MassstabHandler(10);
            return 1;
        case 32823:
            MassstabHandler(30);
            return 1;
        case 32824:
            MassstabHandler(60);
            return 1;
        case 32825:
            MassstabHandler(90);
            return 1;
        case 50181:
            MassstabHandler(-1);
            return 1;
        case 32813:
            // The sort key does not follow the id: 32813 to 32817 give 0, 5, 1, 2 and 6, so it
            // cannot be had by subtraction.
            ExtraSortieren(0);
            return 1;
        case 32814:
            ExtraSortieren(5);
            return 1;
        case 32815:
            ExtraSortieren(1);
            return 1;
        case 32816:
            ExtraSortieren(2);
            return 1;
        case 32817:
            ExtraSortieren(6);
            return 1;
        case 32818:
            ExtraReparieren();
            return 1;
        case 32819:
            ExtraKomprimieren();
            return 1;
        case 32821:
            ExtraDublettenLoeschen();
            return 1;
        case 32820:
            ExtraOptionen();
            return 1;
        case 50000:
        case 50001:
        case 50018:
        case 50028:
        case 50031:
        case 50006:
        case 50005:
        case 50020:
        case 50007:
        case 50008:
        case 50009:
        case 50010:
        case 50011:
        case 50023:
        case 50015:
        case 50016:
        case 50027:
        case 50002:
        case 50021:
        case 50014:
        case 50029:
        case 50013:
        case 50026:
        case 50024:
        case 50025:
            AusgabeObjektHandler(id);
            return 1;
        case 32833:
        case 32834:
        case 32837:
        case 32836:
        case 32835:
            AnzeigeUmschaltenHandler(id);
            return 1;
        case 40011:
        case 40010:
        case 40017:
        case 40016:
            AnsichtHandler(id);
            return 1;
        case 40024:
        case 40027:
        case 40028:
        case 40029:
        case 40002:
        case 40025:
        case 40026:
        case 57664:
            HilfeHandler(id);
            return 1;
        case cmd::kWindowCascade:
        case cmd::kWindowTileVertical:
        case cmd::kWindowTileHorizontal:
            if (MainFrame_class* frame = MainFrame()) {
                if (id == cmd::kWindowCascade)
                    frame->Kaskadieren();
                else
                    frame->Nebeneinander(id == cmd::kWindowTileVertical ? 0 : 1);
            }
            return 1;
        case cmd::kWindowListMore:
            return 1;
        default:
            break;
    }
    if (id >= cmd::kWindowListFirst && id <= cmd::kWindowListLast) {
        if (MainFrame_class* frame = MainFrame())
            frame->Client()->FensterGewaehlt(id);
        return 1;
    }
    return 0;
}

int Menu_class::IstFenstermenu() const
{
    MainFrame_class* frame = MainFrame();
    if (!menu_ || !frame || frame->AktuellesMenu() != this)
        return 0;
    QMdiSubWindow* child = frame->Client()->activeSubWindow();
    return child && child->isMaximized() ? 1 : 0;
}

int Menu_class::UntermenuUebernehmen(Menu_class* other, int position)
{
    if (!other || !other->menu_)
        return 0;
    // A maximised child shows its window buttons beside the menu bar, not as a first menu of
    // its own: the positions stay the same.
    const QList<QAction*> actions = other->menu_->actions();
    // Positions start at 0 and include separators, as they index actions(). An item without a
    // sub-menu fails like a position out of range, and menu_ keeps its old value.
    if (position < 0 || position >= actions.size() || !actions[position]->menu())
        return 0;
    menu_ = actions[position]->menu();
    return 1;
}

int Menu_class::PopupZeigen(int menuId, QWidget*, int x, int y, int position)
{
    QMenu* popup = menu_;
    QMenu* loaded = nullptr;
    // The position matters only when no menu is attached. If it is out of range or its item has no
    // sub-menu, popup stays null, nothing is shown and the result is 0.
    if (!popup) {
        loaded = MenueErstellen(menuId);
        const QList<QAction*> actions = loaded ? loaded->actions() : QList<QAction*>();
        if (position >= 0 && position < actions.size())
            popup = actions[position]->menu();
        // Set before the popup handler runs, so that the handler finds the menu about to open
        // through Handle().
        menu_ = popup;
    }
    int result = 0;
    if (popup) {
        // A call of the menu object's window: closed while the menu stands, the window waits for
        // the return and the chosen command is not carried out.
        const WindowCall_class aufruf(this);
        popupHandler_.Call(this);
        const QPointer<QMenu> gezeigt(popup);
        QAction* chosen = gezeigt ? MenueAusfuehren(*popup, QPoint(x, y)) : nullptr;
        // If the menu was destroyed while it was shown, its action may be gone too; the id is then
        // not read and no command runs.
        const int id = chosen && gezeigt ? ActionId(chosen) : 0;
        if (id != 0 && aufruf.Besteht())
            result = Befehl(id);
        // The loaded menu lives until the command has run. With menu_ cleared, the next call loads
        // a fresh one.
        if (loaded)
            menu_ = nullptr;
    }
    delete loaded;
    return result;
}

// Looks at the items directly in this menu, not in its sub-menus. For first 32822, last 32825 and
// chosen 32823, item 32823 is checked, the others in the range are unchecked and the result is 1.
// A chosen id outside the range clears the range and gives 0.
int Menu_class::CheckMenuRadioItem(int first, int last, int chosen, int)
{
    if (!menu_)
        return 0;
    int found = 0;
    const QList<QAction*> actions = menu_->actions();
    for (QAction* action : actions) {
        const int id = ActionId(action);
        if (id < first || id > last)
            continue;
        action->setCheckable(true);
        action->setChecked(id == chosen);
        found |= id == chosen ? 1 : 0;
    }
    return found;
}

int Menu_class::HervorgehobenerEintrag() const
{
    return menu_ && menu_->activeAction() ? 1 : 0;
}

int Menu_class::EintragPosition(int id) const
{
    if (!menu_)
        return -1;
    int position = -1;
    const QList<QAction*> actions = menu_->actions();
    // The loop does not stop at a match, so the last one wins: ids 7, 9, 7 give index 2 for id 7,
    // or 3 when IstFenstermenu adds its 1.
    for (int i = 0; i < actions.size(); ++i)
        if (ActionId(actions[i]) == id)
            position = i;
    if (position < 0)
        return -1;
    return position + IstFenstermenu();
}

namespace {
// Searches depth first and returns the menu that directly holds the first match. An item that
// opens a sub-menu is only descended into; its own id is not compared.
QMenu* MenuHolding(QMenu* menu, int id)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->menu()) {
            if (QMenu* found = MenuHolding(action->menu(), id))
                return found;
        } else if (Menu_class::ActionId(action) == id) {
            return menu;
        }
    }
    return nullptr;
}
}  // namespace

Menu_class* Menu_class::UntermenuSuchen(int id)
{
    // The wrapper returned by an earlier call dies here, so its pointer must not be used
    // afterwards. Setting null makes a failed search return null and keeps the destructor from
    // deleting twice.
    delete submenu_;
    submenu_ = nullptr;
    if (QMenu* found = MenuHolding(menu_, id))
        submenu_ = new Menu_class(found);
    return submenu_;
}

HandlerLink_class Menu_class::PopupHandlerSetzen(const HandlerLink_class& link)
{
    HandlerLink_class previous = popupHandler_;
    popupHandler_ = link;
    return previous;
}

HandlerLink_class Menu_class::UpdateHandlerSetzen(const HandlerLink_class& link)
{
    HandlerLink_class previous = updateHandler_;
    updateHandler_ = link;
    return previous;
}

// While a command handler is set, Befehl returns its result and does not ask the table, even when
// that result is 0.
HandlerLink_class Menu_class::BefehlHandlerSetzen(const HandlerLink_class& link)
{
    HandlerLink_class previous = commandHandler_;
    commandHandler_ = link;
    return previous;
}

// Takes precedence over the update handler and UpdateBefehl, and is the one route on which Befehl
// calls VorUpdate.
HandlerLink_class Menu_class::FruehUpdateHandlerSetzen(const HandlerLink_class& link)
{
    HandlerLink_class previous = earlyUpdateHandler_;
    earlyUpdateHandler_ = link;
    return previous;
}

int PopupMenu_klasse::PopupZeigen(int menuId, QWidget* window, int px, int py, int position)
{
    owner = window;
    x = px;
    y = py;
    // Every context menu ends with its help item (50152), there for the time it is shown: the
    // menu taken over is another menu's too.
    QMenu* uebernommen = menu_;
    QAction* trenner = nullptr;
    QAction* hilfe = nullptr;
    if (uebernommen) {
        String_class text;
        text.LoadText(kHilfeText);
        trenner = uebernommen->addSeparator();
        hilfe = uebernommen->addAction(WindowText(text));
        hilfe->setData(kHilfeBefehl);
    }
    const int ergebnis = Menu_class::PopupZeigen(menuId, window, px, py, position);
    // The menu is borrowed, so it goes back as it came; otherwise each showing would add another
    // separator and help item.
    if (uebernommen) {
        uebernommen->removeAction(hilfe);
        uebernommen->removeAction(trenner);
        delete hilfe;
        delete trenner;
    }
    return ergebnis;
}

// Befehl comes here only when neither update handler is set, and ignores the result. The base call
// goes first, so a command handler sees the help id before the help opens.
int PopupMenu_klasse::UpdateBefehl(void* update)
{
    Menu_class::UpdateBefehl(update);
    if (lastCommand_ == kHilfeBefehl) {
        Application_class* app = Application_class::Instance();
        if (HilfeSystem_klasse* help = app ? app->HelpSystem() : nullptr)
            help->HilfeAnzeigen(String_class(), 0, 0);
    }
    return 0;
}

int PopupMenu_klasse::FensterWertPruefen(QWidget*, int)
{
    return 0;
}

// The caller owns the object. It starts without a menu, so PopupZeigen loads one by id unless a
// menu is attached first.
PopupMenu_klasse* PopupMenuErzeugen()
{
    return new PopupMenu_klasse();
}
