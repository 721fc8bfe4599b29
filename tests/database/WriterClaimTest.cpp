// Only the holder of a database's writer claim changes its pair: here two computers in one process
// (the database's own claim and a claim of another computer's name, "EXAMROOM"), a child process
// killed at a write step (its claim dead), or one paused there with its claim alive.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/System.h"
#include "formats/PairJournal.h"
#include "formats/WriteSteps.h"
#include "platform/FileFaults.h"
#include "platform/HolderIdentity.h"
#include "platform/ShareClaim.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace anspruchtest {

constexpr int kFremdOffen = 55118;
using Exams = std::vector<std::pair<std::string, int>>;

// What the test does once at the next write step of a name (formats/WriteSteps.h).
std::string& HakenSchritt()
{
    static std::string schritt;
    return schritt;
}
std::function<void()>& HakenTun()
{
    static std::function<void()> tun;
    return tun;
}
void BeiSchritt(const char* schritt)
{
    if (!HakenTun() || HakenSchritt() != schritt)
        return;
    const std::function<void()> tun = std::move(HakenTun());
    HakenTun() = nullptr;
    tun();
}
struct Haken {
    Haken(const std::string& schritt, std::function<void()> tun)
    {
        HakenSchritt() = schritt;
        HakenTun() = std::move(tun);
        formats::SchreibSchrittHakenSetzen(&BeiSchritt);
    }
    ~Haken()
    {
        formats::SchreibSchrittHakenSetzen(nullptr);
        HakenTun() = nullptr;
    }
};

void Einfuegen(VelmorinDatenbank_klasse& db, const Exams& exams, int erwartet)
{
    ExamTabelle tabelle;
    for (const auto& [name, k] : exams)
        tabelle.Dazu(Exam(name, k));
    EXPECT_EQ(db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 1), erwartet);
}

// A batch of `exams` into the database "<basis>.phf" by a child process, stopped at the write
// step `schritt`: killed there (the claim's holder dead), or, with `lines`, paused there with its
// claim alive (it reports one byte and waits to be killed).
int BatchBis(const std::string& basis, const Exams& exams, const std::string& schritt,
             const testenv::ForkedChild::Lines* lines)
{
    VelmorinDatenbank_klasse db;
    if (db.Oeffnen(basis + ".phf") != 1 || db.IstSchreibgeschuetzt())
        return 2;
    const Haken haken(schritt, [lines] {
        if (!lines)
            ::kill(::getpid(), SIGKILL);
        const char da = 1;
        lines->Report(&da, 1);
        testenv::ForkedChild::Lines::WaitToBeKilled();
    });
    Einfuegen(db, exams, 0);
    return 3;  // the batch went past the step
}

void GetoeteterBatch(const std::string& basis, const Exams& exams,
                     const std::string& schritt = "journal-geschrieben")
{
    testenv::ForkedChild kind(
        [&](const testenv::ForkedChild::Lines&) { return BatchBis(basis, exams, schritt, nullptr); });
    const std::optional<int> status = kind.Wait();
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "the batch was not stopped at " << schritt;
    ASSERT_TRUE(fs::exists(basis + ".phd-journal"));
}

std::vector<std::string> Gelistet(const std::string& basis)
{
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1) << basis;
    std::vector<std::string> namen = Namen(db);
    std::sort(namen.begin(), namen.end());
    db.Schliessen();
    return namen;
}

bool Gezeigt(const std::string& teil)
{
    for (const DialogRequest& d : testenv::Dialogs().Shown())
        if (d.text.find(teil) != std::string::npos)
            return true;
    return false;
}

bool SchwererFehler()
{
    for (const DialogRequest& d : testenv::Dialogs().Shown())
        if (d.kind == DialogRequest::Kind::SeriousError)
            return true;
    return false;
}

// The journal's bytes with its writer's holder line replaced and its checksum made anew (the
// layout of formats/PairJournal.cpp: "VJRN", the version, the holder line as a text, ..., an
// FNV-1a checksum of all bytes before, "VJND").
std::string MitHalter(const std::string& journal, const std::string& zeile)
{
    const auto lesen = [&](std::size_t p) {
        uint32_t u = 0;
        for (int b = 0; b < 4; ++b)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(journal[p + static_cast<std::size_t>(b)]))
                 << (8 * b);
        return u;
    };
    const auto anhaengen = [](std::string& bytes, uint32_t u) {
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
    };
    const std::size_t rest = 12 + lesen(8);
    std::string neu = journal.substr(0, 8);
    anhaengen(neu, static_cast<uint32_t>(zeile.size()));
    neu += zeile;
    neu += journal.substr(rest, journal.size() - 8 - rest);
    uint32_t h = 2166136261u;
    for (const char c : neu) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    anhaengen(neu, h);
    return neu + "VJND";
}

