#pragma once
// Pieces the text functions share: numbers in the C conventions, language labels, the unit
// word of an exam, stimulus, date and duration texts.
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Zeit.h"

class GFBerechnung_klasse;

namespace textformat {
// FormatFloat of the value (no comma, trimmed, the plus flag as given);
// "--" for a value that is not a finite number.
String_class Zahl(double wert, int breite, int stellen, int plus = 0);
// The same, not trimmed.
String_class ZahlUngetrimmt(double wert, int breite, int stellen);
// Language text `id` (empty when the bundle lacks it).
String_class LoadText(int id);
// " src" for the stimulus size code 10, else " dB".
String_class Einheit(const GFBerechnung_klasse& rec);
// Goldmann numeral, "ZIDEVA" for size 10, "FLICKER III" for 13, else empty.
String_class Groesse(int groesse);
// Stimulus colour text, "FDF" for colour code 7.
String_class Farbe(int farbe);
// Stimulus duration in whole ms, rounded half away from zero.
int Millisekunden(float sekunden);
// A date as text without changing the record's date.
String_class Datum(const Datum_klasse& datum, int jahresStellen, int monatsnamen, int fragezeichen);
// A test duration: "MM:SS"; from an hour on the total minutes.
String_class Testdauer(const Zeit_klasse& dauer);
// The device key word of an instrument type.
String_class Geraet(int instrumentType);
}  // namespace textformat
