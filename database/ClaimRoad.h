#pragma once
// The one road by which a database's writer claim ("<base>.phd.writer", platform/ShareClaim.h)
// becomes this program's own: the open (and the import's opens), the writer check at the tick,
// Save As onto a database, the take-up of a claim kept for a journal not settled yet
// (database/KeptClaims.h). Whatever the road, the claim names from the write that makes it its own
// the claims whose journals its taker took over (their tokens in its line "unsettled"), before
// anything is played back: a taker stopped anywhere after leaves them to whoever takes the claim
// over next, from the share. Renewing a claim held and giving it back are the holder's own.
//
// A claim is taken only where its taker can settle it: an account that the share does not let
// write the pair's files takes none (it could play no journal back, and a claim it kept would keep
// every program that may write them out); it reads the database as any reader does. What stands
// beside the claim's name is believed only where its owner could write the pair, and a claim kept
// here whose share hangs is waited for no longer than a moment.
#include <memory>
#include <string>
#include <vector>

#include "formats/PairJournal.h"
#include "platform/ShareClaim.h"

class AnspruchsWeg_klasse {
public:
    struct Genommen {
        // The claim when it is this program's now; null otherwise (then `ergebnis` says why and
        // `halter` who holds it).
        std::shared_ptr<platform::ShareClaim> anspruch;
        platform::ShareClaim::Result ergebnis = platform::ShareClaim::Result::Unusable;
        platform::ShareClaim::Holder halter;
        // Unusable: the share refuses this account writing the pair's files.
        bool verwehrt = false;
        // Unusable: a claim this program keeps for the pair waits for its share, which does not
        // answer now (nothing of the pair was called here).
        bool haengt = false;
    };
    // Makes the writer claim at `pfad` of the pair `paar` this program's own: a claim kept for it
    // is taken up (still its own on the share), else the claim is taken (made, or taken over from
    // a holder that did not give it back). What was set aside on the way is told.
    static Genommen Nehmen(const std::string& pfad, const paarjournal::Paar& paar);
    // The claims whose journals the holder of `anspruch` took over with it and has to settle:
    // the claim it took over, then the ones that claim named.
    static std::vector<std::string> Offen(const platform::ShareClaim& anspruch);
};
