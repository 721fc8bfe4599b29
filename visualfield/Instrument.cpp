// Instrument type codes, families and the standard stimulus and test conditions.
#include "visualfield/Instrument.h"

#include "core/MessageService.h"

namespace {

// The table rows are initialised by position, so this field order must match their column order.
// Each accessor below reads one field through Row.
struct InstrumentRow {
    int family;       // 10: not an instrument
    int receiver;     // receiver code
    float luminance;  // background luminance, cd/m²
    int16_t shift;    // decibel shift
};

// Indexed by the instrument type code; codes are stored in exams and must never move.
constexpr InstrumentRow kInstruments[] = {
    {0, 0, 10.0f, 25},   // 0 HFA1
    {1, 1, 1.27f, 24},   // 1 Octopus
    {1, 2, 10.0f, 21},   // 2 Octo123
    {10, 4, 0.0f, 0},    // 3
    {10, 4, 0.0f, 0},    // 4 NoDevice
    {10, 4, 0.0f, 0},    // 5 AnyDevice
    {10, 4, 0.0f, 0},    // 6 EqualDevice
    {1, 1, 1.27f, 24},   // 7 Octo201
    {1, 1, 1.27f, 24},   // 8 Octo2000
    {1, 1, 1.27f, 24},   // 9 Octo500
    {10, 4, 0.0f, 0},    // 10
    {3, 14, 10.0f, 24},  // 11 Peristat
    {1, 42, 1.27f, 24},  // 12 Octo101
    {0, 0, 10.0f, 25},   // 13 HFA2
    {10, 14, 0.0f, 0},   // 14 PDIF receiver
    {2, 14, 10.0f, 15},  // 15 TwinF
    {2, 14, 10.0f, 15},  // 16 CenterF
    {1, 17, 10.0f, 21},  // 17 Octo301
    {1, 17, 10.0f, 21},  // 18 Octo311
    {4, 14, 3.2f, 0},    // 19 M700
    {1, 42, 10.0f, 21},  // 20 Octo900
    {1, 42, 10.0f, 21},  // 21 Octo600
    {10, 4, 0.0f, 0},    // 22
    {10, 4, 0.0f, 0},    // 23
    {10, 4, 0.0f, 0},    // 24
    {10, 34, 0.0f, 0},   // 25
    {10, 4, 0.0f, 0},    // 26
    {10, 4, 0.0f, 0},    // 27
    {10, 4, 0.0f, 0},    // 28
    {10, 4, 0.0f, 0},    // 29
    {5, 14, 0.0f, 0},    // 30 HEP
    {10, 4, 0.0f, 0},    // 31
    {10, 4, 0.0f, 0},    // 32
    {0, 34, 10.0f, 25},  // 33 HFA3
    {10, 34, 0.0f, 0},   // 34 DICOM receiver
    {2, 14, 10.0f, 15},  // 35 EasyF
    {2, 14, 10.0f, 15},  // 36 SmartF
    {6, 14, 10.0f, 0},   // 37 KOWA
    {7, 34, 2.0f, 0},    // 38 SmartSysVR
    {8, 34, 0.0f, 0},    // 39 PTS2000
    {8, 34, 0.0f, 0},    // 40 PTS925W
    {8, 34, 0.0f, 0},    // 41 PTS920
    {10, 42, 0.0f, 0},   // 42 EyeSuite receiver
    {9, 34, 10.0f, 0},   // 43 Frey600
    {9, 34, 10.0f, 0},   // 44 Tomey
    {9, 34, 10.0f, 0},   // 45 Rodenst2
    {10, 4, 0.0f, 0},    // 46 DefinitionOverrun
};
constexpr int kInstrumentCount = sizeof kInstruments / sizeof kInstruments[0];
// The last row doubles as the fallback for codes out of range, so a code appended at the end would
// take over that role. This check stops the build whenever the row count changes.
static_assert(kInstrumentCount == 47);

// The same number as in the family column; being a constant expression, it can also stand as a
// case label.
constexpr int kUndefinedFamily = 10;

const InstrumentRow& Row(int instrumentType)
{
    // Both ends are checked before indexing, so -1 and 47 both read row 46. The returned reference
    // points into the constant table and stays valid for the whole run.
    if (instrumentType < 0 || instrumentType >= kInstrumentCount)
        instrumentType = kInstrumentCount - 1;
    return kInstruments[instrumentType];
}

void WarnUndefined(const char* text)
{
    MessageService_class::ShowWarning(MessageService_class::Build::Small, 0, text);
}

}  // namespace

