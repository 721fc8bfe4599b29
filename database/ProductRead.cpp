// Reading a product database that another program may change while it is read: the state of the
// pair, the list read again when the pair changed, and the one reader of exams that delivers an
// exam only under the entry it belongs to.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "core/NoticeCause.h"
#include "core/NoticeName.h"
#include "core/NoticeText.h"
#include "core/ReceivingScope.h"
#include "database/ProductDatabase.h"
#include "database/TestListLink.h"
#include "formats/PairJournal.h"
#include "formats/PhdList.h"
#include "platform/EntryAside.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/ShareClaim.h"
#include "platform/WorkFolders.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExam.h"

namespace {

constexpr const char* kQuelle = "VelmoBnk";
constexpr int kGeaendertText = 32003;  // text ids
constexpr int kNichtGelesenText = 55000;
constexpr int kLiegengelassenText = 32813;  // a change left unfinished: what the next writer does
// Why a database is write-protected where the share does not let this account write its files.
constexpr int kKontoVerwehrtText = 32006;
// The database cannot be read now: the database, the cause seen, what it meant.
constexpr int kUnlesbarText = 55400;
constexpr int kUnlesbarGesperrtText = 55401;
constexpr int kUnlesbarWegText = 55402;
constexpr int kUnlesbarNichtGeoeffnetText = 55403;
constexpr int kUnlesbarWiederText = 55404;
// Another program's change of the pair stands; why the database is read-only here.
constexpr int kInArbeitText = 55442;
constexpr int kFremderSchreiberText = 55443;
constexpr int kAnspruchDesKontosText = 55444;
constexpr int kFremdesAmAnspruchText = 55445;
constexpr int kKeinAnspruchText = 55446;
// Reads that a change of the pair crossed are made again this often before the reader gives up.
constexpr int kVersuche = 5;
// After this many exams that cannot be read the rest of a selection is left.
constexpr int kLesefehlerHoechstens = 7;
constexpr int64_t kStundeNs = int64_t{3600} * 1000000000;

// The cause of the notice that another program's change of the pair `basis` stands.
std::string InArbeitUrsache(const String_class& basis)
{
    return "database being changed by another program: " + std::string(basis);
}

bool GleicheMarke(const platform::FileMark& a, const platform::FileMark& b)
{
    if (a == b)
        return true;
    platform::FileMark verschoben = b;
    verschoben.writeNs = a.writeNs;
    return verschoben == a && std::llabs(a.writeNs - b.writeNs) == kStundeNs;
}

}  // namespace

VelmorinDatenbank_klasse::PaarStand VelmorinDatenbank_klasse::PaarStandAufDisk()
{
    PaarStand stand;
    stand.phf = platform::MarkOf(PhfDatei.DateiName());
    stand.phd = platform::MarkOf(PhdDatei.DateiName());
    if (!Basispfad.empty())
        stand.journal = !paarjournal::Namen({Basispfad + ".phf", std::string(Basispfad + ".phd")}).empty();
    return stand;
}

bool VelmorinDatenbank_klasse::GleicherStand(const PaarStand& a, const PaarStand& b)
{
    return a.journal == b.journal && GleicheMarke(a.phf, b.phf) && GleicheMarke(a.phd, b.phd);
}

bool VelmorinDatenbank_klasse::JournalAbwarten(int ms) const
{
    if (Basispfad.empty())
        return true;
    const paarjournal::Paar paar{Basispfad + ".phf", std::string(Basispfad + ".phd")};
    if (paarjournal::Namen(paar).empty())
        return true;
    switch (paarjournal::Pruefen(paar)) {
        case paarjournal::Stand::Keiner:
        case paarjournal::Stand::Unfertig:
        case paarjournal::Stand::Fremd:
            return true;
        default:
            return paarjournal::Abwarten(paar, ms);
    }
}

