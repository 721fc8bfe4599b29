// Compressing, repairing and removing double exams of a product database, and the compression
// after a deletion: what the files hold afterwards, what the user is asked and told.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "database/ProductDatabase.h"
#include "platform/FileFaults.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/PairSetUp.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"
#include "ui/ResourceManager.h"
#include "ui/WindowCall.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

constexpr int kJa = 11;  // the three-button choice
constexpr int kNein = 13;

// A database in a folder of its own, open and linked to a host.
struct Pflege {
    explicit Pflege(const std::string& name, const std::string& titel = "db")
    {
        VelmorinDatenbank_klasse::HinweisMindestMs = 0;
        ordner = testenv::FreshDir(name);
        basis = ordner + "/" + titel;
        auto anlegen = std::make_unique<testenv::PaarAnlegen>(basis);
        PHF_File_klasse phf(nullptr);
        phf.Neu(basis + ".phf", 0);
        phf.Schliessen();
        PHD_File_klasse phd(nullptr);
        phd.Neu(basis + ".phd", 0, 0, 0);
        phd.Schliessen();
        anlegen.reset();
        Oeffnen();
    }
    void Oeffnen()
    {
        db = std::make_unique<VelmorinDatenbank_klasse>();
        db->TestlisteSetzen(&host);
        EXPECT_EQ(db->Oeffnen(basis + ".phf"), 1);
        db->Initialisieren();
        testenv::Dialogs().ClearShown();
    }
    ~Pflege()
    {
        if (db)
            db->Schliessen();
    }
    void Einfuegen(const std::vector<std::string>& namen)
    {
        ExamTabelle exams;
        for (std::size_t k = 0; k < namen.size(); ++k)
            exams.Dazu(Exam(namen[k], static_cast<int>(k)));
        ASSERT_EQ(db->RohdatenEinfuegen(&exams.tabelle, 0, 0, 1), static_cast<int>(namen.size()));
    }
    // Unlists entries without compressing (as a deletion in a large database leaves them).
    void Unlisten(std::initializer_list<int> zeilen)
    {
        Table_class weg;
        Auswaehlen(weg, zeilen);
        ASSERT_EQ(db->PhdDatei.RecordLoeschen(weg), 0);
        db->ZaehlerAktualisieren();
    }
    // Every entry shows its own exam record.
    void Stimmig()
    {
        const int e = db->PhdDatei.EintragAnzahl();
        for (int i = 0; i < e; ++i)
            EXPECT_EQ(db->PhfDatei.RecordLesen(i), 0) << "entry " << i;
    }

    std::string ordner;
    std::string basis;
    Host host;
    std::unique_ptr<VelmorinDatenbank_klasse> db;
};

std::vector<std::string> Sortiert(std::vector<std::string> namen)
{
    std::sort(namen.begin(), namen.end());
    return namen;
}

}  // namespace

TEST(Maintenance, CompressDropsTheUnlistedRecordsAndKeepsEveryExamWithItsPatient)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 32843);
    Pflege p("komprimieren");
    p.Einfuegen({"Adam, A", "Berg, B", "Chen, C", "Dorn, D", "Ebert, E"});
    p.Unlisten({1, 3});
    ASSERT_EQ(p.db->Status.Reserve, 2);

    // The user is asked first, told that nobody deleted these exams; cancel keeps
    // everything.
    testenv::Dialogs().Answer(MessageDialogBase::kButton3);
    EXPECT_EQ(p.db->Komprimieren(1, 1), 0);
    EXPECT_EQ(p.db->PhfDatei.RecordAnzahl(), 5);

    testenv::Dialogs().Answer(MessageDialogBase::kButton2);
    EXPECT_EQ(p.db->Komprimieren(1, 1), 0);
    EXPECT_EQ(p.db->PhfDatei.RecordAnzahl(), 3);
    EXPECT_EQ(p.db->Status.Reserve, 0);
    EXPECT_EQ(Namen(*p.db), (std::vector<std::string>{"Adam, A", "Chen, C", "Ebert, E"}));
    p.Stimmig();
    EXPECT_FALSE(Vorhanden(p.basis + ".commit"));
    EXPECT_FALSE(Vorhanden(p.basis + ".phf.new"));
    EXPECT_FALSE(Vorhanden(p.basis + ".phd-journal"));

    // Nothing left to compress: told so, nothing written.
    const std::string phf = DateiInhalt(p.basis + ".phf");
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(p.db->Komprimieren(1, 1), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 32843);
    EXPECT_EQ(DateiInhalt(p.basis + ".phf"), phf);
}

