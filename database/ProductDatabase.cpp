#include "database/ProductDatabase.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/System.h"
#include "database/ClaimRoad.h"
#include "database/Document.h"
#include "database/KeptClaims.h"
#include "database/PracticeLink.h"
#include "database/RunModes.h"
#include "database/TestListLink.h"
#include "formats/PairCommit.h"
#include "formats/PairGate.h"
#include "formats/PairJournal.h"
#include "formats/WriteSteps.h"
#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "platform/HolderIdentity.h"
#include "platform/ShareClaim.h"
#include "platform/WorkFolders.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"

namespace fs = std::filesystem;

namespace {

fs::path Pfad(const std::string& text)
{
    return std::filesystem::path(text);
}

constexpr const char* kQuelle = "VelmoBnk";
constexpr int kVerzeichnisNeu = 55111;  // text ids
constexpr int kVerzeichnisNurGelesen = 55112;
constexpr int kFremdeRecords = 55113;
constexpr int kFremdeRecordsNurGelesen = 55114;
constexpr int kLesbareEintraege = 55115;
constexpr int kFrageErsetzen = 55117;
constexpr int kMeldungFremdOffen = 55118;
constexpr int kWenigerEintraegeText = 55291;
constexpr int kJa = 6;

// Why a pair is not opened when its files could not be read whole now: nothing is changed then.
constexpr int kUnlesbarGrundText = 55491;
// A new database that cannot be made, and why.
constexpr int kNeuNichtText = 55492;
constexpr int kNeuOhneAnspruchText = 55493;
constexpr int kNeuJournalBleibtText = 55494;
// Another program changes the pair right now: unnamed, or the computer of its program named.
constexpr int kWirdGeaendertText = 55495;
constexpr int kWirdVomRechnerGeaendertText = 55496;
// An open that failed for a cause seen; the directory that stays as it is; a folder at the name.
constexpr int kNichtGeoeffnetText = 55497;
constexpr int kKeineKopieText = 55498;
constexpr int kOrdnerAmNamenText = 55499;

std::string UnlesbarGrund()
{
    return Hinweistext(kUnlesbarGrundText);
}

// Whether something stands at the name: 1 yes, 0 no (the name is missing), -1 not known now (the
// look failed otherwise: a share away, an I/O error).
int Steht(const std::string& pfad)
{
    struct stat info {};
    if (platform::BelowWorkFolder(pfad).Stat(info, false))
        return 1;
    return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
}

// True while the file open as `datei` is the one its name leads to now (the same device and inode
// as a fresh look at the name): a share mounted again, or a file put at the name meanwhile, gives
// the name another. A file that is not open writes nothing and counts as the one.
bool AmPfad(File_klasse& datei)
{
    if (!datei.Datei())
        return true;
    struct stat offen {};
    struct stat amPfad {};
    return ::fstat(datei.Datei()->Descriptor(), &offen) == 0 &&
           platform::BelowWorkFolder(platform::PathOnDisk(datei.DateiName())).Stat(amPfad, false) &&
           offen.st_dev == amPfad.st_dev && offen.st_ino == amPfad.st_ino;
}

bool Vorhanden(const String_class& pfad)
{
    return !pfad.empty() && platform::Exists(pfad);
}

// Folder and title of a path (everything before its extension).
String_class Basis(const String_class& pfad)
{
    return pfad.FolderOfPath() + pfad.FileTitleOfPath();
}

// The causes of the notices of an open (core/NoticeCause.h): the pair cannot be opened now; what
// the open found of its directory.
std::string OeffnenUrsache(const String_class& pfad)
{
    return "database not opened: " + std::string(Basis(pfad));
}

std::string VerzeichnisUrsache(const String_class& basis)
{
    return "database directory: " + std::string(basis);
}

bool TitelIstNoname(const String_class& pfad)
{
    String_class titel = pfad.FileTitleOfPath();
    titel.ToUpper(0);
    return titel.rfind("NONAME", 0) == 0;
}

void NonameWarnen()
{
    String_class text;
    text.LoadText(32857);
    MessageDialog_class::Warning(0, "NONAME...  " + text, 0, "", 0, 0);
}

// Anything under the name, in any letter case (a link too, even one that leads nowhere).
bool BelegtAufDisk(const String_class& pfad)
{
    return !pfad.empty() && platform::EntryExists(platform::PathOnDisk(pfad));
}

// The exam file a name chosen for a database stands for, its extension in lower case: the name
// of its directory stands for the pair, any other name without the exam file's extension gets
// it added.
String_class ExamDateiName(const String_class& pfad)
{
    String_class endung = pfad.ExtensionOfPath();
    endung.ToUpper(0);
    if (endung == "PHF" || endung == "PHD")
        return Basis(pfad) + ".phf";
    return pfad + ".phf";
}

// True when another program (of this user or another user of a shared folder) has the file
// open, or a live process claims it. Every open of our programs registers itself on the file,
// so a test open that denies all others fails on any of them.
bool AnderesProgrammHaeltFest(const String_class& pfad, bool anspruchPruefen = true)
{
    const std::string datei = platform::PathOnDisk(pfad);
    if (platform::FileClaimed(datei) == 1)
        return true;
    // A program on any computer that writes the database holds its writer claim (unless this
    // program holds it already).
    platform::ShareClaim::Holder schreiber;
    if (anspruchPruefen && pfad.ExtensionOfPath() == "phd" &&
        platform::ShareClaim::LiveHolder(VelmorinDatenbank_klasse::SchreiberAnspruch(pfad), schreiber))
        return true;
    errno = 0;
    if (auto test = platform::SharedFile::Open(datei, "rb", platform::kDenyReadWrite)) {
        test->Close();
        return false;
    }
    // Refused although the user may read it: another open denies it.
    return errno == EACCES && platform::MayRead(datei);
}

// The file a name stands for, by its device and inode (links followed, the name looked up as
// the platform does); false when nothing is there.
bool Kennung(const String_class& pfad, dev_t& geraet, ino_t& knoten)
{
    return !pfad.empty() && platform::FileIdentity(platform::PathOnDisk(pfad), geraet, knoten);
}

// True when both names reach one and the same file, whatever their spelling: another letter
// case, "./", a linked folder.
bool DieselbeDatei(const String_class& a, const String_class& b)
{
    dev_t geraetA = 0, geraetB = 0;
    ino_t knotenA = 0, knotenB = 0;
    return Kennung(a, geraetA, knotenA) && Kennung(b, geraetB, knotenB) && geraetA == geraetB &&
           knotenA == knotenB;
}

// True when a folder (or a link to one) stands at the name.
bool OrdnerAmNamen(const String_class& pfad)
{
    return !pfad.empty() && platform::IsFolder(platform::PathOnDisk(pfad));
}

// True when another open database of this program has the file `phf`.
bool AnderswoOffen(const String_class& phf, const Datenbank_klasse* selbst)
{
    for (const Datenbank_klasse* andere : Datenbank_klasse::OffeneDatenbanken())
        if (andere != selbst && andere->Geoeffnet && DieselbeDatei(andere->Datenbankpfad, phf))
            return true;
    return false;
}

// The names a Save As of this program is writing now: a second one to the same name waits its
// turn by being refused, never interleaving its copies and commit with the first's.
std::vector<std::string>& ZieleInArbeit()
{
    static std::vector<std::string> ziele;
    return ziele;
}

// The file a Save As writes, by identity: its folder's device and inode and its name in upper
// case, so that every spelling of one target ("./", a linked folder) gives one key.
std::string ZielSchluessel(const String_class& pfad)
{
    dev_t geraet = 0;
    ino_t knoten = 0;
    std::string ordner = pfad.FolderOfPath();
    if (ordner.empty())
        ordner = platform::CurrentFolder();
    String_class name = pfad.FileNameOfPath();
    name.ToUpperAscii();
    const std::string ohneSchraegstrich =
        ordner.size() > 1 && ordner.back() == '/' ? ordner.substr(0, ordner.size() - 1) : ordner;
    if (!platform::FileIdentity(platform::PathOnDisk(ohneSchraegstrich), geraet, knoten))
        return ordner + std::string(name);
    return std::to_string(geraet) + ":" + std::to_string(knoten) + "/" + std::string(name);
}

class ZielSperre {
public:
    explicit ZielSperre(const String_class& pfad) : schluessel_(ZielSchluessel(pfad))
    {
        auto& ziele = ZieleInArbeit();
        frei_ = std::find(ziele.begin(), ziele.end(), schluessel_) == ziele.end();
        if (frei_)
            ziele.push_back(schluessel_);
    }
    ~ZielSperre()
    {
        auto& ziele = ZieleInArbeit();
        if (frei_)
            ziele.erase(std::find(ziele.begin(), ziele.end(), schluessel_));
    }
    ZielSperre(const ZielSperre&) = delete;
    ZielSperre& operator=(const ZielSperre&) = delete;
    bool Frei() const { return frei_; }

private:
    std::string schluessel_;
    bool frei_ = false;
};

// The writer claim of the pair a Save As writes under a name of the user's, held from the moment
// the name is settled until the pair is open under it or the Save As gave up; its holder is the
// journal's writer of that pair meanwhile (formats/PairJournal.h).
class ZielAnspruch {
public:
    ZielAnspruch() = default;
    ~ZielAnspruch() { Freigeben(); }
    ZielAnspruch(const ZielAnspruch&) = delete;
    ZielAnspruch& operator=(const ZielAnspruch&) = delete;

