#pragma once
// The rollback journal of an exam database (".phf" exam file and ".phd" directory): every change
// of the pair in place is preceded by a journal beside the directory ("<directory>-journal-
// <claim>", named by the writer claim it is written under, Name) that holds what the change
// overwrites: the old lengths of both files and the old bytes of every region about to be written (for a
// whole rewrite, the whole old files), the new lengths the change gives them, the names of both files of the
// pair and the writer claim it is written under (and the writer's identity, platform/HolderIdentity.h). The
// journal is written and synced before the first byte of the pair changes; the pair is then
// written, cut and synced in place; removing the journal commits the change.
//
// Nothing is ever renamed or removed but the journal itself, so another program that holds the
// pair open (a second computer viewing the database on a share, which refuses renames and
// removals of open files) never stops a change.
//
// The claim is the one key: only the program that holds the pair's writer claim
// (platform/ShareClaim.h, taken by database/ProductDatabase) writes a journal, writes the pair,
// plays a journal back, removes one or sets one aside. It registers the claim here for the pair
// (SchreiberSetzen) for as long as it holds it; the writer confirms the claim on the share before
// its journal is written, again once it is written and synced (before the first byte in place)
// and before it is removed. A writer whose claim was taken meanwhile gets errno ENOLCK; what it
// left is played back by nobody but the one that took its claim over, before that one's first
// change.
//
// A journal is played back only by the holder that took over the claim it was written under, and
// only when its file's owner could have written the pair itself. Right after it took the claim the
// holder settles what stands beside the pair (Zurueckspielen, or NeuesPaar for a pair made anew):
// a whole journal of the claim it took over from a holder that did not give it back (Schreiber::
// uebernommen, or one that claim names as not settled, geerbt), at that claim's name, or one of
// this process's own change is played back, when its owner may
// write both files of the pair (the owner of the files, or a member of their group where the
// group writes them) and the lengths it announced fit the pair as it stands. A journal cut short
// (no end mark: never followed by a change in place) is removed. A journal counts only at the name
// of the claim it names; everything else at any of the pair's journal names (the bare name, a
// journal at another claim's name) is set aside under a name of its own beside it and told, never
// played back: another pair's journal, one of another, an invented, copied or no claim (a late one of a
// writer that lost the claim, one a restored backup or a sync tool put back), one of full length that fails
// its check, one whose owner may not write the pair, one too large, a folder; one this program may not read
// once it stood unchanged for a claim's limit. From then on the pair counts as settled under the
// claim (GeklaertUnter): the claim taken over gives no journal any more right.
//
// What stands at the name is set aside or removed only through the pair's gate
// (formats/PairGate.h), the claim confirmed right before each call: a holder that finds its claim
// gone after it moved a journal leaves it where it went and says so (nothing moves back without
// the claim). A journal is made new (exclusive create): a whole one at the name is never written
// over. A journal cut short moved aside to be removed goes at a later try when its removal failed.
//
// A journal that cannot be read now (an I/O error) is never removed nor taken for none: the
// holder's open refuses or waits and tries again, a reader does not read the pair. Reads are
// bounded: a stat first, and only a plain file within the largest journal that the largest pair
// can need is read; it is checked streaming and read into memory only once it checks out whole.
//
// A reader that must not write waits while a journal stands and refuses to open the pair when it
// stays (Abwarten).
//
// Layout: see PairJournal.cpp.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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
    // The claim this one took over from a holder that did not give it back ("" none): its token,
    // and the computer and process it named (for a journal of the first layout).
    std::string uebernommen;
    std::string uebernommenRechner;
    long uebernommenProzess = 0;
    // The claims whose journals the holder of the claim taken over had taken over itself and not
    // settled, as its claim on the share names them (platform/ShareClaim.h, NameUnsettled): their
    // journals are this one's to play back too. Never anything a process remembers.
    std::vector<std::string> geerbt;
};
// Set for as long as the claim is held; an empty `anspruch` takes it away. A claim registered anew
// (another token) counts as not settled yet; the same claim registered again keeps what was
// settled under it. The pair is known by its directory's name (or the exam file's with ".phd"),
// the file name in any letter case. Nothing of a claim registered before carries over to the
// next: which journal a holder plays back is decided by its claim and what the share says of the
// claim it took over (Schreiber::uebernommen, geerbt), never by what this process remembers.
void SchreiberSetzen(const Paar& paar, const Schreiber& schreiber);

// The token of the claim under which what stood beside the pair was last settled (a Zurueckspielen
// or NeuesPaar that left nothing to settle, or a journal written since): "" while the pair was not
// settled under the claim now registered. A whole journal of another claim found while it equals
// the claim held is a late one (Pruefen says Fremd) and is set aside, never played back.
std::string GeklaertUnter(const Paar& paar);

