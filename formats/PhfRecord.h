#pragma once
// One exam record of a ".phf" exam file: 1280 bytes, little endian, no header in the file.
//
// The object holds the record twice: as an image laid out like the stored record (texts as
// zero-terminated strings in code page 1252, or in the file's code page right after
// PufferErstellen) and as typed members. The format state says which of the two is current;
// FormatSetzen converts only towards the one that is not (so a stale image never overwrites
// the members and the reverse).
//
// Reading a record:  *Codepage() = page; PufferUebernehmen(bytes); FormatSetzen(2);
// Writing a record:  *Codepage() = page; FormatSetzen(1); PufferErstellen(buffer, 1280);
//
// Stored texts are one length byte followed by the characters; a field of width w holds at
// most w - 1 characters (a reader takes at most w - 1 whatever the length byte says). Dates are
// eight characters "DD.MMcYY", c the century letter ('M' 1800s, 'P' 1900s, 'X' 2000s).
//
// One object serves every record of a file: each read replaces image and members. Fields that
// UmwandlungVonGfRohdaten does not set keep the values of the record held before.
#include <array>
#include <cstdint>
#include <string>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "core/Zeit.h"

class GFRohdaten_klasse;

namespace phf {

constexpr int kSatzGroesse = 1280;
constexpr int kMaxPunkte = 208;
constexpr int kPunktGroesse = 5;

// Offsets in the stored record (and in the image).
constexpr int kTestdauer = 0;            // 3 bytes: hours, minutes, seconds
constexpr int kGeburtsdatum = 3;         // date text, width 9
constexpr int kUntersuchungsdatum = 12;  // date text, width 9
constexpr int kUntersuchungszeit = 21;   // 3 bytes: hours, minutes, seconds
constexpr int kWeiteresDatum = 24;       // date text, width 9
constexpr int kDatumBreite = 9;
constexpr int kName = 33;  // text, width 24, code page converted
constexpr int kNameBreite = 24;
constexpr int kGeraetetyp = 57;   // byte, instrument code
constexpr int kPatientenId = 58;  // text, width 11, converted
constexpr int kPatientenIdBreite = 11;
constexpr int kPupille = 69;   // nibbles: low whole mm, high tenths
constexpr int kProgramm = 70;  // text, width 38, converted
constexpr int kProgrammBreite = 38;
constexpr int kSphaere = 108;   // text, width 6, converted
constexpr int kZylinder = 114;  // text, width 6, converted
constexpr int kAchse = 120;     // text, width 4, converted
constexpr int kRefraktionBreite = 6;
constexpr int kAchseBreite = 4;
constexpr int kStimulus = 124;       // nibbles: low size code, high duration in 0.1 s
constexpr int kFixationFarbe = 125;  // nibbles: low fixation target, high stimulus colour
constexpr int kHintergrund = 126;    // nibbles: low carried parameter, high background code
constexpr int kByte127 = 127;        // kept in the record only
constexpr int kSubcode = 128;        // exam sub-code
constexpr int kArt = 129;            // exam kind
constexpr int kWert130 = 130;        // 16-bit, carried
constexpr int kFovealFlag = 132;     // 1 when byte 160 holds a foveal value
constexpr int kWert133 = 133;        // carried
constexpr int kFalschNegativVersuche = 134;
constexpr int kFalschNegativAntworten = 135;
constexpr int kFalschPositivVersuche = 136;
constexpr int kFalschPositivAntworten = 137;
constexpr int kStimulusAnzahl = 138;  // 16-bit
constexpr int kFixationsVerluste = 140;
constexpr int kFixationsVersuche = 141;
constexpr int kAuge = 142;  // letter 'D', 'S', 'B', 'N'
constexpr int kWert143 = 143;
constexpr int kWert144 = 144;
constexpr int kWert145 = 145;
constexpr int kStrategieGruppe = 146;
constexpr int kProgrammCode = 147;      // the maker's program code
constexpr int kUntersuchungsTyp = 148;  // exam type 1..8
constexpr int kBlindfleckX = 149;       // signed 16-bit, 100 = not given
constexpr int kBlindfleckY = 151;       // signed 16-bit
constexpr int kByte153 = 153;           // kept in the record only
constexpr int kWert154 = 154;           // carried with its sign inverted
constexpr int kVisus = 155;             // text, width 5, not converted
constexpr int kVisusBreite = 5;
constexpr int kFovealWert = 160;
constexpr int kAbsolutNiveau = 162;
constexpr int kDiagnose = 163;  // text, width 61, converted
constexpr int kDiagnoseBreite = 61;
constexpr int kFlagByte = 235;
constexpr int kPunktAnzahl = 236;  // 16-bit
constexpr int kPunkte = 238;       // 208 entries of 5 bytes
constexpr int kPunkteEnde = kPunkte + kMaxPunkte * kPunktGroesse;

// Bits of the flag byte.
constexpr uint8_t kFlagZehntel = 0x01;      // byte 4 of each point holds the tenths of x and y
constexpr uint8_t kFlagZweiterWert = 0x02;  // byte 4 of each point holds the second value
constexpr uint8_t kFlagMarkiert = 0x10;     // the exam is marked by the user

static_assert(kPunkteEnde == 1278, "the point entries end two bytes before the record end");
static_assert(kDiagnose + kDiagnoseBreite == 224, "the diagnosis ends where the unused bytes start");

// True when the stored record (1280 bytes) holds nothing: all zeros (an exam deleted, room kept
// for a write that may still come).
bool Leer(const uint8_t* satz);
// What makes a stored record the exam it is: the patient (name, birth date), the eye, the exam's
// date and time, its program and instrument and its values (duration, the point entries). Records
// of equal keys hold the same exam (one exam stored twice); what a record merely carries (the
// user's mark, the patient ID, the diagnosis) does not count.
std::string ExamSchluessel(const uint8_t* satz);

}  // namespace phf

