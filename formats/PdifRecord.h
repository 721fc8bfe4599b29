#pragma once
// One PDIF exam record (".pdi" file: one fixed binary record of 3446 bytes written by perimeter
// software) and its conversion into a raw exam.
//
// The decoded record keeps every field at its file offset; each text (a length byte followed by
// at most n characters in code page 850) is held zero-terminated in code page 1252 in place of
// its length byte. Numbers are little-endian as in the file. Point i lies at 646 + 7 i: x and y
// (int16, 1/256 degree) and three signed result bytes whose meanings the three content texts
// name ("MEAS1", "MEAS2", "NORM").
//
// Logs: with "MakeImportLog.dat" in the default exchange folder every conversion rewrites
// "PDI_Import.log" in its log folder with one line per record field; with
// "MakeImportLogPlus.dat" each source file gets "<title>_PDI.log" and a points log
// "<title>_PDI_Points.log". The switches are read once, by the constructor.
//
// Use: SatzUebernehmen with the file's bytes, then UmwandlungNachGfRohdaten; PatientenName and
// AugeText name the exam in the import error report. One object serves a batch of files on one
// thread (the receiver's tick).
#include <array>
#include <cstdint>

#include "core/StringClass.h"
#include "core/Velmorin.h"
#include "formats/ImportLog.h"

class GFRohdaten_klasse;

class PdifRohdaten_klasse : public Kollektion_klasse {
public:
    static constexpr int kSatzLaenge = 3446;
    static constexpr int kPunkteAnfang = 646;
    static constexpr int kPunktGroesse = 7;
    static constexpr int kMaxPunkte = 400;
    static_assert(kPunkteAnfang + kMaxPunkte * kPunktGroesse == kSatzLaenge, "PDIF record size");

    PdifRohdaten_klasse();
    ~PdifRohdaten_klasse() override;

    // Decodes the record from the first bytes of `puffer`, of which `laenge` came from the
    // file; record bytes beyond them read as zero and a conversion refuses such a record.
    void SatzUebernehmen(const uint8_t* puffer, int64_t laenge);
    // 0 converted; 1 a record shorter than 3446 bytes ("File too short"), a bad eye letter or
    // no points; 2 an unknown instrument ("Wrong Instrument Code", with a warning); -1 an
    // exception. `quelle` is the source path for the logs.
    int UmwandlungNachGfRohdaten(GFRohdaten_klasse& roh, const String_class& quelle);
    // Name ", " first name, each the 26 characters of its field with zero bytes as blanks,
    // control characters removed.
    String_class PatientenName() const;
    // The short eye text of "R", "L" or "B" (any case), "?" for any other letter.
    String_class AugeText() const;

    // Strategy international code to program number (0 for codes not listed; 1001 to 1005 give
    // 13 when the step size before the second reversal is exactly 0).
    static int ProgrammCodeUmsetzen(int code, float schrittweite);
    // Strategy kind (2 or 3) of a strategy international code.
    static int StrategieArtAusCode(int code);
    // Device type of an instrument international code; 4 for an unknown one.
    static int GeraeteTypAusCode(int code);

    // The decoded record, for the tests.
    const std::array<uint8_t, kSatzLaenge>& Satz() const { return satz_; }
    int LogSchalter() const { return logSchalter_; }
    int PlusSchalter() const { return plusSchalter_; }

private:
    int KopfUmwandeln(GFRohdaten_klasse& roh);
    int PunkteUmwandeln(GFRohdaten_klasse& roh);

    String_class Text(int offset) const;
    int8_t Byte(int offset) const { return static_cast<int8_t>(satz_[static_cast<std::size_t>(offset)]); }
    uint8_t UByte(int offset) const { return satz_[static_cast<std::size_t>(offset)]; }
    int16_t Wort(int offset) const;
    uint16_t UWort(int offset) const;
    int32_t Lang(int offset) const;
    float Gleitkomma(int offset) const;

    void LogOeffnen(const String_class& quelle, const String_class& name);
    void LogZeile(const String_class& text);
    void LogFeld(const String_class& wert, const String_class& bezeichnung, int markiert);
    void PunkteLogOeffnen(const String_class& quelle, const String_class& name);
    void PunkteLogZeile(const String_class& text);

    std::array<uint8_t, kSatzLaenge> satz_{};
    int64_t vorhanden_ = 0;
    int32_t codepage_ = 850;
    int logSchalter_ = 0;
    int plusSchalter_ = 0;
    ImportLog_klasse log_;
    ImportLog_klasse punkteLog_;
};