    platform::ShareClaim::Result Nehmen(const std::string& anspruch, const paarjournal::Paar& ziel,
                                        platform::ShareClaim::Holder& halter)
    {
        Freigeben();
        ziel_ = ziel;
        // On the claims' one road: a claim taken over names the journals it takes over before the
        // Save As plays anything back.
        AnspruchsWeg_klasse::Genommen genommen = AnspruchsWeg_klasse::Nehmen(anspruch, ziel);
        halter = genommen.halter;
        verwehrt_ = genommen.verwehrt;
        claim_ = std::move(genommen.anspruch);
        return genommen.ergebnis;
    }
    void Anmelden(const paarjournal::Paar& paar)
    {
        if (!claim_)
            return;
        paarjournal::SchreiberSetzen(paar, VelmorinDatenbank_klasse::JournalSchreiber(claim_));
        paar_ = paar;
    }
    // The claim for the database that opens the pair (it makes itself the pair's writer).
    std::shared_ptr<platform::ShareClaim> Uebergeben()
    {
        paar_ = {};
        return std::move(claim_);
    }
    void Freigeben()
    {
        const bool geklaert =
            claim_ && !paar_.phd.empty() && paarjournal::GeklaertUnter(paar_) == claim_->Token();
        if (!paar_.phd.empty())
            paarjournal::SchreiberSetzen(paar_, {});
        paar_ = {};
        // A claim taken over whose holder's journal stands unsettled (the Save As gave up before or
        // in its playback) is not given back: it is kept, naming that journal's claims, and the
        // journal tried again until it is settled (database/KeptClaims.h), so that nobody meets
        // that journal as one of a claim it did not take over.
        if (claim_ && claim_->Held() && !geklaert && !AnspruchsWeg_klasse::Offen(*claim_).empty()) {
            const paarjournal::Stand stand = paarjournal::Pruefen(ziel_);
            if (stand == paarjournal::Stand::Verwaist || stand == paarjournal::Stand::Unlesbar)
                GehalteneAnsprueche_klasse::Behalten(claim_, ziel_);
        }
        claim_.reset();
    }
    bool Gehalten() const { return claim_ != nullptr; }
    // The last Nehmen found that this account may not write the pair.
    bool Verwehrt() const { return verwehrt_; }

private:
    std::shared_ptr<platform::ShareClaim> claim_;
    bool verwehrt_ = false;
    paarjournal::Paar paar_;
    paarjournal::Paar ziel_;  // the pair the claim is taken for
};

// Copies `von` to a fresh file beside `nach`, claimed in `claim`; the temporary name, "" on
// failure.
std::string Kopie(const String_class& von, const String_class& nach, platform::FileClaim& claim)
{
    const std::string temp = platform::CreateTempFileBeside(nach, claim);
    if (temp.empty())
        return temp;
    // not the pair's: a temporary of this process's own, put in place only through the gate.
    if (!platform::CopyFileInto(Pfad(von).string(), claim.Descriptor())) {
        platform::RemoveTempFile(temp);  // not the pair's: the temporary made here
        claim.Release();
        return std::string();
    }
    return temp;
}

}  // namespace

VelmorinDatenbank_klasse::VelmorinDatenbank_klasse()
{
    if (Optionen_klasse* optionen = Laufmodi::Programm().Optionen)
        Sortierung = optionen->Daten.DatabaseListMode();
    Codepage = 850;
    PhfDatei.Codepage() = 850;
    PhdDatei.Codepage() = 850;
    PhfDatei.Teilen() = 1;
    PhdDatei.Teilen() = 1;
    PhfDatei.NurLesenSetzen(Schreibgeschuetzt);
    PhdDatei.NurLesenSetzen(Schreibgeschuetzt);
    PhdDatei.DatenbankSetzen(&PhfDatei);
    PhfDatei.DatenbankSetzen(&PhdDatei);
}

VelmorinDatenbank_klasse::~VelmorinDatenbank_klasse()
{
    AnzeigeGesperrt = 1;
    VelmorinDatenbank_klasse::AuswahlFreigeben();
    PhdDatei.Schliessen();
    PhfDatei.Schliessen();
    SchreiberAufgeben();
    NotOrdnerEntfernen();
}

void VelmorinDatenbank_klasse::LeiseSchliessen()
{
    PhdDatei.FehlerAnzeigen() = 0;
    PhfDatei.FehlerAnzeigen() = 0;
    PhdDatei.Schliessen();
    PhfDatei.Schliessen();
    PhdDatei.FehlerAnzeigen() = 1;
    PhfDatei.FehlerAnzeigen() = 1;
}

// --- Lifecycle ---------------------------------------------------------------------------------