int GeraetetypGruppe(int instrumentType)
{
    // The receiver column does not identify the family: types 0 and 33 are both family 0 but give
    // 0 and 34 here.
    return Row(instrumentType).receiver;
}

void GeraetetypPruefen(int* instrumentType)
{
    // The family decides, so placeholder 3, receiver code 34 and the out-of-range 99 all become 0,
    // while 33 stays. The pointer must not be null.
    if (GeraeteFamilie(*instrumentType) == kUndefinedFamily)
        *instrumentType = 0;
}

int GeraeteFamilie(int instrumentType)
{
    return Row(instrumentType).family;
}

int AugeFuerProgramm(int eye, int instrumentType, int programCode)
{
    // The test names type codes and not the family, so type 33 is left out: eye 1 with program 29
    // gives 3 on type 13 but 1 on type 33.
    if ((instrumentType == 0 || instrumentType == 13) && programCode == 29)
        return 3;
    return eye;
}

int8_t StandardStimulusGroesse(int instrumentType)
{
    if (GeraeteFamilie(instrumentType) == kUndefinedFamily) {
        WarnUndefined("Error: Standard stimulus size\n\n undefined instrument type");
        return 0;
    }
    return 3;
}

float StandardStimulusDauer(int instrumentType, int programCode)
{
    switch (GeraeteFamilie(instrumentType)) {
        case 0:
            // The comparisons are evaluated before the conditional operator: program 26, 28 or 29
            // gives 0.5 s, any other program 0.2 s.
            return programCode == 26 || programCode == 28 || programCode == 29 ? 0.5f : 0.2f;
        case 1:
            return programCode == 82 ? 0.5f : 0.1f;
        case 2:
        case 3:
        case 4:
        case 9:
            return 0.2f;
        case 7:
            return 0.4f;
        // These families give 0 without a warning, so a result of 0 alone does not show that the
        // type is undefined.
        case 5:
        case 6:
        case 8:
            return 0.0f;
        // Families 0 to 9 are all listed above, so only family 10 gets here. A new family needs
        // its own case, or it would raise this warning.
        default:
            WarnUndefined("Error: Standard stimulus duration\n\n undefined instrument type");
            return 0.0f;
    }
}

int StandardStimulusFarbe(int instrumentType)
{
    const int family = GeraeteFamilie(instrumentType);
    // Within family 8 only type 41 gives 2; types 39 and 40 give 15. An undefined type also gives
    // 15, without a warning.
    if (family == 3 || family == 4 || (family == 8 && instrumentType == 41))
        return 2;
    return 15;
}

int StandardHintergrundFarbe(int instrumentType)
{
    return GeraeteFamilie(instrumentType) == 3 ? 7 : 15;
}

float StandardHintergrundLeuchtdichte(int instrumentType)
{
    // Defined types such as 30 and 39 hold 0 as well, so a zero cannot serve as the test for an
    // undefined type.
    return Row(instrumentType).luminance;
}

int16_t StandardDezibelVerschiebung(int instrumentType)
{
    return Row(instrumentType).shift;
}

int16_t StandardAbsolutdefektGrenze(int instrumentType)
{
    switch (GeraeteFamilie(instrumentType)) {
        case 0:
        case 1:
        case 9:
            return 0;
        case 4:
            return -3;
        case kUndefinedFamily:
            WarnUndefined("Error: Absolute defect limit\n\n undefined instrument type");
            return -1;
        // Families 2, 3, 5, 6, 7 and 8 share this limit.
        default:
            return -2;
    }
}

