#pragma once
// One raw exam, held either flat as the 15328-byte raw exam block (visualfield/RawBlock.h) or
// structured as typed part records (visualfield/ExamParts.h). The flat form is what files, the
// clipboard and the database conversions exchange; the structured form is what the device
// converters fill and what the exam data object is built from. FormatSetzen switches between
// them.
//
// After every public operation the object holds the flat form, the structured form or
// neither:
//
//   from        operation                    to                                  DatenGueltig
//   empty       FormatSetzen(1)              flat, block holding only its head   0
//   empty       FormatSetzen(2)              structured, initial values          0
//   flat        FormatSetzen(2)              structured, expanded                1
//   structured  FormatSetzen(1)              flat, flattened                     1
//   flat        FormatSetzen(1)              flat, unchanged                     0
//   structured  FormatSetzen(2)              structured, unchanged               0
//   any         FormatSetzen(0)              empty                               0
//   any         operator= from a block       flat                                1
//   any         operator= from a flat object flat                                1
//   any         operator= from a structured  flat (head only), reported -4       0
//   any         Pruefen of own data, != 0    unchanged                           1
//
// A converter that builds a new exam calls FormatSetzen(2) on an empty object and fills it
// through the accessors of the structured form; the database conversion calls FormatSetzen(1)
// on an empty object and fills the block through Kopf. Every switch to the flat form takes a
// new block, so the block's address and handle change with each round trip.
//
// Raw blocks are shared blocks of the process's memory manager (see SpeicherVerwalter).
// Failures are reported through Velmorin_klasse::FehlerMelden (".\Source\GfRohDat"); nothing
// throws. Used by one thread at a time.
#include <array>
#include <cstdint>
#include <memory>

#include "core/MemoryManager.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "visualfield/ExamParts.h"
#include "visualfield/RawBlock.h"

// Position of one test point, 1/256 degree, x to the right and y upwards as the patient sees.
struct GFPunktLage {
    int16_t x = 0;
    int16_t y = 0;
};

// The three phase values of one point (decibels; above 100 a code) and its delivered normal
// value (105.0 when none).
struct GFPunktErgebnis {
    int16_t value1 = 0;
    int16_t value2 = 0;
    int16_t value3 = 0;
    float normalValue = 0.0f;
};

// The structured form of a raw exam.
class GFRohdatenSatz_klasse {
public:
    int32_t recordNumber = 0;
    String_class fileName;
    int32_t examKind = 0;
    GFPatientTeil_klasse Patient;
    GFTextTeil_klasse Texte;
    GFUntersuchungsTeil_klasse Kennung;
    GFParameterTeil_klasse Parameter;
    GFErgebnisTeil_klasse Ergebnis;
    int16_t examFlag = 0;
    int16_t pointCount = -1;
    std::array<GFPunktLage, rohblock::kMaxPunkte> punktLage{};
    std::array<GFPunktErgebnis, rohblock::kMaxPunkte> punktErgebnis{};
};

// The beginning shared by the report names of an exam (see Report_Name):
// "<birth date yyyy-mm-dd>_ID_<id, 10 characters>_<NAME, 10 characters>_SORN_". The id is
// cleared of what may not stand in a file name.
String_class ReportNameAnfang(const GFPatientTeil_klasse& patient);
// The exam's program as report names show it: its display name in capitals, cleared of what may
// not stand in a file name, cut to 20 characters.
String_class ReportNameProgramm(const GFUntersuchungsTeil_klasse& kennung);
// A date in report names: year-month-day with "-" and a four-digit year; a missing or invalid
// date gives 0000-00-00.
String_class DatumFuerNamen(Datum_klasse datum);

class GFRohdaten_klasse : public Kollektion_klasse {
public:
    GFRohdaten_klasse();
    // Flat, with a copy of the block (as operator= from a block).
    explicit GFRohdaten_klasse(const GFRohBlock& block);
    // Empty, then operator= from the other object (which must be flat).
    GFRohdaten_klasse(const GFRohdaten_klasse& other);
    ~GFRohdaten_klasse() override;