// For a write into the pair outside a journal (a mark in place before a journaled change): true
// when this process writes the pair under a registered writer whose claim confirms now; false
// with errno ENOLCK otherwise.
bool Bestaetigen(const Paar& paar);

// The journal's name of the claim `anspruch`: "<directory on disk>-journal-<token part>" (the
// token as claims have it, digits and small letters; any other by a hash of it: a safe, bounded
// file name). Journals of two claims never meet at one name, so a late removal or set-aside of a
// writer that lost its claim reaches only its own claim's journal. The bare "<directory>-journal"
// for no claim, a name no claim writes: whatever stands there is set aside by the holder.
std::string Name(const Paar& paar, const std::string& anspruch);
// The name of the claim registered now for the pair (the bare name without one).
std::string Name(const Paar& paar);
// Whether anything stands at the journal's name of the claim `anspruch` now, or it cannot be told
// (the share does not answer): what the holder of that claim left beside the pair may still be to
// settle. Nothing there: that claim left nothing to settle (its journal was committed, played back
// or set aside). One look at that one name, whatever else stands beside the pair.
bool Steht(const Paar& paar, const std::string& anspruch);
// The journal names of the pair at which an entry stands now, in any letter case (no set-aside
// or cut name): a reader that must not write sees a journal of any claim here. Bounded: the folder
// is read once and at most 16 names are taken, whatever was planted there.
std::vector<std::string> Namen(const Paar& paar);

// Writes the journal for a change of the pair whose files now have the lengths given and will
// have the new lengths given (-1: the file is not part of the change; a file that grows by whole
// records announces the most it can grow to), with the old regions, which must lie inside the old
// lengths, synced with its folder entry and readable by the clinic's group. The writer's claim is
// confirmed before and again once the journal is durable. A cut journal at the name is taken away,
// a foreign or late one set aside first; the journal is then made by an exclusive create, so that
// one that came meanwhile (another holder's) is never written over. False when it could not be
// written whole (none is left then); when a whole journal of this pair stands (errno EEXIST: a
// change of this process that runs, or one that Zurueckspielen plays back first) or one that
// cannot be read now; when a length is beyond what a pair can hold (EFBIG); or when this process
// writes the pair under no claim or its claim was lost (ENOLCK: a journal written is played back
// by nobody but the claim's taker before its first change, and it changed nothing in place).
bool Schreiben(const Paar& paar, int64_t phfLaenge, int64_t phdLaenge, int64_t neuPhfLaenge,
               int64_t neuPhdLaenge, const std::vector<Bereich>& bereiche);

// Removes the journal durably: the change is committed. The writer's claim is confirmed before:
// false (errno ENOLCK) when it was lost, and the journal is left to the claim's new holder. False
// as well when the journal of a change that runs is gone (another took it away: the change
// cannot count as committed). Where the name cannot go now the journal is emptied, which commits
// too (an emptied journal counts as cut; it goes at a later try).
bool Entfernen(const Paar& paar);

// What stands beside the pair.
enum class Stand {
    Keiner,    // no journal
    Eigener,   // a whole journal of a change that this process runs now (written by this process,
               // under the claim registered now); no process id decides it
    Verwaist,  // a whole journal of this pair that no running change of this process owns: to be
               // played back by the holder of the pair's claim (one naming another process, one
               // of another computer, one of an earlier build among them: none blocks)
    Unfertig,  // a journal cut short: nothing in place was changed yet
    Unlesbar,  // something stands that cannot be read now (an I/O error, no access): not
               // removed; an open waits, says so, and tries again later; one this program may not
               // read is set aside by the claim's holder once it stood unchanged for the limit,
               // one whose reads fail once they failed for UnlesbarGrenzeSekunden
    Fremd,     // nothing this program may play back (another pair's journal, one whose regions or
               // lengths do not check out or do not fit the pair, one of full length that fails its
               // check, one too large, a folder or other entry, one whose owner may not write the
               // pair; for the claim's holder one of any claim but the one it took over, or any
               // but its own once settled): set aside and told, never played back
};
// Over every journal name of the pair, the most pressing (Eigener, Unlesbar, Verwaist, Fremd,
// Unfertig, Keiner); Betroffen names the journal it stands at (Name when none stands).
Stand Pruefen(const Paar& paar);
std::string Betroffen(const Paar& paar);

