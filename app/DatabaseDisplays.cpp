// The displays of the product databases: each database's display manager, its containers as
// windows of the main window's client area, and the services through which the program's
// events drive them.
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <memory>

#include "app/DatabaseWindows.h"
#include "app/TorvaleApplication.h"
#include "core/Options.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListBox.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "shell/MainFrame.h"
#include "shell/Menu.h"
#include "shell/MenuResources.h"
#include "shell/ProgramWindow.h"
#include "ui/Bars.h"

namespace {
// Gives null both for a null pointer and for an object that is no database frame, so callers need
// a single test for the two cases.
DatenbankRahmen_klasse* Frame(QObject* database)
{
    return dynamic_cast<DatenbankRahmen_klasse*>(database);
}

Menu_class* MenuObjekt(QObject* objekt)
{
    return dynamic_cast<Menu_class*>(objekt);
}

// The containers in the main window's client area.
class Umgebung : public ContainerUmgebung {
public:
    explicit Umgebung(MainFrame_class* main) : main_(main) {}
    QMdiArea* Bereich() override { return main_ ? main_->Client() : nullptr; }
    QSize HauptfensterGroesse() override
    {
        // A fixed size stands in once the main window is gone, so that callers get a usable area
        // instead of an empty one.
        if (!main_)
            return QSize(300, 300);
        QSize groesse = main_->size();
        // Only a visible menu bar takes room: a window of 1000 x 700 with a bar of 22 gives 1000 x
        // 678.
        if (main_->menuBar() && main_->menuBar()->isVisible())
            groesse.rheight() -= main_->menuBar()->height();
        return groesse;
    }
    int WerkzeugleisteHoehe() override
    {
        ToolBar_class* leiste = main_ ? main_->Werkzeugleiste() : nullptr;
        // A floating or hidden tool bar takes no height from the client area and therefore counts
        // as 0.
        return leiste && leiste->isVisible() && !leiste->isFloating() ? leiste->sizeHint().height() : 0;
    }
    int StatusleisteHoehe() override
    {
        StatusBar_class* leiste = main_ ? main_->Statusleiste() : nullptr;
        return leiste && leiste->isVisible() ? leiste->sizeHint().height() : 0;
    }
    void SerieGeschlossen(QMdiSubWindow* container) override
    {
        if (Application_class* app = Application_class::Instance()) {
            // The container's address travels as an integer in the first event; the second event
            // follows it and carries no value.
            app->InternesEreignisSenden(-1012, reinterpret_cast<intptr_t>(container));
            app->InternesEreignisSenden(-1018, 0);
        }
    }
    // The program's menu object with the child menu of the main window's children.
    ContainerMenu MenuErzeugen() override
    {
        ContainerMenu neu;
        neu.menu = MenueErstellen(kChildMenuId);
        if (neu.menu)
            neu.objekt = new Menu_klasse(neu.menu);
        return neu;
    }
    void MdiMenuSetzen(QObject* objekt) override
    {
        // An object that is no Menu_class arrives at the main window as null.
        if (main_)
            main_->MenuSetzen(MenuObjekt(objekt));
    }
    void MenuVergessen(QObject* objekt) override
    {
        if (main_)
            main_->MenuVergessen(MenuObjekt(objekt));
    }
    int IstFenstermenu(QObject* objekt) override
    {
        Menu_class* menu = MenuObjekt(objekt);
        return menu ? menu->IstFenstermenu() : 0;
    }
    QMenu* TestlistenMenu(void* dokument) override
    {
        // A void pointer carries no type to check, so the caller must pass the address as a
        // Datenbank_klasse pointer, the type ManagerErzeugen hands to the display manager.
        auto* datenbank = static_cast<Datenbank_klasse*>(dokument);
        DatenbankRahmen_klasse* frame = datenbank ? Frame(datenbank->Rahmen) : nullptr;
        return frame && frame->Menu() ? frame->Menu()->Handle() : nullptr;
    }
    int NurAnsehen() override { return Laufmodi::Programm().NurLesen; }
    String_class LinkmodusText() override { return Laufmodi::Programm().LinkName; }
    void ToolbarZustandAktualisieren() override
    {
        // Only a ProgrammFenster_klasse has this tool-bar state; with another kind of main window,
        // or none, the call does nothing.
        if (auto* fenster = dynamic_cast<ProgrammFenster_klasse*>(main_.data()))
            fenster->ToolbarZustandAktualisieren();
    }
    int IstAktivesKind(QWidget* fenster) override { return main_ ? main_->IstAktivesKind(fenster) : 0; }

private:
    // The QPointer turns null when the main window is destroyed, which is why the methods test it
    // on each call instead of relying on the constructor's argument.
    QPointer<MainFrame_class> main_;
};

// Owns the environment, while ContainerUmgebung is given the bare pointer; it must therefore stay
// alive as long as it is registered there.
std::unique_ptr<Umgebung> umgebung_;

// Factory that AnzeigenEinrichten installs in Datenbank_klasse. The manager gets the address of
// the application's option record, or null when there is no application or it has no options.
std::unique_ptr<AnzeigeVerwaltung> ManagerErzeugen(Datenbank_klasse& datenbank)
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    const OptionsRecord* optionen = app && app->Optionen() ? &app->Optionen()->Daten : nullptr;
    return std::make_unique<DisplayManager_klasse>(&datenbank, optionen);
}
}  // namespace