// Process 1 of this computer as a holder: it runs, and it is no program of ours.
std::string ProzessEins()
{
    platform::HolderIdentity eins = platform::OwnHolder();
    eins.token = "0123456789abcdef0123456789abcdef";
    eins.pid = 1;
    eins.started = 0;
    std::ifstream stat("/proc/1/stat");
    std::string feld;
    for (int i = 0; i < 22 && stat >> feld; ++i)
        if (i == 21)
            eins.started = std::stoll(feld);
    return platform::HolderLine(eins);
}

// Save As onto a database whose journal stands: while another program holds its claim (its batch
// paused right after its journal), refused and nothing of it touched; once that program is dead,
// its journal is played back by the Save As as the claim's new holder and the pair replaced.
TEST(WriterClaim, SaveAsOntoADatabaseTakesItsClaimBeforeItsJournal)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, kFremdOffen);
    for (const bool lebt : {true, false}) {
        SCOPED_TRACE(lebt ? "its writer is at work" : "its writer was killed");
        const std::string ordner = testenv::FreshDir(lebt ? "ueber-lebt" : "ueber-tot");
        PaarMitExams(ordner + "/Demo", {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        PaarMitExams(ordner + "/Other", {{"Cohn, Carl", 3}});
        const std::string other = ordner + "/Other";
        std::unique_ptr<testenv::ForkedChild> schreiber;
        if (lebt) {
            schreiber = std::make_unique<testenv::ForkedChild>([&](const testenv::ForkedChild::Lines& lines) {
                return BatchBis(other, {{"Dorn, Dora", 4}}, "journal-geschrieben", &lines);
            });
            char da = 0;
            ASSERT_TRUE(schreiber->Read(&da, 1));
        } else {
            GetoeteterBatch(other, {{"Dorn, Dora", 4}});
        }
        const std::string phf = DateiInhalt(other + ".phf");
        const std::string phd = DateiInhalt(other + ".phd");
        const std::string journal = DateiInhalt(other + ".phd-journal");

        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(ordner + "/Demo.phf"), 1);
        testenv::Dialogs().ClearShown();
        String_class pfad = other;
        EXPECT_EQ(db.Speichern(pfad, Document_class::kVorhandenErsetzen), lebt ? 0 : 1);
        if (lebt) {
            ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
            EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, kFremdOffen);
            EXPECT_EQ(DateiInhalt(other + ".phf"), phf);
            EXPECT_EQ(DateiInhalt(other + ".phd"), phd);
            EXPECT_EQ(DateiInhalt(other + ".phd-journal"), journal)
                << "another program's running batch was touched";
            EXPECT_EQ(std::string(db.Datenbankpfad), ordner + "/Demo.phf");
            db.Schliessen();
            schreiber.reset();
            EXPECT_EQ(Gelistet(other), (std::vector<std::string>{"Cohn, Carl"}));
        } else {
            EXPECT_EQ(std::string(db.Datenbankpfad), other + ".phf");
            EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
            db.Schliessen();
            EXPECT_FALSE(fs::exists(other + ".phd-journal"));
            EXPECT_EQ(Gelistet(other), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
        }
    }
}

