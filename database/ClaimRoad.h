#pragma once
// The one road by which a database's writer claim ("<base>.phd.writer", platform/ShareClaim.h)
// becomes this program's own: the open (and the import's opens), the writer check at the tick,
// Save As onto a database, the take-up of a claim kept for a journal not settled yet
// (database/KeptClaims.h). Whatever the road, the claim names from the write that makes it its own
// the claims whose journals its taker took over (their tokens in its line "unsettled"), before
// anything is played back: a taker stopped anywhere after leaves them to whoever takes the claim
// over next, from the share. Renewing a claim held and giving it back are the holder's own.
#include <memory>
#include <string>
#include <vector>

#include "platform/ShareClaim.h"

class AnspruchsWeg_klasse {
public:
    struct Genommen {
        // The claim when it is this program's now; null otherwise (then `ergebnis` says why and
        // `halter` who holds it).
        std::shared_ptr<platform::ShareClaim> anspruch;
        platform::ShareClaim::Result ergebnis = platform::ShareClaim::Result::Unusable;
        platform::ShareClaim::Holder halter;
        // What stood at the claim's name and was set aside on the way, in words ("" nothing).
        std::string beiseite;
    };
    // Makes the writer claim at `pfad` this program's own: a claim kept for it is taken up (still
    // its own on the share), else the claim is taken (made, or taken over from a holder that did
    // not give it back).
    static Genommen Nehmen(const std::string& pfad);
    // The claims whose journals the holder of `anspruch` took over with it and has to settle:
    // the claim it took over, then the ones that claim named.
    static std::vector<std::string> Offen(const platform::ShareClaim& anspruch);
};
