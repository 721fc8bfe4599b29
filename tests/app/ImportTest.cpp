// The import pass of received exam files into an open database, its monthly backup, and what
// becomes of each file: imported or found there already (deleted), unreadable (set aside with
// one notice a pass), no usable target (left waiting), taken by a pass that never ended (back
// and filed once).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "app/ImportCheck.h"
#include "app/ScriptHandler.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Timer.h"
#include "database/PatientDataDialog.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "database/TargetDialog.h"
#include "database/TestListBox.h"
#include "database/TestListFrame.h"
#include "database/TestListWindow.h"
#include "formats/PairJournal.h"
#include "formats/WriteSteps.h"
#include "platform/Clock.h"
#include "platform/EntryAside.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/ShareClaim.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawBlock.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

class ImportPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Making the target database says so.
        testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        backup = testenv::ShortDir("backup") + "/";
        OptionenSetzen(5, 2, backup);
        options = std::make_unique<Optionen_klasse>();
        options->Einlesen();
        keineDoppelten = options->Daten.NoDoubleExams();
        Laufmodi::Programm().Optionen = options.get();
        target = testenv::FreshDir("target") + "/exams.phf";
        Oeffnen();
        scripts = std::make_unique<SkriptHandler_klasse>();
        scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    }
    void TearDown() override
    {
        scripts.reset();
        if (db)
            db->Schliessen();
        db.reset();
        Aufraeumen(exchange);
        Laufmodi::Programm().NurLesen = 0;
        Laufmodi::Programm().Optionen = nullptr;
        // "No double exams" as the test found it.
        options->Daten.SetNoDoubleExams(keineDoppelten);
        options->Setzen();
        options.reset();
    }
    void Oeffnen()
    {
        db = std::make_unique<VelmorinDatenbank_klasse>();
        if (fs::exists(target)) {
            ASSERT_EQ(db->Oeffnen(target), 1);
        } else {
            ASSERT_EQ(db->Neu(), 1);
            String_class path = target;
            ASSERT_EQ(db->Speichern(path, 0), 1);
        }
        testenv::Dialogs().ClearShown();
    }
    std::string BackupPhf() const
    {
        Optionen_klasse optionen;
        optionen.Einlesen();
        return optionen.BackupImportDateiname();
    }

    std::string exchange;
    std::string backup;
    std::string target;
    std::unique_ptr<Optionen_klasse> options;
    uint8_t keineDoppelten = 0;
    std::unique_ptr<VelmorinDatenbank_klasse> db;
    std::unique_ptr<SkriptHandler_klasse> scripts;
};

}  // namespace

TEST_F(ImportPass, ExamsGoIntoTheDatabaseAndTheMonthsBackupAndTheirFilesGo)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    for (int n = 1; n <= 3; ++n)
        ASSERT_FALSE(Schreiben(exchange, "exam" + std::to_string(n), n).empty());
    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 3);
    EXPECT_EQ(db->EintragAnzahl(), 3);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    ASSERT_TRUE(fs::exists(BackupPhf()));
    EXPECT_EQ(Eintraege(BackupPhf()), 3);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // A later pass of the month files into the same backup.
    Schreiben(exchange, "exam4", 4);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 4);
    EXPECT_EQ(Eintraege(BackupPhf()), 4);
}

// Exams received in the program's own exchange folder while the exchange folder of the options
// could not be used (a share away) are filed from there once it can be used again, together with
// those that arrive in the options' folder.
TEST_F(ImportPass, ExamsLeftInTheDefaultExchangeFolderAreFiledOnceTheOptionsFolderIsBack)
{
    const std::string shared = testenv::ShortDir("sx") + "/";
    options->Daten.SetUseSpecialFolder(1);
    ASSERT_TRUE(options->Daten.SetSpecialFolder(shared));
    options->Setzen();
    Schreiben(exchange, "meanwhile", 1);
    Schreiben(shared, "arrived", 2);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_EQ(Eintraege(BackupPhf()), 2);
    EXPECT_TRUE(Mit(exchange, ".gf").empty());
    EXPECT_TRUE(Mit(shared, ".gf").empty());
    options->Daten.SetUseSpecialFolder(0);
    options->Setzen();
}

TEST_F(ImportPass, APassTakesAtMostThirtyOneFiles)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    for (int n = 1; n <= 32; ++n)
        Schreiben(exchange, "exam" + std::to_string(n), n);
    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 31);
    EXPECT_EQ(Mit(exchange, ".gftemp").size(), 1u);
    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 1);
    EXPECT_EQ(db->EintragAnzahl(), 32);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
}

