#include "receivers/framework/DeliveryLedger.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QtGlobal>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/RefusalNotices.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/ShareClaim.h"
#include "platform/StaleFiles.h"
#include "receivers/framework/DeviceFileBounds.h"
#include "ui/MessageDialog.h"

namespace lieferbuch {
namespace {
constexpr const char* kOrdner = "Ledger";
constexpr const char* kKopf = "ledger";
constexpr const char* kAbgeliefert = "delivered";
constexpr const char* kSicherungFolgt = "delivered-backup-later";
constexpr const char* kKopiert = "copied";
constexpr std::size_t kGroessterEintrag = 64 * 1024;
// Entries are written readable to the clinic's group, writable by the program's account alone.
constexpr mode_t kEintragRechte = 0644;
// The entries whose files are gone are looked for at the first poll and then at most this often.
constexpr int64_t kAufraeumAbstandMs = 10 * 60 * 1000;

// What the ledger knows of one name: its state and the last write of the device file it was
// entered for (the second part of its identity), which a later file of the same name and bytes
// does not have.
struct Vermerk {
    Stand stand = Stand::Neu;
    std::string stempel;
};
using Namen = std::map<std::string, Vermerk>;

// What this program entered, by the entry's path.
std::map<std::string, Namen>& Gemerkt()
{
    static std::map<std::string, Namen> eintraege;
    return eintraege;
}

// The last look for entries whose files are gone, by folder.
std::map<std::string, int64_t>& Aufgeraeumt()
{
    static std::map<std::string, int64_t> ordner;
    return ordner;
}

String_class BuchOrdner(const String_class& ordner)
{
    String_class buch = ordner;
    buch.AddBackslash();
    return buch + kOrdner;
}

// The identity's content part (names the entry) and its stamp (the file's last write).
std::string Inhalt(const std::string& kennung)
{
    return kennung.substr(0, kennung.find('@'));
}

std::string Stempel(const std::string& kennung)
{
    const std::size_t at = kennung.find('@');
    return at == std::string::npos ? std::string() : kennung.substr(at + 1);
}

std::string Eintrag(const String_class& ordner, const std::string& kennung)
{
    return platform::PathOnDisk(BuchOrdner(ordner).AddBackslash() + Inhalt(kennung));
}

// A name in an entry's line: '%', the control characters and DEL as "%XX", so that no name of a
// device file, however odd, breaks a line or reads as another.
std::string NameKodiert(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == '%') {
            text += '%';
            text += kHex[b >> 4];
            text += kHex[b & 15];
        } else {
            text += c;
        }
    }
    return text;
}

std::string NameDekodiert(const std::string& text)
{
    const auto wert = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && wert(text[i + 1]) >= 0 && wert(text[i + 2]) >= 0) {
            name += static_cast<char>(wert(text[i + 1]) * 16 + wert(text[i + 2]));
            i += 2;
        } else {
            name += text[i];
        }
    }
    return name;
}

// A name an entry may hold: a device file's name in the folder, never a path (an entry of another
// account naming "../../x" would make the program look at or beside "x").
bool SchlichterName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool StandLesen(const std::string& wort, Stand& stand)
{
    if (wort == kKopiert)
        stand = Stand::Kopiert;
    else if (wort == kSicherungFolgt)
        stand = Stand::SicherungFolgt;
    else if (wort == kAbgeliefert)
        stand = Stand::Abgeliefert;
    else
        return false;
    return true;
}

// An entry as the disk has it. Only an entry the program wrote itself counts: a plain file of the
// user's own that nobody else may write into, headed by the content it is named after (a file of
// the program moved to another content's name is none). Every other one, another account's, one
// of an older version or garbled, is a doubt at most: its names go to `fremd`.
struct Gelesen {
    bool da = false;                     // something readable stands under the entry's name
    Namen eigen;                         // the names of an entry of the program's own
    std::map<std::string, Stand> fremd;  // the names any other entry claims
};

