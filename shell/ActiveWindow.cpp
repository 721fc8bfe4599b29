/*
 * Works out afresh on each call what the active MDI child stands for; pointers that do not apply
 * stay null.
 */
#include "shell/ActiveWindow.h"

#include <QMdiSubWindow>

#include "database/ProductDatabase.h"
#include "database/TestListWindow.h"
#include "displays/manager/DisplayContainer.h"
#include "shell/MainFrame.h"
#include "ui/Application.h"

MainFrame_class* HauptRahmen()
{
    Application_class* app = Application_class::Instance();
    return app ? dynamic_cast<MainFrame_class*>(app->MainWindow()) : nullptr;
}

AktivesFenster AktivesFenster::Ermitteln()
{
    AktivesFenster aktiv;
    MainFrame_class* frame = HauptRahmen();
    QMdiSubWindow* child = frame ? frame->Client()->activeSubWindow() : nullptr;
    if (!child)
        return aktiv;
    aktiv.container = dynamic_cast<DisplayContainer_klasse*>(child);
    aktiv.datenbank = Datenbank_klasse::DatenbankZuFensterSuchen(child);
    // A display container without a database still returns with container set.
    if (!aktiv.datenbank)
        return aktiv;
    aktiv.produkt = dynamic_cast<VelmorinDatenbank_klasse*>(aktiv.datenbank);
    auto* liste = dynamic_cast<TestlisteFenster_klasse*>(aktiv.datenbank->TestlisteFenster());
    // A container in front leaves testliste null; otherwise the list must lie inside the active
    // child, not merely exist for its database.
    if (!aktiv.container && liste && child->isAncestorOf(liste))
        aktiv.testliste = liste;
    return aktiv;
}