// A share that stops answering within a pass holds up the tick's worker, never the window: while
// the pass's calls towards the exchange folder wait (its listing, the claims' renames, the removals
// of filed exams' files), the GUI thread goes on answering, and every exam is filed once after.
TEST_F(ImportPass, AShareThatHangsWithinAPassHoldsUpNoWindow)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::string ordner = fs::canonical(exchange).string();
    int n = 0;
    for (const char* calls : {"open", "rename", "remove", "all"}) {
        SCOPED_TRACE(calls);
        const int vorher = db->EintragAnzahl();
        for (int k = 0; k < 3; ++k, ++n)
            ASSERT_FALSE(Schreiben(exchange, "exam" + std::to_string(n), n + 1).empty());
        ASSERT_TRUE(platform::SetFileFaults(std::string(calls) + " HANG ms=2000 " + ordner));
        // The GUI thread's answers: a timer of its own, and the longest gap between two of them.
        QElapsedTimer uhr;
        uhr.start();
        qint64 zuletzt = 0;
        qint64 laengste = 0;
        QTimer blick;
        blick.setInterval(20);
        QObject::connect(&blick, &QTimer::timeout, [&] {
            laengste = std::max(laengste, uhr.elapsed() - zuletzt);
            zuletzt = uhr.elapsed();
        });
        blick.start();
        scripts->ImportRoutine();
        laengste = std::max(laengste, uhr.elapsed() - zuletzt);
        blick.stop();
        platform::ClearFileFaults();
        EXPECT_GE(uhr.elapsed(), 1800) << "the pass never met the share's hang";
        EXPECT_LT(laengste, 1000) << "the window waited for the share";
        EXPECT_EQ(db->EintragAnzahl(), vorher + 3);
        EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
        EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
        EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());
    }
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// An open database that cannot be reached is told once however many passes meet it, in words true
// to what was met (its folder away, or its files only), and the notice goes once it answers again,
// also where this program no longer receives by then (it stepped back: its passes do not run).
TEST_F(ImportPass, AnUnreachableDatabaseIsToldOnceAndTheNoticeGoesWhenItAnswers)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string ordner = fs::path(target).parent_path().string();
    const struct {
        const char* name;
        bool ordnerWeg;
        const char* gesagt;
        const char* nichtGesagt;
        bool zurueckgetreten = false;
    } faelle[] = {
        {"its folder away", true, "Its folder", "answers"},
        {"its folder answers, its files cannot be opened", false, "Its folder answers",
         "cannot be opened (a"},
        {"its folder away, back once this program no longer receives", true, "Its folder", "answers", true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        testenv::Dialogs().ClearShown();
        if (f.ordnerWeg) {
            fs::rename(ordner, ordner + "-away");
        } else {
            // The files put anew at their names (a share mounted again), which cannot be opened now.
            for (const char* endung : {".phf", ".phd"}) {
                const std::string datei = ordner + "/exams" + endung;
                fs::copy_file(datei, datei + ".neu");
                fs::rename(datei + ".neu", datei);
            }
            ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(ordner).string() + "/exams.ph"));
        }
        for (int pass = 0; pass < 3; ++pass)
            scripts->ImportRoutine();
        std::string gesagt;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            if (r.text.find("cannot be r") != std::string::npos)
                gesagt += r.text + "\n";
        EXPECT_NE(gesagt.find(f.gesagt), std::string::npos) << gesagt;
        EXPECT_EQ(gesagt.find(f.nichtGesagt), std::string::npos) << gesagt;
        for (const DialogRequest& r : testenv::Dialogs().Shown())
            EXPECT_LE(MessageDialog_class::StandingNoticeCount(r.text.substr(0, 30)), 1) << r.text;

        if (f.ordnerWeg)
            fs::rename(ordner + "-away", ordner);
        platform::ClearFileFaults();
        // A step back leaves no port bound.
        if (f.zurueckgetreten)
            OptionenSetzen(0, 4, backup);
        scripts->TimerAbgelaufen(nullptr);
        scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
        if (f.zurueckgetreten)
            OptionenSetzen(5, 2, backup);
        EXPECT_EQ(MessageDialog_class::StandingNotices(), 0);
        EXPECT_GE(db->EintragAnzahl(), 0);
        MessageDialog_class::CloseStanding();
    }
}

// A program that files nothing (here one that only views) looks at the folders of its databases
// at its tick as well: a database whose folder went says so at once (no rows, no count), and is
// read again once the folder is back.
TEST_F(ImportPass, AProgramThatDoesNotReceiveShowsAGoneFolderAtItsTick)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string ordner = fs::path(target).parent_path().string();
    Laufmodi::Programm().NurLesen = 1;
    fs::rename(ordner, ordner + "-away");
    scripts->TimerAbgelaufen(nullptr);
    scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    EXPECT_TRUE(db->JetztUnlesbar());
    fs::rename(ordner + "-away", ordner);
    scripts->TimerAbgelaufen(nullptr);
    scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    EXPECT_FALSE(db->JetztUnlesbar());
    EXPECT_GE(db->EintragAnzahl(), 0);
    MessageDialog_class::CloseStanding();
}

TEST_F(ImportPass, UnreadableFilesAreSetAsideWithOneNoticeAndTheOthersGoOn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    const std::string good = Bytes(7);
    std::string forged = good;
    forged.replace(rohblock::kPatientName, rohblock::kPatientNameWidth,
                   std::string(rohblock::kPatientNameWidth, 'A'));
    const struct {
        const char* stem;
        std::string bytes;
    } bad[] = {
        {"truncated", good.substr(0, 100)}, {"short", good.substr(0, rohblock::kGroesse - 1)},
        {"overlong", good + "x"},           {"garbage", std::string(rohblock::kGroesse, '\x5a')},
        {"unterminated", forged},           {"", good},  // nameless: no exam was read for it
    };
    for (const auto& b : bad)
        DateiSchreiben(exchange + b.stem + ".gftemp", b.bytes);
    Schreiben(exchange, "good1", 1);
    Schreiben(exchange, "good2", 2);

    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 2);
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_EQ(Mit(exchange, ".error-gftemp"),
              (std::vector<std::string>{".error-gftemp", "garbage.error-gftemp", "overlong.error-gftemp",
                                        "short.error-gftemp", "truncated.error-gftemp",
                                        "unterminated.error-gftemp"}));
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    const std::string& notice = testenv::Dialogs().Shown()[0].text;
    EXPECT_NE(notice.find("File unreadable"), std::string::npos);
    for (const auto& b : bad)
        EXPECT_NE(notice.find(exchange + b.stem + ".gftemp"), std::string::npos) << b.stem;

    // A later pass does not look at them again.
    testenv::Dialogs().ClearShown();
    scripts->ImportRoutine();
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(Mit(exchange, ".error-gftemp").size(), 6u);
}

// The notice about a bad file stands on the screen while later passes import the good files
// that keep arriving; nothing waits for the user to close it.
TEST_F(ImportPass, ANoticeAboutABadFileHoldsUpNoLaterPass)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    DialogScript::Install(nullptr);  // the real windows, offscreen
    bool modal = false;
    QTimer wache;
    QObject::connect(&wache, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            modal = true;
            dialog->close();
        }
    });
    wache.start(200);
    DateiSchreiben(exchange + "bad.gftemp", "not an exam");
    Schreiben(exchange, "good1", 1);
    scripts->ImportRoutine();
    EXPECT_FALSE(modal);
    EXPECT_EQ(ModalMessageFlag(), 0);
    QPointer<QWidget> notice;
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QLabel* label : w->findChildren<QLabel*>())
            if (w->isVisible() && label->text().contains("File unreadable"))
                notice = w;
    EXPECT_FALSE(notice.isNull());

    Schreiben(exchange, "good2", 2);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_TRUE(notice && notice->isVisible());
    DialogScript::Install(&testenv::Dialogs());
    if (notice)
        notice->close();
}

