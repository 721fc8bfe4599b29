#pragma once
// A file the user names for output (an export, a file handed to the practice software or the
// perimeter): it is written whole or not at all. The lines go into a new temporary file beside the
// target (platform/AtomicFile.h), which takes the target's name only once it is complete, written
// through to the disk; a stop at any moment leaves the earlier file, or none, under that name,
// never a part of the new one. A write that is given up (or fails) takes its temporary away; the
// temporary of a write that was killed goes at the program's next start (platform/OutputNotes.h).
//
// Use:
//     File_klasse datei;  datei.NameSetzen(ziel);
//     Ausgabedatei_klasse ausgabe;
//     if (ausgabe.Beginnen(datei, "a+t") == 0) { datei.ZeileAnhaengen(...); ...; ausgabe.Abschliessen(datei);
//     }
// One object for one write; the thread that writes the file.
#include <string>

#include "platform/FileClaim.h"
#include "platform/OutputNotes.h"

class File_klasse;

class Ausgabedatei_klasse {
public:
    Ausgabedatei_klasse() = default;
    ~Ausgabedatei_klasse();  // Verwerfen, unless the file was put in place
    Ausgabedatei_klasse(const Ausgabedatei_klasse&) = delete;
    Ausgabedatei_klasse& operator=(const Ausgabedatei_klasse&) = delete;

    // Opens `datei`, whose name is the target, on a new temporary file beside the target in the
    // stream mode `modus` ("a+t" for lines, "w+b"/"r+b" for records). 0 open; -1 when no temporary
    // file can be made there (the folder cannot be written) or opened.
    int Beginnen(File_klasse& datei, const char* modus);
    // Whether Beginnen opened a temporary file that is neither in place nor given up yet.
    bool Offen() const { return !temp_.empty(); }
    // Closes `datei` (writing out its buffer), writes the file through to the disk and puts it
    // under the target's name. 0 when the target now holds the new file; -1 otherwise (the
    // temporary file is gone, the earlier file at the name stays as it was).
    int Abschliessen(File_klasse& datei);
    // Gives the write up: the temporary file goes, the target stays as it was. `datei` must be
    // closed (or never opened through Beginnen) first.
    void Verwerfen();
    // The system's error number of the step that failed (Beginnen, Abschliessen): ENOSPC for a
    // full disk; 0 when none did or the step kept none.
    int Fehler() const { return fehler_; }

private:
    int fehler_ = 0;
    std::string ziel_;
    std::string temp_;
    platform::FileClaim claim_;
    platform::OutputTempNote notiz_;
};
