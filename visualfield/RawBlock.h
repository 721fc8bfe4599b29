#pragma once
// The raw exam block: the flat record of exactly 15328 bytes in which an exam travels between
// the receiver plug-ins, the exchange folder, the databases, the clipboard and the displays.
//
// Layout rules:
// - little endian; offsets from the first byte; int16/int32 two's complement, float32 IEEE;
// - most 16-bit fields stand in a 4-byte slot whose last two bytes are unused;
// - texts are code page 1252 in fixed-width fields: a writer clears the field and copies at
//   most its width (no terminator when the text fills it); a reader stops at the first zero
//   byte and never reads past the field;
// - dates: day, month, year, two-digit-year flag, each 16 bits (day 0, month 0, year 0 = none);
// - times: hour, minute, second, each 16 bits in a 4-byte slot;
// - point coordinates: int16 in 1/256 degree; point values: int16 decibels, above 100 a code.
// Unused and reserved bytes are zero in a new block; readers ignore them.
//
// Every field is read and written here, byte by byte at its offset; no structure is laid over
// the bytes.
#include <array>
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Zeit.h"

namespace rohblock {

constexpr int kGroesse = 15328;
constexpr int kKopfWert = 32;
constexpr int kMaxPunkte = 400;

// --- Head and file name --------------------------------------------------------------------
constexpr int kBlockSize = 0;     // int32, always 15328
constexpr int kHeadValue = 4;     // int32, always 32
constexpr int kRecordNumber = 8;  // int32
constexpr int kBlockHandle = 12;  // int32, handle of the writing process's block
constexpr int kReserved = 16;     // 32 bytes, not written here
constexpr int kReservedWidth = 32;
constexpr int kFileName = 48;  // text
constexpr int kFileNameWidth = 128;
constexpr int kExamKind = 176;  // int16
// Start of the part that an exam object copies to another one (everything from examKind on).
constexpr int kExamPartStart = kExamKind;

// --- Patient -------------------------------------------------------------------------------
constexpr int kPatientNumber = 180;  // int32
constexpr int kPatientName = 184;    // text
constexpr int kPatientNameWidth = 64;
constexpr int kBirthDate = 248;  // date
constexpr int kPatientId = 260;  // text
constexpr int kPatientIdWidth = 32;
constexpr int kDiagnosis = 292;  // text
constexpr int kDiagnosisWidth = 64;

// --- Texts as the device delivered them (16 bytes each) -------------------------------------
constexpr int kTextWidth = 16;
constexpr int kVisualAcuity = 356;
constexpr int kSphere = 372;
constexpr int kCylinder = 388;
constexpr int kAxis = 404;
constexpr int kPupil = 420;

// --- Exam identification -------------------------------------------------------------------
constexpr int kTestNumber = 436;        // int32
constexpr int kAgeReferenceDate = 472;  // date
constexpr int kAge = 484;               // float32
constexpr int kEye = 488;               // int16, letter 'D', 'S', 'B', 'N'
constexpr int kExamDate = 492;          // date
constexpr int kExamTime = 504;          // time
constexpr int kExamSecond = 512;        // int16, the second of the exam time
constexpr int kInstrumentType = 516;    // int16
constexpr int kIdentShort = 518;        // int16
constexpr int kProgramCode = 520;       // int32
constexpr int kProgramCodeKind = 524;   // int16
constexpr int kProgramName = 528;       // text
constexpr int kProgramNameWidth = 32;

// --- Test parameters -----------------------------------------------------------------------
constexpr int kBackgroundLuminance = 560;  // float32
constexpr int kBackgroundColour = 564;     // int16
constexpr int kStimulusSize = 568;         // int16
constexpr int kStimulusColour = 572;       // int16
constexpr int kStimulusDuration = 576;     // float32
constexpr int kDecibelShift = 580;         // int16
constexpr int kStrategyMode = 584;         // int16
constexpr int kStrategyCode = 588;         // int32
constexpr int kStrategyKind = 592;         // int16
constexpr int kStrategyShort = 596;        // int16
constexpr int kStrategyVariant = 600;      // int16
constexpr int kStrategyName = 604;         // text
constexpr int kStrategyNameWidth = 32;
constexpr int kStrategyDate = 636;     // date
constexpr int kStrategyValue1 = 648;   // int16
constexpr int kStrategyValue2 = 652;   // int16
constexpr int kStrategyValue3 = 656;   // int16
constexpr int kParameterShort1 = 660;  // int16
constexpr int kFixationTarget = 664;   // int16
constexpr int kMeridianAngle = 668;    // int16

// --- Results -------------------------------------------------------------------------------
constexpr int kDuration = 676;        // time (hours, minutes, seconds)
constexpr int kStimulusCount = 688;   // int16
constexpr int kResultShort1 = 692;    // int16
constexpr int kResultShort2 = 696;    // int16
constexpr int kResultShort3 = 700;    // int16
constexpr int kResultShort4 = 704;    // int16
constexpr int kBlindSpotX = 708;      // int16
constexpr int kBlindSpotY = 712;      // int16
constexpr int kFixationLosses = 716;  // catch trials (answers, trials)
constexpr int kFalsePositives = 724;  // catch trials
constexpr int kFalseNegatives = 732;  // catch trials
constexpr int kReferenceLevel = 740;  // int16, whole decibels

// --- Points --------------------------------------------------------------------------------
constexpr int kPointCount = 752;  // int16, 0..400
constexpr int kPointPositions = 756;
constexpr int kPointPositionStride = 8;
constexpr int kPointResults = 3956;
constexpr int kPointResultStride = 28;
constexpr int kExamFlag = 15192;  // int16

// Offsets of the parts of one point i (0..399).
constexpr int PointX(int i)
{
    return kPointPositions + kPointPositionStride * i;
}
constexpr int PointY(int i)
{
    return kPointPositions + kPointPositionStride * i + 4;
}
constexpr int Value1(int i)
{
    return kPointResults + kPointResultStride * i;
}
constexpr int Value2(int i)
{
    return kPointResults + kPointResultStride * i + 4;
}
constexpr int Value3(int i)
{
    return kPointResults + kPointResultStride * i + 16;
}
constexpr int NormalValue(int i)
{
    return kPointResults + kPointResultStride * i + 24;
}

// Parts of a date, a time and a catch-trial record, relative to the field's offset.
constexpr int kDateDay = 0;
constexpr int kDateMonth = 4;
constexpr int kDateYear = 8;
constexpr int kDateTwoDigitYear = 10;
constexpr int kTimeHour = 0;
constexpr int kTimeMinute = 4;
constexpr int kTimeSecond = 8;
constexpr int kCatchAnswers = 0;
constexpr int kCatchTrials = 4;

static_assert(PointX(kMaxPunkte) == kPointResults, "point positions end where the results start");
static_assert(Value1(kMaxPunkte) == 15156, "point results end at the tail");
static_assert(kExamFlag + 2 + 134 == kGroesse, "the block ends 134 bytes after the exam flag");

// Eye letters of the block.
constexpr int16_t kEyeRight = 'D';
constexpr int16_t kEyeLeft = 'S';
constexpr int16_t kEyeBoth = 'B';
constexpr int16_t kEyeNone = 'N';

// --- Field access (explicit little endian; `offset` + width must lie inside the block) ------
int16_t LiesI16(const uint8_t* block, int offset);
int32_t LiesI32(const uint8_t* block, int offset);
float LiesF32(const uint8_t* block, int offset);
void SchreibI16(uint8_t* block, int offset, int16_t value);
void SchreibI32(uint8_t* block, int offset, int32_t value);
void SchreibF32(uint8_t* block, int offset, float value);

// The text of a field: up to the first zero byte, at most `width` characters.
String_class LiesText(const uint8_t* block, int offset, int width);
// Clears the field, then copies the text up to its end (or its first zero byte), at most
// `width` bytes.
void SchreibText(uint8_t* block, int offset, int width, const String_class& text);

// The stored parts of a date as they stand in the block.
struct DatumFelder {
    int16_t tag = 0;
    int16_t monat = 0;
    int16_t jahr = 0;
    int16_t kurzesJahr = 0;
};
DatumFelder LiesDatum(const uint8_t* block, int offset);
void SchreibDatum(uint8_t* block, int offset, const DatumFelder& datum);

// The parts of a date object as the block stores them.
inline DatumFelder DatumFelderAus(Datum_klasse datum)
{
    DatumFelder felder;
    felder.tag = static_cast<int16_t>(datum.Tag(Datum_klasse::kNurLesen));
    felder.monat = static_cast<int16_t>(datum.Monat(Datum_klasse::kNurLesen));
    felder.jahr = static_cast<int16_t>(datum.Jahr(Datum_klasse::kJahrNurLesen));
    felder.kurzesJahr = static_cast<int16_t>(datum.KurzesJahr);
    return felder;
}

// Writes hour, minute and second of `zeit` into the time field at `offset`.
inline void SchreibZeit(uint8_t* block, int offset, Zeit_klasse zeit)
{
    SchreibI16(block, offset + kTimeHour, static_cast<int16_t>(zeit.Stunde(-1)));
    SchreibI16(block, offset + kTimeMinute, static_cast<int16_t>(zeit.Minute(-1)));
    SchreibI16(block, offset + kTimeSecond, static_cast<int16_t>(zeit.Sekunde(-1)));
}

// Eye letter of the block <-> eye code of the in-memory records (2 right, 1 left, 3 both,
// 0 none): an unknown letter gives 0, an unknown code 'N'.
int AugeAusBuchstabe(int16_t letter);
int16_t BuchstabeAusAuge(int eye);

}  // namespace rohblock

// The block as a value: exactly the 15328 bytes, nothing else.
using GFRohBlock = std::array<uint8_t, rohblock::kGroesse>;
static_assert(sizeof(GFRohBlock) == 15328, "the raw exam block is 15328 bytes");
