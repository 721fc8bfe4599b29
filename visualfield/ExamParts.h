#pragma once
// The typed parts of one exam: patient, the texts as the device delivered them, the exam
// identification, the test parameters (with their strategy part) and the results (with the
// three catch-trial records). The structured raw exam, the exam data object and the
// calculation record hold the same records, so that each is copied field by field from one
// holder to the next.
//
// Plain value records without virtual operations. The comment after a field gives the offset
// of the raw exam block field it is exchanged with (visualfield/RawBlock.h); fields without one
// are not carried by the block.
//
// Initial values: numbers 0, `instrumentType` 4, `backgroundColour` and `stimulusColour` -1,
// `blindSpotX` and `blindSpotY` 100, strings empty, dates empty (day 0, month 0, year 0),
// times 0.
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Zeit.h"

// A number with its kind and a text. In the exam identification: `Code` the program code,
// `Zahl` the kind of that code, `Text` the program name.
class ZahlText_klasse {
public:
    int16_t Code = 0;
    int32_t Zahl = 0;
    String_class Text;
};

class GFPatientTeil_klasse {
public:
    int32_t patientNumber = 0;  // 180
    String_class patientName;   // 184
    Datum_klasse birthDate;     // 248
    String_class patientId;     // 260
    String_class diagnosis;     // 292
};

class GFTextTeil_klasse {
public:
    String_class visualAcuity;  // 356
    String_class sphere;        // 372
    String_class cylinder;      // 388
    String_class axis;          // 404
    String_class pupil;         // 420
};

class GFUntersuchungsTeil_klasse {
public:
    int32_t testNumber = 0;         // 436
    String_class patientNameCopy;   // a copy of the patient name made by the exam data object
    Datum_klasse ageReferenceDate;  // 472
    float age = 0.0f;               // 484, years at the exam
    int32_t eye = 0;                // 488 (letter there); 0 none, 1 left, 2 right, 3 both
    Datum_klasse examDate;          // 492
    Zeit_klasse examTime;           // 504
    int32_t instrumentType = 4;     // 516
    ZahlText_klasse program;        // 520 code, 524 kind, 528 name
    int16_t identShort = 0;         // 518
};

class GFStrategieTeil_klasse {
public:
    int32_t strategyCode = 0;     // 588
    int32_t strategyKind = 0;     // 592; kind 2: no global indices
    int16_t strategyShort = 0;    // 596
    int32_t strategyVariant = 0;  // 600, selects the normal values
    String_class strategyName;    // 604
    Datum_klasse strategyDate;    // 636
    int16_t strategyValue1 = 0;   // 648
    int16_t strategyValue2 = 0;   // 652
    int16_t strategyValue3 = 0;   // 656
};

class GFParameterTeil_klasse {
public:
    float backgroundLuminance = 0.0f;  // 560, cd/m²
    int32_t backgroundColour = -1;     // 564
    int16_t stimulusSize = 0;          // 568
    int32_t stimulusColour = -1;       // 572
    float stimulusDuration = 0.0f;     // 576, seconds
    int16_t decibelShift = 0;          // 580
    int32_t strategyMode = 0;          // 584
    GFStrategieTeil_klasse strategy;
    int16_t parameterShort1 = 0;       // 660
    int32_t fixationTarget = 0;        // 664
    int16_t meridianAngle = 0;         // 668
    int32_t NormwerteVorhanden = 0;    // 1 when normal values are available for the exam
    int32_t NormwerteBerechenbar = 0;  // 1 when the patient's age allows normal values at all
};

// One catch-trial record: answers (or losses) of so many trials.
class FangVersuch_klasse {
public:
    // Fills Prozent, ProzentText and VollText from Anzahl and Gesamt: "13%" and "13% (1/8)"
    // for 1 of 8 (rounded half away from zero), VollText without the bracket for exactly 100
    // trials; -9999 and "-" twice for 0 trials.
    void TexteBilden();

    int16_t Anzahl = 0;  // answers or losses
    int16_t Gesamt = 0;  // trials
    int16_t Prozent = 0;
    int16_t Grenzwert = 0;  // reliability limit in percent
    String_class ProzentText;
    String_class VollText;
};

class GFErgebnisTeil_klasse {
public:
    Zeit_klasse duration;               // 676, test duration
    int16_t stimulusCount = 0;          // 688
    int16_t resultShort1 = 0;           // 692
    int16_t resultShort2 = 0;           // 696
    int16_t resultShort3 = 0;           // 700
    int16_t resultShort4 = 0;           // 704
    int16_t blindSpotX = 100;           // 708, whole degrees; 100 when not known
    int16_t blindSpotY = 100;           // 712
    FangVersuch_klasse fixationLosses;  // 716, 720
    FangVersuch_klasse falsePositives;  // 724, 728
    FangVersuch_klasse falseNegatives;  // 732, 736
    float referenceLevel = 0.0f;        // 740 (whole decibels there)
    float FovealerNormwert = 0.0f;      // foveal normal value of the normal-value computation
    int32_t Reserviert = 0;
};
