#include "app/ReceiverManager.h"

#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "app/HeldNotices.h"
#include "app/ReceiverInstance.h"
#include "core/FolderAnswers.h"
#include "core/MessageService.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "platform/EntryAside.h"
#include "platform/FileSystem.h"
#include "platform/OwnedLockFile.h"
#include "platform/SerialPort.h"
#include "platform/StartProgram.h"
#include "ui/MessageDialog.h"
#include "ui/ModalRun.h"

namespace {
ReceiverManager_klasse* g_manager = nullptr;
Optionen_klasse* g_optionen = nullptr;

constexpr int kAktivText = 32870;
constexpr int kAgentStartText = 32871;
constexpr int kAgentNichtGestartetText = 32872;
constexpr int kAgentAntwortetNichtText = 32873;
constexpr int kAgentEmpfaengtNichtText = 32874;
constexpr int kAnderesProgrammText = 32875;
constexpr int kMehrereText = 40104;
constexpr int kAgentAktivText = 61529;       // "(Lumdrake active)" after the devices
constexpr int kEmpfaengerAktivText = 61530;  // "(%1 active on %2)": program and computer
// What stood at the binding lock's name and was set aside: removed, or kept under another name.
constexpr int kSperreEntferntText = 55458;
constexpr int kSperreBeiseiteText = 55459;
// Why the special exchange folder cannot be written: its file system refuses to open a file for
// reading and writing at once; no cause known.
constexpr int kLesenUndSchreibenText = 55469;
constexpr int kUnbekannterFehlerText = 55470;
// The device of a COM port is not there; not every configured port could be bound.
constexpr int kGeraetFehltText = 55187;
constexpr int kAustauschFehltText = 55189;
constexpr int kNichtAlleText = 55188;
constexpr int kAgentModus = 0;
// Beside the title while the binding lock hangs; a file named there with its account.
constexpr int kSperreHaengtText = 55535;
constexpr int kMitKontoText = 55430;
constexpr int kAgentTests = 3;
constexpr int kAgentWarteMs = 2000;
constexpr int kErsterPort = 1;
constexpr int kLetzterPort = 6;

int64_t g_agentProzess = 0;

bool AgentProgrammStarten()
{
    return platform::StartProgram(System_klasse::ApplikationVerzeichnis() + "Lumdrake", {}, {},
                                  &g_agentProzess);
}

void EreignisseWarten(int milliseconds)
{
    MitEreignissenWarten(milliseconds);
}

// The program's options when it has them, else a record of this call's own.
class OptionenZugriff {
public:
    OptionenZugriff() : optionen_(g_optionen)
    {
        if (!optionen_) {
            eigene_ = std::make_unique<Optionen_klasse>();
            eigene_->Einlesen();
            optionen_ = eigene_.get();
        }
    }
    Optionen_klasse& operator*() const { return *optionen_; }
    Optionen_klasse* operator->() const { return optionen_; }

private:
    Optionen_klasse* optionen_;
    std::unique_ptr<Optionen_klasse> eigene_;
};

// Reads the stores afresh, lets `aendern` change the fields this program owns, and saves only
// when a field changed.
template <typename F>
void FelderSpeichern(F aendern)
{
    OptionenZugriff optionen;
    optionen->Einlesen();
    const OptionsRecord vorher = optionen->Daten;
    aendern(optionen->Daten);
    if (optionen->Daten != vorher)
        optionen->Setzen();
}

String_class Austausch()
{
    OptionenZugriff optionen;
    return optionen->AustauschVerzeichnis();
}

// Whether two exchange folders are one (with or without the trailing separator).
bool GleicherOrdner(String_class eins, String_class zwei)
{
    eins.AddBackslash();
    zwei.AddBackslash();
    return eins == zwei;
}

// Held while a program decides whether it binds the ports and binds them (until its stamp is
// written): two programs starting at once, on one computer or on two that share the exchange
// folder, never both bind. The lock file of the exchange folder taken by an exclusive create,
// which the share grants to one program only (platform/OwnedLockFile.h): a lock another computer
// takes may never reach this one. It names its holder; one left by a program that ended is
// broken at once on its own computer, and by any other once it has stood as long as a polling
// stamp stays fresh, changing or not (no program rewrites it). Never waited for longer than a
// blink: a program that binds right now holds it, and its stamp tells the others afterwards that
// it receives. No dialog is shown while it is held (GehalteneMeldungen keeps the notices of the
// binding until it is given back), so it is held for milliseconds; one held for seconds with no
// stamp appearing belongs to a program that stopped while binding, which is reported.
class BindeSperre {
public:
    static constexpr const char* kName = "RxDLL_Binding.lck";
    // A lock held this long with no stamp appearing is reported.
    static constexpr auto kHaengtNach = std::chrono::seconds(4);
    // A lock file that stood this long (as watched here, or that old on the share), of a holder
    // that cannot be seen to end, was left by a program that ended: as long as a polling stamp
    // stays fresh.
    static constexpr int64_t kVerlassenNachSekunden = 30;
    // Two programs that reach for the lock in the same instant: one makes the file, the other
    // looks again after a few milliseconds, no longer than this in all.
    static constexpr int kVersucheMs = 40;

