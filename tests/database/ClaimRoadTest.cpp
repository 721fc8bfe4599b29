// Every road by which a writer claim becomes a program's own names, in the claim, the journals its
// taker takes over; and what a program knows of a journal belongs to the claim it holds. Two
// programs on one folder: children stopped (kill -9) at a write step, and this test process.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "database/KeptClaims.h"
#include "formats/PairJournal.h"
#include "formats/WriteSteps.h"
#include "platform/FileFaults.h"
#include "platform/LockCalls.h"
#include "platform/ShareClaim.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/formats/JournalBytes.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace anspruchsweg {

using Exams = std::vector<std::pair<std::string, int>>;

std::string& ToetenBei()
{
    static std::string schritt;
    return schritt;
}
// Where the process waits once for the test (it reports a byte and waits for one), and its line.
std::string& AnhaltenBei()
{
    static std::string schritt;
    return schritt;
}
const testenv::ForkedChild::Lines*& Leitung()
{
    static const testenv::ForkedChild::Lines* leitung = nullptr;
    return leitung;
}
void Toeten(const char* schritt)
{
    if (ToetenBei() == schritt)
        ::kill(::getpid(), SIGKILL);
    if (AnhaltenBei() == schritt && Leitung()) {
        AnhaltenBei().clear();
        char da = 1;
        if (!Leitung()->Report(&da, 1) || !Leitung()->Await(&da, 1))
            ::_exit(4);
    }
}
// From now on this process is killed at the write step `schritt` (formats/WriteSteps.h).
void ToetenAm(const std::string& schritt)
{
    ToetenBei() = schritt;
    formats::SchreibSchrittHakenSetzen(&Toeten);
}

// Runs `arbeit` in a child killed at the write step `schritt`: true when it was.
bool GetoetetAm(const std::string& schritt, const std::function<int()>& arbeit)
{
    testenv::ForkedChild kind([&](const testenv::ForkedChild::Lines&) {
        ToetenAm(schritt);
        return arbeit();
    });
    const std::optional<int> status = kind.Wait();
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

int Einfuegen(VelmorinDatenbank_klasse& db, const Exams& exams)
{
    ExamTabelle tabelle;
    for (const auto& [name, k] : exams)
        tabelle.Dazu(Exam(name, k));
    return db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 1);
}

// A writer of the pair at `basis` killed in its batch of one exam ("Cohn, Carl"), its journal
// left: true when it was.
bool ImStapelGetoetet(const std::string& basis)
{
    return GetoetetAm("phd-stapel-vorher", [&] {
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(basis + ".phf") != 1)
            return 2;
        Einfuegen(db, {{"Cohn, Carl", 3}});
        return 3;
    });
}

std::string JournalVon(const std::string& basis)
{
    return journalbytes::Stehend(basis + ".phd");
}

// Deletes the entry of `name` from the database open in `db`: 1 when it did.
int Loeschen(VelmorinDatenbank_klasse& db, const std::string& name)
{
    const std::vector<std::string> namen = Namen(db);
    const auto it = std::find(namen.begin(), namen.end(), name);
    if (it == namen.end())
        return 0;
    Table_class auswahl;
    Auswaehlen(auswahl, {static_cast<int>(it - namen.begin())});
    return db.RecordsLoeschen(&auswahl, 0, 0, 0, 0);
}

// The names the entries list (sorted), each entry checked against its record: `verfehlt` counts
// those that do not show their own exam.
std::vector<std::string> Geprueft(const std::string& basis, int& verfehlt)
{
    VelmorinDatenbank_klasse db;
    EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
    verfehlt = 0;
    std::vector<std::string> namen = Namen(db);
    for (int i = 0; i < db.PhdDatei.EintragAnzahl(); ++i)
        if (db.PhdDatei.EintragLesen(i) != 0 || db.PhfDatei.PasstZuEintrag(db.PhdDatei.Eintrag()) != 1)
            ++verfehlt;
    std::sort(namen.begin(), namen.end());
    db.KomprimierenBeimSchliessen = 0;
    db.Schliessen();
    return namen;
}

