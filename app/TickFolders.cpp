// The folders of the idle tick, tested on the tick's worker (app/TickWorker.h) before the tick
// works in them: the exchange folders, the backup folder and the open databases' folders by their
// write tests, whose answers the tick then uses (core/FolderAnswers.h).
// A folder whose test has not come back within a moment holds up the worker alone: the tick
// leaves its work for later, and once the test has hung for a few seconds a standing notice
// names the folder, taken down when the folders answer again.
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
#include "database/RunModes.h"
#include "platform/FileSystem.h"
#include "platform/WorkFolders.h"

namespace {
// How long the GUI thread waits for the worker at a tick.
constexpr int kWartenMs = 700;
// How long a test hangs before the folder is told not to answer (the program's stopwatch).
constexpr int64_t kMeldenMs = 10000;
constexpr int kAntwortetNichtText = 55290;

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
}  // namespace

struct SkriptHandler_klasse::OrdnerBefragung {
    std::vector<Ordner> ordner;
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
                befragung->fertig = true;
            },
            kWartenMs);
        if (ergebnis == TickWorker_klasse::Ergebnis::Besetzt) {
            OrdnerHaengenMelden();
            return false;
        }
    }
    // A test that came back after its tick had left it: the folders answer again, and its
    // answers are one tick old.
    if (!befragung->fertig) {
        befragung_ = befragung;
        OrdnerHaengenMelden();
        return false;
    }
    befragung_.reset();
    antworten = std::move(befragung->antworten);
    if (!haengtGemeldet_.empty()) {
        MessageService_class::TakeBackWarningStanding(MessageService_class::Build::Normal,
                                                      kAntwortetNichtText, haengtGemeldet_);
        haengtGemeldet_.clear();
    }
    return true;
}

void SkriptHandler_klasse::OrdnerHaengenMelden()
{
    TickWorker_klasse& worker = TickWorker_klasse::Programm();
    const std::string woran = worker.Woran();
    if (worker.HaengtSeitMs() < kMeldenMs || woran.empty())
        return;
    const std::string text = "\n\n" + woran;
    if (text == haengtGemeldet_)
        return;
    // Nobody may be at the computer: the notice stands without holding anything up.
    ReceivingScope_klasse empfang("folder test");
    if (!haengtGemeldet_.empty())
        MessageService_class::TakeBackWarningStanding(MessageService_class::Build::Normal,
                                                      kAntwortetNichtText, haengtGemeldet_);
    haengtGemeldet_ = text;
    MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, kAntwortetNichtText, text);
}