Gelesen EintragLesen(const std::string& pfad, const std::string& inhalt)
{
    Gelesen gelesen;
    std::string text;
    platform::PlainFileFacts fakten;
    if (!platform::ReadPlainFile(pfad, kGroessterEintrag, text, fakten))
        return gelesen;
    gelesen.da = true;
    std::istringstream zeilen(text);
    std::string zeile;
    bool eigen = false;
    bool erste = true;
    while (std::getline(zeilen, zeile)) {
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.pop_back();
        if (erste) {
            erste = false;
            eigen = fakten.usersOwn && !fakten.othersMayWrite && zeile == std::string(kKopf) + " " + inhalt;
            if (zeile.rfind(kKopf, 0) == 0)
                continue;
        }
        const std::size_t blank = zeile.find(' ');
        Stand stand = Stand::Neu;
        if (blank == std::string::npos || blank + 1 >= zeile.size() ||
            !StandLesen(zeile.substr(0, blank), stand))
            continue;
        const std::string rest = zeile.substr(blank + 1);
        const std::size_t zweiter = rest.find(' ');
        // A name that is no plain name is no name of a device file: nothing.
        if (eigen && zweiter != std::string::npos && zweiter + 1 < rest.size()) {
            if (const std::string name = NameDekodiert(rest.substr(zweiter + 1)); SchlichterName(name))
                gelesen.eigen[name] = {stand, rest.substr(0, zweiter)};
            continue;
        }
        // Whatever form the line has: the name as the older entries wrote it (the rest of the line),
        // and as this one does (after the stamp).
        if (SchlichterName(rest))
            gelesen.fremd[rest] = stand;
        if (zweiter != std::string::npos)
            if (const std::string name = NameDekodiert(rest.substr(zweiter + 1)); SchlichterName(name))
                gelesen.fremd[name] = stand;
    }
    return gelesen;
}

// The names the program may rely on: its entry on the disk and what it entered while it runs,
// the further state winning for the same file (a write that failed kept it only here).
Namen EigeneNamen(const std::string& pfad, const Gelesen& gelesen)
{
    Namen namen = gelesen.eigen;
    const auto gemerkt = Gemerkt().find(pfad);
    if (gemerkt != Gemerkt().end())
        for (const auto& [name, vermerk] : gemerkt->second) {
            Vermerk& hier = namen[name];
            if (hier.stempel != vermerk.stempel ||
                static_cast<int>(vermerk.stand) > static_cast<int>(hier.stand))
                hier = vermerk;
        }
    return namen;
}

// The texts of the notices that tell a ledger is no folder, by the ledger they tell of.
std::map<std::string, std::string>& VerstelltGemeldet()
{
    static std::map<std::string, std::string> gemeldet;  // GUI thread only
    return gemeldet;
}

// Something else than a folder at the ledger's name (a file, a pipe): told while it stands (anew
// once its notice was closed), and the ledger is not kept there. The notice goes once a folder
// (or nothing) stands there again.
bool BuchVerstellt(const String_class& ordner)
{
    const String_class buch = BuchOrdner(ordner);
    const std::string aufDisk = platform::PathOnDisk(buch);
    if (platform::IsFolder(aufDisk) || !platform::EntryExists(aufDisk)) {
        const auto gemeldet = VerstelltGemeldet().find(aufDisk);
        if (gemeldet != VerstelltGemeldet().end()) {
            MessageDialog_class::TakeBackStanding(kTextNotAFolder, gemeldet->second);
            VerstelltGemeldet().erase(gemeldet);
        }
        return false;
    }
    if (!MessageDialog_class::NoticeStands(kTextNotAFolder, "")) {
        const std::string text = "\n\n" + NameImHinweis(std::string(buch));
        MessageDialog_class::WarningStanding(kTextNotAFolder, text);
        VerstelltGemeldet()[aufDisk] = text;
    }
    return true;
}

// An entry that cannot be written (something of another account at its name, a full disk): told
// while its notice stands (anew once it was closed), with the cause it met: only what a permission
// refused or what is no file of the program's (a folder at the entry's name) is the user's to
// remove. The program keeps the state in memory meanwhile.
constexpr int kNichtSchreibbarText = 55477;
constexpr int kEntfernenText = 55478;  // what stands there is the user's to remove

bool NichtGeschrieben(const std::string& pfad, int fehler)
{
    if (!MessageDialog_class::NoticeStands(0, Textanfang(kNichtSchreibbarText))) {
        std::string ursache;
        if (fehler == EACCES || fehler == EPERM || fehler == EISDIR || fehler == ELOOP)
            ursache = Hinweistext(kEntfernenText);
        else if (fehler != 0)
            ursache = "(" + std::string(std::strerror(fehler)) + ")";
        MessageDialog_class::WarningStanding(
            0, Hinweistext(kNichtSchreibbarText, {NameImHinweis(pfad), ursache}));
    }
    return false;
}

