#pragma once
// Octopus perimeter codes turned into the system's own: instrument types, eye codes, internal
// strategy numbers, program names and whole-decibel values. Free functions without state; the
// converters of Octopus 101, 1-2-3 and 301 records use them while they fill a raw exam.
#include <cstdint>

#include "core/StringClass.h"

// Octopus instrument code (read unsigned) to instrument type; unknown codes give 20 (Octo900).
int OctoGeraetetyp(uint16_t octopusInstrument);
// Octopus eye code to eye code: 0 right (2), 1 left (1), 2 both (3), anything else none (0).
int OctoAugeUmsetzen(int16_t octopusEye);
// Strategy mode for the raw block's strategyMode: 2 for strategy codes 2, 4 and 12, else 1.
int OctoStrategieModus(int octopusStrategy);
// Internal strategy number for the raw block's strategyVariant; 0 for codes without one.
int OctoStrategieUmsetzen(int octopusStrategy);
// Program name text of a program number on an instrument type ("G1", "M2", "F5", "07", ...).
String_class OctoProgrammName(int instrumentType, int programNumber);
// Program number from the identification bytes of an Octopus record; reads bytes 11, 12 and 13
// of the field, which must hold at least 14 bytes.
int16_t OctoProgrammAusKennung(int instrumentType, const void* identification);
// Tenths of a decibel to whole decibels: 105 (no value) for -1 and below, -2 (absolute
// defect) for a rounded result of 0 or less.
int16_t ZehntelRunden(int16_t tenths);
