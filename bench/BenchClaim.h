#pragma once
// The writer claim of a database pair that a benchmark writes directly (its own exam and
// directory file objects, not the product database): taken as the product database takes it, at
// the same name beside the directory (platform/ShareClaim.h), and registered as the pair's writer
// for the journal (formats/PairJournal.h) for as long as the object lives; what stands beside the
// pair is settled then, as the product database settles it right after it took the claim.
#include <memory>
#include <string>

#include "database/ProductDatabase.h"
#include "formats/PairJournal.h"
#include "platform/ShareClaim.h"

namespace benchrahmen {

class Schreibanspruch {
public:
    Schreibanspruch(const std::string& phf, const std::string& phd) : paar_{phf, phd}
    {
        auto claim = std::make_shared<platform::ShareClaim>();
        if (claim->Take(VelmorinDatenbank_klasse::SchreiberAnspruch(phd), "bench") !=
            platform::ShareClaim::Result::Taken)
            return;
        paarjournal::SchreiberSetzen(paar_, VelmorinDatenbank_klasse::JournalSchreiber(claim));
        claim_ = std::move(claim);
        if (paarjournal::Zurueckspielen(paar_) < 0)
            Aufgeben();
    }
    ~Schreibanspruch() { Aufgeben(); }
    Schreibanspruch(const Schreibanspruch&) = delete;
    Schreibanspruch& operator=(const Schreibanspruch&) = delete;

    // False when the claim could not be taken: nothing may be written into the pair.
    bool Gehalten() const { return claim_ != nullptr; }

private:
    void Aufgeben()
    {
        if (!claim_)
            return;
        paarjournal::SchreiberSetzen(paar_, {});
        claim_.reset();  // gives the claim up
    }

    paarjournal::Paar paar_;
    std::shared_ptr<platform::ShareClaim> claim_;
};

}  // namespace benchrahmen