void VelmorinDatenbank_klasse::StandLesen()
{
    File_klasse phd;
    phd.NameSetzen(PhdDatei.DateiName());
    DateiStatus status;
    phd.StatusLesen(&status, 0);
    Aenderungsdatum = status.AenderDatum;
    Aenderungszeit = status.AenderZeit;
    for (int versuch = 1;; ++versuch) {
        // Another program's change of the pair is waited for; a reader that must not write never
        // counts a pair half changed.
        if (Schreibgeschuetzt)
            JournalAbwarten(kJournalMomentMs);
        const PaarStand vorher = PaarStandAufDisk();
        // Files that another program replaced as a whole are read as they are now in place.
        PhdDatei.Schliessen();
        PhfDatei.Schliessen();
        PhfDatei.Oeffnen("");
        PhdDatei.Oeffnen("");
        Status.Eintraege = PhdDatei.EintragAnzahl();
        Status.Reserve = PhfDatei.RecordAnzahl() - Status.Eintraege;
        stand_ = PaarStandAufDisk();
        if (stand_ == vorher || versuch >= kVersuche)
            break;
    }
    if (PhdDatei.Datei() && Status.Eintraege >= 0)
        gezaehlteEintraege_ = Status.Eintraege;
    // Read again: that it could not be is over.
    if (unlesbarGemeldet_ && PhfDatei.Datei() && PhdDatei.Datei() && Status.Eintraege >= 0) {
        unlesbarGemeldet_ = false;
        NoticeCause_class::Gone(UnlesbarUrsache(Basispfad));
    }
}

std::string VelmorinDatenbank_klasse::GeaendertUrsache(const String_class& basis)
{
    return "database changed by another program: " + std::string(basis);
}

std::string VelmorinDatenbank_klasse::UnlesbarUrsache(const String_class& basis)
{
    return "database cannot be read now: " + std::string(basis);
}

void VelmorinDatenbank_klasse::UnlesbarZeigen(bool melden)
{
    // Its files are closed (the list shows no rows and no count) and opened again once the pair
    // stands at its path again; not in the middle of a change of the database.
    if (!ReceivingScope_klasse::DatenbankArbeit::Laeuft())
        DateienWiederAnbinden();
    if (!DateienZu() && DateienAmPfad() && PhfDatei.Datei() && PhdDatei.Datei() &&
        platform::MarkOf(PhdDatei.DateiName()).exists)
        return;  // back
    if (!melden)
        return;
    unlesbarGemeldet_ = true;
    NoticeCause_class::Tell(UnlesbarUrsache(Basispfad), 0, UnlesbarText(kUnlesbarWiederText));
}

std::string VelmorinDatenbank_klasse::UnlesbarText(int folge)
{
    int grund = kUnlesbarNichtGeoeffnetText;
    for (File_klasse* datei : {static_cast<File_klasse*>(&PhfDatei), static_cast<File_klasse*>(&PhdDatei)}) {
        struct stat info {};
        if (platform::BelowWorkFolder(std::string(datei->DateiName())).Stat(info, false))
            continue;
        grund = errno == EACCES || errno == EPERM ? kUnlesbarGesperrtText : kUnlesbarWegText;
        break;
    }
    return Hinweistext(kUnlesbarText, {NameImHinweis(std::string(Datenbankpfad)), Hinweistext(grund),
                                       folge ? Hinweistext(folge) : std::string()});
}

void VelmorinDatenbank_klasse::InArbeitMelden(bool steht)
{
    const std::string ursache = InArbeitUrsache(Basispfad);
    if (!steht) {
        if (inArbeit_ != InArbeit::Nicht)
            NoticeCause_class::Gone(ursache);
        inArbeit_ = InArbeit::Nicht;
        return;
    }
    // The program that changes the pair keeps its claim renewed; once it no longer does (it ended,
    // or hangs), its change was left unfinished, and it is the next writer's open that settles it.
    platform::ShareClaim::Holder halter;
    const bool laeuft =
        !Basispfad.empty() && platform::ShareClaim::LiveHolder(SchreiberAnspruch(Basispfad + ".phd"), halter);
    const InArbeit jetzt = laeuft ? InArbeit::Laeuft : InArbeit::Liegengelassen;
    if (jetzt == inArbeit_)
        return;
    String_class text;
    if (laeuft) {
        text = Hinweistext(kInArbeitText, {NameImHinweis(std::string(Datenbankpfad))});
    } else {
        text = Hinweistext(kLiegengelassenText, {NameImHinweis(std::string(Datenbankpfad))});
    }
    // One notice of the change stands: the one told before goes with it.
    NoticeCause_class::Gone(ursache);
    {
        const NoticeCause_class::Scope scope(ursache);
        MessageDialog_class::InformationStanding(0, text);
    }
    inArbeit_ = jetzt;
}

