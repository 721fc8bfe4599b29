#pragma once
// GDT files, the German device data-exchange format (GDT 2.x): one record a file, one field a
// line. The system reads a practice program's patient request (records 6301, 6302, 6311),
// writes the result of an exam back as record 6310 and hands a patient's master data to
// perimeter software as record 6301.
//
// A line is the line length as three zero-padded digits, the four-digit field id, the content
// and CR LF; the length counts all of them. The length is computed from the bytes written, after
// the upper-casing of "Name in Capitals" and the code-page conversion, and a content is cut to
// 990 bytes so that every line stays within the three digits. Lines read are cut to 1023 bytes.
//
// Texts inside the program are code page 1252; Codepage is the page of the file's texts (850,
// 1252, or 0 for no conversion). The record writers reopen the file for appending themselves.
//
// Use for a request: NameSetzen, ZumLesenOeffnen, FeldLesen of line 0 (kind check),
// LesenStammdaten, Schliessen. For a record: NameSetzen, ZumSchreibenOeffnen, one of the
// writers, Schliessen. GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Datum.h"
#include "core/File.h"
#include "core/OutputFile.h"
#include "core/StringClass.h"
#include "formats/PatientRequest.h"

class GFRohdaten_klasse;

class GDT_File_klasse : public File_klasse {
public:
    // Longest content a line can carry: 999 bytes less the length digits, id and line end.
    static constexpr int kMaxInhalt = 990;
    // Longest line read; the rest of a longer line is dropped.
    static constexpr int kMaxZeile = 1023;
    // A record above this many bytes is reported (it is still written whole).
    static constexpr int kMaxSatz = 20000;

    GDT_File_klasse();
    ~GDT_File_klasse() override;
    int Schliessen() override;

    // Opens the named file for reading (text mode), the code page that of exchange files;
    // always 0 (a file that cannot be opened gives -1 on every read).
    int ZumLesenOeffnen();
    // Begins the named file for writing: a new temporary file beside it, which Schliessen puts
    // under the name, whole (core/OutputFile.h); a stop before leaves the name as it was. The code
    // page is `codepage`, or that of exchange files for 0. 0, or -1 when no file can be made there.
    int ZumSchreibenOeffnen(int codepage);

    // Reads line `zeile` (a negative index: the next line) into field id and content; 0, or -1
    // when there is no such line (the outputs then stay as they were). The file is read once
    // after opening and split into its lines; an empty file has no line.
    int FeldLesen(String_class& feld, String_class& inhalt, int zeile);
    // Appends one line; the result of File_klasse::ZeileAnhaengen.
    int FeldSchreiben(const String_class& feld, const String_class& inhalt);
    // The trimmed content of the first line with the field id; empty when there is none.
    String_class FeldSuchen(const String_class& feld);

    // Reads the patient of a request: code page (9206), patient number (3000, "UNDEFINED" when
    // missing), name (3101), first name (3102) and birth date (3103, DDMMYYYY). Characters that
    // may not stand in a name are removed and an unreadable birth date is cleared, each with a
    // warning. 1 when the patient is complete and plausible, else 0.
    int LesenStammdaten(PatientenAnfrage& anfrage);

    // Appends record 6310 with the exam and the request's patient. 0, or -1 when the record
    // exceeds 20000 bytes (reported).
    int Schreiben(GFRohdaten_klasse exam, const PatientenAnfrage& anfrage);
    // Appends record 6301 with the master data of a patient (always code page 1252). 0 or -1.
    int SchreibenStammdaten(String_class name, String_class vorname, String_class patientenId,
                            Datum_klasse geburtsdatum);

    int Codepage = 1252;
    int Satzlaenge = 0;
    int Lesezeile = 0;

    // The value of field 8100 for a record whose lines before it hold `laenge` bytes: the
    // length of the whole record including the 8100 line.
    static int SatzlaengenWert(int laenge);
    // Day, month and year of a date as DDMMYYYY, zero-padded, as they are stored.
    static String_class DatumFeld(Datum_klasse datum);

private:
    // Appends the 8100 line and reports a record that is too long; 0 or -1.
    int SatzAbschliessen(const char* funktion, int16_t zeile);
    // The lines of the file opened for reading, as read (each cut to kMaxZeile bytes).
    const std::vector<std::string>& Zeilen();
    // Field id and content of one line as read: decoded, converted and upper-cased as set.
    void Zerlegen(const std::string& roh, String_class& feld, String_class& inhalt, bool gross) const;

    std::vector<std::string> zeilen_;
    bool zeilenGelesen_ = false;
    Ausgabedatei_klasse ausgabe_;
};
