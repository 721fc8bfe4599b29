#include "formats/PairJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "core/NoticeText.h"
#include "formats/PairGate.h"
#include "formats/PhdFile.h"
#include "formats/PhfRecord.h"
#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/FreeName.h"
#include "platform/HolderIdentity.h"
#include "platform/RenewalWatch.h"
#include "platform/ShareClaim.h"
#include "platform/WorkFolders.h"

// Layout (little endian, int32 throughout; a text is its length and its bytes):
//
//   version 2: "VJRN" | 2 | the writer's holder line (platform/HolderIdentity.h) | the token of the
//   claim it wrote under | the exam file's name | the directory's name (both without folder) |
//   old exam file length | old directory length | new exam file length | new directory length
//   (-1: the file is not part of the change) | region count | per region: file (0 exam file,
//   1 directory) | offset | length | the old bytes | then a checksum (FNV-1a, 32 bits, of all
//   bytes before) | "VJND".
//
//   version 1 (earlier builds): "VJRN" | 1 | process id | computer name | old exam file length |
//   old directory length | region count | regions as above | checksum | "VJND". It names no pair
//   and no claim: played back only by the holder that took over a claim naming that process and
//   computer, and only where playing it back grows no file of the pair.
//
// A journal is read only after a stat shows a plain file within the largest one a pair can
// have; it is checked streaming (checksum, end mark, then its fields), and only one that checks
// out whole is read into memory to be played back.