int VelmorinDatenbank_klasse::Initialisieren()
{
    if (Datenbank_klasse::Initialisieren() == 0) {
        FehlerMelden(-2, "Initialisieren", kQuelle, 262);
        return 0;
    }
    StandLesen();
    const int code = testlisteFenster_->RueckrufeSetzen(
        HandlerLink_class(this, &VelmorinDatenbank_klasse::ZeilenHookRueckruf),
        HandlerLink_class(this, &VelmorinDatenbank_klasse::PufferLadenRueckruf),
        HandlerLink_class(this, &VelmorinDatenbank_klasse::SelektierenRueckruf),
        HandlerLink_class(this, &VelmorinDatenbank_klasse::AuswahlLadenRueckruf));
    if (code != 0) {
        FehlerMelden(code, "Initialisieren", kQuelle, 285);
        return 0;
    }
    return 1;
}

int VelmorinDatenbank_klasse::ZaehlerAktualisieren()
{
    StandLesen();
    if (!testlisteFenster_)
        return 0;
    return testlisteFenster_->Aktualisieren() == 0 ? 1 : 0;
}

int VelmorinDatenbank_klasse::DateiNamePruefen(String_class& pfad)
{
    String_class endung = pfad.ExtensionOfPath();
    endung.ToUpper(0);
    if (endung == "PHF")
        return 1;
    if (endung == "PHD") {
        pfad = Basis(pfad) + ".phf";
        return 1;
    }
    return 0;
}

int VelmorinDatenbank_klasse::Neu()
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    const Laufmodi& modi = Laufmodi::Programm();
    if (modi.NurLesen && modi.LinkName.empty() && !modi.Rohdaten) {
        MessageDialog_class::Warning(4246, "", 0, "", 0, 0);
        return 0;
    }
    const String_class ordner = System_klasse::DokumenteVerzeichnis();
    String_class name;
    for (int n = 1;; ++n) {
        name = "NONAME" + String_class(n);
        if (!BelegtAufDisk(ordner + name + ".phf") && !BelegtAufDisk(ordner + name + ".phd") &&
            !BelegtAufDisk(SchreiberAnspruch(ordner + name + ".phd")))
            break;
    }
    Basispfad = ordner + name;
    Datenbankpfad = Basispfad + ".phf";
    SetPathName(Datenbankpfad, 0);

    // The new pair taken away again, quietly: it was never handed to the user.
    auto verwerfen = [this] {
        PhdDatei.Schliessen();
        PhfDatei.Schliessen();
        PhdDatei.FehlerAnzeigen() = 0;
        PhfDatei.FehlerAnzeigen() = 0;
        PhdDatei.Loeschen(0);
        PhfDatei.Loeschen(0);
        PhdDatei.FehlerAnzeigen() = 1;
        PhfDatei.FehlerAnzeigen() = 1;
        SchreiberAufgeben();
        return 0;
    };
    // Written only as the holder of its writer claim, as every database. Refused plainly; the
    // import's backup tells its own failure.
    const auto ablehnen = [&](const std::string& grund) {
        SchreiberAufgeben();
        if (!modi.BackupImport)
            MessageDialog_class::Warning(
                0, Hinweistext(kNeuNichtText, {NameImHinweis(std::string(Datenbankpfad)), grund}), 0, "", 0,
                0);
        return 0;
    };
    if (!SchreiberNehmen(Basispfad + ".phd"))
        return ablehnen(Hinweistext(kNeuOhneAnspruchText));
    // A journal that a database deleted under this name left belongs to no pair: it is set aside
    // (and told), never played back into the new one.
    const paarjournal::Paar paar{std::string(Datenbankpfad), std::string(Basispfad + ".phd")};
    const bool ohneJournal = paarjournal::NeuesPaar(paar);
    BeiseiteGelegtMelden(paar);
    if (!ohneJournal)
        return ablehnen(Hinweistext(kNeuJournalBleibtText, {NameMitKonto(paarjournal::Betroffen(paar))}));
    if (PhfDatei.Neu(Datenbankpfad, 0) != 0 || PhdDatei.Neu(Basispfad + ".phd", 0, 0, 0) != 0 ||
        PhdDatei.DirectorySortieren(0, 0) != 0)
        return verwerfen();
    PhdDatei.Schliessen();
    PhfDatei.Schliessen();
    if (modi.NurLesen && modi.Rohdaten) {
        Schreibgeschuetzt = 1;
        SchreiberAufgeben();
        PhfDatei.NurLesenSetzen(1);
        PhdDatei.NurLesenSetzen(1);
    }
    PhdDatei.Oeffnen("");
    PhfDatei.Oeffnen("");
    if (modi.LinkName.empty() && !modi.Rohdaten && !modi.BackupImport)
        MessageDialog_class::Information(625, "", 0, "", 0, 0);
    // Its window closed while the notice stood: the new database is not kept.
    if (Rahmen && WindowCall_class::Wartet(Rahmen))
        return verwerfen();
    Datenbank_klasse::Neu();
    Sortierung = PhdDatei.Header().SortModus;
    PaarMerken();
    return 1;
}

