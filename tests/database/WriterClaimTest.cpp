// Only the holder of a database's writer claim changes its pair: here two computers in one process
// (the database's own claim and a claim of another computer's name, "EXAMROOM"), a child process
// killed at a write step (its claim dead), or one paused there with its claim alive.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/System.h"
#include "database/KeptClaims.h"
#include "formats/CommitMark.h"
#include "formats/PairJournal.h"
#include "formats/PhfRecord.h"
#include "formats/WriteSteps.h"
#include "platform/FileFaults.h"
#include "platform/FileShare.h"
#include "platform/HolderIdentity.h"
#include "platform/LockCalls.h"
#include "platform/ShareClaim.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/formats/JournalBytes.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"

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

// The journal that stands beside the pair `basis`, named by whatever claim ("" none).
std::string JournalVon(const std::string& basis)
{
    return journalbytes::Stehend(basis + ".phd");
}

void GetoeteterBatch(const std::string& basis, const Exams& exams,
                     const std::string& schritt = "journal-geschrieben")
{
    testenv::ForkedChild kind(
        [&](const testenv::ForkedChild::Lines&) { return BatchBis(basis, exams, schritt, nullptr); });
    const std::optional<int> status = kind.Wait();
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "the batch was not stopped at " << schritt;
    ASSERT_NE(JournalVon(basis), "");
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
        const std::string journal = DateiInhalt(JournalVon(other));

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
            EXPECT_EQ(DateiInhalt(JournalVon(other)), journal)
                << "another program's running batch was touched";
            EXPECT_EQ(std::string(db.Datenbankpfad), ordner + "/Demo.phf");
            db.Schliessen();
            schreiber.reset();
            EXPECT_EQ(Gelistet(other), (std::vector<std::string>{"Cohn, Carl"}));
        } else {
            EXPECT_EQ(std::string(db.Datenbankpfad), other + ".phf");
            EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
            db.Schliessen();
            EXPECT_EQ(JournalVon(other), "");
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
    const testenv::EnglishTexts texte;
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
    ASSERT_NE(JournalVon(basis), "");
    for (const char* datei : {".phf", ".phd", ".phd.writer"})
        fs::remove(basis + datei);

    testenv::Dialogs().ClearShown();
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Neu(), 1);
    ASSERT_EQ(std::string(db.Basispfad), basis);
    EXPECT_EQ(JournalVon(basis), "");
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
    const testenv::EnglishTexts texte;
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
        EXPECT_EQ(JournalVon(basis), "");
    }
}

// A journal whose writer's process id runs another program (process 1 here) or whose writer runs
// on without the claim: the program that may write plays it back at once; a reader that must not
// write opens no pair with a change nobody finishes, and says that one that may write must open
// it first.
TEST(WriterClaim, AJournalNamingAnotherProcessNeverBlocksTheWriter)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("prozess-eins") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    GetoeteterBatch(basis, {{"Cohn, Carl", 3}});
    const std::string journal = JournalVon(basis);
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