// A full disk (here: a file size limit just beyond the empty database): the exams wait, the user
// is told once in a while, naming the folder, and nothing stands half written; once the disk
// takes writes again, the next pass imports them.
TEST_F(ImportPass, AFullDiskKeepsTheExamsWaitingWithOneNotice)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    for (int n = 1; n <= 3; ++n)
        Schreiben(exchange, "exam" + std::to_string(n), n);
    const auto phfVorher = fs::file_size(target);
    struct rlimit vorher {};
    ::getrlimit(RLIMIT_FSIZE, &vorher);
    auto* altesSignal = ::signal(SIGXFSZ, SIG_IGN);
    // The writer claims and the journal of the batch (a few hundred bytes) still fit, an exam
    // record (1280 bytes) does not.
    struct rlimit voll = vorher;
    voll.rlim_cur = phfVorher + 1000;
    ::setrlimit(RLIMIT_FSIZE, &voll);
    for (int pass = 0; pass < 3; ++pass)
        scripts->ImportRoutine();
    ::setrlimit(RLIMIT_FSIZE, &vorher);
    ::signal(SIGXFSZ, altesSignal);

    EXPECT_EQ(db->EintragAnzahl(), 0);
    EXPECT_EQ(fs::file_size(target), phfVorher);
    EXPECT_EQ(Mit(exchange, ".gftemp").size(), 3u);
    EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].kind, DialogRequest::Kind::Warning);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(fs::path(target).parent_path().string()),
              std::string::npos);

    ASSERT_EQ(MessageDialog_class::StandingNotices(), 1);

    // Space again: the exams are filed, and the notice that they could not be goes.
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 3);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_EQ(Eintraege(BackupPhf()), 3);
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0);
}

// The backup on a full disk (here: a file size limit the backup's files have reached, while the
// database is small): the exams go into the database, their backup copies wait with one notice
// and are written once the disk takes them, by a later pass or after a restart, each once.
TEST_F(ImportPass, BackupCopiesMissedOnAFullDiskAreWrittenLaterEachOnce)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    // A backup much larger than a fresh database.
    for (int n = 1; n <= 20; ++n)
        Schreiben(exchange, "early" + std::to_string(n), n);
    scripts->ImportRoutine();
    ASSERT_EQ(Eintraege(BackupPhf()), 20);
    db->Schliessen();
    db.reset();
    target = testenv::FreshDir("small") + "/exams.phf";
    Oeffnen();
    std::vector<std::string> alle;
    for (int n = 1; n <= 20; ++n)
        alle.push_back("Patient " + std::to_string(n) + ", Anna");

    struct rlimit vorher {};
    ::getrlimit(RLIMIT_FSIZE, &vorher);
    auto* altesSignal = ::signal(SIGXFSZ, SIG_IGN);
    const auto voll = [&] {
        struct rlimit grenze = vorher;
        grenze.rlim_cur = std::max(fs::file_size(BackupPhf()),
                                   fs::file_size(fs::path(BackupPhf()).replace_extension(".phd")));
        ::setrlimit(RLIMIT_FSIZE, &grenze);
    };
    const auto frei = [&] { ::setrlimit(RLIMIT_FSIZE, &vorher); };
    const auto ankommen = [&](int von, int bis) {
        for (int n = von; n <= bis; ++n) {
            Schreiben(exchange, "exam" + std::to_string(n), n);
            alle.push_back("Patient " + std::to_string(n) + ", Anna");
        }
        std::sort(alle.begin(), alle.end());
    };
    const auto sicherung = [&] {
        VelmorinDatenbank_klasse b;
        std::vector<std::string> namen;
        if (b.Oeffnen(BackupPhf()) == 1)
            namen = Patienten(b);
        b.Schliessen();
        return namen;
    };

    // Two passes while the disk is full: the database takes every exam, the backup none.
    voll();
    ankommen(21, 23);
    scripts->ImportRoutine();
    ankommen(24, 25);
    scripts->ImportRoutine();
    frei();
    EXPECT_EQ(db->EintragAnzahl(), 5);
    EXPECT_EQ(Eintraege(BackupPhf()), 20);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_EQ(Mit(exchange, ".backup-gftemp").size(), 5u);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(BackupPhf()), std::string::npos);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("wait"), std::string::npos);

    // The program starts again with space on the disk: its first pass writes the copies,
    // though no new exam came. A copy written by a program killed before it deleted the file
    // (exam 1) is not written twice.
    DateiSchreiben(exchange + "killed.backup-gftemp", Bytes(1));
    scripts = std::make_unique<SkriptHandler_klasse>();
    scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    scripts->ImportRoutine();
    EXPECT_EQ(sicherung(), alle);
    EXPECT_TRUE(Mit(exchange, "gftemp").empty());

    // Full again, then space again within the same run: the next pass with an exam writes its
    // own copy and the one that waited.
    voll();
    ankommen(26, 26);
    scripts->ImportRoutine();
    frei();
    EXPECT_EQ(Mit(exchange, ".backup-gftemp").size(), 1u);
    ankommen(27, 27);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 7);
    EXPECT_EQ(sicherung(), alle);
    EXPECT_TRUE(Mit(exchange, "gftemp").empty());
    EXPECT_EQ(testenv::Dialogs().Shown().size(), 1u);

    // An exam file that leaves its backup copy to its device file (which waits for the backup
    // folder itself) goes once filed, though the backup could not take it: no second file of its
    // exam waits.
    voll();
    Schreiben(exchange, std::string("exam28") + GfRohdatFile_klasse::kSicherungFolgtMarke, 28);
    scripts->ImportRoutine();
    frei();
    ::signal(SIGXFSZ, altesSignal);
    EXPECT_EQ(db->EintragAnzahl(), 8);
    EXPECT_EQ(sicherung(), alle);
    EXPECT_TRUE(Mit(exchange, "gftemp").empty());
}

