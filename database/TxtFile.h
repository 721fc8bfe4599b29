#pragma once
// The CSV and text export of a product database: one line per exam, in list order, for
// spreadsheets and statistics.
//
// Every cell is followed by " ; ", the last one of a line included. The header names the
// columns NAME, BORN(ISO), DATE(ISO), TIME(HH:MM), EYE, EXAM, N, MD, PSD, MALFIX, FPOS, FNEG
// and, with a region map named in "SornRegionPath.txt", RM1 ... RMn and the map's name. An
// empty cell keeps its place, so every value stands under its header; a cell holding the
// separator or a double quote is quoted ("a;b", quotes doubled).
//
// The export command (shell/MenuHooks.h): FreierName, CsvDateiAuswaehlen, Neu, Erstellen,
// Schliessen. The lines go into a temporary file beside the chosen one, which takes its name only
// once the export is complete (core/OutputFile.h): a stop or a failure at any row leaves the
// earlier file under the name as it was. GUI thread only.
#include "core/File.h"
#include "core/OutputFile.h"
#include "core/StringClass.h"

class FileDialog_class;
class GFRohdaten_klasse;
class VelmorinDatenbank_klasse;

class TXT_File_klasse : public File_klasse {
public:
    static constexpr const char* kTrenner = " ; ";
    // Free names tried next to the database: "_00" to "_51".
    static constexpr int kMaxNamen = 52;

    TXT_File_klasse();
    ~TXT_File_klasse() override;
    int Schliessen() override;

    VelmorinDatenbank_klasse*& QuellDatenbank() { return quelle_; }

    // The first of "<base>_00.csv" ... "<base>_51.csv" that does not exist (the export passes the
    // database's path without extension); empty when all do.
    static String_class FreierName(const String_class& datenbankPfad);
    // The save dialog with the proposed path; 1 and the chosen path on OK, else 0.
    int CsvDateiAuswaehlen(String_class& pfad);
    // Begins the export into the named file: opens a new temporary file beside it. 0, or -1 when
    // none can be made there.
    int Neu();
    // Writes the header and one line per exam of the source database and, when all are written,
    // puts the file under the chosen name; 0 then, else the first failed write, -1 when the file
    // could not be put in place, or kNichtGelesen when the database or one of its exams could not
    // be read (the reader told which). Schliessen takes an unfinished export's file away.
    static constexpr int kNichtGelesen = -100;
    int Erstellen();
    int ZeileSchreiben(const String_class& zeile);
    // The system's error number of the write that failed (ENOSPC: the disk is full), 0 when none
    // failed or its cause is not known. The export tells a failed write itself, once: the file
    // layer shows nothing for it.
    int Systemfehler() const { return systemfehler_; }

    // The cells of one exam (without the region cells), and the header.
    static String_class UntersuchungsZeile(GFRohdaten_klasse& exam, int regionen);
    static String_class KopfZeile(int& regionen);

    int Codepage = 1252;

private:
    // Puts the written file in place (Ausgabedatei_klasse::Abschliessen), keeping why it failed.
    int Abschliessen();
    VelmorinDatenbank_klasse* quelle_ = nullptr;
    FileDialog_class* dialog_ = nullptr;
    Ausgabedatei_klasse ausgabe_;
    int systemfehler_ = 0;
};