int VelmorinDatenbank_klasse::Oeffnen(String_class pfad)
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    bool erfolg = false;
    bool linkDatenbank = false;
    int meldung = 0;
    String_class zusatz;
    // Why the pair is not opened, when the plain notice does not say it.
    String_class grund;
    // What a failed open tells (a file that cannot be read, a journal, the notice below) is told
    // once while the trouble lasts, however often the open is tried again, and goes once it opens.
    const std::string ursache = OeffnenUrsache(pfad);
    NoticeCause_class::Scope oeffnenScope(ursache);
    // A claim this program keeps for the pair whose try of the journal (the one under way, or one
    // started now) hangs on the share for more than a moment: nothing of the pair is read now (it
    // would wait for that share as well); the open says so, as a read that fails does, and is
    // tried again.
    const GehalteneAnsprueche_klasse::Aufnahme aufnahme(SchreiberAnspruch(Basis(pfad) + ".phd"));
    // (What a replacement kept aside is looked for only where that share answers.)
    if (!aufnahme.Haengt())
        KeptFilesPutBack(pfad);
    if (aufnahme.Haengt()) {
        grund = UnlesbarGrund();
        qWarning("%s is not opened: the share of the journal its kept writer claim tries does not answer",
                 std::string(pfad).c_str());
    } else if (Vorhanden(pfad)) {
        Basispfad = Basis(pfad);
        // The database's folder may be shared: nothing below it is reached through a link.
        platform::AddWorkFolder(std::string(Basispfad.FolderOfPath()));
        const String_class phd = Basispfad + ".phd";
        const String_class phf = Basispfad + ".phf";
        PhdDatei.Schliessen();
        PhfDatei.Schliessen();
        NotOrdnerEntfernen();
        // The linked patient's database: fewer entries than exam records is its normal state
        // after deletions too, so its directory is rebuilt only when it cannot be trusted.
        PraxisLink_klasse* link = PraxisLink_klasse::Aktiv();
        linkDatenbank = link && link->IstLinkDatenbank(this);
        Schreibgeschuetzt = Laufmodi::Programm().NurLesen ? 1 : 0;
        anspruchVerloren_ = false;
        paarUnganz_ = false;
        PaarVergessen();
        // Of all the programs on all computers only the holder of the writer claim writes the
        // database; it is taken before anything is written (the settling below included).
        if (Schreibgeschuetzt) {
            SchreiberAufgeben();
            schreiberFehlt_ = false;
            kontoVerwehrt_ = false;
            fremderSchreiber_.clear();
        } else if (!SchreiberNehmen(phd)) {
            Schreibgeschuetzt = 1;
        }

        // A replacement of both files that a stop interrupted is finished first; a database that
        // must not be written reads the files that hold it as last committed instead.
        std::string phfLesen = phf;
        std::string phdLesen = phd;
        if (Schreibgeschuetzt || paarcommit::Abschliessen(phf, phd) < 0) {
            if (paarcommit::AktuelleNamen(phf, phd, phfLesen, phdLesen))
                Schreibgeschuetzt = 1;
        }
        // A change in place that a stop or a failure left is played back by the claim's holder
        // before the pair is read (formats/PairJournal.h). A reader that must not write waits
        // while another program changes the pair, and never reads it half changed.
        const paarjournal::Paar paar{phf, phd};
        const bool ganz = Schreibgeschuetzt ? JournalAbwarten(paar, grund) : JournalAbschliessen(paar, grund);
        // Settled under this claim: it names no journal left to settle any more.
        if (ganz && !Schreibgeschuetzt && schreiber_ &&
            paarjournal::GeklaertUnter(paar) == schreiber_->Token())
            schreiber_->NameUnsettled({});
        if (!ganz)
            qWarning("%s is not opened: a change of it stands unfinished (its journal)",
                     std::string(phd).c_str());
        PhdDatei.NameSetzen(phdLesen);
        PhfDatei.NameSetzen(phfLesen);
        PhfDatei.NurLesenSetzen(Schreibgeschuetzt);
        PhdDatei.NurLesenSetzen(Schreibgeschuetzt);
        if (ganz && PhfDatei.Oeffnen(phfLesen) == 0) {
            const int geoeffnet = PhdDatei.Oeffnen(phdLesen);
            bool beschaedigt = false;
            bool gesperrt = false;
            if (geoeffnet == phd::kOeffnenZugriff) {
                // The file is there but cannot be opened: it is not ours to delete.
                gesperrt = true;
            } else if (geoeffnet == phd::kOeffnenUnlesbar) {
                // A read that failed shows no damage: nothing is changed, the open is tried again.
                gesperrt = true;
                grund = UnlesbarGrund();
            } else if (geoeffnet != 0) {
                beschaedigt = true;
            } else {
                // Only entries read whole and found wrong count; entries that cannot be read now
                // (-1) hold the open off as a read error does.
                const int pruefung = PhdDatei.AnzahlPruefen();
                beschaedigt = pruefung == -2;
                if (pruefung == -1) {
                    PhdDatei.Schliessen();
                    gesperrt = true;
                    grund = UnlesbarGrund();
                }
            }
            erfolg = !gesperrt;
            if (erfolg && beschaedigt) {
                PhdDatei.Schliessen();
                // Repaired only by the holder of the claim, confirmed now: an opener whose claim
                // was taken during its open reads the pair as any reader does.
                if (!Schreibgeschuetzt && !paartor::Offen(paar)) {
                    SchreiberAufgeben();
                    Schreibgeschuetzt = 1;
                    schreiberFehlt_ = true;
                    PhfDatei.Schliessen();
                    PhfDatei.NurLesenSetzen(1);
                    PhdDatei.NurLesenSetzen(1);
                    PhfDatei.Oeffnen(phfLesen);
                }
                // A directory that looks damaged while another program holds the claim is that
                // program's change under way (or its to mend): read as it is, never rebuilt here.
                platform::ShareClaim::Holder halter;
                if (Schreibgeschuetzt &&
                    platform::ShareClaim::LiveHolder(SchreiberAnspruch(String_class(phd)), halter)) {
                    fremderSchreiber_ = halter.computer.empty() ? std::string("?") : halter.computer;
                    erfolg = geoeffnet == 0 && PhdDatei.Oeffnen(phdLesen) == 0;
                    if (!erfolg && paarjournal::Abwarten(paar, kJournalWartenMs))
                        erfolg = PhdDatei.Oeffnen(phdLesen) == 0;
                    if (!erfolg)
                        grund = WirdGeaendertText(halter.computer);
                } else {
                    erfolg = VerzeichnisNeuAufbauen(phdLesen, meldung, zusatz, grund);
                }
            } else if (erfolg) {
                meldung = StichprobePruefen();
            }
            if (erfolg)
                Datenbankpfad = phf;
        }
    }
    if (!erfolg) {
        SchreiberAufgeben();
        const String_class wo = Basispfad.empty() ? pfad : Basispfad;
        if (grund.empty())
            MessageDialog_class::Warning(0,
                                         "The database \n\n" + wo +
                                             "\n\ncould not be opened. Check for missing files, readonly "
                                             "flags or shared file conflicts.",
                                         0, "", 0, 0);
        else
            MessageDialog_class::Warning(
                0, Hinweistext(kNichtGeoeffnetText, {NameImHinweis(std::string(wo)), std::string(grund)}), 0,
                "", 0, 0);
        return 0;
    }
    oeffnenScope.End();
    NoticeCause_class::Gone(ursache);
    // Writing it again, this program's claim is its own: that it was lost is over.
    if (!IstSchreibgeschuetzt()) {
        NoticeCause_class::Gone(AnspruchVerlorenUrsache(Basispfad));
        NoticeCause_class::Gone(GewichenUrsache(Basispfad));
    }
    // What the open found (a directory rebuilt, damaged entries, opened write-protected) only
    // informs: it stands, so that an open on the way of the exams holds up nothing. What an
    // earlier open of the pair found and this one did not is over.
    if (meldung)
        NoticeCause_class::Tell(VerzeichnisUrsache(Basispfad), meldung, Basispfad + zusatz);
    else
        NoticeCause_class::Gone(VerzeichnisUrsache(Basispfad));
    Datenbank_klasse::Oeffnen(Datenbankpfad);
    Sortierung = PhdDatei.Header().SortModus;
    if (linkDatenbank && PraxisLink_klasse::Aktiv())
        PraxisLink_klasse::Aktiv()->LinkmodusPatientSetzen(this);
    // The pair as the holder reads it now is the one it watches for late writes of others.
    if (!Schreibgeschuetzt)
        PaarMerken();
    return 1;
}

