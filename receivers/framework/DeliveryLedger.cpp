#include "receivers/framework/DeliveryLedger.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <map>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

namespace lieferbuch {
namespace {
constexpr const char* kOrdner = "Ledger";
constexpr const char* kAbgeliefert = "delivered";
constexpr const char* kSicherungFolgt = "delivered-backup-later";
constexpr const char* kKopiert = "copied";
constexpr std::size_t kGroessterEintrag = 64 * 1024;

using Namen = std::map<std::string, Stand>;

// What this program entered, by the entry's path.
std::map<std::string, Namen>& Gemerkt()
{
    static std::map<std::string, Namen> eintraege;
    return eintraege;
}

String_class BuchOrdner(const String_class& ordner)
{
    String_class buch = ordner;
    buch.AddBackslash();
    return buch + kOrdner;
}

std::string Eintrag(const String_class& ordner, const std::string& kennung)
{
    return platform::PathOnDisk(BuchOrdner(ordner).AddBackslash() + kennung);
}

// The names of the entry as the disk has them; what this program entered and the disk lost (a
// write that failed) counts too, the further state winning.
Namen EintragLesen(const std::string& pfad)
{
    Namen namen;
    std::string inhalt;
    if (platform::ReadPlainFile(pfad, kGroessterEintrag, inhalt)) {
        std::istringstream zeilen(inhalt);
        std::string zeile;
        while (std::getline(zeilen, zeile)) {
            if (!zeile.empty() && zeile.back() == '\r')
                zeile.pop_back();
            const std::size_t blank = zeile.find(' ');
            if (blank == std::string::npos || blank + 1 >= zeile.size())
                continue;
            const std::string stand = zeile.substr(0, blank);
            if (stand == kKopiert)
                namen[zeile.substr(blank + 1)] = Stand::Kopiert;
            else if (stand == kSicherungFolgt)
                namen[zeile.substr(blank + 1)] = Stand::SicherungFolgt;
            else if (stand == kAbgeliefert)
                namen[zeile.substr(blank + 1)] = Stand::Abgeliefert;
        }
    }
    const auto gemerkt = Gemerkt().find(pfad);
    if (gemerkt != Gemerkt().end())
        for (const auto& [name, stand] : gemerkt->second)
            if (static_cast<int>(stand) > static_cast<int>(namen[name]))
                namen[name] = stand;
    return namen;
}

bool EintragSchreiben(const String_class& ordner, const std::string& pfad, const Namen& namen)
{
    Gemerkt()[pfad] = namen;
    if (namen.empty()) {
        Gemerkt().erase(pfad);
        int fehler = 0;
        return platform::RemoveFile(pfad, fehler) || fehler == ENOENT;
    }
    const std::string buch = platform::PathOnDisk(BuchOrdner(ordner));
    if (!platform::IsFolder(buch) && !platform::CreateFolder(buch))
        return false;
    std::string text;
    for (const auto& [name, stand] : namen)
        if (stand != Stand::Neu)
            text += std::string(stand == Stand::Kopiert          ? kKopiert
                                : stand == Stand::SicherungFolgt ? kSicherungFolgt
                                                                 : kAbgeliefert) +
                    " " + name + "\r\n";
    return platform::ReplaceFileAtomically(pfad, text);
}
}  // namespace

std::string Kennung(const String_class& pfad)
{
    std::string bytes;
    if (!platform::ReadWholeFile(platform::PathOnDisk(pfad), bytes))
        return std::string();
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256)
            .toHex();
    return hash.left(40).toStdString() + "-" + std::to_string(bytes.size());
}

Stand Lesen(const String_class& ordner, const std::string& kennung, const String_class& name)
{
    if (kennung.empty())
        return Stand::Neu;
    const Namen namen = EintragLesen(Eintrag(ordner, kennung));
    const auto eintrag = namen.find(name);
    return eintrag == namen.end() ? Stand::Neu : eintrag->second;
}

bool Schreiben(const String_class& ordner, const std::string& kennung, const String_class& name, Stand stand)
{
    if (kennung.empty())
        return false;
    const std::string pfad = Eintrag(ordner, kennung);
    Namen namen = EintragLesen(pfad);
    namen[name] = stand;
    return EintragSchreiben(ordner, pfad, namen);
}

void Umbenennen(const String_class& ordner, const std::string& kennung, const String_class& alt,
                const String_class& neu)
{
    if (kennung.empty() || alt == neu)
        return;
    const std::string pfad = Eintrag(ordner, kennung);
    Namen namen = EintragLesen(pfad);
    const auto eintrag = namen.find(alt);
    if (eintrag == namen.end())
        return;
    const Stand stand = eintrag->second;
    namen.erase(eintrag);
    namen[neu] = stand;
    EintragSchreiben(ordner, pfad, namen);
}

void Austragen(const String_class& ordner, const std::string& kennung, const String_class& name)
{
    if (kennung.empty())
        return;
    const std::string pfad = Eintrag(ordner, kennung);
    Namen namen = EintragLesen(pfad);
    if (namen.erase(name) == 0 && !namen.empty())
        return;
    EintragSchreiben(ordner, pfad, namen);
}

void Vergessen()
{
    Gemerkt().clear();
}

}  // namespace lieferbuch
