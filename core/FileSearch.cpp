/*
 * Finds files by a pattern and builds on that search to delete aged files, read file versions and
 * look for misplaced files, on request once a day. A pattern is cut into folder and name, the
 * platform layer returns the matching entries, and each path is joined again from folder and entry
 * name. DateiSuchen serves the single lookups, while DateiListeErstellen puts the same strings
 * into two lists: DateiListe to work through and DateiListe2 to own them. A new listing frees the
 * strings of the one before.
 */
#include <string>

#include "core/Datum.h"
#include "core/File.h"
#include "core/MessageService.h"
#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"

namespace {
// Splits a pattern into its folder part (up to and including the last '/') and its name part.
void Zerlegen(const std::string& muster, std::string& ordner, std::string& name)
{
    const std::size_t cut = muster.rfind('/');
    ordner = cut == std::string::npos ? std::string() : muster.substr(0, cut + 1);
    name = muster.substr(cut == std::string::npos ? 0 : cut + 1);
}

// Takes the number in front of the separator off `rest`; 0 (and `rest` unchanged) when the text
// holds no separator.
uint16_t NummerAbtrennen(String_class& rest, char trenner)
{
    const std::size_t at = rest.find(trenner);
    if (at == std::string::npos)
        return 0;
    String_class teil(rest.substr(0, at));
    rest = String_class(rest.substr(at + 1));
    return teil.Trim().ToUShort();
}
}  // namespace

String_class System_klasse::DateiSuchen(const char* muster)
{
    String_class pfad;
    if (!muster)
        return pfad;
    std::string ordner, name;
    Zerlegen(muster, ordner, name);
    const auto treffer = platform::FindEntries(ordner, name);
    // Only the first entry is looked at; if it is a folder, the path stays empty.
    if (!treffer.empty() && !treffer.front().isFolder)
        pfad = ordner + treffer.front().name;
    return pfad;
}

int System_klasse::DateiVorhanden(const char* muster)
{
    return DateiSuchen(muster).empty() ? 0 : 1;
}

int System_klasse::DateiVorhandenName(const char* muster, String_class& pfad)
{
    pfad = DateiSuchen(muster);
    return pfad.empty() ? 0 : 1;
}

int System_klasse::DebugModus()
{
    return DateiVorhanden((ExchangeVerzeichnis() + "Debug.dat").c_str());
}

void System_klasse::DateiListenLeeren()
{
    // First() only sets the position and Next() returns the head again, so no string is skipped.
    // The strings are deleted through DateiListe2 alone: DateiListe holds the same pointers and
    // may have lost some to its user.
    for (void* eintrag = DateiListe2.First(); (eintrag = DateiListe2.Next()) != nullptr;)
        delete static_cast<String_class*>(eintrag);
    DateiListe2.RemoveAll();
    DateiListe.RemoveAll();
}

List_class& System_klasse::DateiListeErstellen(const char* muster)
{
    DateiListenLeeren();
    if (muster) {
        std::string ordner, name;
        Zerlegen(muster, ordner, name);
        for (const auto& eintrag : platform::FindEntries(ordner, name)) {
            if (eintrag.isFolder)
                continue;
            auto* pfad = new String_class(ordner + eintrag.name);
            DateiListe.AddTail(pfad);
            DateiListe2.AddTail(pfad);
        }
    }
    DateiListe.First();
    return DateiListe;
}