    // False when another program holds it (that one binds now); true when held here, and when
    // no lock file can be had there (nothing to coordinate with: this program decides alone, and
    // the log says why once).
    bool Nehmen(const String_class& austausch)
    {
        const std::string pfad = austausch + kName;
        const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(kVersucheMs);
        std::minstd_rand zufall(std::random_device{}());
        for (;;) {
            const platform::OwnedLockFile::Result ergebnis = sperre_.Take(pfad, kVerlassenNachSekunden);
            const int fehler = errno;
            Melden(pfad, ergebnis == platform::OwnedLockFile::Result::Unusable ? std::strerror(fehler) : "");
            // Something else at the lock's name (a folder, a file too large or one this program
            // may not read): this program decides alone for now, and the lock is looked at again
            // at every tick (Nachsehen) until that is set aside, so it never decides alone for good.
            if (ergebnis == platform::OwnedLockFile::Result::Unusable &&
                (fehler == EISDIR || fehler == EFBIG || fehler == EACCES))
                Nachzusehen().insert(std::string(austausch));
            else
                Nachzusehen().erase(std::string(austausch));
            // What stood at the lock's name and was set aside, as nobody renewed it, is told on
            // screen once the binding is decided.
            if (!sperre_.SetAside().empty()) {
                const platform::OwnedLockFile::Aside& was = sperre_.SetAsideFacts();
                const std::string text =
                    Hinweistext(was.left.empty() ? kSperreEntferntText : kSperreBeiseiteText,
                                {NameImHinweis(pfad), EintragMitKonto(was.entry, was.unreadable),
                                 NameImHinweis(was.left)});
                GehalteneMeldungen::Melden([text] { MessageDialog_class::WarningStanding(0, text); });
            }
            if (ergebnis != platform::OwnedLockFile::Result::Held)
                return true;
            if (std::chrono::steady_clock::now() >= bis)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(500 + zufall() % 4000));
        }
    }
    void Freigeben() { sperre_.Release(); }
    // Still held as taken here (or none could be had there: this program decides alone).
    bool NochEigen() const { return !sperre_.Held() || sperre_.StillOwn(); }

    // Takes the lock of every exchange folder where something else stood at its name for a
    // moment, so that it is set aside (and told) once it has stood for the lock's limit.
    static void Nachsehen()
    {
        const std::set<std::string> ordner = Nachzusehen();
        for (const std::string& austausch : ordner) {
            BindeSperre sperre;
            sperre.Nehmen(String_class(austausch));
            sperre.Freigeben();
        }
    }

private:
    static std::set<std::string>& Nachzusehen()
    {
        static std::set<std::string> ordner;  // GUI thread only
        return ordner;
    }

    // Why the lock file cannot be had ("" when it can): said once for as long as the cause stays.
    static void Melden(const std::string& pfad, const std::string& warum)
    {
        static std::map<std::string, std::string> gemeldet;
        std::string& zuletzt = gemeldet[pfad];
        if (warum == zuletzt)
            return;
        zuletzt = warum;
        if (!warum.empty())
            qWarning(
                "Receivers: the binding lock %s cannot be had (%s); this program decides alone whether it "
                "binds the ports",
                pfad.c_str(), warum.c_str());
    }

    platform::OwnedLockFile sperre_;
};

// The binding lock of the binding under way (GUI thread), null while none is.
const BindeSperre* g_bindend = nullptr;

// Names the lock of the binding under way for as long as it runs.
class Bindend {
public:
    explicit Bindend(const BindeSperre& sperre) { g_bindend = &sperre; }
    ~Bindend() { g_bindend = nullptr; }
    Bindend(const Bindend&) = delete;
    Bindend& operator=(const Bindend&) = delete;
};

