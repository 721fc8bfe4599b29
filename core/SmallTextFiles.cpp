// Small text files: markers, memos, stamps and reports of a few lines.
#include <string>
#include <vector>

#include "core/File.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

namespace {
// The bytes a text-mode write puts on disk: every line feed becomes CR LF.
std::string MitZeilenenden(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

// Writes `text` and a line end as the whole new content of the file. The content is put in
// place in one step, so a reader sees the old or the new file, never half of one.
bool GanzeDateiSchreiben(const String_class& pfad, const std::string& text)
{
    if (platform::ReplaceFileAtomically(platform::PathOnDisk(pfad), MitZeilenenden(text) + "\r\n"))
        return true;
    // Reported as a file that cannot be created (unless the user knows the folders cannot be
    // written).
    if (System_klasse::UnbeschreibbarGemeldet())
        return false;
    Velmorin_klasse::MeldungAnzeigen(FileError_klasse::MeldungsId(kFileErrorCreate), String_class(), pfad,
                                     String_class(0), String_class(), 0);
    return false;
}
}  // namespace

int System_klasse::TextDateiSchreiben(const String_class& pfad, const String_class& text)
{
    // A write-protected file is replaced as well (and is writable afterwards).
    platform::SetWritable(platform::PathOnDisk(pfad));
    return GanzeDateiSchreiben(pfad, text) ? 1 : 0;
}

String_class System_klasse::ErsteZeileLesen(const String_class& pfad)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    // The small files read here mostly lie in the shared exchange folder (stamps, the standard
    // database, the automatic print): one that fails, or that another account made a link or an
    // unreadable copy of, reads as empty and shows nothing.
    datei.FehlerAnzeigen() = 0;
    if (!datei.Existiert())
        return String_class();
    char zeile[256] = {};
    if (datei.TextOeffnen("rt") == 0)
        datei.ZeileLesen(0, zeile, sizeof zeile);
    datei.Schliessen();
    return String_class(zeile);
}

int System_klasse::ZeileAnhaengen(const String_class& pfad, const String_class& text)
{
    File_klasse datei;
    datei.NameSetzen(pfad);
    if (!datei.Existiert())
        return 0;
    if (datei.Oeffnen("a+t") == 0)
        datei.ZeileAnhaengen(text.c_str());
    datei.Schliessen();
    return 1;
}

int System_klasse::ZeileVoranstellen(const String_class& pfad, const String_class& text, int alteZeilen)
{
    const std::size_t behalten = alteZeilen < 1 ? 1 : static_cast<std::size_t>(alteZeilen);
    std::vector<std::string> alt;
    File_klasse datei;
    datei.NameSetzen(pfad);
    datei.FehlerAnzeigen() = 0;  // a log of the shared folders that fails says nothing
    if (datei.Existiert()) {
        // Old lines that cannot be read are not thrown away: the file then stays as it is.
        if (datei.TextOeffnen("rt") != 0)
            return 1;
        char zeile[1024];
        while (alt.size() <= behalten &&
               datei.ZeileLesen(static_cast<int>(alt.size()), zeile, sizeof zeile) == 0)
            alt.emplace_back(zeile);
        datei.Schliessen();
        // The empty text after the last line end is no line of its own.
        if (alt.size() <= behalten && !alt.empty() && alt.back().empty())
            alt.pop_back();
        if (alt.size() > behalten)
            alt.resize(behalten);
    }
    std::string inhalt = text;
    for (const std::string& zeile : alt)
        inhalt += "\n" + zeile;
    GanzeDateiSchreiben(pfad, inhalt);
    return 1;
}

String_class System_klasse::WertAusDateiLesen(const String_class& pfad, const String_class& schluessel)
{
    String_class wert;
    File_klasse datei;
    datei.NameSetzen(pfad);
    datei.FehlerAnzeigen() = 0;  // one that cannot be read holds no value
    if (!datei.Existiert())
        return wert;
    if (datei.TextOeffnen("rt") == 0) {
        char zeile[256];
        for (int n = 0; datei.ZeileLesen(n, zeile, sizeof zeile) == 0; ++n) {
            wert.ValueAfterKey(String_class(zeile), schluessel);
            if (!wert.empty())
                break;
        }
    }
    datei.Schliessen();
    return wert;
}
