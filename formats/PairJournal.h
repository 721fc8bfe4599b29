#pragma once
// The rollback journal of an exam database (".phf" exam file and ".phd" directory): every change
// of the pair in place is preceded by a journal beside the directory ("<directory>-journal",
// one name per database) that holds what the change overwrites: the old lengths of both files
// and the old bytes of every region about to be written (for a whole rewrite, the whole old
// files). The journal is written and synced before the first byte of the pair changes; the
// pair is then written, cut and synced in place; removing the journal commits the change.
//
// Nothing is ever renamed or removed but the journal itself, so another program that holds the
// pair open (a second computer viewing the database on a share, which refuses renames and
// removals of open files) never stops a change.
//
// Whoever opens the database for writing plays back a journal it finds (Zurueckspielen): the
// old bytes are written back, both files cut to their old lengths and synced, and the journal
// goes. A journal cut short by a stop (its end mark or checksum missing) was never followed by
// a change in place and is simply removed. A reader that must not write waits while a journal
// stands and refuses to open the pair when it stays (Abwarten).
//
// Layout (little endian, int32): "VJRN" | version 1 | pid of the writer | old exam file length |
// old directory length | region count | per region: file (0 exam file, 1 directory) | offset |
// length | the old bytes | then a checksum (FNV-1a, 32 bits, of all bytes before) | "VJND".
#include <cstdint>
#include <string>
#include <vector>

namespace paarjournal {

// The files of the pair, as the program names them (the files on disk may differ in letter case).
struct Paar {
    std::string phf;
    std::string phd;
};

// An old region of one file of the pair.
struct Bereich {
    int datei = 0;  // 0 the exam file, 1 the directory
    int32_t stelle = 0;
    std::string alt;
};

// "<directory on disk>-journal".
std::string Name(const Paar& paar);

// Writes the journal for a change of the pair whose files now have the lengths given, with the
// old regions, synced with its folder entry. False when it could not be written whole (none is
// left then) or a journal already stands (it must be played back first).
bool Schreiben(const Paar& paar, int64_t phfLaenge, int64_t phdLaenge, const std::vector<Bereich>& bereiche);

// Removes the journal durably: the change is committed. True when it is gone.
bool Entfernen(const Paar& paar);

// What stands beside the pair.
enum class Stand {
    Keiner,    // no journal
    Eigener,   // a whole journal of a change still running: of this process, or of another
               // process that runs on this computer
    Verwaist,  // a whole journal no running change owns: to be played back
    Unfertig,  // a journal cut short: nothing in place was changed yet
};
Stand Pruefen(const Paar& paar);

// Plays back a whole journal no running change owns (a cut one is removed). 1 when a change was
// undone, 0 when there was nothing to undo, -1 when the pair could not be put back (the journal
// stays for a later open). `auchEigenen` also plays back one of a running process (its own
// change that failed, undone by the process itself).
int Zurueckspielen(const Paar& paar, bool auchEigenen = false);

// For a reader that must not write: waits at most `ms` milliseconds while a whole journal
// stands. True when none stands (a cut one counts as none: the pair is unchanged).
bool Abwarten(const Paar& paar, int ms);

// Replaces the content of the files of the pair whose new bytes are given (null: left as it is)
// in place, under a journal of both whole old files: 0 when the new content is in place and
// committed; -1 when nothing changed (the journal could not be written); -2 when a write failed
// after the journal and the old pair was put back (or stays for the next open to put back).
// The files must exist; the caller has them closed or flushed.
int ErsetzenImPlatz(const Paar& paar, const std::string* neuPhf, const std::string* neuPhd);

}  // namespace paarjournal