bool VelmorinDatenbank_klasse::VerzeichnisNeuAufbauen(const String_class& phd, int& meldung,
                                                      String_class& zusatz, String_class& grund)
{
    // The directory is rebuilt only from what could be read whole now: the old one (unless its
    // name is missing for sure) and the exam file. A read that fails proves no damage: nothing is
    // changed then, and the open says so and is tried again.
    const std::string altPfad = platform::PathOnDisk(phd);
    const int steht = Steht(altPfad);
    std::string alt;
    if (steht < 0 || (steht > 0 && !platform::ReadWholeFile(altPfad, alt)) ||
        !platform::ReadsWhole(platform::PathOnDisk(PhfDatei.DateiName()))) {
        grund = UnlesbarGrund();
        return false;
    }
    // What the old directory held, and how many of its entries still show their exam.
    int gehalten = 0;
    int lesbar = 0;
    if (alt.size() >= 2 * std::size_t{phd::kSatzGroesse}) {
        const int records = PhfDatei.RecordAnzahl();
        std::vector<bool> gesehen(static_cast<std::size_t>(std::max(records, 0)), false);
        for (std::size_t p = phd::kSatzGroesse; p + phd::kSatzGroesse <= alt.size(); p += phd::kSatzGroesse) {
            ++gehalten;
            PhdRecord_klasse eintrag;
            PHD_File_klasse::EintragDekodieren(reinterpret_cast<const uint8_t*>(alt.data() + p),
                                               PhdDatei.Codepage(), eintrag);
            if (eintrag.Nummer < records && !gesehen[static_cast<std::size_t>(eintrag.Nummer)] &&
                PhfDatei.PasstZuEintrag(eintrag)) {
                gesehen[static_cast<std::size_t>(eintrag.Nummer)] = true;
                ++lesbar;
            }
        }
    }
    auto zaehlung = [&]() {
        String_class text;
        text.LoadText(kLesbareEintraege);
        text.Replace("%1", String_class(lesbar), 1, 1);
        text.Replace("%2", String_class(gehalten), 1, 1);
        return "\n\n" + text;
    };

    // The only directory of the pair goes only once a whole copy of it stands beside it; where
    // none can be made it stays as it is, and the directory is rebuilt for reading only.
    const String_class bak = !Schreibgeschuetzt && !PhfDatei.NurLesen() && steht > 0
                                 ? VerzeichnisBeiseite(alt.size())
                                 : String_class();
    const bool schreibbar = !Schreibgeschuetzt && !PhfDatei.NurLesen() && (steht == 0 || !bak.empty());
    if (schreibbar) {
        // Rewritten in place under the pair's journal, never removed: every call passes the pair's
        // gate, so that a program whose claim was taken meanwhile changes nothing of it.
        PhdDatei.FehlerAnzeigen() = 0;
        const bool neu = PhdDatei.NeuAufbauen(Sortierung, 1) == 0;
        PhdDatei.FehlerAnzeigen() = 1;
        if (neu && PhdDatei.Oeffnen(phd) == 0) {
            if (gehalten > 0) {
                meldung = kVerzeichnisNeu;
                zusatz = zaehlung() + (bak.empty() ? String_class() : "\n\n" + bak);
            }
            return true;
        }
        // Not writable after all (a folder that takes no new file): rebuilt for reading only.
        // Without the claim any more (taken during this open): read as any reader reads it.
        if (!paartor::Offen({std::string(PhfDatei.DateiName()), std::string(phd)})) {
            SchreiberAufgeben();
            schreiberFehlt_ = true;
            platform::ShareClaim::Holder halter;
            if (platform::ShareClaim::LiveHolder(SchreiberAnspruch(phd), halter)) {
                Schreibgeschuetzt = 1;
                PhfDatei.Schliessen();
                PhfDatei.NurLesenSetzen(1);
                PhfDatei.Oeffnen(String_class());
                PhdDatei.Schliessen();
                PhdDatei.NurLesenSetzen(1);
                if (PhdDatei.Oeffnen(phd) == 0)
                    return true;
                grund = WirdGeaendertText(std::string());
                return false;
            }
        }
    }

    // Nothing is written to the database: the directory is rebuilt in a scratch folder and the
    // database is open write-protected.
    const std::string ordner = platform::CreatePrivateScratchFolder();
    if (ordner.empty())
        return false;
    notOrdner_ = ordner;
    Schreibgeschuetzt = 1;
    PhfDatei.Schliessen();
    PhfDatei.NurLesenSetzen(1);
    PhfDatei.Oeffnen(String_class());
    PhdDatei.NurLesenSetzen(1);
    PhdDatei.NameSetzen(ordner + "/" + std::string(phd.FileNameOfPath()));
    // The directory in the scratch folder is this process's alone (no other account enters the
    // folder, no other program knows it): it is written as its own writer, beside an exam file
    // that is only read. Its gate confirms right before each call that the folder still is the
    // one this process made for it.
    const paarjournal::Paar notPaar{std::string(PhfDatei.DateiName()), std::string(PhdDatei.DateiName())};
    paarjournal::SchreiberSetzen(notPaar, {platform::OwnHolder().token,
                                           [ordner] { return platform::IsOwnScratchFolder(ordner); },
                                           {},
                                           {},
                                           0,
                                           {}});
    const bool aufgebaut = PhdDatei.DirectorySortieren(Sortierung, 1) == 0;
    paarjournal::SchreiberSetzen(notPaar, {});
    if (!aufgebaut || PhdDatei.Oeffnen(String_class()) != 0)
        return false;
    // The old directory stays where it is, under its own name.
    meldung = kVerzeichnisNurGelesen;
    zusatz = gehalten > 0 ? zaehlung() + "\n\n" + phd : String_class();
    return true;
}

int VelmorinDatenbank_klasse::StichprobePruefen()
{
    // Entries spread over the whole directory, each checked against its exam record.
    constexpr int kStichprobe = 64;
    const int e = PhdDatei.EintragAnzahl();
    if (e <= 0)
        return 0;
    const int schritt = std::max(1, e / kStichprobe);
    for (int i = 0; i < e; i += schritt) {
        if (PhdDatei.EintragLesen(i) != 0)
            continue;
        if (!PhfDatei.PasstZuEintrag(PhdDatei.Eintrag()))
            return IstSchreibgeschuetzt() || Schreibgeschuetzt ? kFremdeRecordsNurGelesen : kFremdeRecords;
    }
    return 0;
}

String_class VelmorinDatenbank_klasse::VerzeichnisBeiseite(std::size_t laenge)
{
    const std::string phd = platform::PathOnDisk(PhdDatei.DateiName());
    if (!platform::Exists(phd))
        return String_class();
    for (int n = 1; n < 10000; ++n) {
        const std::string bak = n == 1 ? phd + ".bak" : phd + ".bak" + std::to_string(n);
        if (platform::Exists(bak))
            continue;
        // Made new and written through its own descriptor: never over a link another user of
        // the database folder put at the name. Only a copy as long as the directory read whole
        // counts as one.
        struct stat kopie {};
        if (paartor::Kopieren({std::string(PhfDatei.DateiName()), std::string(PhdDatei.DateiName())}, phd,
                              bak)) {
            if (platform::BelowWorkFolder(bak).Stat(kopie, false) &&
                static_cast<std::size_t>(kopie.st_size) == laenge)
                return bak;
            return String_class();
        }
        if (errno == EEXIST)
            continue;
        return String_class();
    }
    return String_class();
}

