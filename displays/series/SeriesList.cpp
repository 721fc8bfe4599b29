/*
 * Forwards the series window's calls to its picture list box. FormAufbauen supplies the list
 * pointer that the other functions take. Apart from the plain conversion in Fenster, they test it
 * for null and turn a missing list into a neutral result: 0, a null pointer or no action.
 * Initialisieren and Terminieren form a pair over the same surface table.
 */
#include "displays/series/SeriesList.h"

#include "core/Table.h"
#include "displays/base/PictureListBox.h"
#include "ui/WindowUtilities.h"
#include "ui_SeriesForm.h"

namespace serienliste {

AusgabeListbox_klasse* FormAufbauen(QWidget* form)
{
    // A static local is initialised once, so the form is registered on the first call and not
    // again for further series windows.
    static const bool registriert = [] {
        RegisterDialogForm<Ui::SeriesForm>(160);
        return true;
    }();
    (void)registriert;
    Ui::SeriesForm ui;
    // The widgets become children of the form, so the list box outlives the local ui structure
    // that named it.
    ui.setupUi(form);
    return ui.list207;
}

QWidget* Fenster(AusgabeListbox_klasse* liste)
{
    return liste;
}

int Initialisieren(AusgabeListbox_klasse* liste, Table_class& untersuchungen, Table_class* ausgabe)
{
    return liste ? liste->Initialisieren(untersuchungen, ausgabe, nullptr, 0) : 0;
}

int16_t Terminieren(AusgabeListbox_klasse* liste, Table_class* ausgabe)
{
    return liste ? liste->Terminieren(ausgabe) : 0;
}

int16_t GeometrieSetzen(AusgabeListbox_klasse* liste, BildListenBesitzer_klasse* besitzer,
                        const Rechteck_klasse& referenz)
{
    return liste ? liste->GeometrieSetzen(besitzer, referenz, 0) : 0;
}

void StartAuswahlSetzen(AusgabeListbox_klasse* liste, int start)
{
    if (liste)
        liste->StartAuswahlSetzen(start);
}

void AktualisierungSperren(AusgabeListbox_klasse* liste, int sperren)
{
    if (liste)
        liste->AktualisierungSperren(sperren);
}

int Modus(AusgabeListbox_klasse* liste)
{
    return liste ? *liste->Modus() : 0;
}

int ModusSetzen(AusgabeListbox_klasse* liste, int modus)
{
    return liste ? liste->ModusSetzen(modus) : 0;
}

void SelektionPufferSetzen(AusgabeListbox_klasse* liste, Table_class* puffer)
{
    // Stores the table's address, not its contents: the table must live as long as the list uses
    // it.
    if (liste)
        *liste->SelektionPuffer() = puffer;
}

void Zeichnen(AusgabeListbox_klasse* liste, const QRect& update)
{
    // An empty rectangle stands for the whole list.
    if (liste && liste->isVisible())
        liste->update(update.isEmpty() ? liste->rect() : update);
}

VirtuelleFlaeche_klasse* AktuelleFlaeche(AusgabeListbox_klasse* liste)
{
    QPoint zelle;
    return liste ? liste->AktuelleFlaeche(zelle) : nullptr;
}

void HandlerSetzen(AusgabeListbox_klasse* liste, const HandlerLink_class& modus,
                   const HandlerLink_class& klick, const HandlerLink_class& doppel,
                   const HandlerLink_class& shift, const HandlerLink_class& ctrl)
{
    if (!liste)
        return;
    liste->ModusHandlerSetzen(modus);
    liste->KlickHandlerSetzen(klick);
    liste->DoppelKlickHandlerSetzen(doppel);
    liste->ShiftKlickHandlerSetzen(shift);
    liste->CtrlKlickHandlerSetzen(ctrl);
}

}  // namespace serienliste
