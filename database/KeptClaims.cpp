#include "database/KeptClaims.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>
#include <map>
#include <mutex>

#include "database/ProductDatabase.h"
#include "platform/FileSystem.h"

namespace {

struct Gehalten {
    std::shared_ptr<platform::ShareClaim> anspruch;
    paarjournal::Paar paar;
};

// At the end of the program the claims still kept are left to go stale, never given back: the
// journals they name are the next holder's to settle.
struct Ablage {
    std::mutex sperre;
    std::map<std::string, Gehalten> ansprueche;  // by the claim file's path
    bool geplant = false;
    ~Ablage()
    {
        for (auto& [pfad, gehalten] : ansprueche)
            gehalten.anspruch->Leave();
    }
};

Ablage& Gehaltene()
{
    static Ablage ablage;
    return ablage;
}

// Seconds between two tries: as often as the claim is renewed.
int AbstandMs()
{
    return std::max(1, platform::ShareClaim::LimitSeconds() / 6) * 1000;
}

void Planen()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    {
        const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
        if (Gehaltene().geplant)
            return;
        Gehaltene().geplant = true;
    }
    QTimer::singleShot(AbstandMs(), app, [] {
        {
            const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
            Gehaltene().geplant = false;
        }
        if (GehalteneAnsprueche_klasse::Versuchen() > 0)
            Planen();
    });
}

// The pair of a kept claim settled now under it: 1 settled (played back, nothing to settle, or set
// aside), 0 not yet, -1 the claim is no longer this program's.
int Klaeren(const Gehalten& gehalten)
{
    if (!gehalten.anspruch->Held() || !gehalten.anspruch->Confirm())
        return gehalten.anspruch->Held() ? 0 : -1;  // a share that cannot be read now proves nothing
    paarjournal::SchreiberSetzen(gehalten.paar,
                                 VelmorinDatenbank_klasse::JournalSchreiber(gehalten.anspruch));
    const int ergebnis = paarjournal::Zurueckspielen(gehalten.paar);
    const bool geklaert = paarjournal::GeklaertUnter(gehalten.paar) == gehalten.anspruch->Token();
    paarjournal::SchreiberSetzen(gehalten.paar, {});
    VelmorinDatenbank_klasse::BeiseiteGelegtMelden(gehalten.paar);
    if (ergebnis == -2)
        return -1;
    return ergebnis >= 0 && geklaert ? 1 : 0;
}

}  // namespace

void GehalteneAnsprueche_klasse::Behalten(std::shared_ptr<platform::ShareClaim> anspruch,
                                          const paarjournal::Paar& paar)
{
    if (!anspruch || !anspruch->Held())
        return;
    qWarning(
        "A journal beside %s that this program took over could not be settled now: its writer claim is "
        "kept and the journal tried again",
        platform::PathOnDisk(paar.phd).c_str());
    {
        const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
        const std::string pfad = anspruch->Path();
        Gehaltene().ansprueche[pfad] = Gehalten{std::move(anspruch), paar};
    }
    Planen();
}

std::shared_ptr<platform::ShareClaim> GehalteneAnsprueche_klasse::Nehmen(const std::string& pfad)
{
    Gehalten gehalten;
    {
        const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
        const auto it = Gehaltene().ansprueche.find(pfad);
        if (it == Gehaltene().ansprueche.end())
            return nullptr;
        gehalten = std::move(it->second);
        Gehaltene().ansprueche.erase(it);
    }
    if (gehalten.anspruch->Held())
        gehalten.anspruch->Confirm();
    return gehalten.anspruch->Held() ? gehalten.anspruch : nullptr;
}

int GehalteneAnsprueche_klasse::Versuchen()
{
    std::map<std::string, Gehalten> jetzt;
    {
        const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
        jetzt = Gehaltene().ansprueche;
    }
    for (const auto& [pfad, gehalten] : jetzt) {
        const int stand = Klaeren(gehalten);
        if (stand == 0)
            continue;
        {
            const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
            const auto it = Gehaltene().ansprueche.find(pfad);
            // Taken up by an open meanwhile: that open holds it now.
            if (it == Gehaltene().ansprueche.end() || it->second.anspruch != gehalten.anspruch)
                continue;
            Gehaltene().ansprueche.erase(it);
        }
        if (stand > 0) {
            qInfo("The journal beside %s is settled: the writer claim kept for it is given back",
                  platform::PathOnDisk(gehalten.paar.phd).c_str());
            gehalten.anspruch->NameUnsettled({});
            gehalten.anspruch->Release();
        }
    }
    return Anzahl();
}

void GehalteneAnsprueche_klasse::Zuruecklassen()
{
    std::map<std::string, Gehalten> alle;
    {
        const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
        alle.swap(Gehaltene().ansprueche);
    }
    for (auto& [pfad, gehalten] : alle)
        gehalten.anspruch->Leave();
}

int GehalteneAnsprueche_klasse::Anzahl()
{
    const std::lock_guard<std::mutex> guard(Gehaltene().sperre);
    return static_cast<int>(Gehaltene().ansprueche.size());
}