std::string VelmorinDatenbank_klasse::WirdGeaendertText(const std::string& computer)
{
    return computer.empty() ? Hinweistext(kWirdGeaendertText)
                            : Hinweistext(kWirdVomRechnerGeaendertText, {NameImHinweis(computer)});
}

bool VelmorinDatenbank_klasse::VerzeichnisDarfWeg(String_class& bak, String_class& grund)
{
    bak.clear();
    const std::string phd = platform::PathOnDisk(PhdDatei.DateiName());
    const int steht = Steht(phd);
    std::string alt;
    if (steht < 0 || (steht > 0 && !platform::ReadWholeFile(phd, alt)) ||
        !platform::ReadsWhole(platform::PathOnDisk(PhfDatei.DateiName()))) {
        grund = UnlesbarGrund();
        return false;
    }
    if (steht > 0 && (bak = VerzeichnisBeiseite(alt.size())).empty()) {
        grund = Hinweistext(kKeineKopieText);
        return false;
    }
    return true;
}

void VelmorinDatenbank_klasse::NotOrdnerEntfernen()
{
    if (notOrdner_.empty())
        return;
    platform::RemoveFolderTree(notOrdner_);
    notOrdner_.clear();
}

bool VelmorinDatenbank_klasse::LeerEntfernen(const String_class& phf)
{
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    if (!Vorhanden(phf))
        return false;
    Basispfad = Basis(phf);
    platform::AddWorkFolder(std::string(Basispfad.FolderOfPath()));
    const String_class phd = Basispfad + ".phd";
    const paarjournal::Paar paar{std::string(phf), std::string(phd)};
    bool entfernt = false;
    // Only a claim taken fresh: one taken over from a program that left it goes to the next open,
    // which settles what that program left.
    if (SchreiberNehmen(phd) && !uebernommen_ && paarjournal::Pruefen(paar) == paarjournal::Stand::Keiner &&
        !paarjournal::AbgeschnitteneStehen(paar)) {
        // Judged under the claim: nobody files into it meanwhile. Only what was read as empty is.
        PHF_File_klasse exams(nullptr);
        exams.FehlerAnzeigen() = 0;
        exams.NurLesenSetzen(1);
        bool leer = exams.Oeffnen(phf) == 0 && exams.RecordAnzahl() == 0;
        exams.Schliessen();
        if (leer && Vorhanden(phd)) {
            PHD_File_klasse verzeichnis(nullptr);
            verzeichnis.FehlerAnzeigen() = 0;
            verzeichnis.NurLesenSetzen(1);
            leer = verzeichnis.Oeffnen(phd) == 0 && verzeichnis.EintragAnzahl() == 0;
            verzeichnis.Schliessen();
        }
        if (leer) {
            // The exam file first, by which a database is opened; each removal passes the gate.
            PhfDatei.NameSetzen(phf);
            PhdDatei.NameSetzen(phd);
            PhfDatei.FehlerAnzeigen() = 0;
            PhdDatei.FehlerAnzeigen() = 0;
            entfernt = PhfDatei.Loeschen(0) == 1 && PhdDatei.Loeschen(0) == 1;
            PhfDatei.FehlerAnzeigen() = 1;
            PhdDatei.FehlerAnzeigen() = 1;
        }
    }
    SchreiberAufgeben();
    return entfernt;
}

void VelmorinDatenbank_klasse::WiederOeffnen(const String_class& phf)
{
    if (Oeffnen(phf))
        ZaehlerAktualisieren();
}

bool VelmorinDatenbank_klasse::DateienAmPfad()
{
    return AmPfad(PhfDatei) && AmPfad(PhdDatei);
}

bool VelmorinDatenbank_klasse::DateienZu()
{
    return Geoeffnet && (!PhfDatei.Datei() || !PhdDatei.Datei());
}

bool VelmorinDatenbank_klasse::JetztUnlesbar()
{
    return Geoeffnet && (!PhfDatei.Datei() || !PhdDatei.Datei() || Status.Eintraege < 0);
}

bool VelmorinDatenbank_klasse::DateienWiederAnbinden()
{
    // A descriptor whose file went with its share (a client ended, a remount) answers no more.
    // So does one whose name leads to another file now (a share unmounted lazily keeps serving the
    // old descriptors while the name is mounted anew): every write goes to the files the path
    // names now, so both are opened again by their path.
    if (!Geoeffnet || (PhfDatei.Datei() && PhdDatei.Datei() && DateienAmPfad()))
        return Geoeffnet != 0;
    const int vorher = gezaehlteEintraege_;
    const bool warLesbar = !DateienZu();
    // What is left of the old opens goes quietly: its streams cannot be written out any more.
    LeiseSchliessen();
    // Opened again only once its folder answers and the exam file stands there; the open settles
    // what a write cut off left (a batch, a pair's commit) and rebuilds a directory that went.
    if (!Datenbankpfad.empty())
        KeptFilesPutBack(Datenbankpfad);
    if (Datenbankpfad.empty() || !Vorhanden(Datenbankpfad) ||
        VelmorinDatenbank_klasse::Oeffnen(Datenbankpfad) != 1) {
        // The list says at once that it cannot be read now: its rows and count go (read from
        // nothing: a try of the files would tell its failure once more).
        if (warLesbar) {
            Status.Eintraege = -1;
            Status.Reserve = 0;
            if (testlisteFenster_)
                testlisteFenster_->Aktualisieren();
        }
        return false;
    }
    ZaehlerAktualisieren();
    // Fewer entries than this program counted: what it wrote last did not reach the server (a
    // mount's write cache that was lost with its client). Nobody may be at the computer: the
    // notice stands.
    if (vorher > 0 && gezaehlteEintraege_ >= 0 && gezaehlteEintraege_ < vorher)
        MessageDialog_class::WarningStanding(
            kWenigerEintraegeText, "\n\n" + std::string(Datenbankpfad) + "\n\n" + std::to_string(vorher) +
                                       " -> " + std::to_string(gezaehlteEintraege_));
    return PhfDatei.Datei() && PhdDatei.Datei();
}

