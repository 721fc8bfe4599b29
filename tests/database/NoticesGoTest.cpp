// What the notices of a database tell, as the staff read them: each trouble once however often it
// is met again, in plain words that name the file and whose it is, and gone once the trouble is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/ReceivingScope.h"
#include "database/RunModes.h"
#include "formats/WriteSteps.h"
#include "platform/FileFaults.h"
#include "platform/ShareClaim.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

// Every notice that stands, one text after the other.
std::string Stehend()
{
    std::string alle;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (MessageDialog_class::StandingNoticeCount(r.text.substr(0, 40)) > 0 &&
            alle.find(r.text) == std::string::npos)
            alle += r.text + "\n--\n";
    return alle;
}

bool SchwererFehler()
{
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        if (r.kind == DialogRequest::Kind::SeriousError)
            return true;
    return false;
}

void Einfuegen(VelmorinDatenbank_klasse& db, const std::string& name, int k)
{
    ExamTabelle tabelle;
    tabelle.Dazu(Exam(name, k));
    db.RohdatenEinfuegen(&tabelle.tabelle, 0, 0, 1);
}

}  // namespace

// A trouble met again and again while it lasts (the open tried every few seconds, as the import
// and the waiting database do) stands as one notice told once; once the trouble is over, the next
// look takes every notice of it down.
TEST(NoticesGo, EachTroubleIsToldOnceAndGoesWithItsCause)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const testenv::EnglishTexts texte({{55007, "The file does not exist or cannot be opened."},
                                       {55112, "Rebuilt for reading: "},
                                       {55115, "%1 of the %2 entries were readable. Kept as:"},
                                       {32003, "The database has been changed by another program."},
                                       {55400, "The database %1 cannot be read now: %2 %3"}});
    struct Fall {
        const char* name;
        // Makes the trouble (the folder, the pair's base); the database is open or not.
        std::function<void(const std::string& ordner, const std::string& basis, VelmorinDatenbank_klasse& db)>
            machen;
        // Meets it once more (as the program's tick does).
        std::function<void(const std::string& basis, VelmorinDatenbank_klasse& db)> wieder;
        // Ends it and lets the program look again.
        std::function<void(const std::string& basis, VelmorinDatenbank_klasse& db)> beenden;
        const char* gesagt;       // a part of the notice told
        const char* auchGesagt;   // a part it also tells ("" none)
        const char* nichtGesagt;  // what it must not say ("" none)
    };
    static platform::ShareClaim anderer("EXAMROOM");
    // The program of another computer that files into the database while this one views it.
    static std::unique_ptr<VelmorinDatenbank_klasse> schreiber;
    static int gefiled = 10;
    // The user shows the first exam of the list.
    const auto zeigen = [](VelmorinDatenbank_klasse& db) {
        Table_class auswahl;
        Auswaehlen(auswahl, {0});
        db.ExamsLesen(auswahl, nullptr, nullptr, false);
    };
    const auto oeffnen = [](const std::string& basis, VelmorinDatenbank_klasse& db) {
        ReceivingScope_klasse empfang("test tick");
        db.Oeffnen(basis + ".phf");
    };
    const Fall faelle[] = {
        {"the directory cannot be opened",
         [](const std::string& ordner, const std::string&, VelmorinDatenbank_klasse&) {
             ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(ordner).string() + "/db.phd"));
         },
         oeffnen,
         [&](const std::string& basis, VelmorinDatenbank_klasse& db) {
             platform::ClearFileFaults();
             oeffnen(basis, db);
         },
         "could not be opened", "", "SERIOUS"},
        {"a journal that cannot be read",
         [](const std::string& ordner, const std::string& basis, VelmorinDatenbank_klasse&) {
             std::ofstream(basis + ".phd-journal", std::ios::binary) << "VJRN and nothing of use";
             ASSERT_TRUE(
                 platform::SetFileFaults("open EIO " + fs::canonical(ordner).string() + "/db.phd-journal"));
         },
         oeffnen,
         [&](const std::string& basis, VelmorinDatenbank_klasse& db) {
             platform::ClearFileFaults();
             oeffnen(basis, db);
         },
         "cannot be read now", "of the account", ""},
        {"the claim taken over by another computer",
         [&](const std::string&, const std::string& basis, VelmorinDatenbank_klasse& db) {
             ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
             fs::remove(basis + ".phd.writer");
             ASSERT_EQ(anderer.Take(basis + ".phd.writer", "Torvale"), platform::ShareClaim::Result::Taken);
             Einfuegen(db, "Neu, Nina", 7);
         },
         [](const std::string&, VelmorinDatenbank_klasse& db) {
             Einfuegen(db, "Neu, Nina", 7);
             db.SchreiberPruefen();
         },
         [&](const std::string&, VelmorinDatenbank_klasse& db) {
             anderer.Release();
             EXPECT_TRUE(db.SchreiberPruefen());
             EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
         },
         "EXAMROOM", "", "replaced"},
        {"the claim replaced by a file no program writes",
         [](const std::string&, const std::string& basis, VelmorinDatenbank_klasse& db) {
             ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
             fs::remove(basis + ".phd.writer");
             std::ofstream(basis + ".phd.writer", std::ios::binary) << std::string(4096, 'x');
             Einfuegen(db, "Neu, Nina", 7);
         },
         [](const std::string&, VelmorinDatenbank_klasse& db) { Einfuegen(db, "Neu, Nina", 7); },
         [](const std::string& basis, VelmorinDatenbank_klasse& db) {
             fs::remove(basis + ".phd.writer");
             EXPECT_TRUE(db.SchreiberPruefen());
             EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
         },
         "which is no writer claim", "of the account", "did not answer"},
        {"the folder of a database another computer writes goes away while it is viewed",
         [&](const std::string& ordner, const std::string& basis, VelmorinDatenbank_klasse& db) {
             ASSERT_EQ(anderer.Take(basis + ".phd.writer", "Torvale"), platform::ShareClaim::Result::Taken);
             ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
             ASSERT_EQ(db.IstSchreibgeschuetzt(), 1);
             fs::rename(ordner, ordner + "-away");
             zeigen(db);
         },
         [&](const std::string&, VelmorinDatenbank_klasse& db) {
             db.AenderungVonAussenPruefen();
             zeigen(db);
             EXPECT_TRUE(db.JetztUnlesbar()) << "the list still shows the rows of a folder that went";
         },
         [&](const std::string& basis, VelmorinDatenbank_klasse& db) {
             fs::rename(fs::path(basis).parent_path().string() + "-away", fs::path(basis).parent_path());
             EXPECT_EQ(db.AenderungVonAussenPruefen(), 1);
             EXPECT_FALSE(db.JetztUnlesbar());
             EXPECT_EQ(db.EintragAnzahl(), 2);
             anderer.Release();
         },
         "cannot be read now", "or it went away", "changed by another program"},
        {"another computer files exam after exam while this one views the database",
         [&](const std::string&, const std::string& basis, VelmorinDatenbank_klasse& db) {
             schreiber = std::make_unique<VelmorinDatenbank_klasse>();
             ASSERT_EQ(schreiber->Oeffnen(basis + ".phf"), 1);
             ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
             Einfuegen(*schreiber, "Neu, Nina", ++gefiled);
             EXPECT_EQ(db.AenderungVonAussenPruefen(), 1);
         },
         [&](const std::string&, VelmorinDatenbank_klasse& db) {
             Einfuegen(*schreiber, "Neu, Nina", ++gefiled);
             EXPECT_EQ(db.AenderungVonAussenPruefen(), 1);
         },
         [&](const std::string&, VelmorinDatenbank_klasse& db) {
             schreiber->Schliessen();
             schreiber.reset();
             db.AenderungVonAussenPruefen();
         },
         "changed by another program", "", ""},
        {"the claim given to the program that receives",
         [](const std::string&, const std::string& basis, VelmorinDatenbank_klasse& db) {
             ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
             ASSERT_TRUE(db.SchreiberWeichen(true, "RECEPTION"));
         },
         [](const std::string&, VelmorinDatenbank_klasse& db) {
             db.SchreiberWeichen(true, "RECEPTION");
             db.SchreiberPruefen();
         },
         [](const std::string&, VelmorinDatenbank_klasse& db) {
             db.SchreiberWeichen(false);
             EXPECT_TRUE(db.SchreiberPruefen());
             EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
         },
         "was given to the program on the computer \"RECEPTION\"", "", ""},
        {"the folder unmounted lazily while this program writes",
         [](const std::string& ordner, const std::string& basis, VelmorinDatenbank_klasse& db) {
             ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
             // The name leads to the empty mount point now; the open files still answer.
             fs::rename(ordner, ordner + "-away");
             fs::create_directory(ordner);
             Einfuegen(db, "Neu, Nina", 7);
         },
         [](const std::string&, VelmorinDatenbank_klasse& db) {
             Einfuegen(db, "Neu, Nina", 7);
             db.SchreiberPruefen();
         },
         [](const std::string& basis, VelmorinDatenbank_klasse& db) {
             const std::string ordner = fs::path(basis).parent_path().string();
             fs::remove(ordner);
             fs::rename(ordner + "-away", ordner);
             // (The claim this program lost with the folder stands there again: no holder renews it.)
             fs::remove(basis + ".phd.writer");
             EXPECT_TRUE(db.SchreiberPruefen());
             EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
         },
         "went away", "", "taken over"},
        {"a damaged directory rebuilt for reading only",
         [](const std::string&, const std::string& basis, VelmorinDatenbank_klasse& db) {
             const std::string phd = DateiInhalt(basis + ".phd");
             std::ofstream(basis + ".phd", std::ios::binary) << phd << phd.substr(57, 57);
             Laufmodi::Programm().NurLesen = 1;
             ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
         },
         [](const std::string& basis, VelmorinDatenbank_klasse& db) { db.Oeffnen(basis + ".phf"); },
         [](const std::string& basis, VelmorinDatenbank_klasse& db) {
             Laufmodi::Programm().NurLesen = 0;
             EXPECT_EQ(db.Oeffnen(basis + ".phf"), 1);
             EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
         },
         "Rebuilt for reading", "Kept as:\n\n", ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string ordner = testenv::FreshDir("notices-go");
        const std::string basis = ordner + "/db";
        PaarMitExams(basis, {{"Adam, A", 0}, {"Berg, B", 1}});
        testenv::Dialogs().ClearShown();
        {
            VelmorinDatenbank_klasse db;
            f.machen(ordner, basis, db);
            f.wieder(basis, db);
            f.wieder(basis, db);
            const std::string gesagt = Stehend();
            EXPECT_NE(gesagt.find(f.gesagt), std::string::npos) << gesagt;
            EXPECT_NE(gesagt.find(f.auchGesagt), std::string::npos) << gesagt;
            if (*f.nichtGesagt)
                EXPECT_EQ(gesagt.find(f.nichtGesagt), std::string::npos) << gesagt;
            EXPECT_FALSE(SchwererFehler());
            // Told once: no notice counts its trouble up while it lasts.
            for (const DialogRequest& r : testenv::Dialogs().Shown())
                EXPECT_LE(MessageDialog_class::StandingNoticeCount(r.text.substr(0, 40)), 1) << r.text;
            EXPECT_GE(MessageDialog_class::StandingNotices(), 1);

            f.beenden(basis, db);
            EXPECT_EQ(Stehend().find(f.gesagt), std::string::npos) << Stehend();
            db.Schliessen();
        }
        platform::ClearFileFaults();
        Laufmodi::Programm().NurLesen = 0;
        MessageDialog_class::CloseStanding();
    }
}

