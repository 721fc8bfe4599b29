// The exam database changed in place under its rollback journal (formats/PairJournal.h): a stop at
// any write step, on a local disk and on a share that refuses renames and removals of files held
// open (smbnetfs), leaves a pair that the next open makes whole with every exam that was filed; a
// second, read-only open of the database never stops a batch; a journal cut short changes nothing;
// the holder of the pair's claim settles whatever else stands at the journal's name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "formats/PairCommit.h"
#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhfFile.h"
#include "formats/PhfRecord.h"
#include "formats/WriteSteps.h"
#include "platform/FileFaults.h"
#include "platform/FileSystemKinds.h"
#include "platform/HolderIdentity.h"
#include "platform/RenewalWatch.h"
#include "platform/ShareClaim.h"
#include "tests/formats/JournalBytes.h"
#include "tests/formats/PhdFixture.h"
#include "tests/support/TestEnv.h"
#include "visualfield/RawExam.h"

using phdtest::Datenbank;

namespace {

struct Boden {
    const char* name;
    platform::FileSystemProfile antworten;
};
// The share: no hard links or rename flags, renames and removals of files held open refused.
const Boden kBoeden[] = {{"local disk", {}},
                         {"share refusing changes of open files", {0, EPERM, EINVAL, 0, EBUSY}}};

int gZiel = 0;
int gZaehler = 0;

void BeiSchrittToeten(const char* /*schritt*/)
{
    if (++gZaehler == gZiel)
        ::kill(::getpid(), SIGKILL);
}

// The database's own exams 0, 3 and 6 again under other names (from `erster` on), filed in one
// batch.
int DreiEinfuegen(Datenbank& db, char erster = 'A')
{
    Table_class auswahl;
    void* wert = reinterpret_cast<void*>(-1);
    for (int i : {0, 3, 6})
        auswahl.Add(i, wert);
    Table_class bloecke;
    if (db.phf.RohdatenLesen(auswahl, &bloecke, nullptr) != 0)
        return -1;
    // The blocks read stay ours, stored or not.
    std::vector<void*> eigene;
    Table_class::Pos pos = bloecke.GetStartPosition();
    while (pos) {
        int32_t k = 0;
        void* block = nullptr;
        bloecke.GetNextAssoc(pos, k, block);
        static_cast<uint8_t*>(block)[rohblock::kPatientName] = static_cast<uint8_t>(erster + k);
        eigene.push_back(block);
    }
    const int ergebnis = db.phf.RohdatenEinfuegen(bloecke, 1, 1, 0);
    for (void* block : eigene)
        GFRohdaten_klasse::SpeicherVerwalter().Free(block);
    return ergebnis >= 0 && db.phf.SchreibFehler() == 0 ? 0 : -1;
}

std::string FrischeDatenbank(const std::string& name)
{
    const std::string ordner = testenv::FreshDir(name);
    Datenbank db(ordner);
    db.Kopieren("patients.phf", "patients.phd");
    return ordner;
}

std::vector<std::string> Namen(const std::string& ordner)
{
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(ordner))
        namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

}  // namespace