TEST_F(ImportPass, AnExamTheDatabaseHasCountsNothingAndItsFileGoes)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    Schreiben(exchange, "first", 5);
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 1);
    testenv::Dialogs().ClearShown();

    Schreiben(exchange, "again", 5);
    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 0);
    EXPECT_EQ(db->EintragAnzahl(), 1);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());
    EXPECT_EQ(Eintraege(BackupPhf()), 1);
}

// The file of an exam that is filed but could not be deleted stands marked as filed: a later
// pass deletes it, without a restart, and never files its exam again.
TEST_F(ImportPass, AFiledExamsFileThatStayedGoesAtALaterPassUnfiled)
{
    const std::string pfad = Schreiben(exchange, "left", 5);
    ASSERT_FALSE(pfad.empty());
    fs::rename(pfad, exchange + "left.filed-gftemp");
    Schreiben(exchange, "new", 6);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 1);  // the new exam only
    EXPECT_TRUE(Mit(exchange, ".filed-gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
}

// The file of a filed exam whose removal the share refused once is told, with the cause met: the
// permission advice only where a permission refused it. The later pass that removes it takes the
// notice down.
TEST_F(ImportPass, TheNoticeOfAFiledExamsFileThatStayedGoesWithTheFile)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55073);
    const struct {
        const char* fehler;
        bool rechte;  // the notice advises to check the permission
    } faelle[] = {{"EACCES", true}, {"16" /* EBUSY: another program holds it open */, false}};
    int n = 0;
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fehler);
        testenv::Dialogs().ClearShown();
        const std::string name = "left" + std::to_string(++n);
        ASSERT_FALSE(Schreiben(exchange, name, 4 + n).empty());
        ASSERT_TRUE(platform::SetFileFaults("remove " + std::string(f.fehler) + " " +
                                            fs::canonical(exchange).string() + "/" + name + "."));
        scripts->ImportRoutine();
        platform::ClearFileFaults();
        EXPECT_EQ(db->EintragAnzahl(), n);
        EXPECT_EQ(Mit(exchange, ".filed-gftemp").size(), 1u);
        EXPECT_EQ(MessageDialog_class::StandingNotices(), 1);
        ASSERT_FALSE(testenv::Dialogs().Shown().empty());
        EXPECT_EQ(testenv::Dialogs().Shown().back().text.find("Check write permission") != std::string::npos,
                  f.rechte)
            << testenv::Dialogs().Shown().back().text;
        scripts->ImportRoutine();
        EXPECT_TRUE(Mit(exchange, ".filed-gftemp").empty());
        EXPECT_EQ(MessageDialog_class::StandingNotices(), 0) << "the notice stands after the file went";
        EXPECT_EQ(db->EintragAnzahl(), n);
    }
}

TEST_F(ImportPass, WithoutAUsableTargetEveryFileWaits)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Schreiben(exchange, "a", 1);
    Schreiben(exchange, "b", 2);
    // A write-protected database is no target.
    db->Schliessen();
    db.reset();
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);
    Oeffnen();
    ASSERT_EQ(db->IstSchreibgeschuetzt(), 1);
    scripts->ImportRoutine();
    EXPECT_EQ(Mit(exchange, ".gftemp"), (std::vector<std::string>{"a.gftemp", "b.gftemp"}));
    EXPECT_EQ(db->EintragAnzahl(), 0);

    // No database open at all: the same.
    db->Schliessen();
    db.reset();
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    scripts->ImportRoutine();
    EXPECT_EQ(Mit(exchange, ".gftemp"), (std::vector<std::string>{"a.gftemp", "b.gftemp"}));
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());

    // No port bound: nothing is looked at.
    Oeffnen();
    OptionenSetzen(0, 4, backup);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 0);
    EXPECT_EQ(Mit(exchange, ".gftemp").size(), 2u);
}

// Another computer writes the database (it holds its writer claim, which its mount's locks never
// show here): the database is open read-only, and the exams wait with one standing notice that
// names that computer, while this program files. Once it gave the database up, the next pass opens
// it for writing and files each exam once, and the notice goes.
TEST_F(ImportPass, ExamsWaitWhileAnotherComputerWritesTheDatabaseAndAreFiledOnceItStops)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    db->Schliessen();
    db.reset();
    const std::string basis = target.substr(0, target.size() - 4);
    platform::ShareClaim anderer("EXAMROOM");
    ASSERT_EQ(anderer.Take(basis + ".phd.writer", "Torvale"), platform::ShareClaim::Result::Taken);
    Oeffnen();
    ASSERT_EQ(db->IstSchreibgeschuetzt(), 1);
    Schreiben(exchange, "a", 1);
    Schreiben(exchange, "b", 2);
    for (int pass = 0; pass < 3; ++pass)
        scripts->ImportRoutine();
    EXPECT_EQ(Mit(exchange, ".gftemp"), (std::vector<std::string>{"a.gftemp", "b.gftemp"}));
    EXPECT_EQ(db->EintragAnzahl(), 0);
    std::string notiz;
    int gezeigt = 0;
    for (const DialogRequest& shown : testenv::Dialogs().Shown())
        if (shown.text.find("EXAMROOM") != std::string::npos &&
            shown.text.find(target) != std::string::npos) {
            notiz = shown.text;
            ++gezeigt;
        }
    EXPECT_EQ(gezeigt, 1) << "the notice of the other computer's database, once";
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("Received exams wait: the database"), 1);
    // Named by the computer its writer claim names; the account that owns the claim's file only
    // where it is another's: this account's own (every file of a share mounted for one account is)
    // is never named as the holder's.
    EXPECT_EQ(notiz.find("belongs to the account"), std::string::npos) << notiz;
    // This program files no more (it stepped back: no port bound): the exams are not its to wait
    // for, and the notice goes; bound again, the wait is told again.
    OptionenSetzen(0, 4, backup);
    scripts->ImportRoutine();
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("Received exams wait: the database"), 0);
    OptionenSetzen(5, 2, backup);
    scripts->ImportRoutine();
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("Received exams wait: the database"), 1);

    anderer.Release();
    scripts->ImportRoutine();
    EXPECT_EQ(db->IstSchreibgeschuetzt(), 0);
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    EXPECT_EQ(Eintraege(target), 2);
    EXPECT_EQ(MessageDialog_class::StandingNoticeCount("Received exams wait: the database"), 0);
    // Written here now: the other computer opens it read-only.
    EXPECT_EQ(anderer.Take(basis + ".phd.writer", "Torvale"), platform::ShareClaim::Result::Held);
}