// A journal of the claim taken over that cannot be settled now is kept, and so is the claim: the
// open refuses and says so, the claim stays this program's (renewed: another computer cannot take
// it, however long it waits) and the journal is tried again. Once it can be read (or its playback
// can write), the try plays it back and gives the claim back; where its reads fail for the limit,
// the try sets it aside, tells it and gives the claim back.
TEST(WriterClaim, AJournalThatCannotBeSettledIsKeptWithItsClaimUntilItCanBeOrForItsLimit)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    platform::ShareClaim::SetLimitSeconds(3);
    const struct {
        const char* name;
        const char* regel;    // the share's trouble: "<calls> EIO", on the journal or the exam file
        bool amJournal;       // the rule names the journal (else the exam file)
        bool bleibt;          // the trouble lasts past the limit
        const char* gezeigt;  // what the refused open says
    } faelle[] = {
        {"readable again", "open EIO ", true, false, "cannot be read now"},
        {"its reads keep failing", "open EIO ", true, true, "cannot be read now"},
        {"its playback cannot write", "write EIO ", false, false, "could not be undone now"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string basis = testenv::FreshDir("unlesbar") + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        GetoeteterBatch(basis, {{"Cohn, Carl", 3}});
        const std::string journal = JournalVon(basis);
        const std::string bytes = DateiInhalt(journal);
        ASSERT_TRUE(platform::SetFileFaults(
            fall.regel + fs::canonical(fall.amJournal ? journal : basis + ".phf").string()));
        testenv::Dialogs().ClearShown();
        {
            VelmorinDatenbank_klasse db;
            EXPECT_EQ(db.Oeffnen(basis + ".phf"), 0);
            EXPECT_TRUE(Gezeigt(fall.gezeigt));
        }
        EXPECT_EQ(GehalteneAnsprueche_klasse::Anzahl(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        testenv::ForkedChild anderer([&](const testenv::ForkedChild::Lines&) {
            platform::ShareClaim claim("EXAMROOM");
            return claim.Take(basis + ".phd.writer", "Torvale") == platform::ShareClaim::Result::Held ? 0 : 1;
        });
        const std::optional<int> status = anderer.Wait();
        ASSERT_TRUE(status && WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0) << "the claim kept for the journal was taken by another";
        EXPECT_EQ(DateiInhalt(journal), bytes) << "a journal that could not be settled was not kept";

        if (fall.bleibt) {
            paarjournal::UnlesbarGrenzeSetzen(1);
            EXPECT_EQ(GehalteneAnsprueche_klasse::Versuchen(), 0);
            platform::ClearFileFaults();
            EXPECT_FALSE(fs::exists(journal));
            EXPECT_TRUE(Gezeigt(".aside-")) << "the journal set aside was not told";
        } else {
            platform::ClearFileFaults();
            EXPECT_EQ(GehalteneAnsprueche_klasse::Versuchen(), 0);
            EXPECT_FALSE(fs::exists(journal));
            EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
            for (const auto& eintrag : fs::directory_iterator(fs::path(basis).parent_path()))
                EXPECT_EQ(eintrag.path().filename().string().find(".aside-"), std::string::npos)
                    << "set aside, not played back: " << eintrag.path();
        }
        EXPECT_FALSE(fs::exists(basis + ".phd.writer")) << "the claim kept was not given back";
        paarjournal::UnlesbarGrenzeSetzen(0);
    }
    platform::ShareClaim::SetLimitSeconds(0);
}

// A taker whose reads of the journal of the claim it took over fail keeps its claim while it runs,
// naming that journal's claim on the share; ended meanwhile, it leaves the claim to go stale:
// another computer that takes the database next inherits the journal from the share, plays it
// back and files. The same journal put back later (a restore) is set aside at the first taker's
// next open, never played back over those exams: nothing of the first taker's memory decides whose
// journal it is.
TEST(WriterClaim, AJournalTheTakerCouldNotSettleIsInheritedFromTheShareNeverFromMemory)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("geerbt") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    GetoeteterBatch(basis, {{"Cohn, Carl", 3}});
    const std::string journal = JournalVon(basis);
    const std::string bytes = DateiInhalt(journal);
    ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(journal).string()));
    {
        VelmorinDatenbank_klasse db;
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 0);
    }
    GehalteneAnsprueche_klasse::Zuruecklassen();  // the first taker ends
    platform::ClearFileFaults();
    EXPECT_EQ(DateiInhalt(journal), bytes);
    EXPECT_NE(DateiInhalt(basis + ".phd.writer").find("\nunsettled "), std::string::npos)
        << "the claim left does not name the journal's claim";
    // The other computer, once the claim left went stale: it takes it over and inherits.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    testenv::ForkedChild anderer([&](const testenv::ForkedChild::Lines&) {
        platform::ShareClaim::SetLimitSeconds(3);
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(basis + ".phf") != 1)
            return 2;
        if (db.IstSchreibgeschuetzt())
            return 4;
        if (fs::exists(journal))
            return 5;
        ExamTabelle tabelle;
        tabelle.Dazu(Exam("Dorn, Dora", 4));
        tabelle.Dazu(Exam("Ernst, Emil", 5));
        if (db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 1) != 2)
            return 3;
        db.Schliessen();
        return 0;
    });
    const std::optional<int> status = anderer.Wait();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    std::ofstream(journal, std::ios::binary) << bytes;
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(Gelistet(basis),
              (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Dorn, Dora", "Ernst, Emil"}));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(Gezeigt(".aside-")) << "the restored journal was not set aside";
}

// Two takers in a row: the first takes an ousted writer's claim over and is stopped inside its
// playback of that writer's journal (its write of the directory's old bytes never landed); the
// second takes the first one's claim over and plays that journal back, as the first one's claim
// names it on the share: the ousted writer's exam, reported not filed, is listed by nobody.
TEST(WriterClaim, TwoTakersInARowTheSecondInheritsTheJournalTheFirstDidNotSettle)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("zwei-nehmer") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    GetoeteterBatch(basis, {{"Cohn, Carl", 3}}, "phd-stapel-vorher");
    const std::string verzeichnisVonA = DateiInhalt(basis + ".phd");
    testenv::ForkedChild erster([&](const testenv::ForkedChild::Lines&) {
        const Haken haken("journal-zurueckgespielt", [] { ::kill(::getpid(), SIGKILL); });
        VelmorinDatenbank_klasse db;
        db.Oeffnen(basis + ".phf");
        return 3;
    });
    const std::optional<int> status = erster.Wait();
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "the first taker was not stopped in its playback";
    ASSERT_NE(JournalVon(basis), "");
    std::ofstream(basis + ".phd", std::ios::binary | std::ios::trunc) << verzeichnisVonA;

    VelmorinDatenbank_klasse zweiter;
    ASSERT_EQ(zweiter.Oeffnen(basis + ".phf"), 1);
    EXPECT_EQ(JournalVon(basis), "");
    EXPECT_EQ(DateiInhalt(basis + ".phd.writer").find("\nunsettled "), std::string::npos)
        << "a claim whose pair is settled still names a journal to settle";
    Einfuegen(zweiter, {{"Dorn, Dora", 4}}, 1);
    zweiter.Schliessen();
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Dorn, Dora"}));
}

// A journal whose first reads fail and then succeed (a share that hiccups) is played back by the
// open itself, however many of the reads failed: the open never gives up on a journal that it
// found readable again.
TEST(WriterClaim, AJournalReadableAgainWithinTheOpenIsPlayedBackByIt)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (int fehlschlaege = 1; fehlschlaege <= 4; ++fehlschlaege) {
        SCOPED_TRACE(std::to_string(fehlschlaege) + " reads failing");
        const std::string basis = testenv::FreshDir("wieder-lesbar") + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        GetoeteterBatch(basis, {{"Cohn, Carl", 3}});
        const std::string journal = JournalVon(basis);
        ASSERT_TRUE(platform::SetFileFaults("open EIO count=" + std::to_string(fehlschlaege) + " " +
                                            fs::canonical(journal).string()));
        {
            VelmorinDatenbank_klasse db;
            EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
            EXPECT_FALSE(fs::exists(journal));
            EXPECT_EQ(Namen(db), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
        }
        platform::ClearFileFaults();
    }
}