// In each family this value is at or below StandardAbsolutdefektGrenze, so a stored defect is
// recognised as one again: type 19 has -3 against -3, type 0 has -2 against 0. Change the two
// functions together. Family 10 gives its value here without a warning.
int16_t StandardDefektwert(int instrumentType)
{
    switch (GeraeteFamilie(instrumentType)) {
        case 1:
        case 9:
            return 0;
        case 4:
            return -3;
        case kUndefinedFamily:
            return -1;
        default:
            return -2;  // HFA included: its limit is 0, its stored defect value -2
    }
}

int StrategieArt(int strategy)
{
    switch (strategy) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 24:
        case 41:
        case 55:
        case 56:
        case 57:
        case 65:
            return 2;
        // Any number not listed, a negative one included, counts as kind 3.
        default:
            return 3;
    }
}

namespace {

// Name of the test area of an Oculus program; empty when the program has none or the name
// already says it.
String_class OculusAreaText(const String_class& name, int program, int pointCount)
{
    auto names = [&name](const char* text) { return name.Contains(text, 0) == 1; };
    // Fixed area names: the area text unless the name already holds it.
    auto fixed = [&names](const char* text) { return String_class(names(text) ? "" : text); };

    switch (program) {
        case 1: {
            if (names("Area"))
                return String_class();
            // The first threshold reached wins: 130 points fail 185, reach 125 and give "AREA-2".
            // Testing a lower threshold earlier would let it take the larger counts.
            String_class area("AREA-");
            // From the largest threshold down: 64..66 points give 8 and 59..63 give 7.
            if (pointCount >= 185)
                area += "1";
            else if (pointCount >= 125)
                area += "2";
            else if (pointCount >= 67)
                area += "3";
            else if (pointCount >= 64)
                area += "8";
            else if (pointCount >= 59)
                area += "7";
            else if (pointCount >= 51)
                area += "4";
            return area;
        }
        case 2: {
            if (names("AREA"))
                return String_class();
            String_class area("AREA");
            // 90 points or more give "AREA6", 40 to 89 give "AREA5", and fewer leave plain "AREA".
            if (pointCount >= 90)
                area += "6";
            else if (pointCount >= 40)
                area += "5";
            return area;
        }
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
            if (names("AREA"))
                return String_class();
            // Programs 11 to 18 become "AREA-1" to "AREA-8".
            return String_class("AREA-") + String_class(program - 10);
        case 47:
            return fixed("10-2");
        case 52:
            return fixed("P-60");
        case 136:
            return fixed("Esterman");
        case 222:
            return fixed("30x24");
        case 252:
            return fixed("Quick");
        case 253:
            return fixed("Training");
        case 62:
            // A name holding "FeV-70plus" also contains "FeV-70", so this one test covers both
            // forms.
            return names("FeV-70") ? String_class()
                                   : String_class(pointCount >= 120 ? "FeV-70plus" : "FeV-70");
        case 250:
            // 56 points still give "24-2"; 57 give "24-2bs".
            return names("24-2") ? String_class() : String_class(pointCount > 56 ? "24-2bs" : "24-2");
        case 251:
            return names("30-2") ? String_class() : String_class(pointCount > 78 ? "30-2bs" : "30-2");
        default:
            return String_class();
    }
}

}  // namespace

String_class ProgrammAnzeigeName(const String_class& programName, int instrumentType, uint8_t programNumber,
                                 int16_t pointCount)
{
    String_class name(programName);
    name.Trim();
    String_class result(name);

    if (GeraeteFamilie(instrumentType) == 2) {
        const String_class area = OculusAreaText(name, programNumber, pointCount);
        // The separator is used only between two non-empty parts. Otherwise the plain
        // concatenation yields whichever part exists, or an empty text that the fallback below
        // replaces.
        if (area.HasText() && name.HasText())
            result = area + " - " + name;
        else
            result = area + name;
    }

    // The cast hands over a plain int, because uint8_t is a character type and could otherwise be
    // taken for a single character.
    if (result.empty())
        result = String_class("Prog#") + String_class(static_cast<int>(programNumber));
    return result;
}