// Another computer takes the database over while a pass files two exams (this one did not answer
// for longer than the claim's limit; here between the two exams): the pass reports nothing filed,
// both files wait in the exchange folder (none set aside, none in the backup), the database turns
// write-protected and a notice names that computer. Once the claim is free again, the next pass
// opens the database for writing (playing the batch back) and files each exam once.
TEST_F(ImportPass, ExamsOfABatchWhoseClaimWasTakenMeanwhileWaitAndAreFiledOnce)
{
    const testenv::EnglishTexts texte;
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string basis = target.substr(0, target.size() - 4);
    const std::string anspruch = basis + ".phd.writer";
    platform::ShareClaim anderer("EXAMROOM");
    static std::function<void()> nehmen;
    static std::string vorher;  // the token of the claim taken over
    nehmen = [&] {
        std::ifstream alt(anspruch);
        for (int zeile = 0; zeile < 4; ++zeile)
            std::getline(alt, vorher);
        fs::remove(anspruch);
        EXPECT_EQ(anderer.Take(anspruch, "Torvale"), platform::ShareClaim::Result::Taken);
    };
    formats::SchreibSchrittHakenSetzen([](const char* schritt) {
        if (nehmen && std::string(schritt) == "phd-stapel-eintrag")
            std::exchange(nehmen, nullptr)();
    });
    Schreiben(exchange, "a", 1);
    Schreiben(exchange, "b", 2);
    scripts->ImportRoutine();
    formats::SchreibSchrittHakenSetzen(nullptr);
    ASSERT_FALSE(nehmen) << "the pass filed no batch";
    EXPECT_EQ(scripts->LetzteImportAnzahl, 0);
    EXPECT_EQ(Mit(exchange, ".gftemp"), (std::vector<std::string>{"a.gftemp", "b.gftemp"}));
    EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".backup-gftemp").empty());
    EXPECT_TRUE(!fs::exists(BackupPhf()) || Eintraege(BackupPhf()) == 0);
    EXPECT_EQ(db->IstSchreibgeschuetzt(), 1);
    bool gesagt = false;
    for (const DialogRequest& shown : testenv::Dialogs().Shown())
        gesagt = gesagt || (shown.text.find("EXAMROOM") != std::string::npos &&
                            shown.text.find(target) != std::string::npos);
    EXPECT_TRUE(gesagt) << "no notice names the computer that took the database over";

    // The other computer's open plays the batch back, as the claim's holder that took it over.
    const paarjournal::Paar paar{basis + ".phf", basis + ".phd"};
    paarjournal::SchreiberSetzen(paar, {anderer.Token(), [&] { return anderer.Confirm(); }, vorher});
    EXPECT_EQ(paarjournal::Zurueckspielen(paar), 1);
    paarjournal::SchreiberSetzen(paar, {});
    anderer.Release();
    scripts->ImportRoutine();
    EXPECT_EQ(db->IstSchreibgeschuetzt(), 0);
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_EQ(Eintraege(target), 2);
    EXPECT_EQ(Eintraege(BackupPhf()), 2);
}

// Another computer writes the month's backup (it holds its writer claim): the exams go into the
// target and their copies wait, none taken for written; once it gave the backup up, a later pass
// writes each copy once.
TEST_F(ImportPass, BackupCopiesWaitWhileAnotherComputerWritesTheBackup)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Schreiben(exchange, "first", 1);
    scripts->ImportRoutine();
    ASSERT_EQ(Eintraege(BackupPhf()), 1);
    const std::string phf = BackupPhf();
    platform::ShareClaim anderer("EXAMROOM");
    ASSERT_EQ(anderer.Take(phf.substr(0, phf.size() - 4) + ".phd.writer", "Torvale"),
              platform::ShareClaim::Result::Taken);
    Schreiben(exchange, "a", 2);
    Schreiben(exchange, "b", 3);
    for (int pass = 0; pass < 2; ++pass)
        scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 3);
    EXPECT_EQ(Mit(exchange, ".backup-gftemp").size(), 2u) << "the copies did not wait";

    anderer.Release();
    platform::SetFixedLocalTime({2026, 12, 15, 10, 0, 0, 0});
    scripts->ImportRoutine();
    platform::SetFixedLocalTime({2026, 12, 15, 10, 0, 30, 0});
    scripts->ImportRoutine();
    platform::ClearFixedLocalTime();
    EXPECT_TRUE(Mit(exchange, ".backup-gftemp").empty());
    EXPECT_EQ(Eintraege(BackupPhf()), 3);
}

// The database's folder goes away for a few passes while it is open (a share gone: its folder
// cannot be opened, or every call in it fails): the exams wait with a notice that stands and no
// window that waits, and the first pass after the folder is back files every one of them once,
// the database's files opened again by themselves.
TEST_F(ImportPass, ExamsWaitWhileTheDatabasesFolderIsAwayAndAreFiledOnceItIsBack)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string folder = fs::canonical(fs::path(target).parent_path()).string();
    const char* const troubles[] = {"open ENOENT ", "open ENOSPC ", "all EIO ", "all ENOTCONN "};
    int filed = 0;
    for (const char* trouble : troubles) {
        SCOPED_TRACE(trouble);
        ASSERT_TRUE(platform::SetFileFaults(trouble + folder));
        for (int n = 1; n <= 3; ++n)
            Schreiben(exchange, "exam" + std::to_string(filed + n), filed + n);
        for (int pass = 0; pass < 3; ++pass)
            scripts->ImportRoutine();
        platform::ClearFileFaults();
        EXPECT_EQ(Mit(exchange, ".gftemp").size(), 3u);
        EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());
        for (const DialogRequest& shown : testenv::Dialogs().Shown())
            EXPECT_EQ(shown.kind, DialogRequest::Kind::Warning) << shown.text;

        scripts->ImportRoutine();
        filed += 3;
        EXPECT_EQ(db->EintragAnzahl(), filed);
        EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
        testenv::Dialogs().ClearShown();
    }
    EXPECT_EQ(Eintraege(target), filed);
}