// Null has three causes: the object is no database frame, its database has no display manager, or
// the manager is of another class. A non-null result also proves that Frame(database) succeeds,
// and callers rely on this.
DisplayManager_klasse* AnzeigenVon(QObject* database)
{
    DatenbankRahmen_klasse* frame = Frame(database);
    return frame ? dynamic_cast<DisplayManager_klasse*>(frame->Dokument()->DisplayManager()) : nullptr;
}

void AnzeigenEinrichten(MainFrame_class* main)
{
    if (!main) {
        // The pointer is withdrawn before the object behind it is destroyed; in the reverse order
        // the containers could still reach a deleted environment.
        ContainerUmgebung::Setzen(nullptr);
        umgebung_.reset();
        Datenbank_klasse::DisplayManagerFabrik = nullptr;
        return;
    }
    umgebung_ = std::make_unique<Umgebung>(main);
    ContainerUmgebung::Setzen(umgebung_.get());
    // The factory is set last, when the environment that the managers' containers need is already
    // registered.
    Datenbank_klasse::DisplayManagerFabrik = &ManagerErzeugen;
}

int DatenbankDienste_klasse::AuswahlUebernehmen(QObject* database)
{
    DisplayManager_klasse* displays = AnzeigenVon(database);
    if (!displays)
        return 0;
    DatenbankRahmen_klasse* frame = Frame(database);
    // ErsetzenPruefen returns the address of the frame's own flag, not a copy, so the manager
    // works on the frame's field. The flag is brought up to date by that call, just before the
    // manager sees it.
    return displays->Initialisieren(frame->Dokument()->AuswahlSpeicher, frame->ErsetzenPruefen());
}

void DatenbankDienste_klasse::SerieAnzeigen(QObject* database)
{
    if (DisplayManager_klasse* displays = AnzeigenVon(database)) {
        // Displays are hidden before the selection is rebuilt, and the series is shown only once
        // its new selection stands.
        displays->DisplayVerstecken(nullptr);
        displays->SerieSelektionAufbauen();
        displays->DisplayAktivieren(DisplayManager_klasse::kSerie, 1);
    }
}

void DatenbankDienste_klasse::EinzelAusListe(QObject* database)
{
    DisplayManager_klasse* displays = AnzeigenVon(database);
    // The steps depend on each other, and the chain stops at the first that does not return 1: the
    // list's selection is taken over, the single selection is built from it, and only then is the
    // display shown.
    if (displays && AuswahlUebernehmen(database) == 1 && displays->EinzelSelektionAufbauenAusListe() == 1)
        displays->DisplayAktivieren(DisplayManager_klasse::kEinzel, 1);
}

int DatenbankDienste_klasse::SerieSichtbar(QObject* database)
{
    DisplayManager_klasse* displays = AnzeigenVon(database);
    // Without a display manager the answer is 0, the same as for a series that is hidden.
    return displays ? displays->IstDisplaySichtbar(displays->SerieContainer()) : 0;
}

void DatenbankDienste_klasse::SerieKnopfDruecken(QObject* database, int knopfId)
{
    if (DisplayManager_klasse* displays = AnzeigenVon(database))
        displays->DisplayContainerPressButton(displays->SerieContainer(), knopfId);
}

void DatenbankDienste_klasse::AnzeigeFuerZellen(QObject* database, int displayId, Table_class& zellen)
{
    DisplayManager_klasse* displays = AnzeigenVon(database);
    if (!displays)
        return;
    // Stays 0 unless a builder reports success, so a failed build leaves the displays as they were
    // activated before.
    int gebaut = 0;
    switch (displayId) {
        case DisplayManager_klasse::kEinzel:
            gebaut = displays->EinzelSelektionAufbauen(zellen);
            break;
        case DisplayManager_klasse::kRechtsLinks:
            gebaut = displays->RechtsLinksSelektionAufbauen(zellen);
            break;
        case DisplayManager_klasse::kTrend:
            gebaut = displays->TrendSelektionAufbauen(zellen);
            break;
        default:
            // The series has no builder for a table of cells here, so its id, like an unknown one,
            // ends the call without showing anything.
            return;
    }
    if (gebaut == 1)
        displays->DisplayAktivieren(displayId, 1);
}

void DatenbankDienste_klasse::SichtbareAktualisieren(QObject* database, Table_class& zellen)
{
    if (DisplayManager_klasse* displays = AnzeigenVon(database))
        displays->SichtbareDisplaysAktualisieren(zellen);
}

void DatenbankDienste_klasse::SerieCursor(QObject* database, int zelle)
{
    if (DisplayManager_klasse* displays = AnzeigenVon(database))
        displays->SerieCursorSetzen(zelle);
}

void DatenbankDienste_klasse::AuswahlAnzeigen(QObject* database)
{
    if (DatenbankRahmen_klasse* frame = Frame(database))
        if (frame->Testliste() && frame->Testliste()->Liste())
            frame->Testliste()->Liste()->AuswahlAnzeigen();
}

void DatenbankDienste_klasse::PositionGeaendertSetzen(QObject* database)
{
    // Goes through Frame and not AnzeigenVon, so a database without a display manager is told of
    // the move as well.
    if (DatenbankRahmen_klasse* frame = Frame(database))
        frame->ErsetzenSetzen();
}