TEST(Maintenance, CompressWithAnEmptyDirectoryAsksAndOtherwiseListsEveryRecordAgain)
{
    Pflege p("leer");
    p.Einfuegen({"Adam, A", "Berg, B", "Chen, C", "Dorn, D"});
    p.Unlisten({0, 1, 2, 3});
    testenv::Dialogs().Answer(7);  // question 618: no
    EXPECT_EQ(p.db->Komprimieren(0, 1), 0);
    EXPECT_EQ(testenv::Dialogs().Shown().at(0).textId, 618);
    EXPECT_EQ(Sortiert(Namen(*p.db)), (std::vector<std::string>{"Adam, A", "Berg, B", "Chen, C", "Dorn, D"}));
    EXPECT_EQ(p.db->PhfDatei.RecordAnzahl(), 4);

    // Yes, then "Compress" to the compression itself: the database is empty.
    p.Unlisten({0, 1, 2, 3});
    testenv::Dialogs().Answer(6);
    testenv::Dialogs().Answer(MessageDialogBase::kButton2);
    EXPECT_EQ(p.db->Komprimieren(0, 1), 0);
    EXPECT_EQ(p.db->PhfDatei.RecordAnzahl(), 0);
    EXPECT_EQ(p.db->EintragAnzahl(), 0);
}

TEST(Maintenance, CompressionAfterADeletionFollowsTheThreshold)
{
    struct Fall {
        int records;
        int unlisted;
        int ergebnis;  // of KomprimierenNachLoeschen
        int danach;    // records afterwards
    } faelle[] = {
        {500, 5, 0, 495},                   // 1 % of the records: compressed
        {500, 4, 1, 500},                   // below it: left
        {1001, 20, 1, 1001},                // large databases compress on closing only
        {3, 1, 0, 2},        {3, 0, 0, 3},  // no reserve record
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.records) + " records, " + std::to_string(f.unlisted) + " unlisted");
        const std::string ordner = testenv::FreshDir("schwelle");
        const std::string basis = ordner + "/db";
        // Records of no exam (not all zeros, which a rebuilt directory leaves unlisted as reserve);
        // the directory is rebuilt from them on opening.
        {
            std::string satz(1280, '\0');
            satz.back() = 1;
            std::ofstream phf(basis + ".phf", std::ios::binary);
            for (int r = 0; r < f.records; ++r)
                phf << satz;
        }
        VelmorinDatenbank_klasse::HinweisMindestMs = 0;
        Host host;
        VelmorinDatenbank_klasse db;
        db.TestlisteSetzen(&host);
        ASSERT_EQ(db.Oeffnen(basis + ".phf"), 1);
        ASSERT_EQ(db.EintragAnzahl(), f.records);
        Table_class weg;
        for (int i = 0; i < f.unlisted; ++i)
            Auswaehlen(weg, {i * 3});
        // Deleted in this program: the compress of its own may remove them.
        testenv::Dialogs().ClearShown();
        if (f.unlisted)
            ASSERT_EQ(db.RecordsLoeschen(&weg, 0, 0, 0, 0), f.unlisted);
        EXPECT_EQ(db.KomprimierenNachLoeschen(1), f.ergebnis);
        EXPECT_EQ(db.PhfDatei.RecordAnzahl(), f.danach);
        EXPECT_TRUE(testenv::Dialogs().Shown().empty());
        db.KomprimierenBeimSchliessen = 1;
        db.Schliessen();
    }
}

TEST(Maintenance, DeletingWarnsWhileDeletedRecordsRemain)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    SetLanguageTexts({{606, "Still there."}});
    Pflege p("loeschen");
    std::vector<std::string> namen;
    for (int k = 0; k < 300; ++k)
        namen.push_back("Patient " + std::to_string(k) + ", P");
    p.Einfuegen(namen);
    Table_class auswahl;
    Auswaehlen(auswahl, {4, 9});
    testenv::Dialogs().Answer(1045);  // delete all
    EXPECT_EQ(p.db->RecordsLoeschen(&auswahl, 1, 1, 1, 0), 2);
    // 2 of 300 records is below the threshold of 3: they stay, and the user is told.
    EXPECT_EQ(p.db->PhfDatei.RecordAnzahl(), 300);
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown().back().text, "db.phf\n\nStill there.");
}

