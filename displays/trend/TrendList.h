#pragma once
// The trend window's calls into its exam picture list box. The list box speaks the list
// control's mouse and key records, the display window the form view's records of the same
// names, so the two never meet in one source file: the window reaches its box through these
// functions (displays/trend/TrendList.cpp) and the series window's (displays/series/SeriesList.h)
// where the two boxes are driven alike.
#include <QRect>
#include <cstdint>

#include "core/HandlerLink.h"

class AusgabeListbox_klasse;
class BildListenBesitzer_klasse;
class QWidget;
class Rechteck_klasse;
class Table_class;

namespace trendliste {

// Builds the trend form (template 163) into `form`; the list box of control 207.
AusgabeListbox_klasse* FormAufbauen(QWidget* form);
// One surface per exam of `untersuchungen` (key -> GFDaten_klasse*), in trend mode (one column
// per eye present); `ausgabe` receives key -> surface. The box's result.
int Initialisieren(AusgabeListbox_klasse* liste, Table_class& untersuchungen, Table_class* ausgabe);
int16_t GeometrieSetzen(AusgabeListbox_klasse* liste, BildListenBesitzer_klasse* besitzer,
                        const Rechteck_klasse& referenz);
void SichtbarenBereichBerechnen(AusgabeListbox_klasse* liste);
void AuswahlRahmenAnzeigen(AusgabeListbox_klasse* liste, int anzeigen);
void AnzeigeVarianteSetzen(AusgabeListbox_klasse* liste, int variante);
void HandlerSetzen(AusgabeListbox_klasse* liste, const HandlerLink_class& klick,
                   const HandlerLink_class& doppel);

}  // namespace trendliste
