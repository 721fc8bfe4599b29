#pragma once
// What the three Octopus record conversions (1-2-3, 301, 101) share: the error text of the last
// conversion and the steps that turn the measured points of a record into the points of a raw
// exam.
//
// The error text is module-wide: every conversion sets it to "??" when it starts and to a
// sentence naming the damage when it refuses a record; the receiver's pick-up puts it into the
// import error report of a failed file. Used by one thread at a time (the receiver's tick).
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Zeit.h"

class GFRohdaten_klasse;

// The error text of the last Octopus record conversion ("??" unless a record was refused).
String_class& OctoUmwandlungsFehlerText();

namespace octopus {

// A position in tenths of a degree as 1/256 degree: x 256 / 10, rounded half away from zero,
// held to the int16 range.
int16_t ZehntelGradNach256(int16_t zehntel);

// One measured point of a device record as the conversions read it.
struct MessPunkt {
    int16_t x = 0;      // tenths of a degree
    int16_t y = 0;      // tenths of a degree
    int16_t wert1 = 0;  // tenths of a decibel, negative = no value
    int16_t wert2 = 0;  // retest, tenths of a decibel
};

// Appends the point to the raw exam's points (structured form, count starting at 0): the
// position, the first value through ZehntelRunden; a first value of 105 drops the point (the
// count does not advance); otherwise the second value through ZehntelRunden and a third value
// of 105. Nothing is taken once the raw exam holds 400 points.
void PunktUebernehmen(GFRohdaten_klasse& ziel, const MessPunkt& punkt);

// The phase text " (1,2,3)", " (1,2)", " (1,3)" or " (1)" of the points taken: some second
// value below 50 and some first value of 50 or more, only the former, only the latter, neither.
String_class PhasenZusatz(GFRohdaten_klasse& ziel);

// Appends PhasenZusatz to the program name when the program measures in phases (codes 161,
// 200, 201, 202 and 221).
void PhasenZusatzAnhaengen(GFRohdaten_klasse& ziel);

// Result codes of the points taken: for a first value of 50 or more, 100, 101 and 102 become
// 101, 102 and 103 in both values, and a second value below 50 then moves into the first when
// that is 102 and is itself replaced by 105. Then, on a program of strategy kind 2, a first
// value below 50 moves into the second, the first becomes 111 and the internal strategy 6.
void ErgebnisCodesSetzen(GFRohdaten_klasse& ziel);

// First and second values of 0 become -2 (absolute defect).
void NullwerteAlsDefekt(GFRohdaten_klasse& ziel);

// A record of the `geraet` that counts more points (`anzahl`) than the `platz` entries it holds
// is converted with the entries it holds; the conversion notes the cut here, on top of
// kPunktzahlNotiz in the log folder (the newest 200 notes kept). Nothing for a count that fits.
void KuerzungNotieren(const char* geraet, int anzahl, int platz);
inline constexpr const char* kPunktzahlNotiz = "OCTOPUS-POINT-COUNT.txt";

// Refusal: the error text for a record of the `geraet` shorter than the bytes the conversion
// reads.
void FehlerZuKurz(const char* geraet, int32_t vorhanden, int32_t benoetigt);

// The date of day, month and year as a record gives them (see Datum_klasse::Tag and friends).
Datum_klasse DatumAusTeilen(int tag, int monat, int jahr);
// The time of hours, minutes and seconds.
Zeit_klasse ZeitAusTeilen(int stunde, int minute, int sekunde);

}  // namespace octopus