TEST(Maintenance, DoubleExamsNextToEachOtherAreDeletedTwinsApartStay)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 32002);
    Pflege p("doppelt");
    ASSERT_EQ(p.db->Sortieren(0), 0);
    ExamTabelle exams;
    // The same exam three times (the name in other letter case, the seconds differing), and
    // the same exam of another patient sorted apart by its name.
    int sekunde = 0;
    for (const char* name : {"Zorn, Z", "ZORN, Z", "zorn, z", "Albers, A"}) {
        auto exam = Exam(name, 4);
        exam->FormatSetzen(2);
        exam->UntersuchungDaten()->examTime.Sekunde(sekunde += 10);
        exam->FormatSetzen(1);
        exams.Dazu(std::move(exam));
    }
    exams.Dazu(Exam("Zorn, Z", 9));
    ASSERT_EQ(p.db->RohdatenEinfuegen(&exams.tabelle, 0, 0, 0), 5);
    ASSERT_EQ(p.db->EintragAnzahl(), 5);
    SetLanguageTexts({{55417, "%1 double exams were found."}});
    testenv::Dialogs().Answer(1045);  // the delete dialog (after the count's notice): all
    EXPECT_EQ(p.db->DublettenLoeschen(1), 2);
    EXPECT_EQ(testenv::Dialogs().Shown().at(0).text, "2 double exams were found.");
    EXPECT_EQ(p.db->EintragAnzahl(), 3);
    EXPECT_EQ(p.db->PhfDatei.RecordAnzahl(), 3);  // compressed after the deletion
    const std::vector<std::string> namen = Namen(*p.db);
    EXPECT_EQ(namen.front(), "Albers, A");
    // The first of the run and the twin of another day.
    EXPECT_EQ(std::count_if(namen.begin(), namen.end(),
                            [](std::string n) {
                                std::transform(n.begin(), n.end(), n.begin(), ::toupper);
                                return n == "ZORN, Z";
                            }),
              2);
    p.Stimmig();

    // Write-protected: refused with the warning.
    testenv::Dialogs().ClearShown();
    p.db->PhdDatei.Schliessen();
    p.db->PhfDatei.Schliessen();
    p.db->PhfDatei.NurLesenSetzen(1);
    p.db->PhdDatei.NurLesenSetzen(1);
    p.db->PhfDatei.Oeffnen("");
    p.db->PhdDatei.Oeffnen("");
    EXPECT_EQ(p.db->DublettenLoeschen(1), -1);
    EXPECT_EQ(p.db->Komprimieren(1, 1), 0);
    EXPECT_EQ(p.db->Reparieren(1), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 3u);
    for (const auto& gezeigt : testenv::Dialogs().Shown())
        EXPECT_EQ(gezeigt.textId, 32002);
}

TEST(Maintenance, RepairBringsDeletedExamsBackAndKeepsTheOldDirectory)
{
    Pflege p("reparieren");
    p.Einfuegen({"Adam, A", "Berg, B", "Chen, C"});
    p.Unlisten({1});
    const std::string alt = DateiInhalt(p.basis + ".phd");
    testenv::Dialogs().Answer(kJa);
    EXPECT_EQ(p.db->Reparieren(1), 0);
    EXPECT_EQ(Sortiert(Namen(*p.db)), (std::vector<std::string>{"Adam, A", "Berg, B", "Chen, C"}));
    EXPECT_EQ(DateiInhalt(p.basis + ".phd.bak"), alt);
    EXPECT_EQ(p.db->Geoeffnet, 1);
    p.Stimmig();
}