void VelmorinDatenbank_klasse::FremdeAenderungVorbei()
{
    InArbeitMelden(false);
    if (geaendertGemeldet_) {
        NoticeCause_class::Gone(GeaendertUrsache(Basispfad));
        geaendertGemeldet_ = false;
    }
}

void VelmorinDatenbank_klasse::ListeNeuLesen(bool melden)
{
    InArbeitMelden(false);
    // Found by the idle check perhaps, with nobody at the computer: the notice only informs, so it
    // stands and holds up nothing (the import goes on under it). Told once while another program
    // writes the database, however many exams it files meanwhile (also after the user closed it).
    if (melden && !geaendertGemeldet_) {
        NoticeCause_class::Tell(GeaendertUrsache(Basispfad), kGeaendertText, "");
        geaendertGemeldet_ = true;
    }
    // The row the user works on: rebuilt, the list would mark its first row, and the other
    // program's filing or sorting moves the rows, so that Enter, the Display menu and a display's
    // title would name another exam than the one the user marked.
    String_class aktuelleZeile;
    if (testlisteFenster_ && testlisteFenster_->Listbox()) {
        int zeile = -1;
        aktuelleZeile = testlisteFenster_->Listbox()->AktuellerEintrag(zeile);
        if (zeile < 0)
            aktuelleZeile.clear();
    }
    for (int versuch = 1;; ++versuch) {
        StandLesen();
        if (!testlisteFenster_)
            break;
        // The list's lines are read after the counts: a change in between reads both again.
        testlisteFenster_->Aktualisieren();
        if (PaarStandAufDisk() == stand_ || versuch >= kVersuche)
            break;
    }
    // It stays on its entry where that still stands (else the first row is marked, as after any
    // rebuild).
    if (testlisteFenster_ && !aktuelleZeile.IsBlank()) {
        const int zeile = PhdDatei.ZeileSuchenFelder(aktuelleZeile, 0, 4);
        if (zeile >= 0) {
            testlisteFenster_->ZeileSichtbarMachen(zeile);
            testlisteFenster_->StatusAktualisieren();
        }
    }
    if (melden && testlisteFenster_)
        testlisteFenster_->NachVorneHolen();
}

int VelmorinDatenbank_klasse::AenderungVonAussenPruefen()
{
    if (!Schreibgeschuetzt)
        return 0;
    // Told where the user works with the list; in the background (another window in front) the
    // list follows quietly.
    const bool melden = !testlisteFenster_ || testlisteFenster_->IstAktiv() || LinkAuswahlLaeuft == 1;
    const PaarStand jetzt = PaarStandAufDisk();
    // A folder that went (or does not answer) is no change of another program: the list says that
    // it cannot be read now, and is read again once the pair is back.
    if (Geoeffnet && !NeueDatenbank && (!jetzt.phd.exists || !jetzt.phf.exists || DateienZu())) {
        // Told once as it goes (a look of the user's own, Show say, tells it again once closed).
        const bool warLesbar = !DateienZu();
        UnlesbarZeigen(melden && warLesbar);
        return warLesbar || !DateienZu() ? 1 : 0;
    }
    // The other program holds the claim no more: that it changes the database is over.
    platform::ShareClaim::Holder halter;
    if (geaendertGemeldet_ && !Basispfad.empty() &&
        !platform::ShareClaim::LiveHolder(SchreiberAnspruch(Basispfad + ".phd"), halter))
        FremdeAenderungVorbei();
    // No change stands any more (committed, or undone by the next writer's open): what was told of
    // it goes, also where the pair is as the list last read it.
    if (!jetzt.journal)
        InArbeitMelden(false);
    if (GleicherStand(jetzt, stand_))
        return 0;
    // Another program changes the pair right now: nothing is read until it is through (waited for
    // a moment, once for each state of the pair: a writer that hangs in its change holds up no
    // window), and what the caller was about to do with the list waits too. A change that still
    // stands at a later check is told.
    if (jetzt.journal && jetzt == journalGewartet_) {
        InArbeitMelden(true);
        return 1;
    }
    if (jetzt.journal && !JournalAbwarten(kJournalMomentMs)) {
        journalGewartet_ = jetzt;
        return 1;
    }
    ListeNeuLesen(melden);
    return 1;
}