// A database made anew (File > New) under the name of a deleted one whose journal stayed (its
// program was killed in a batch, then the user deleted its files), and saved under a free name
// where such a journal stands too: each journal is set aside and told, never played in; the new
// database files its exams, no serious error, and keeps them.
TEST(WriterClaim, ANewDatabaseUnderADeletedOnesNameSetsItsJournalAside)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string dokumente = System_klasse::DokumenteVerzeichnis();
    for (const auto& e : fs::directory_iterator(dokumente))
        fs::remove_all(e.path());
    const std::string basis = dokumente + "NONAME1";
    {
        testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines&) {
            VelmorinDatenbank_klasse db;
            if (db.Neu() != 1 || std::string(db.Basispfad) != basis)
                return 2;
            Einfuegen(db, {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}}, 3);
            const Haken haken("journal-geschrieben", [] { ::kill(::getpid(), SIGKILL); });
            Einfuegen(db, {{"Dorn, Dora", 4}}, 0);
            return 3;
        });
        const std::optional<int> status = kind.Wait();
        ASSERT_TRUE(status && WIFSIGNALED(*status));
    }
    ASSERT_TRUE(fs::exists(basis + ".phd-journal"));
    for (const char* datei : {".phf", ".phd", ".phd.writer"})
        fs::remove(basis + datei);

    testenv::Dialogs().ClearShown();
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Neu(), 1);
    ASSERT_EQ(std::string(db.Basispfad), basis);
    EXPECT_FALSE(fs::exists(basis + ".phd-journal"));
    const std::string beiseite = paarjournal::BeiseiteGelegt({basis + ".phf", basis + ".phd"});
    ASSERT_FALSE(beiseite.empty());
    EXPECT_TRUE(fs::exists(beiseite));
    EXPECT_TRUE(Gezeigt(beiseite)) << "the journal set aside was not told";
    Einfuegen(db, {{"Ernst, Emil", 5}, {"Fink, Fritz", 6}}, 2);
    EXPECT_EQ(Namen(db), (std::vector<std::string>{"Ernst, Emil", "Fink, Fritz"}));
    EXPECT_FALSE(SchwererFehler());
    // Saved under a free name where a deleted database's journal stands too: set aside as well.
    const std::string ordner = testenv::FreshDir("neu-unter-altem-namen");
    fs::copy_file(beiseite, ordner + "/kept.phd-journal");
    String_class pfad = ordner + "/kept";
    ASSERT_EQ(db.Speichern(pfad, 0), 1);
    db.Schliessen();
    EXPECT_FALSE(fs::exists(ordner + "/kept.phd-journal"));
    EXPECT_TRUE(Gezeigt(paarjournal::BeiseiteGelegt({ordner + "/kept.phf", ordner + "/kept.phd"})));
    EXPECT_EQ(Gelistet(ordner + "/kept"), (std::vector<std::string>{"Ernst, Emil", "Fink, Fritz"}));
}

// Another computer takes the claim over while a batch of two exams runs (this one hung longer than
// the claim's limit): before the journal is confirmed, between the two exams, before the journal
// goes. The batch reports nothing filed and leaves its journal; the database is write-protected
// and says who took it. The new holder plays the batch back; once the claim is free again the
// database is written here again and takes each exam once.
TEST(WriterClaim, ABatchWhoseClaimWasTakenMeanwhileFilesNothing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const Exams alt = {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}};
    const Exams neu = {{"Dorn, Dora", 4}, {"Ernst, Emil", 5}};
    for (const char* schritt : {"journal-geschrieben", "phd-stapel-eintrag", "journal-entfernen"}) {
        SCOPED_TRACE(std::string("taken over at ") + schritt);
        const std::string basis = testenv::FreshDir(std::string("genommen-") + schritt) + "/clinic";
        PaarMitExams(basis, alt);
        const std::string anspruch = basis + ".phd.writer";
        platform::ShareClaim anderer("EXAMROOM");
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        ASSERT_EQ(db.IstSchreibgeschuetzt(), 0);
        testenv::Dialogs().ClearShown();
        // As the import files: the files' own error messages silenced, the database tells.
        db.PhfDatei.FehlerAnzeigen() = 0;
        db.PhdDatei.FehlerAnzeigen() = 0;
        std::string vorher;  // the token of the claim taken over
        {
            const Haken haken(schritt, [&] {
                // The taker removed the claim it found stale and made its own.
                std::ifstream alt(anspruch);
                for (int zeile = 0; zeile < 4; ++zeile)
                    std::getline(alt, vorher);
                fs::remove(anspruch);
                ASSERT_EQ(anderer.Take(anspruch, "Torvale"), platform::ShareClaim::Result::Taken);
            });
            Einfuegen(db, neu, 0);
        }
        EXPECT_EQ(db.IstSchreibgeschuetzt(), 1);
        EXPECT_TRUE(db.SchreiberVerloren());
        EXPECT_TRUE(Gezeigt("EXAMROOM")) << "the notice does not say who took the database over";
        EXPECT_TRUE(anderer.Held()) << "the claim taken over was written over";
        // Nothing more is written here.
        Einfuegen(db, neu, 0);
        // The other computer's open plays the batch back, as the claim's holder.
        const paarjournal::Paar paar{basis + ".phf", basis + ".phd"};
        paarjournal::SchreiberSetzen(paar, {anderer.Token(), [&] { return anderer.Confirm(); }, vorher});
        EXPECT_GE(paarjournal::Zurueckspielen(paar), 0);
        paarjournal::SchreiberSetzen(paar, {});
        // Read anew at the tick, write-protected while the other holds the claim.
        db.SchreiberPruefen();
        EXPECT_EQ(db.IstSchreibgeschuetzt(), 1);
        EXPECT_EQ(db.PhdDatei.EintragAnzahl(), 3);
        EXPECT_FALSE(db.SchreiberPruefen());

        anderer.Release();
        EXPECT_TRUE(db.SchreiberPruefen());
        EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
        EXPECT_EQ(db.PhdDatei.EintragAnzahl(), 3) << "the batch that lost its claim stayed listed";
        Einfuegen(db, neu, 2);
        db.Schliessen();
        EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Cohn, Carl",
                                                             "Dorn, Dora", "Ernst, Emil"}));
        EXPECT_FALSE(fs::exists(basis + ".phd-journal"));
    }
}