// Repair's question, in the shipped texts, says what Repair does: an exam nobody deleted comes
// back once, a deleted one never.
TEST(Maintenance, RepairsQuestionSaysWhatRepairDoes)
{
    ResourceManager_class bundles;
    ASSERT_EQ(bundles.LoadLanguageLibrary(0x409, "", 0), 1);
    Pflege p("reparierenfrage");
    p.Einfuegen({"Adam, A", "Berg, B", "Chen, C"});
    p.Unlisten({1});
    testenv::Dialogs().Answer(kJa);
    EXPECT_EQ(p.db->Reparieren(1), 0);
    bundles.FreeLanguageLibrary(1);
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    const std::string frage = testenv::Dialogs().Shown()[0].text;
    EXPECT_EQ(frage.find("appear in the list again"), std::string::npos) << frage;
    EXPECT_NE(frage.find("deleted exams and copies of listed exams are not listed"), std::string::npos)
        << frage;
    EXPECT_EQ(Sortiert(Namen(*p.db)), (std::vector<std::string>{"Adam, A", "Berg, B", "Chen, C"}));
}

// Repair and Compress of a database whose folder this account may not enter (or whose share
// went) say so, in the shipped texts, and change nothing: never that another program has its
// files open, never nothing at all.
TEST(Maintenance, RepairAndCompressOfADatabaseThatCannotBeReadSaySo)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    ResourceManager_class bundles;
    ASSERT_EQ(bundles.LoadLanguageLibrary(0x409, "", 0), 1);
    Pflege p("unlesbar");
    p.Einfuegen({"Adam, A", "Berg, B", "Chen, C"});
    p.Unlisten({1});
    const std::string phf = DateiInhalt(p.basis + ".phf");
    const std::string phd = DateiInhalt(p.basis + ".phd");
    struct Fall {
        const char* regel;
        const char* grund;
    } faelle[] = {{"open EACCES ", "this account may not enter its folder."},
                  {"open ENOTCONN ", "its folder or the share it lies on does not answer"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.regel);
        ASSERT_TRUE(platform::SetFileFaults(f.regel + fs::canonical(p.ordner).string()));
        for (const bool reparieren : {true, false}) {
            testenv::Dialogs().ClearShown();
            testenv::Dialogs().Answer(reparieren ? kJa : MessageDialogBase::kButton2);
            if (reparieren)
                EXPECT_EQ(p.db->Reparieren(1), -1);
            else
                EXPECT_EQ(p.db->Komprimieren(1, 1), 1);
            testenv::Dialogs().ClearAnswers();
            ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
            const DialogRequest& gesagt = testenv::Dialogs().Shown()[0];
            EXPECT_EQ(gesagt.kind, DialogRequest::Kind::Warning);
            EXPECT_NE(gesagt.text.find("cannot be read now: " + std::string(f.grund)), std::string::npos)
                << gesagt.text;
            EXPECT_NE(gesagt.text.find(reparieren ? "It was not repaired" : "It was not compressed"),
                      std::string::npos)
                << gesagt.text;
        }
        platform::ClearFileFaults();
        EXPECT_EQ(DateiInhalt(p.basis + ".phf"), phf);
        EXPECT_EQ(DateiInhalt(p.basis + ".phd"), phd);
        EXPECT_FALSE(Vorhanden(p.basis + ".phd.bak"));
    }
    bundles.FreeLanguageLibrary(1);
    MessageDialog_class::CloseStanding();
}

TEST(Maintenance, ACompressionThatCannotWriteLeavesTheDatabaseAsItWas)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55110);
    Pflege p("voll");
    p.Einfuegen({"Adam, A", "Berg, B", "Chen, C"});
    p.Unlisten({0});
    const std::string phf = DateiInhalt(p.basis + ".phf");
    const std::string phd = DateiInhalt(p.basis + ".phd");
    // The journal cannot be made (as on a full disk): nothing in place may change.
    ASSERT_TRUE(
        platform::SetFileFaults("create ENOSPC " + fs::canonical(p.ordner).string() + "/db.phd-journal"));
    testenv::Dialogs().Answer(MessageDialogBase::kButton2);  // compress the exam not deleted here
    EXPECT_EQ(p.db->Komprimieren(1, 1), -1);
    EXPECT_EQ(testenv::Dialogs().Shown().back().textId, 55110);
    EXPECT_EQ(DateiInhalt(p.basis + ".phf"), phf);
    EXPECT_EQ(DateiInhalt(p.basis + ".phd"), phd);
    EXPECT_FALSE(Vorhanden(p.basis + ".phd.new"));
    EXPECT_FALSE(Vorhanden(p.basis + ".commit"));
    EXPECT_EQ(Namen(*p.db), (std::vector<std::string>{"Berg, B", "Chen, C"}));
    platform::ClearFileFaults();
}

