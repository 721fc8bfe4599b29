#pragma once
// Instrument type codes and the stimulus and test conditions that count as standard for each.
//
// Every exam carries an instrument type code 0..46 (the device type code of the core name
// tables). Of the 47 codes, 28 name an instrument; the others are placeholders or receiver
// codes and are never valid as the instrument of an exam. Each code belongs to a family:
//   0 HFA (0, 13, 33)               1 Octopus (1, 2, 7, 8, 9, 12, 17, 18, 20, 21)
//   2 Oculus (15, 16, 35, 36)       3 Peristat (11)      4 M700 (19)     5 HEP (30)
//   6 KOWA (37)                     7 SmartSysVR (38)    8 PTS (39, 40, 41)
//   9 Frey, Tomey, Rodenstock (43, 44, 45)              10 every other code
// A code below 0 or above 46 behaves as code 46 (family 10, receiver code 4, no luminance, no
// shift) in every function here, except that GeraetetypPruefen also clears it.
//
// Free functions without state. StandardStimulusGroesse, StandardStimulusDauer and
// StandardAbsolutdefektGrenze show a modal warning for a family-10 type and then return their
// family-10 value; they belong to the user-interface thread.
#include <cstdint>

#include "core/StringClass.h"

// Receiver code of the type: the device code that selects the receiver plug-in (0 HFA; 2, 17,
// 42 Octopus; 14, 34 PDIF/DICOM; 1 and 4 none).
int GeraetetypGruppe(int instrumentType);
// Sets the type to 0 unless it is one of the 28 instrument codes.
void GeraetetypPruefen(int* instrumentType);
// Family 0..10.
int GeraeteFamilie(int instrumentType);
// 3 (both eyes) for program 29 on types 0 and 13; otherwise the eye code as given.
int AugeFuerProgramm(int eye, int instrumentType, int programCode);

// Goldmann size number (3 = size III); 0 with a warning for family 10.
int8_t StandardStimulusGroesse(int instrumentType);
// Seconds; 0 with a warning for family 10.
float StandardStimulusDauer(int instrumentType, int programCode);
// Stimulus colour code of the raw exam block (15 or 2).
int StandardStimulusFarbe(int instrumentType);
// Background colour code of the raw exam block (15 or 7).
int StandardHintergrundFarbe(int instrumentType);
// cd/m².
float StandardHintergrundLeuchtdichte(int instrumentType);
// The decibel shift a converter stores when the device record gives none.
int16_t StandardDezibelVerschiebung(int instrumentType);
// Whole decibels; a measured value at or below it is an absolute defect. -1 with a warning for
// family 10.
int16_t StandardAbsolutdefektGrenze(int instrumentType);
// The value stored for an absolute defect (whole decibels).
int16_t StandardDefektwert(int instrumentType);

// Strategy kind of an internal strategy number: 2 or 3.
int StrategieArt(int strategy);

// Display name of a program: the trimmed name, for the Oculus family combined with the name of
// its test area, and "Prog#<n>" when that leaves nothing. The program number is 8-bit.
String_class ProgrammAnzeigeName(const String_class& programName, int instrumentType, uint8_t programNumber,
                                 int16_t pointCount);