// For the holder of the pair's claim: settles what stands beside the pair; the database calls it
// right after it took the claim (and registered it), before it reads the pair. A whole journal of
// the claim it took over, or of this process's own change, is played back (see above): its old
// bytes written back, the directory cut to its old length, the exam file to its old length,
// except that one of the claim taken over whose exam file was to grow leaves it as long as
// announced, in whole records (zeros where nothing came), so that what its writer still delivers
// late lands in reserve records, on no exam of the new holder. A cut one is removed; any other is
// set aside (BeiseiteGelegt says where, BeiseiteWas what it was), one this program may not read
// once it stood unchanged for a claim's limit, one whose reads fail once they failed for
// UnlesbarGrenzeSekunden. 1 when a change was undone, 0 when there was nothing to undo (or it was
// set aside), -1 when the pair could not be put back or the journal cannot be read now (it stays
// for a later try), -2 when this process holds no confirmed claim of the pair (errno ENOLCK; nothing is
// touched). `auchEigenen` also plays back one of this process's own running change (its change that failed,
// undone by itself).
int Zurueckspielen(const Paar& paar, bool auchEigenen = false);
// Seconds for which the reads of a journal may fail (an I/O error, not a missing right) before the
// claim's holder sets it aside at its next try: five claim limits (platform/ShareClaim.h), counted
// from the first failed read this process met under the claim it holds now (a claim lost, given
// back or taken again counts anew, and what was set aside under one is not told as the next
// one's). UnlesbarGrenzeSetzen is a test seam (0: back to
// that).
int UnlesbarGrenzeSekunden();
void UnlesbarGrenzeSetzen(int sekunden);

// Where the last journal of this pair set aside went ("" none since the start): a name of its own
// beside the journal's ("<journal>.aside-<date>-<time>", which nothing takes for a journal); the
// journal's own name when what stood there was a link, which is taken away, never followed.
std::string BeiseiteGelegt(const Paar& paar);
// What it was, in words for a notice ("a journal of a claim this program did not take over", ...).
std::string BeiseiteWas(const Paar& paar);
// The same in the words of the language in use (core/NoticeText.h), for the notice.
std::string BeiseiteWasText(const Paar& paar);
// The journal name it stood at.
std::string BeiseiteVon(const Paar& paar);

// True while a journal of this process's own change stands that was neither committed nor played
// back (its undo failed): the claim is then not to be given back, so that the program that takes
// it over plays the journal back.
bool EigenesOffen(const Paar& paar);

// Test seam: notes what this process keeps of every pair (writers, what was settled under which
// claim and set aside); the function returned puts that back as it was noted.
std::function<void()> ZustandMerken();

// For a pair made anew at its names (File > New, a Save As onto a name no pair has), by the
// holder of the claim at those names: whatever stands at the journal's name (left by a pair that
// was deleted) belongs to no pair and is set aside (BeiseiteGelegt). True when nothing stands
// there any more; false (errno ENOLCK) without a confirmed claim.
bool NeuesPaar(const Paar& paar);

// For a reader that must not write: waits at most `ms` milliseconds while a whole journal of this
// pair stands or one that cannot be read. True when none stands (a cut or a foreign one counts as
// none: the pair is as it was committed); false at once for one of this process.
bool Abwarten(const Paar& paar, int ms);

// Replaces the content of the files of the pair whose new bytes are given (null: left as it is)
// in place, under a journal of both whole old files: 0 when the new content is in place and
// committed; -1 when nothing changed (the journal could not be written, a file too large for a
// pair, or no claim: errno ENOLCK); -2 when a write failed after the journal, or the claim was
// lost before the commit, and the old pair was put back (or stays for the claim's holder to put
// back).
// The files must exist; the caller has them closed or flushed.
int ErsetzenImPlatz(const Paar& paar, const std::string* neuPhf, const std::string* neuPhd);

// A deletion of exams: replaces the directory whole and writes zeros over the byte ranges `leeren`
// (place, length) of the exam file, whose length stays, in one change under one journal of the old
// bytes of both; so that a stop leaves the old pair or the new one, never a deleted exam's record
// whole beside a directory that no longer lists it. Ranges outside the exam file are refused.
// Results as ErsetzenImPlatz.
int ErsetzenUndLeeren(const Paar& paar, const std::string& neuPhd,
                      const std::vector<std::pair<int64_t, int64_t>>& leeren);

// Journals cut short that this process moved aside to remove (they changed nothing) and whose
// removal failed then: true while one stands beside the pair. They go at a later try
// (AbgeschnitteneWeg), by the holder of the pair's confirmed claim.
bool AbgeschnitteneStehen(const Paar& paar);
void AbgeschnitteneWeg(const Paar& paar);

}  // namespace paarjournal
