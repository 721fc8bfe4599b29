#include "formats/PairJournal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "platform/WorkFolders.h"

namespace paarjournal {
namespace {

constexpr char kAnfang[4] = {'V', 'J', 'R', 'N'};
constexpr char kEnde[4] = {'V', 'J', 'N', 'D'};
constexpr int32_t kVersion = 1;
// A journal holds at most two whole files of a database and some regions.
constexpr int64_t kGroesstes = int64_t{1} << 31;

void I32Anhaengen(std::string& bytes, int32_t wert)
{
    const auto u = static_cast<uint32_t>(wert);
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
}

bool I32Lesen(const std::string& bytes, std::size_t& p, int32_t& wert)
{
    if (p + 4 > bytes.size())
        return false;
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b)
        u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[p + static_cast<std::size_t>(b)])) << (8 * b);
    wert = static_cast<int32_t>(u);
    p += 4;
    return true;
}

uint32_t Pruefsumme(const char* daten, std::size_t n)
{
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<uint8_t>(daten[i]);
        h *= 16777619u;
    }
    return h;
}

std::string Rechner()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

const std::string& Pfad(const Paar& paar, int datei)
{
    return datei == 0 ? paar.phf : paar.phd;
}

// A read journal.
struct Inhalt {
    int32_t prozess = 0;
    std::string rechner;
    int32_t phfLaenge = 0;
    int32_t phdLaenge = 0;
    std::vector<Bereich> bereiche;
};

// Reads the journal: false when none stands (or it is no plain file); `ganz` false when it was
// cut short or does not check out.
bool Lesen(const Paar& paar, Inhalt& inhalt, bool& ganz)
{
    ganz = false;
    std::string bytes;
    const std::string name = Name(paar);
    const platform::BelowWorkFolder bei(name);
    struct stat info {};
    if (!bei.Stat(info, false))
        return false;
    if (!platform::ReadPlainFile(name, static_cast<std::size_t>(kGroesstes), bytes))
        return true;  // there, but not a journal that can be read: nothing to play back
    if (bytes.size() < 8 + 4 + 4 || std::memcmp(bytes.data(), kAnfang, 4) != 0 ||
        std::memcmp(bytes.data() + bytes.size() - 4, kEnde, 4) != 0)
        return true;
    std::size_t p = bytes.size() - 8;
    int32_t summe = 0;
    if (!I32Lesen(bytes, p, summe) ||
        static_cast<uint32_t>(summe) != Pruefsumme(bytes.data(), bytes.size() - 8))
        return true;
    const std::size_t ende = bytes.size() - 8;
    p = 4;
    int32_t version = 0;
    int32_t rechnerLaenge = 0;
    int32_t anzahl = 0;
    if (!I32Lesen(bytes, p, version) || version != kVersion || !I32Lesen(bytes, p, inhalt.prozess) ||
        !I32Lesen(bytes, p, rechnerLaenge) || rechnerLaenge < 0 ||
        p + static_cast<std::size_t>(rechnerLaenge) > ende)
        return true;
    inhalt.rechner.assign(bytes, p, static_cast<std::size_t>(rechnerLaenge));
    p += static_cast<std::size_t>(rechnerLaenge);
    if (!I32Lesen(bytes, p, inhalt.phfLaenge) || !I32Lesen(bytes, p, inhalt.phdLaenge) ||
        !I32Lesen(bytes, p, anzahl) || inhalt.phfLaenge < -1 || inhalt.phdLaenge < -1 || anzahl < 0)
        return true;
    for (int32_t i = 0; i < anzahl; ++i) {
        Bereich b;
        int32_t laenge = 0;
        if (!I32Lesen(bytes, p, b.datei) || !I32Lesen(bytes, p, b.stelle) || !I32Lesen(bytes, p, laenge) ||
            (b.datei != 0 && b.datei != 1) || b.stelle < 0 || laenge < 0 ||
            p + static_cast<std::size_t>(laenge) > ende)
            return true;
        b.alt.assign(bytes, p, static_cast<std::size_t>(laenge));
        p += static_cast<std::size_t>(laenge);
        inhalt.bereiche.push_back(std::move(b));
    }
    ganz = p == ende;
    return true;
}

// The journals of changes this process runs now (written and neither committed nor undone).
struct Laufende {
    std::mutex sperre;
    std::set<std::string> namen;
};
Laufende& EigeneLaufende()
{
    static Laufende laufende;
    return laufende;
}
void Laufend(const std::string& name, bool ja)
{
    Laufende& l = EigeneLaufende();
    const std::lock_guard<std::mutex> g(l.sperre);
    if (ja)
        l.namen.insert(name);
    else
        l.namen.erase(name);
}
bool Laeuft(const std::string& name)
{
    Laufende& l = EigeneLaufende();
    const std::lock_guard<std::mutex> g(l.sperre);
    return l.namen.count(name) != 0;
}

bool EigenerProzess(const Inhalt& inhalt)
{
    return inhalt.prozess == ::getpid() && inhalt.rechner == Rechner();
}