// Who receives in an exchange folder, as its stamp names it. A stamp met in the middle of its
// rewrite (or while its writer puts it anew in place) tells nothing: what the last whole read
// named stands for it, so that neither the title nor the log ever names nobody for a moment.
struct Empfaenger {
    int benannt = -1;  // as PollingEmpfaengerLesen: 1 named, 0 a whole stamp naming nobody, -1 unknown
    String_class programm;
    String_class computer;
    bool hier = false;  // the writer is a process of this computer
};

Empfaenger EmpfaengerLesen(const String_class& austausch)
{
    static std::map<std::string, Empfaenger> zuletzt;  // GUI thread only
    Empfaenger gelesen;
    gelesen.benannt =
        System_klasse::PollingEmpfaengerLesen(austausch, gelesen.programm, gelesen.computer, &gelesen.hier);
    if (gelesen.benannt >= 0) {
        zuletzt[std::string(austausch)] = gelesen;
        return gelesen;
    }
    const auto bekannt = zuletzt.find(std::string(austausch));
    return bekannt != zuletzt.end() ? bekannt->second : gelesen;
}

int GebundenerTyp(int port)
{
    OptionenZugriff optionen;
    return optionen->Daten.BoundDevice(port);
}
}  // namespace

bool (*ReceiverManager_klasse::AgentStarten)() = AgentProgrammStarten;
void (*ReceiverManager_klasse::Warten)(int) = EreignisseWarten;

ReceiverManager_klasse::ReceiverManager_klasse() = default;

ReceiverManager_klasse::~ReceiverManager_klasse()
{
    AlleEntladen();
    if (g_manager == this)
        g_manager = nullptr;
}

int64_t ReceiverManager_klasse::GestarteterAgent()
{
    return g_agentProzess;
}

ReceiverManager_klasse* ReceiverManager_klasse::Programm()
{
    return g_manager;
}

void ReceiverManager_klasse::ProgrammSetzen(ReceiverManager_klasse* manager)
{
    g_manager = manager;
}

void ReceiverManager_klasse::OptionenSetzen(Optionen_klasse* optionen)
{
    g_optionen = optionen;
}

ReceiverInstanz_klasse* ReceiverManager_klasse::Bindung(int16_t port) const
{
    return static_cast<ReceiverInstanz_klasse*>(const_cast<Table_class&>(bindungen_).GetAt(port));
}

int ReceiverManager_klasse::PollingAktuell() const
{
    return System_klasse::PollingAktiv(Austausch());
}

int16_t ReceiverManager_klasse::EmpfaengerAktivieren(int mode, int showMessages)
{
    nachholenModus_ = 0;
    {
        OptionenZugriff optionen;
        optionen->Einlesen();
    }
    AlleEntladen();
    // Whether another program receives is decided, and the ports bound, under the one lock;
    // what the binding has to say is said once the lock is given back.
    GehalteneMeldungen meldungen;
    BindeSperre sperre;
    bool frei = sperre.Nehmen(Austausch());
    SperreBeobachten(!frei && !PollingAktuell());
    if (mode == kAgentModus) {
        // The agent, which ends when another program receives, waits for a program that binds
        // right now to write its stamp (or to give the lock back), and no longer than it takes
        // to report one that stopped while binding.
        const auto bis =
            std::chrono::steady_clock::now() + BindeSperre::kHaengtNach + std::chrono::milliseconds(500);
        while (!frei && !PollingAktuell() && std::chrono::steady_clock::now() < bis) {
            Warten(100);
            frei = sperre.Nehmen(Austausch());
            SperreBeobachten(!frei && !PollingAktuell());
        }
    }
    const int active = !frei || PollingAktuell();
    if (!active)
        PortsZuruecksetzen();

    OptionenZugriff optionen;
    const int agentUsed = optionen->Daten.AgentUsed();
    if (active || (agentUsed && mode != kAgentModus))
        sperre.Freigeben();  // nothing is bound here: the agent started below takes it
    if (active) {
        if (mode == kAgentModus) {
            // The agent's road: it ends, whoever receives.
            if (agentUsed)
                MessageKleinerDialog_class::Warning(kAgentEmpfaengtNichtText, "", 0, "", 0, 0);
            else if (showMessages)
                MessageKleinerDialog_class::Warning(kAnderesProgrammText, "", 0, "", 0, 0);
            return 0;
        }
        if (!agentUsed && showMessages)
            MessageKleinerDialog_class::InformationTimed(kAktivText, "", 5, 1, 0, "");
        // Once the other receiver (the agent or another program) stops, or is found to have
        // crashed, this program binds.
        nachholenModus_ = mode;
        return 0;
    }
    if (agentUsed && mode != kAgentModus) {
        if (!optionen->Daten.AgentAutostart()) {
            MessageKleinerDialog_class::Warning(kAgentNichtGestartetText, "", 0, "", 0, 0);
            return 0;
        }
        MessageKleinerDialog_class::InformationTimed(kAgentStartText, "", 3, 1, 0, "");
        if (AgentStarten()) {
            for (int i = 0; i < kAgentTests; ++i) {
                Warten(kAgentWarteMs);
                if (PollingAktuell()) {
                    nachholenModus_ = mode;  // the ports come back here when the agent ends
                    return 0;
                }
            }
        }
        MessageKleinerDialog_class::Warning(kAgentAntwortetNichtText, "", 0, "", 0, 0);
        return 0;
    }
    const Bindend bindend(sperre);
    return PortsBinden(mode);
}