// A journal whose writer's process id runs another program (process 1 here) or whose writer runs
// on without the claim: the program that may write plays it back at once; a reader that must not
// write opens no pair with a change nobody finishes, and says that one that may write must open
// it first.
TEST(WriterClaim, AJournalNamingAnotherProcessNeverBlocksTheWriter)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("prozess-eins") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    GetoeteterBatch(basis, {{"Cohn, Carl", 3}});
    const std::string journal = basis + ".phd-journal";
    const std::string vonEins = MitHalter(DateiInhalt(journal), ProzessEins());
    {
        std::ofstream(journal, std::ios::binary | std::ios::trunc) << vonEins;
    }
    ASSERT_EQ(paarjournal::Pruefen({basis + ".phf", basis + ".phd"}), paarjournal::Stand::Verwaist);
    fs::remove(basis + ".phd.writer");  // the killed program's claim

    Laufmodi::Programm().NurLesen = 1;
    testenv::Dialogs().ClearShown();
    {
        VelmorinDatenbank_klasse leser;
        EXPECT_EQ(leser.Oeffnen(basis + ".phf"), 0);
        EXPECT_TRUE(Gezeigt("must first be opened by a program that may write it"));
    }
    Laufmodi::Programm().NurLesen = 0;
    EXPECT_TRUE(fs::exists(journal)) << "a reader removed the journal";

    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(Namen(db).size(), 2u);
    db.Schliessen();
    Laufmodi::Programm().NurLesen = 1;
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
    Laufmodi::Programm().NurLesen = 0;
}

// A journal that cannot be read now (the share answers its open with an I/O error) is kept: the
// open refuses and says so; the next open, once it can be read, plays it back.
TEST(WriterClaim, AJournalThatCannotBeReadIsKeptUntilItCanBe)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("unlesbar") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    GetoeteterBatch(basis, {{"Cohn, Carl", 3}});
    const std::string journal = basis + ".phd-journal";
    const std::string bytes = DateiInhalt(journal);
    ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(journal).string()));
    testenv::Dialogs().ClearShown();
    {
        VelmorinDatenbank_klasse db;
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 0);
        EXPECT_TRUE(Gezeigt("cannot be read now"));
    }
    platform::ClearFileFaults();
    EXPECT_EQ(DateiInhalt(journal), bytes) << "a journal that could not be read was not kept";
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
    EXPECT_FALSE(fs::exists(journal));
}

