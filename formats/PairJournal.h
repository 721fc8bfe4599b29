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
// Layout: see PairJournal.cpp.
#include <cstdint>
#include <functional>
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

// The writer of a pair in this process: the program part that holds the pair's writer claim
// (database/ProductDatabase.h). Nothing is written into a pair, no journal written, played back
// or removed, but under a writer set here whose claim still confirms on the share.
struct Schreiber {
    std::string anspruch;               // the token of the claim held (its file's own token)
    std::function<bool()> bestaetigen;  // true while the claim on the share is still this one
};
// Set for as long as the claim is held; an empty `anspruch` takes it away.
void SchreiberSetzen(const Paar& paar, const Schreiber& schreiber);

// "<directory on disk>-journal".
std::string Name(const Paar& paar);

// Writes the journal for a change of the pair whose files now have the lengths given and will
// have the new lengths given (-1: the file is not changed), with the old regions, synced with
// its folder entry; the writer's claim is confirmed before. False when it could not be written
// whole (none is left then), when a journal already stands that could not be settled first, or
// when this process writes the pair under no claim or its claim was lost (errno ENOLCK).
bool Schreiben(const Paar& paar, int64_t phfLaenge, int64_t phdLaenge, int64_t neuPhfLaenge,
               int64_t neuPhdLaenge, const std::vector<Bereich>& bereiche);

// Removes the journal durably: the change is committed. The writer's claim is confirmed before:
// false (errno ENOLCK) when it was lost, and the journal is left to the claim's new holder.
bool Entfernen(const Paar& paar);

// What stands beside the pair.
enum class Stand {
    Keiner,    // no journal
    Eigener,   // a whole journal of a change that this process runs now
    Verwaist,  // a whole journal of this pair that no running change owns: to be played back by
               // the holder of the pair's claim
    Unfertig,  // a journal cut short: nothing in place was changed yet
    Unlesbar,  // something stands that cannot be read now (an I/O error, no access): never
               // removed; an open waits, says so, and tries again later
    Fremd,     // no journal of this pair (another pair's, one whose regions or lengths do not
               // check out, one too large, a folder): set aside and told, never played back
};
Stand Pruefen(const Paar& paar);

// For the holder of the pair's claim: settles what stands beside the pair. A whole journal of
// this pair is played back (one of another claim leaves the exam file no shorter than the length
// it announced, so that what its writer still delivers late lands on no exam of the new holder);
// a cut one is removed; a foreign one is set aside (BeiseiteGelegt says where). 1 when a change
// was undone, 0 when there was nothing to undo (or it was set aside), -1 when the pair could not
// be put back or the journal cannot be read now (it stays for a later try), -2 when this process
// holds no confirmed claim of the pair. `auchEigenen` also plays back one of this process's own
// running change (its change that failed, undone by itself).
int Zurueckspielen(const Paar& paar, bool auchEigenen = false);

// Where the last journal of this pair set aside went ("" none since the start).
std::string BeiseiteGelegt(const Paar& paar);

// For a pair made anew at its names (File > New, a Save As onto a name no pair has): a journal
// left there by a pair that was deleted belongs to no pair and is set aside. True when no
// journal stands at the name any more.
bool NeuesPaar(const Paar& paar);

// For a reader that must not write: waits at most `ms` milliseconds while a whole journal
// stands. True when none stands (a cut one counts as none: the pair is unchanged).
bool Abwarten(const Paar& paar, int ms);

// Replaces the content of the files of the pair whose new bytes are given (null: left as it is)
// in place, under a journal of both whole old files: 0 when the new content is in place and
// committed; -1 when nothing changed (the journal could not be written, or no claim: errno
// ENOLCK); -2 when a write failed after the journal and the old pair was put back (or stays for
// the next open to put back).
// The files must exist; the caller has them closed or flushed.
int ErsetzenImPlatz(const Paar& paar, const std::string* neuPhf, const std::string* neuPhd);

}  // namespace paarjournal