// Whether a journal of the pair was set aside in `ordner`.
bool Beiseite(const std::string& ordner)
{
    for (const auto& eintrag : fs::directory_iterator(ordner)) {
        const std::string name = eintrag.path().filename().string();
        if (name.find("-journal") != std::string::npos && name.find(".aside-") != std::string::npos)
            return true;
    }
    return false;
}

// Whether the entry `pfad` stands set aside beside its name ("<name>.aside-<letters>").
bool AsideVon(const std::string& pfad)
{
    const fs::path p(pfad);
    for (const auto& eintrag : fs::directory_iterator(p.parent_path()))
        if (eintrag.path().filename().string().rfind(p.filename().string() + ".aside-", 0) == 0)
            return true;
    return false;
}

// A writer stopped inside its change (a batch after its entries, a deletion after its records were
// emptied, the compress at its close halfway through its rewrite); a program takes its claim over at its
// writer check at the tick (it viewed the database while that writer held it), or by Save As onto the
// database, and is stopped inside its playback of that writer's journal (none of its writes
// landed); a third program takes over then. It plays that journal back, as the claim it took names
// it: before any Repair the stopped writer's change is listed by nobody, every exam reported filed
// is listed once and every entry shows its exam.
TEST(ClaimRoad, ATakerAtTheTickOrBySaveAsStoppedInItsPlaybackLeavesTheJournalToTheNext)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const struct {
        const char* name;
        const char* weg;      // the entry its program deleted before, committed ("" none)
        const char* schritt;  // where the writer is stopped
        const char* phdBei;   // the directory as it stood at this step: its write after did not land
        std::function<int(VelmorinDatenbank_klasse&)> tun;
    } aenderungen[] = {
        {"a batch", "", "phd-stapel-vorher", "",
         [](VelmorinDatenbank_klasse& db) {
             return Einfuegen(db, {{"Dorn, Dora", 4}, {"Ernst, Emil", 5}});
         }},
        {"a deletion", "", "leeren-im-platz", "",
         [](VelmorinDatenbank_klasse& db) { return Loeschen(db, "Alt, Anna"); }},
        {"a compress", "Berg, Bert", "ersetzen-im-platz", "ersetzen-journal-vorher",
         [](VelmorinDatenbank_klasse& db) {
             // Its close compresses the records it deleted away.
             const int geloescht = Loeschen(db, "Berg, Bert");
             db.Schliessen();
             return geloescht;
         }},
    };
    for (const bool amTick : {true, false}) {
        for (const auto& aenderung : aenderungen) {
            SCOPED_TRACE(std::string(amTick ? "taken at the tick, " : "taken by Save As, ") + aenderung.name);
            const std::string ordner = testenv::FreshDir("ein-weg");
            const std::string basis = ordner + "/clinic";
            PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}, {"Cohn, Carl", 3}});
            PaarMitExams(ordner + "/Other", {{"Kern, Karl", 9}});
            std::vector<std::string> erwartet = {"Alt, Anna", "Berg, Bert", "Cohn, Carl", "Fuchs, Fritz"};
            erwartet.erase(std::remove(erwartet.begin(), erwartet.end(), aenderung.weg), erwartet.end());
            std::sort(erwartet.begin(), erwartet.end());

            // The viewer, on another computer: it opens the database while another program holds its
            // claim.
            std::unique_ptr<testenv::ForkedChild> betrachter;
            if (amTick) {
                platform::ShareClaim anderer("EXAMROOM");
                ASSERT_EQ(anderer.Take(basis + ".phd.writer", "Torvale"),
                          platform::ShareClaim::Result::Taken);
                betrachter =
                    std::make_unique<testenv::ForkedChild>([&](const testenv::ForkedChild::Lines& lines) {
                        // Another computer: its locks do not reach the writer's.
                        platform::SimulateLockFailure(ENOLCK);
                        VelmorinDatenbank_klasse db;
                        if (db.Oeffnen(basis + ".phf") != 1 || !db.IstSchreibgeschuetzt())
                            return 2;
                        char da = 1;
                        if (!lines.Report(&da, 1) || !lines.Await(&da, 1))
                            return 4;
                        ToetenAm("journal-zurueckgespielt");
                        db.SchreiberPruefen();
                        return 3;
                    });
                char da = 0;
                ASSERT_TRUE(betrachter->Read(&da, 1));
            }

            testenv::ForkedChild schreiber([&](const testenv::ForkedChild::Lines& lines) {
                ToetenAm(aenderung.schritt);
                AnhaltenBei() = aenderung.phdBei;
                Leitung() = &lines;
                VelmorinDatenbank_klasse db;
                if (db.Oeffnen(basis + ".phf") != 1 || db.IstSchreibgeschuetzt())
                    return 2;
                aenderung.tun(db);
                return 3;
            });
            std::string phd;
            if (*aenderung.phdBei) {
                char da = 0;
                ASSERT_TRUE(schreiber.Read(&da, 1));
                phd = DateiInhalt(basis + ".phd");
                ASSERT_TRUE(schreiber.Send(&da, 1));
            }
            const std::optional<int> gestoppt = schreiber.Wait();
            ASSERT_TRUE(gestoppt && WIFSIGNALED(*gestoppt)) << "the writer was not stopped inside its change";
            ASSERT_NE(JournalVon(basis), "");
            const std::string phf = DateiInhalt(basis + ".phf");
            if (phd.empty())
                phd = DateiInhalt(basis + ".phd");

            if (amTick) {
                const char los = 1;
                ASSERT_TRUE(betrachter->Send(&los, 1));
                const std::optional<int> status = betrachter->Wait();
                ASSERT_TRUE(status && WIFSIGNALED(*status))
                    << "the viewer did not take the claim at its tick";
            } else {
                ASSERT_TRUE(GetoetetAm("journal-zurueckgespielt", [&] {
                    VelmorinDatenbank_klasse db;
                    if (db.Oeffnen(ordner + "/Other.phf") != 1)
                        return 2;
                    String_class pfad = basis;
                    db.Speichern(pfad, Document_class::kVorhandenErsetzen);
                    return 3;
                })) << "the Save As did not play the journal back";
            }
            ASSERT_NE(JournalVon(basis), "");
            // None of the taker's writes landed.
            std::ofstream(basis + ".phf", std::ios::binary | std::ios::trunc) << phf;
            std::ofstream(basis + ".phd", std::ios::binary | std::ios::trunc) << phd;
            EXPECT_NE(DateiInhalt(basis + ".phd.writer").find("\nunsettled "), std::string::npos)
                << "the taker's claim does not name the journal it took over";

            {
                VelmorinDatenbank_klasse dritter;
                ASSERT_EQ(dritter.Oeffnen(basis + ".phf"), 1);
                EXPECT_EQ(dritter.IstSchreibgeschuetzt(), 0);
                EXPECT_EQ(Einfuegen(dritter, {{"Fuchs, Fritz", 6}}), 1);
                dritter.KomprimierenBeimSchliessen = 0;
                dritter.Schliessen();
            }
            int verfehlt = -1;
            EXPECT_EQ(Geprueft(basis, verfehlt), erwartet);
            EXPECT_EQ(verfehlt, 0) << "entries that do not show their exam";
            EXPECT_FALSE(Beiseite(ordner)) << "the stopped writer's journal was set aside, not played back";
        }
    }
}

