// The writer claim of a product database (platform/ShareClaim.h "<base>.phd.writer"): taking,
// confirming and giving it up, the journal's writer of the pair while it is held
// (formats/PairJournal.h), the journal settled by an open, and the holder's watch on its pair.
//
// Of all the programs on all the clinic's computers only the holder of a database's live claim
// changes its pair, plays a journal back or removes one. Every change is made as its holder: the
// claim is confirmed on the share before (VorAenderung), and the journal confirms it again
// before it is written, once it is written and before it is removed. A change whose claim was
// taken meanwhile (this computer or its share did not answer for longer than the claim's limit)
// stores nothing: the database turns write-protected and says that another computer took it
// over. GUI thread.
#include <sys/stat.h>

#include <QtGlobal>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/ReceivingScope.h"
#include "database/ClaimRoad.h"
#include "database/KeptClaims.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TestListLink.h"
#include "formats/PairJournal.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/EntryAside.h"
#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "platform/ShareClaim.h"
#include "platform/WorkFolders.h"
#include "ui/MessageDialog.h"

namespace {

// How long an open waits while another program's change of the pair stands (its journal), before
// it gives up: a batch of exams is committed within that.
constexpr int kJournalWartenMs = 5000;
// How long the holder of the claim tries again a journal that cannot be read, before its open
// gives up for now.
constexpr int64_t kUnlesbarWartenMs = 1000;
// The largest directory a database has: its header and an entry for every exam record.
constexpr std::size_t kGroesstesVerzeichnis = std::size_t{phd::kMaxRecords + 1} * phd::kSatzGroesse;

// Text ids of the notices. The claim lost: how, and what that means here.
constexpr int kAnspruchErsetztText = 55500;
constexpr int kOrdnerWegText = 55501;
constexpr int kUebernommenText = 55502;
constexpr int kVomRechnerUebernommenText = 55503;
constexpr int kSchreibtNichtsMehrText = 55504;
// The claim given to the program that receives.
constexpr int kGewichenText = 55505;
// A program that no longer held the claim wrote the pair: what was seen and done.
constexpr int kSpaeterGeschriebenText = 55506;
constexpr int kVerzeichnisZurueckText = 55507;
constexpr int kVerzeichnisNichtZurueckText = 55508;
constexpr int kEinEintragVerfehltText = 55509;
constexpr int kEintraegeVerfehltText = 55510;
constexpr int kJederEintragText = 55511;
// Why an open waits for the journal of an unfinished change.
constexpr int kJournalUnlesbarText = 55512;
constexpr int kJournalNichtRueckgaengigText = 55513;
constexpr int kJournalUnlesbarKurzText = 55514;
constexpr int kUnfertigText = 55515;
// What stood at the journal's name and was set aside.
constexpr int kJournalBeiseiteText = 55516;
constexpr int kKeineAenderungText = 55517;

// Folder and title of a path (everything before its extension).
String_class Basis(const String_class& pfad)
{
    return pfad.FolderOfPath() + pfad.FileTitleOfPath();
}

// The size and the write time (nanoseconds) of the plain file at the name, never through a link.
bool Fakten(const String_class& name, int64_t& groesse, int64_t& zeit)
{
    struct stat info {};
    if (name.empty() || !platform::BelowWorkFolder(platform::PathOnDisk(name)).Stat(info, false) ||
        !S_ISREG(info.st_mode))
        return false;
    groesse = static_cast<int64_t>(info.st_size);
    zeit = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

}  // namespace

// --- The claim ---------------------------------------------------------------------------------

std::string VelmorinDatenbank_klasse::SchreiberAnspruch(const String_class& phd)
{
    return platform::PathOnDisk(phd) + ".writer";
}

std::string VelmorinDatenbank_klasse::AnspruchVerlorenUrsache(const String_class& basis)
{
    return "writer claim lost: " + std::string(basis);
}

bool VelmorinDatenbank_klasse::SchreiberNehmen(const String_class& phd)
{
    const std::string anspruch = SchreiberAnspruch(phd);
    const paarjournal::Paar paar{std::string(Basis(phd) + ".phf"), std::string(phd)};
    fremderSchreiber_.clear();
    schreiberFehlt_ = false;
    kontoVerwehrt_ = false;
    anspruchVerloren_ = false;
    // Given way to the program that receives: that one takes the claim.
    if (gewichen_) {
        SchreiberAufgeben();
        schreiberFehlt_ = true;
        fremderSchreiber_ = gewichenAn_.empty() ? std::string("?") : gewichenAn_;
        return false;
    }
    // Kept unless the share shows it another's or gone now (a claim taken over while the share
    // did not answer is found here before anything is written; a share that cannot be read now
    // proves nothing, and the journal confirms again before it writes).
    if (schreiber_ && schreiber_->Held() && schreiber_->Path() == anspruch) {
        schreiber_->Confirm();
        if (schreiber_->Held()) {
            SchreiberAnmelden(paar);
            return true;
        }
    }
    SchreiberAufgeben();
    // Taken on the claims' one road (a claim this program kept for a journal it could not settle
    // yet is taken up again there: the open settles that journal under it). Until what the holder
    // before left beside the pair is settled, the claim names the claims whose journals it took
    // over: a stop of this program meanwhile leaves them to whoever takes this claim over next,
    // from the share (cleared once the open settled them).
    AnspruchsWeg_klasse::Genommen genommen = AnspruchsWeg_klasse::Nehmen(anspruch, paar);
    switch (genommen.ergebnis) {
        case platform::ShareClaim::Result::Taken:
            uebernommen_ = genommen.anspruch->TookOver();
            schreiber_ = std::move(genommen.anspruch);
            SchreiberAnmelden(paar);
            return true;
        case platform::ShareClaim::Result::Held:
            fremderSchreiber_ =
                genommen.halter.computer.empty() ? std::string("?") : genommen.halter.computer;
            break;
        case platform::ShareClaim::Result::Unusable:
            // No claim can be made beside it (a full disk, a folder that takes no new file): nothing
            // decides who writes, so nobody does until one can be made. Or this account may not
            // write the pair: it reads it, and leaves the claim and what its holder left to settle
            // to a program that may write it.
            kontoVerwehrt_ = genommen.verwehrt;
            break;
    }
    schreiberFehlt_ = true;
    return false;
}

void VelmorinDatenbank_klasse::SchreiberAufgeben()
{
    // A journal of this program's own change whose undo failed stands: the claim is left to go
    // stale, not given back, so that the program that takes it over plays the journal back.
    if (schreiber_ && !angemeldet_.phd.empty() && paarjournal::EigenesOffen(angemeldet_)) {
        qWarning("A change of %s could not be undone now: its writer claim is left for the next holder",
                 angemeldet_.phd.c_str());
        schreiber_->Leave();
    } else if (schreiber_ && schreiber_->Held() && !angemeldet_.phd.empty() &&
               paarjournal::GeklaertUnter(angemeldet_) != schreiber_->Token()) {
        // A journal of the claim taken over (or of one that claim's holder had taken over) that
        // could not be settled: the claim is not given back. It names those claims on the share,
        // so that whoever takes it over next (after this program ended meanwhile) inherits that
        // journal from the share, never from this process's memory.
        const paarjournal::Stand stand = paarjournal::Pruefen(angemeldet_);
        const std::vector<std::string> offen = AnspruchsWeg_klasse::Offen(*schreiber_);
        if (!offen.empty() &&
            (stand == paarjournal::Stand::Unlesbar || stand == paarjournal::Stand::Verwaist)) {
            schreiber_->NameUnsettled(offen);
            // The claim stays this program's, renewed, and the journal is tried again until it is
            // settled (or, one whose reads keep failing, set aside): database/KeptClaims.h.
            const paarjournal::Paar paar = angemeldet_;
            SchreiberAbmelden();
            GehalteneAnsprueche_klasse::Behalten(schreiber_, paar);
        }
    }
    SchreiberAbmelden();
    PaarVergessen();
    paarBewacht_ = false;
    uebernommen_ = false;
    fremdesJournal_ = false;
    hierGeloescht_.clear();
    schreiber_.reset();
}

bool VelmorinDatenbank_klasse::SpaetesSchreibenMoeglich() const
{
    if (!uebernommen_)
        return false;
    return fremdesJournal_ || !schreiber_ || !schreiber_->TakenOver().ended ||
           !schreiber_->TakenOver().unsettled.empty();
}

void VelmorinDatenbank_klasse::SchreiberAnmelden(const paarjournal::Paar& paar)
{
    if (!schreiber_)
        return;
    if (!angemeldet_.phd.empty() && angemeldet_.phd != paar.phd)
        SchreiberAbmelden();
    verlorenGesehen_ = std::make_shared<bool>(false);
    // Its journal is written and removed by the pair's names: the change writes only while the
    // files open here are the ones those names lead to, so that its bytes go where its journal is
    // (the object gives the writer up before it goes).
    paarjournal::Schreiber schreiber = JournalSchreiber(schreiber_, verlorenGesehen_);
    schreiber.bestaetigen = [this, anspruch = std::move(schreiber.bestaetigen)] {
        if (DateienAmPfad())
            return anspruch();
        paarUnganz_ = true;
        return false;
    };
    paarjournal::SchreiberSetzen(paar, schreiber);
    angemeldet_ = paar;
}

paarjournal::Schreiber VelmorinDatenbank_klasse::JournalSchreiber(
    const std::shared_ptr<platform::ShareClaim>& claim, const std::shared_ptr<bool>& verloren)
{
    if (!claim)
        return {};
    // The journal confirms the claim on the share before it writes and before it commits; the
    // claim object may go before the journal asks (a database closed meanwhile): then it is none.
    // A share that cannot be read now proves nothing: the claim is not taken for lost then, but
    // nothing is written either.
    // The claim it took over from a holder that did not give it back: that holder's journal is the
    // only other one this program plays back.
    std::weak_ptr<platform::ShareClaim> schwach = claim;
    const platform::ShareClaim::Previous& vorher = claim->TakenOver();
    return {claim->Token(),
            [schwach, verloren] {
                const std::shared_ptr<platform::ShareClaim> c = schwach.lock();
                const bool eigen = c && c->Held() && c->Confirm();
                if (!eigen && verloren && (!c || !c->Held()))
                    *verloren = true;
                return eigen;
            },
            vorher.token,
            vorher.holder.computer,
            vorher.holder.pid,
            vorher.unsettled};
}

void VelmorinDatenbank_klasse::SchreiberAbmelden()
{
    if (angemeldet_.phd.empty())
        return;
    paarjournal::SchreiberSetzen(angemeldet_, {});
    angemeldet_ = {};
}

bool VelmorinDatenbank_klasse::VorAenderung()
{
    if (anspruchVerloren_)
        return false;
    if (!schreiber_) {
        // A database that takes no claim writes nothing (one of the program's viewing mode).
        return false;
    }
    // Gone or another's on the share now: lost. A share that cannot be read now proves nothing;
    // the journal confirms again and writes nothing while it cannot.
    if (schreiber_->Held())
        schreiber_->Confirm();
    if (!schreiber_->Held()) {
        AnspruchVerlorenMelden();
        return false;
    }
    if (verlorenGesehen_)
        *verlorenGesehen_ = false;
    // Files whose names lead elsewhere now take nothing: the database counts as write-protected,
    // and what it would take waits, until they are opened again by their names
    // (DateienWiederAnbinden).
    if (!DateienAmPfad()) {
        paarUnganz_ = true;
        return false;
    }
    if (!PaarPruefen())
        return false;
    // This program writes the pair itself now: what another program changed is no news any more.
    FremdeAenderungVorbei();
    return true;
}

void VelmorinDatenbank_klasse::AnspruchVerlorenMelden()
{
    if (anspruchVerloren_)
        return;
    anspruchVerloren_ = true;
    SchreiberAbmelden();
    PaarVergessen();
    hierGeloescht_.clear();
    Schreibgeschuetzt = 1;
    PhfDatei.NurLesenSetzen(1);
    PhdDatei.NurLesenSetzen(1);
    schreiberFehlt_ = true;
    platform::ShareClaim::Holder halter;
    if (!Basispfad.empty() &&
        platform::ShareClaim::LiveHolder(SchreiberAnspruch(Basispfad + ".phd"), halter) &&
        !halter.computer.empty())
        fremderSchreiber_ = halter.computer;
    // What stands at the claim's name now tells how it was lost: a file no program writes as a
    // claim (another account's, one this program may not read) was put in its place.
    const std::string anspruch = Basispfad.empty() ? std::string() : SchreiberAnspruch(Basispfad + ".phd");
    const platform::EntryAtName an =
        anspruch.empty() ? platform::EntryAtName() : platform::LookAtEntry(anspruch, 2048);
    // Nothing stands at the claim's name and the pair is no longer at its path (its folder went
    // away: the share unmounted, lazily too, or mounted anew): nobody took the database over.
    const bool ordnerWeg =
        !an.stands && (!DateienAmPfad() || Datenbankpfad.empty() || !platform::Exists(Datenbankpfad));
    const std::string datenbank = NameImHinweis(std::string(Datenbankpfad));
    const std::string was =
        an.odd      ? Hinweistext(kAnspruchErsetztText,
                                  {datenbank, NameImHinweis(anspruch), EintragMitKonto(an.info, an.unreadable)})
        : ordnerWeg ? Hinweistext(kOrdnerWegText, {datenbank})
        : fremderSchreiber_.empty()
            ? Hinweistext(kUebernommenText, {datenbank})
            : Hinweistext(kVomRechnerUebernommenText, {datenbank, NameImHinweis(fremderSchreiber_)});
    qWarning("The writer claim of %s was %s", std::string(Basispfad).c_str(),
             ordnerWeg ? "lost with its folder" : "taken over by another program");
    // Nobody may be at the computer: the notice stands, until this program writes the database
    // again or closes it.
    NoticeCause_class::Tell(AnspruchVerlorenUrsache(Basispfad), 0,
                            was + " " + Hinweistext(kSchreibtNichtsMehrText));
    if (testlisteFenster_)
        testlisteFenster_->Aktualisieren();
}

bool VelmorinDatenbank_klasse::SchreiberPruefen()
{
    if (!Geoeffnet || NeueDatenbank || Basispfad.empty() || Datenbankpfad.empty())
        return false;
    bool verloren = anspruchVerloren_ || (schreiber_ && schreiber_->Lost());
    // The claim is held here, but the files opened write-protected: another program on this
    // computer holds them (its sharing locks; one that hung, say, whose claim this program took
    // over). Opened again as soon as that hold goes, so that what waits is filed; held that way
    // no longer than the claim's limit, so that the claim never keeps the database from everyone.
    const bool gesperrt = !verloren && !schreiberFehlt_ && schreiber_ && schreiber_->Held() &&
                          !Laufmodi::Programm().NurLesen && (PhfDatei.NurLesen() || PhdDatei.NurLesen());
    if (!gesperrt)
        gesperrtSeit_ = -1;
    if (gesperrt) {
        if (ReceivingScope_klasse::DatenbankArbeit::Laeuft())
            return false;
        if (!PaarSchreibbar()) {
            const int64_t jetzt = platform::MonotonicMilliseconds();
            if (gesperrtSeit_ < 0)
                gesperrtSeit_ = jetzt;
            if (jetzt - gesperrtSeit_ < int64_t{platform::ShareClaim::LimitSeconds()} * 1000)
                return false;
            qWarning("%s is held by another program on this computer: its writer claim is given up",
                     std::string(Basispfad).c_str());
            SchreiberAufgeben();
            schreiberFehlt_ = true;
            gesperrtSeit_ = -1;
            return false;
        }
        gesperrtSeit_ = -1;
    } else if (!verloren && !schreiberFehlt_) {
        // The holder looks at its pair; never in the middle of a change of its own.
        if (!schreiber_ || ReceivingScope_klasse::DatenbankArbeit::Laeuft())
            return false;
        PaarPruefen();
        verloren = anspruchVerloren_;
        if (!verloren)
            return false;
    }
    if (verloren) {
        AnspruchVerlorenMelden();
    } else if (gewichen_) {
        return false;
    } else if (!gesperrt) {
        // Taken here as soon as it is free (and no program on this computer holds the files any
        // more, which would open them write-protected again): the open below keeps it.
        if (!PaarSchreibbar())
            return false;
        const std::string anspruch = SchreiberAnspruch(Basispfad + ".phd");
        AnspruchsWeg_klasse::Genommen genommen = AnspruchsWeg_klasse::Nehmen(
            anspruch, {std::string(Basispfad + ".phf"), std::string(Basispfad + ".phd")});
        if (genommen.ergebnis == platform::ShareClaim::Result::Held && !genommen.halter.computer.empty())
            fremderSchreiber_ = genommen.halter.computer;
        if (genommen.ergebnis != platform::ShareClaim::Result::Taken)
            return false;
        SchreiberAbmelden();
        uebernommen_ = genommen.anspruch->TookOver();
        schreiber_ = std::move(genommen.anspruch);
    }
    // Opened again as any database is after its files went (DateienWiederAnbinden): quietly, the
    // open taking the claim or finding it another's.
    LeiseSchliessen();
    if (!platform::Exists(Datenbankpfad) || VelmorinDatenbank_klasse::Oeffnen(Datenbankpfad) != 1)
        return false;
    ZaehlerAktualisieren();
    return true;
}

std::string VelmorinDatenbank_klasse::GewichenUrsache(const String_class& basis)
{
    return "writer claim given way: " + std::string(basis);
}

bool VelmorinDatenbank_klasse::SchreiberWeichen(bool weichen, const std::string& empfaenger)
{
    const bool vorher = gewichen_;
    gewichen_ = weichen;
    gewichenAn_ = empfaenger;
    if (!weichen || vorher || !Geoeffnet || NeueDatenbank || Datenbankpfad.empty() || !schreiber_ ||
        ReceivingScope_klasse::DatenbankArbeit::Laeuft())
        return false;
    qWarning("%s is given up to the program on the computer \"%s\", which receives the exams it takes",
             std::string(Basispfad).c_str(), empfaenger.c_str());
    // Told in the window: nobody may be at the computer, so the notice stands, until this program
    // writes the database again or closes it.
    NoticeCause_class::Tell(
        GewichenUrsache(Basispfad), 0,
        Hinweistext(kGewichenText, {NameImHinweis(std::string(Datenbankpfad)), NameImHinweis(empfaenger)}));
    LeiseSchliessen();
    SchreiberAufgeben();
    if (!platform::Exists(Datenbankpfad) || VelmorinDatenbank_klasse::Oeffnen(Datenbankpfad) != 1)
        return false;
    ZaehlerAktualisieren();
    return true;
}

bool VelmorinDatenbank_klasse::PaarSchreibbar()
{
    // Opened for writing as the database opens its files (denying others' writes): refused while
    // another program on this computer has them open for writing. A file this program holds open
    // for writing itself is its own.
    File_klasse* dateien[2] = {&PhfDatei, &PhdDatei};
    const char* endungen[2] = {".phf", ".phd"};
    for (int d = 0; d < 2; ++d) {
        if (dateien[d]->Datei() && !dateien[d]->NurLesen())
            continue;
        // changes nothing: opened for writing only to learn whether it may be, and closed unwritten
        auto datei = platform::SharedFile::Open(platform::PathOnDisk(Basispfad + endungen[d]), "r+b",
                                                platform::kDenyWrite);
        if (!datei)
            return false;
        datei->Close();
    }
    return true;
}

// --- The pair as this program left it ----------------------------------------------------------

bool VelmorinDatenbank_klasse::PaarFaktenLesen(PaarFakten& fakten)
{
    return Fakten(PhfDatei.DateiName(), fakten.phfGroesse, fakten.phfZeit) &&
           Fakten(PhdDatei.DateiName(), fakten.phdGroesse, fakten.phdZeit);
}

void VelmorinDatenbank_klasse::PaarVergessen()
{
    paarGemerkt_ = false;
    paarVerzeichnis_.clear();
    paarVerzeichnis_.shrink_to_fit();
}

void VelmorinDatenbank_klasse::PaarMerken()
{
    PaarVergessen();
    if (!paarBewacht_ || !schreiber_ || anspruchVerloren_ || Schreibgeschuetzt || IstSchreibgeschuetzt() ||
        !PhfDatei.Datei() || !PhdDatei.Datei())
        return;
    // What the streams still hold goes to the files first: the facts are those of the pair as
    // this program wrote it.
    PhfDatei.Datei()->Flush();
    PhdDatei.Datei()->Flush();
    PaarFakten vorher;
    PaarFakten nachher;
    std::string verzeichnis;
    if (!PaarFaktenLesen(vorher) || vorher.phdGroesse > static_cast<int64_t>(kGroesstesVerzeichnis) ||
        !platform::ReadPlainFile(platform::PathOnDisk(PhdDatei.DateiName()), kGroesstesVerzeichnis,
                                 verzeichnis) ||
        !PaarFaktenLesen(nachher) || !(nachher == vorher))
        return;
    paarFakten_ = vorher;
    paarVerzeichnis_ = std::move(verzeichnis);
    paarGemerkt_ = true;
}

bool VelmorinDatenbank_klasse::PaarPruefen()
{
    if (!schreiber_ || anspruchVerloren_ || !PhfDatei.Datei() || !PhdDatei.Datei())
        return true;
    const paarjournal::Paar paar{std::string(PhfDatei.DateiName()), std::string(PhdDatei.DateiName())};
    // A whole journal that no change of this program owns (one of a writer that lost the claim,
    // written late) is the holder's to settle; a cut one changed nothing.
    // One this program may not read is set aside once nobody changed it for a claim's limit.
    const paarjournal::Stand stand = paarjournal::Pruefen(paar);
    const bool journal = stand == paarjournal::Stand::Verwaist || stand == paarjournal::Stand::Fremd ||
                         stand == paarjournal::Stand::Unlesbar;
    PaarFakten jetzt;
    bool examFileGeschrieben = false;
    if (!journal) {
        if (!paarGemerkt_) {
            paarUnganz_ = false;
            return true;
        }
        PhfDatei.Datei()->Flush();
        PhdDatei.Datei()->Flush();
        const bool gelesen = PaarFaktenLesen(jetzt);
        examFileGeschrieben =
            !gelesen || jetzt.phfGroesse != paarFakten_.phfGroesse || jetzt.phfZeit != paarFakten_.phfZeit;
        if (gelesen && jetzt == paarFakten_) {
            paarUnganz_ = false;
            return true;
        }
    }
    if (!schreiber_->Held() || !schreiber_->Confirm()) {
        if (!schreiber_->Held()) {
            AnspruchVerlorenMelden();
            return false;
        }
        // The share cannot be read now: nothing is written until a later look finds the pair.
        paarUnganz_ = true;
        return false;
    }
    PhdDatei.Schliessen();
    PhfDatei.Schliessen();
    if (journal) {
        paarjournal::Zurueckspielen(paar);
        BeiseiteGelegtMelden(paar);
        paarBewacht_ = true;
        uebernommen_ = true;
        fremdesJournal_ = true;
    }
    // The pair changed since this program's own last change, while it held the claim.
    bool gleich = true;
    bool ganz = true;
    if (paarGemerkt_) {
        std::string verzeichnis;
        gleich =
            platform::ReadPlainFile(platform::PathOnDisk(paar.phd), kGroesstesVerzeichnis, verzeichnis) &&
            verzeichnis == paarVerzeichnis_;
    }
    if (!gleich) {
        // Another program wrote the directory after this one's last commit: the one this program
        // committed goes back in its place, under the pair's journal.
        qWarning(
            "The directory of %s was written by a program that does not hold its claim; the one "
            "committed last is put back",
            std::string(Basispfad).c_str());
        ganz = paarjournal::ErsetzenImPlatz(paar, nullptr, &paarVerzeichnis_) == 0;
    }
    PhfDatei.Oeffnen(String_class());
    PhdDatei.Oeffnen(String_class());
    // Until it is whole again nothing more is written into it: received exams wait.
    paarUnganz_ = !ganz;
    // The exam file was written too: what it holds under the entries is looked at, entry by entry
    // (late records in the room kept for them change no entry's exam).
    int verfehlt = 0;
    if (examFileGeschrieben && ganz) {
        const int anzeigen = PhfDatei.FehlerAnzeigen();
        PhfDatei.FehlerAnzeigen() = 0;  // a record cut off is counted, not shown as an error
        const int eintraege = PhdDatei.EintragAnzahl();
        for (int i = 0; i < eintraege; ++i) {
            if (PhdDatei.EintragLesen(i) != 0 || PhfDatei.PasstZuEintrag(PhdDatei.Eintrag()) != 1)
                ++verfehlt;
        }
        PhfDatei.FehlerAnzeigen() = anzeigen;
        if (verfehlt > 0)
            qWarning(
                "The exam file of %s was written by a program that does not hold its claim: %d "
                "entries do not show their exam",
                std::string(Basispfad).c_str(), verfehlt);
    }
    if (!gleich || verfehlt > 0) {
        std::string gesehen;
        if (!gleich)
            gesehen = Hinweistext(ganz ? kVerzeichnisZurueckText : kVerzeichnisNichtZurueckText);
        const std::string eintraege = verfehlt == 1 ? Hinweistext(kEinEintragVerfehltText)
                                      : verfehlt > 1
                                          ? Hinweistext(kEintraegeVerfehltText, {std::to_string(verfehlt)})
                                      : ganz ? Hinweistext(kJederEintragText)
                                             : std::string();
        if (!eintraege.empty())
            gesehen += (gesehen.empty() ? "" : " ") + eintraege;
        const NoticeCause_class::Scope eigene("");
        MessageDialog_class::WarningStanding(
            0, Hinweistext(kSpaeterGeschriebenText, {NameImHinweis(std::string(Datenbankpfad)), gesehen}));
        ZaehlerAktualisieren();
    }
    if (ganz)
        PaarMerken();
    return ganz;
}

// --- The journal at an open --------------------------------------------------------------------

bool VelmorinDatenbank_klasse::JournalAbschliessen(const paarjournal::Paar& paar, String_class& grund)
{
    int ergebnis = paarjournal::Zurueckspielen(paar);
    // A journal that cannot be read now (the share answers its read with an error) is never
    // removed: it is tried for a little while, then the open refuses and says so; the next open
    // (the import opens its databases at every pass) tries again.
    // A journal found readable after a try that failed is tried once more at once: the read that
    // failed may have been that try's own.
    const int64_t bis = platform::MonotonicMilliseconds() + kUnlesbarWartenMs;
    bool lesbarVersucht = false;
    while (ergebnis == -1 && platform::MonotonicMilliseconds() < bis) {
        const bool unlesbar = paarjournal::Pruefen(paar) == paarjournal::Stand::Unlesbar;
        if (!unlesbar && lesbarVersucht)
            break;
        lesbarVersucht = !unlesbar;
        if (unlesbar)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ergebnis = paarjournal::Zurueckspielen(paar);
    }
    // A change of another writer undone, or a journal set aside: that writer may still deliver
    // writes it made before (its share answering late); from here on the pair is watched.
    const bool beiseite = BeiseiteGelegtMelden(paar);
    if (beiseite || ergebnis == 1) {
        paarBewacht_ = true;
        uebernommen_ = true;
        fremdesJournal_ = fremdesJournal_ || beiseite;
    }
    if (ergebnis >= 0)
        return true;
    if (ergebnis == -2) {
        // The claim was taken over in this very moment: the pair is read as any reader reads it.
        SchreiberAufgeben();
        Schreibgeschuetzt = 1;
        schreiberFehlt_ = true;
        platform::ShareClaim::Holder halter;
        if (platform::ShareClaim::LiveHolder(SchreiberAnspruch(String_class(paar.phd)), halter))
            fremderSchreiber_ = halter.computer.empty() ? std::string("?") : halter.computer;
        return JournalAbwarten(paar, grund);
    }
    if (paarjournal::Pruefen(paar) == paarjournal::Stand::Unlesbar)
        grund = Hinweistext(kJournalUnlesbarText, {NameMitKonto(paarjournal::Betroffen(paar)),
                                                   std::to_string(paarjournal::UnlesbarGrenzeSekunden()),
                                                   std::to_string(platform::ShareClaim::LimitSeconds())});
    else
        grund = Hinweistext(kJournalNichtRueckgaengigText, {NameMitKonto(paarjournal::Betroffen(paar))});
    return false;
}

bool VelmorinDatenbank_klasse::JournalAbwarten(const paarjournal::Paar& paar, String_class& grund)
{
    switch (paarjournal::Pruefen(paar)) {
        case paarjournal::Stand::Keiner:
        case paarjournal::Stand::Unfertig:
        case paarjournal::Stand::Fremd:
            // Nothing of this pair is half changed: a journal cut short changed nothing yet, and
            // one of no change of this pair is none of its.
            return true;
        case paarjournal::Stand::Unlesbar:
            grund = Hinweistext(kJournalUnlesbarKurzText, {NameMitKonto(paarjournal::Betroffen(paar))});
            return false;
        case paarjournal::Stand::Eigener:
        case paarjournal::Stand::Verwaist:
            break;
    }
    platform::ShareClaim::Holder halter;
    if (platform::ShareClaim::LiveHolder(SchreiberAnspruch(String_class(paar.phd)), halter)) {
        // Its writer is at work: the change is committed or undone within moments.
        if (paarjournal::Abwarten(paar, kJournalWartenMs))
            return true;
        grund = WirdGeaendertText(halter.computer);
        return false;
    }
    // Nobody writes it: the change that was left unfinished is undone only by a program that may
    // write the database. Read before, the pair might show exams half filed or half deleted.
    grund = Hinweistext(kUnfertigText);
    // And where this account may not write it: that is why it is no program of this account.
    if (kontoVerwehrt_)
        grund += "\n\n" + KontoVerwehrtText(String_class(paar.phf));
    return false;
}

bool VelmorinDatenbank_klasse::BeiseiteGelegtMelden(const paarjournal::Paar& paar)
{
    // Told from the import's worker and from the thread of the kept claims as well.
    static std::mutex sperre;
    static std::set<std::string> gemeldet;
    const std::string wohin = paarjournal::BeiseiteGelegt(paar);
    if (wohin.empty())
        return false;
    {
        const std::lock_guard<std::mutex> guard(sperre);
        if (!gemeldet.insert(wohin).second)
            return false;
    }
    // Nobody may be at the computer: the notice stands, news of its own also where an open meets it.
    const NoticeCause_class::Scope eigene("");
    const std::string was = paarjournal::BeiseiteWas(paar);
    qWarning("The journal beside %s was not played back (%s): set aside as %s",
             platform::PathOnDisk(paar.phd).c_str(),
             was.empty() ? "it belonged to no change of it" : was.c_str(), wohin.c_str());
    const std::string worte = paarjournal::BeiseiteWasText(paar);
    MessageDialog_class::WarningStanding(
        0, Hinweistext(kJournalBeiseiteText,
                       {NameImHinweis(platform::PathOnDisk(paar.phd)),
                        worte.empty() ? Hinweistext(kKeineAenderungText) : worte,
                        NameImHinweis(paarjournal::BeiseiteVon(paar)), NameMitKonto(wohin)}));
    return true;
}
