/*
 * Forwards the trend window's calls to its exam picture list box and builds the form that contains
 * it. The forwarding functions accept a null list box: they then do nothing, or return 0 where a
 * result is due.
 */
#include "displays/trend/TrendList.h"

#include "core/Table.h"
#include "displays/base/PictureListBox.h"
#include "ui/WindowUtilities.h"
#include "ui_TrendForm.h"

namespace trendliste {

AusgabeListbox_klasse* FormAufbauen(QWidget* form)
{
    // The static initialiser registers the form class on the first call only, however many forms
    // are built.
    static const bool registriert = [] {
        RegisterDialogForm<Ui::TrendForm>(163);
        return true;
    }();
    (void)registriert;
    // The Ui object may go out of scope, since it only holds pointers; the widgets belong to form
    // through Qt's parent relation, including the returned list box.
    Ui::TrendForm ui;
    ui.setupUi(form);
    return ui.list207;
}

int Initialisieren(AusgabeListbox_klasse* liste, Table_class& untersuchungen, Table_class* ausgabe)
{
    return liste ? liste->Initialisieren(untersuchungen, ausgabe, nullptr, 1) : 0;
}

int16_t GeometrieSetzen(AusgabeListbox_klasse* liste, BildListenBesitzer_klasse* besitzer,
                        const Rechteck_klasse& referenz)
{
    return liste ? liste->GeometrieSetzen(besitzer, referenz, 1) : 0;
}

void SichtbarenBereichBerechnen(AusgabeListbox_klasse* liste)
{
    if (liste)
        liste->SichtbarenBereichBerechnen();
}

void AuswahlRahmenAnzeigen(AusgabeListbox_klasse* liste, int anzeigen)
{
    if (liste)
        *liste->AuswahlRahmenAnzeigen() = anzeigen;
}

void AnzeigeVarianteSetzen(AusgabeListbox_klasse* liste, int variante)
{
    if (liste)
        *liste->AnzeigeVariante() = variante;
}

void HandlerSetzen(AusgabeListbox_klasse* liste, const HandlerLink_class& klick,
                   const HandlerLink_class& doppel)
{
    if (!liste)
        return;
    liste->KlickHandlerSetzen(klick);
    liste->DoppelKlickHandlerSetzen(doppel);
}

}  // namespace trendliste
