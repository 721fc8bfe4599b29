#include "database/KeptClaims.h"

#include <pthread.h>

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "database/ProductDatabase.h"
#include "platform/FileSystem.h"

namespace {

struct Gehalten {
    std::shared_ptr<platform::ShareClaim> anspruch;
    paarjournal::Paar paar;
    bool imVersuch = false;  // its try runs now, on the share, with no lock held
    int vorgemerkt = 0;      // opens that take it up now: no try of it starts meanwhile
};

// What the process keeps. Never freed: its thread may be inside a call on a share that hangs up
// to the process's end; what it holds then stays unrenewed and goes stale, as a left claim does.
// The lock guards the map and the thread's state alone: no call on a share is made under it.
struct Ablage {
    std::mutex sperre;
    std::map<std::string, Gehalten> ansprueche;  // by the claim file's path
    // Claims taken out of the keeping by their try and being given back or left now: an open
    // waits for that as for the try (its file at the name is still this program's meanwhile).
    std::set<std::string> rueckgabe;
    bool faedenLaeuft = false;
    std::condition_variable wecken;
    std::condition_variable versuchZurueck;  // a try came back from the share
};

std::atomic<Ablage*> g_ablage{nullptr};

Ablage& Gehaltene()
{
    static const bool einmal = [] {
        g_ablage = new Ablage;
        // The child of a fork has no thread of its parent: it starts with nothing kept (its
        // parent's locks may have been held at the fork).
        pthread_atfork(nullptr, nullptr, [] { g_ablage = new Ablage; });
        return true;
    }();
    (void)einmal;
    return *g_ablage.load();
}

// Milliseconds between two tries: as often as the claim is renewed.
int AbstandMs()
{
    return std::max(1, platform::ShareClaim::LimitSeconds() / 6) * 1000;
}

// The thread that tries the kept claims again, for as long as any is kept (a share that hangs holds
// up this thread alone, never the window).
void Laufen()
{
    Ablage& ablage = Gehaltene();
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(ablage.sperre);
            ablage.wecken.wait_for(guard, std::chrono::milliseconds(AbstandMs()));
            if (ablage.ansprueche.empty()) {
                ablage.faedenLaeuft = false;
                return;
            }
        }
        GehalteneAnsprueche_klasse::Versuchen();
    }
}

// Whether the share refuses this account writing the pair: its claim is then none this program can
// settle.
bool Verwehrt(const paarjournal::Paar& paar)
{
    return platform::WriteRefused(platform::PathOnDisk(paar.phf)) ||
           platform::WriteRefused(platform::PathOnDisk(paar.phd));
}

// The pair of a kept claim settled now under it: 1 settled (played back, nothing to settle, or set
// aside), 0 not yet, -1 the claim is no longer this program's, -2 this account may not write the
// pair (the claim is to be left).
int Klaeren(const Gehalten& gehalten)
{
    if (Verwehrt(gehalten.paar))
        return -2;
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

// The try of the claim kept at `pfad`, marked as under way, whose state `gehalten` copies: made on
// the share with no lock held; what it found is kept, and whoever waits for it told.
void Durchfuehren(const std::string& pfad, const Gehalten& gehalten)
{
    Ablage& ablage = Gehaltene();
    const int stand = Klaeren(gehalten);
    bool nochGehalten = false;
    {
        const std::lock_guard<std::mutex> guard(ablage.sperre);
        const auto it = ablage.ansprueche.find(pfad);
        // Left meanwhile (the program ends): nothing more is done with it here.
        nochGehalten = it != ablage.ansprueche.end() && it->second.anspruch == gehalten.anspruch;
        if (nochGehalten) {
            it->second.imVersuch = false;
            if (stand != 0)
                ablage.ansprueche.erase(it);
            if (stand > 0 || stand == -2)
                ablage.rueckgabe.insert(pfad);
        }
    }
    const auto zurueck = [&ablage, &pfad] {
        {
            const std::lock_guard<std::mutex> guard(ablage.sperre);
            ablage.rueckgabe.erase(pfad);
        }
        ablage.versuchZurueck.notify_all();
    };
    if (nochGehalten && stand > 0) {
        qInfo("The journal beside %s is settled: the writer claim kept for it is given back",
              platform::PathOnDisk(gehalten.paar.phd).c_str());
        gehalten.anspruch->NameUnsettled({});
        gehalten.anspruch->Release();
    } else if (nochGehalten && stand == -2) {
        qWarning(
            "This account may not write %s: the writer claim kept for its journal is left to a "
            "program that may",
            platform::PathOnDisk(gehalten.paar.phd).c_str());
        gehalten.anspruch->Leave();
    }
    zurueck();
}

}  // namespace

