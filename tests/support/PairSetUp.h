#pragma once
// Test set-up: a pair made by the format objects themselves, as the holder of its writer claim
// makes it (every create and write of a pair passes its gate, formats/PairGate.h). While the
// object lives this process is the pair's writer under a set-up claim; it goes with it.
#include <string>

#include "formats/PairJournal.h"

namespace testenv {

class PaarAnlegen {
public:
    explicit PaarAnlegen(const std::string& basis) : paar_{basis + ".phf", basis + ".phd"}
    {
        paarjournal::SchreiberSetzen(paar_, {"set-up", [] { return true; }});
    }
    ~PaarAnlegen() { paarjournal::SchreiberSetzen(paar_, {}); }
    PaarAnlegen(const PaarAnlegen&) = delete;
    PaarAnlegen& operator=(const PaarAnlegen&) = delete;

private:
    paarjournal::Paar paar_;
};

}  // namespace testenv
