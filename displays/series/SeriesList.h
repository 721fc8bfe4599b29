#pragma once
// The series window's calls into its exam picture list box. The list box speaks the list
// control's mouse and key records, the display window the form view's records of the same
// names, so the two never meet in one source file: the window reaches its box through these
// functions (displays/series/SeriesList.cpp).
#include <QRect>
#include <cstdint>

#include "core/HandlerLink.h"

class AusgabeListbox_klasse;
class BildListenBesitzer_klasse;
class QWidget;
class Rechteck_klasse;
class Table_class;
class VirtuelleFlaeche_klasse;

namespace serienliste {

// Builds the series form (template 160) into `form`; the list box of control 207.
AusgabeListbox_klasse* FormAufbauen(QWidget* form);
QWidget* Fenster(AusgabeListbox_klasse* liste);
int Initialisieren(AusgabeListbox_klasse* liste, Table_class& untersuchungen, Table_class* ausgabe);
int16_t Terminieren(AusgabeListbox_klasse* liste, Table_class* ausgabe);
int16_t GeometrieSetzen(AusgabeListbox_klasse* liste, BildListenBesitzer_klasse* besitzer,
                        const Rechteck_klasse& referenz);
void StartAuswahlSetzen(AusgabeListbox_klasse* liste, int start);
void AktualisierungSperren(AusgabeListbox_klasse* liste, int sperren);
int Modus(AusgabeListbox_klasse* liste);
int ModusSetzen(AusgabeListbox_klasse* liste, int modus);
void SelektionPufferSetzen(AusgabeListbox_klasse* liste, Table_class* puffer);
void Zeichnen(AusgabeListbox_klasse* liste, const QRect& update);
// The surface of the list's current cell; null when none.
VirtuelleFlaeche_klasse* AktuelleFlaeche(AusgabeListbox_klasse* liste);
void HandlerSetzen(AusgabeListbox_klasse* liste, const HandlerLink_class& modus,
                   const HandlerLink_class& klick, const HandlerLink_class& doppel,
                   const HandlerLink_class& shift, const HandlerLink_class& ctrl);

}  // namespace serienliste
