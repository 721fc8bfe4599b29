#pragma once
// The writer claims this program keeps after an open that took a claim over could not settle what
// the holder before left beside the pair (its journal's reads fail: a share that answers with I/O
// errors; or its playback could not write). Such a claim is not left to go stale while this
// program runs: it stays this program's, renewed by its own thread, and the journal is tried again
// every few seconds, until it is played back or, once its reads failed for
// paarjournal::UnlesbarGrenzeSekunden, set aside and told; then the claim is given back. An open
// of the pair in this program takes the kept claim up again and settles the journal itself. The
// claim's file names the journal's claim meanwhile (platform/ShareClaim.h NameUnsettled): a
// program that ends with claims kept leaves them to go stale, and whoever takes one over inherits
// the journal from the share.
//
// A claim is kept only where this program can settle it: one whose pair the share does not let this
// account write is left at once (it goes stale, naming its journals' claims), never kept, so that
// a program that may write the pair takes it over within the claim's limit and plays back.
//
// A try calls the share with no lock held that an open, the window or the import takes: an open
// of another database never waits for a kept claim's share, however long it hangs; an open of the
// kept claim's own database (and every other road to its claim) waits a moment for a try, the one
// under way or one started for it then, and otherwise is told that the share does not answer
// (Aufnahme).
#include <memory>
#include <string>

#include "formats/PairJournal.h"
#include "platform/ShareClaim.h"

class GehalteneAnsprueche_klasse {
public:
    // Keeps `claim` (held, naming the unsettled journals) for the pair; a thread of its own tries it
    // again every LimitSeconds() / 6 seconds while any is kept. Where the share does not let this
    // account write the pair the claim is left at once instead (platform::ShareClaim::Leave).
    static void Behalten(std::shared_ptr<platform::ShareClaim> claim, const paarjournal::Paar& paar);
    // The claim kept at the claim file `pfad`, taken out of the keeping, while it is still this
    // program's on the share; null otherwise (one found lost is dropped; one whose try is under way
    // now stays kept: an open asks Aufnahme first).
    static std::shared_ptr<platform::ShareClaim> Nehmen(const std::string& pfad);

    // How long a road to a kept claim waits for its try.
    static constexpr int kWartenMs = 1000;

    // Held by an open of a pair across its taking of the claim: a claim kept at `pfad` is tried on
    // the share beside the caller (the try under way, else one started now, unless another
    // Aufnahme of it holds it already) and waited for up to `wartenMs`, so that a share that hangs
    // holds up that try alone; while the object lives no try of it starts.
    class Aufnahme {
    public:
        explicit Aufnahme(const std::string& pfad, int wartenMs = kWartenMs);
        ~Aufnahme();
        Aufnahme(const Aufnahme&) = delete;
        Aufnahme& operator=(const Aufnahme&) = delete;
        // True when the claim's try still ran after the wait: it hangs on the pair's share, so the
        // open reads nothing of the pair now.
        bool Haengt() const { return haengt_; }

    private:
        std::string pfad_;
        bool haengt_ = false;
        bool vorgemerkt_ = false;
    };

    // Tries to settle the pair of every claim kept (that thread calls it): a claim whose pair is
    // settled, or whose journal was set aside, is given back; one lost is dropped; one whose pair
    // this account may not write (any more) is left. The number still kept.
    static int Versuchen();
    // Leaves every claim kept to go stale (they name their journals' claims on the share), as the
    // end of the program does: nothing renews them then.
    static void Zuruecklassen();
    static int Anzahl();
    // Whether a try of the claim kept at the claim file `pfad` is under way now.
    static bool ImVersuch(const std::string& pfad);
};