namespace {
// The child's writer stops at the first step after its journal is written and syncs the pair no
// further: it tells the test, and waits to be killed.
const testenv::ForkedChild::Lines* g_halt = nullptr;
void HaltNachJournal(const char* schritt)
{
    if (!g_halt || std::string(schritt) != "journal-geschrieben")
        return;
    const char da = 1;
    g_halt->Report(&da, 1);
    testenv::ForkedChild::Lines::WaitToBeKilled();
}
}  // namespace

// A program views a database that another one is changing: it tells that the change stands, once.
// The writer is killed in the middle of it (its journal left): once its claim is no longer
// renewed, that notice goes, and the one that stands says what the next writer's open does. That
// open undoes the change, and the notice goes.
TEST(NoticesGo, AViewersNoticeOfAChangeGoesWhenItsWriterNoLongerRenewsItsClaim)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const testenv::EnglishTexts texte({{32813,
                                        "The database %1 was left unfinished. The next program that opens it "
                                        "for writing takes it over."}});
    const std::string basis = testenv::FreshDir("left-unfinished") + "/db";
    PaarMitExams(basis, {{"Adam, A", 0}, {"Berg, B", 1}});
    auto schreiber = std::make_unique<testenv::ForkedChild>([&](const testenv::ForkedChild::Lines& lines) {
        VelmorinDatenbank_klasse db;
        if (db.Oeffnen(basis + ".phf") != 1 || db.IstSchreibgeschuetzt())
            return 2;
        // Open: the viewer opens now, then the change begins.
        char los = 1;
        if (!lines.Report(&los, 1) || !lines.Await(&los, 1))
            return 4;
        g_halt = &lines;
        formats::SchreibSchrittHakenSetzen(&HaltNachJournal);
        Einfuegen(db, "Neu, Nina", 7);
        return 3;
    });
    char da = 0;
    ASSERT_TRUE(schreiber->Read(&da, 1));
    VelmorinDatenbank_klasse betrachter;
    ASSERT_EQ(betrachter.Oeffnen(basis + ".phf"), 1);
    ASSERT_EQ(betrachter.IstSchreibgeschuetzt(), 1);
    ASSERT_TRUE(schreiber->Send(&da, 1));
    ASSERT_TRUE(schreiber->Read(&da, 1));
    const std::string inArbeit = "The database\n\n" + basis + ".phf\n\nis being changed";
    const std::string liegen = "The database " + basis + ".phf was left unfinished.";
    testenv::Dialogs().ClearShown();
    for (int blick = 0; blick < 4; ++blick)
        EXPECT_EQ(betrachter.AenderungVonAussenPruefen(), 1);
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount(inArbeit), 1);

    schreiber.reset();
    for (int blick = 0; blick < 3; ++blick)
        EXPECT_EQ(betrachter.AenderungVonAussenPruefen(), 1);
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount(inArbeit), 0) << Stehend();
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount(liegen), 1) << Stehend();
    EXPECT_EQ(betrachter.EintragAnzahl(), 2);

    VelmorinDatenbank_klasse naechster;
    ASSERT_EQ(naechster.Oeffnen(basis + ".phf"), 1);
    EXPECT_EQ(naechster.IstSchreibgeschuetzt(), 0);
    betrachter.AenderungVonAussenPruefen();
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount(liegen), 0) << Stehend();
    EXPECT_EQ(betrachter.EintragAnzahl(), 2);
    naechster.Schliessen();
    betrachter.Schliessen();
    MessageDialog_class::CloseStanding();
}