// A taker that moved a stopped writer's stale claim aside and stopped before it made its own (the
// claim's name free meanwhile): the program that makes a claim there next names that writer's
// claim from its first write, plays its journal back, and the claim moved aside goes. The stopped
// batch is listed by nobody. However many names of claims moved aside stand beside it, their names
// sorting first: ones an account that may only read the database put there are not believed, and
// are set aside and told; ones earlier takeovers left whose journals are long settled go.
TEST(ClaimRoad, AClaimMadeWhereATakerStoppedHalfwayInheritsWhatItTookOver)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const struct {
        const char* name;
        int daneben;  // names of claims moved aside that sort before the taker's
        bool fremd;   // of an account that may only read the database (else this program's)
    } zeilen[] = {
        {"nothing else beside it", 0, false},
        {"eight put there by an account that may only read it", 8, true},
        {"ten left by takeovers long settled", 10, false},
    };
    int nummer = 0;
    for (const auto& zeile : zeilen) {
        SCOPED_TRACE(zeile.name);
        if (zeile.fremd && !testenv::OtherAccount::Da()) {
            std::cout << "skipped: " << zeile.name << " " << testenv::OtherAccount::kOhneRoot << "\n";
            continue;
        }
        const std::string ordner = testenv::FreshDir("halb-genommen-" + std::to_string(++nummer));
        const std::string basis = ordner + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        ASSERT_TRUE(ImStapelGetoetet(basis));
        ASSERT_NE(JournalVon(basis), "");
        fs::rename(basis + ".phd.writer", basis + ".phd.writer.taken-q7x2k9");
        std::vector<std::string> daneben;
        for (int i = 0; i < zeile.daneben; ++i) {
            // A claim whose holder names a claim of its own as taken over and not settled.
            char token[33];
            std::snprintf(token, sizeof token, "%032x", 0xabc00 + i);
            char unerledigt[33];
            std::snprintf(unerledigt, sizeof unerledigt, "%032x", 0xdef00 + i);
            const std::string name =
                basis + ".phd.writer.taken-0000" + (i < 10 ? "0" : "") + std::to_string(i);
            const std::string bytes = std::string("RECEPTION\nTorvale\n4711\n") + token +
                                      "\nholder\nunsettled " + unerledigt + "\n000000000001\n";
            if (zeile.fremd)
                ASSERT_TRUE(testenv::OtherAccount::PrivateFile(name, bytes) &&
                            ::chmod(name.c_str(), 0644) == 0);
            else
                std::ofstream(name, std::ios::binary) << bytes;
            daneben.push_back(name);
        }
        testenv::Dialogs().ClearShown();
        {
            VelmorinDatenbank_klasse db;
            ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
            EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
            EXPECT_EQ(JournalVon(basis), "");
            EXPECT_FALSE(fs::exists(basis + ".phd.writer.taken-q7x2k9"));
            EXPECT_EQ(Einfuegen(db, {{"Dorn, Dora", 4}}), 1);
            db.Schliessen();
        }
        int verfehlt = -1;
        EXPECT_EQ(Geprueft(basis, verfehlt),
                  (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Dorn, Dora"}));
        EXPECT_EQ(verfehlt, 0);
        EXPECT_FALSE(Beiseite(ordner)) << "the stopped writer's journal was set aside, not played back";
        for (const std::string& name : daneben)
            EXPECT_FALSE(fs::exists(name)) << name;
        if (zeile.fremd) {
            bool gezeigt = false;
            for (const DialogRequest& d : testenv::Dialogs().Shown())
                gezeigt = gezeigt ||
                          (d.text.find("taken-00000") != std::string::npos &&
                           d.text.find(std::to_string(testenv::OtherAccount::kUid)) != std::string::npos);
            EXPECT_TRUE(gezeigt) << "what the other account put there was not told";
            EXPECT_TRUE(AsideVon(daneben.front())) << "what the other account put there was not kept";
        }
    }
}

// Takers in a row, each stopped inside its playback of the journal of a writer stopped in a batch
// (none of their writes landed), each taking the claim of the one before over: five, and eight.
// The next program plays that journal back, as the claim it takes over names it, however long the
// chain; the stopped batch is listed by nobody.
TEST(ClaimRoad, AChainOfTakersOfAnyLengthLeavesTheJournalToTheNext)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (const int nehmer : {5, 8}) {
        SCOPED_TRACE(std::to_string(nehmer) + " takers");
        const std::string ordner = testenv::FreshDir("kette-" + std::to_string(nehmer));
        const std::string basis = ordner + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        ASSERT_TRUE(ImStapelGetoetet(basis));
        const std::string journal = JournalVon(basis);
        ASSERT_NE(journal, "");
        const std::string token = journal.substr(journal.rfind('-') + 1);
        const std::string phf = DateiInhalt(basis + ".phf");
        const std::string phd = DateiInhalt(basis + ".phd");
        for (int i = 1; i <= nehmer; ++i) {
            ASSERT_TRUE(GetoetetAm("journal-zurueckgespielt",
                                   [&] {
                                       VelmorinDatenbank_klasse db;
                                       db.Oeffnen(basis + ".phf");
                                       return 3;
                                   }))
                << "taker " << i << " was not stopped in its playback";
            std::ofstream(basis + ".phf", std::ios::binary | std::ios::trunc) << phf;
            std::ofstream(basis + ".phd", std::ios::binary | std::ios::trunc) << phd;
            ASSERT_EQ(JournalVon(basis), journal);
        }
        EXPECT_NE(DateiInhalt(basis + ".phd.writer").find(token), std::string::npos)
            << "the last taker's claim does not name the stopped writer's";
        {
            VelmorinDatenbank_klasse db;
            ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
            EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
            EXPECT_EQ(JournalVon(basis), "");
            EXPECT_EQ(Einfuegen(db, {{"Dorn, Dora", 4}}), 1);
            db.Schliessen();
        }
        int verfehlt = -1;
        EXPECT_EQ(Geprueft(basis, verfehlt),
                  (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Dorn, Dora"}));
        EXPECT_EQ(verfehlt, 0);
        EXPECT_FALSE(Beiseite(ordner)) << "the stopped writer's journal was set aside, not played back";
    }
}

// The accounts of the clinic's group in the rows below: the one that wrote the database (its files
// are its own, with a umask of 022 the group may only read them) and one that may only read it.
constexpr gid_t kGruppe = testenv::OtherAccount::kGid;
constexpr uid_t kSchreiber = 4712;
constexpr uid_t kLeser = 4713;

// This child process as the account `uid` of the group from now on.
bool AlsKonto(uid_t uid)
{
    ::umask(022);
    return ::setgroups(0, nullptr) == 0 && ::setgid(kGruppe) == 0 && ::setuid(uid) == 0 && ::geteuid() == uid;
}

// For the life of the object the temporary root may be passed through by every account (its
// folders below are open to them), as the way to a clinic's shared folder is.
// The other accounts' way to the test's folders: the temporary root and every folder of ours
// above it that is closed to them (a TMPDIR made by mktemp) let them pass while it stands.
struct WegFuerAlle {
    WegFuerAlle()
    {
        for (std::filesystem::path ordner = testenv::TempRoot(); ordner.has_relative_path();
             ordner = ordner.parent_path()) {
            struct stat st {};
            if (::stat(ordner.c_str(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & S_IXOTH))
                continue;
            if (::chmod(ordner.c_str(), (st.st_mode & 07777) | S_IXOTH) == 0)
                geoeffnet_.emplace_back(ordner.string(), st.st_mode & 07777);
        }
    }
    ~WegFuerAlle()
    {
        for (const auto& [ordner, modus] : geoeffnet_)
            ::chmod(ordner.c_str(), modus);
    }
    WegFuerAlle(const WegFuerAlle&) = delete;
    WegFuerAlle& operator=(const WegFuerAlle&) = delete;

private:
    std::vector<std::pair<std::string, mode_t>> geoeffnet_;
};

// A writer of the database stopped in a batch; then a program of an account that may only read
// it opens it, or saves another database onto it and answers No to replacing it. That program
// takes no claim and keeps none (it could play nothing back): a writer that opens the database
// while it runs takes the stopped writer's claim over, plays its journal back and files. Its next
// open reads the database, and says that this account may not write it.
TEST(ClaimRoad, AnAccountThatMayOnlyReadTheDatabaseLeavesItsClaimAndJournalToAWriter)
{
    const testenv::EnglishTexts texte;
    if (!testenv::OtherAccount::Da())
        GTEST_SKIP() << testenv::OtherAccount::kOhneRoot;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Question);
    const WegFuerAlle weg;
    for (const bool speichernUnter : {false, true}) {
        SCOPED_TRACE(speichernUnter ? "its Save As answered No" : "its open");
        const std::string ordner = testenv::FreshDir(speichernUnter ? "nur-lesen-speichern" : "nur-lesen");
        ASSERT_EQ(::chown(ordner.c_str(), 0, kGruppe), 0);
        ASSERT_EQ(::chmod(ordner.c_str(), 02775), 0);
        const std::string basis = ordner + "/clinic";
        PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
        PaarMitExams(ordner + "/Other", {{"Kern, Karl", 9}});
        for (const auto& [datei, konto] : {std::pair<std::string, uid_t>{basis + ".phf", kSchreiber},
                                           {basis + ".phd", kSchreiber},
                                           {ordner + "/Other.phf", kLeser},
                                           {ordner + "/Other.phd", kLeser}}) {
            ASSERT_EQ(::chown(datei.c_str(), konto, kGruppe), 0);
            ASSERT_EQ(::chmod(datei.c_str(), 0644), 0);
        }
        ASSERT_TRUE(GetoetetAm("phd-stapel-vorher", [&] {
            VelmorinDatenbank_klasse db;
            if (!AlsKonto(kSchreiber) || db.Oeffnen(basis + ".phf") != 1 || db.IstSchreibgeschuetzt())
                return 2;
            Einfuegen(db, {{"Cohn, Carl", 3}});
            return 3;
        }));
        const std::string journal = JournalVon(basis);
        ASSERT_NE(journal, "");

        testenv::ForkedChild leser([&](const testenv::ForkedChild::Lines& lines) {
            testenv::Dialogs().ClearShown();
            if (!AlsKonto(kLeser))
                return 2;
            char antwort = 0;
            {
                VelmorinDatenbank_klasse db;
                if (speichernUnter) {
                    String_class pfad = basis;
                    testenv::Dialogs().Answer(7);  // no: not replaced
                    antwort = db.Oeffnen(ordner + "/Other.phf") == 1 &&
                              db.Speichern(pfad, Document_class::kVorhandenFragen) == 0;
                    testenv::Dialogs().ClearAnswers();
                } else {
                    antwort = db.Oeffnen(basis + ".phf") == 0;
                }
                db.Schliessen();
            }
            // Told why: this account may not write it.
            bool gesagt = false;
            for (const DialogRequest& d : testenv::Dialogs().Shown())
                gesagt = gesagt || d.text.find("This account (") != std::string::npos;
            antwort = antwort && gesagt;
            if (!lines.Report(&antwort, 1) || !lines.Await(&antwort, 1))
                return 4;
            // Its next open, once a writer settled the journal.
            VelmorinDatenbank_klasse db;
            antwort = db.Oeffnen(basis + ".phf") == 1 && db.IstSchreibgeschuetzt() &&
                      db.SchreibschutzGrund().find("This account (") != std::string::npos &&
                      !fs::exists(basis + ".phd.writer");
            lines.Report(&antwort, 1);
            testenv::ForkedChild::Lines::WaitToBeKilled();
            return 3;
        });
        char antwort = 0;
        ASSERT_TRUE(leser.Read(&antwort, 1));
        EXPECT_EQ(antwort, 1) << "the reader's open or Save As did not end as it should, or did not say why";
        EXPECT_EQ(DateiInhalt(journal).empty(), false);

        // A writer, while the reader runs.
        testenv::ForkedChild schreiber([&](const testenv::ForkedChild::Lines&) {
            VelmorinDatenbank_klasse db;
            if (!AlsKonto(kSchreiber) || db.Oeffnen(basis + ".phf") != 1)
                return 2;
            if (db.IstSchreibgeschuetzt())
                return 4;
            if (!JournalVon(basis).empty())
                return 5;
            if (Einfuegen(db, {{"Dorn, Dora", 4}}) != 1)
                return 6;
            db.Schliessen();
            return 0;
        });
        const std::optional<int> status = schreiber.Wait();
        ASSERT_TRUE(status && WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0)
            << "the writer did not take the database over while the reader ran";

        ASSERT_TRUE(leser.Send(&antwort, 1));
        ASSERT_TRUE(leser.Read(&antwort, 1));
        EXPECT_EQ(antwort, 1)
            << "the reader's next open took a claim or did not say why it is write-protected";
        leser.Kill();
        int verfehlt = -1;
        EXPECT_EQ(Geprueft(basis, verfehlt),
                  (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Dorn, Dora"}));
        EXPECT_EQ(verfehlt, 0);
        EXPECT_FALSE(Beiseite(ordner)) << "the stopped writer's journal was set aside, not played back";
    }
}

// A Save As onto a database whose writer was stopped inside a batch takes that writer's claim over,
// and the user declines to replace the database: the claim is not given back with the journal
// unsettled (whoever took the free name next would set it aside as none of its own); it is kept,
// naming the journal, until that journal is played back. The stopped batch is listed by nobody.
TEST(ClaimRoad, ASaveAsThatTookAClaimOverAndGaveUpLeavesNoJournalUnsettled)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Question);
    const std::string ordner = testenv::FreshDir("abgelehnt");
    const std::string basis = ordner + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    PaarMitExams(ordner + "/Other", {{"Kern, Karl", 9}});
    ASSERT_TRUE(ImStapelGetoetet(basis));
    const std::string journal = JournalVon(basis);
    ASSERT_NE(journal, "");
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(ordner + "/Other.phf"), 1);
        testenv::Dialogs().Answer(7);  // no: not replaced
        String_class pfad = basis;
        EXPECT_EQ(db.Speichern(pfad, Document_class::kVorhandenFragen), 0);
        testenv::Dialogs().ClearAnswers();
        db.Schliessen();
    }
    EXPECT_NE(DateiInhalt(basis + ".phd.writer").find("\nunsettled "), std::string::npos)
        << "the claim taken over was given back with its journal unsettled";
    EXPECT_EQ(GehalteneAnsprueche_klasse::Versuchen(), 0);
    EXPECT_FALSE(fs::exists(journal));
    int verfehlt = -1;
    EXPECT_EQ(Geprueft(basis, verfehlt), (std::vector<std::string>{"Alt, Anna", "Berg, Bert"}));
    EXPECT_EQ(verfehlt, 0);
    EXPECT_FALSE(Beiseite(ordner));
}