// A kept claim whose try hangs on its share (the journal's open does not come back) holds up no
// open of a database elsewhere: that open finishes while the share still hangs. An open of the
// kept claim's own database reads nothing of it meanwhile and says that its files cannot be read
// now, whether a try of the claim hung already or the share hangs from the open on (the open's
// own try of the claim hangs). Once the share answers, the try plays the journal back and gives
// the claim back.
TEST(WriterClaim, AKeptClaimsHungShareHoldsUpNoOpenOfAnotherDatabase)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    int nummer = 0;
    for (const bool versuchHaengt : {true, false}) {
        SCOPED_TRACE(versuchHaengt ? "a try of the kept claim hangs already"
                                   : "the share hangs from the open on");
        ++nummer;
        const std::string basis = testenv::FreshDir("behalten-haengt-" + std::to_string(nummer)) + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        GetoeteterBatch(basis, {{"Cohn, Carl", 3}});
        const std::string journal = fs::canonical(JournalVon(basis)).string();
        const std::string woanders =
            testenv::FreshDir("behalten-woanders-" + std::to_string(nummer)) + "/local";
        PaarMitExams(woanders, {{"Dorn, Dora", 4}});
        // Kept: the journal's playback could not write.
        ASSERT_TRUE(platform::SetFileFaults("write EIO " + fs::canonical(basis + ".phf").string()));
        {
            VelmorinDatenbank_klasse db;
            ASSERT_EQ(db.Oeffnen(basis + ".phf"), 0);
        }
        ASSERT_EQ(GehalteneAnsprueche_klasse::Anzahl(), 1);

        const std::string anspruch = VelmorinDatenbank_klasse::SchreiberAnspruch(basis + ".phd");
        std::atomic<bool> versuchZurueck{false};
        std::thread versuch;
        if (versuchHaengt) {
            ASSERT_TRUE(platform::SetFileFaults("open HANG " + journal));
            versuch = std::thread([&] {
                GehalteneAnsprueche_klasse::Versuchen();
                versuchZurueck = true;
            });
            for (int i = 0; i < 500 && !GehalteneAnsprueche_klasse::ImVersuch(anspruch); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!GehalteneAnsprueche_klasse::ImVersuch(anspruch)) {
                platform::ClearFileFaults();
                versuch.join();
                FAIL() << "the kept claim's try never reached its journal";
            }
        } else {
            // Every open below the database's folder waits, from now on.
            ASSERT_TRUE(platform::SetFileFaults("open HANG " +
                                                fs::canonical(fs::path(basis).parent_path()).string() + "/"));
        }
        // The opens run beside the test: one that waited for the hung share would come back only once
        // the test ends the hang (after a generous bound, so that a fault fails rather than hangs).
        const auto oeffnen = [](const std::string& phf, std::vector<std::string>& namen) {
            return std::async(std::launch::async, [phf, &namen] {
                VelmorinDatenbank_klasse db;
                const int ergebnis = db.Oeffnen(phf);
                namen = Namen(db);
                return ergebnis;
            });
        };
        testenv::Dialogs().ClearShown();
        std::vector<std::string> namenWoanders;
        std::vector<std::string> namenEigen;
        auto woandersOffen = oeffnen(woanders + ".phf", namenWoanders);
        const bool woandersZurueck =
            woandersOffen.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        auto eigenOffen = oeffnen(basis + ".phf", namenEigen);
        const bool eigenZurueck = eigenOffen.wait_for(std::chrono::seconds(15)) == std::future_status::ready;
        const bool nochHaengend = !versuchZurueck;
        platform::ClearFileFaults();
        if (versuch.joinable())
            versuch.join();

        EXPECT_TRUE(woandersZurueck && nochHaengend)
            << "the open of another database waited for the hung share";
        EXPECT_EQ(woandersOffen.get(), 1);
        EXPECT_EQ(namenWoanders, (std::vector<std::string>{"Dorn, Dora"}));
        EXPECT_TRUE(eigenZurueck) << "the open of the kept claim's database waited for its hung share";
        EXPECT_EQ(eigenOffen.get(), 0);
        QCoreApplication::processEvents();  // the notice of an open beside the window's thread goes there
        EXPECT_TRUE(Gezeigt("cannot be read now")) << "the refused open did not say why";
        // The try the open started comes back once the share answers.
        for (int i = 0; i < 500 && GehalteneAnsprueche_klasse::ImVersuch(anspruch); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(GehalteneAnsprueche_klasse::Versuchen(), 0);
        EXPECT_FALSE(fs::exists(journal));
        for (int i = 0; i < 250 && fs::exists(basis + ".phd.writer"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(fs::exists(basis + ".phd.writer")) << "the claim kept was not given back";
        EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
    }
}

// A scratch pair this program made (a NONAME database, the raw-data view's) is removed at the
// program's end through the pair's gate, under its claim, and only while it holds no exam: in a
// shared data folder another program may have taken it up or filed into it.
TEST(WriterClaim, AScratchPairIsRemovedOnlyUnderItsClaimWhileEmpty)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const struct {
        const char* name;
        Exams exams;
        bool andererSchreibt;
        bool entfernt;
    } faelle[] = {
        {"empty, its claim free", {}, false, true},
        {"empty, another program writes it", {}, true, false},
        {"an exam filed into it", {{"Alt, Anna", 1}}, false, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string basis = testenv::FreshDir("noname") + "/NONAME1";
        PaarMitExams(basis, fall.exams);
        platform::ShareClaim anderer("EXAMROOM");
        if (fall.andererSchreibt)
            ASSERT_EQ(anderer.Take(basis + ".phd.writer", "Torvale"), platform::ShareClaim::Result::Taken);
        VelmorinDatenbank_klasse db;
        EXPECT_EQ(db.LeerEntfernen(basis + ".phf"), fall.entfernt);
        EXPECT_EQ(fs::exists(basis + ".phf"), !fall.entfernt);
        EXPECT_EQ(fs::exists(basis + ".phd"), !fall.entfernt);
        EXPECT_EQ(fs::exists(basis + ".phd.writer"), fall.andererSchreibt) << "the claim was not given back";
    }
}

// A directory that looks damaged while another program holds the claim (its change under way: a
// patient change marks the directory invalid first) is read as it is, never rebuilt, copied aside
// or removed: neither by a reader nor by an opener whose claim that program took during the open.
// An exam the directory does not list (an ousted writer's, reported not filed) is listed by nobody.
TEST(WriterClaim, ADirectoryThatLooksDamagedWhileAnotherHoldsTheClaimIsNeverRepaired)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("beschaedigt-fremd") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}});
    {
        std::string phd = DateiInhalt(basis + ".phd");
        phd.resize(phd.size() - 57);
        std::ofstream(basis + ".phd", std::ios::binary | std::ios::trunc) << phd;
    }
    const std::vector<std::string> gelistet = Gelistet(basis);
    ASSERT_EQ(gelistet.size(), 2u);
    const std::string anspruch = basis + ".phd.writer";
    platform::ShareClaim anderer("EXAMROOM");
    const auto formatByte = [&](char c) {
        std::fstream phd(basis + ".phd", std::ios::binary | std::ios::in | std::ios::out);
        phd.put(c);
    };
    std::string markiert;
    const auto unberuehrt = [&](const char* wer) {
        EXPECT_EQ(DateiInhalt(basis + ".phd"), markiert) << wer;
        EXPECT_FALSE(fs::exists(basis + ".phd.bak")) << wer;
        EXPECT_FALSE(SchwererFehler()) << wer;
        EXPECT_TRUE(Gezeigt("EXAMROOM")) << wer << ": the notice does not say who changes it";
        EXPECT_TRUE(anderer.Held()) << wer;
    };

    ASSERT_EQ(anderer.Take(anspruch, "Torvale"), platform::ShareClaim::Result::Taken);
    formatByte(0);
    markiert = DateiInhalt(basis + ".phd");
    testenv::Dialogs().ClearShown();
    Laufmodi::Programm().NurLesen = 1;
    {
        VelmorinDatenbank_klasse leser;
        EXPECT_EQ(leser.Oeffnen(basis + ".phf"), 0);
    }
    Laufmodi::Programm().NurLesen = 0;
    unberuehrt("a reader");
    anderer.Release();
    formatByte(5);

    // The opener's claim taken while it settles what an earlier version left (a batch's mark).
    ASSERT_TRUE(formats::MarkeSchreiben(basis + ".phd",
                                        {"insert", "0", std::to_string(fs::file_size(basis + ".phf"))}));
    std::ofstream(basis + ".phd.batch") << "copy";
    testenv::Dialogs().ClearShown();
    {
        const Haken haken("marke-zurueckgerollt", [&] {
            fs::remove(anspruch);
            ASSERT_EQ(anderer.Take(anspruch, "Torvale"), platform::ShareClaim::Result::Taken);
            formatByte(0);
        });
        VelmorinDatenbank_klasse db;
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 0);
    }
    unberuehrt("an opener ousted inside its open");

    // The other program's change done: each exam listed once, the unlisted one by nobody.
    formatByte(5);
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        EXPECT_EQ(db.IstSchreibgeschuetzt(), 1);
        std::vector<std::string> namen = Namen(db);
        std::sort(namen.begin(), namen.end());
        EXPECT_EQ(namen, gelistet);
    }
    anderer.Release();
    EXPECT_EQ(Gelistet(basis), gelistet);
}

