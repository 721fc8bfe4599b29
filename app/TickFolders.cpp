// The folders of the idle tick, tested on the tick's worker (app/TickWorker.h) before the tick
// works in them: the exchange folders, the backup folder and the open databases' folders by their
// write tests, whose answers the tick then uses (core/FolderAnswers.h), and the open databases'
// files by a look at their descriptors and at the names the pass looks at first (the pair's
// journal). A share whose server stopped may still answer a new name (with an error) while calls
// on the files there wait: the pass works on those files on the GUI thread only once the worker's
// looks came back.
// A folder whose test has not come back within a moment holds up the worker alone: the tick
// leaves its work for later, and once the test has hung for a few seconds a standing notice
// names the folder, taken down when the folders answer again.
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "app/ScriptHandler.h"
#include "app/TickWorker.h"
#include "core/MessageService.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "database/Database.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "formats/PairJournal.h"
#include "platform/FileSystem.h"
#include "platform/WorkFolders.h"

namespace {
// How long the GUI thread waits for the worker at a tick: a share that hangs costs the window no
// more than this once (later ticks find the worker busy), within the second a menu may take. Tests
// that come back later are used at the next tick.
constexpr int kWartenMs = 250;

struct Ordner {
    std::string pfad;
    bool schreibtest;  // the write test, else a look into the folder (which a client's cache may answer)
};

std::string OrdnerVon(const std::string& pfad)
{
    const std::size_t slash = pfad.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : pfad.substr(0, slash + 1);
}

std::vector<Ordner> TickOrdner()
{
    Optionen_klasse eigene;
    Optionen_klasse* optionen = Laufmodi::Programm().Optionen;
    if (!optionen) {
        eigene.Einlesen();
        optionen = &eigene;
    }
    std::vector<Ordner> ordner;
    std::set<std::string> gesehen;
    auto dazu = [&](const std::string& pfad, bool schreibtest) {
        const std::string schluessel = OrdnerAntworten_klasse::Schluessel(pfad);
        if (!schluessel.empty() && gesehen.insert(schluessel).second)
            ordner.push_back({pfad, schreibtest});
    };
    // As Optionen_klasse::AustauschVerzeichnis takes the options' exchange folder.
    if (optionen->Daten.UseSpecialFolder() && !optionen->Daten.SpecialFolderCut()) {
        String_class sonder = optionen->Daten.SpecialFolder();
        sonder.AddBackslash();
        platform::AddWorkFolder(std::string(sonder));
        dazu(std::string(sonder), true);
    }
    dazu(std::string(System_klasse::ExchangeVerzeichnis()), true);
    // A look into a folder may be answered from the client's cache: a write test reaches the
    // server.
    dazu(std::string(optionen->BackupVerzeichnis()), true);
    for (Datenbank_klasse* datenbank : Datenbank_klasse::OffeneDatenbanken())
        if (datenbank)
            dazu(OrdnerVon(std::string(datenbank->PathName())), true);
    return ordner;
}

// An open database: the descriptors of its files, its pair's names, and its folder for the notice.
struct OffeneDatenbank {
    std::vector<int> deskriptoren;
    paarjournal::Paar paar;
    std::string ordner;
};

std::vector<OffeneDatenbank> OffeneDatenbanken()
{
    std::vector<OffeneDatenbank> offene;
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken()) {
        auto* datenbank = dynamic_cast<VelmorinDatenbank_klasse*>(offen);
        if (!datenbank || !datenbank->Geoeffnet)
            continue;
        OffeneDatenbank eine;
        eine.paar = {std::string(datenbank->PhfDatei.DateiName()),
                     std::string(datenbank->PhdDatei.DateiName())};
        eine.ordner = OrdnerVon(eine.paar.phf);
        for (File_klasse* datei : {static_cast<File_klasse*>(&datenbank->PhfDatei),
                                   static_cast<File_klasse*>(&datenbank->PhdDatei)})
            if (datei->Datei() && datei->Datei()->Descriptor() >= 0)
                eine.deskriptoren.push_back(datei->Datei()->Descriptor());
        offene.push_back(std::move(eine));
    }
    return offene;
}
}  // namespace

struct SkriptHandler_klasse::OrdnerBefragung {
    std::vector<Ordner> ordner;
    // Only looked at: a descriptor the GUI thread closed meanwhile (its number given again) costs
    // a look at another file, never a change.
    std::vector<OffeneDatenbank> datenbanken;
    std::map<std::string, OrdnerAntworten_klasse::Antwort> antworten;
    std::atomic<bool> fertig{false};
};

bool SkriptHandler_klasse::OrdnerBefragen(std::map<std::string, OrdnerAntworten_klasse::Antwort>& antworten)
{
    TickWorker_klasse& worker = TickWorker_klasse::Programm();
    std::shared_ptr<OrdnerBefragung> befragung = befragung_;
    if (!befragung) {
        befragung = std::make_shared<OrdnerBefragung>();
        befragung->ordner = TickOrdner();
        befragung->datenbanken = OffeneDatenbanken();
        const TickWorker_klasse::Ergebnis ergebnis = worker.Ausfuehren(
            [befragung, &worker] {
                for (const Ordner& ordner : befragung->ordner) {
                    worker.Stelle(ordner.pfad);
                    const std::string schluessel = OrdnerAntworten_klasse::Schluessel(ordner.pfad);
                    if (ordner.schreibtest)
                        befragung->antworten[schluessel] = OrdnerAntworten_klasse::Testen(ordner.pfad);
                    else
                        platform::FindEntries(schluessel, "*.~velmorin-look");
                }
                for (const OffeneDatenbank& datenbank : befragung->datenbanken) {
                    worker.Stelle(datenbank.ordner);
                    struct stat info {};
                    for (int deskriptor : datenbank.deskriptoren)
                        ::fstat(deskriptor, &info);
                    if (!datenbank.paar.phf.empty() || !datenbank.paar.phd.empty())
                        platform::Exists(paarjournal::Name(datenbank.paar));
                }
                befragung->fertig = true;
            },
            kWartenMs);
        if (ergebnis == TickWorker_klasse::Ergebnis::Besetzt) {
            haengtMeldung_.Melden();
            return false;
        }
    }
    // A test that came back after its tick had left it: the folders answer again, and its
    // answers are one tick old.
    if (!befragung->fertig) {
        befragung_ = befragung;
        haengtMeldung_.Melden();
        return false;
    }
    befragung_.reset();
    antworten = std::move(befragung->antworten);
    haengtMeldung_.Zuruecknehmen();
    return true;
}
