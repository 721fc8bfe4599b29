#pragma once
// What the three Octopus record conversions (1-2-3, 301, 101) share: the error text of the last
// conversion, the frame of a conversion, the taking of a record image, the point tables and the
// steps that turn the measured points of a record into the points of a raw exam, and the parts
// of the raw exam's header that every record fills alike (strategy, catch trials).
//
// The error text is module-wide: every conversion sets it to "??" when it starts and to a
// sentence naming the damage when it refuses a record; the receiver's pick-up puts it into the
// import error report of a failed file. Used by one thread at a time (the receiver's tick).
#include <cstdint>
#include <functional>
#include <span>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Zeit.h"

class GFParameterTeil_klasse;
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

// Refusal: true, with the error text saying so, when the `vorhanden` bytes of a record of the
// `geraet` are fewer than the `benoetigt` bytes the conversion reads.
bool ZuKurz(const char* geraet, int32_t vorhanden, int32_t benoetigt);

// One conversion into `ziel`: the error text back to "??", `ziel` emptied and made structured,
// then `umwandeln`, whose result is returned. An exception from it is reported through
// Velmorin_klasse::FehlerMelden with the conversion's `quelle` and `zeile` and gives -1.
int16_t Umwandlung(GFRohdaten_klasse& ziel, const char* quelle, int zeile,
                   const std::function<int16_t()>& umwandeln);

// Fills `bild` with the bytes of `puffer` from byte `ab` on, as far as the `laenge` bytes that
// came from the file reach, and with zero beyond. Returns the bytes taken (0 without a buffer).
int32_t BildFuellen(std::span<uint8_t> bild, const uint8_t* puffer, int32_t laenge, int32_t ab);

// Where a record keeps its point entries: the record offset of the first, the bytes of one, how
// many it holds, and the offsets within an entry of the 16-bit fields read (the second value the
// last of them). `belegt`: the offset of a field that is 0 in an entry without a point, or -1
// when every entry holds one.
struct PunktTabelle {
    int start;
    int groesse;
    int eintraege;
    int x;
    int y;
    int wert1;
    int wert2;
    int belegt = -1;
};

// The point of entry `i` of the record image `record`.
MessPunkt PunktLesen(const uint8_t* record, const PunktTabelle& tabelle, int i);

// Bytes of a record a conversion of `anzahl` points reads: up to `kopfFelderEnde` without
// points, else up to the second value of the last entry converted.
int32_t BenoetigteLaenge(const PunktTabelle& tabelle, int32_t kopfFelderEnde, int anzahl);

// The points of a 1-2-3 or 301 record: those of the first `anzahl` entries (at most the entries
// held; an entry without a point takes no place) through PunktUebernehmen, then
// PhasenZusatzAnhaengen, ErgebnisCodesSetzen and NullwerteAlsDefekt.
void PunkteUmwandeln(GFRohdaten_klasse& ziel, const uint8_t* record, const PunktTabelle& tabelle, int anzahl);

// The strategy of the parameter part: the `modus`, the device's `code`, the internal `variante`
// and its kind (StrategieArt); no name, no values.
void StrategieSetzen(GFParameterTeil_klasse& parameter, int32_t modus, int32_t code, int32_t variante);

// The six catch-trial counts of a record, in the order in which every Octopus record keeps them.
struct Kontrollen {
    int16_t fixVersuche = 0;
    int16_t fixVerluste = 0;
    int16_t falschPosVersuche = 0;
    int16_t falschPos = 0;
    int16_t falschNegVersuche = 0;
    int16_t falschNeg = 0;
};

// The catch-trial counts as six 16-bit numbers one after the other from `offset` of `record`.
Kontrollen KontrollenLesen(const uint8_t* record, int offset);

// The results part of `ziel`: the exam's `dauer`, the blind spot not known (100, 100), the
// fixation trials as the stimulus count, the catch trials, Reserviert 0.
void ErgebnisseSetzen(GFRohdaten_klasse& ziel, const Zeit_klasse& dauer, const Kontrollen& kontrollen);

// The date of day, month and year as a record gives them (see Datum_klasse::Tag and friends).
Datum_klasse DatumAusTeilen(int tag, int monat, int jahr);
// The time of hours, minutes and seconds.
Zeit_klasse ZeitAusTeilen(int stunde, int minute, int sekunde);

}  // namespace octopus
