#pragma once
// What the databases take from the program's run: the run modes set from the command line and
// the options, the options object, the search text shared by every database and the last
// command line handed over. The application control fills it at start-up; tests set it
// directly. GUI thread only.
#include "core/StringClass.h"

class Optionen_klasse;
class Document_class;

struct Laufmodi {
    // "/READONLY" or the read-only option: no exam is inserted into any database.
    int NurLesen = 0;
    // "/SHOWRAWDATA" (clears read-only mode when it is set).
    int Rohdaten = 0;
    // The upper-case "/MODE:" value; empty without the practice-software link.
    String_class LinkName;
    // Set while the import opens its monthly backup database.
    int BackupImport = 0;
    // The options of the program, null before they are loaded.
    Optionen_klasse* Optionen = nullptr;
    // The search text of every database's search, empty at start.
    String_class Suchtext;
    // The command line most recently handed to the program.
    String_class Kommandozeile;
    // The database made by the last File New, null when it failed.
    Document_class* NeuesDokument = nullptr;

    // The program's one record.
    static Laufmodi& Programm();
};
