#pragma once
// One HFA transmission turned into a raw exam.
//
// An HFA perimeter sends each exam as hexadecimal text: pairs of digits, high nibble first.
// Carriage returns, line feeds and zero characters are ignored, everything from "<" up to and
// including the next ">" is a comment, and EOT (0x04) ends the text. The decoded bytes are the
// HFA record (at most 3000 bytes):
//
//   0 .. 219   the header (times as digit bytes 0-9, texts, codes; see KopfAuswerten)
//   220 ..     the point area: 6-byte slots in sections separated by single 0x9C bytes; the last
//              0x9C byte of the record ends the area; a slot whose first two bytes are 0 is
//              empty; the first five bytes of a slot are a PHF point entry
//
// The header and the points go into a PHF exam record (formats/PhfRecord.h), whose own
// conversion builds the raw exam.
//
// For an exam of type 5 (one meridian) the record carries the meridian angle in bytes 208-209
// (low byte first). The PHF conversion takes the angle of such an exam from bytes 3 (low) and
// 4 (high) of its first point entry, so the angle is handed over there.
//
// Everything here runs on the thread that calls it; the 208-point warning is a message dialog.
#include <array>
#include <cstdint>

#include "core/Velmorin.h"

class GFRohdaten_klasse;
class PhfRecord_klasse;

class HfaRohdaten_klasse : public Kollektion_klasse {
public:
    static constexpr int kTextGroesse = 6000;
    static constexpr int kRecordGroesse = 3000;
    static constexpr int kKopfGroesse = 220;
    static constexpr uint8_t kAbschnittsEnde = 0x9C;
    // The PHF record holds at most this many points of an HFA exam; more are cut with a warning.
    static constexpr int kPunkteGrenze = 208;

    // The received-date format follows the program's date format: 1033 (month first) when that
    // is 1033, else 1031 (day first).
    HfaRohdaten_klasse();
    explicit HfaRohdaten_klasse(int datumsFormat);
    ~HfaRohdaten_klasse() override;

    // Converts `laenge` characters of `text` (null: no text) into the raw exam, which is left
    // in its structured form in every case. 0 success, otherwise failure (a text longer than
    // 6000 characters, more than 3000 decoded bytes, a record shorter than its header or without
    // the end of its point area, a PHF conversion that failed or gave an empty exam).
    int NachGfRohdaten(int laenge, const char* text, GFRohdaten_klasse& roh);

    // Decodes the hexadecimal text into `record` (3000 bytes, cleared first). `laenge`: the
    // characters to scan (in), the position where the scan stopped (out); `anzahl`: the bytes
    // decoded. 0, -1 for a length above 6000, 1 for more than 3000 bytes (the record keeps the
    // first 3000). A digit left over at the end is not a byte.
    static int HexTextDekodieren(const char* text, int& laenge, uint8_t* record, int& anzahl);
    // Compacts the point area of `record` (3000 bytes): empty slots and section separators are
    // dropped, the points of the first four sections kept as 5-byte entries from byte 220 on.
    // `anzahl` (in: bytes decoded, out: 220 + 5 x the points kept). 0, or -1 without a 0x9C
    // byte after byte 0.
    static int PunkteVerdichten(int& anzahl, uint8_t* record);
    // Takes header and points of `record` (`anzahl` bytes decoded, 3000-byte buffer) over into
    // the PHF record's members (format state 2). 0, -1 fewer than 220 bytes (point count -1),
    // -2 no end of the point area, -3 the header could not be taken over.
    int KopfAuswerten(int anzahl, uint8_t* record, PhfRecord_klasse& phf);

    int* Datumsformat() { return &datumsFormat_; }
    // Why the last NachGfRohdaten failed, for the import error report ("" after a success).
    const char* FehlerText() const { return fehlerText_; }
    // The last text given to NachGfRohdaten and the last record decoded from it.
    const std::array<char, kTextGroesse>& Text() const { return text_; }
    const std::array<uint8_t, kRecordGroesse>& Record() const { return record_; }

private:
    std::array<char, kTextGroesse> text_{};
    std::array<uint8_t, kRecordGroesse> record_{};
    int datumsFormat_ = 1031;
    const char* fehlerText_ = "";
};