class PhfRecord_klasse : public Kollektion_klasse {
public:
    PhfRecord_klasse();
    ~PhfRecord_klasse() override;

    // Decodes 1280 stored bytes into the image; format state 1. Returns 0.
    int PufferUebernehmen(const uint8_t* daten);
    // Converts the image texts to the record's code page (the image keeps them so) and encodes
    // the image into `groesse` bytes of the caller's buffer (the file passes 1280). Returns 0.
    int PufferErstellen(uint8_t* ziel, int groesse);
    // 2: image -> members; 1: members -> image; any other mode does nothing.
    void FormatSetzen(int modus);

    // Code page of the file's texts (850 or 1252), set by the file before each read and write.
    int32_t* Codepage() { return &codepage_; }
    // 0 nothing loaded, 1 the image is current, 2 the members are current.
    int32_t* GeladenFlag() { return &formatZustand_; }

    // Record -> raw exam (the target is switched to its flat block). 0 converted, 1 the block
    // is all zero, -1 failed.
    int UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel);
    // Raw exam -> record members (the source is switched to its structured form and changed in
    // its exam type, blind-spot defaults and alternative values). 0, or -1 when it failed.
    int UmwandlungVonGfRohdaten(GFRohdaten_klasse& quelle);

    // The 208-point warning shows once per program run; this lets it show again.
    static void UeberlaufWarnungZuruecksetzen();

    // --- Members (current when the format state is 2) -----------------------------------------
    int32_t Ueberlauf = 0;  // 1 after taking over a raw exam of 208 or more points

    std::array<uint8_t, phf::kSatzGroesse> Abbild{};

    Zeit_klasse Testdauer;
    Datum_klasse Geburtsdatum;
    Datum_klasse Untersuchungsdatum;
    Zeit_klasse Untersuchungszeit;
    Datum_klasse WeiteresDatum;
    String_class Name;
    int32_t Geraetetyp = 0;
    String_class PatientenId;
    float Pupille = 0.0f;  // millimetres
    String_class Programm;
    String_class Sphaere;
    String_class Zylinder;
    String_class Achse;
    int16_t StimulusGroesse = 0;
    float StimulusDauer = 0.0f;  // seconds
    int16_t FixationsZiel = 0;
    int32_t StimulusFarbe = 0;
    int16_t ParameterCode = 0;  // low nibble of byte 126
    int16_t Hintergrund = 0;    // background code 0..15
    int16_t Byte127 = 0;
    int16_t Subcode = 0;
    int32_t Art = 0;
    int16_t Wert130 = 0;
    int16_t FovealFlag = 0;
    int16_t Wert133 = 0;
    int16_t FalschNegativVersuche = 0;
    int16_t FalschNegativAntworten = 0;
    int16_t FalschPositivVersuche = 0;
    int16_t FalschPositivAntworten = 0;
    int16_t StimulusAnzahl = 0;
    int16_t FixationsVerluste = 0;
    int16_t FixationsVersuche = 0;
    int32_t Auge = 0;  // 0 none, 1 left, 2 right, 3 both
    int16_t Wert143 = 0;
    int16_t Wert144 = 0;
    int16_t Wert145 = 0;
    int16_t StrategieGruppe = 0;
    uint8_t ProgrammCode = 0;
    int32_t UntersuchungsTyp = 0;
    int16_t BlindfleckX = 0;
    int16_t BlindfleckY = 0;
    int16_t Byte153 = 0;
    int16_t Wert154 = 0;
    String_class Visus;
    int16_t FovealWert = 0;
    int16_t AbsolutNiveau = 0;
    String_class Diagnose;
    uint8_t FlagByte = 0;
    int16_t PunktAnzahl = 0;
    std::array<uint8_t, phf::kMaxPunkte * phf::kPunktGroesse> Punkte{};

private:
    void KopfUmwandeln(GFRohdaten_klasse& ziel);
    void PunkteUmwandeln(GFRohdaten_klasse& ziel);
    void KopfUebernehmen(GFRohdaten_klasse& quelle);
    void PunkteUebernehmen(GFRohdaten_klasse& quelle);

    int32_t codepage_ = 0;
    int32_t formatZustand_ = 0;
};