// What a writer that lost the claim still delivers late while this program holds it: its
// directory written over this one's, a journal of its claim appearing beside the pair. Found at
// the tick or before the next change: the directory this program committed is put back, the late
// journal set aside and told, and every exam stays listed once.
TEST(WriterClaim, LateWritesOfAWriterThatLostTheClaimCostNoExam)
{
    const testenv::EnglishTexts texte;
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
        const std::string spaetesName = JournalVon(basis);
        const std::string spaetesJournal = DateiInhalt(spaetesName);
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
            std::ofstream(spaetesName, std::ios::binary) << spaetesJournal;
        if (fall.amTick)
            db.SchreiberPruefen();
        else
            Einfuegen(db, {{"Fink, Fritz", 6}}, 1);
        EXPECT_EQ(JournalVon(basis), "");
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

// --- A writer whose share hangs inside a write ----------------------------------------------------

// What the writer on the other computer does when its share stops answering.
enum class Tat { Stapel, Loeschen };
// What the program that took the database over does before the late write lands. ErstUnlesbar:
// its first open meets the hung writer's journal unreadable (it keeps the claim), the next one
// plays it back; then it stays open.
enum class Nehmer { Offen, Geschlossen, Komprimiert, ErstUnlesbar };

// The child (the other computer): opens the database and files one exam or deletes the first
// entry; at the write step `schritt` its share stops answering the file calls of `regeln` (HANG
// file faults, the writes of its claim added) until the test says so, and the calls stopped then
// complete late; `vorher` runs once right before. It reports once stopped, then what its change
// reported and whether it was told it lost the database, and closes.
int AmSchrittHaengen(const std::string& basis, Tat tat, const char* schritt, const std::string& regeln,
                     const std::function<void()>& vorher, const testenv::ForkedChild::Lines& lines)
{
    VelmorinDatenbank_klasse db;
    if (db.Oeffnen(basis + ".phf") != 1 || db.IstSchreibgeschuetzt())
        return 2;
    db.PhfDatei.FehlerAnzeigen() = 0;
    db.PhdDatei.FehlerAnzeigen() = 0;
    const std::string ordner = fs::canonical(fs::path(basis).parent_path()).string() + "/clinic";
    std::thread weiter;
    bool einmal = false;
    const Haken haken(schritt, [&] {
        if (einmal)
            return;
        einmal = true;
        if (vorher)
            vorher();
        platform::SetFileFaults(regeln + "\nwrite HANG " + ordner + ".phd.writer\n");
        weiter = std::thread([&lines] {
            char c = 0;
            lines.Await(&c, 1);
            platform::ClearFileFaults();
        });
        const char da = 1;
        lines.Report(&da, 1);
    });
    int ergebnis = 0;
    if (tat == Tat::Stapel) {
        ExamTabelle tabelle;
        tabelle.Dazu(Exam("Spaet, Sina", 9));
        ergebnis = db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 1);
    } else {
        Table_class auswahl;
        Auswaehlen(auswahl, {0});
        ergebnis = db.RecordsLoeschen(&auswahl, 0, 0, 0, 0);
    }
    if (weiter.joinable())
        weiter.join();
    const char bericht[2] = {static_cast<char>(ergebnis), static_cast<char>(db.SchreiberVerloren())};
    lines.Report(bericht, 2);
    db.Schliessen();
    return 0;
}

