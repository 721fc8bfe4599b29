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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <exception>
#include <set>
#include <string>
#include <thread>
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
#include "ui/ModalRun.h"

namespace {
// How long the GUI thread waits for the worker at a tick: a share that hangs costs the window no
// more than this once (later ticks find the worker busy), within the second a menu may take. Tests
// that come back later are used at the next tick.
constexpr int kWartenMs = 250;
// How long the GUI thread waits for a work of the pass before the window answers meanwhile, and
// how often it looks whether the work came back then.
constexpr int kPassWartenMs = 200;
constexpr int kPassBlickMs = 20;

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
                        static_cast<void>(paarjournal::Namen(datenbank.paar));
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

void SkriptHandler_klasse::ImAustausch(const std::string& ordner, const std::function<void()>& arbeit)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        arbeit();
        return;
    }
    struct Lauf {
        std::atomic<bool> fertig{false};
        std::exception_ptr fehler;
    };
    auto lauf = std::make_shared<Lauf>();
    TickWorker_klasse& worker = TickWorker_klasse::Programm();
    // `arbeit` is used by reference: this call returns only once the work came back.
    auto aufgabe = [lauf, &arbeit, &worker, ordner] {
        worker.Stelle(ordner);
        try {
            arbeit();
        } catch (...) {
            lauf->fehler = std::current_exception();
        }
        lauf->fertig = true;
    };
    const int abgelehntVorher = ReceivingScope_klasse::AbgelehnteLaeufe();
    bool gewartet = false;
    // The window answers while the GUI thread waits; a wait the program's end cut short (the loop
    // returns at once then) goes on without it.
    auto warten = [&](const std::function<bool()>& fertig) {
        while (!fertig()) {
            gewartet = true;
            QElapsedTimer uhr;
            uhr.start();
            MitEreignissenWarten(kPassBlickMs);
            if (uhr.elapsed() < kPassBlickMs / 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(kPassBlickMs));
            haengtMeldung_.Melden(ReceivingScope_klasse::AbgelehnteLaeufe() != abgelehntVorher);
        }
    };
    TickWorker_klasse::Ergebnis ergebnis = TickWorker_klasse::Ergebnis::Besetzt;
    // The worker may still finish the work handed over before (its last steps after the
    // answer), or a folder test of the tick that hangs.
    for (int versuch = 0;
         (ergebnis = worker.Ausfuehren(aufgabe, kPassWartenMs)) == TickWorker_klasse::Ergebnis::Besetzt;
         ++versuch) {
        if (versuch < 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            warten([&] { return worker.HaengtSeitMs() == 0; });
    }
    if (ergebnis == TickWorker_klasse::Ergebnis::Laeuft)
        warten([&] { return lauf->fertig.load(); });
    if (gewartet)
        haengtMeldung_.Zuruecknehmen();
    if (lauf->fehler)
        std::rethrow_exception(lauf->fehler);
}