bool EintragSchreiben(const String_class& ordner, const std::string& kennung, const std::string& pfad,
                      const Namen& namen, bool fremdDa)
{
    Gemerkt()[pfad] = namen;
    if (namen.empty()) {
        Gemerkt().erase(pfad);
        // Another account's entry stays for the look that removes entries whose files are gone.
        if (fremdDa)
            return true;
        int fehler = 0;
        return platform::RemoveFile(pfad, fehler) || fehler == ENOENT || NichtGeschrieben(pfad, fehler);
    }
    const std::string buch = platform::PathOnDisk(BuchOrdner(ordner));
    if (BuchVerstellt(ordner) || (!platform::IsFolder(buch) && !platform::CreateFolder(buch)))
        return false;
    std::string text = std::string(kKopf) + " " + Inhalt(kennung) + "\r\n";
    for (const auto& [name, vermerk] : namen)
        if (vermerk.stand != Stand::Neu)
            text += std::string(vermerk.stand == Stand::Kopiert          ? kKopiert
                                : vermerk.stand == Stand::SicherungFolgt ? kSicherungFolgt
                                                                         : kAbgeliefert) +
                    " " + vermerk.stempel + " " + NameKodiert(name) + "\r\n";
    if (platform::ReplaceFileAtomically(pfad, text, kEintragRechte))
        return true;
    const int fehler = errno;
    return NichtGeschrieben(pfad, fehler);
}

// Whether the device file of the name still stands in the folder, as found or in work.
bool DateiSteht(const String_class& ordner, const std::string& name)
{
    if (!SchlichterName(name))
        return false;
    String_class pfad = ordner;
    pfad.AddBackslash();
    return platform::EntryExists(platform::PathOnDisk(pfad + name)) ||
           platform::EntryExists(platform::PathOnDisk(pfad + "^" + name));
}
}  // namespace

std::string Kennung(const String_class& pfad)
{
    std::string bytes;
    platform::PlainFileFacts fakten;
    // A file larger than any device file has no identity: the receiving refuses it unread.
    if (!platform::ReadPlainFile(platform::PathOnDisk(pfad), kGroessteGeraeteDatei, bytes, fakten))
        return std::string();
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256)
            .toHex();
    return hash.left(40).toStdString() + "-" + std::to_string(bytes.size()) + "@" +
           std::to_string(fakten.writeNanoseconds);
}

bool SelberInhalt(const std::string& eine, const std::string& andere)
{
    return !eine.empty() && !andere.empty() && Inhalt(eine) == Inhalt(andere);
}

Stand Lesen(const String_class& ordner, const std::string& kennung, const String_class& name, bool* zweifel)
{
    if (zweifel)
        *zweifel = false;
    if (kennung.empty())
        return Stand::Neu;
    const std::string pfad = Eintrag(ordner, kennung);
    const Gelesen gelesen = EintragLesen(pfad, Inhalt(kennung));
    // What the program entered for this very file, on the disk or while it runs: the further state.
    Stand stand = Stand::Neu;
    bool anderer = false;  // an entry of another file of that name and bytes, gone meanwhile
    const auto gemerkt = Gemerkt().find(pfad);
    const Namen* const quellen[] = {&gelesen.eigen, gemerkt != Gemerkt().end() ? &gemerkt->second : nullptr};
    for (const Namen* namen : quellen) {
        const auto eintrag = namen ? namen->find(name) : Namen::const_iterator();
        if (!namen || eintrag == namen->end())
            continue;
        if (eintrag->second.stempel != Stempel(kennung))
            anderer = true;
        else if (static_cast<int>(eintrag->second.stand) > static_cast<int>(stand))
            stand = eintrag->second.stand;
    }
    // Such an entry, or one the program did not write, or one that stands but cannot be read (another
    // account's folder or file at its name), or a ledger that cannot be kept: the exam may be there
    // already, or may not.
    if (zweifel && stand == Stand::Neu)
        *zweifel = anderer || gelesen.fremd.count(name) > 0 || (!gelesen.da && platform::EntryExists(pfad)) ||
                   BuchVerstellt(ordner);
    return stand;
}