int VelmorinDatenbank_klasse::ExamsLesen(const Table_class& auswahl, Table_class* ergebnis, uint8_t* ausgabe,
                                         bool unterZeilen)
{
    MemoryManager_klasse& speicher = GFRohdaten_klasse::SpeicherVerwalter();
    if (ergebnis) {
        ergebnis->ForEach([&](int32_t, void* block) {
            if (block)
                speicher.Free(block);
            else
                FehlerMelden(-1, "ExamsLesen", kQuelle, 519);
        });
        ergebnis->RemoveAll();
    }
    if (auswahl.IsEmpty())
        return 0;
    // Another program may change the pair: the claim's holder elsewhere, or the one that took this
    // program's claim over.
    const bool fremd = Schreibgeschuetzt || IstSchreibgeschuetzt();
    TestlisteListbox_klasse* liste =
        unterZeilen && testlisteFenster_ ? testlisteFenster_->Listbox() : nullptr;

    struct Gelesen {
        int32_t eintrag;
        std::vector<uint8_t> block;
    };
    std::vector<Gelesen> gelesen;
    int fehlgeschlagen = 0;
    for (int versuch = 1;; ++versuch) {
        if (fremd && !JournalAbwarten(kJournalWartenMs)) {
            InArbeitMelden(true);
            return kInArbeit;
        }
        const PaarStand vorher = PaarStandAufDisk();
        // Its folder went (or does not answer): said as such, never as another program's change.
        if (Geoeffnet && !NeueDatenbank && (!vorher.phd.exists || !vorher.phf.exists || DateienZu())) {
            UnlesbarZeigen(true);
            return liste ? kNeuGelesen : -static_cast<int>(auswahl.GetCount());
        }
        // The rows were read before the pair last changed.
        if (fremd && liste && !GleicherStand(vorher, stand_)) {
            ListeNeuLesen(true);
            return kNeuGelesen;
        }
        gelesen.clear();
        fehlgeschlagen = 0;
        bool andereZeile = false;
        const int eintraege = PhdDatei.EintragAnzahl();
        Table_class::Pos pos = auswahl.GetStartPosition();
        while (pos && !andereZeile && fehlgeschlagen < kLesefehlerHoechstens) {
            int32_t index = 0;
            void* wert = nullptr;
            auswahl.GetNextAssoc(pos, index, wert);
            const auto* zeile =
                liste ? static_cast<const String_class*>(liste->ZeilenPuffer().GetAt(index)) : nullptr;
            if (index < 0 || index >= eintraege || PhdDatei.EintragLesen(index) != 0) {
                // A row of the list that the directory does not hold (any more).
                andereZeile = zeile != nullptr;
                ++fehlgeschlagen;
                continue;
            }
            const PhdRecord_klasse eintrag = PhdDatei.Eintrag();
            if (zeile) {
                // The row shows this entry (a row shown as damaged, with the damage mark).
                String_class soll;
                PhdDatei.ZeileFormatieren(soll, -1);
                if (soll != *zeile) {
                    PhdDatei.Eintrag().Programm = phd::kBeschaedigt;
                    PhdDatei.ZeileFormatieren(soll, -1);
                    andereZeile = soll != *zeile;
                }
            }
            std::vector<uint8_t> block(rohblock::kGroesse);
            if (andereZeile || PhfDatei.RecordLesen(eintrag) != 0 ||
                PhfDatei.RohblockErstellen(block.data()) != 0) {
                ++fehlgeschlagen;
                continue;
            }
            gelesen.push_back({index, std::move(block)});
        }
        const PaarStand nachher = PaarStandAufDisk();
        if (!GleicherStand(vorher, nachher)) {
            // A change came in between: what was read may be of two states of the pair.
            if (versuch < kVersuche)
                continue;
            if (liste)
                ListeNeuLesen(true);
            return liste ? kNeuGelesen : -static_cast<int>(auswahl.GetCount());
        }
        if (andereZeile) {
            ListeNeuLesen(fremd);
            return kNeuGelesen;
        }
        break;
    }

    for (Gelesen& exam : gelesen) {
        if (ausgabe) {
            std::memcpy(ausgabe, exam.block.data(), rohblock::kGroesse);
            ausgabe += rohblock::kGroesse;
        }
        if (!ergebnis)
            continue;
        void* block = speicher.Alloc(rohblock::kGroesse, 1);
        if (!block) {
            FehlerMelden(-4, "ExamsLesen", kQuelle, 584);
            ++fehlgeschlagen;
            continue;
        }
        std::memcpy(block, exam.block.data(), rohblock::kGroesse);
        if (ergebnis->Add(exam.eintrag, block)) {
            if (ergebnis->KeepOrdered)
                ergebnis->InsertOrdered(exam.eintrag, block);
        } else {
            speicher.Free(block);
        }
    }
    if (fehlgeschlagen > 0)
        MeldungAnzeigen(kNichtGelesenText, String_class(fehlgeschlagen), String_class(), String_class(),
                        String_class(), 0);
    return -fehlgeschlagen;
}