// A writer whose share stops answering the writes of `datei` (".phf" or ".phd").
int HaengenderSchreiber(const std::string& basis, Tat tat, const char* schritt, const char* datei,
                        const testenv::ForkedChild::Lines& lines)
{
    const std::string ordner = fs::canonical(fs::path(basis).parent_path()).string() + "/clinic";
    return AmSchrittHaengen(basis, tat, schritt, "write HANG " + ordner + datei, nullptr, lines);
}

// This test as another computer for as long as it lives: the locks of the writer in the child
// do not reach it.
struct AndererRechner {
    AndererRechner() { platform::SimulateLockFailure(ENOLCK); }
    ~AndererRechner() { platform::SimulateLockFailure(0); }
};

// Waits until the claim of the pair `basis` is seen stale (a writer that renews it no more).
void AnspruchVeraltet(const std::string& basis)
{
    platform::ShareClaim::Holder halter;
    for (int i = 0; i < 40 && platform::ShareClaim::LiveHolder(basis + ".phd.writer", halter); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

// The names the entries list, each entry checked against its record (readable, of the entry's
// patient): `verfehlt` counts those that do not show their exam.
std::vector<std::string> Geprueft(const std::string& basis, int& verfehlt)
{
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
    verfehlt = 0;
    std::vector<std::string> namen = Namen(db);
    for (int i = 0; i < db.PhdDatei.EintragAnzahl(); ++i) {
        if (db.PhdDatei.EintragLesen(i) != 0 || db.PhfDatei.PasstZuEintrag(db.PhdDatei.Eintrag()) != 1)
            ++verfehlt;
    }
    std::sort(namen.begin(), namen.end());
    db.Schliessen();
    return namen;
}

// A writer whose share stops answering inside a write (a batch at its first record, or at its
// directory; a deletion at its directory) for longer than the claim's limit, while this program
// takes the database over and files two exams, and stays open (its watch at the tick), closes, or
// is asked to compress; then the write lands. Every exam reported filed is listed once, every
// entry shows its exam, the hung writer reported nothing done and was told, and a compress of the
// program that took over removes nothing.
TEST(WriterClaim, AWriteThatLandsLateCostsNoExamReportedFiled)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    platform::ShareClaim::SetLimitSeconds(3);
    const struct {
        const char* name;
        Tat tat;
        const char* schritt;
        const char* datei;
        Nehmer nehmer;
    } faelle[] = {
        {"batch, record, open", Tat::Stapel, "journal-geschrieben", ".phf", Nehmer::Offen},
        {"batch, record, closed", Tat::Stapel, "journal-geschrieben", ".phf", Nehmer::Geschlossen},
        {"batch, record, compressing", Tat::Stapel, "journal-geschrieben", ".phf", Nehmer::Komprimiert},
        {"batch, record, its journal unreadable at first", Tat::Stapel, "journal-geschrieben", ".phf",
         Nehmer::ErstUnlesbar},
        {"batch, directory, open", Tat::Stapel, "phd-stapel-eintrag", ".phd", Nehmer::Offen},
        {"delete, directory, open", Tat::Loeschen, "journal-geschrieben", ".phd", Nehmer::Offen},
    };
    int nummer = 0;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string basis = testenv::FreshDir("spaet-landend-" + std::to_string(++nummer)) + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}});
        testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines& lines) {
            return HaengenderSchreiber(basis, fall.tat, fall.schritt, fall.datei, lines);
        });
        char da = 0;
        ASSERT_TRUE(kind.Read(&da, 1)) << "the writer did not reach " << fall.schritt;
        // Another computer (the writer's locks do not reach this one), once the hung writer's
        // claim, renewed no more, went stale.
        const AndererRechner andererRechner;
        AnspruchVeraltet(basis);
        if (fall.nehmer == Nehmer::ErstUnlesbar) {
            ASSERT_NE(JournalVon(basis), "");
            ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(JournalVon(basis)).string()));
            VelmorinDatenbank_klasse erst;
            EXPECT_EQ(erst.Oeffnen(basis + ".phf"), 0);
            platform::ClearFileFaults();
            platform::ShareClaim::Holder halter;
            EXPECT_TRUE(platform::ShareClaim::LiveHolder(basis + ".phd.writer", halter))
                << "the claim was not kept for the journal";
        }
        {
            VelmorinDatenbank_klasse nehmer;
            ASSERT_EQ(nehmer.Oeffnen(basis + ".phf"), 1);
            ASSERT_EQ(nehmer.IstSchreibgeschuetzt(), 0) << "the hung writer's claim was not taken over";
            Einfuegen(nehmer, {{"Dorn, Dora", 4}, {"Ernst, Emil", 5}}, 2);
            if (fall.nehmer == Nehmer::Komprimiert)
                EXPECT_EQ(nehmer.Komprimieren(1, 1), 1) << "the room of the hung writer was compressed away";
            if (fall.nehmer == Nehmer::Geschlossen)
                nehmer.Schliessen();
            ASSERT_TRUE(kind.Send(&da, 1));
            char bericht[2] = {0, 0};
            ASSERT_TRUE(kind.Read(bericht, 2));
            EXPECT_EQ(bericht[0], 0) << "the writer that lost its claim reported its change done";
            EXPECT_EQ(bericht[1], 1) << "the writer that lost its claim was not told";
            ASSERT_TRUE(kind.Wait());
            if (fall.nehmer != Nehmer::Geschlossen) {
                nehmer.SchreiberPruefen();
                EXPECT_EQ(nehmer.IstSchreibgeschuetzt(), 0);
                nehmer.Schliessen();
            }
        }
        int verfehlt = -1;
        EXPECT_EQ(
            Geprueft(basis, verfehlt),
            (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Cohn, Carl", "Dorn, Dora", "Ernst, Emil"}));
        EXPECT_EQ(verfehlt, 0) << "an entry does not show its exam";
    }
    platform::ShareClaim::SetLimitSeconds(0);
}