// What a writer that lost the claim still delivers late while this program holds it: its
// directory written over this one's, a journal of its claim appearing beside the pair. Found at
// the tick or before the next change: the directory this program committed is put back, the late
// journal set aside and told, and every exam stays listed once.
TEST(WriterClaim, LateWritesOfAWriterThatLostTheClaimCostNoExam)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const struct {
        const char* name;
        bool verzeichnis;  // its directory lands late
        bool journal;      // its journal lands late
        bool amTick;       // found at the tick (else before the next change)
    } faelle[] = {
        {"directory, tick", true, false, true},
        {"directory, change", true, false, false},
        {"journal, tick", false, true, true},
        {"both, change", true, true, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string basis = testenv::FreshDir(std::string("spaet-") + (fall.verzeichnis ? "v" : "") +
                                                    (fall.journal ? "j" : "") + (fall.amTick ? "t" : "c")) +
                                  "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        // The ousted writer's journal and its directory as it wrote them before it hung: its
        // batch stopped before its commit. This program takes the claim over and plays it back.
        GetoeteterBatch(basis, {{"Cohn, Carl", 3}}, "phd-stapel-vorher");
        const std::string spaetesJournal = DateiInhalt(basis + ".phd-journal");
        const std::string spaetesVerzeichnis = DateiInhalt(basis + ".phd");
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        Einfuegen(db, {{"Dorn, Dora", 4}, {"Ernst, Emil", 5}}, 2);
        testenv::Dialogs().ClearShown();

        if (fall.verzeichnis) {
            std::fstream phd(basis + ".phd", std::ios::binary | std::ios::in | std::ios::out);
            phd.write(spaetesVerzeichnis.data(), static_cast<std::streamsize>(spaetesVerzeichnis.size()));
        }
        if (fall.journal)
            std::ofstream(basis + ".phd-journal", std::ios::binary) << spaetesJournal;
        if (fall.amTick)
            db.SchreiberPruefen();
        else
            Einfuegen(db, {{"Fink, Fritz", 6}}, 1);
        EXPECT_FALSE(fs::exists(basis + ".phd-journal"));
        if (fall.journal) {
            EXPECT_TRUE(Gezeigt(paarjournal::BeiseiteGelegt({basis + ".phf", basis + ".phd"})));
        }
        EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
        db.Schliessen();
        std::vector<std::string> erwartet = {"Alt, Anna", "Berg, Bert", "Dorn, Dora", "Ernst, Emil"};
        if (!fall.amTick)
            erwartet.push_back("Fink, Fritz");
        EXPECT_EQ(Gelistet(basis), erwartet);
    }
}

// A change whose undo failed (the share refused writes) leaves its journal: the program that
// closes the database then leaves its claim to go stale instead of giving it back, and the next
// program takes it over and plays the journal back, where one that took no claim over would only
// set it aside.
TEST(WriterClaim, AJournalWhoseUndoFailedIsLeftWithItsClaimToTheNextHolder)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string basis = testenv::FreshDir("rueckgang-gescheitert") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    const std::string phf = DateiInhalt(basis + ".phf");
    const std::string phd = DateiInhalt(basis + ".phd");
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        // A change of this program: its journal, then its directory half written; its undo fails
        // while the share refuses writes.
        const paarjournal::Paar paar{basis + ".phf", basis + ".phd"};
        const auto laenge = [](const std::string& bytes) { return static_cast<int64_t>(bytes.size()); };
        ASSERT_TRUE(
            paarjournal::Schreiben(paar, laenge(phf), laenge(phd), laenge(phf) + 1280, -1, {{1, 0, phd}}));
        std::string halb = phd;
        halb.replace(halb.find("Berg, Bert"), 10, "Cohn, Carl");
        std::fstream(basis + ".phd", std::ios::binary | std::ios::in | std::ios::out)
            .write(halb.data(), static_cast<std::streamsize>(halb.size()));
        const std::string ordner = fs::canonical(fs::path(basis).parent_path()).string();
        ASSERT_TRUE(platform::SetFileFaults("write EIO " + ordner + "/clinic.ph"));
        EXPECT_EQ(paarjournal::Zurueckspielen(paar, true), -1);
        ASSERT_TRUE(fs::exists(basis + ".phd-journal"));
        db.PhfDatei.FehlerAnzeigen() = 0;
        db.PhdDatei.FehlerAnzeigen() = 0;
        db.Schliessen();
        platform::ClearFileFaults();
    }
    EXPECT_TRUE(fs::exists(basis + ".phd.writer")) << "the claim was given back beside its journal";
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
    EXPECT_FALSE(fs::exists(basis + ".phd-journal"));
    EXPECT_TRUE(paarjournal::BeiseiteGelegt({basis + ".phf", basis + ".phd"}).empty()) << "set aside";
    EXPECT_EQ(DateiInhalt(basis + ".phd"), phd);
    EXPECT_EQ(DateiInhalt(basis + ".phf").substr(0, phf.size()), phf);
}

}  // namespace anspruchtest