std::string VelmorinDatenbank_klasse::KontoVerwehrtText(const String_class& pfad)
{
    String_class text;
    text.LoadText(kKontoVerwehrtText);
    const std::string konto = platform::UserName();
    text.Replace("%1", konto.empty() ? String_class("?") : String_class(konto), 1, 1);
    return std::string(text) + "\n\n    " + std::string(pfad);
}

std::string VelmorinDatenbank_klasse::SchreibschutzGrund()
{
    // The plain cause where this account may not write the database: no program of it takes the
    // claim, whoever else writes.
    if (kontoVerwehrt_)
        return "\n\n" + KontoVerwehrtText(Datenbankpfad.empty() ? Basispfad + ".phf" : Datenbankpfad);
    // The claim that decides who writes, named with the account that owns what stands there, so
    // that the clinic's administrator can act (any account of the group may have put it there).
    const std::string anspruch = Basispfad.empty() ? std::string() : SchreiberAnspruch(Basispfad + ".phd");
    // (A claim file is far smaller than this.)
    const platform::EntryAtName an =
        anspruch.empty() ? platform::EntryAtName() : platform::LookAtEntry(anspruch, 2048);
    const std::string datenbank = NameImHinweis(std::string(Datenbankpfad));
    if (!fremderSchreiber_.empty())
        return Hinweistext(kFremderSchreiberText,
                           {datenbank, fremderSchreiber_,
                            // The account only where it is another's: on a share mounted for one
                            // account every file is this one's, whoever wrote it.
                            an.stands && !an.ownAccount
                                ? Hinweistext(kAnspruchDesKontosText, {NameImHinweis(anspruch), an.owner})
                                : std::string()});
    if (schreiberFehlt_) {
        // Something at the claim's name that no program writes there: it holds until it is set
        // aside (once nobody is seen changing it).
        if (an.odd)
            return Hinweistext(kFremdesAmAnspruchText,
                               {datenbank, NameImHinweis(anspruch), EintragMitKonto(an.info, an.unreadable)});
        return Hinweistext(kKeinAnspruchText,
                           {datenbank, anspruch.empty() ? std::string("?") : NameImHinweis(anspruch)});
    }
    return std::string();
}
