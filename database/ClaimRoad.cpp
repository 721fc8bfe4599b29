#include "database/ClaimRoad.h"

#include "database/KeptClaims.h"

AnspruchsWeg_klasse::Genommen AnspruchsWeg_klasse::Nehmen(const std::string& pfad)
{
    Genommen genommen;
    // A claim this program kept for a journal it could not settle yet names that journal's claims
    // on the share since it was kept.
    std::shared_ptr<platform::ShareClaim> anspruch = GehalteneAnsprueche_klasse::Nehmen(pfad);
    if (!anspruch) {
        anspruch = std::make_shared<platform::ShareClaim>();
        genommen.ergebnis = anspruch->Take(pfad, std::string(), &genommen.halter);
        genommen.beiseite = anspruch->SetAside();
        if (genommen.ergebnis != platform::ShareClaim::Result::Taken)
            return genommen;
    }
    genommen.ergebnis = platform::ShareClaim::Result::Taken;
    // Named by the write that made it (platform/ShareClaim.h Take); a claim that does not name them
    // yet names them now, before its holder plays anything back.
    const std::vector<std::string> offen = Offen(*anspruch);
    if (!offen.empty())
        anspruch->NameUnsettled(offen);
    if (!anspruch->Held()) {
        // Taken over by another program in the moment between: it is that one's.
        genommen.ergebnis = platform::ShareClaim::Result::Held;
        platform::ShareClaim::LiveHolder(pfad, genommen.halter);
        return genommen;
    }
    genommen.anspruch = std::move(anspruch);
    return genommen;
}

std::vector<std::string> AnspruchsWeg_klasse::Offen(const platform::ShareClaim& anspruch)
{
    std::vector<std::string> offen = anspruch.TakenOver().unsettled;
    if (!anspruch.TakenOver().token.empty())
        offen.insert(offen.begin(), anspruch.TakenOver().token);
    return offen;
}