// A late call on a journal: the share stops answering the calls `calls` on the pair's journal
// names. For a set-aside, a journal of no claim stands at the bare name right then, which its
// change sets aside first.
int SpaeterJournalAufruf(const std::string& basis, Tat tat, const char* schritt, const char* calls,
                         bool fremdesJournal, const testenv::ForkedChild::Lines& lines)
{
    const std::string ordner = fs::canonical(fs::path(basis).parent_path()).string() + "/clinic";
    return AmSchrittHaengen(
        basis, tat, schritt, std::string(calls) + " HANG " + ordner + ".phd-journal",
        [&] {
            if (fremdesJournal)
                std::ofstream(basis + ".phd-journal", std::ios::binary) << "no journal of any claim";
        },
        lines);
}

// A writer whose share stops answering right as it removes its committed journal (a batch), or
// as it sets aside a journal that stood at the bare name (a deletion), for longer than the
// claim's limit; this program takes the database over and files two exams, and the late call
// lands while this program's journal stands. The late call reaches only its own claim's name:
// this program's journal stays as it wrote it, its batch commits and every exam it reported filed
// is listed once; the ousted writer's change is listed by nobody.
TEST(WriterClaim, ALateRemovalOrSetAsideOfAJournalReachesOnlyItsOwnClaims)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    platform::ShareClaim::SetLimitSeconds(3);
    const struct {
        const char* name;
        Tat tat;
        const char* schritt;
        const char* calls;
        bool fremdesJournal;
    } faelle[] = {
        {"a late removal of a batch's journal", Tat::Stapel, "journal-entfernen", "remove", false},
        {"a late set-aside by a deletion", Tat::Loeschen, "leeren-journal-vorher", "rename,link,remove",
         true},
    };
    int nummer = 0;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const std::string basis = testenv::FreshDir("spaet-journal-" + std::to_string(++nummer)) + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}});
        testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines& lines) {
            return SpaeterJournalAufruf(basis, fall.tat, fall.schritt, fall.calls, fall.fremdesJournal,
                                        lines);
        });
        char da = 0;
        ASSERT_TRUE(kind.Read(&da, 1)) << "the writer did not reach " << fall.schritt;
        // Another computer (the writer's locks do not reach this one), once the hung writer's
        // claim, renewed no more, went stale.
        const AndererRechner andererRechner;
        AnspruchVeraltet(basis);
        VelmorinDatenbank_klasse nehmer;
        ASSERT_EQ(nehmer.Oeffnen(basis + ".phf"), 1);
        ASSERT_EQ(nehmer.IstSchreibgeschuetzt(), 0) << "the hung writer's claim was not taken over";
        const paarjournal::Paar paar{basis + ".phf", basis + ".phd"};
        // The late call lands once this program's journal stands.
        bool gelandet = false;
        {
            const Haken haken("journal-geschrieben", [&] {
                if (gelandet)
                    return;
                gelandet = true;
                const std::string eigenes = paarjournal::Name(paar);
                const std::string vorher = DateiInhalt(eigenes);
                ASSERT_TRUE(kind.Send(&da, 1));
                char bericht[2] = {1, 0};
                ASSERT_TRUE(kind.Read(bericht, 2));
                EXPECT_LE(static_cast<signed char>(bericht[0]), 0)
                    << "the writer that lost its claim reported its change done";
                EXPECT_FALSE(vorher.empty());
                EXPECT_EQ(DateiInhalt(eigenes), vorher) << "the live writer's journal was touched";
            });
            Einfuegen(nehmer, {{"Dorn, Dora", 4}, {"Ernst, Emil", 5}}, 2);
        }
        EXPECT_TRUE(gelandet);
        ASSERT_TRUE(kind.Wait());
        nehmer.SchreiberPruefen();
        EXPECT_EQ(nehmer.IstSchreibgeschuetzt(), 0);
        nehmer.Schliessen();
        int verfehlt = -1;
        EXPECT_EQ(
            Geprueft(basis, verfehlt),
            (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Cohn, Carl", "Dorn, Dora", "Ernst, Emil"}));
        EXPECT_EQ(verfehlt, 0) << "an entry does not show its exam";
        EXPECT_EQ(JournalVon(basis), "");
    }
    platform::ShareClaim::SetLimitSeconds(0);
}

// A program of this computer that hung holds the pair's files (its sharing mode) while this one
// holds the claim: the database opens write-protected, is written here as soon as that hold goes,
// and the claim is given up once the hold lasted the claim's limit (and taken again once it went).
TEST(WriterClaim, AHolderNeverKeepsTheDatabaseWriteProtected)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    platform::ShareClaim::SetLimitSeconds(3);
    const std::string basis = testenv::FreshDir("gesperrt-halter") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}});
    const auto halten = [&] {
        return platform::SharedFile::Open(basis + ".phf", "r+b", platform::kDenyWrite);
    };
    auto halt = halten();
    ASSERT_TRUE(halt);
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    ASSERT_TRUE(fs::exists(basis + ".phd.writer"));
    EXPECT_EQ(db.IstSchreibgeschuetzt(), 1);
    EXPECT_FALSE(db.SchreiberPruefen());
    halt->Close();
    halt.reset();
    EXPECT_TRUE(db.SchreiberPruefen());
    EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
    Einfuegen(db, {{"Berg, Bert", 2}}, 1);

    db.Schliessen();
    halt = halten();
    ASSERT_TRUE(halt);
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    EXPECT_EQ(db.IstSchreibgeschuetzt(), 1);
    EXPECT_FALSE(db.SchreiberPruefen());
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    EXPECT_FALSE(db.SchreiberPruefen());
    EXPECT_FALSE(fs::exists(basis + ".phd.writer")) << "the claim stayed held write-protected";
    EXPECT_FALSE(db.SchreiberPruefen());
    EXPECT_FALSE(fs::exists(basis + ".phd.writer")) << "the claim was taken again while the files are held";
    halt->Close();
    halt.reset();
    EXPECT_TRUE(db.SchreiberPruefen());
    EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
    Einfuegen(db, {{"Cohn, Carl", 3}}, 1);
    db.Schliessen();
    platform::ShareClaim::SetLimitSeconds(0);
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Cohn, Carl"}));
}

