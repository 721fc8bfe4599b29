#pragma once
// The program's menu object: it stands for one menu (a QMenu whose actions carry their command
// ids as data) and turns each command id into a call of one of its own virtual handlers, which
// the main menu overrides. Before a command runs, its update path runs once (the early update
// handler, the update handler or UpdateBefehl), as the platform checks every command before it
// sends it. The object never enables, greys or checks items itself. GUI thread only.
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "core/HandlerLink.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"

class QWidget;
class QAction;

class Menu_class : public QObject, public VelmorinLink_klasse {
public:
    Menu_class();
    explicit Menu_class(QMenu* menu);
    Menu_class(const Menu_class& other);
    Menu_class& operator=(const Menu_class& other);
    ~Menu_class() override;

    // The menu this object stands for (not owned: whoever made it destroys it); null for none.
    QMenu* Handle() const { return menu_; }
    void Attach(QMenu* menu) { menu_ = menu; }
    QMenu* Detach();

    // Routes one chosen command: the update path, then the command path (handlers or the
    // command table). Returns 1 when a handler or the table took the command.
    int Befehl(int commandId);
    unsigned LastCommandId() const { return lastCommand_; }

    // Takes the sub-menu at `position` of the other object's menu; 1 on success.
    virtual int UntermenuUebernehmen(Menu_class* other, int position);
    // Shows the own menu, or sub-menu `position` of menu `menuId` (built by the shell's menu
    // factory), at the screen point; the chosen command comes back through Befehl.
    virtual int PopupZeigen(int menuId, QWidget* owner, int x, int y, int position);
    virtual int UpdateBefehl(void* update);
    virtual void VorUpdate() {}
    virtual void VorBefehl() {}

    // The command handlers; empty here, the main menu implements them.
    virtual void DateiSchliessenHandler() {}
    virtual void LinkmodusKopierenHandler() {}
    virtual void LinkmodusStandardDatenbankHandler() {}
    virtual void DateiCsvExportHandler() {}
    virtual void DateiDruckenHandler(int) {}
    virtual void DateiBeendenHandler() {}
    virtual void ZeigeGFeinPatient(int) {}
    virtual void BearbeitenAusschneidenHandler(int) {}
    virtual void BearbeitenKopierenHandler() {}
    virtual void BearbeitenEinfuegenHandler() {}
    virtual void BearbeitenPatientHandler(int) {}
    virtual void AnzeigeUmschaltenHandler(int) {}
    virtual void ExtraReparieren() {}
    virtual void ExtraKomprimieren() {}
    virtual void ExtraSortieren(int) {}
    virtual void ExtraDublettenLoeschen() {}
    virtual void ExtraOptionen() {}
    virtual void AnsichtHandler(int) {}
    virtual void HilfeHandler(int) {}
    virtual void MassstabHandler(int) {}
    virtual void AusgabeObjektHandler(int) {}

    // 1 when the own menu is the main window's menu and its active child is maximised.
    int IstFenstermenu() const;
    // Radio mark of `chosen` among the items first..last; 0 without a menu.
    int CheckMenuRadioItem(int first, int last, int chosen, int flags);
    // 1 while an item of the menu is highlighted (a menu is open).
    int HervorgehobenerEintrag() const;
    // Position of the last item with the id (+1 for a window menu); -1 when none or no menu.
    int EintragPosition(int id) const;
    // The sub-menu that directly holds the id, wrapped in an object this one owns; null.
    Menu_class* UntermenuSuchen(int id);

    HandlerLink_class PopupHandlerSetzen(const HandlerLink_class& link);
    HandlerLink_class UpdateHandlerSetzen(const HandlerLink_class& link);
    HandlerLink_class BefehlHandlerSetzen(const HandlerLink_class& link);
    HandlerLink_class FruehUpdateHandlerSetzen(const HandlerLink_class& link);

    // The command id an action carries; 0 for none.
    static int ActionId(const QAction* action);

protected:
    // The command table; 1 when the id has an entry.
    int Tabelle(int commandId);

    QPointer<QMenu> menu_;
    unsigned lastCommand_ = 0;
    HandlerLink_class popupHandler_;
    HandlerLink_class updateHandler_;
    HandlerLink_class commandHandler_;
    HandlerLink_class earlyUpdateHandler_;
    Menu_class* submenu_ = nullptr;
};

// The main menu: the menu commands of the menu bar, the tool bar and the test list's context
// menu. Nearly every command works on the main window's active child: a test-list window (the
// database's frame) or a display container; without the right kind of window a command ends
// silently (or beeps, or reports, as each says). File and edit commands in MenuCommands.cpp,
// extras, options and displays in MenuExtras.cpp, help and first-start questions in
// MenuHelp.cpp.
class Menu_klasse : public Menu_class {
public:
    using Menu_class::Menu_class;

    // --- File and edit -----------------------------------------------------------------------
    void DateiSchliessenHandler() override;
    void LinkmodusKopierenHandler() override;
    // Makes the active database the standard database of the link mode (after a question).
    void LinkmodusStandardDatenbankHandler() override;
    void DateiCsvExportHandler() override;
    // With a display container as the main window's active child: print (mode 0 the print
    // command, 1 automatic). Otherwise nothing.
    void DateiDruckenHandler(int mode) override;
    void DateiBeendenHandler() override;
    void ZeigeGFeinPatient(int aktualisieren) override;
    void BearbeitenAusschneidenHandler(int ausschneiden) override;
    void BearbeitenKopierenHandler() override;
    void BearbeitenEinfuegenHandler() override;
    void BearbeitenPatientHandler(int id) override;

    // --- Extras, options and displays ----------------------------------------------------------
    void AnzeigeUmschaltenHandler(int id) override;
    void ExtraReparieren() override;
    void ExtraKomprimieren() override;
    void ExtraSortieren(int key) override;
    void ExtraDublettenLoeschen() override;
    void ExtraOptionen() override;
    void AnsichtHandler(int id) override;
    // The scale in degrees (-1 the zoom dialog) and the output object of a command id (then the
    // display is rebuilt), on the active display container.
    void MassstabHandler(int scale) override;
    void AusgabeObjektHandler(int id) override;

    // --- Help and first-start questions --------------------------------------------------------
    void HilfeHandler(int id) override;

    // The command last chosen in a context menu (the popup object), once, on this object.
    int KontextBefehlAusfuehren(void* popup);

private:
    void ErsteStartFragen();
    void SystemInformation();
};

// The context menu of display windows and test lists.
class PopupMenu_klasse : public Menu_class {
public:
    // The help item every context menu ends with, and its caption.
    static constexpr int kHilfeBefehl = 50152;
    static constexpr int kHilfeText = 61003;
    using Menu_class::Menu_class;
    int PopupZeigen(int menuId, QWidget* owner, int x, int y, int position) override;
    int UpdateBefehl(void* update) override;
    // `value` when the window is a display window, else 0.
    virtual int FensterWertPruefen(QWidget* window, int value);

    QPointer<QWidget> owner;
    int x = 0;
    int y = 0;
};

PopupMenu_klasse* PopupMenuErzeugen();