namespace paarjournal {
namespace {

constexpr char kAnfang[4] = {'V', 'J', 'R', 'N'};
constexpr char kEnde[4] = {'V', 'J', 'N', 'D'};
constexpr int32_t kVersionAlt = 1;
constexpr int32_t kVersion = 2;

// What stood at a journal name and was set aside, as a notice tells it (text ids).
constexpr int kBeschaedigtText = 55518;
constexpr int kKeinJournalText = 55519;
constexpr int kFremderNameText = 55520;
constexpr int kKontoVerwehrtText = 55521;
constexpr int kPasstNichtText = 55522;
constexpr int kSpaeterText = 55523;
constexpr int kNichtUebernommenText = 55524;
constexpr int kFruehererBauText = 55525;
constexpr int kLinkEntferntText = 55526;
constexpr int kUnlesbareDateiText = 55434;
constexpr int kLesefehlerText = 55527;
constexpr int kVorgaengerText = 55528;

// What stood at a journal name and is set aside: in words for the log, and the language text that
// tells it in a notice (its "%1" the value, where it has one).
struct Beiseite {
    std::string worte;
    int text = 0;
    std::string wert;
};

// The largest files a pair can have: exam record numbers are 16 bits.
constexpr int64_t kPhfGroesste = int64_t{phd::kMaxRecords} * phf::kSatzGroesse;
constexpr int64_t kPhdGroesste = (int64_t{phd::kMaxRecords} + 1) * phd::kSatzGroesse;
constexpr int64_t kGroesste[2] = {kPhfGroesste, kPhdGroesste};
// A name or a holder line in the head of a journal.
constexpr int32_t kGroessteZeile = 1024;
// Regions of one journal (a change writes one or two).
constexpr int32_t kBereicheGroesste = 64;
// The largest journal: its head and regions that lie inside the largest old files.
constexpr int64_t kJournalGroesste =
    4 * int64_t{kGroessteZeile} + 12 * int64_t{kBereicheGroesste} + 1024 + kPhfGroesste + kPhdGroesste;

// --- The writers of this process ---------------------------------------------------------------

struct Paarstand {
    Schreiber schreiber;
    std::string geklaert;     // the claim under which what stood beside the pair was last settled
    std::string beiseite;     // where the last journal set aside went
    std::string beiseiteWas;  // what it was, in words
    int beiseiteText = 0;     // and as the language text tells it, with its value
    std::string beiseiteWert;
    std::string beiseiteVon;  // the journal name it stood at
    bool laeuft = false;      // a change of this process runs under the journal it wrote
    // The journal this process wrote last and has not seen committed or played back: its size
    // and checksum (no other program's bytes, whatever claim they copy, are this process's own).
    int64_t eigeneGroesse = -1;
    uint32_t eigeneSumme = 0;
    // What this process knows of the pair's journals belongs to the claim it holds (`unter`): since
    // when (this process's clock) the reads of the journal at a name fail, and what it set aside
    // (above). A claim registered anew (another token: taken again after it was lost or given back)
    // starts with nothing of it.
    std::string unter;
    std::map<std::string, int64_t> unlesbarSeit;
};
struct Register {
    std::mutex sperre;
    std::map<std::string, Paarstand> paare;
};
Register& Alle()
{
    static Register* r = new Register;  // lives as long as the process
    return *r;
}

std::string Basis(const std::string& pfad)
{
    const std::size_t strich = pfad.rfind('/');
    return strich == std::string::npos ? pfad : pfad.substr(strich + 1);
}

// `pfad` with its extension (of its last name) replaced by `endung`.
std::string MitEndung(const std::string& pfad, const char* endung)
{
    std::string ohne = pfad;
    const std::size_t punkt = ohne.rfind('.');
    const std::size_t strich = ohne.rfind('/');
    if (punkt != std::string::npos && (strich == std::string::npos || punkt > strich))
        ohne.resize(punkt);
    return ohne + endung;
}

// The names of the pair as the program names them; the one not given has the other's title.
std::string PhfName(const Paar& paar)
{
    return !paar.phf.empty() ? paar.phf : MitEndung(paar.phd, ".phf");
}
std::string PhdName(const Paar& paar)
{
    return !paar.phd.empty() ? paar.phd : MitEndung(paar.phf, ".phd");
}

std::string Gross(const std::string& text)
{
    std::string gross = text;
    for (char& c : gross)
        c = static_cast<char>(platform::Cp1252ToUpper(static_cast<unsigned char>(c)));
    return gross;
}

// The pair as this process keeps it: its folder as named, its directory's name in any case.
std::string Schluessel(const Paar& paar)
{
    const std::string phd = PhdName(paar);
    const std::size_t strich = phd.rfind('/');
    const std::string ordner = strich == std::string::npos ? std::string() : phd.substr(0, strich + 1);
    return ordner + Gross(Basis(phd));
}

Paarstand Zustand(const Paar& paar)
{
    Register& r = Alle();
    const std::lock_guard<std::mutex> g(r.sperre);
    const auto it = r.paare.find(Schluessel(paar));
    return it == r.paare.end() ? Paarstand{} : it->second;
}

template <typename F>
void Aendern(const Paar& paar, F&& f)
{
    Register& r = Alle();
    const std::lock_guard<std::mutex> g(r.sperre);
    f(r.paare[Schluessel(paar)]);
}

void Laufend(const Paar& paar, bool ja)
{
    Aendern(paar, [ja](Paarstand& s) { s.laeuft = ja; });
}

// The journal of this process's change is gone: committed or played back.
void EigenesErledigt(const Paar& paar)
{
    Aendern(paar, [](Paarstand& s) {
        s.laeuft = false;
        s.eigeneGroesse = -1;
        s.eigeneSumme = 0;
    });
}

// The claim this process writes the pair under, confirmed on the share now; "" and errno ENOLCK
// when there is none or it was lost.
std::string Bestaetigt(const Paar& paar)
{
    const Schreiber s = Zustand(paar).schreiber;
    if (s.anspruch.empty() || !s.bestaetigen || !s.bestaetigen()) {
        errno = ENOLCK;
        return std::string();
    }
    return s.anspruch;
}

// Notes that nothing to be settled stands beside the pair under the claim `anspruch`.
void Geklaert(const Paar& paar, const std::string& anspruch)
{
    Aendern(paar, [&anspruch](Paarstand& s) {
        if (s.schreiber.anspruch == anspruch)
            s.geklaert = anspruch;
    });
}

// --- The names of the journals --------------------------------------------------------------

// The longest token part of a journal's name, and the most journal names of one pair looked at.
constexpr std::size_t kTokenTeilGroesste = 40;
constexpr std::size_t kJournaleGroesste = 16;

// The claim's token as a part of a file name: a token as claims have them (digits and small
// letters, bounded) as it is; anything else by a hash of it, so that the name stays safe and
// bounded and two tokens that differ only in letter case do not meet on a share that ignores it.
std::string TokenTeil(const std::string& anspruch)
{
    const bool schlicht =
        !anspruch.empty() && anspruch.size() <= 32 &&
        anspruch.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    if (schlicht)
        return anspruch;
    uint64_t h = 14695981039346656037ull;
    for (const char c : anspruch) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    char hex[24] = {};
    std::snprintf(hex, sizeof hex, "x%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// "<directory on disk>-journal-<the claim's token part>"; the bare "<directory on disk>-journal"
// for no claim (a name no claim writes).
std::string NameVon(const Paar& paar, const std::string& anspruch)
{
    const std::string basis = platform::PathOnDisk(PhdName(paar)) + "-journal";
    return anspruch.empty() ? basis : basis + "-" + TokenTeil(anspruch);
}

// The same entry name, letter case aside (a share may ignore it).
bool GleicherPfad(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The journal names of the pair at which an entry stands now: "<directory>-journal" and
// "<directory>-journal-<token part>" (no set-aside or cut name), in any letter case. Bounded: at most
// kJournaleGroesste names are taken, and the folder is read once.
std::vector<std::string> Gefunden(const Paar& paar)
{
    std::vector<std::string> namen;
    const std::string basis = NameVon(paar, std::string());
    const std::size_t strich = basis.rfind('/');
    const std::string ordner = strich == std::string::npos ? std::string() : basis.substr(0, strich);
    const std::string anfang = strich == std::string::npos ? basis : basis.substr(strich + 1);
    const platform::BelowWorkFolder bei(ordner.empty() ? std::string("./") : ordner + "/");
    const int fd = bei.Ok() ? bei.Open(O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (fd >= 0 && !dir)
        ::close(fd);
    if (!dir)
        return namen;
    while (namen.size() < kJournaleGroesste) {
        const dirent* e = ::readdir(dir);
        if (!e)
            break;
        const std::string n = e->d_name;
        if (n.size() < anfang.size() || ::strncasecmp(n.c_str(), anfang.c_str(), anfang.size()) != 0)
            continue;
        const std::string rest = n.substr(anfang.size());
        const bool token =
            rest.size() > 1 && rest.size() <= kTokenTeilGroesste + 1 && rest[0] == '-' &&
            rest.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 1) ==
                std::string::npos;
        if (rest.empty() || token)
            namen.push_back(ordner.empty() ? n : ordner + "/" + n);
    }
    ::closedir(dir);
    return namen;
}

// The names to settle for the holder (or to look at for a reader): the one of the claim held first,
// then those of the claims it took over (by their names, never by a listing that names planted
// beside the pair could fill), then whatever else stands; each once.
std::vector<std::string> Reihe(const Paar& paar)
{
    const Schreiber w = Zustand(paar).schreiber;
    std::vector<std::string> reihe{NameVon(paar, w.anspruch)};
    const auto dazu = [&reihe](const std::string& n) {
        for (const std::string& da : reihe) {
            if (GleicherPfad(da, n))
                return;
        }
        reihe.push_back(n);
    };
    if (!w.anspruch.empty()) {
        if (!w.uebernommen.empty())
            dazu(NameVon(paar, w.uebernommen));
        for (const std::string& t : w.geerbt)
            dazu(NameVon(paar, t));
    }
    for (const std::string& n : Gefunden(paar))
        dazu(n);
    return reihe;
}

// --- Bytes ----------------------------------------------------------------------------------

void I32Anhaengen(std::string& bytes, int32_t wert)
{
    const auto u = static_cast<uint32_t>(wert);
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
}

void TextAnhaengen(std::string& bytes, const std::string& text)
{
    I32Anhaengen(bytes, static_cast<int32_t>(text.size()));
    bytes += text;
}

int32_t I32Aus(const char* b)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << (8 * i);
    return static_cast<int32_t>(u);
}

constexpr uint32_t kSummeAnfang = 2166136261u;
uint32_t Summe(uint32_t h, const char* daten, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<uint8_t>(daten[i]);
        h *= 16777619u;
    }
    return h;
}

// Where the bytes of a journal are read from: its file, or its bytes in memory.
class Quelle {
public:
    virtual ~Quelle() = default;
    // False when the bytes cannot be read (errno; EAGAIN when the file is shorter than its stat).
    virtual bool Lesen(int64_t bei, char* ziel, std::size_t n) = 0;
};

class DateiQuelle : public Quelle {
public:
    explicit DateiQuelle(int fd) : fd_(fd) {}
    bool Lesen(int64_t bei, char* ziel, std::size_t n) override
    {
        std::size_t fertig = 0;
        while (fertig < n) {
            const ssize_t r =
                ::pread(fd_, ziel + fertig, n - fertig, static_cast<off_t>(bei) + static_cast<off_t>(fertig));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                return false;
            if (r == 0) {
                errno = EAGAIN;  // cut while it was read: another look later
                return false;
            }
            fertig += static_cast<std::size_t>(r);
        }
        return true;
    }

private:
    int fd_;
};

class SpeicherQuelle : public Quelle {
public:
    explicit SpeicherQuelle(const std::string& bytes) : bytes_(bytes) {}
    bool Lesen(int64_t bei, char* ziel, std::size_t n) override
    {
        if (bei < 0 || static_cast<uint64_t>(bei) + n > bytes_.size()) {
            errno = EAGAIN;
            return false;
        }
        std::memcpy(ziel, bytes_.data() + bei, n);
        return true;
    }

private:
    const std::string& bytes_;
};

// --- Reading ----------------------------------------------------------------------------------

// What a look at the journal's name found.
enum class Befund {
    Keiner,    // nothing at the name
    Unlesbar,  // something that cannot be read now
    Fremd,     // no journal of this pair
    Unfertig,  // a journal cut short (or emptied)
    Ganz,      // a whole journal of this pair that checks out
};

struct Stueck {
    int datei = 0;
    int64_t stelle = 0;
    int64_t laenge = 0;
    int64_t imJournal = 0;  // where its old bytes stand in the journal
};

// A read journal.
struct Inhalt {
    int32_t version = 0;
    std::string halter;    // the writer's holder line ("" version 1)
    std::string anspruch;  // the claim it was written under ("" version 1: unknown)
    int32_t prozess = 0;   // version 1: the writer's process and computer
    std::string rechner;
    int64_t alt[2] = {-1, -1};
    int64_t neu[2] = {-1, -1};
    std::vector<Stueck> bereiche;
    int64_t groesse = 0;       // of the whole journal
    uint32_t summe = 0;        // its checksum
    bool beschaedigt = false;  // of full length (its end mark stands) but failing its checksum
    // Who owns the file (from the stat it was read after); whether this program may not read it.
    uid_t eigner = 0;
    gid_t gruppe = 0;
    bool verwehrt = false;
};

// Reads the fields of a journal whose checksum and end mark are right; every field must lie before
// the checksum.
class Felder {
public:
    Felder(Quelle& q, int64_t ende) : q_(q), ende_(ende) {}
    bool I32(int32_t& wert)
    {
        char b[4];
        if (p_ + 4 > ende_ || !Lesen(p_, b, 4))
            return false;
        wert = I32Aus(b);
        p_ += 4;
        return true;
    }
    bool Text(std::string& text)
    {
        int32_t n = 0;
        if (!I32(n) || n < 0 || n > kGroessteZeile || p_ + n > ende_)
            return false;
        text.assign(static_cast<std::size_t>(n), '\0');
        if (n > 0 && !Lesen(p_, text.data(), text.size()))
            return false;
        p_ += n;
        return true;
    }
    bool Ueberspringen(int64_t n)
    {
        if (n < 0 || p_ + n > ende_)
            return false;
        p_ += n;
        return true;
    }
    int64_t Stelle() const { return p_; }
    // A field that does not check out makes the journal none of the pair's; one that could not be
    // read now leaves it for a later look.
    Befund Fremd() const { return lesefehler_ ? Befund::Unlesbar : Befund::Fremd; }

private:
    bool Lesen(int64_t bei, char* ziel, std::size_t n)
    {
        lesefehler_ = lesefehler_ || !q_.Lesen(bei, ziel, n);
        return !lesefehler_;
    }

    Quelle& q_;
    int64_t ende_;
    int64_t p_ = 4;
    bool lesefehler_ = false;
};

bool GleicherName(const std::string& imJournal, const std::string& programm)
{
    return !imJournal.empty() && imJournal.find('/') == std::string::npos &&
           Gross(imJournal) == Gross(Basis(programm));
}

// Checks the `groesse` bytes of a journal of the pair. A read error leaves Unlesbar.
Befund Zerlegen(Quelle& q, int64_t groesse, const Paar& paar, Inhalt& inhalt)
{
    inhalt = Inhalt{};
    if (groesse <= 0)
        return Befund::Unfertig;  // emptied (a commit whose removal was refused) or cut at once
    char kopf[8] = {};
    const auto anfang = static_cast<std::size_t>(std::min<int64_t>(groesse, 4));
    if (!q.Lesen(0, kopf, anfang))
        return Befund::Unlesbar;
    if (std::memcmp(kopf, kAnfang, anfang) != 0)
        return Befund::Fremd;
    if (groesse < 16)
        return Befund::Unfertig;

    // Whole: the end mark and the checksum of everything before it (read in pieces).
    char schluss[8];
    if (!q.Lesen(groesse - 8, schluss, 8))
        return Befund::Unlesbar;
    uint32_t h = kSummeAnfang;
    std::string stueck(64 * 1024, '\0');
    for (int64_t p = 0; p < groesse - 8;) {
        const auto n =
            static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(stueck.size()), groesse - 8 - p));
        if (!q.Lesen(p, stueck.data(), n))
            return Befund::Unlesbar;
        h = Summe(h, stueck.data(), n);
        p += static_cast<int64_t>(n);
    }
    if (std::memcmp(schluss + 4, kEnde, 4) != 0)
        return Befund::Unfertig;
    if (static_cast<uint32_t>(I32Aus(schluss)) != h) {
        // Its end mark stands, so it was written whole: damaged since, it is kept aside and told.
        inhalt.beschaedigt = true;
        return Befund::Fremd;
    }
    inhalt.groesse = groesse;
    inhalt.summe = h;