int16_t System_klasse::AlteDateienLoeschen(const String_class& muster, int16_t tage, int fragen)
{
    Datum_klasse grenze;
    grenze.Heute();
    // The days are added to today, so a limit in the past needs a negative count: -30 takes files
    // dated 30 days ago or earlier.
    grenze.TageAddieren(tage);
    const auto limit = static_cast<int32_t>(grenze.Gepackt);

    int16_t geloescht = 0;
    List_class& liste = DateiListeErstellen(muster.c_str());
    while (!liste.IsEmpty()) {
        // The head leaves the list before any `continue`, which is what lets the loop end; the
        // string itself stays owned by DateiListe2.
        const String_class pfad = *static_cast<String_class*>(liste.GetHead());
        liste.RemoveAt(liste.GetHeadPosition());

        File_klasse datei;
        datei.NameSetzen(pfad);
        DateiStatus status;
        datei.StatusLesen(&status, 0);
        // One old date is enough: a file created long ago counts as old even if it was changed
        // today.
        const bool alt = static_cast<int32_t>(status.ErstellDatum.Gepackt) <= limit ||
                         static_cast<int32_t>(status.AenderDatum.Gepackt) <= limit;
        if (!alt)
            continue;
        if (fragen && MessageService_class::Ask(MessageService_class::Build::Small, 0,
                                                "Delete   " + pfad + " ?") != MessageService_class::kYes)
            continue;
        // Only a file that was there and is gone now counts as deleted.
        if (datei.Loeschen(0) && status.Vorhanden)
            ++geloescht;
    }
    return geloescht;
}

int System_klasse::DateiVersionLesen(const String_class& muster, uint16_t& nummer1, uint16_t& nummer2,
                                     uint16_t& nummer3, uint16_t& nummer4, String_class& versionText)
{
    // Cleared first, so an early return of 0 leaves no values of an earlier call behind.
    nummer1 = nummer2 = nummer3 = nummer4 = 0;
    versionText.clear();
    const String_class pfad = DateiSuchen(muster.c_str());
    if (pfad.IsBlank())
        return 0;
    std::string wert;
    if (!platform::ReadFileVersion(pfad, wert))
        return 0;
    versionText = wert;

    // A point anywhere in the text makes it the separator, else the comma. "1, 2, 3, 4" gives 1,
    // 2, 3 and 4, with Trim taking the blanks; "3.5" gives 3, 0, 0 and 5, since the last number
    // takes what is left.
    const char trenner = wert.find('.') != std::string::npos ? '.' : ',';
    String_class rest(wert);
    nummer1 = NummerAbtrennen(rest, trenner);
    nummer2 = NummerAbtrennen(rest, trenner);
    nummer3 = NummerAbtrennen(rest, trenner);
    nummer4 = rest.Trim().ToUShort();
    return 1;
}

int System_klasse::SchreibschutzSetzen(const char* pfad)
{
    if (!pfad)
        return 0;
    const int zustand = platform::ReadOnlyState(pfad);
    if (zustand < 0)
        return 0;
    if (zustand == 1)
        return 1;
    return platform::SetReadOnly(pfad) ? 1 : 0;
}

int System_klasse::ErstesMalHeute(const String_class& stempel)
{
    Datum_klasse heute;
    heute.Heute();
    const String_class text = heute.AlsText(255, 2, 0, 0, 1);
    if (ErsteZeileLesen(stempel) == text)
        return 0;
    // Asking also stamps the day, so once this is written a second call on the same day returns 0.
    TextDateiSchreiben(stempel, text);
    return 1;
}

int System_klasse::FalscheDateienSuchen(const String_class& markerVerzeichnis, int einmalProTag)
{
    const String_class stempel = LogVerzeichnis() + "LastWrongFilesSearch.dat";
    const String_class marker = markerVerzeichnis + "NoWrongFilesSearch.txt";
    if (DateiVorhanden(marker.c_str()))
        return 0;
    // Debug mode searches on each call; with einmalProTag at 0 the stamp is neither read nor
    // written.
    if (DebugModus())
        einmalProTag = 0;
    // The day counts as searched even when nothing is found.
    if (einmalProTag && !ErstesMalHeute(stempel))
        return 0;
    int gefunden = 0;
    for (const char* endung : {"*.PDF", "*.XML", "*.PHF"})
        if (!DateiSuchen((ExchangeVerzeichnis() + endung).c_str()).empty())
            gefunden = 1;
    if (gefunden)
        MessageService_class::ShowInformation(MessageService_class::Build::Small, 609, "");
    return gefunden;
}