TEST_F(ImportPass, AFileStillBeingWrittenIsLeftAlone)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const std::string bytes = Bytes(3);
    DateiSchreiben(exchange + "coming.gftemp.part", bytes.substr(0, 4000));
    Schreiben(exchange, "done", 4);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 1);
    EXPECT_EQ(Mit(exchange, ".part"), (std::vector<std::string>{"coming.gftemp.part"}));
    EXPECT_EQ(fs::file_size(exchange + "coming.gftemp.part"), 4000u);
}

TEST_F(ImportPass, FilesOfAPassThatNeverEndedComeBackAndAreFiledOnce)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    // Exams are filed even when the database has them ("No double exams" off): only the
    // recovered file's own exam is looked up.
    options->Daten.SetNoDoubleExams(0);
    options->Setzen();
    // The killed pass had filed exam 1 already but not exam 2, and ended before its backup.
    Schreiben(exchange, "one", 1);
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 1);
    const std::string backupPhf = BackupPhf();
    fs::remove(backupPhf);
    fs::remove(fs::path(backupPhf).replace_extension(".phd"));
    DateiSchreiben(exchange + "one.gfactiv", Bytes(1));
    DateiSchreiben(exchange + "two.gfactiv", Bytes(2));
    // A "gftemp" of the same name waits already: the one coming back takes another name.
    Schreiben(exchange, "two", 3);

    scripts = std::make_unique<SkriptHandler_klasse>();  // the program starts again
    scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    EXPECT_EQ(Mit(exchange, ".gftemp"),
              (std::vector<std::string>{"one.recovered.gftemp", "two.gftemp", "two.recovered.gftemp"}));
    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 2);
    const std::vector<std::string> alle = {"Patient 1, Anna", "Patient 2, Anna", "Patient 3, Anna"};
    EXPECT_EQ(Patienten(*db), alle);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    // The backup has every exam, once.
    VelmorinDatenbank_klasse sicherung;
    ASSERT_EQ(sicherung.Oeffnen(backupPhf), 1);
    EXPECT_EQ(Patienten(sicherung), alle);
    sicherung.Schliessen();
}

TEST(ImportCheck, TheBlockMustBeOneWellFormedExam)
{
    const std::string good = Bytes(9);
    ASSERT_EQ(good.size(), static_cast<std::size_t>(rohblock::kGroesse));
    struct Case {
        const char* name;
        int offset;
        std::string bytes;
        int expected;
    } cases[] = {
        {"as written", 0, "", 1},
        {"block size word", rohblock::kBlockSize, std::string("\x01\x00\x00\x00", 4), 0},
        {"head word", rohblock::kHeadValue, std::string("\x21\x00\x00\x00", 4), 0},
        {"patient id without end", rohblock::kPatientId, std::string(rohblock::kPatientIdWidth, 'x'), 0},
        {"diagnosis without end", rohblock::kDiagnosis, std::string(rohblock::kDiagnosisWidth, 'x'), 0},
        {"eye letter", rohblock::kEye, std::string("X\x00", 2), 0},
        {"no eye", rohblock::kEye, std::string("N\x00", 2), 1},
        {"point count 401", rohblock::kPointCount, std::string("\x91\x01", 2), 0},
        {"point count -1", rohblock::kPointCount, std::string("\xff\xff", 2), 0},
        {"point count 400", rohblock::kPointCount, std::string("\x90\x01", 2), 1},
        {"exam month 13", rohblock::kExamDate + rohblock::kDateMonth, std::string("\x0d\x00\x00\x00", 4), 0},
        {"exam day 32", rohblock::kExamDate + rohblock::kDateDay, std::string("\x20\x00\x00\x00", 4), 0},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes.replace(static_cast<std::size_t>(c.offset), c.bytes.size(), c.bytes);
        EXPECT_EQ(ImportBlockPruefen(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  c.expected)
            << c.name;
    }
    EXPECT_EQ(ImportBlockPruefen(reinterpret_cast<const uint8_t*>(good.data()), good.size() - 1), 0);
    EXPECT_EQ(ImportBlockPruefen(nullptr, 0), 0);
}

TEST_F(ImportPass, TheMonthsBackupIsMadeOnceAndLastMonthsTurnsReadOnly)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    const struct Case {
        const char* name;
        int year, month;
        const char* made;
        const char* previous;
    } cases[] = {
        {"March", 2024, 3, "VelmorinBackup-Import-2024-03", "VelmorinBackup-Import-2024-02"},
        {"January", 2025, 1, "VelmorinBackup-Import-2025-01", "VelmorinBackup-Import-2024-12"},
    };
    // The folder without its trailing separator: one is added.
    OptionenSetzen(5, 2, backup.substr(0, backup.size() - 1));
    int n = 100;
    for (const Case& c : cases) {
        for (const char* stem : {c.previous}) {
            std::ofstream(backup + stem + ".phf") << "";
            std::ofstream(backup + stem + ".phd") << "";
        }
        platform::SetFixedLocalTime({c.year, c.month, 15, 10, 0, 0, 0});
        Schreiben(exchange, c.name, ++n);
        scripts->ImportRoutine();
        platform::ClearFixedLocalTime();
        EXPECT_EQ(Eintraege(backup + c.made + ".phf"), 1) << c.name;
        EXPECT_EQ(platform::ReadOnlyState(backup + c.previous + ".phf"), 1) << c.name;
        EXPECT_EQ(platform::ReadOnlyState(backup + c.previous + ".phd"), 1) << c.name;
    }
    EXPECT_EQ(db->EintragAnzahl(), 2);

    // Importing into the backup database itself makes no second copy.
    db->Schliessen();
    db.reset();
    target = BackupPhf();
    Oeffnen();
    const int before = db->EintragAnzahl();
    Schreiben(exchange, "into-backup", ++n);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), before + 1);
    EXPECT_TRUE(Mit(exchange, "gftemp").empty());
}