    // Makes a copy of the block the flat form; head words rewritten (size, 32, own handle),
    // everything else as given. DatenGueltig 1, or 0 when no block could be had (-1 reported).
    GFRohdaten_klasse& operator=(const GFRohBlock& block);
    // Copies bytes 176..15327 (exam kind to the end) of a flat other object into the own block;
    // the own head and file name stay. A structured other object is reported (-4) and leaves
    // DatenGueltig 0; an empty one copies nothing (DatenGueltig 0).
    GFRohdaten_klasse& operator=(const GFRohdaten_klasse& other);

    // 0 releases both forms; 1 switches to the flat form; 2 to the structured form; any other
    // mode only clears DatenGueltig. Success shows in DatenGueltig.
    void FormatSetzen(int16_t modus);

    // --- Accessors: the address of the member, null when the form is not there ---------------
    int32_t* DatenGueltig() { return &datenGueltig_; }
    // Flat form.
    GFRohBlock* Kopf() { return block_; }
    // Structured form (Block and BlockHolen are the same).
    GFRohdatenSatz_klasse* Block() { return satz_.get(); }
    GFRohdatenSatz_klasse* BlockHolen() { return satz_.get(); }
    int32_t* Untersuchungsart();
    GFPatientTeil_klasse* PatientDaten();
    GFTextTeil_klasse* TextDaten();
    GFUntersuchungsTeil_klasse* UntersuchungDaten();
    GFParameterTeil_klasse* Parameter();
    GFErgebnisTeil_klasse* Ergebnisse();
    int16_t* ZusatzFlag();
    int16_t* PunktAnzahl();
    // Null also for an index outside 0..399.
    GFPunktLage* PunktLage(int16_t i);
    GFPunktErgebnis* PunktErgebnis(int16_t i);

    // --- Queries and edits -------------------------------------------------------------------
    // 1 when both hold the same exam: normalised patient name, eye, exam date (day, month,
    // year), exam time and program code agree. Switches both to the structured form and back
    // (an empty object is left structured with initial values).
    int GleicheUntersuchung(GFRohdaten_klasse& other);
    // 1 when normalised patient names and birth dates (day, month, year) agree; 0 when either
    // object holds neither form.
    int GleicherPatient(GFRohdaten_klasse& other);
    // Plausibility of the given block, or of the own data without one; non-zero is plausible.
    // Block: not all zero; level 1 and above the eye 'S', 'D' or 'B'; level 2 and above a
    // non-empty patient name, a birth date with day 1-31, month 1-12, year >= 1860 and an exam
    // date with day 1-31, month 1-12, year >= 1970. Structured form: eye 1, 2 or 3 at every
    // level, the name and dates as above from level 2. The block is never written. A non-zero
    // result for the own data sets DatenGueltig to 1.
    int Pruefen(int16_t level, const GFRohBlock* block = nullptr);
    // The exam second of the flat form := 0.
    void ZeitSekundenLoeschen();
    // The name under which a receiver stores the exam (structured form needed), e.g.
    // 1950-03-07_ID_0000004711_TESTFALLAN_SORN_OD_2024-05-17_14-32h_30-2. "" (reported -1)
    // without an eye. No part of it can add a folder or leave one.
    String_class Report_Name();
    // The one line under which a waiting exam is listed: the patient name cut or padded to 20,
    // " \t-- ", the eye (language texts 545-547 and 540, one letter each, e.g. "RE"), then the
    // exam date (two-digit year) and time in the program's date format and the device key word,
    // each followed by two blanks. Leaves the object structured; "" (reported) without an eye.
    String_class ReportZeile();

    // The memory manager whose shared blocks hold the raw blocks of this process. The
    // application object hands its manager over at start-up (null at shutdown, after the last
    // raw exam is gone); until one is handed over, a manager of the process's own is made on
    // first use and kept to the end of the process.
    static void SpeicherVerwalterSetzen(MemoryManager_klasse* manager);
    static MemoryManager_klasse& SpeicherVerwalter();

private:
    // A new zero-filled shared block with its head written, or null (reported by the caller).
    static GFRohBlock* BlockAnlegen();
    void BlockFreigeben();
    void SatzFreigeben() { satz_.reset(); }
    // The head words of the own block: size, head value, own handle.
    void KopfSchreiben();

    int32_t datenGueltig_ = 0;
    GFRohBlock* block_ = nullptr;
    std::unique_ptr<GFRohdatenSatz_klasse> satz_;
};