// A compress of its own (after a deletion, at the close) removes only the records whose entries
// were deleted in this program; a record unlisted otherwise (a directory written late over this
// one's) is kept at every close, and listed by Repair; the user's compress says how many such
// records it would remove and offers Repair first.
TEST(WriterClaim, OnlyTheUsersWordRemovesAnExamNobodyDeleted)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("unverlangt") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    const std::string frueheres = DateiInhalt(basis + ".phd");
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        Einfuegen(db, {{"Cohn, Carl", 3}, {"Dorn, Dora", 4}}, 2);
        db.Schliessen();
    }
    // A directory that a writer which no longer held the database delivered late: the two exams
    // filed last are unlisted.
    std::ofstream(basis + ".phd", std::ios::binary | std::ios::trunc) << frueheres;
    const auto records = [&] { return fs::file_size(basis + ".phf"); };
    const auto voll = records();
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        ASSERT_EQ(Namen(db).size(), 2u);
        Table_class auswahl;
        Auswaehlen(auswahl, {0});  // "Alt, Anna", deleted here
        ASSERT_EQ(db.RecordsLoeschen(&auswahl, 0, 0, 0, 0), 1);
        db.Schliessen();
    }
    EXPECT_LT(records(), voll) << "the record deleted here was not removed";
    const auto ohneAnna = records();
    // Closed again: kept again.
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Berg, Bert"}));
    EXPECT_EQ(records(), ohneAnna);
    // Asked: it says how many exams nobody deleted here it would remove, and repairs instead.
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(MessageDialogBase::kButton1);
    EXPECT_EQ(db.Komprimieren(1, 1), 0);
    EXPECT_TRUE(Gezeigt("2 exam records hold an exam that no entry lists and that nobody deleted"));
    std::vector<std::string> namen = Namen(db);
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (std::vector<std::string>{"Berg, Bert", "Cohn, Carl", "Dorn, Dora"}));
    db.Schliessen();
}

// The exam records of "<basis>.phf" that hold something.
int VolleRecords(const std::string& basis)
{
    const std::string phf = DateiInhalt(basis + ".phf");
    int voll = 0;
    for (std::size_t p = 0; p + phf::kSatzGroesse <= phf.size(); p += phf::kSatzGroesse)
        voll += phf::Leer(reinterpret_cast<const uint8_t*>(phf.data() + p)) ? 0 : 1;
    return voll;
}

// A batch of ten killed after some of its records were written: the next program plays its
// journal back (the exam file keeps the room with what reached it) and the exams are filed again.
// Repair then lists each exam once, and the user's compress removes the room and the copies in it
// without a question about exams nobody deleted.
TEST(WriterClaim, AfterABatchCutOffAndFiledAgainRepairAndCompressListEachExamOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    VelmorinDatenbank_klasse::HinweisMindestMs = 0;
    const std::string basis = testenv::FreshDir("abgebrochen-wieder") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    Exams zehn;
    for (int k = 0; k < 10; ++k)
        zehn.push_back({"Neu, Nr " + std::to_string(k), 10 + k});
    testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines&) {
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(basis + ".phf") != 1)
            return 2;
        static int geschrieben = 0;
        formats::SchreibSchrittHakenSetzen([](const char* schritt) {
            if (std::string(schritt) == "phf-record-geschrieben" && ++geschrieben == 5)
                ::kill(::getpid(), SIGKILL);
        });
        Einfuegen(db, zehn, 0);
        return 3;
    });
    const std::optional<int> status = kind.Wait();
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "the batch was not cut off";

    std::vector<std::string> alle = {"Alt, Anna", "Berg, Bert"};
    for (const auto& exam : zehn)
        alle.push_back(exam.first);
    std::sort(alle.begin(), alle.end());
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        ASSERT_EQ(Namen(db).size(), 2u) << "the cut batch was not undone";
        Einfuegen(db, zehn, 10);
        ASSERT_GT(VolleRecords(basis), 12) << "no record of the cut batch reached the exam file";
        EXPECT_EQ(db.Reparieren(0), 0);
        std::vector<std::string> namen = Namen(db);
        std::sort(namen.begin(), namen.end());
        EXPECT_EQ(namen, alle);
        db.Schliessen();
    }
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(MessageDialogBase::kButton1);  // yes, compress
    EXPECT_EQ(db.Komprimieren(1, 1), 0);
    EXPECT_FALSE(Gezeigt("nobody deleted"));
    EXPECT_EQ(fs::file_size(basis + ".phf"), 12u * phf::kSatzGroesse);
    std::vector<std::string> namen = Namen(db);
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, alle);
    db.Schliessen();
}