    // Whole: every field must check out, else it is none of this pair's.
    Felder f(q, groesse - 8);
    int32_t version = 0;
    if (!f.I32(version) || (version != kVersion && version != kVersionAlt))
        return f.Fremd();
    inhalt.version = version;
    int32_t werte[4] = {-1, -1, -1, -1};
    if (version == kVersion) {
        std::string phf;
        std::string phd;
        if (!f.Text(inhalt.halter) || !f.Text(inhalt.anspruch) || !f.Text(phf) || !f.Text(phd))
            return f.Fremd();
        if ((!paar.phf.empty() && !GleicherName(phf, paar.phf)) ||
            (!paar.phd.empty() && !GleicherName(phd, paar.phd)) || (paar.phf.empty() && paar.phd.empty()))
            return f.Fremd();
        for (int32_t& w : werte) {
            if (!f.I32(w))
                return f.Fremd();
        }
    } else {
        if (!f.I32(inhalt.prozess) || !f.Text(inhalt.rechner) || !f.I32(werte[0]) || !f.I32(werte[1]))
            return f.Fremd();
    }
    for (int d = 0; d < 2; ++d) {
        inhalt.alt[d] = werte[d];
        inhalt.neu[d] = werte[2 + d];
        // Lengths a file of the pair can have; a file not in the change announces nothing new.
        if (inhalt.alt[d] < -1 || inhalt.alt[d] > kGroesste[d] || inhalt.neu[d] < -1 ||
            inhalt.neu[d] > kGroesste[d] || (inhalt.alt[d] < 0 && inhalt.neu[d] >= 0))
            return f.Fremd();
    }
    int32_t anzahl = 0;
    if (!f.I32(anzahl) || anzahl < 0 || anzahl > kBereicheGroesste)
        return f.Fremd();
    int64_t summe[2] = {0, 0};
    for (int32_t i = 0; i < anzahl; ++i) {
        int32_t datei = 0;
        int32_t stelle = 0;
        int32_t laenge = 0;
        if (!f.I32(datei) || !f.I32(stelle) || !f.I32(laenge) || (datei != 0 && datei != 1) || stelle < 0 ||
            laenge < 0)
            return f.Fremd();
        // Old bytes lie inside the old file, and all of one file's together are no more than it.
        summe[datei] += laenge;
        if (int64_t{stelle} + laenge > inhalt.alt[datei] || summe[datei] > inhalt.alt[datei])
            return f.Fremd();
        inhalt.bereiche.push_back({datei, stelle, laenge, f.Stelle()});
        if (!f.Ueberspringen(laenge))
            return f.Fremd();
    }
    return f.Stelle() == groesse - 8 ? Befund::Ganz : f.Fremd();
}

// What stands at the journal's name now, as far as it can be known now.
struct Kennung {
    bool da = false;
    dev_t geraet = 0;
    ino_t knoten = 0;
    off_t groesse = 0;
    int64_t geaendert = 0;
    int64_t status = 0;
    bool operator==(const Kennung& k) const
    {
        return da == k.da && geraet == k.geraet && knoten == k.knoten && groesse == k.groesse &&
               geaendert == k.geaendert && status == k.status;
    }
};
Kennung KennungAus(const struct stat& info)
{
    Kennung k;
    k.da = true;
    k.geraet = info.st_dev;
    k.knoten = info.st_ino;
    k.groesse = info.st_size;
    k.geaendert = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    k.status = int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
    return k;
}

// Looks at the journal: a stat first, only a plain file within the largest journal is read.
// `bytes` (when given) receives the whole journal when it is whole; `kennung` what stood.
Befund Lesen(const Paar& paar, Inhalt& inhalt, std::string* bytes = nullptr, Kennung* kennung = nullptr,
             const std::string& anderer = std::string())
{
    const std::string name = anderer.empty() ? Name(paar) : anderer;
    const platform::BelowWorkFolder bei(name);
    if (!bei.Ok())
        return errno == ENOENT || errno == ENOTDIR ? Befund::Keiner : Befund::Unlesbar;
    struct stat info {};
    if (!bei.Stat(info, false))
        return errno == ENOENT || errno == ENOTDIR ? Befund::Keiner : Befund::Unlesbar;
    if (kennung)
        *kennung = KennungAus(info);
    if (!S_ISREG(info.st_mode) || info.st_size > kJournalGroesste)
        return Befund::Fremd;
    // Never waiting in the open: a pipe may come to the name after the stat.
    const int fd = bei.Open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Befund::Keiner;
        inhalt.verwehrt = errno == EACCES || errno == EPERM;
        // Something else came to the name meanwhile (a link, a pipe, a folder).
        return errno == ELOOP || errno == ENXIO || errno == EISDIR ? Befund::Fremd : Befund::Unlesbar;
    }
    Befund befund = Befund::Unlesbar;
    if (::fstat(fd, &info) == 0) {
        if (kennung)
            *kennung = KennungAus(info);
        if (!S_ISREG(info.st_mode) || info.st_size > kJournalGroesste) {
            befund = Befund::Fremd;
        } else {
            DateiQuelle q(fd);
            befund = Zerlegen(q, info.st_size, paar, inhalt);
            inhalt.eigner = info.st_uid;
            inhalt.gruppe = info.st_gid;
            if (befund == Befund::Ganz && bytes) {
                // Checked: now read whole, and checked again as it was read.
                bytes->assign(static_cast<std::size_t>(info.st_size), '\0');
                if (!q.Lesen(0, bytes->data(), bytes->size())) {
                    befund = Befund::Unlesbar;
                } else {
                    SpeicherQuelle m(*bytes);
                    befund = Zerlegen(m, info.st_size, paar, inhalt);
                    inhalt.eigner = info.st_uid;
                    inhalt.gruppe = info.st_gid;
                }
                if (befund != Befund::Ganz)
                    bytes->clear();
            }
        }
    }
    const int fehler = errno;
    ::close(fd);
    errno = fehler;
    return befund;
}