// True when the journal is of a change that still runs: one of this process that has not ended,
// or one of another process that still runs on this computer. One of this process whose undo
// failed (a share that went away meanwhile) is left to be played back.
bool LebenderEigner(const Paar& paar, const Inhalt& inhalt)
{
    if (inhalt.prozess <= 0 || inhalt.rechner != Rechner())
        return false;
    if (inhalt.prozess == ::getpid())
        return Laeuft(Name(paar));
    return ::kill(static_cast<pid_t>(inhalt.prozess), 0) == 0 || errno == EPERM;
}

// Opens a plain file of the pair for writing in place, never through a link and never making it.
int ZumSchreiben(const std::string& pfad)
{
    const int fd =
        platform::BelowWorkFolder(platform::PathOnDisk(pfad)).Open(O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SchreibenBei(int fd, const std::string& bytes, int64_t stelle)
{
    std::size_t fertig = 0;
    while (fertig < bytes.size()) {
        const ssize_t n = platform::calls::Pwrite(fd, bytes.data() + fertig, bytes.size() - fertig,
                                                  static_cast<off_t>(stelle + static_cast<int64_t>(fertig)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fertig += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes regions and lengths into the pair in place and syncs both files.
bool InPlatzSchreiben(const Paar& paar, const std::vector<Bereich>& bereiche, const int64_t laenge[2])
{
    // Only the files the change touches are opened (a directory rewritten alone, beside an exam
    // file whose name it does not know).
    bool betroffen[2] = {laenge[0] >= 0, laenge[1] >= 0};
    for (const Bereich& b : bereiche)
        betroffen[b.datei] = true;
    int fd[2] = {-1, -1};
    bool ok = true;
    for (int d = 0; d < 2; ++d) {
        if (betroffen[d]) {
            fd[d] = ZumSchreiben(Pfad(paar, d));
            ok = ok && fd[d] >= 0;
        }
    }
    for (const Bereich& b : bereiche) {
        if (!ok)
            break;
        ok = SchreibenBei(fd[b.datei], b.alt, b.stelle);
    }
    // The exam file before the directory, as everywhere: entries never number missing records.
    for (int d = 0; ok && d < 2; ++d) {
        if (!betroffen[d])
            continue;
        if (laenge[d] >= 0)
            ok = platform::calls::Ftruncate(fd[d], static_cast<off_t>(laenge[d])) == 0;
        ok = ok && platform::calls::Fsync(fd[d]) == 0;
    }
    for (int d : fd) {
        if (d >= 0)
            ok = ::close(d) == 0 && ok;
    }
    return ok;
}

bool GanzLesen(const std::string& pfad, std::string& bytes)
{
    return platform::ReadPlainFile(platform::PathOnDisk(pfad), static_cast<std::size_t>(kGroesstes), bytes);
}

}  // namespace

std::string Name(const Paar& paar)
{
    if (!paar.phd.empty())
        return platform::PathOnDisk(paar.phd) + "-journal";
    // An exam file alone: the directory beside it of the same title.
    std::string phd = platform::PathOnDisk(paar.phf);
    const std::size_t punkt = phd.rfind('.');
    const std::size_t strich = phd.rfind('/');
    if (punkt != std::string::npos && (strich == std::string::npos || punkt > strich))
        phd.resize(punkt);
    return phd + ".phd-journal";
}

bool Schreiben(const Paar& paar, int64_t phfLaenge, int64_t phdLaenge, const std::vector<Bereich>& bereiche)
{
    if (phfLaenge < -1 || phdLaenge < -1 || phfLaenge >= kGroesstes || phdLaenge >= kGroesstes)
        return false;
    std::string bytes(kAnfang, 4);
    I32Anhaengen(bytes, kVersion);
    I32Anhaengen(bytes, static_cast<int32_t>(::getpid()));
    const std::string rechner = Rechner();
    I32Anhaengen(bytes, static_cast<int32_t>(rechner.size()));
    bytes += rechner;
    I32Anhaengen(bytes, static_cast<int32_t>(phfLaenge));
    I32Anhaengen(bytes, static_cast<int32_t>(phdLaenge));
    I32Anhaengen(bytes, static_cast<int32_t>(bereiche.size()));
    for (const Bereich& b : bereiche) {
        if (static_cast<int64_t>(bytes.size() + b.alt.size()) >= kGroesstes)
            return false;
        I32Anhaengen(bytes, b.datei);
        I32Anhaengen(bytes, b.stelle);
        I32Anhaengen(bytes, static_cast<int32_t>(b.alt.size()));
        bytes += b.alt;
    }
    I32Anhaengen(bytes, static_cast<int32_t>(Pruefsumme(bytes.data(), bytes.size())));
    bytes.append(kEnde, 4);

    const std::string name = Name(paar);
    // Made new: a whole journal that stands is a change not yet played back, never overwritten;
    // an emptied or cut one (whose removal failed) is written over.
    int fd = platform::CreateNewFile(name, 0666);
    if (fd < 0 && errno == EEXIST && Pruefen(paar) == Stand::Unfertig)
        fd = platform::OpenFixedName(name, false, true);
    if (fd < 0)
        return false;
    bool ok = platform::WriteAllTo(fd, bytes) && platform::calls::Fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && platform::SyncFolderOf(name);
    formats::SchreibSchritt("journal-geschrieben");
    if (!ok)
        platform::RemoveTempFile(name);
    Laufend(name, ok);
    return ok;
}

bool Entfernen(const Paar& paar)
{
    const std::string name = Name(paar);
    formats::SchreibSchritt("journal-entfernen");
    if (platform::RemoveTempFile(name) || errno == ENOENT) {
        platform::SyncFolderOf(name);
        Laufend(name, false);
        return true;
    }
    // The name cannot go now (a removal refused): emptied, the journal undoes nothing, which
    // commits as well; the empty file goes at a later try (the next change or open, or the
    // import's next pass for a database it holds open).
    const int fd = platform::OpenFixedName(name, false, true);
    if (fd < 0)
        return false;
    bool ok = platform::calls::Fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        Laufend(name, false);
    return ok;
}

Stand Pruefen(const Paar& paar)
{
    Inhalt inhalt;
    bool ganz = false;
    if (!Lesen(paar, inhalt, ganz))
        return Stand::Keiner;
    if (!ganz)
        return Stand::Unfertig;
    return LebenderEigner(paar, inhalt) ? Stand::Eigener : Stand::Verwaist;
}

int Zurueckspielen(const Paar& paar, bool auchEigenen)
{
    if (auchEigenen)
        Laufend(Name(paar), false);  // the change ends here, played back or not
    Inhalt inhalt;
    bool ganz = false;
    if (!Lesen(paar, inhalt, ganz))
        return 0;
    if (!ganz) {
        // Cut short by a stop: the pair was not touched yet.
        return Entfernen(paar) ? 0 : -1;
    }
    if (!auchEigenen && LebenderEigner(paar, inhalt))
        return 0;
    const int64_t laenge[2] = {inhalt.phfLaenge, inhalt.phdLaenge};
    if (!InPlatzSchreiben(paar, inhalt.bereiche, laenge))
        return -1;
    formats::SchreibSchritt("journal-zurueckgespielt");
    return Entfernen(paar) ? 1 : -1;
}

bool Abwarten(const Paar& paar, int ms)
{
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        Inhalt inhalt;
        bool ganz = false;
        if (!Lesen(paar, inhalt, ganz) || !ganz)
            return true;
        // A change of this very process cannot end while it waits here.
        if (EigenerProzess(inhalt) || std::chrono::steady_clock::now() >= bis)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int ErsetzenImPlatz(const Paar& paar, const std::string* neuPhf, const std::string* neuPhd)
{
    // The whole old content of each file replaced; a file not replaced keeps its length.
    std::vector<Bereich> alt;
    int64_t altLaenge[2] = {-1, -1};
    for (int d = 0; d < 2; ++d) {
        if (!(d == 0 ? neuPhf : neuPhd))
            continue;
        Bereich b{d, 0, std::string()};
        const std::string pfad = platform::PathOnDisk(Pfad(paar, d));
        struct stat info {};
        if (!platform::BelowWorkFolder(pfad).Stat(info, false) && errno == ENOENT) {
            // A file that is missing (a directory to be rebuilt) is made empty first: the journal
            // then cuts it back to nothing, which an open takes for a directory to rebuild.
            const int fd = platform::CreateNewFile(pfad, 0666);
            if (fd < 0 || ::close(fd) != 0)
                return -1;
        } else if (!GanzLesen(Pfad(paar, d), b.alt)) {
            return -1;
        }
        altLaenge[d] = static_cast<int64_t>(b.alt.size());
        alt.push_back(std::move(b));
    }
    formats::SchreibSchritt("ersetzen-journal-vorher");
    if (!Schreiben(paar, altLaenge[0], altLaenge[1], alt))
        return -1;
    std::vector<Bereich> neu;
    if (neuPhf)
        neu.push_back({0, 0, *neuPhf});
    if (neuPhd)
        neu.push_back({1, 0, *neuPhd});
    const int64_t laenge[2] = {neuPhf ? static_cast<int64_t>(neuPhf->size()) : -1,
                               neuPhd ? static_cast<int64_t>(neuPhd->size()) : -1};
    const bool geschrieben = InPlatzSchreiben(paar, neu, laenge);
    formats::SchreibSchritt("ersetzen-im-platz");
    if (geschrieben && Entfernen(paar))
        return 0;
    // A write failed, or the journal stayed whole (the next open would undo the change): the old
    // pair goes back now, so that what the caller is told (a failure) is what stands. Where even
    // that fails the journal stays for the next open.
    Zurueckspielen(paar, true);
    return -2;
}

}  // namespace paarjournal