void GehalteneAnsprueche_klasse::Behalten(std::shared_ptr<platform::ShareClaim> anspruch,
                                          const paarjournal::Paar& paar)
{
    if (!anspruch || !anspruch->Held())
        return;
    // A claim this account cannot settle is left at once, naming its journals' claims: a program
    // that may write the pair takes it over within the claim's limit.
    if (Verwehrt(paar)) {
        qWarning(
            "This account may not write %s: the writer claim taken over for its journal is left to "
            "a program that may",
            platform::PathOnDisk(paar.phd).c_str());
        anspruch->Leave();
        return;
    }
    qWarning(
        "A journal beside %s that this program took over could not be settled now: its writer claim is "
        "kept and the journal tried again",
        platform::PathOnDisk(paar.phd).c_str());
    Ablage& ablage = Gehaltene();
    const std::lock_guard<std::mutex> guard(ablage.sperre);
    const std::string pfad = anspruch->Path();
    ablage.ansprueche[pfad] = Gehalten{std::move(anspruch), paar};
    if (!ablage.faedenLaeuft) {
        ablage.faedenLaeuft = true;
        std::thread(Laufen).detach();
    }
}

std::shared_ptr<platform::ShareClaim> GehalteneAnsprueche_klasse::Nehmen(const std::string& pfad)
{
    Ablage& ablage = Gehaltene();
    std::shared_ptr<platform::ShareClaim> anspruch;
    {
        const std::lock_guard<std::mutex> guard(ablage.sperre);
        const auto it = ablage.ansprueche.find(pfad);
        if (it == ablage.ansprueche.end() || it->second.imVersuch)
            return nullptr;
        anspruch = std::move(it->second.anspruch);
        ablage.ansprueche.erase(it);
    }
    if (anspruch->Held())
        anspruch->Confirm();
    return anspruch->Held() ? anspruch : nullptr;
}

GehalteneAnsprueche_klasse::Aufnahme::Aufnahme(const std::string& pfad, int wartenMs) : pfad_(pfad)
{
    Ablage& ablage = Gehaltene();
    std::unique_lock<std::mutex> guard(ablage.sperre);
    // Not tried now, nor taken up by another open: tried at once, beside the caller.
    const auto gehalten = ablage.ansprueche.find(pfad_);
    if (gehalten != ablage.ansprueche.end() && !gehalten->second.imVersuch &&
        gehalten->second.vorgemerkt == 0) {
        gehalten->second.imVersuch = true;
        std::thread(Durchfuehren, pfad_, gehalten->second).detach();
    }
    const auto frei = [&] {
        const auto it = ablage.ansprueche.find(pfad_);
        return (it == ablage.ansprueche.end() || !it->second.imVersuch) && ablage.rueckgabe.count(pfad_) == 0;
    };
    haengt_ = !ablage.versuchZurueck.wait_for(guard, std::chrono::milliseconds(wartenMs), frei);
    const auto it = ablage.ansprueche.find(pfad_);
    if (!haengt_ && it != ablage.ansprueche.end()) {
        ++it->second.vorgemerkt;
        vorgemerkt_ = true;
    }
}

GehalteneAnsprueche_klasse::Aufnahme::~Aufnahme()
{
    if (!vorgemerkt_)
        return;
    Ablage& ablage = Gehaltene();
    const std::lock_guard<std::mutex> guard(ablage.sperre);
    const auto it = ablage.ansprueche.find(pfad_);
    if (it != ablage.ansprueche.end() && it->second.vorgemerkt > 0)
        --it->second.vorgemerkt;
}

int GehalteneAnsprueche_klasse::Versuchen()
{
    Ablage& ablage = Gehaltene();
    std::vector<std::string> pfade;
    {
        const std::lock_guard<std::mutex> guard(ablage.sperre);
        for (const auto& eintrag : ablage.ansprueche)
            pfade.push_back(eintrag.first);
    }
    for (const std::string& pfad : pfade) {
        // What the try works on is copied under the lock; the share is called without it.
        Gehalten gehalten;
        {
            const std::lock_guard<std::mutex> guard(ablage.sperre);
            const auto it = ablage.ansprueche.find(pfad);
            // Taken up by an open meanwhile (or being taken up now): that open settles it.
            if (it == ablage.ansprueche.end() || it->second.imVersuch || it->second.vorgemerkt > 0)
                continue;
            it->second.imVersuch = true;
            gehalten = it->second;
        }
        Durchfuehren(pfad, gehalten);
    }
    return Anzahl();
}

void GehalteneAnsprueche_klasse::Zuruecklassen()
{
    Ablage& ablage = Gehaltene();
    std::map<std::string, Gehalten> alle;
    {
        const std::lock_guard<std::mutex> guard(ablage.sperre);
        alle.swap(ablage.ansprueche);
    }
    ablage.versuchZurueck.notify_all();
    for (auto& [pfad, gehalten] : alle)
        gehalten.anspruch->Leave();
}

int GehalteneAnsprueche_klasse::Anzahl()
{
    Ablage& ablage = Gehaltene();
    const std::lock_guard<std::mutex> guard(ablage.sperre);
    return static_cast<int>(ablage.ansprueche.size());
}

bool GehalteneAnsprueche_klasse::ImVersuch(const std::string& pfad)
{
    Ablage& ablage = Gehaltene();
    const std::lock_guard<std::mutex> guard(ablage.sperre);
    const auto it = ablage.ansprueche.find(pfad);
    return it != ablage.ansprueche.end() && it->second.imVersuch;
}
