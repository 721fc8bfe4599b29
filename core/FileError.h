#pragma once
// The failure record and the status record of a record or line file (File_klasse).
//
// FileError_klasse: the failing step of a file operation stores its code, error flag and kind
// here; the kind decides which message the user sees. The error flag is 0 for none, 32 when
// the stream's error indicator was set, -1 when an open failed, otherwise the result of a
// close (or the system error number of a failed rename). The message text is always empty in
// the file operations but travels with the record.
//
// DateiStatus: whether the file exists, whether the file object had it open, whether it is
// write-protected, and its creation and last-write time stamps in local time. A status that
// cannot be read says 0, 0, 0 with both dates 01.01.1900 and both times 00:00:00.
#include "core/Datum.h"
#include "core/StringClass.h"
#include "core/Zeit.h"

// Kinds of failure (FileError_klasse::Art).
enum : int {
    kFileErrorNone = 0,
    kFileErrorNewFileUnusable = 1,  // a new file (or copy target) reports an error or cannot be created
    kFileErrorOpen = 2,             // the file cannot be opened, or its new stream reports an error
    kFileErrorCreate = 3,           // the file cannot be created
    kFileErrorRead = 4,             // a read failed (for a copy: the source cannot be opened again)
    kFileErrorWrite = 5,            // a write failed
    kFileErrorSize = 6,             // the size of a copy source cannot be determined
    kFileErrorExists = 7,           // the file (or copy target) exists and must not
    kFileErrorCopy = 8,             // the copy source cannot be opened, or the copy is incomplete
    kFileErrorWholeFile = -1,       // a step on the whole file failed (closing after a copy, cutting)
};

class FileError_klasse {
public:
    static constexpr int kMeldungGroesse = 1024;  // bytes of the message text, terminator included

    // All fields 0 and the message empty.
    FileError_klasse();
    FileError_klasse(const FileError_klasse& other) = default;  // all 1024 message bytes too
    FileError_klasse& operator=(const FileError_klasse& other) = default;
    virtual ~FileError_klasse();

    // The language text id of the message shown for a kind; 0 for a kind without one.
    static int MeldungsId(int art);

    // Code 0, error flag 0, empty message, kind 0.
    void Leeren();
    // Stores a failure; the message is left as it is.
    void Setzen(int code, int fehlerflag, int art);

    int& Fehlerflag() { return fehlerflag_; }
    int Fehlerflag() const { return fehlerflag_; }
    char* Meldung() { return meldung_; }
    const char* Meldung() const { return meldung_; }

    int Code = 0;  // 0, or the failing operation's small negative code
    int Art = 0;   // kind of failure (kFileError...)
    // The system's error number of a failed write where the operation keeps it (a full disk:
    // ENOSPC), else 0.
    int Systemfehler = 0;

private:
    int fehlerflag_ = 0;
    char meldung_[kMeldungGroesse] = {};
};

struct DateiStatus {
    // Dates and times start as their classes' unset values.
    DateiStatus() = default;

    int Vorhanden = 0;          // 1 when the file exists
    int Offen = 0;              // 1 when the file object had an open stream
    int Schreibgeschuetzt = 0;  // the read-only attribute
    Datum_klasse ErstellDatum;
    Zeit_klasse ErstellZeit;
    Datum_klasse AenderDatum;
    Zeit_klasse AenderZeit;
    String_class Text1;  // always empty
    String_class Text2;  // always empty
};