std::string HalterToken(const Inhalt& inhalt)
{
    platform::HolderIdentity wer;
    return platform::ParseHolderLine(inhalt.halter, wer) ? wer.token : std::string();
}

std::string DateiName(const Paar& paar, int datei);

// Whether the journal's owner could have written both files of the pair itself: their owner, a
// member of their group where the group writes them (in the clinic's folders every file has the
// folder's group), anyone where all do. A journal another account put beside a pair it may only
// read is never played back.
bool DarfSchreiben(const Paar& paar, const Inhalt& inhalt)
{
    for (int d = 0; d < 2; ++d) {
        struct stat info {};
        if (!platform::BelowWorkFolder(platform::PathOnDisk(DateiName(paar, d))).Stat(info, false))
            continue;  // a file missing is made by the holder itself
        if (!platform::AccountCouldWrite(inhalt.eigner, inhalt.gruppe, info))
            return false;
    }
    return true;
}

// Whether the lengths the journal announced fit the pair as it stands: each file of the change is
// between its old length and the new one (the exam file up to the whole record the new one ends
// in). A journal of the first layout announces no new length: playing it back grows no file.
bool Passt(const Paar& paar, const Inhalt& inhalt)
{
    for (int d = 0; d < 2; ++d) {
        if (inhalt.alt[d] < 0)
            continue;
        struct stat info {};
        int64_t jetzt = 0;
        if (platform::BelowWorkFolder(platform::PathOnDisk(DateiName(paar, d))).Stat(info, false))
            jetzt = static_cast<int64_t>(info.st_size);
        else if (errno != ENOENT)
            return false;
        if (inhalt.version != kVersion) {
            if (jetzt < inhalt.alt[d])
                return false;
            continue;
        }
        const int64_t neu = inhalt.neu[d] < 0 ? inhalt.alt[d] : inhalt.neu[d];
        int64_t hoechstens = std::max(inhalt.alt[d], neu);
        if (d == 0)
            hoechstens = (hoechstens + phf::kSatzGroesse - 1) / phf::kSatzGroesse * phf::kSatzGroesse;
        if (jetzt < std::min(inhalt.alt[d], neu) || jetzt > hoechstens)
            return false;
    }
    return true;
}

// What stands beside the pair for this process; `was` (when given) says in words what a Fremd is.
paarjournal::Stand Einordnen(const Paar& paar, const std::string& name, Befund befund, const Inhalt& inhalt,
                             Beiseite* was = nullptr)
{
    const auto fremd = [was](const char* worte, int text) {
        if (was)
            *was = {worte, text, std::string()};
        return Stand::Fremd;
    };
    switch (befund) {
        case Befund::Keiner:
            return Stand::Keiner;
        case Befund::Unlesbar:
            return Stand::Unlesbar;
        case Befund::Fremd:
            return inhalt.beschaedigt
                       ? fremd("a journal written whole but damaged since (its check fails)",
                               kBeschaedigtText)
                       : fremd(
                             "no journal of this database (another one's, a damaged one, a file too large, a "
                             "folder or another entry)",
                             kKeinJournalText);
        case Befund::Unfertig:
            return Stand::Unfertig;
        case Befund::Ganz:
            break;
    }
    const Paarstand s = Zustand(paar);
    const std::string& anspruch = s.schreiber.anspruch;
    // For the claim's holder a journal counts only at the name of the claim it names: one at the
    // name of another claim (a copy) or at the bare name (which no claim writes) is set aside.
    if (!anspruch.empty() && (inhalt.version != kVersion || inhalt.anspruch.empty() ||
                              !GleicherPfad(name, NameVon(paar, inhalt.anspruch))))
        return fremd(
            "a journal at a name that is not the one of the claim it names (copied, put back or "
            "put there)",
            kFremderNameText);
    const bool eigenes = !anspruch.empty() && inhalt.anspruch == anspruch &&
                         s.eigeneGroesse == inhalt.groesse && s.eigeneSumme == inhalt.summe;
    if (eigenes && s.laeuft)
        return Stand::Eigener;
    if (!DarfSchreiben(paar, inhalt))
        return fremd("a journal of an account that may not write the database", kKontoVerwehrtText);
    if (!Passt(paar, inhalt))
        return fremd("a journal whose lengths do not fit the database as it stands", kPasstNichtText);
    // This process's own, whose undo failed: its holder plays it back.
    if (eigenes)
        return Stand::Verwaist;
    // A reader cannot tell whose it is: the claim's holder may yet play it back.
    if (anspruch.empty())
        return Stand::Verwaist;
    // Settled under the claim held: whatever whole journal comes after is a late one of a writer
    // that lost the claim (which never wrote in place under it, as it confirms its claim after its
    // journal) or one put there.
    if (s.geklaert == anspruch)
        return fremd(
            "a journal that came after this program took the database over (delivered late by a "
            "program that no longer wrote it, or put there)",
            kSpaeterText);
    // The journal of the claim this holder took over from a holder that did not give it back.
    // Or one the claim taken over names as taken over by its holder and not settled.
    const Schreiber& w = s.schreiber;
    const bool geerbt = inhalt.version == kVersion && !inhalt.anspruch.empty() &&
                        std::find(w.geerbt.begin(), w.geerbt.end(), inhalt.anspruch) != w.geerbt.end();
    if (inhalt.version == kVersion ? (!w.uebernommen.empty() && inhalt.anspruch == w.uebernommen) || geerbt
                                   : w.uebernommenProzess != 0 && inhalt.prozess == w.uebernommenProzess &&
                                         !inhalt.rechner.empty() && inhalt.rechner == w.uebernommenRechner)
        return Stand::Verwaist;
    if (inhalt.version == kVersion)
        return fremd(
            "a journal of a claim this program did not take over (one of a writer that gave the database up, "
            "one put back by a backup or a copy, or one put there)",
            kNichtUebernommenText);
    return fremd("a journal of an earlier build that names no program whose claim this one took over",
                 kFruehererBauText);
}

// --- Writing -------------------------------------------------------------------------------------

// Puts what stands at the journal's name aside under a name of its own beside it; a link there
// (another account's, pointing anywhere) is taken away, never followed, and told as the name it
// stood at. Only through the gate; a holder whose claim was taken while it moved the file (its
// call landing late) leaves it where it went and says so: nothing moves back without the claim.
bool BeiseiteLegen(const Paar& paar, const std::string& name, const Beiseite& was)
{
    if (Bestaetigt(paar).empty())
        return false;
    const platform::BelowWorkFolder bei(name);
    struct stat info {};
    if (bei.Ok() && bei.Stat(info, false) && S_ISLNK(info.st_mode)) {
        if (!paartor::Entfernen(paar, name))
            return false;
        platform::SyncFolderOf(name);
        Aendern(paar, [&name](Paarstand& s) {
            s.beiseite = name;
            s.beiseiteWas = "a link, which was removed";
            s.beiseiteText = kLinkEntferntText;
            s.beiseiteWert.clear();
            s.beiseiteVon = name;
        });
        return true;
    }
    char zeit[32] = {};
    const std::time_t jetzt = std::time(nullptr);
    struct tm t {};
    if (::localtime_r(&jetzt, &t))
        std::strftime(zeit, sizeof zeit, "%Y%m%d-%H%M%S", &t);
    std::string gegeben;
    if (!paartor::Wegstellen(paar, name, name + ".aside-" + zeit, gegeben))
        return false;
    if (Bestaetigt(paar).empty()) {
        // The claim went while the move was under way (a call that landed late): what was moved
        // stays where it went, told here, since without the claim nothing of the pair is changed,
        // a move back included.
        qWarning("The journal beside %s was moved to %s while this program lost its claim; it stays there",
                 PhdName(paar).c_str(), gegeben.c_str());
        errno = ENOLCK;
        return false;
    }
    platform::SyncFolderOf(name);
    Aendern(paar, [&gegeben, &was, &name](Paarstand& s) {
        s.beiseite = gegeben;
        s.beiseiteWas = was.worte;
        s.beiseiteText = was.text;
        s.beiseiteWert = was.wert;
        s.beiseiteVon = name;
    });
    return true;
}