int16_t ReceiverManager_klasse::BindenNachholen()
{
    {
        GehalteneMeldungen meldungen;
        BindeSperre::Nachsehen();
    }
    if (!wartendePorts_.empty())
        return BesetztePortsNachholen();
    if (!nachholenModus_ || !bindungen_.IsEmpty())
        return 0;
    if (nichtBindenBis_ && std::chrono::steady_clock::now() < *nichtBindenBis_)
        return 0;
    nichtBindenBis_.reset();
    // The takeover runs on a timer with nobody at the computer: its notices, the held ones too,
    // stand.
    ReceivingScope_klasse empfang("port takeover");
    GehalteneMeldungen meldungen;
    BindeSperre sperre;
    const bool frei = sperre.Nehmen(Austausch());
    const bool stempel = PollingAktuell();
    SperreBeobachten(!frei && !stempel);
    if (!frei || stempel)
        return 0;
    const int mode = nachholenModus_;
    nachholenModus_ = 0;
    OptionenZugriff optionen;
    optionen->Einlesen();
    const Bindend bindend(sperre);
    return PortsBinden(mode);
}

int ReceiverManager_klasse::EmpfangAbgeben()
{
    if (bindungen_.IsEmpty())
        return 0;
    const String_class austausch = Austausch();
    // Bound in another exchange folder than the one of now (the options' folder could not be used
    // at the binding and can now, a share back, or the other way round): this program receives
    // here only once it has bound here, by the folder's binding lock and stamp, as at a start.
    if (!GleicherOrdner(gebundenIn_, austausch))
        return NeuBinden(austausch);
    if (!System_klasse::PollingStempelAbgegeben(austausch))
        return 0;
    ReceivingScope_klasse empfang("receiving given up");
    // The other program's stamp and the bound ports of the options record stay as they are: the
    // agent of this computer that took over keeps its own fields there.
    AlleEntladen();
    System_klasse::PollingStempelAufgeben(austausch);
    return Zuruecktreten(austausch);
}

int ReceiverManager_klasse::NeuBinden(const String_class& austausch)
{
    ReceivingScope_klasse empfang("exchange folder changed");
    const String_class verlassen = gebundenIn_;
    const int mode = bindeModus_;
    qInfo("Receivers: the exchange folder is %s now, the ports were bound in %s: this program binds anew",
          austausch.c_str(), verlassen.c_str());
    // Nothing of the binding before is kept: its ports, its stamp in the folder left, and one of
    // this process's own from before in this folder (bound here before the share went away),
    // which would stand for a receiver that is no more.
    AlleEntladen();
    // The folder left may be a share whose server stopped: it answered the tick's write test with
    // an error, and a read of the stamp there would hold up the window until the share gives up.
    // There this program's stamp is only no longer written: unrenewed, it gives way by itself.
    const OrdnerAntworten_klasse::Antwort* antwort = OrdnerAntworten_klasse::Gefunden(std::string(verlassen));
    if (antwort && !antwort->beschreibbar)
        System_klasse::PollingStempelVergessen(verlassen);
    else
        System_klasse::PollingStempelAufgeben(verlassen);
    System_klasse::PollingStempelAufgeben(austausch);
    PortsZuruecksetzen();
    GehalteneMeldungen meldungen;
    BindeSperre sperre;
    const bool frei = sperre.Nehmen(austausch);
    const bool stempel = PollingAktuell();
    SperreBeobachten(!frei && !stempel);
    if (frei && !stempel) {
        OptionenZugriff optionen;
        optionen->Einlesen();
        const Bindend bindend(sperre);
        PortsBinden(mode);
        return 0;
    }
    sperre.Freigeben();
    return Zuruecktreten(austausch);
}