TEST_F(ImportPass, ABackupThatCannotBeMadeIsWarnedAboutAndTheImportGoesOn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string folder = testenv::ShortDir("nofolder") + "/no/such/";
    fs::remove_all(folder);
    OptionenSetzen(5, 2, folder);
    Schreiben(exchange, "one", 1);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 1);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    ASSERT_FALSE(testenv::Dialogs().Shown().empty());
    EXPECT_EQ(testenv::Dialogs().Shown().back().text.rfind("The IMPORT-BACKUP is not working.", 0), 0u);

    // The copy waits for the folder; once it is there, the program's next start writes it.
    EXPECT_EQ(Mit(exchange, ".backup-gftemp"), std::vector<std::string>{"one.backup-gftemp"});
    fs::create_directories(folder);
    scripts = std::make_unique<SkriptHandler_klasse>();
    scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
    scripts->ImportRoutine();
    EXPECT_EQ(Eintraege(BackupPhf()), 1);
    EXPECT_TRUE(Mit(exchange, "gftemp").empty());
}

// The notices of a backup folder that cannot be used stand while it lasts and go once the backup
// is written there again: none stands after the folder is back.
TEST_F(ImportPass, TheNoticesOfABackupFolderAwayGoOnceItIsBack)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    const std::string folder = testenv::ShortDir("awayfolder") + "/away/";
    fs::remove_all(folder);
    OptionenSetzen(5, 2, folder);
    testenv::Dialogs().ClearShown();
    Schreiben(exchange, "one", 1);
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 1);
    std::string told;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        told += std::to_string(r.textId) + " " + r.text.substr(0, 40) + "\n";
    EXPECT_NE(told.find("IMPORT-BACKUP"), std::string::npos) << told;
    EXPECT_GE(MessageDialog_class::StandingNotices(), 1) << told;

    fs::create_directories(folder);
    Schreiben(exchange, "two", 2);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 2);
    EXPECT_EQ(Eintraege(BackupPhf()), 2) << "both exams' copies";
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0) << "still standing after the folder is back; told:\n"
                                                         << told;
}

TEST_F(ImportPass, ExamsTheDatabaseRefusesAreSetAsideNeverDeleted)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55066);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 62400);
    // A database at its limit of 64000 exam records.
    db->Schliessen();
    db.reset();
    fs::resize_file(target, static_cast<uintmax_t>(63990) * 1280);
    Oeffnen();
    for (int n = 1; n <= 10; ++n)
        Schreiben(exchange, "full" + std::to_string(n), n);
    scripts->ImportRoutine();
    EXPECT_EQ(scripts->LetzteImportAnzahl, 0);
    EXPECT_EQ(Mit(exchange, ".error-gftemp").size(), 10u);
    std::vector<int> ids;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        ids.push_back(r.textId);
    EXPECT_EQ(ids, (std::vector<int>{55066, 62400}));
    // Its reserve records were not deleted here: the close removes none of them, and asks nothing.
}

TEST_F(ImportPass, WithTwoWritableDatabasesTheUserChoosesTheTarget)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    Timer_class& stille = ZielDateiDialog_klasse::AbfrageTimer();
    VelmorinDatenbank_klasse second;
    ASSERT_EQ(second.Neu(), 1);
    testenv::Dialogs().ClearShown();

    // Cancelled: the exams wait, and for 10 seconds the next passes do not ask again.
    Schreiben(exchange, "a", 1);
    testenv::Dialogs().Answer(2);
    scripts->ImportRoutine();
    EXPECT_EQ(testenv::Dialogs().Shown().at(0).textId, 109);
    EXPECT_EQ(Mit(exchange, "gftemp"), std::vector<std::string>{"a.gftemp"});
    EXPECT_EQ(db->EintragAnzahl(), 0);
    testenv::Dialogs().ClearShown();
    scripts->ImportRoutine();
    EXPECT_EQ(Mit(exchange, "gftemp"), std::vector<std::string>{"a.gftemp"});
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        EXPECT_NE(r.textId, 109);
    stille.Handler().Call(&stille);  // the 10 seconds are over

    // The standing target: this pass and every later one go there without a question, also
    // with a third database open.
    int zeile = -1;
    Table_class::Pos pos = ZielDateiDialog_klasse::Zieldatenbanken().GetStartPosition();
    for (int i = 0; pos; ++i) {
        int32_t nummer = 0;
        void* wert = nullptr;
        ZielDateiDialog_klasse::Zieldatenbanken().GetNextAssoc(pos, nummer, wert);
        if (wert == db.get())
            zeile = i;
    }
    ASSERT_GE(zeile, 0);
    testenv::Dialogs().Answer(1045);
    testenv::Dialogs().Answer(zeile);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 1);
    EXPECT_EQ(db->StandardImportZiel, 1);
    stille.Handler().Call(&stille);
    VelmorinDatenbank_klasse third;
    ASSERT_EQ(third.Neu(), 1);
    testenv::Dialogs().ClearShown();
    Schreiben(exchange, "b", 2);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 2);
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        EXPECT_NE(r.textId, 109);
    second.Schliessen();
    third.Schliessen();
}

namespace {
// The frame of the target's list: counts how often it was brought to the front.
struct Rahmen : TestlisteRahmen {
    QMenu* AktuellesMenu() override { return nullptr; }
    void TitelUndIconSetzen(const String_class&, int) override {}
    void NachVorneHolen() override { ++vorne; }
    void ToolbarZustandAktualisieren() override {}
    void ToolbarKnopfSetzen(int, int) override {}
    void KontextmenuZeigen(QWidget*, const QPoint&) override {}
    int ZwischenablageHatUntersuchungen() override { return 0; }
    String_class LinkDatenbankName() override { return String_class(); }
    int IstLinkTestliste() override { return 0; }
    int vorne = 0;
};
}  // namespace