// Takes a journal cut short away (it changed nothing): moved to a name of this process's own
// first, and removed there only while the claim still confirms, else left there and told (a late
// holder's call that took the new holder's journal as it was being written: that holder then
// finds its journal gone and counts its change as not committed). Where the share refuses
// the move (a file held open), it is removed at its name as before.
bool UnfertigenEntfernen(const Paar& paar, const std::string& name)
{
    if (Bestaetigt(paar).empty())
        return false;
    std::string gegeben;
    if (!paartor::Wegstellen(paar, name, name + ".cut", gegeben)) {
        if (errno == ENOENT || paartor::Entfernen(paar, name) || errno == ENOENT)
            return true;
        if (errno == ENOLCK)
            return false;
        // The share refuses both: emptied, it undoes nothing either, and goes at a later try.
        const int fd = paartor::Leeren(paar, name);
        if (fd < 0)
            return false;
        bool ok = platform::calls::Fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        return ok;
    }
    if (Bestaetigt(paar).empty()) {
        qWarning("The journal beside %s was moved to %s while this program lost its claim; it stays there",
                 PhdName(paar).c_str(), gegeben.c_str());
        errno = ENOLCK;
        return false;
    }
    const bool weg = paartor::Entfernen(paar, gegeben);
    platform::SyncFolderOf(name);
    return weg;
}

// Journals cut short that were moved aside only to be removed (UnfertigenEntfernen) and whose
// removal failed then (a share that refused removals for a while) go at a later try: each only
// while it still reads as a journal of this pair cut short (which changed nothing), through the
// gate. Anything else under such a name stays as it is.
// The names of journals cut short that were moved aside to be removed ("<journal name>.cut", or
// with the number of a free name: "_2"), of any claim's journal of the pair.
std::vector<std::string> Abgeschnittene(const Paar& paar)
{
    const std::string name = NameVon(paar, std::string());
    const std::size_t strich = name.rfind('/');
    const std::string ordner = strich == std::string::npos ? std::string() : name.substr(0, strich);
    const std::string basis = Basis(name);
    std::vector<std::string> pfade;
    for (const platform::DirEntry& e : platform::FindEntries(ordner, basis + "*.cut")) {
        if (e.isFolder || e.name.size() < basis.size() + 4 || e.name.compare(0, basis.size(), basis) != 0)
            continue;
        std::string mitte = e.name.substr(basis.size(), e.name.size() - basis.size() - 4);
        const std::size_t unter = mitte.rfind('_');
        if (unter != std::string::npos) {
            if (unter + 1 == mitte.size() ||
                mitte.find_first_not_of("0123456789", unter + 1) != std::string::npos)
                continue;
            mitte.resize(unter);
        }
        const bool token =
            mitte.size() > 1 && mitte.size() <= kTokenTeilGroesste + 1 && mitte[0] == '-' &&
            mitte.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz", 1) == std::string::npos;
        if (!mitte.empty() && !token)
            continue;
        pfade.push_back(ordner.empty() ? e.name : ordner + "/" + e.name);
        if (pfade.size() >= static_cast<std::size_t>(kJournaleGroesste))
            break;
    }
    return pfade;
}

// Journals cut short that were moved aside only to be removed (UnfertigenEntfernen) and whose
// removal failed then (a share that refused removals for a while) go at a later try: each only
// while it still reads as a journal of this pair cut short (which changed nothing), through the
// gate. Anything else under such a name stays as it is.
void AbgeschnitteneEntfernen(const Paar& paar)
{
    for (const std::string& pfad : Abgeschnittene(paar)) {
        Inhalt inhalt;
        if (Lesen(paar, inhalt, nullptr, nullptr, pfad) == Befund::Unfertig && paartor::Entfernen(paar, pfad))
            platform::SyncFolderOf(pfad);
    }
}

// Bytes to write at a place of one file of the pair.
struct Schreibstueck {
    int datei;
    int64_t stelle;
    const char* daten;
    std::size_t n;
};

std::string DateiName(const Paar& paar, int datei)
{
    return datei == 0 ? PhfName(paar) : PhdName(paar);
}

// Writes the pieces and lengths (-1: kept) into the pair in place and syncs both files.
bool InPlatzSchreiben(const Paar& paar, const std::vector<Schreibstueck>& stuecke, const int64_t laenge[2])
{
    // Only the files the change touches are opened (a directory rewritten alone, beside an exam
    // file whose name it does not know).
    bool betroffen[2] = {laenge[0] >= 0, laenge[1] >= 0};
    for (const Schreibstueck& s : stuecke)
        betroffen[s.datei] = true;
    int fd[2] = {-1, -1};
    bool ok = true;
    for (int d = 0; d < 2; ++d) {
        if (betroffen[d]) {
            fd[d] = paartor::ZumSchreiben(paar, DateiName(paar, d));
            ok = ok && fd[d] >= 0;
        }
    }
    // Only as the claim's holder, confirmed on the share right before each write and right
    // before a file is cut (the gate): a writer that lost its claim meanwhile changes nothing more.
    for (const Schreibstueck& s : stuecke) {
        if (!ok)
            break;
        ok = paartor::SchreibenBei(paar, fd[s.datei], s.daten, s.n, s.stelle);
    }
    // The exam file before the directory, as everywhere: entries never number missing records.
    for (int d = 0; ok && d < 2; ++d) {
        if (!betroffen[d])
            continue;
        if (laenge[d] >= 0)
            ok = paartor::Kuerzen(paar, fd[d], laenge[d]);
        ok = ok && platform::calls::Fsync(fd[d]) == 0;
    }
    for (int d : fd) {
        if (d >= 0)
            ok = ::close(d) == 0 && ok;
    }
    return ok;
}

}  // namespace

void SchreiberSetzen(const Paar& paar, const Schreiber& schreiber)
{
    Aendern(paar, [&schreiber](Paarstand& s) {
        Schreiber neu = schreiber.anspruch.empty() ? Schreiber{} : schreiber;
        if (s.schreiber.anspruch != schreiber.anspruch && !neu.anspruch.empty()) {
            s.geklaert.clear();
            s.laeuft = false;
        }
        if (!neu.anspruch.empty() && s.unter != neu.anspruch) {
            s.unter = neu.anspruch;
            s.unlesbarSeit.clear();
            s.beiseite.clear();
            s.beiseiteWas.clear();
            s.beiseiteText = 0;
            s.beiseiteWert.clear();
            s.beiseiteVon.clear();
        }
        s.schreiber = neu;
    });
}

std::string GeklaertUnter(const Paar& paar)
{
    const Paarstand s = Zustand(paar);
    return s.schreiber.anspruch.empty() ? std::string() : s.geklaert;
}

bool Bestaetigen(const Paar& paar)
{
    return !Bestaetigt(paar).empty();
}

std::string Name(const Paar& paar)
{
    // An exam file alone: the directory beside it of the same title.
    return NameVon(paar, Zustand(paar).schreiber.anspruch);
}

std::string Name(const Paar& paar, const std::string& anspruch)
{
    return NameVon(paar, anspruch);
}

