#pragma once
// Message files of the message-file link to practice software: one exam of one patient as
// key/value text lines (code page 1252, CR LF), telling the practice program which exam the
// system stored and what its results are.
//
//   /PROGRAM:VELMORIN
//   /NAME:<name>            /FIRSTNAME:<first name>     /BORN:<YYYY-MM-DD>
//   /FILE:<database file name without folder>
//   /DATE:<YYYYMMDD>        /TIME:<HHMM>                /EYE:<two letters>
//   /EXAM:<eye>: <device> <stimulus note><program>
//   /Indices: ... or /Defects: ...   and   /Reliability: ...   (only with "Additional lines")
//
// Use: NameSetzen, Neu, Erstellen, Schliessen. GUI thread only.
#include "core/File.h"
#include "core/OutputFile.h"
#include "core/StringClass.h"
#include "formats/PatientRequest.h"

class GFRohdaten_klasse;

class MSG_File_klasse : public File_klasse {
public:
    MSG_File_klasse();
    ~MSG_File_klasse() override;
    int Schliessen() override;

    // Begins the named file: a new temporary file beside it, which Schliessen puts under the
    // name, whole (core/OutputFile.h); a stop before leaves the name as it was. 0, or -1 when no
    // file can be made there.
    int Neu();
    // Appends the lines of the exam for the request's patient; `datenbank` is the path of the
    // database that holds the exam. 0 when every line was written, else the first failure.
    int Erstellen(GFRohdaten_klasse exam, const PatientenAnfrage* anfrage, String_class datenbank);
    // Appends key + value as one line (upper case with "Name in Capitals").
    int ZeileSchreiben(const String_class& schluessel, const String_class& wert);

    int Codepage = 1252;

private:
    Ausgabedatei_klasse ausgabe_;
};
