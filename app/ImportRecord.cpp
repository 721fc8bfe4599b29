#include "app/ImportRecord.h"

#include <pthread.h>
#include <unistd.h>

#include <QtGlobal>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/HolderFile.h"
#include "core/MessageService.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/ReceivingScope.h"
#include "platform/AtomicFile.h"
#include "platform/EntryAside.h"
#include "platform/FileSystem.h"
#include "platform/HolderIdentity.h"
#include "platform/Machine.h"
#include "platform/RenewalWatch.h"

namespace durchgangsvermerk {
namespace {
// A record of another computer that is not seen renewed for this long was left by a computer
// that died in its pass, or belongs to a pass held up so that not even its renewal ran; the files
// in work there are then given back (filed twice at worst, never lost).
constexpr int64_t kFremderDurchgangSekunden = 30 * 60;
constexpr const char* kVermerk = "RxDLL_Import_";
constexpr const char* kVermerkMuster = "RxDLL_Import_*.dat";
// How many digits of the identity's token the name carries.
constexpr std::size_t kKennungZeichen = 8;
// Exams in work wait for the pass of another program whose record is renewed.
constexpr int kFremderPassText = 55457;

// How often the record is renewed: well inside the half hour.
constexpr int kStandardTaktMs = 60000;
std::atomic<int> g_taktMs{kStandardTaktMs};

// The record's text: its computer and process (for people), the identity of the process, and a
// count of its renewals, so that each renewal changes its bytes as well as its time.
std::string VermerkText(uint64_t erneuerung)
{
    return platform::ComputerName() + "\r\n" + std::to_string(static_cast<long long>(getpid())) + "\r\n" +
           platform::HolderLine(platform::OwnHolder()) + "\r\n" + std::to_string(erneuerung) + "\r\n";
}

class Erneuerer;
Erneuerer& DerErneuerer();

// Renews the record of the pass on a thread of its own, so that neither a long pass nor a share
// that hangs lets it age while the process lives. A record is only ever rewritten where it stands,
// never made again: one removed meanwhile stays removed. The thread holds no lock while it
// writes. A child made by fork starts without the thread and without the parent's record.
class Erneuerer {
public:
    Erneuerer()
    {
        pthread_atfork([] { DerErneuerer().lock_.lock(); }, [] { DerErneuerer().lock_.unlock(); },
                       [] { DerErneuerer().NachFork(); });
    }
    ~Erneuerer()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ende_ = true;
        }
        wecken_.notify_all();
        if (faden_ && faden_->joinable())
            faden_->join();
    }
    // Renews the record at `pfad` from now on (the one before is not renewed any more).
    void Aufnehmen(const std::string& pfad)
    {
        std::lock_guard<std::mutex> guard(lock_);
        pfad_ = pfad;
        if (!faden_)
            faden_ = std::make_unique<std::thread>([this] { Laufen(); });
    }
    // When this returns, the record is not renewed any more but by a rewrite already under way,
    // which only ever writes where the record stands: one removed after this call stays removed.
    void Entlassen()
    {
        std::lock_guard<std::mutex> guard(lock_);
        pfad_.clear();
    }
    uint64_t NaechsteErneuerung() { return ++erneuerungen_; }
    void Wecken() { wecken_.notify_all(); }

private:
    void Laufen()
    {
        ReceivingScope_klasse empfang("import record renewal");
        std::unique_lock<std::mutex> guard(lock_);
        while (!ende_) {
            wecken_.wait_for(guard, std::chrono::milliseconds(g_taktMs.load()));
            if (ende_)
                break;
            const std::string pfad = pfad_;
            if (pfad.empty())
                continue;
            guard.unlock();
            // Only this process's own record: another that stands at the name now is left alone.
            halterdatei::Inhalt inhalt;
            if (halterdatei::Lesen(pfad, inhalt) && halterdatei::VonDiesemProzess(inhalt))
                platform::RewriteFileInPlace(pfad, VermerkText(NaechsteErneuerung()));
            guard.lock();
        }
    }
    void NachFork()
    {
        (void)faden_.release();  // names a thread of the parent; never joined here
        pfad_.clear();
        lock_.unlock();
    }

    std::mutex lock_;
    std::condition_variable wecken_;
    std::string pfad_;
    std::atomic<uint64_t> erneuerungen_{0};
    bool ende_ = false;
    std::unique_ptr<std::thread> faden_;
};

Erneuerer& DerErneuerer()
{
    static Erneuerer erneuerer;
    return erneuerer;
}

std::string& GesetzterVermerk()
{
    static std::string pfad;  // the pass's only (on the tick's worker while the GUI thread waits)
    return pfad;
}

// Removes another program's record that is stale or whose process ended (a missing one, or one
// that cannot be removed, stays as it is).
void Wegnehmen(const std::string& pfad)
{
    int fehler = 0;
    if (platform::RemoveFile(pfad, fehler))
        qInfo("Import: the record %s of a pass that ended is removed", pfad.c_str());
    platform::ForgetRenewal(pfad);
}