bool Schreiben(const Paar& paar, int64_t phfLaenge, int64_t phdLaenge, int64_t neuPhfLaenge,
               int64_t neuPhdLaenge, const std::vector<Bereich>& bereiche)
{
    const int64_t alt[2] = {phfLaenge, phdLaenge};
    const int64_t neu[2] = {neuPhfLaenge, neuPhdLaenge};
    int64_t summe[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        if (alt[d] < -1 || alt[d] > kGroesste[d] || neu[d] < -1 || neu[d] > kGroesste[d] ||
            (alt[d] < 0 && neu[d] >= 0)) {
            errno = EFBIG;
            return false;
        }
    }
    if (bereiche.size() > static_cast<std::size_t>(kBereicheGroesste)) {
        errno = EINVAL;
        return false;
    }
    for (const Bereich& b : bereiche) {
        if (b.datei < 0 || b.datei > 1 || b.stelle < 0 ||
            (summe[b.datei] += static_cast<int64_t>(b.alt.size())) > alt[b.datei] ||
            b.stelle + static_cast<int64_t>(b.alt.size()) > alt[b.datei]) {
            errno = EINVAL;
            return false;
        }
    }
    const std::string anspruch = Bestaetigt(paar);
    if (anspruch.empty())
        return false;

    // What stands at the name is settled first, as far as that changes nothing in the pair: a cut
    // journal is taken away, a foreign one set aside. A whole one of this pair is a change that
    // runs or that the claim's holder plays back first (Zurueckspielen).
    // So at every journal name of the pair: the claim's own name first, then those of other
    // claims (a late one of a writer that lost the claim), which readers would wait on.
    const std::string name = Name(paar);
    for (const std::string& n : Reihe(paar)) {
        Inhalt stehend;
        Beiseite was;
        switch (Einordnen(paar, n, Lesen(paar, stehend, nullptr, nullptr, n), stehend, &was)) {
            case Stand::Keiner:
                break;
            case Stand::Unfertig:
                if (!UnfertigenEntfernen(paar, n) && errno == ENOLCK)
                    return false;
                break;
            case Stand::Fremd:
                if (!BeiseiteLegen(paar, n, was))
                    return false;
                break;
            case Stand::Unlesbar:
                return false;
            case Stand::Eigener:
            case Stand::Verwaist:
                errno = EEXIST;
                return false;
        }
    }

    std::string bytes(kAnfang, 4);
    I32Anhaengen(bytes, kVersion);
    TextAnhaengen(bytes, platform::HolderLine(platform::OwnHolder()));
    TextAnhaengen(bytes, anspruch);
    TextAnhaengen(bytes, Basis(PhfName(paar)));
    TextAnhaengen(bytes, Basis(PhdName(paar)));
    for (const int64_t l : {phfLaenge, phdLaenge, neuPhfLaenge, neuPhdLaenge})
        I32Anhaengen(bytes, static_cast<int32_t>(l));
    I32Anhaengen(bytes, static_cast<int32_t>(bereiche.size()));
    for (const Bereich& b : bereiche) {
        I32Anhaengen(bytes, b.datei);
        I32Anhaengen(bytes, b.stelle);
        I32Anhaengen(bytes, static_cast<int32_t>(b.alt.size()));
        bytes += b.alt;
    }
    I32Anhaengen(bytes, static_cast<int32_t>(Summe(kSummeAnfang, bytes.data(), bytes.size())));
    bytes.append(kEnde, 4);

    // Made new: a journal that stands is never written over (it may be another holder's, its
    // call landing late); only an emptied one of this process (whose removal the share refused) is,
    // under the claim confirmed right before.
    int fd = paartor::Anlegen(paar, name, 0666);
    if (fd < 0 && errno == EEXIST) {
        Inhalt jetzt;
        if (Lesen(paar, jetzt) != Befund::Unfertig) {
            errno = EEXIST;
            return false;
        }
        if (Bestaetigt(paar) != anspruch)
            return false;
        fd = paartor::Leeren(paar, name);
    }
    if (fd < 0)
        return false;
    // Every program of the clinic's group reads it, whatever this one's umask.
    platform::SetModeWhereKept(fd, 0660, name);
    bool ok = paartor::Fuellen(paar, fd, bytes) && platform::calls::Fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && platform::SyncFolderOf(name);
    formats::SchreibSchritt("journal-geschrieben");
    if (!ok) {
        const int fehler = errno;
        // Without the claim it stays: cut short, it changed nothing, and the claim's holder
        // removes it.
        paartor::Entfernen(paar, name);
        Laufend(paar, false);
        errno = fehler;
        return false;
    }
    // Still the claim's holder once the journal is durable, before the first byte in place: a
    // writer whose claim was taken meanwhile changed nothing in place, and its journal is played
    // back by nobody but the claim's taker before its first change (which undoes nothing then);
    // any later holder sets it aside.
    if (Bestaetigt(paar) != anspruch) {
        Laufend(paar, false);
        errno = ENOLCK;
        return false;
    }
    const uint32_t pruefsumme = Summe(kSummeAnfang, bytes.data(), bytes.size() - 8);
    Aendern(paar, [&bytes, pruefsumme](Paarstand& s) {
        s.eigeneGroesse = static_cast<int64_t>(bytes.size());
        s.eigeneSumme = pruefsumme;
    });
    Laufend(paar, true);
    Geklaert(paar, anspruch);
    return true;
}

namespace {

// Removes the journal at `name` durably (see Entfernen).
bool EntfernenBei(const Paar& paar, const std::string& name)
{
    formats::SchreibSchritt("journal-entfernen");
    if (Bestaetigt(paar).empty()) {
        // The change ends here: its journal is the claim's new holder's.
        Laufend(paar, false);
        errno = ENOLCK;
        return false;
    }
    const bool laeuft = Zustand(paar).laeuft;
    if (paartor::Entfernen(paar, name)) {
        platform::SyncFolderOf(name);
        EigenesErledigt(paar);
        AbgeschnitteneEntfernen(paar);
        return true;
    }
    if (errno == ENOLCK) {
        Laufend(paar, false);
        return false;
    }
    if (errno == ENOENT) {
        // The journal of a change that runs is gone: another took it away, perhaps played it
        // back, so the change cannot count as committed.
        Laufend(paar, false);
        return !laeuft;
    }
    // The name cannot go now (a removal refused): emptied, the journal undoes nothing, which
    // commits as well; the empty file goes at a later try (the next change or open, or the
    // import's next pass for a database it holds open).
    const int fd = paartor::Leeren(paar, name);
    if (fd < 0)
        return false;
    bool ok = platform::calls::Fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        EigenesErledigt(paar);
    return ok;
}

// How pressing a state is, for the one state of all the pair's journal names.
int Vorrang(Stand s)
{
    switch (s) {
        case Stand::Eigener:
            return 5;
        case Stand::Unlesbar:
            return 4;
        case Stand::Verwaist:
            return 3;
        case Stand::Fremd:
            return 2;
        case Stand::Unfertig:
            return 1;
        case Stand::Keiner:
            break;
    }
    return 0;
}

// The most pressing state at the pair's journal names, and the name it stands at.
std::pair<Stand, std::string> Gesamt(const Paar& paar)
{
    std::pair<Stand, std::string> ergebnis{Stand::Keiner, Name(paar)};
    for (const std::string& n : Reihe(paar)) {
        Inhalt inhalt;
        const Stand s = Einordnen(paar, n, Lesen(paar, inhalt, nullptr, nullptr, n), inhalt);
        if (Vorrang(s) > Vorrang(ergebnis.first))
            ergebnis = {s, n};
    }
    return ergebnis;
}

std::atomic<int> g_unlesbarGrenze{0};

// True once the reads of the journal at `name` have failed for UnlesbarGrenzeSekunden under the
// claim `anspruch` (its first failure under it noted now): a bound of this process's tries under
// one claim only, never who the journal belongs to. A claim lost, given back or taken again
// counts anew.
bool UnlesbarSeitGrenze(const Paar& paar, const std::string& name, const std::string& anspruch)
{
    const int64_t jetzt = platform::MonotonicMilliseconds();
    int64_t seit = jetzt;
    Aendern(paar, [&](Paarstand& s) {
        if (s.unter != anspruch) {
            s.unter = anspruch;
            s.unlesbarSeit.clear();
        }
        seit = s.unlesbarSeit.emplace(name, jetzt).first->second;
    });
    return jetzt - seit >= int64_t{UnlesbarGrenzeSekunden()} * 1000;
}
void UnlesbarVergessen(const Paar& paar, const std::string& name)
{
    Aendern(paar, [&name](Paarstand& s) { s.unlesbarSeit.erase(name); });
}

// Settles what stands at the journal name `name` (see Zurueckspielen): 1 played back, 0 nothing to
// undo, 2 a change of this process that runs, negative as Zurueckspielen.
int EinesZurueckspielen(const Paar& paar, const std::string& name, const std::string& anspruch)
{
    // Judged first; read whole only when it is to be played back.
    Inhalt inhalt;
    std::string bytes;
    Beiseite was;
    Stand stand = Einordnen(paar, name, Lesen(paar, inhalt, nullptr, nullptr, name), inhalt, &was);
    if (stand == Stand::Verwaist)
        stand = Einordnen(paar, name, Lesen(paar, inhalt, &bytes, nullptr, name), inhalt, &was);
    if (stand != Stand::Unlesbar)
        UnlesbarVergessen(paar, name);
    switch (stand) {
        case Stand::Keiner:
            return 0;
        case Stand::Eigener:
            return 2;  // a change of this process that runs
        case Stand::Unlesbar: {
            // A file this program may not read is watched like any holder: once nobody changed it
            // for a claim's limit it is set aside. One whose reads fail (a share that answers
            // with I/O errors) stays for later tries, until they failed for UnlesbarGrenzeSekunden:
            // then it is set aside too, and the pair stays as it stands.
            if (inhalt.verwehrt) {
                if (platform::WatchRenewal(name, platform::ShareClaim::LimitSeconds()) !=
                        platform::Renewal::Stale ||
                    !BeiseiteLegen(paar, name, {"a file this program may not read", kUnlesbareDateiText, ""}))
                    return -1;
                platform::ForgetRenewal(name);
                return 0;
            }
            const std::string sekunden = std::to_string(UnlesbarGrenzeSekunden());
            if (!UnlesbarSeitGrenze(paar, name, anspruch) ||
                !BeiseiteLegen(
                    paar, name,
                    {"a journal whose reads failed for " + sekunden + " seconds", kLesefehlerText, sekunden}))
                return -1;
            UnlesbarVergessen(paar, name);
            return 0;
        }
        case Stand::Unfertig:
            // Cut short by a stop: the pair was not touched yet.
            if (!UnfertigenEntfernen(paar, name))
                return errno == ENOLCK ? -2 : -1;
            return 0;
        case Stand::Fremd:
            if (!BeiseiteLegen(paar, name, was))
                return errno == ENOLCK ? -2 : -1;
            return 0;
        case Stand::Verwaist:
            break;
    }
    std::vector<Schreibstueck> stuecke;
    for (const Stueck& s : inhalt.bereiche)
        stuecke.push_back(
            {s.datei, s.stelle, bytes.data() + s.imJournal, static_cast<std::size_t>(s.laenge)});
    int64_t laenge[2] = {inhalt.alt[0], inhalt.alt[1]};
    // A writer of another claim (ousted, or one that hangs) may still deliver writes it began:
    // the exam file keeps the whole records it announced, so they land in reserve records that
    // no later exam takes. The directory goes back to its old length.
    if (inhalt.anspruch != anspruch && inhalt.neu[0] > inhalt.alt[0]) {
        const int64_t s = phf::kSatzGroesse;
        laenge[0] = std::min((inhalt.neu[0] + s - 1) / s * s, kPhfGroesste);
    }
    if (Bestaetigt(paar) != anspruch)
        return -2;
    if (!InPlatzSchreiben(paar, stuecke, laenge))
        return -1;
    formats::SchreibSchritt("journal-zurueckgespielt");
    if (!EntfernenBei(paar, name))
        return -1;
    if (GleicherPfad(name, Name(paar)))
        EigenesErledigt(paar);
    return 1;
}

}  // namespace

