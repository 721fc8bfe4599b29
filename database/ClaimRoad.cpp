#include "database/ClaimRoad.h"

#include <cerrno>

#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "database/KeptClaims.h"
#include "platform/FileSystem.h"
#include "ui/MessageDialog.h"

namespace {

// Text ids: what stood at the claim's name, what stood beside it; each entry as set aside, and
// how many more wait.
constexpr int kAmAnspruchText = 55530;
constexpr int kEntferntText = 55531;
constexpr int kAufbewahrtText = 55532;
constexpr int kNebenAnspruchText = 55533;
constexpr int kWeitereText = 55534;

// An entry set aside, in words of the language in use: what it was, whose, and where it stays.
std::string Beiseite(const platform::ShareClaim::Aside& was, const std::string& name)
{
    const std::string eintrag = EintragMitKonto(was.entry, was.unreadable) + name;
    return was.left.empty() ? Hinweistext(kEntferntText, {eintrag})
                            : Hinweistext(kAufbewahrtText, {eintrag, NameImHinweis(was.left)});
}

// What stood at a database's writer claim and was set aside as nobody renewed it (a folder, a
// file too large or one this account may not read), and what another account that may not write
// the database put beside it as claims taken over: told on screen, naming it.
void BeiseiteMelden(const platform::ShareClaim& anspruch, const std::string& pfad)
{
    // News of its own, also where an open meets it: it stands when the open's trouble goes.
    const NoticeCause_class::Scope eigene("");
    for (const platform::ShareClaim::Aside& was : anspruch.SetAsideFacts())
        MessageDialog_class::WarningStanding(
            0, Hinweistext(kAmAnspruchText, {NameImHinweis(pfad), Beiseite(was, std::string())}));
    std::string daneben;
    for (const platform::ShareClaim::Aside& was : anspruch.PlantedAsideFacts())
        daneben += (daneben.empty() ? "" : "; ") + Beiseite(was, " (" + NameImHinweis(was.name) + ")");
    if (!daneben.empty() && anspruch.PlantedAsideLater() > 0)
        daneben += "; " + Hinweistext(kWeitereText, {std::to_string(anspruch.PlantedAsideLater())});
    if (!daneben.empty())
        MessageDialog_class::WarningStanding(0,
                                             Hinweistext(kNebenAnspruchText, {NameImHinweis(pfad), daneben}));
}

}  // namespace

AnspruchsWeg_klasse::Genommen AnspruchsWeg_klasse::Nehmen(const std::string& pfad,
                                                          const paarjournal::Paar& paar)
{
    Genommen genommen;
    // A claim this program keeps for the pair is tried on the share beside the caller first, for a
    // moment at most: one whose share hangs holds up no open, tick or Save As.
    const GehalteneAnsprueche_klasse::Aufnahme aufnahme(pfad);
    if (aufnahme.Haengt()) {
        genommen.haengt = true;
        errno = ETIMEDOUT;
        return genommen;
    }
    // The share says whether this account may write the pair (a missing file is made by whoever
    // holds the claim).
    const std::string phf = platform::PathOnDisk(paar.phf);
    const std::string phd = platform::PathOnDisk(paar.phd);
    if (platform::WriteRefused(phf) || platform::WriteRefused(phd)) {
        genommen.verwehrt = true;
        errno = EACCES;
        return genommen;
    }
    // A claim this program kept for a journal it could not settle yet names that journal's claims
    // on the share since it was kept.
    std::shared_ptr<platform::ShareClaim> anspruch = GehalteneAnsprueche_klasse::Nehmen(pfad);
    if (!anspruch) {
        anspruch = std::make_shared<platform::ShareClaim>();
        // Believed beside the claim only what an account that may write the pair left; named in
        // the claim every claim taken over whose journal still stands beside the pair.
        platform::ShareClaim::Guard wache;
        wache.files = {phf, phd};
        wache.unsettled = [paar](const std::string& token) { return paarjournal::Steht(paar, token); };
        genommen.ergebnis = anspruch->Take(pfad, std::string(), &genommen.halter, std::move(wache));
        BeiseiteMelden(*anspruch, pfad);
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