// The records told on screen (ErneuertMelden), each for as long as it stands.
struct Gemeldet {
    std::mutex sperre;
    std::set<std::string> pfade;
};
Gemeldet& DieGemeldeten()
{
    static Gemeldet gemeldet;
    return gemeldet;
}

// Tells, once for as long as each record stands (a standing notice: nobody may be at the
// computer), that another pass's record holds the exams in work here, by its file, the account
// that owns it and the computer it names: any account of the group may keep a file there renewed.
void ErneuertMelden(const std::string& pfad, const halterdatei::Inhalt& inhalt)
{
    {
        const std::lock_guard<std::mutex> guard(DieGemeldeten().sperre);
        if (!DieGemeldeten().pfade.insert(pfad).second)
            return;
    }
    const platform::EntryAtName an = platform::LookAtEntry(pfad, 4096);
    const std::string computer = inhalt.zeilen.empty() || inhalt.zeilen[0].empty() ? "?" : inhalt.zeilen[0];
    qInfo(
        "Import: the record %s (account %s, computer %s) is renewed: the exams in work there are left to its "
        "pass",
        pfad.c_str(), an.owner.c_str(), computer.c_str());
    MessageService_class::ShowWarningStanding(
        MessageService_class::Build::Normal, 0,
        Hinweistext(kFremderPassText, {NameImHinweis(pfad), an.owner, computer}));
}

// Forgets the records told in `ordner` that no longer stand there (`stehen`): one made at such a
// name later is another pass's, told anew.
void GemeldeteVergessen(const std::string& ordner, const std::set<std::string>& stehen)
{
    const std::lock_guard<std::mutex> guard(DieGemeldeten().sperre);
    std::set<std::string>& pfade = DieGemeldeten().pfade;
    for (auto it = pfade.lower_bound(ordner);
         it != pfade.end() && it->compare(0, ordner.size(), ordner) == 0;)
        it = stehen.count(*it) ? std::next(it) : pfade.erase(it);
}
}  // namespace

std::string Name()
{
    std::string computer = platform::ComputerName();
    for (char& c : computer)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            c = '_';
    return std::string(kVermerk) + computer + "_" + platform::OwnHolder().token.substr(0, kKennungZeichen) +
           ".dat";
}

void Setzen(const std::string& ordner)
{
    const std::string pfad = ordner + Name();
    if (!halterdatei::Ersetzen(pfad, VermerkText(DerErneuerer().NaechsteErneuerung())))
        qWarning(
            "Import: the record of the pass %s cannot be written (%s); another computer may take the "
            "files of this pass for left",
            pfad.c_str(), std::strerror(errno));
    GesetzterVermerk() = pfad;
    DerErneuerer().Aufnehmen(pfad);
}

void Entfernen()
{
    if (GesetzterVermerk().empty())
        return;
    DerErneuerer().Entlassen();
    int fehler = 0;
    platform::RemoveFile(GesetzterVermerk(), fehler);
    GesetzterVermerk().clear();
}

bool FremderDurchgang(const std::string& ordner)
{
    const std::string eigener = Name();
    bool fremd = false;
    std::set<std::string> stehen;
    for (const platform::DirEntry& datei : platform::FindEntries(ordner, kVermerkMuster)) {
        if (datei.isFolder || platform::WildcardMatch(eigener, datei.name))
            continue;
        const std::string pfad = ordner + datei.name;
        stehen.insert(pfad);
        // A link or anything else that is no file is no pass's record.
        if (!platform::IsPlainFile(pfad))
            continue;
        // A record of this computer (the same boot and process namespace): the claims of that
        // pass on its files are seen here, so the record tells nothing more; one whose process
        // ended is left over.
        halterdatei::Inhalt inhalt;
        platform::HolderIdentity wer;
        if (halterdatei::Lesen(pfad, inhalt) && halterdatei::Halter(inhalt, wer)) {
            const platform::HolderState zustand = halterdatei::Zustand(wer);
            if (zustand == platform::HolderState::Ended)
                Wegnehmen(pfad);
            if (zustand != platform::HolderState::Unknown)
                continue;
        }
        // Another computer's (or one that names no identity, an earlier version's or any file at
        // such a name): it counts while it is seen renewed, whatever time it carries.
        switch (platform::WatchRenewal(pfad, kFremderDurchgangSekunden)) {
            case platform::Renewal::Renewed:
                fremd = true;
                ErneuertMelden(pfad, inhalt);
                break;
            case platform::Renewal::Stale:
                Wegnehmen(pfad);
                break;
            case platform::Renewal::Missing:
                break;
        }
    }
    GemeldeteVergessen(ordner, stehen);
    return fremd;
}

void TaktSetzen(int millisekunden)
{
    g_taktMs = millisekunden > 0 ? millisekunden : kStandardTaktMs;
    DerErneuerer().Wecken();
}

}  // namespace durchgangsvermerk