TEST_F(ImportPass, TheNewExamsAreSelectedInTheTargetsListAndItsWindowComesForward)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    TestlisteFenster_klasse fenster;
    Rahmen rahmen;
    fenster.RahmenSetzen(&rahmen);
    db->TestlisteSetzen(&fenster);
    ASSERT_EQ(db->Initialisieren(), 1);
    Schreiben(exchange, "vorher", 7);
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 1);
    // The frame of the target's list, not the list inside it, comes to the front (the notice
    // is due: the first of the program).
    EXPECT_EQ(rahmen.vorne, 1);
    for (int n = 1; n <= 2; ++n)
        Schreiben(exchange, "neu" + std::to_string(n), n);
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 3);
    QApplication::processEvents();

    // The two exams of this pass are the selection, the last one in the list current.
    Table_class& auswahl = fenster.Liste()->Auswahl();
    EXPECT_EQ(auswahl.GetCount(), 2);
    std::vector<std::string> gewaehlt;
    Table_class::Pos pos = auswahl.GetStartPosition();
    while (pos) {
        int32_t zeile = 0;
        void* wert = nullptr;
        auswahl.GetNextAssoc(pos, zeile, wert);
        ASSERT_EQ(db->PhdDatei.EintragLesen(zeile), 0);
        gewaehlt.push_back(db->PhdDatei.Eintrag().Name);
    }
    std::sort(gewaehlt.begin(), gewaehlt.end());
    EXPECT_EQ(gewaehlt, (std::vector<std::string>{"Patient 1, Anna", "Patient 2, Anna"}));
    db->TestlisteSetzen(nullptr);
}

TEST_F(ImportPass, AnExamWithoutAPatientNameAsksForThePatientFirst)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    // Exam 1 has no name, exam 2 only characters that cannot stand in one, exam 3 a name.
    for (int n = 1; n <= 3; ++n) {
        GFRohdaten_klasse exam;
        ExamFuellen(exam, n, "x");
        exam.PatientDaten()->patientName = n == 1 ? "" : n == 2 ? "?!*" : "Patient 3, Anna";
        GfRohdatFile_klasse file;
        ASSERT_EQ(file.Schreiben(exam, exchange + "exam" + std::to_string(n) + ".gftemp", nullptr), 0);
    }
    int gefragt = 0;
    PatientenDatenDialog_class::SkriptEingaben = [&](PatientenDatenDialog_class& dialog) {
        const String_class gezeigt = dialog.FeldText(4111);
        EXPECT_TRUE(gezeigt.empty() || gezeigt == "?!*") << gezeigt;
        dialog.FeldSetzen(4111, "Benannt, Bea");
        ++gefragt;
    };
    testenv::Dialogs().Answer(PatientenDatenDialog_class::kAnwenden);  // the first: a name entered
    testenv::Dialogs().Answer(2);                                      // the second: cancelled
    scripts->ImportRoutine();
    PatientenDatenDialog_class::SkriptEingaben = nullptr;

    EXPECT_EQ(gefragt, 2);
    int dialoge = 0;
    for (const DialogRequest& r : testenv::Dialogs().Shown())
        dialoge += r.textId == PatientenDatenDialog_class::kVorlage ? 1 : 0;
    EXPECT_EQ(dialoge, 2);
    // Every exam is stored, the named one under the name entered; no file is left.
    EXPECT_EQ(scripts->LetzteImportAnzahl, 3);
    const std::vector<std::string> namen = Patienten(*db);
    ASSERT_EQ(namen.size(), 3u);
    EXPECT_EQ(std::count(namen.begin(), namen.end(), "Benannt, Bea"), 1);
    EXPECT_EQ(std::count(namen.begin(), namen.end(), "Patient 3, Anna"), 1);
    EXPECT_TRUE(Mit(exchange, "gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    EXPECT_EQ(Eintraege(BackupPhf()), 3);

    // Without the name check nobody is asked.
    options->Daten.SetPatientNameCheck(0);
    options->Setzen();
    testenv::Dialogs().ClearShown();
    GFRohdaten_klasse exam;
    ExamFuellen(exam, 4, "x");
    exam.PatientDaten()->patientName = "";
    GfRohdatFile_klasse file;
    ASSERT_EQ(file.Schreiben(exam, exchange + "exam4.gftemp", nullptr), 0);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 4);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// A share with a write cache puts back a file the pass removed while it was still sending it:
// the file under the name it waited under, with the bytes of the exam filed from it, goes unfiled
// while the target holds its exam, even where doubles are let in; another file under that name,
// or those bytes under another name, is an exam of its own.
TEST_F(ImportPass, AFileTheShareBringsBackAfterItsExamWasFiledGoesUnfiled)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::InformationTimed);
    options->Daten.SetNoDoubleExams(0);
    options->Setzen();
    const std::string pfad = Schreiben(exchange, "echo", 5);
    ASSERT_FALSE(pfad.empty());
    std::ifstream gelesen(pfad, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(gelesen)), std::istreambuf_iterator<char>());
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 1);

    std::ofstream(pfad, std::ios::binary) << bytes;
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 1) << "the echo was filed";
    EXPECT_FALSE(fs::exists(pfad));
    EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());

    const std::string anderer = exchange + "other.gftemp";
    std::ofstream(anderer, std::ios::binary) << bytes;
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 2) << "the same bytes under another name are a double the options let in";

    const std::string neuer = Schreiben(exchange, "echo", 6);
    ASSERT_EQ(neuer, pfad);
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 3) << "another exam under the name is an exam of its own";
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());

    // Back into a target that does not hold its exam (another database now), it is filed there.
    db->Schliessen();
    target = testenv::FreshDir("other-target") + "/exams.phf";
    Oeffnen();
    std::ofstream(pfad, std::ios::binary) << bytes;
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 1) << "an exam the target does not hold was not filed";
    EXPECT_FALSE(fs::exists(pfad));
}