int ReceiverManager_klasse::Zuruecktreten(const String_class& austausch)
{
    const Empfaenger empfaenger = EmpfaengerLesen(austausch);
    if (empfaenger.benannt == 1)
        qWarning("Receivers: %s of %s receives from %s now; this program's ports are unbound",
                 empfaenger.programm.c_str(),
                 empfaenger.computer.IsBlank() ? "?" : empfaenger.computer.c_str(), austausch.c_str());
    else
        qWarning("Receivers: another program receives from %s now; this program's ports are unbound",
                 austausch.c_str());
    OptionenZugriff optionen;
    const int agentUsed = optionen->Daten.AgentUsed();
    if (bindeModus_ == kAgentModus) {
        MessageKleinerDialog_class::Warning(agentUsed ? kAgentEmpfaengtNichtText : kAnderesProgrammText, "",
                                            0, "", 0, 0);
        return 1;
    }
    if (!agentUsed)
        MessageKleinerDialog_class::InformationTimed(kAktivText, "", 5, 1, 0, "");
    nachholenModus_ = bindeModus_;
    return 1;
}

bool ReceiverManager_klasse::BindungGilt() const
{
    return (!g_bindend || g_bindend->NochEigen()) && !System_klasse::PollingAndererAktiv(Austausch());
}

void ReceiverManager_klasse::BindungZuruecknehmen(int mode)
{
    const String_class austausch = Austausch();
    qWarning(
        "Receivers: another program binds in %s (this program's binding lock was broken while it "
        "bound, or that one's stamp is renewed): this program binds nothing",
        austausch.c_str());
    const bool gebrochen = g_bindend && !g_bindend->NochEigen();
    AlleEntladen();
    System_klasse::PollingStempelAufgeben(austausch);
    PortsZuruecksetzen();
    nachholenModus_ = mode;
    // Only a program whose own lock was broken waits: one that met another's stamp binds again
    // once that stamp is stale or gone (a late stamp of a program whose lock this one broke goes
    // at that program's next look), never while it is renewed.
    if (gebrochen)
        nichtBindenBis_ =
            std::chrono::steady_clock::now() + std::chrono::seconds(BindeSperre::kVerlassenNachSekunden);
}

int16_t ReceiverManager_klasse::BesetztePortsNachholen()
{
    // The port's device decides between the programs: its holder keeps it for itself until it
    // closes it, and of two that reach for it then only one opens it.
    ReceivingScope_klasse empfang("port takeover");
    // With nothing bound here, a program whose stamp is fresh receives: the ports are its own.
    if (bindungen_.IsEmpty() && PollingAktuell())
        return 0;
    GehalteneMeldungen meldungen;
    int16_t gebunden = 0;
    for (auto port = wartendePorts_.begin(); port != wartendePorts_.end();) {
        const std::string geraet = platform::SerialDevicePath(port->first);
        if (platform::SerialDeviceHeldElsewhere(geraet)) {
            ++port;
            continue;
        }
        const int16_t nummer = port->first;
        const int typ = port->second;
        port = wartendePorts_.erase(port);
        if (PortVerbinden(nummer, typ, 0)) {
            ++gebunden;
            qInfo("Receivers: COM%d (%s) is free again and bound here", nummer, geraet.c_str());
        } else if (platform::SerialDeviceHeldElsewhere(geraet)) {
            wartendePorts_[nummer] = typ;  // another program was quicker: it waits again
        }
    }
    return gebunden;
}