bool Entfernen(const Paar& paar)
{
    return EntfernenBei(paar, Name(paar));
}

int UnlesbarGrenzeSekunden()
{
    const int gesetzt = g_unlesbarGrenze.load();
    return gesetzt > 0 ? gesetzt : 5 * platform::ShareClaim::LimitSeconds();
}

void UnlesbarGrenzeSetzen(int sekunden)
{
    g_unlesbarGrenze = sekunden;
}

Stand Pruefen(const Paar& paar)
{
    return Gesamt(paar).first;
}

std::string Betroffen(const Paar& paar)
{
    return Gesamt(paar).second;
}

bool Steht(const Paar& paar, const std::string& anspruch)
{
    const platform::BelowWorkFolder bei(NameVon(paar, anspruch));
    struct stat info {};
    if (bei.Ok() && bei.Stat(info, false))
        return true;
    return errno != ENOENT && errno != ENOTDIR;
}

std::vector<std::string> Namen(const Paar& paar)
{
    return Gefunden(paar);
}

int Zurueckspielen(const Paar& paar, bool auchEigenen)
{
    if (auchEigenen)
        Laufend(paar, false);  // the change ends here, played back or not
    const std::string anspruch = Bestaetigt(paar);
    if (anspruch.empty())
        return -2;
    AbgeschnitteneEntfernen(paar);
    // Every journal name of the pair, each judged before any is settled: only the names of the
    // claims taken over hold one to play back, whatever else stands is set aside or removed.
    int ergebnis = 0;
    bool laeuft = false;
    for (const std::string& n : Reihe(paar)) {
        const int r = EinesZurueckspielen(paar, n, anspruch);
        if (r < 0)
            return r;
        laeuft = laeuft || r == 2;
        if (r == 1)
            ergebnis = 1;
    }
    if (!laeuft)
        Geklaert(paar, anspruch);
    return ergebnis;
}

std::string BeiseiteGelegt(const Paar& paar)
{
    return Zustand(paar).beiseite;
}

std::string BeiseiteWas(const Paar& paar)
{
    return Zustand(paar).beiseiteWas;
}

std::string BeiseiteWasText(const Paar& paar)
{
    const Paarstand s = Zustand(paar);
    return s.beiseiteText == 0 ? std::string() : Hinweistext(s.beiseiteText, {s.beiseiteWert});
}

std::string BeiseiteVon(const Paar& paar)
{
    return Zustand(paar).beiseiteVon;
}

bool EigenesOffen(const Paar& paar)
{
    const Paarstand s = Zustand(paar);
    if (s.eigeneGroesse < 0 || s.schreiber.anspruch.empty())
        return false;
    Inhalt inhalt;
    return Lesen(paar, inhalt) == Befund::Ganz && inhalt.anspruch == s.schreiber.anspruch &&
           inhalt.groesse == s.eigeneGroesse && inhalt.summe == s.eigeneSumme;
}

std::function<void()> ZustandMerken()
{
    Register& r = Alle();
    const std::lock_guard<std::mutex> g(r.sperre);
    return [paare = r.paare] {
        Register& jetzt = Alle();
        const std::lock_guard<std::mutex> wieder(jetzt.sperre);
        jetzt.paare = paare;
    };
}

bool NeuesPaar(const Paar& paar)
{
    const std::string anspruch = Bestaetigt(paar);
    if (anspruch.empty() || Zustand(paar).laeuft)
        return false;
    for (const std::string& n : Reihe(paar)) {
        Inhalt inhalt;
        if (Lesen(paar, inhalt, nullptr, nullptr, n) != Befund::Keiner &&
            !BeiseiteLegen(
                paar, n,
                {"a journal left by a database that stood at this name before", kVorgaengerText, ""}))
            return false;
    }
    Geklaert(paar, anspruch);
    return true;
}