bool Schreiben(const String_class& ordner, const std::string& kennung, const String_class& name, Stand stand)
{
    if (kennung.empty())
        return false;
    const std::string pfad = Eintrag(ordner, kennung);
    const Gelesen gelesen = EintragLesen(pfad, Inhalt(kennung));
    Namen namen = EigeneNamen(pfad, gelesen);
    namen[name] = {stand, Stempel(kennung)};
    return EintragSchreiben(ordner, kennung, pfad, namen, false);
}

void Umbenennen(const String_class& ordner, const std::string& kennung, const String_class& alt,
                const String_class& neu)
{
    if (kennung.empty() || alt == neu)
        return;
    const std::string pfad = Eintrag(ordner, kennung);
    const Gelesen gelesen = EintragLesen(pfad, Inhalt(kennung));
    Namen namen = EigeneNamen(pfad, gelesen);
    const auto eintrag = namen.find(alt);
    if (eintrag == namen.end() || eintrag->second.stempel != Stempel(kennung))
        return;
    const Vermerk vermerk = eintrag->second;
    namen.erase(eintrag);
    namen[neu] = vermerk;
    EintragSchreiben(ordner, kennung, pfad, namen, false);
}

void Austragen(const String_class& ordner, const std::string& kennung, const String_class& name)
{
    if (kennung.empty())
        return;
    const std::string pfad = Eintrag(ordner, kennung);
    const Gelesen gelesen = EintragLesen(pfad, Inhalt(kennung));
    Namen namen = EigeneNamen(pfad, gelesen);
    const Namen vorher = namen;
    if (namen.erase(name) == 0 && !namen.empty())
        return;
    // An entry that does not count as the program's own stays while a file it names stands beyond
    // those this program entered itself (for the look that removes entries whose files are gone,
    // Aufraeumen). Naming nothing else, it is the entry this program wrote, which a share shows as
    // another's (its owner and modes are the share's): it goes with its last file.
    bool fremdDa = false;
    if (gelesen.da && gelesen.eigen.empty())
        for (const auto& [fremderName, stand] : gelesen.fremd)
            fremdDa = fremdDa || (!vorher.count(fremderName) && fremderName != std::string(name) &&
                                  DateiSteht(ordner, fremderName));
    EintragSchreiben(ordner, kennung, pfad, namen, fremdDa);
}

void Aufraeumen(const String_class& ordner)
{
    const int64_t jetzt = platform::MonotonicMilliseconds();
    const std::string schluessel = ordner;
    const auto zuletzt = Aufgeraeumt().find(schluessel);
    if (zuletzt != Aufgeraeumt().end() && jetzt - zuletzt->second < kAufraeumAbstandMs)
        return;
    Aufgeraeumt()[schluessel] = jetzt;
    const std::string buch = platform::PathOnDisk(BuchOrdner(ordner));
    if (!platform::IsFolder(buch))
        return;
    for (const platform::DirEntry& datei : platform::FindEntries(buch, "*")) {
        if (datei.isFolder || platform::IsTempName(datei.name))
            continue;
        const std::string pfad = Eintrag(ordner, datei.name);
        const Gelesen gelesen = EintragLesen(pfad, datei.name);
        if (!gelesen.da)
            continue;
        bool steht = false;
        for (const auto& [name, vermerk] : EigeneNamen(pfad, gelesen))
            steht = steht || DateiSteht(ordner, name);
        for (const auto& [name, stand] : gelesen.fremd)
            steht = steht || DateiSteht(ordner, name);
        if (steht)
            continue;
        // None of its files stands any more, whoever wrote it: it can tell nothing of a later one.
        int fehler = 0;
        platform::RemoveFile(pfad, fehler);
        Gemerkt().erase(pfad);
    }
}

void ResteEntfernen(const String_class& ordner)
{
    const std::string buch = platform::PathOnDisk(BuchOrdner(ordner));
    if (!platform::IsFolder(buch))
        return;
    for (const std::string& name :
         platform::RemoveUnrenewedFiles(buch, platform::IsTempName, platform::ShareClaim::LimitSeconds()))
        qInfo("Removed %s/%s, left by a write that never ended", buch.c_str(), name.c_str());
}

void Vergessen()
{
    Gemerkt().clear();
    Aufgeraeumt().clear();
}

}  // namespace lieferbuch
