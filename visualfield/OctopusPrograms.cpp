// Octopus instrument, eye, strategy and program codes, and values in tenths of a decibel.
#include "visualfield/OctopusPrograms.h"

// An unknown code and code 7 both give 20, so a caller cannot tell them apart from the result.
// Because the parameter is unsigned, a code stored as a negative 16-bit number arrives as a large
// value and ends in the default.
int OctoGeraetetyp(uint16_t octopusInstrument)
{
    switch (octopusInstrument) {
        case 0:
            return 12;  // Octo101
        case 1:
            return 2;  // Octo123
        case 2:
            return 9;  // Octo500
        case 3:
            return 7;  // Octo201
        case 4:
            return 8;  // Octo2000
        case 5:
            return 17;  // Octo301
        case 6:
            return 18;  // Octo311
        case 7:
            return 20;  // Octo900
        case 8:
            return 21;  // Octo600
        case 100:
            return 0;  // HFA1
        case 101:
            return 13;  // HFA2
        case 102:
            return 33;  // HFA3
        default:
            return 20;
    }
}

// The numbers are not passed through: only 1 keeps its value, while 0 becomes 2 and 2 becomes 3. A
// raw code must therefore be converted exactly once.
int OctoAugeUmsetzen(int16_t octopusEye)
{
    switch (octopusEye) {
        case 0:
            return 2;
        case 1:
            return 1;
        case 2:
            return 3;
        default:
            return 0;
    }
}

int OctoStrategieModus(int octopusStrategy)
{
    // The comparisons bind tighter than the conditional, so the whole chain of three tests selects
    // between 2 and 1. These three codes are also known to OctoStrategieUmsetzen, which turns them
    // into 4, 3 and 41.
    return octopusStrategy == 2 || octopusStrategy == 4 || octopusStrategy == 12 ? 2 : 1;
}

// The mapping cannot be reversed, since codes 5, 7 and 11 all become 12.
int OctoStrategieUmsetzen(int octopusStrategy)
{
    switch (octopusStrategy) {
        case 1:
            return 20;
        case 2:
            return 4;
        case 4:
            return 3;
        case 5:
        case 7:
        case 11:
            return 12;
        case 6:
            return 22;
        case 10:
            return 23;
        case 12:
            return 41;
        default:
            return 0;
    }
}

namespace {

// Supplies the name used when the instrument type has no variant of its own; OctoProgrammName
// replaces it where one exists.
String_class BaseProgramName(int program)
{
    switch (program) {
        case 0:
            return String_class("?");
        case 52:
            return String_class("32-P");
        case 53:
            return String_class("G-P");
        case 80:
            return String_class("ST");
        case 81:
            return String_class("FX");
        case 82:
            return String_class("BG");
        case 83:
            return String_class("NT");
        case 84:
            return String_class("N1");
        case 90:
            return String_class("ET");
        case 91:
            return String_class("FG");
        case 92:
            return String_class("BT");
        case 101:
            return String_class("SARGON");
        case 161:
            return String_class("G1");
        case 162:
            return String_class("D1");
        case 171:
            return String_class("LVC");
        case 172:
            return String_class("LVP");
        case 200:
        case 201:
        case 202:
            return String_class("CT");
        case 221:
            return String_class("M1");
        case 222:
            return String_class("C08");
        default: {
            // Two digits below 100, three otherwise; longer numbers keep their last three digits.
            String_class number;
            number.FormatZeroPadded(program, program < 100 ? 2 : 3, 0);
            return number;
        }
    }
}

}  // namespace

// Starts from the general name and overwrites it only for listed pairs of type and program.
// Program 161, for example, is "G1" on type 7, "G1X" on type 2 and "G2" on type 20.
String_class OctoProgrammName(int instrumentType, int programNumber)
{
    String_class name = BaseProgramName(programNumber);
    switch (instrumentType) {
        case 7:  // Octo201
            // Subtracting 150 leaves a single digit from 1 to 9, so 155 becomes "F5". On the other
            // types 155 keeps its plain number as name.
            if (programNumber >= 151 && programNumber <= 159)
                name = String_class("F") + String_class(programNumber - 150);
            else if (programNumber == 190)
                name = "J0";
            break;
        case 2:   // Octo123
        case 17:  // Octo301
        case 18:  // Octo311
            if (programNumber == 80)
                name = "STX";
            else if (programNumber == 161)
                name = "G1X";
            else if (programNumber == 221)
                name = "M1X";
            break;
        case 12:  // Octo101
        case 20:  // Octo900
        case 21:  // Octo600
            // Program 80 has no variant in this group and stays "ST", unlike in the group above.
            if (programNumber == 161)
                name = "G2";
            else if (programNumber == 221)
                name = "M2";
            break;
        default:
            break;
    }
    return name;
}

int16_t OctoProgrammAusKennung(int instrumentType, const void* identification)
{
    // The type is checked before the bytes are touched, so for an unlisted type the result is 0
    // and the pointer is not read.
    switch (instrumentType) {
        case 2:
        case 12:
        case 17:
        case 18:
        case 20:
        case 21:
            break;
        default:
            return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(identification);
    // Byte 11 is evaluated only when bytes 12 and 13 hold 23 and 25; any other pair gives program
    // 200, which is named "CT".
    if (bytes[13] != 25 || bytes[12] != 23)
        return 200;
    switch (bytes[11]) {
        case 20:
            return 80;
        case 21:
            return 161;
        case 22:
            return 200;
        default:
            return 0;
    }
}

int16_t ZehntelRunden(int16_t tenths)
{
    // This test must come before the rounding: -1 would otherwise become (-1 + 5) / 10 = 0 and be
    // returned as -2 instead of 105.
    if (tenths <= -1)
        return 105;
    // The sum is formed in int, so even 32767 + 5 does not overflow. 14 gives 1 and 15 gives 2,
    // while 0 to 4 give 0 and so become -2 below.
    const int16_t decibels = static_cast<int16_t>((tenths + 5) / 10);  // half away from zero
    return decibels <= 0 ? int16_t{-2} : decibels;
}