int16_t ReceiverManager_klasse::PortsBinden(int mode)
{
    ReceivingScope_klasse empfang("port binding");
    bindeModus_ = mode;
    PortsZuruecksetzen();
    FelderSpeichern([mode](OptionsRecord& daten) { daten.SetReceiverActivation(mode); });
    int versuche = 0;
    int erfolge = 0;
    int fehlend = 0;
    for (int16_t port = kErsterPort; port <= kLetzterPort; ++port) {
        OptionenZugriff aktuell;
        const int typ = aktuell->Daten.ConfiguredDevice(port);
        if (typ == kKeinGeraet)
            continue;
        // This computer or its share may have stood inside the binding (a call that came back
        // late): the lock and the stamp are looked at again before each port is bound.
        if (!BindungGilt()) {
            BindungZuruecknehmen(mode);
            return 0;
        }
        ++versuche;
        bindungGebrochen_ = false;
        const int verbunden = PortVerbinden(port, typ, 0);
        if (bindungGebrochen_) {
            BindungZuruecknehmen(mode);
            return 0;
        }
        if (verbunden)
            ++erfolge;
        else if (GeraetFehlt(port))
            ++fehlend;
        else if (port <= 4 && platform::SerialDeviceHeldElsewhere(platform::SerialDevicePath(port)))
            wartendePorts_[port] = typ;  // bound here once the program that holds it lets it go
    }
    // The stamp is written: a lock broken while it was written (a write that came back late)
    // leaves the receiving to the program that broke it.
    if (erfolge > 0 && g_bindend && !g_bindend->NochEigen()) {
        BindungZuruecknehmen(mode);
        return 0;
    }
    const int16_t ergebnis = static_cast<int16_t>(erfolge == versuche ? erfolge : -erfolge);
    // A missing device has had its own message, which names it; the general notice is for the
    // other failures.
    if (erfolge + fehlend != versuche)
        GehalteneMeldungen::Melden(
            [] { MessageDialog_class::InformationTimed(kNichtAlleText, "", 5, 1, 0, ""); });
    return ergebnis;
}

int ReceiverManager_klasse::PortVerbinden(int16_t port, int deviceType, int showReport)
{
    const bool hatteBindungen = !bindungen_.IsEmpty();
    wartendePorts_.erase(port);  // what is asked for now replaces a wait for the device
    if (ReceiverInstanz_klasse* alt = Bindung(port)) {
        alt->Entladen();
        bindungen_.Remove(port);
        delete alt;
    }
    FelderSpeichern([port](OptionsRecord& daten) { daten.SetBoundDevice(port, kKeinGeraet); });
    // With its last binding gone this program receives nothing: its stamp goes with it, or it
    // would take its own stamp for another program's that receives.
    const auto ohneBindungen = [&] {
        if (hatteBindungen && bindungen_.IsEmpty())
            System_klasse::PollingStempelLoeschen(Austausch());
    };
    if (deviceType == kKeinGeraet) {
        ohneBindungen();
        return 1;
    }
    if (GeraetFehlt(port)) {
        FehlendesGeraetMelden(port);
        ohneBindungen();
        return 0;
    }
    fehlendGemeldet_.erase(port);  // there again: a later pulling out is told again
    auto bindung = std::make_unique<ReceiverInstanz_klasse>(port, deviceType);
    if (!bindung->Laden(showReport)) {
        bindung->Entladen();
        ohneBindungen();
        return 0;
    }
    // The plug-in may have been loaded late (this computer or its share stood inside it): the
    // stamp is written only while this program's binding lock stands.
    // The binding is taken back then (BindungZuruecknehmen), which removes only this process's
    // own stamp: the one standing may be the program's that broke the lock.
    if (g_bindend && !BindungGilt()) {
        bindung->Entladen();
        bindungGebrochen_ = true;
        return 0;
    }
    // The stamp's create may stand as well and come back after another program broke the lock:
    // asked again right before it takes its place.
    const std::function<bool()> gilt =
        g_bindend ? std::function<bool()>([this] { return BindungGilt(); }) : std::function<bool()>();
    if (System_klasse::PollingStempelSchreiben(Austausch(), gilt) < 0) {
        bindung->Entladen();
        bindungGebrochen_ = true;
        return 0;
    }
    void* wert = bindung.release();
    bindungen_.Add(port, wert);
    gebundenIn_ = Austausch();
    FelderSpeichern([port, deviceType](OptionsRecord& daten) { daten.SetBoundDevice(port, deviceType); });
    return 1;
}

int ReceiverManager_klasse::GeraetFehlt(int16_t port)
{
    return port >= 1 && port <= 4 && !platform::Exists(platform::SerialDevicePath(port)) ? 1 : 0;
}

