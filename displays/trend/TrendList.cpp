#include "displays/trend/TrendList.h"

#include "core/Table.h"
#include "displays/base/PictureListBox.h"
#include "ui/WindowUtilities.h"
#include "ui_TrendForm.h"

namespace trendliste {

AusgabeListbox_klasse* FormAufbauen(QWidget* form)
{
    static const bool registriert = [] {
        RegisterDialogForm<Ui::TrendForm>(163);
        return true;
    }();
    (void)registriert;
    Ui::TrendForm ui;
    ui.setupUi(form);
    return ui.list207;
}

QWidget* Fenster(AusgabeListbox_klasse* liste)
{
    return liste;
}

int Initialisieren(AusgabeListbox_klasse* liste, Table_class& untersuchungen, Table_class* ausgabe)
{
    return liste ? liste->Initialisieren(untersuchungen, ausgabe, nullptr, 1) : 0;
}

int16_t Terminieren(AusgabeListbox_klasse* liste, Table_class* ausgabe)
{
    return liste ? liste->Terminieren(ausgabe) : 0;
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

void SelektionPufferSetzen(AusgabeListbox_klasse* liste, Table_class* puffer)
{
    if (liste)
        *liste->SelektionPuffer() = puffer;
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

int EintragSelektieren(AusgabeListbox_klasse* liste, int32_t schluessel)
{
    return liste ? liste->EintragSelektieren(schluessel) : 0;
}

VirtuelleFlaeche_klasse* AktuelleFlaeche(AusgabeListbox_klasse* liste)
{
    QPoint zelle;
    return liste ? liste->AktuelleFlaeche(zelle) : nullptr;
}

}  // namespace trendliste
