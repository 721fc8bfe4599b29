#pragma once
// A text log of a device-file conversion in the log folder of the default exchange folder, and
// the error text that the file conversions of a receiver share.
//
// The log file is created afresh (replacing an earlier one of that name) with its head lines;
// each later line is appended with the file opened and closed again, so the log can be read
// while the receiver runs. A log that cannot be written loses its lines; the conversion goes on.
//
// Used by one thread at a time (the receiver's polling tick).
#include <initializer_list>

#include "core/StringClass.h"

// The error text of the last PDIF or DICOM file conversion ("??" unless the converter named
// the failure); the pick-up puts it into the import error report of a failed file.
String_class& ImportFehlerText();

class ImportLog_klasse {
public:
    // Creates the log `pfad` empty and writes the head lines.
    void Oeffnen(const String_class& pfad, std::initializer_list<String_class> kopfZeilen);
    // Appends a line; nothing while no log is open.
    void Zeile(const String_class& text);
    // Ends the log: later lines are dropped until the next Oeffnen.
    void Schliessen() { pfad_.clear(); }
    const String_class& Pfad() const { return pfad_; }

    // The log file name base of a source file: its title (name without folder and extension)
    // with one leading "^" removed, at most 255 characters.
    static String_class QuellTitel(const String_class& quelle);
    // Today's date (program's date format, four-digit year) + "  Time: " + the time of day.
    static String_class DatumUndZeit();
    // A row of 73 asterisks.
    static String_class Sternzeile();

private:
    String_class pfad_;
};