int VelmorinDatenbank_klasse::Speichern(String_class& pfad, int fehlerWennVorhanden)
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    const Laufmodi& modi = Laufmodi::Programm();
    if (modi.NurLesen && !Linkmodus && !FuerLinkAngelegt) {
        MessageDialog_class::Warning(4246, "", 0, "", 0, 0);
        return 0;
    }
    const String_class altPhf = PhfDatei.DateiName();
    const String_class altPhd = PhdDatei.DateiName();
    const int warNeu = NeueDatenbank;
    namenAbgebrochen_ = false;
    if (!pfad.empty() && TitelIstNoname(ExamDateiName(pfad))) {
        NonameWarnen();
        pfad.clear();
        return 0;
    }
    PhdDatei.Schliessen();
    PhfDatei.Schliessen();
    Geoeffnet = 0;

    // A name the user chose here, and one handed in by Save As, replaces a database only on the
    // user's yes; a name refused here is chosen again.
    bool ausDialog = false;
    bool ersetzen = false;
    bool erfolg = true;
    bool gemeldet = false;
    String_class neuPhd;
    std::unique_ptr<ZielSperre> sperre;
    ZielAnspruch zielAnspruch;
    // A window closed while its file dialog or question stood: nothing is written or reopened.
    const auto fensterWeg = [this] { return Rahmen && WindowCall_class::Wartet(Rahmen); };
    for (;;) {
        while (pfad.empty()) {
            DatenbankFilterText(0);
            DatenbankFilterText(130);  // text id
            pfad = "*.phf";
            if (DateiNameWaehlen(pfad) == 0) {
                pfad.clear();
                namenAbgebrochen_ = true;
                if (fensterWeg())
                    return 0;
                WiederOeffnen(altPhf);
                NeueDatenbank = warNeu;
                return 0;
            }
            ausDialog = true;
            if (TitelIstNoname(ExamDateiName(pfad))) {
                NonameWarnen();
                pfad.clear();
            }
        }
        // The names checked are the names written.
        pfad = ExamDateiName(pfad);
        neuPhd.clear();
        ersetzen = false;
        sperre.reset();
        zielAnspruch.Freigeben();
        if (DieselbeDatei(pfad, altPhf)) {
            // The database's own file under another spelling: the name on disk is kept.
            pfad = altPhf;
            break;
        }
        neuPhd = Basis(pfad) + ".phd";
        // A folder at the name is never taken for a database, nor replaced.
        if (OrdnerAmNamen(pfad) || OrdnerAmNamen(neuPhd)) {
            MessageDialog_class::Warning(
                0, Hinweistext(kOrdnerAmNamenText, {NameImHinweis(std::string(pfad))}), 0, "", 0, 0);
            if (ausDialog) {
                pfad.clear();
                continue;
            }
            erfolg = false;
            gemeldet = true;
            break;
        }
        sperre = std::make_unique<ZielSperre>(pfad);
        if (!sperre->Frei()) {
            erfolg = false;
            break;
        }
        std::vector<std::string> vorhanden;
        for (const String_class& datei : {pfad, neuPhd})
            if (BelegtAufDisk(datei))
                vorhanden.push_back(platform::PathOnDisk(datei));
        // Never over a database that is open in this program: it would go on in files that no
        // longer have a name.
        if (!vorhanden.empty() && (fehlerWennVorhanden == kVorhandenFehler || AnderswoOffen(pfad, this))) {
            erfolg = false;
            break;
        }
        // The pair under the name is written only as the holder of its writer claim, taken before
        // anything there is played back or written: never while another program, here or on
        // another computer, writes a database of that name.
        platform::ShareClaim::Holder halter;
        const platform::ShareClaim::Result anspruch =
            zielAnspruch.Nehmen(SchreiberAnspruch(neuPhd), {std::string(pfad), std::string(neuPhd)}, halter);
        if (anspruch == platform::ShareClaim::Result::Held) {
            MessageDialog_class::Warning(kMeldungFremdOffen, pfad, 0, "", 0, 0);
            if (ausDialog) {
                pfad.clear();
                continue;
            }
            erfolg = false;
            gemeldet = true;
            break;
        }
        if (anspruch != platform::ShareClaim::Result::Taken) {
            // The share does not let this account write the database under that name: it is
            // neither replaced nor settled here, and its claim is left to a program that may.
            if (zielAnspruch.Verwehrt()) {
                MessageDialog_class::Warning(0, KontoVerwehrtText(pfad), 0, "", 0, 0);
                if (ausDialog) {
                    pfad.clear();
                    continue;
                }
                gemeldet = true;
            }
            erfolg = false;
            break;
        }
        if (vorhanden.empty())
            break;
        // Nor under another program that has it open, here or on another computer.
        if (AnderesProgrammHaeltFest(pfad, false) || AnderesProgrammHaeltFest(neuPhd, false)) {
            MessageDialog_class::Warning(kMeldungFremdOffen, pfad, 0, "", 0, 0);
            if (ausDialog) {
                pfad.clear();
                continue;
            }
            erfolg = false;
            gemeldet = true;
            break;
        }
        if (fehlerWennVorhanden != kVorhandenFragen && !ausDialog) {
            ersetzen = true;
            break;
        }
        std::string liste;
        for (const std::string& datei : vorhanden)
            liste += (liste.empty() ? "" : "\n") + datei;
        const int antwort = MessageDialog_class::Question(kFrageErsetzen, liste, 1, 0, 0, "");
        if (fensterWeg())
            return 0;
        if (antwort == kJa) {
            ersetzen = true;
            break;
        }
        if (!ausDialog) {
            // Declined: nothing is written, and there is nothing to tell.
            erfolg = false;
            gemeldet = true;
            break;
        }
        pfad.clear();
    }

    bool kopiert = false;
    if (erfolg && !neuPhd.empty()) {
        // Both files are copied beside their new names first and go into place only when both
        // copies are whole, so a failure leaves no half pair under the new name.
        std::string tempPhf;
        std::string tempPhd;
        platform::FileClaim phfClaim;
        platform::FileClaim phdClaim;
        tempPhf = Kopie(altPhf, pfad, phfClaim);
        formats::SchreibSchritt("speichern-phf-kopiert");
        tempPhd = tempPhf.empty() ? std::string() : Kopie(altPhd, neuPhd, phdClaim);
        formats::SchreibSchritt("speichern-phd-kopiert");
        // Only the copies made here go into place, never what another user of a shared folder
        // put under their names meanwhile.
        erfolg = !tempPhd.empty() && phfClaim.StandsFor(tempPhf) && phdClaim.StandsFor(tempPhd);
        const paarjournal::Paar ziel{std::string(pfad), std::string(neuPhd)};
        zielAnspruch.Anmelden(ziel);
        if (erfolg && !ersetzen) {
            // Nothing may have come under the new names since they were checked; what comes
            // after this look is not replaced either (the names are taken only while free).
            erfolg = !BelegtAufDisk(pfad) && !BelegtAufDisk(neuPhd);
            // A journal that a database deleted under this name left belongs to no pair: it is set
            // aside (and told), never played back into the new one.
            if (erfolg) {
                erfolg = paarjournal::NeuesPaar(ziel);
                BeiseiteGelegtMelden(ziel);
            }
            // The directory first: the exam file, by which a database is opened, appears under
            // the new name only once its partner is there.
            if (erfolg)
                erfolg = paartor::EinsetzenFrei(ziel, phdClaim.Descriptor(), tempPhd, std::string(neuPhd));
            formats::SchreibSchritt("speichern-phd-umbenannt");
            if (erfolg) {
                const bool umbenannt =
                    paartor::EinsetzenFrei(ziel, phfClaim.Descriptor(), tempPhf, std::string(pfad));
                erfolg = umbenannt && platform::SyncFolderOf(pfad);
                formats::SchreibSchritt("speichern-phf-umbenannt");
                if (!umbenannt)
                    paartor::Entfernen(ziel, std::string(neuPhd));
            }
        } else if (erfolg) {
            // The pair under the new name is replaced as one step: the copies' bytes are written
            // into its files in place under its journal (formats/PairJournal.h), so a stop or a
            // failure anywhere leaves the old pair or the new pair, each whole, and nothing is
            // renamed that another program may hold open. A change of that pair that a stop left
            // is played back first, as the holder of its claim.
            std::string phfBytes;
            std::string phdBytes;
            const bool frei = paarjournal::Zurueckspielen(ziel) >= 0 &&
                              paarjournal::Pruefen(ziel) == paarjournal::Stand::Keiner;
            BeiseiteGelegtMelden(ziel);
            erfolg =
                frei && platform::ReadWholeFile(platform::DescriptorPath(phdClaim.Descriptor()), phdBytes);
            formats::SchreibSchritt("ersetzen-phd-bereit");
            erfolg =
                erfolg && platform::ReadWholeFile(platform::DescriptorPath(phfClaim.Descriptor()), phfBytes);
            formats::SchreibSchritt("ersetzen-phf-bereit");
            // Another program may have opened the database since it was asked about.
            if (erfolg &&
                (AnderesProgrammHaeltFest(pfad, false) || AnderesProgrammHaeltFest(neuPhd, false))) {
                MessageDialog_class::Warning(kMeldungFremdOffen, pfad, 0, "", 0, 0);
                erfolg = false;
                gemeldet = true;
            }
            if (erfolg)
                erfolg = paarjournal::ErsetzenImPlatz(ziel, &phfBytes, &phdBytes) == 0;
        }
        // not the pair's: the temporaries made here (what went into place is not at their names).
        if (!tempPhf.empty())
            platform::RemoveTempFile(tempPhf);  // not the pair's: the temporary made here
        if (!tempPhd.empty())
            platform::RemoveTempFile(tempPhd);  // not the pair's: the temporary made here
        kopiert = erfolg;
    }
    if (!erfolg && !gemeldet && !modi.BackupImport)
        MessageDialog_class::Warning(0,
                                     "The database could not be saved with the new file name \n\n    " +
                                         pfad + "\n\nCheck the directory and more !",
                                     0, "", 0, 0);
    if (!erfolg) {
        zielAnspruch.Freigeben();
        // Still the generated pair when it was one: it keeps asking for a name on closing.
        WiederOeffnen(altPhf);
        NeueDatenbank = warNeu;
        return 0;
    }
    // The claim of the pair under the new name is this database's now (the open keeps it); the
    // old pair's is kept until its generated pair is removed, or it is opened again.
    std::shared_ptr<platform::ShareClaim> alterAnspruch;
    if (zielAnspruch.Gehalten()) {
        SchreiberAbmelden();
        PaarVergessen();
        paarBewacht_ = false;
        alterAnspruch = std::move(schreiber_);
        schreiber_ = zielAnspruch.Uebergeben();
        SchreiberAnmelden({std::string(pfad), std::string(neuPhd)});
    }
    if (!Oeffnen(pfad)) {
        if (alterAnspruch) {
            SchreiberAufgeben();
            schreiber_ = std::move(alterAnspruch);
        }
        // The copy is left for the user; the database stays what it was.
        WiederOeffnen(altPhf);
        NeueDatenbank = warNeu;
        return 0;
    }
    if (kopiert && warNeu && alterAnspruch) {
        // The generated pair goes only once its copy is open under the new name, under its own
        // claim (kept until now) through the pair's gate.
        const paarjournal::Paar altPaar{std::string(altPhf), std::string(altPhd)};
        paarjournal::SchreiberSetzen(altPaar, JournalSchreiber(alterAnspruch));
        paartor::Entfernen(altPaar, platform::PathOnDisk(altPhf));
        formats::SchreibSchritt("speichern-alt-phf-geloescht");
        paartor::Entfernen(altPaar, platform::PathOnDisk(altPhd));
        paarjournal::SchreiberSetzen(altPaar, {});
    }
    NeueDatenbank = 0;
    ZaehlerAktualisieren();
    SetPathName(pfad, 1);
    return 1;
}