void ReceiverManager_klasse::AustauschOrdnerPruefen()
{
    std::string text;
    if (!bindungen_.IsEmpty()) {
        OptionenZugriff optionen;
        if (optionen->Daten.UseSpecialFolder() && !optionen->Daten.SpecialFolderCut()) {
            String_class sonder = optionen->Daten.SpecialFolder();
            sonder.AddBackslash();
            errno = 0;
            if (System_klasse::VerzeichnisBeschreibbar(sonder) != 1) {
                const int fehler = errno;
                // What the folder's file system refuses, where that is the cause, said plainly.
                const bool verweigert = !platform::FileSystemRefusal(std::string(sonder)).empty();
                text = "\n\n" + std::string(sonder) + "\n\n" +
                       (verweigert    ? Hinweistext(kLesenUndSchreibenText)
                        : fehler != 0 ? std::string(std::strerror(fehler))
                                      : Hinweistext(kUnbekannterFehlerText)) +
                       "\n\n-> " + std::string(System_klasse::ExchangeVerzeichnis());
            }
        }
    }
    if (text == austauschGemeldet_)
        return;
    if (!austauschGemeldet_.empty())
        MessageService_class::TakeBackWarningStanding(MessageService_class::Build::Normal,
                                                      kAustauschFehltText, austauschGemeldet_);
    austauschGemeldet_ = text;
    if (!text.empty())
        MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, kAustauschFehltText,
                                                  text);
}

void ReceiverManager_klasse::FehlendesGeraetMelden(int16_t port)
{
    const std::string geraet = platform::SerialDevicePath(port);
    auto gemeldet = fehlendGemeldet_.find(port);
    if (gemeldet != fehlendGemeldet_.end() && gemeldet->second == geraet)
        return;
    fehlendGemeldet_[port] = geraet;
    const std::string text = "\n\nCOM" + std::to_string(port) + ":  " + geraet;
    GehalteneMeldungen::Melden([text] { MessageDialog_class::Warning(kGeraetFehltText, text, 0, "", 0, 0); });
}

void ReceiverManager_klasse::SperreBeobachten(bool gehaltenOhneStempel)
{
    if (!gehaltenOhneStempel) {
        if (sperreHaengt_)
            qInfo("Receivers: the binding lock %s%s is free again", std::string(Austausch()).c_str(),
                  BindeSperre::kName);
        gesperrtSeit_.reset();
        sperreHaengt_ = false;
        return;
    }
    const auto jetzt = std::chrono::steady_clock::now();
    if (!gesperrtSeit_) {
        gesperrtSeit_ = jetzt;
        return;
    }
    if (sperreHaengt_ || jetzt - *gesperrtSeit_ < BindeSperre::kHaengtNach)
        return;
    sperreHaengt_ = true;
    qWarning(
        "Receivers: the binding lock %s%s has been held for %d s and no program writes its stamp: a program "
        "stopped while it bound the ports; this program binds once the lock is given back",
        std::string(Austausch()).c_str(), BindeSperre::kName,
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(jetzt - *gesperrtSeit_).count()));
}

int ReceiverManager_klasse::GeraeteTyp(int16_t port) const
{
    const ReceiverInstanz_klasse* bindung = Bindung(port);
    return bindung ? bindung->Geraetetyp : kKeinGeraet;
}

int ReceiverManager_klasse::EmpfaengerKonfiguriert() const
{
    OptionenZugriff optionen;
    for (int port = kErsterPort; port <= kLetzterPort; ++port)
        if (optionen->Daten.BoundDevice(port) != kKeinGeraet)
            return 1;
    return 0;
}

void ReceiverManager_klasse::PortsBelegt(int flags[8]) const
{
    OptionenZugriff optionen;
    for (int port = 1; port <= 7; ++port)
        flags[port] = optionen->Daten.BoundDevice(port) != kKeinGeraet ? 1 : 0;
}

String_class ReceiverManager_klasse::TitelZusatz() const
{
    String_class text;
    int gezaehlt = 0;
    for (int port = kErsterPort; port <= kLetzterPort; ++port) {
        const int typ = GebundenerTyp(port);
        if (typ == kKeinGeraet)
            continue;
        ++gezaehlt;
        text = String_class::DeviceDisplayName(typ);
    }
    if (gezaehlt >= 2) {
        String_class mehrere;
        mehrere.LoadText(kMehrereText);
        text = text + " " + mehrere;
    }
    if (AgentAktiv())
        text = text + " " + EmpfaengerText();
    if (sperreHaengt_) {
        const std::string sperre = std::string(Austausch()) + BindeSperre::kName;
        const platform::EntryAtName an = platform::LookAtEntry(sperre, 4096);
        text = text + " " + Hinweistext(kSperreHaengtText) +
               (an.stands ? " (" + Hinweistext(kMitKontoText, {NameImHinweis(sperre), an.owner}) + ")"
                          : std::string());
    }
    return text;
}