// A program whose reads of the journal it took over fail keeps the claim; it loses it (another
// program takes it over, meets the same failing reads and ends), and takes it again after longer
// than the limit for failing reads: counted anew under its new claim, the journal is kept and tried
// again, never set aside at its first failed read; played back once it can be read, the stopped
// batch is listed by nobody.
TEST(ClaimRoad, FailedReadsOfAJournalCountAnewUnderAClaimTakenAgain)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    platform::ShareClaim::SetLimitSeconds(3);
    paarjournal::UnlesbarGrenzeSetzen(4);
    const std::string ordner = testenv::FreshDir("wieder-genommen");
    const std::string basis = ordner + "/clinic";
    PaarMitExams(basis, {{"Alt, Anna", 1}, {"Berg, Bert", 2}});
    ASSERT_TRUE(ImStapelGetoetet(basis));
    const std::string journal = JournalVon(basis);
    ASSERT_NE(journal, "");
    ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(journal).string()));
    {
        VelmorinDatenbank_klasse db;
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 0);
    }
    // Its claim lost: left, then taken over by another program whose reads fail too, and which ends.
    GehalteneAnsprueche_klasse::Zuruecklassen();
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    testenv::ForkedChild anderer([&](const testenv::ForkedChild::Lines&) {
        VelmorinDatenbank_klasse db;
        return db.Oeffnen(basis + ".phf") == 0 ? 0 : 1;
    });
    const std::optional<int> status = anderer.Wait();
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    {
        VelmorinDatenbank_klasse db;
        EXPECT_EQ(db.Oeffnen(basis + ".phf"), 0) << "the journal was not kept under the claim taken again";
    }
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_FALSE(Beiseite(ordner)) << "set aside at the first failed read under the claim taken again";
    platform::ClearFileFaults();
    EXPECT_EQ(GehalteneAnsprueche_klasse::Versuchen(), 0);
    EXPECT_FALSE(fs::exists(journal));
    {
        VelmorinDatenbank_klasse db;
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        EXPECT_EQ(Einfuegen(db, {{"Dorn, Dora", 4}}), 1);
        db.Schliessen();
    }
    int verfehlt = -1;
    EXPECT_EQ(Geprueft(basis, verfehlt), (std::vector<std::string>{"Alt, Anna", "Berg, Bert", "Dorn, Dora"}));
    EXPECT_EQ(verfehlt, 0);
    EXPECT_FALSE(Beiseite(ordner));
    paarjournal::UnlesbarGrenzeSetzen(0);
    platform::ShareClaim::SetLimitSeconds(0);
}

}  // namespace anspruchsweg
