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
// A try calls the share with no lock held that an open, the window or the import takes: an open
// of another database never waits for a kept claim's share, however long it hangs; an open of the
// kept claim's own database waits a moment for a try under way and otherwise is told that the
// share does not answer (Aufnahme).
#include <memory>
#include <string>

#include "formats/PairJournal.h"
#include "platform/ShareClaim.h"

class GehalteneAnsprueche_klasse {
public:
    // Keeps `claim` (held, naming the unsettled journals) for the pair; a thread of its own tries it
    // again every LimitSeconds() / 6 seconds while any is kept.
    static void Behalten(std::shared_ptr<platform::ShareClaim> claim, const paarjournal::Paar& paar);
    // The claim kept at the claim file `pfad`, taken out of the keeping, while it is still this
    // program's on the share; null otherwise (one found lost is dropped; one whose try is under way
    // now stays kept: an open asks Aufnahme first).
    static std::shared_ptr<platform::ShareClaim> Nehmen(const std::string& pfad);

    // Held by an open of a pair across its taking of the claim: a claim kept at `pfad` whose try
    // is under way is waited for up to `wartenMs`; while the object lives no try of it starts.
    class Aufnahme {
    public:
        Aufnahme(const std::string& pfad, int wartenMs);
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
    // settled, or whose journal was set aside, is given back; one lost is dropped. The number
    // still kept.
    static int Versuchen();
    // Leaves every claim kept to go stale (they name their journals' claims on the share), as the
    // end of the program does: nothing renews them then.
    static void Zuruecklassen();
    static int Anzahl();
    // Whether a try of the claim kept at the claim file `pfad` is under way now.
    static bool ImVersuch(const std::string& pfad);
};