// An exam deleted, then the program killed before anything compressed: another program
// takes the database over; neither its Repair nor its compress brings the exam back, and its
// compress asks nothing about exams nobody deleted.
TEST(WriterClaim, AnExamDeletedStaysDeletedAfterAKillAndAnotherProgramsRepair)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    VelmorinDatenbank_klasse::HinweisMindestMs = 0;
    const std::string basis = testenv::FreshDir("geloescht-getoetet") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}});
    testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines&) {
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(basis + ".phf") != 1)
            return 2;
        const std::vector<std::string> namen = Namen(db);
        const auto berg = std::find(namen.begin(), namen.end(), "Berg, Bert") - namen.begin();
        Table_class auswahl;
        Auswaehlen(auswahl, {static_cast<int>(berg)});
        // Killed once the deletion is stored, before the compress that follows it in a small
        // database.
        formats::SchreibSchrittHakenSetzen([](const char* schritt) {
            if (std::string(schritt) == "phd-ersetzen-nachher")
                ::kill(::getpid(), SIGKILL);
        });
        db.RecordsLoeschen(&auswahl, 0, 0, 0, 0);
        return 3;
    });
    const std::optional<int> status = kind.Wait();
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "the deletion did not run";
    const std::vector<std::string> ohneBerg = {"Alt, Anna", "Cohn, Carl"};
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    ASSERT_EQ(fs::file_size(basis + ".phf"), 3u * phf::kSatzGroesse) << "the deletion compressed";
    EXPECT_EQ(db.Reparieren(0), 0);
    std::vector<std::string> namen = Namen(db);
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, ohneBerg);
    db.Schliessen();
    EXPECT_EQ(Gelistet(basis), ohneBerg);
    VelmorinDatenbank_klasse spaeter;
    ASSERT_EQ(spaeter.Oeffnen(basis + ".phf"), 1);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(MessageDialogBase::kButton1);  // yes, compress
    EXPECT_EQ(spaeter.Komprimieren(1, 1), 0);
    EXPECT_FALSE(Gezeigt("nobody deleted"));
    EXPECT_EQ(fs::file_size(basis + ".phf"), 2u * phf::kSatzGroesse);
    EXPECT_EQ(VolleRecords(basis), 2);
    namen = Namen(spaeter);
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, ohneBerg);
    spaeter.Schliessen();
}

// A batch killed on this computer: the program that opens the database next took the claim over
// from a process of this boot that ended, which has nothing left on its way. No question or notice
// blames another computer or a share for it: Compress runs, and a deletion's exams are gone from
// the exam file by the close, as its notice says.
TEST(WriterClaim, AProgramKilledHereIsNotBlamedOnAnotherComputerAndItsDeletionsGo)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Question);
    VelmorinDatenbank_klasse::HinweisMindestMs = 0;
    const std::string basis = testenv::FreshDir("hier-getoetet") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}, {"Dorn, Dora", 4}});
    GetoeteterBatch(basis, {{"Ernst, Emil", 5}});
    VelmorinDatenbank_klasse db;
    ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
    ASSERT_EQ(db.IstSchreibgeschuetzt(), 0);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Answer(MessageDialogBase::kButton1);  // yes
    EXPECT_EQ(db.Komprimieren(1, 1), 0);
    const std::vector<std::string> namen = Namen(db);
    Table_class auswahl;
    Auswaehlen(auswahl,
               {static_cast<int>(std::find(namen.begin(), namen.end(), "Berg, Bert") - namen.begin())});
    EXPECT_EQ(db.RecordsLoeschen(&auswahl, 0, 1, 0, 0), 1);
    db.Schliessen();
    for (const char* falsch : {"did not give it back", "stopped answering", "another computer"})
        EXPECT_FALSE(Gezeigt(falsch)) << falsch;
    EXPECT_EQ(fs::file_size(basis + ".phf"), 3u * phf::kSatzGroesse) << "the deleted exam's record stayed";
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Cohn, Carl", "Dorn, Dora"}));
}

// A program that views a database another program writes tells that it was changed; once it
// writes the database itself (the other gave it up) or closes it, that notice goes.
TEST(WriterClaim, TheNoticeOfAnotherProgramsChangeGoesOnceThisOneWrites)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = testenv::FreshDir("fremd-geaendert") + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}});
    for (const bool schreibt : {true, false}) {
        SCOPED_TRACE(schreibt ? "writes" : "closes");
        auto schreiber = std::make_unique<VelmorinDatenbank_klasse>();
        ASSERT_EQ(schreiber->Oeffnen(basis + ".phf"), 1);
        VelmorinDatenbank_klasse betrachter;
        ASSERT_EQ(betrachter.Oeffnen(basis + ".phf"), 1);
        ASSERT_EQ(betrachter.IstSchreibgeschuetzt(), 1);
        Einfuegen(*schreiber, {{schreibt ? "Berg, Bert" : "Cohn, Carl", 2}}, 1);
        EXPECT_EQ(betrachter.AenderungVonAussenPruefen(), 1);
        ASSERT_TRUE(MessageDialog_class::NoticeStands(32003, ""));
        schreiber->Schliessen();
        schreiber.reset();
        if (schreibt) {
            ASSERT_TRUE(betrachter.SchreiberPruefen());
            Einfuegen(betrachter, {{"Dorn, Dora", 4}}, 1);
        } else {
            betrachter.Schliessen();
        }
        EXPECT_FALSE(MessageDialog_class::NoticeStands(32003, "")) << "the notice of another's change stayed";
        betrachter.Schliessen();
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
        ASSERT_NE(JournalVon(basis), "");
        db.PhfDatei.FehlerAnzeigen() = 0;
        db.PhdDatei.FehlerAnzeigen() = 0;
        db.Schliessen();
        platform::ClearFileFaults();
    }
    EXPECT_TRUE(fs::exists(basis + ".phd.writer")) << "the claim was given back beside its journal";
    EXPECT_EQ(Gelistet(basis), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
    EXPECT_EQ(JournalVon(basis), "");
    EXPECT_TRUE(paarjournal::BeiseiteGelegt({basis + ".phf", basis + ".phd"}).empty()) << "set aside";
    EXPECT_EQ(DateiInhalt(basis + ".phd"), phd);
    EXPECT_EQ(DateiInhalt(basis + ".phf").substr(0, phf.size()), phf);
}

}  // namespace anspruchtest
