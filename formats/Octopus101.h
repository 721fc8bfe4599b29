#pragma once
// One Octopus 101 exam record (2218 bytes) and its conversion into a raw exam. The same record
// stands in the Octopus 101 database files (behind a 5-byte file header) and in the device
// files of kind "PER" (from byte 5 of the file).
//
// Reading: set Codepage() to the page of the texts (the database file's; 1252, the default,
// converts nothing), PufferUebernehmen decodes the record (texts into 1252), FormatSetzen(2)
// also builds the date and time values. UmwandlungNachGfRohdaten expands by itself.
// IstKinetisch tells kinetic exams apart, which are not to be converted.
#include <array>
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "core/Zeit.h"
#include "formats/OctopusConversion.h"

class GFRohdaten_klasse;

// One point entry of the record (12 bytes); the fields the conversion reads.
using Octo101Punkt = octopus::MessPunkt;

// The decoded record: texts in code page 1252, numbers and bytes as 16-bit numbers.
struct Octo101RecordDaten {
    String_class lastName;   // at most 17 characters
    String_class firstName;  // at most 14
    String_class patientId;  // at most 17
    uint16_t birthDay = 0;
    uint16_t birthMonth = 0;
    uint16_t birthYear = 0;
    uint16_t instrumentCode = 0;
    uint16_t programCode = 0;
    String_class programName;  // 5 characters
    uint16_t fixationTarget = 0;
    uint16_t stimulusSize = 0;
    uint16_t stimulusDuration = 0;  // milliseconds
    uint16_t eye = 0;
    uint16_t background = 0;
    uint16_t strategy = 0;
    uint16_t method = 0;                      // stimulus and background colours
    std::array<uint8_t, 17> programDetail{};  // record bytes 99..115, as they stand
    String_class visualAcuity;
    String_class sphere;
    String_class cylinder;
    String_class axis;
    String_class diagnosis;
    String_class pupil;
    uint16_t durationMinutes = 0;
    uint16_t durationSeconds = 0;
    uint16_t examDay = 0;
    uint16_t examMonth = 0;
    uint16_t examYear = 0;
    uint16_t examHour = 0;
    uint16_t examMinute = 0;
    uint16_t examSecond = 0;
    uint16_t pointCount = 0;
    uint16_t fixationTrials = 0;
    uint16_t fixationLosses = 0;
    uint16_t falsePositiveTrials = 0;
    uint16_t falsePositives = 0;
    uint16_t falseNegativeTrials = 0;
    uint16_t falseNegatives = 0;
    std::array<Octo101Punkt, 150> points{};
    // Built by FormatSetzen(2).
    Datum_klasse birthDate;
    Datum_klasse examDate;
    Zeit_klasse examTime;
};

class Octo101Record_klasse : public Kollektion_klasse {
public:
    static constexpr int kRecordLaenge = 2218;
    static constexpr int kDateiKopfLaenge = 5;  // before the record in files of either kind
    static constexpr int kPunktEintraege = 150;
    // The header fields the conversion reads end here.
    static constexpr int kKopfFelderEnde = 247;

    Octo101Record_klasse();
    ~Octo101Record_klasse() override;

    // Code page of the record's texts, set by the owner before PufferUebernehmen (1252 after
    // construction).
    int32_t& Codepage() { return codepage_; }

    // Decodes the record at `record`, of which `laenge` bytes came from the file (fields beyond
    // them decode as zero, and a conversion then refuses the record). Format state 1. Returns 0.
    int16_t PufferUebernehmen(const uint8_t* record, int32_t laenge);
    // Mode 2 builds the date and time values (format state 2); other modes do nothing.
    void FormatSetzen(int modus);
    int FormatZustand() const { return zustand_; }
    const Octo101RecordDaten& Daten() const { return daten_; }

    // 1 when the trimmed program name ends in 'k' or 'K' and the instrument is an Octopus 101
    // or 900; else 0.
    int IstKinetisch() const;

    // Fills `ziel` afresh (nothing of what it held before stays) with the exam in its
    // structured form. 0 on success; -1 when the record is refused (shorter than its fields or
    // than the entries it converts; OctoUmwandlungsFehlerText says so) or the conversion failed
    // before the points. A count beyond the 150 entries converts these 150 and notes the cut
    // (octopus::KuerzungNotieren). A method code of 6 or more shows a warning and
    // converts with white on white.
    int16_t UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel);

    // Program number (0..255) of a program code on an instrument type, with the record's
    // program detail block (bytes 99..115) for the codes 28 and 40.
    static uint8_t ProgrammNummerErmitteln(int instrumentType, uint16_t programCode,
                                           const std::array<uint8_t, 17>& programDetail);

private:
    void HeaderUebernehmen(GFRohdaten_klasse& ziel);
    void PunkteUebernehmen(GFRohdaten_klasse& ziel, int anzahl);

    int32_t reserviert_ = 0;
    int32_t codepage_ = 1252;
    Octo101RecordDaten daten_;
    int32_t zustand_ = 0;    // 0 empty, 1 decoded, 2 expanded
    int32_t vorhanden_ = 0;  // record bytes that came from the file
};