TEST(Maintenance, ADatabaseWithReserveInItsTitleCompressesWhileAnotherReaderHasItOpen)
{
    Pflege p("reserve", "Reserve2020");
    p.Einfuegen({"Adam, A", "Berg, B"});
    p.Unlisten({0});
    // Another reader of the exam file, sharing it.
    File_klasse leser;
    leser.NameSetzen(p.basis + ".phf");
    leser.Teilen() = 1;
    ASSERT_EQ(leser.Oeffnen("rb"), 0);
    EXPECT_EQ(p.db->Komprimieren(0, 0), 0);
    EXPECT_EQ(p.db->PhfDatei.RecordAnzahl(), 1);
    leser.Schliessen();
}

// Repair, Compress and Save As over an existing database, asked while the database's window has
// gone (closed from outside under a call of it, its destruction waiting) and answered yes: the
// answer is the closed answer, nothing is written, no copy is made beside, and the database is
// not opened again.
TEST(Maintenance, AYesForAWindowThatWentWritesAndReopensNothing)
{
    enum Weg { kReparieren, kKomprimieren, kSpeichernUnter };
    for (const Weg weg : {kReparieren, kKomprimieren, kSpeichernUnter}) {
        SCOPED_TRACE(weg);
        Pflege p("weg" + std::to_string(weg));
        p.Einfuegen({"Adam, A", "Berg, B", "Chen, C"});
        p.Unlisten({1});
        PaarMitExams(p.ordner + "/Other", {{"Cohn, Carl", 3}});
        auto* rahmen = new QWidget;
        const QPointer<QWidget> lebt(rahmen);
        p.db->Rahmen = rahmen;
        const std::string phf = DateiInhalt(p.basis + ".phf");
        const std::string phd = DateiInhalt(p.basis + ".phd");
        const std::string anderes = DateiInhalt(p.ordner + "/Other.phf");
        std::vector<std::string> vorher;
        for (const auto& e : fs::directory_iterator(p.ordner))
            vorher.push_back(e.path().filename().string());
        std::sort(vorher.begin(), vorher.end());
        testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
        testenv::Dialogs().Allow(DialogRequest::Kind::Information);
        {
            const WindowCall_class aufruf(rahmen);
            EXPECT_FALSE(WindowCall_class::Zerstoeren(rahmen));
            testenv::Dialogs().Answer(weg == kSpeichernUnter ? kDialogYes : kJa);
            String_class ziel = p.ordner + "/Other.phf";
            const int ergebnis = weg == kReparieren ? p.db->Reparieren(1)
                                 : weg == kKomprimieren
                                     ? p.db->Komprimieren(1, 1)
                                     : p.db->Speichern(ziel, Document_class::kVorhandenFragen);
            testenv::Dialogs().ClearAnswers();
            EXPECT_LE(ergebnis, 0);
            if (weg == kSpeichernUnter)
                EXPECT_FALSE(p.db->Geoeffnet) << "the database was opened again";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(lebt.isNull());
        p.db->Rahmen = nullptr;
        EXPECT_EQ(DateiInhalt(p.basis + ".phf"), phf);
        EXPECT_EQ(DateiInhalt(p.basis + ".phd"), phd);
        EXPECT_EQ(DateiInhalt(p.ordner + "/Other.phf"), anderes);
        std::vector<std::string> nachher;
        for (const auto& e : fs::directory_iterator(p.ordner))
            nachher.push_back(e.path().filename().string());
        std::sort(nachher.begin(), nachher.end());
        EXPECT_EQ(nachher, vorher) << "a copy or a commit mark was left beside";
    }
}

// The compress question calls deleted exams only the records this program emptied for a
// deletion; empty records (room a cut-off change kept, or a deletion of an earlier run) and copies
// of listed exams are counted apart.
TEST(Maintenance, TheCompressQuestionCallsDeletedOnlyWhatThisProgramDeleted)
{
    SetLanguageTexts({{605, "%1 deleted."},
                      {32850, "%1 unlisted:"},
                      {32852, "%1 deleted"},
                      {32855, "%1 empty"},
                      {32856, "%1 copies"},
                      {32858, "Compress?"}});
    Pflege p("komprimierenfrage");
    std::vector<std::string> namen;
    for (int k = 0; k < 500; ++k)
        namen.push_back("Patient " + std::to_string(k) + ", P");
    p.Einfuegen(namen);
    const auto loeschen = [&](std::initializer_list<int> zeilen) {
        Table_class auswahl;
        Auswaehlen(auswahl, zeilen);
        // Below the threshold of a compress by itself (5 of 500): the emptied records stay.
        ASSERT_EQ(p.db->RecordsLoeschen(&auswahl, 0, 0, 0, 0), static_cast<int>(zeilen.size()));
    };
    // Records a killed batch left: empty room and a copy of a listed exam (the close compressed
    // what was deleted).
    const auto liegenGeblieben = [&] {
        p.db->Schliessen();
        p.db.reset();
        const std::string phf = DateiInhalt(p.basis + ".phf");
        std::ofstream(p.basis + ".phf", std::ios::binary | std::ios::app)
            << std::string(2 * 1280, '\0') << phf.substr(0, 1280);
        p.Oeffnen();
    };
    struct Fall {
        const char* was;
        std::function<void()> machen;
        const char* frage;
    };
    const Fall faelle[] = {
        {"two deleted here",
         [&] {
             loeschen({4, 9});
         },
         "db.phf\n\n2 deleted."},
        {"empty records and a copy after a new run", liegenGeblieben,
         "db.phf\n\n3 unlisted:\n2 empty\n1 copies\n\nCompress?"},
        {"one more deleted here", [&] { loeschen({0}); },
         "db.phf\n\n4 unlisted:\n1 deleted\n2 empty\n1 copies\n\nCompress?"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        f.machen();
        testenv::Dialogs().ClearShown();
        testenv::Dialogs().Answer(kNein);
        EXPECT_EQ(p.db->Komprimieren(1, 1), 0);
        ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
        EXPECT_EQ(testenv::Dialogs().Shown()[0].text, f.frage);
    }
    SetLanguageTexts({});
}

// Every question whose answer removes exams has the answer that keeps them as its default (the
// one Enter gives).
TEST(Maintenance, EveryQuestionThatRemovesExamsKeepsThemByDefault)
{
    SetLanguageTexts({{506, "Yes"}, {507, "No"}, {512, "Help"}});
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    struct Fall {
        const char* frage;
        std::function<void(Pflege&)> fragen;  // asks it (answered with cancel or no)
        int behalten;                         // the button that keeps, from 1
    };
    const Fall faelle[] = {
        {"delete",
         [](Pflege& p) {
             Table_class auswahl;
             Auswaehlen(auswahl, {0});
             testenv::Dialogs().Answer(2);
             p.db->RecordsLoeschen(&auswahl, 1, 1, 1, 0);
         },
         2},
        {"compress empty records",
         [](Pflege& p) {
             p.db->Schliessen();
             p.db.reset();
             std::ofstream(p.basis + ".phf", std::ios::binary | std::ios::app) << std::string(1280, '\0');
             p.Oeffnen();
             testenv::Dialogs().Answer(kNein);
             p.db->Komprimieren(1, 1);
         },
         3},
        {"compress exams nobody deleted",
         [](Pflege& p) {
             p.Unlisten({1});
             testenv::Dialogs().Answer(MessageDialogBase::kButton3);
             p.db->Komprimieren(1, 1);
         },
         1},
        {"compress an empty directory",
         [](Pflege& p) {
             p.Unlisten({0, 1, 2});
             testenv::Dialogs().Answer(2);
             p.db->Komprimieren(0, 1);
         },
         2},
        {"repair",
         [](Pflege& p) {
             testenv::Dialogs().Answer(kNein);
             p.db->Reparieren(1);
         },
         3},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.frage);
        Pflege p(std::string("behalten_") + std::to_string(&f - faelle));
        p.Einfuegen({"Adam, A", "Berg, B", "Chen, C"});
        testenv::Dialogs().ClearShown();
        f.fragen(p);
        testenv::Dialogs().ClearAnswers();
        std::vector<DialogRequest> fragen;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            if (r.kind == DialogRequest::Kind::Question || r.kind == DialogRequest::Kind::Choice)
                fragen.push_back(r);
        ASSERT_EQ(fragen.size(), 1u);
        EXPECT_EQ(fragen[0].defaultButton, f.behalten);
    }
    SetLanguageTexts({});
}