bool Abwarten(const Paar& paar, int ms)
{
    const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // What was seen at each journal name; read again only when what stands there changed.
    struct Gesehen {
        Kennung kennung;
        Befund befund = Befund::Keiner;
        Inhalt inhalt;
    };
    std::map<std::string, Gesehen> gesehen;
    for (;;) {
        bool warten = false;
        bool eigenerHalter = false;
        for (const std::string& n : Reihe(paar)) {
            Kennung jetzt;
            struct stat info {};
            const platform::BelowWorkFolder bei(n);
            if (bei.Ok() && bei.Stat(info, false))
                jetzt = KennungAus(info);
            const auto it = gesehen.find(n);
            Gesehen& g = gesehen[n];
            if (it == gesehen.end() || !jetzt.da || !(jetzt == g.kennung) || g.befund == Befund::Unlesbar)
                g.befund = Lesen(paar, g.inhalt, nullptr, &g.kennung, n);
            switch (Einordnen(paar, n, g.befund, g.inhalt)) {
                case Stand::Keiner:
                case Stand::Unfertig:
                case Stand::Fremd:
                    break;  // nothing that was or will be played back into the pair
                case Stand::Eigener:
                    return false;  // a change of this very process cannot end while it waits here
                case Stand::Unlesbar:
                case Stand::Verwaist:
                    warten = true;
                    // One of this process whose undo failed stays until it is played back.
                    eigenerHalter = eigenerHalter || HalterToken(g.inhalt) == platform::OwnHolder().token;
                    break;
            }
        }
        if (!warten)
            return true;
        if (eigenerHalter || std::chrono::steady_clock::now() >= bis)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int ErsetzenImPlatz(const Paar& paar, const std::string* neuPhf, const std::string* neuPhd)
{
    if (Zustand(paar).schreiber.anspruch.empty()) {
        errno = ENOLCK;
        return -1;
    }
    // The whole old content of each file replaced; a file not replaced keeps its length.
    std::vector<Bereich> alt;
    int64_t altLaenge[2] = {-1, -1};
    int64_t neuLaenge[2] = {-1, -1};
    for (int d = 0; d < 2; ++d) {
        const std::string* neu = d == 0 ? neuPhf : neuPhd;
        if (!neu)
            continue;
        if (static_cast<int64_t>(neu->size()) > kGroesste[d]) {
            errno = EFBIG;
            return -1;
        }
        neuLaenge[d] = static_cast<int64_t>(neu->size());
        Bereich b{d, 0, std::string()};
        const std::string pfad = platform::PathOnDisk(DateiName(paar, d));
        struct stat info {};
        if (!platform::BelowWorkFolder(pfad).Stat(info, false) && errno == ENOENT) {
            // A file that is missing (a directory to be rebuilt) is made empty first: the journal
            // then cuts it back to nothing, which an open takes for a directory to rebuild.
            const int fd = paartor::Anlegen(paar, pfad, 0666);
            if (fd < 0 || ::close(fd) != 0)
                return -1;
        } else if (!platform::ReadPlainFile(pfad, static_cast<std::size_t>(kGroesste[d]), b.alt)) {
            return -1;
        }
        altLaenge[d] = static_cast<int64_t>(b.alt.size());
        if (!b.alt.empty())
            alt.push_back(std::move(b));
    }
    formats::SchreibSchritt("ersetzen-journal-vorher");
    if (!Schreiben(paar, altLaenge[0], altLaenge[1], neuLaenge[0], neuLaenge[1], alt))
        return -1;
    std::vector<Schreibstueck> neu;
    if (neuPhf)
        neu.push_back({0, 0, neuPhf->data(), neuPhf->size()});
    if (neuPhd)
        neu.push_back({1, 0, neuPhd->data(), neuPhd->size()});
    const bool geschrieben = InPlatzSchreiben(paar, neu, neuLaenge);
    formats::SchreibSchritt("ersetzen-im-platz");
    if (geschrieben && Entfernen(paar))
        return 0;
    // A write failed, or the journal stayed whole (the next open would undo the change): the old
    // pair goes back now, so that what the caller is told (a failure) is what stands. Where even
    // that fails (or the claim went to another, whose playback it is now) the journal stays.
    const int fehler = errno;
    Zurueckspielen(paar, true);
    errno = fehler;
    return -2;
}

int ErsetzenUndLeeren(const Paar& paar, const std::string& neuPhd,
                      const std::vector<std::pair<int64_t, int64_t>>& leeren)
{
    if (Zustand(paar).schreiber.anspruch.empty()) {
        errno = ENOLCK;
        return -1;
    }
    if (static_cast<int64_t>(neuPhd.size()) > kGroesste[1]) {
        errno = EFBIG;
        return -1;
    }
    // The ranges in order, those that touch or overlap joined.
    std::vector<std::pair<int64_t, int64_t>> stellen;
    for (const auto& [stelle, laenge] : leeren) {
        if (stelle < 0 || laenge < 0) {
            errno = EINVAL;
            return -1;
        }
        if (laenge > 0)
            stellen.emplace_back(stelle, stelle + laenge);
    }
    std::sort(stellen.begin(), stellen.end());
    std::vector<std::pair<int64_t, int64_t>> teile;
    for (const auto& s : stellen) {
        if (!teile.empty() && s.first <= teile.back().second)
            teile.back().second = std::max(teile.back().second, s.second);
        else
            teile.push_back(s);
    }
    // The journal holds a bounded number of regions (one is the whole directory): the closest
    // ranges share one region of old bytes.
    std::vector<std::pair<int64_t, int64_t>> bereiche = teile;
    const std::size_t hoechstens = static_cast<std::size_t>(kBereicheGroesste) - 1;
    if (bereiche.size() > hoechstens) {
        std::vector<std::size_t> luecken(teile.size() - 1);
        for (std::size_t i = 0; i < luecken.size(); ++i)
            luecken[i] = i;
        std::stable_sort(luecken.begin(), luecken.end(), [&](std::size_t a, std::size_t b) {
            return teile[a + 1].first - teile[a].second < teile[b + 1].first - teile[b].second;
        });
        std::vector<bool> schliessen(luecken.size(), false);
        for (std::size_t k = 0; k < teile.size() - hoechstens; ++k)
            schliessen[luecken[k]] = true;
        bereiche.assign(1, teile[0]);
        for (std::size_t i = 1; i < teile.size(); ++i) {
            if (schliessen[i - 1])
                bereiche.back().second = teile[i].second;
            else
                bereiche.push_back(teile[i]);
        }
    }

    // The old bytes of both files as they stand.
    std::string altPhd;
    if (!platform::ReadPlainFile(platform::PathOnDisk(DateiName(paar, 1)),
                                 static_cast<std::size_t>(kGroesste[1]), altPhd))
        return -1;
    const int fd = paartor::ZumSchreiben(paar, DateiName(paar, 0));
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const auto phfLaenge = static_cast<int64_t>(info.st_size);
    std::vector<Bereich> alt;
    bool gelesen = true;
    for (const auto& [anfang, ende] : bereiche) {
        if (ende > phfLaenge) {
            errno = EINVAL;
            gelesen = false;
            break;
        }
        Bereich b{0, static_cast<int32_t>(anfang),
                  std::string(static_cast<std::size_t>(ende - anfang), '\0')};
        std::size_t fertig = 0;
        while (gelesen && fertig < b.alt.size()) {
            const ssize_t r =
                platform::calls::Pread(fd, b.alt.data() + fertig, b.alt.size() - fertig,
                                       static_cast<off_t>(anfang + static_cast<int64_t>(fertig)));
            if (r < 0 && errno == EINTR)
                continue;
            gelesen = r > 0;
            fertig += r > 0 ? static_cast<std::size_t>(r) : 0;
        }
        if (!gelesen)
            break;
        alt.push_back(std::move(b));
    }
    const int fehler = errno;
    ::close(fd);
    if (!gelesen) {
        errno = fehler;
        return -1;
    }
    if (!altPhd.empty())
        alt.push_back({1, 0, altPhd});

    formats::SchreibSchritt("leeren-journal-vorher");
    if (!Schreiben(paar, phfLaenge, static_cast<int64_t>(altPhd.size()), phfLaenge,
                   static_cast<int64_t>(neuPhd.size()), alt))
        return -1;
    // Only the ranges are written: what lies between two of them in one region is left alone.
    int64_t laengste = 0;
    for (const auto& [anfang, ende] : teile)
        laengste = std::max(laengste, ende - anfang);
    const std::string nullen(static_cast<std::size_t>(laengste), '\0');
    std::vector<Schreibstueck> stuecke;
    for (const auto& [anfang, ende] : teile)
        stuecke.push_back({0, anfang, nullen.data(), static_cast<std::size_t>(ende - anfang)});
    stuecke.push_back({1, 0, neuPhd.data(), neuPhd.size()});
    const int64_t laenge[2] = {-1, static_cast<int64_t>(neuPhd.size())};
    const bool geschrieben = InPlatzSchreiben(paar, stuecke, laenge);
    formats::SchreibSchritt("leeren-im-platz");
    if (geschrieben && Entfernen(paar))
        return 0;
    // As ErsetzenImPlatz: the old pair goes back now, or the journal stays for the claim's holder.
    const int spaeter = errno;
    Zurueckspielen(paar, true);
    errno = spaeter;
    return -2;
}

bool AbgeschnitteneStehen(const Paar& paar)
{
    return !Abgeschnittene(paar).empty();
}

void AbgeschnitteneWeg(const Paar& paar)
{
    if (!Bestaetigt(paar).empty())
        AbgeschnitteneEntfernen(paar);
}

}  // namespace paarjournal