int VelmorinDatenbank_klasse::Schliessen()
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    if (SchliessenHandler.IsSet())
        SchliessenHandler.Call(this);
    if (Vorhanden(PhfDatei.DateiName()) && Vorhanden(PhdDatei.DateiName())) {
        bool verwerfen = false;
        if (NeueDatenbank) {
            if (PhdDatei.EintragAnzahl() <= 0) {
                verwerfen = true;
            } else {
                // Its exams are given up only on the user's answer that says so; where nobody can
                // answer (the end of the session, the window closed from outside) they are kept. The
                // window stays until then.
                const WindowCall_class aufruf(Rahmen);
                for (;;) {
                    if (ModalDialogsGesperrt() || (Rahmen && !aufruf.Besteht())) {
                        NeueBehalten();
                        break;
                    }
                    String_class leer;
                    if (Speichern(leer, 0))
                        break;
                    if (SpeichernAbbrechenFragen(PhdDatei.EintragAnzahl(), namenAbgebrochen_)) {
                        verwerfen = true;
                        break;
                    }
                }
            }
            if (verwerfen) {
                PhdDatei.Schliessen();
                PhfDatei.Schliessen();
                PhdDatei.FehlerAnzeigen() = 0;
                PhfDatei.FehlerAnzeigen() = 0;
                PhdDatei.Loeschen(0);
                PhfDatei.Loeschen(0);
                PhdDatei.FehlerAnzeigen() = 1;
                PhfDatei.FehlerAnzeigen() = 1;
            }
        } else if (!IstSchreibgeschuetzt()) {
            // Only the records emptied by a deletion here go: an unlisted exam nobody deleted
            // stays for the user.
            const int fragen = KomprimierenBeimSchliessen || PhfDatei.RecordAnzahl() < 1000 ? 0 : 1;
            KomprimierenAls(fragen, 0, true);
        }
        PhdDatei.Schliessen();
        PhfDatei.Schliessen();
    }
    SchreiberAufgeben();
    fremderSchreiber_.clear();
    schreiberFehlt_ = false;
    kontoVerwehrt_ = false;
    anspruchVerloren_ = false;
    paarUnganz_ = false;
    gesperrtSeit_ = -1;
    FremdeAenderungVorbei();
    // What the notices of the open pair told is over with its close.
    if (!Basispfad.empty()) {
        NoticeCause_class::Gone(AnspruchVerlorenUrsache(Basispfad));
        NoticeCause_class::Gone(GewichenUrsache(Basispfad));
        NoticeCause_class::Gone(VerzeichnisUrsache(Basispfad));
        NoticeCause_class::Gone(UnlesbarUrsache(Basispfad));
    }
    unlesbarGemeldet_ = false;
    return Datenbank_klasse::Schliessen();
}

int VelmorinDatenbank_klasse::IstSchreibgeschuetzt()
{
    // A writer whose claim another program took over (it hung past the claim's limit) writes
    // no more.
    if (PhfDatei.NurLesen() || PhdDatei.NurLesen() || (schreiber_ && schreiber_->Lost()) ||
        anspruchVerloren_ || paarUnganz_)
        return 1;
    return Status.Linkmodus ? Schreibgeschuetzt : 0;
}

int VelmorinDatenbank_klasse::EintragAnzahl()
{
    return PhdDatei.EintragAnzahl();
}
