#pragma once
// The exam file of an Octopus 101 perimeter (".pvd"): a 5-byte header, which is not read, and
// then records of 2218 bytes (formats/Octopus101.h) without gaps; record n starts at byte
// 5 + 2218 * n. The program shows such a file read-only in a test list, one line a record, and
// converts selected records into raw exams (for the clipboard). Kinetic exams are not converted.
//
// The file is outside input: every read is bounded by what the file holds; a record that cannot
// be read still gives a line (from an empty record), and a selection with such a record fails.
// Results are 0 for success and negative codes for failures. GUI thread.
#include <cstdint>

#include "core/Datum.h"
#include "core/File.h"
#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Zeit.h"
#include "formats/Octopus101.h"

class Datenbank_klasse;
class TestlisteListbox_klasse;

// The fields of one list line.
struct Octo101ZeilenEintrag {
    String_class Name;
    int32_t Geraetetyp = 0;
    Datum_klasse Geburtsdatum;
    int32_t Auge = 0;
    Datum_klasse Untersuchungsdatum;
    Zeit_klasse Untersuchungszeit;
    String_class Text;
    String_class Programm;
    uint8_t StimulusGroesse = 0;
    int32_t StandardCode = 0;
};

class Octo101_File_klasse : public File_klasse {
public:
    explicit Octo101_File_klasse(Datenbank_klasse* besitzer);
    ~Octo101_File_klasse() override;

    // Opens the file (empty name: the current one) for reading. 0 open (also when it already
    // was, the old file staying open); -1 no name (reported); -2 no such file; else the failure
    // of the open.
    int Oeffnen(String_class name);
    int Schliessen() override;

    // Reads and decodes record n into the record object. 0; else the read's failure (the record
    // object keeps what it held).
    int RecordAufbereiten(int nummer);
    // The raw exams of the selected records (keys: record numbers), 15328 bytes each into
    // `ausgabe` one after the other; a kinetic exam keeps its place untouched and is reported
    // once (warning 55065). 0, or the first failure (then nothing more is converted).
    int RohdatenLesen(const Table_class& auswahl, uint8_t* ausgabe);
    // Loads the lines of the list box's current page; the position at which the loop stopped.
    int ZeilenPufferLaden(TestlisteListbox_klasse& liste);
    // Selecting lines by content is not offered: -1.
    int ZeilenSelektieren(void*) { return -1; }
    // Fills the line entry from the record object; 0.
    int ZeileFuellen();
    // The line text of the line entry: name, birth date, eye, exam date, time, instrument and
    // program, separated by a tab and a blank.
    void ZeileFormatieren(String_class& text);

    Octo101Record_klasse& Record() { return record_; }
    Octo101ZeilenEintrag& Zeile() { return zeile_; }

private:
    Datenbank_klasse* besitzer_ = nullptr;
    Octo101Record_klasse record_;
    Octo101ZeilenEintrag zeile_;
};