String_class ReceiverManager_klasse::PortListeText() const
{
    String_class text;
    for (int port = kErsterPort; port <= kLetzterPort; ++port) {
        const int typ = GebundenerTyp(port);
        if (typ == kKeinGeraet)
            continue;
        const String_class schnittstelle = port <= 4 ? "COM" + std::to_string(port) : std::string("FILE");
        text = text + "  " + String_class::DeviceDisplayName(typ) + "  (" + schnittstelle + ")\r\n";
    }
    return text;
}

String_class ReceiverManager_klasse::EmpfaengerText() const
{
    // The stamp names the program that receives and its computer; the agent of this computer (by
    // the identity its stamp names, not by the computer's name, which another computer may share)
    // keeps its short note, and a stamp that names nobody (an earlier version's) is taken for it.
    // Any account of the group may write the stamp: the file and the account that owns it are
    // told beside what it names, so that the clinic's administrator can act.
    const std::string stempel = System_klasse::PollingStempelPfad(Austausch());
    const platform::EntryAtName an = platform::LookAtEntry(stempel, 4096);
    const String_class datei =
        an.stands && !an.ownAccount
            ? String_class(" (" + Hinweistext(kMitKontoText, {NameImHinweis(stempel), an.owner}) + ")")
            : String_class();
    const Empfaenger empfaenger = EmpfaengerLesen(Austausch());
    String_class text;
    const auto gross = [](String_class wert) { return std::string(wert.ToUpper(1)); };
    if (empfaenger.benannt != 1 || (gross(empfaenger.programm) == "LUMDRAKE" && empfaenger.hier)) {
        text.LoadText(kAgentAktivText);
        return text + datei;
    }
    text.LoadText(kEmpfaengerAktivText);
    text.Replace("%1", empfaenger.programm, 1, 1);
    text.Replace("%2", empfaenger.computer.IsBlank() ? String_class("?") : empfaenger.computer, 1, 1);
    return text + datei;
}

int ReceiverManager_klasse::AgentAktiv() const
{
    return bindungen_.IsEmpty() && PollingAktuell() ? 1 : 0;
}

int ReceiverManager_klasse::AnderswoEmpfangen() const
{
    // A stamp that names no process of this computer, or that could not be read, is another's; one
    // of an earlier version, which names nobody, is taken for this computer's agent, as the title
    // takes it.
    if (!AgentAktiv())
        return 0;
    const Empfaenger empfaenger = EmpfaengerLesen(Austausch());
    return empfaenger.hier || empfaenger.benannt == 0 ? 0 : 1;
}

int ReceiverManager_klasse::AnderenOrtsGebunden() const
{
    return !bindungen_.IsEmpty() && !GleicherOrdner(gebundenIn_, Austausch()) ? 1 : 0;
}

void ReceiverManager_klasse::AlleEntladen()
{
    wartendePorts_.clear();
    gebundenIn_ = String_class();
    while (!bindungen_.IsEmpty()) {
        Table_class::Pos pos = bindungen_.GetStartPosition();
        int32_t port = 0;
        void* wert = nullptr;
        bindungen_.GetNextAssoc(pos, port, wert);
        bindungen_.Remove(port);
        auto* bindung = static_cast<ReceiverInstanz_klasse*>(wert);
        if (bindung)
            bindung->Entladen();
        delete bindung;
    }
}

void ReceiverManager_klasse::PortsZuruecksetzen()
{
    FelderSpeichern([](OptionsRecord& daten) {
        for (int port = kErsterPort; port <= kLetzterPort; ++port)
            daten.SetBoundDevice(port, kKeinGeraet);
        daten.SetReceiverActivation(0);
    });
}

void ReceiverManager_klasse::Freigeben()
{
    wartendePorts_.clear();
    if (bindungen_.IsEmpty())
        return;
    AlleEntladen();
    System_klasse::PollingStempelLoeschen(Austausch());
    PortsZuruecksetzen();
}