// In a child process with the file system's answers, a second program's view of the database
// open read-only all along (its files held open), the batch of three exams and then a rewrite of
// the directory (a sort) are stopped at every write step in turn. After each stop the next open
// finds the pair whole: every entry numbers its own record, the three exams all there or none,
// all there once the batch was reported filed, and nothing beside the pair.
TEST(PairJournal, AStopAtEveryStepLeavesThePairWholeWithEveryFiledExam)
{
    for (const Boden& boden : kBoeden) {
        SCOPED_TRACE(boden.name);
        int schritt = 1;
        for (; schritt < 100; ++schritt) {
            SCOPED_TRACE("stopped at write step " + std::to_string(schritt));
            const std::string ordner = FrischeDatenbank("journal-stop-" + std::to_string(schritt));
            const std::string gemeldet = ordner + "/../filed-" + std::to_string(schritt);
            std::filesystem::remove(gemeldet);
            const pid_t kind = ::fork();
            if (kind == 0) {
                platform::SimulateFileSystem(boden.antworten);
                Datenbank betrachter(ordner);
                betrachter.phf.NurLesenSetzen(1);
                betrachter.phd.NurLesenSetzen(1);
                gZiel = schritt;
                formats::SchreibSchrittHakenSetzen(&BeiSchrittToeten);
                Datenbank db(ordner);
                if (betrachter.Oeffnen() != 0 || db.Oeffnen() != 0 || DreiEinfuegen(db) != 0)
                    ::_exit(1);
                std::ofstream(gemeldet) << "filed";
                ::_exit(db.phd.DirectorySortieren(2, 0) == 0 ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(kind, &status, 0), kind);
            const bool getoetet = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            EXPECT_TRUE(getoetet || (WIFEXITED(status) && WEXITSTATUS(status) == 0));

            Datenbank db(ordner);
            ASSERT_EQ(db.Oeffnen(0), 0);
            EXPECT_TRUE(phdtest::Konsistent(db));
            EXPECT_EQ(db.phf.RecordAnzahl(), db.phd.EintragAnzahl());
            const int eintraege = db.phd.EintragAnzahl();
            if (std::filesystem::exists(gemeldet))
                EXPECT_EQ(eintraege, 10);
            else
                EXPECT_TRUE(eintraege == 7 || eintraege == 10) << eintraege;
            EXPECT_EQ(Namen(ordner), (std::vector<std::string>{"db.phd", "db.phf"}));
            if (!getoetet)
                break;
        }
        EXPECT_GE(schritt, 4) << "write steps of the batch and the sort";
    }
}

// A second program's read-only open of the database during the batches (a computer that views
// it; on a share it holds the files open, so no rename or removal of them can succeed) stops
// none of them, on either file system, and sees the exams once it reads the files anew.
TEST(PairJournal, ASecondReadOnlyOpenDoesNotStopTheBatches)
{
    for (const Boden& boden : kBoeden) {
        SCOPED_TRACE(boden.name);
        const std::string ordner = FrischeDatenbank("journal-betrachter");
        platform::SimulateFileSystem(boden.antworten);
        Datenbank betrachter(ordner);
        betrachter.phf.NurLesenSetzen(1);
        betrachter.phd.NurLesenSetzen(1);
        ASSERT_EQ(betrachter.Oeffnen(), 0);
        Datenbank db(ordner);
        ASSERT_EQ(db.Oeffnen(), 0);
        for (int runde = 0; runde < 3; ++runde)
            EXPECT_EQ(DreiEinfuegen(db, static_cast<char>('A' + 10 * runde)), 0) << "batch " << runde;
        EXPECT_EQ(db.phd.DirectorySortieren(2, 0), 0);
        EXPECT_EQ(betrachter.phd.EintragAnzahl(), 16);
        EXPECT_EQ(betrachter.phf.RecordAnzahl(), 16);
        platform::SimulateFileSystem({});
        EXPECT_EQ(Namen(ordner), (std::vector<std::string>{"db.phd", "db.phf"}));
    }
}

namespace {

// Claims: the one this program holds, another program's (ousted, hung or dead).
constexpr const char* kUnser = "0000000000000000000000000000000b";
constexpr const char* kFremd = "0000000000000000000000000000000a";

std::string Lesen(const std::string& pfad)
{
    std::ifstream datei(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(datei), {});
}

void Schreiben(const std::string& pfad, const std::string& inhalt)
{
    std::ofstream(pfad, std::ios::binary | std::ios::trunc) << inhalt;
}

std::string Satz(char zeichen)
{
    return std::string(phf::kSatzGroesse, zeichen);
}

using journalbytes::I32;
using journalbytes::Text;

// A journal as a writer of another program leaves it: version 2 names the writer, its claim and
// the pair; version 1 (an earlier build) the process and the computer.
std::string Journal(int version, const std::string& halter, const std::string& anspruch,
                    const std::string& phf, const std::string& phd, const int64_t alt[2],
                    const int64_t neu[2], const std::vector<paarjournal::Bereich>& bereiche)
{
    std::string bytes = "VJRN";
    I32(bytes, version);
    if (version == 2) {
        Text(bytes, halter);
        Text(bytes, anspruch);
        Text(bytes, phf);
        Text(bytes, phd);
        for (const int64_t l : {alt[0], alt[1], neu[0], neu[1]})
            I32(bytes, l);
    } else {
        I32(bytes, std::atoll(halter.c_str()));
        char rechner[256] = {};
        ::gethostname(rechner, sizeof rechner - 1);
        Text(bytes, rechner);
        I32(bytes, alt[0]);
        I32(bytes, alt[1]);
    }
    I32(bytes, static_cast<int64_t>(bereiche.size()));
    for (const paarjournal::Bereich& b : bereiche) {
        I32(bytes, b.datei);
        I32(bytes, b.stelle);
        Text(bytes, b.alt);
    }
    return journalbytes::Abgeschlossen(bytes);
}

std::string Rechner()
{
    char rechner[256] = {};
    ::gethostname(rechner, sizeof rechner - 1);
    return rechner;
}

// A holder line of another process of this computer: process 1, or the one that started the tests.
std::string AndererHalter(int64_t prozess)
{
    platform::HolderIdentity wer = platform::OwnHolder();
    wer.token = "00000000000000000000000000000042";
    wer.pid = prozess;
    wer.started = 1;
    return platform::HolderLine(wer);
}

int64_t GroessterSpeicherKb()
{
    struct rusage nutzung {};
    ::getrusage(RUSAGE_SELF, &nutzung);
    return nutzung.ru_maxrss;
}

// One pair in a folder of its own: two exam records and a directory, which a change of another
// program turned into three records (the second changed) and a new directory.
struct Fall {
    explicit Fall(const std::string& name)
        : ordner(testenv::FreshDir(name)), paar{ordner + "/db.phf", ordner + "/db.phd"}
    {
        Schreiben(paar.phf, altPhf);
        Schreiben(paar.phd, altPhd);
    }

    void Halten(
        const char* anspruch, std::function<bool()> bestaetigen = [] { return true; })
    {
        paarjournal::SchreiberSetzen(paar, {anspruch, std::move(bestaetigen)});
    }
    // This program's claim, taken over from a holder of the claim `vorher` that did not give it
    // back (of an earlier build: its process and computer).
    void Uebernehmen(
        const char* vorher, long prozess = 0, std::function<bool()> bestaetigen = [] { return true; })
    {
        paarjournal::SchreiberSetzen(paar, {kUnser, std::move(bestaetigen), vorher, Rechner(), prozess});
    }
    // The change of another program under its claim, written as far as its writer came; then
    // this program holds the claim.
    void FremdeAenderung()
    {
        const pid_t kind = ::fork();
        if (kind == 0) {
            Halten(kFremd);
            if (!paarjournal::Schreiben(paar, 2 * phf::kSatzGroesse, 13, 3 * phf::kSatzGroesse, 15, bereiche))
                ::_exit(1);
            Gelassen();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // What this program's own claim would announce and keep for the same change.
    std::string JournalBytes(int version, const std::string& halter, const char* anspruch,
                             const std::string& phf = "DB.PHF", const std::string& phd = "db.phd") const
    {
        const int64_t alt[2] = {2 * phf::kSatzGroesse, 13};
        const int64_t neu[2] = {3 * phf::kSatzGroesse, 15};
        return Journal(version, halter, anspruch, phf, phd, alt, neu, bereiche);
    }
    void Gelassen()
    {
        Schreiben(paar.phf, neuPhf);
        Schreiben(paar.phd, neuPhd);
    }
    // The name of the journal a row plants: the one of the claim it names (a journal of the first
    // layout names none and stood at the bare name).
    std::string Name() const { return paarjournal::Name(paar, journalAnspruch); }

    std::string ordner;
    paarjournal::Paar paar;
    const std::string altPhf = Satz('A') + Satz('B');
    const std::string altPhd = "old directory";
    const std::string neuPhf = Satz('A') + Satz('b') + Satz('C');
    const std::string neuPhd = "new directory!!";
    const std::vector<paarjournal::Bereich> bereiche{{0, phf::kSatzGroesse, Satz('B')},
                                                     {1, 0, "old directory"}};
    int64_t speicherVorher = 0;
    std::string journalAnspruch = kFremd;
};

enum class Danach {
    Alt,       // the old bytes are back (the exam file as long as the row says)
    Gelassen,  // the pair as the writer left it
};

struct Zeile {
    const char* name;
    std::function<void(Fall&)> pflanzen;  // the journal (or what stands at its name) and the pair
    paarjournal::Stand stand;             // what Pruefen tells this program
    bool abwarten;                        // what a reader's Abwarten(0) says
    bool neuesPaar;                       // settled as a pair made anew, else by Zurueckspielen
    int zurueck;                          // Zurueckspielen's result (NeuesPaar: 1 true, 0 false)
    Danach danach;
    int phfSaetze;                      // the exam file's length in records after it (Alt)
    bool bleibt;                        // the journal stays at its name
    bool beiseite;                      // set aside beside the pair and told
    std::function<void(Fall&)> weiter;  // what the row checks beyond that
};

}  // namespace

// What stands beside a pair when its claim's holder settles it, a row each: a whole journal of
// the claim it took over is played back (no process id blocks it), leaving the exam file as long
// as that claim's writer announced; one that cannot be read now is never removed, one this
// program may not read is set aside once it stood unchanged for the limit; a journal of another
// pair, of a claim not taken over (a backup's, a late one after the taker closed, an invented or
// a copied token), at the bare name or another claim's name, of an earlier build, of an account that may not
// write the pair, one whose lengths or regions do not check out or do not fit the pair (80 MB of zeros), one
// of 2 GiB and a folder are set aside and told, never played back; a late journal of an ousted writer is set
// aside; nothing is written under a lost claim.
TEST(PairJournal, TheClaimsHolderSettlesWhatStandsBesideThePair)
{
    using paarjournal::Stand;
    const std::vector<Zeile> zeilen{
        {"a whole journal of the claim taken over",
         [](Fall& f) {
             f.FremdeAenderung();
             f.Uebernehmen(kFremd);
         },
         Stand::Verwaist, false, false, 1, Danach::Alt, 3, false, false,
         [](Fall& f) {
             // This program files a record after the reserve; the ousted writer's late write of
             // its third record lands in the reserve, on no record of this program's.
             std::ofstream(f.paar.phf, std::ios::binary | std::ios::app) << Satz('N');
             const int fd = ::open(f.paar.phf.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, Satz('C').data(), phf::kSatzGroesse, 2 * phf::kSatzGroesse),
                       phf::kSatzGroesse);
             ::close(fd);
             EXPECT_EQ(Lesen(f.paar.phf), f.altPhf + Satz('C') + Satz('N'));
         }},
        {"a journal unreadable once",
         [](Fall& f) {
             f.FremdeAenderung();
             f.Uebernehmen(kFremd);
             const std::string name = std::filesystem::canonical(f.Name()).string();
             ASSERT_TRUE(platform::SetFileFaults("open EIO count=3 " + name));
         },
         Stand::Unlesbar, false, false, -1, Danach::Gelassen, 0, true, false,
         [](Fall& f) {
             platform::ClearFileFaults();
             EXPECT_EQ(paarjournal::Zurueckspielen(f.paar), 1) << "played back at the next try";
             EXPECT_EQ(Lesen(f.paar.phf), f.altPhf + Satz('C')) << "its third record kept as reserve";
             EXPECT_EQ(Lesen(f.paar.phd), f.altPhd);
         }},
        {"a journal of another pair",
         [](Fall& f) {
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd, "other.phf", "other.phd"));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"a stale journal beside a pair made anew",
         [](Fall& f) {
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             f.Gelassen();
         },
         Stand::Fremd, true, true, 1, Danach::Gelassen, 0, false, true, nullptr},
        {"a journal of a claim not taken over (a late one after its taker closed, a backup's)",
         [](Fall& f) {
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true,
         [](Fall& f) {
             EXPECT_NE(paarjournal::BeiseiteWas(f.paar).find("did not take over"), std::string::npos);
         }},
        {"a journal copying the token of the claim held now",
         [](Fall& f) {
             f.Uebernehmen(kFremd);
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kUnser));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"a journal of the claim taken over by a member who may only read the pair",
         [](Fall& f) {
             f.Uebernehmen(kFremd);
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             f.Gelassen();
             for (const std::string& datei : {f.paar.phf, f.paar.phd})
                 ASSERT_EQ(::chmod(datei.c_str(), 0640), 0);
             ASSERT_EQ(::chown(f.Name().c_str(), 4242, 4242), 0) << "needs root, as the clinic rows";
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true,
         [](Fall& f) {
             EXPECT_NE(paarjournal::BeiseiteWas(f.paar).find("may not write"), std::string::npos);
         }},
        {"a journal of the claim taken over whose lengths do not fit the pair",
         [](Fall& f) {
             f.Uebernehmen(kFremd);
             const int64_t alt[2] = {4 * phf::kSatzGroesse, 13};
             const int64_t neu[2] = {-1, -1};
             Schreiben(f.Name(),
                       Journal(2, AndererHalter(1), kFremd, "db.phf", "db.phd", alt, neu, f.bereiche));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"an earlier build's journal of 80 MB of zeros naming the process taken over",
         [](Fall& f) {
             f.journalAnspruch.clear();
             f.Uebernehmen("", ::getppid());
             const int64_t alt[2] = {65536 * phf::kSatzGroesse, 0};
             const int64_t neu[2] = {-1, -1};
             Schreiben(f.Name(), Journal(1, std::to_string(::getppid()), "", "", "", alt, neu,
                                         {{0, 0, std::string(65536 * phf::kSatzGroesse, '\0')}}));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"a file this program may not read",
         [](Fall& f) {
             f.Uebernehmen(kFremd);
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             f.Gelassen();
             ASSERT_TRUE(
                 platform::SetFileFaults("open EACCES " + std::filesystem::canonical(f.Name()).string()));
         },
         Stand::Unlesbar, false, false, -1, Danach::Gelassen, 0, true, false,
         [](Fall& f) {
             // Set aside once it stood unchanged for a claim's limit, as any holder's file.
             const auto jetzt = std::chrono::steady_clock::now();
             platform::SetRenewalClock(
                 [jetzt] { return jetzt + std::chrono::seconds(platform::ShareClaim::LimitSeconds() + 1); });
             EXPECT_EQ(paarjournal::Zurueckspielen(f.paar), 0);
             platform::SetRenewalClock(nullptr);
             EXPECT_FALSE(std::filesystem::exists(f.Name()));
             EXPECT_TRUE(std::filesystem::exists(paarjournal::BeiseiteGelegt(f.paar)));
             EXPECT_NE(paarjournal::BeiseiteWas(f.paar).find("may not read"), std::string::npos);
             EXPECT_EQ(Lesen(f.paar.phd), f.neuPhd);
         }},
        {"a journal naming process 1 (its writer came as far as the second record)",
         [](Fall& f) {
             f.Uebernehmen(kFremd);
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             Schreiben(f.paar.phf, Satz('A') + Satz('b'));
         },
         Stand::Verwaist, false, false, 1, Danach::Alt, 3, false, false,
         [](Fall& f) { EXPECT_EQ(Lesen(f.paar.phf), f.altPhf + std::string(phf::kSatzGroesse, '\0')); }},
        {"a journal at the bare name, even naming the process whose claim was taken over",
         [](Fall& f) {
             f.journalAnspruch.clear();
             f.Uebernehmen("", ::getppid());
             Schreiben(f.Name(), f.JournalBytes(1, std::to_string(::getppid()), ""));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"a journal of the claim taken over at the bare name",
         [](Fall& f) {
             f.journalAnspruch.clear();
             f.Uebernehmen(kFremd);
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"a journal of the claim taken over at another claim's name (a copy)",
         [](Fall& f) {
             f.journalAnspruch = "0000000000000000000000000000000c";
             f.Uebernehmen(kFremd);
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"an earlier build's journal naming another process",
         [](Fall& f) {
             f.journalAnspruch.clear();
             f.Uebernehmen(kFremd, ::getppid());
             Schreiben(f.Name(), f.JournalBytes(1, "1", ""));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"a sparse journal of 2 GiB",
         [](Fall& f) {
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             std::filesystem::resize_file(f.Name(), std::uintmax_t{1} << 31);
             f.Gelassen();
             f.speicherVorher = GroessterSpeicherKb();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true,
         [](Fall& f) {
             EXPECT_LT(GroessterSpeicherKb() - f.speicherVorher, 64 * 1024) << "read whole";
             EXPECT_EQ(std::filesystem::file_size(paarjournal::BeiseiteGelegt(f.paar)),
                       std::uintmax_t{1} << 31);
         }},
        {"a region beyond the old length",
         [](Fall& f) {
             const int64_t alt[2] = {2 * phf::kSatzGroesse, 13};
             const int64_t neu[2] = {-1, -1};
             Schreiben(f.Name(), Journal(2, AndererHalter(1), kFremd, "db.phf", "db.phd", alt, neu,
                                         {{1, 10, "old directory"}}));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true, nullptr},
        {"an old length no pair has",
         [](Fall& f) {
             const int64_t alt[2] = {2 * phf::kSatzGroesse, 0x7fffffff};
             const int64_t neu[2] = {-1, -1};
             Schreiben(f.Name(), Journal(2, AndererHalter(1), kFremd, "db.phf", "db.phd", alt, neu,
                                         {{1, 0x7ffffff0, "x"}}));
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true,
         [](Fall& f) { EXPECT_EQ(std::filesystem::file_size(f.paar.phd), f.neuPhd.size()); }},
        {"a folder at the journal's name",
         [](Fall& f) {
             std::filesystem::create_directories(f.Name() + "/inside");
             f.Gelassen();
         },
         Stand::Fremd, true, false, 0, Danach::Gelassen, 0, false, true,
         [](Fall& f) {
             EXPECT_TRUE(paarjournal::Schreiben(f.paar, 3 * phf::kSatzGroesse, 15, -1, -1, {}));
             EXPECT_EQ(paarjournal::Zurueckspielen(f.paar, true), 1);
         }},
        {"a late journal of a writer that lost the claim",
         [](Fall& f) {
             // Written while this program took the claim and settled the pair; it arrives after.
             f.Uebernehmen(kFremd);
             const std::string spaet = f.JournalBytes(2, AndererHalter(1), kFremd);
             EXPECT_EQ(paarjournal::Zurueckspielen(f.paar), 0);
             EXPECT_EQ(paarjournal::GeklaertUnter(f.paar), kUnser);
             Schreiben(f.Name(), spaet);
         },
         Stand::Fremd, true, false, 0, Danach::Alt, 2, false, true,
         [](Fall& f) {
             // At the holder's next change.
             Schreiben(f.Name(), f.JournalBytes(2, AndererHalter(1), kFremd));
             const std::string vorher = paarjournal::BeiseiteGelegt(f.paar);
             EXPECT_TRUE(paarjournal::Schreiben(f.paar, 2 * phf::kSatzGroesse, 13, -1, -1, {}));
             EXPECT_NE(paarjournal::BeiseiteGelegt(f.paar), vorher);
             EXPECT_TRUE(paarjournal::Entfernen(f.paar));
             EXPECT_EQ(Lesen(f.paar.phf), f.altPhf);
         }},
        {"a write under a lost claim",
         [](Fall& f) {
             f.FremdeAenderung();
             f.Uebernehmen(kFremd, 0, [] { return false; });
         },
         Stand::Verwaist, false, false, -2, Danach::Gelassen, 0, true, false,
         [](Fall& f) {
             const std::string journal = Lesen(f.Name());
             errno = 0;
             EXPECT_FALSE(paarjournal::Entfernen(f.paar));
             EXPECT_EQ(errno, ENOLCK);
             const std::string neu = "rewritten";
             EXPECT_EQ(paarjournal::ErsetzenImPlatz(f.paar, &neu, &neu), -1);
             EXPECT_EQ(errno, ENOLCK);
             EXPECT_FALSE(paarjournal::NeuesPaar(f.paar));
             EXPECT_EQ(Lesen(f.Name()), journal) << "left to the claim's new holder";
             EXPECT_EQ(Lesen(f.paar.phf), f.neuPhf);
             // Lost right before the journal is made (the gate confirms before the create): nothing
             // is made.
             std::filesystem::remove(f.Name());
             int fragen = 0;
             f.Halten(kUnser, [&fragen] { return ++fragen == 1; });
             EXPECT_EQ(paarjournal::ErsetzenImPlatz(f.paar, &neu, &neu), -1);
             EXPECT_EQ(errno, ENOLCK);
             EXPECT_FALSE(std::filesystem::exists(f.Name()));
             // Lost after the journal is durable (confirmed before its check, its create and its
             // write), before the first byte in place.
             fragen = 0;
             f.Halten(kUnser, [&fragen] { return ++fragen <= 3; });
             EXPECT_EQ(paarjournal::ErsetzenImPlatz(f.paar, &neu, &neu), -1);
             EXPECT_EQ(errno, ENOLCK);
             EXPECT_EQ(fragen, 4);
             EXPECT_EQ(Lesen(f.paar.phf), f.neuPhf);
             EXPECT_EQ(paarjournal::Pruefen(f.paar), paarjournal::Stand::Fremd)
                 << "left whole, for nobody but its claim's taker to play back";
         }},
    };
    int nummer = 0;
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.name);
        Fall f("journal-row-" + std::to_string(++nummer));
        f.Halten(kUnser);
        z.pflanzen(f);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(paarjournal::Pruefen(f.paar), z.stand);
        EXPECT_EQ(paarjournal::Abwarten(f.paar, 0), z.abwarten);
        const std::string beiseiteVorher = paarjournal::BeiseiteGelegt(f.paar);
        if (z.neuesPaar)
            EXPECT_EQ(paarjournal::NeuesPaar(f.paar) ? 1 : 0, z.zurueck);
        else
            EXPECT_EQ(paarjournal::Zurueckspielen(f.paar), z.zurueck);
        if (z.danach == Danach::Alt) {
            const std::string phf = Lesen(f.paar.phf);
            EXPECT_EQ(phf.size(), static_cast<std::size_t>(z.phfSaetze) * phf::kSatzGroesse);
            EXPECT_EQ(phf.substr(0, f.altPhf.size()), f.altPhf);
            EXPECT_EQ(Lesen(f.paar.phd), f.altPhd);
        } else {
            EXPECT_EQ(Lesen(f.paar.phf), f.neuPhf);
            EXPECT_EQ(Lesen(f.paar.phd), f.neuPhd);
        }
        EXPECT_EQ(std::filesystem::exists(f.Name()), z.bleibt);
        const std::string beiseite = paarjournal::BeiseiteGelegt(f.paar);
        if (z.beiseite) {
            EXPECT_NE(beiseite, beiseiteVorher);
            EXPECT_EQ(beiseite.rfind(f.Name() + ".aside-", 0), 0u) << beiseite;
            EXPECT_TRUE(std::filesystem::exists(beiseite));
        } else {
            EXPECT_EQ(beiseite, beiseiteVorher);
        }
        if (z.weiter)
            z.weiter(f);
        platform::ClearFileFaults();
    }
}

// A journal cut short anywhere (a stop while it was written) was never followed by a change: the
// holder removes it and the pair stays as it is; the whole journal puts the old bytes back. One
// of a change of this process that runs is its own: an open leaves it, a reader does not wait.
TEST(PairJournal, ACutJournalChangesNothingAndAWholeOnePutsTheOldPairBack)
{
    Fall f("journal-schnitt");
    const paarjournal::Paar& paar = f.paar;
    f.Halten(kUnser);
    Schreiben(paar.phf, "old exams");
    Schreiben(paar.phd, "old directory");
    ASSERT_TRUE(paarjournal::Schreiben(paar, 9, 13, 26, 3, {{0, 4, "exams"}, {1, 0, "old directory"}}));
    const std::string ganz = Lesen(paarjournal::Name(paar));
    EXPECT_FALSE(paarjournal::Schreiben(paar, 9, 13, 9, 13, {})) << "a whole journal is never written over";
    Schreiben(paar.phf, "old EXAMS and a new record");
    Schreiben(paar.phd, "new");

    for (const std::size_t laenge : {std::size_t{0}, std::size_t{3}, ganz.size() / 2, ganz.size() - 1}) {
        SCOPED_TRACE("journal cut at " + std::to_string(laenge));
        Schreiben(paarjournal::Name(paar), ganz.substr(0, laenge));
        EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Unfertig);
        EXPECT_TRUE(paarjournal::Abwarten(paar, 0));
        EXPECT_EQ(paarjournal::Zurueckspielen(paar), 0);
        EXPECT_FALSE(std::filesystem::exists(paarjournal::Name(paar)));
        EXPECT_EQ(Lesen(paar.phd), "new");
    }
    std::string verdorben = ganz;
    verdorben[verdorben.size() / 2] ^= 1;
    Schreiben(paarjournal::Name(paar), verdorben);
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Fremd)
        << "a byte changed fails the checksum: kept aside, never played back nor removed";

    // Written by a change of this process that still runs: an open leaves it alone, a reader
    // does not wait for it, the change's own undo plays it back.
    ASSERT_TRUE(paarjournal::Schreiben(paar, 9, 13, 26, 3, {{0, 4, "exams"}, {1, 0, "old directory"}}))
        << "a cut journal is written over";
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Eigener);
    EXPECT_EQ(paarjournal::Zurueckspielen(paar), 0);
    EXPECT_FALSE(paarjournal::Abwarten(paar, 100));
    EXPECT_EQ(paarjournal::Zurueckspielen(paar, true), 1);
    EXPECT_EQ(Lesen(paar.phf), "old exams");
    EXPECT_EQ(Lesen(paar.phd), "old directory");
    EXPECT_FALSE(std::filesystem::exists(paarjournal::Name(paar)));
    EXPECT_TRUE(paarjournal::Abwarten(paar, 0));

    // The same bytes under the claim held, written by no change of this process: not its own.
    Schreiben(paarjournal::Name(paar), ganz);
    Schreiben(paar.phf, "old EXAMS and a new record");
    Schreiben(paar.phd, "new");
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Fremd);
    std::filesystem::remove(paarjournal::Name(paar));
    Schreiben(paar.phf, "old exams");
    Schreiben(paar.phd, "old directory");

    // Left whole by a change of this process under this claim whose undo failed (a share that
    // went away meanwhile): the holder plays it back, both files cut to their old lengths.
    ASSERT_TRUE(paarjournal::Schreiben(paar, 9, 13, 26, 3, {{0, 4, "exams"}, {1, 0, "old directory"}}));
    Schreiben(paar.phf, "old EXAMS and a new record");
    Schreiben(paar.phd, "new");
    ASSERT_TRUE(
        platform::SetFileFaults("write EIO count=1 " + std::filesystem::canonical(paar.phf).string()));
    EXPECT_EQ(paarjournal::Zurueckspielen(paar, true), -1);
    platform::ClearFileFaults();
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Verwaist);
    EXPECT_TRUE(paarjournal::EigenesOffen(paar));
    EXPECT_EQ(paarjournal::Zurueckspielen(paar), 1);
    EXPECT_EQ(Lesen(paar.phf), "old exams");
    EXPECT_EQ(Lesen(paar.phd), "old directory");
    EXPECT_EQ(paarjournal::Pruefen(paar), paarjournal::Stand::Keiner);
}

// A journal cut short that was moved aside to be removed while the share refused removals stays
// only until a later try: then it goes; anything else under such a name stays.
TEST(PairJournal, ACutJournalMovedAsideToBeRemovedGoesAtALaterTry)
{
    const std::string ordner = testenv::FreshDir("journal-cut-rest");
    const paarjournal::Paar paar{ordner + "/db.phf", ordner + "/db.phd"};
    Schreiben(paar.phf, "old exams");
    Schreiben(paar.phd, "old directory");
    paarjournal::SchreiberSetzen(paar, {"claim", [] { return true; }});
    const std::string name = paarjournal::Name(paar);
    Schreiben(name, std::string("VJRN\x02\0\0", 7));
    Schreiben(name + "_2.cut", "not a journal");
    ASSERT_TRUE(platform::SetFileFaults("remove EIO " + std::filesystem::canonical(ordner).string()));
    EXPECT_EQ(paarjournal::Zurueckspielen(paar), -1);
    platform::ClearFileFaults();
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_TRUE(std::filesystem::exists(name + ".cut"));
    EXPECT_EQ(paarjournal::Zurueckspielen(paar), 0);
    EXPECT_FALSE(std::filesystem::exists(name + ".cut"));
    EXPECT_EQ(Lesen(name + "_2.cut"), "not a journal");
    EXPECT_EQ(Lesen(paar.phf), "old exams");
    paarjournal::SchreiberSetzen(paar, {});
}

// A batch whose writer claim is lost before its journal, once its journal is durable, or before
// its commit reports none of its exams filed and writes nothing after it learned of the loss;
// its journal is left to the claim's next holder, whose open plays it back: the directory as
// before, the exam file as long as the batch announced (its records, or zeros where none came,
// unlisted), which a rebuilt directory does not list as exams.
TEST(PairJournal, ABatchWhoseClaimWasLostFilesNothingAndLeavesItsJournalToTheNextHolder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    // How often a whole batch confirms its claim (every call that changes the pair asks): the
    // last two are its commit's, the check before the journal's removal and the removal's own.
    int alle = 0;
    {
        Datenbank db(FrischeDatenbank("journal-verloren-0"));
        ASSERT_EQ(db.Oeffnen(), 0);
        paarjournal::SchreiberSetzen({db.phfPfad, db.phdPfad}, {kFremd, [&alle] { return ++alle > 0; }});
        ASSERT_EQ(DreiEinfuegen(db), 0);
    }
    // Lost before its journal, once its journal is durable (its check, create and write
    // confirmed), before its commit.
    const int vorCommit = alle - 1;
    for (const int verloren : {1, 4, vorCommit}) {
        SCOPED_TRACE("the claim lost at confirmation " + std::to_string(verloren));
        const std::string ordner = FrischeDatenbank("journal-verloren-" + std::to_string(verloren));
        const auto laenge = std::filesystem::file_size(ordner + "/db.phf");
        int fragen = 0;
        {
            Datenbank db(ordner);
            ASSERT_EQ(db.Oeffnen(), 0);
            db.phf.FehlerAnzeigen() = 0;
            db.phd.FehlerAnzeigen() = 0;
            paarjournal::SchreiberSetzen({db.phfPfad, db.phdPfad},
                                         {kFremd, [&fragen, verloren] { return ++fragen < verloren; }});
            EXPECT_EQ(DreiEinfuegen(db), -1);
            EXPECT_EQ(db.phf.SchreibFehler(), 3) << "reported as not filed";
        }
        const std::string journal = paarjournal::Name({ordner + "/db.phf", ordner + "/db.phd"}, kFremd);
        EXPECT_EQ(std::filesystem::exists(journal), verloren > 1);
        EXPECT_EQ(std::filesystem::file_size(ordner + "/db.phf"),
                  verloren < vorCommit ? laenge : laenge + 3 * phf::kSatzGroesse)
            << "nothing written in place once the loss was known";

        Datenbank wieder(ordner);
        // The claim's next holder took the lost claim over.
        paarjournal::SchreiberSetzen({wieder.phfPfad, wieder.phdPfad}, {kUnser, [] { return true; }, kFremd});
        ASSERT_EQ(wieder.Oeffnen(), 0);
        EXPECT_FALSE(std::filesystem::exists(journal));
        EXPECT_EQ(wieder.phd.EintragAnzahl(), 7);
        EXPECT_EQ(wieder.phf.RecordAnzahl(), verloren > 1 ? 10 : 7) << "the announced records kept";
        EXPECT_TRUE(phdtest::Konsistent(wieder));
        wieder.phd.Schliessen();
        std::filesystem::remove(wieder.phdPfad);
        ASSERT_EQ(wieder.Oeffnen(), 0);
        EXPECT_EQ(wieder.phd.EintragAnzahl(), verloren < vorCommit ? 7 : 10)
            << "reserve records of zeros are no exams";
    }
}

// What an earlier version left of a replacement of both files (the new files beside them, and its
// mark once it committed) is finished or cleared only by the holder of the pair's claim,
// confirmed right before each call: without the claim nothing of it is renamed or removed.
TEST(PairJournal, AnEarlierVersionsReplacementIsFinishedOnlyUnderTheClaim)
{
    for (const bool festgelegt : {true, false}) {
        for (const bool eigen : {true, false}) {
            SCOPED_TRACE(std::string(festgelegt ? "committed" : "not committed") +
                         (eigen ? ", the claim this program's" : ", the claim another's"));
            const std::string ordner = testenv::FreshDir("frueher") + "/";
            const paarjournal::Paar paar{ordner + "db.phf", ordner + "db.phd"};
            std::ofstream(paar.phf, std::ios::binary) << "old exam file";
            std::ofstream(paar.phd, std::ios::binary) << "old directory";
            std::ofstream(paar.phf + ".new", std::ios::binary) << "new exam file";
            std::ofstream(paar.phd + ".new", std::ios::binary) << "new directory";
            if (festgelegt)
                std::ofstream(ordner + "db.commit", std::ios::binary) << "paar\n";
            paarjournal::SchreiberSetzen(paar, {"holder", [eigen] { return eigen; }});
            const int ergebnis = paarcommit::Abschliessen(paar.phf, paar.phd);
            paarjournal::SchreiberSetzen(paar, {});

            const bool neu = eigen && festgelegt;
            EXPECT_EQ(ergebnis, !eigen ? -1 : festgelegt ? 1 : 0);
            EXPECT_EQ(Lesen(paar.phf), neu ? "new exam file" : "old exam file");
            EXPECT_EQ(Lesen(paar.phd), neu ? "new directory" : "old directory");
            EXPECT_EQ(std::filesystem::exists(paar.phf + ".new"), !eigen);
            EXPECT_EQ(std::filesystem::exists(paar.phd + ".new"), !eigen);
            EXPECT_EQ(std::filesystem::exists(ordner + "db.commit"), festgelegt && !eigen);
        }
    }
}
