// Opening any file the program knows, on each road: the directory file opens its database,
// device files go to the exchange folder for the receivers, anything else gets its warning.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "app/TorvaleApplication.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "platform/Clock.h"
#include "platform/FileFaults.h"
#include "platform/QtPath.h"
#include "platform/WorkFolders.h"
#include "shell/CommandIds.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"
#include "ui/FileDialog.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {

struct OpenFiles : WithDatabases {
    void SetUp() override
    {
        WithDatabases::SetUp();
        folder = testenv::FreshDir("open-files");
        demo = DemoCopy(folder, "Demo");
        for (const char* device : {"exam.dcm", "exam.PDI", "exam.oc1", "exam.hfa"})
            std::ofstream(folder + "/" + device) << "device record " << device;
        std::ofstream(folder + "/notes.txt") << "no database";
        exchange = System_klasse::ExchangeVerzeichnis();
        for (const char* device : {"exam.dcm", "exam.PDI", "exam.oc1", "exam.hfa"})
            fs::remove(exchange + device);
    }
    void Drop(const std::vector<std::string>& files)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const std::string& file : files)
            urls << QUrl::fromLocalFile(platform::QtPath(file));
        data->setUrls(urls);
        QWidget* main = app->Hauptfenster();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(main, &drop);
        delete data;
    }
    std::vector<int> Warnings() const
    {
        std::vector<int> ids;
        for (const DialogRequest& shown : testenv::Dialogs().Shown())
            ids.push_back(shown.textId);
        return ids;
    }
    std::string folder, demo, exchange;
};

TEST_F(OpenFiles, EveryKindTakesItsRoad)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 4248);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55005);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55064);
    // An HFA perimeter on COM1, PDIF/DICOM and Octopus files on the file interfaces.
    importtest::EmpfangEinstellen({{1, 0}, {5, 14}, {6, 2}}, 0);
    ASSERT_TRUE(Start(""));
    const struct {
        const char* file;
        bool opens;            // a database window
        const char* handedTo;  // the copy in the exchange folder, null for none
        int warning;           // 0 for none
    } cases[] = {
        {"Demo.phd", true, nullptr, 0},  // the directory file opens its database
        {"Demo.PHF", false, nullptr, 55064},    {"exam.dcm", false, "exam.dcm", 0},
        {"exam.PDI", false, "exam.PDI", 0},     {"exam.oc1", false, "exam.oc1", 0},
        {"exam.hfa", false, "exam.hfa", 0},     {"notes.txt", false, nullptr, 55005},
        {"missing.phf", false, nullptr, 55064},
    };
    for (const auto& c : cases) {
        testenv::Dialogs().ClearShown();
        const int opened = app->OpenDocumentFile(folder + "/" + c.file);
        const auto frames = Frames();
        EXPECT_EQ(opened, c.opens ? 1 : 0) << c.file;
        ASSERT_EQ(frames.size(), c.opens ? 1u : 0u) << c.file;
        if (c.opens) {
            EXPECT_EQ(frames[0]->Datenbank()->Datenbankpfad, demo);
            frames[0]->close();
            Frames();
        }
        if (c.handedTo) {
            EXPECT_TRUE(fs::exists(exchange + c.handedTo)) << c.file;
            EXPECT_TRUE(fs::exists(folder + "/" + c.file)) << "the device file itself stays";
        }
        EXPECT_EQ(Warnings(), c.warning ? std::vector<int>{c.warning} : std::vector<int>{}) << c.file;
    }

    // A device file still waiting is not copied over, and nothing is said.
    std::ofstream(folder + "/exam.dcm") << "a second exam";
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(app->OpenDocumentFile(folder + "/exam.dcm"), 0);
    std::string waiting;
    std::getline(std::ifstream(exchange + "exam.dcm"), waiting);
    EXPECT_EQ(waiting, "device record exam.dcm");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST_F(OpenFiles, ADeviceFileNoReceiverTakesStaysWhereItIsAndTheWarningSaysWhatToSetUp)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 4248);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55165);
    // Only an Octopus perimeter: its files go over, DICOM and PDIF files have no taker.
    importtest::EmpfangEinstellen({{6, 2}}, 0);
    ASSERT_TRUE(Start(""));
    const struct {
        const char* file;
        bool handed;
    } cases[] = {{"exam.dcm", false}, {"exam.PDI", false}, {"exam.hfa", false}, {"exam.oc1", true}};
    for (const auto& c : cases) {
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(app->OpenDocumentFile(folder + "/" + c.file), 0) << c.file;
        EXPECT_EQ(fs::exists(exchange + c.file), c.handed) << c.file;
        EXPECT_TRUE(fs::exists(folder + "/" + c.file)) << c.file;
        if (c.handed) {
            EXPECT_TRUE(Warnings().empty()) << c.file;
            continue;
        }
        ASSERT_EQ(Warnings(), std::vector<int>{55165}) << c.file;
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find(folder + "/" + c.file), std::string::npos);
    }
    // The agent's binding counts as well: a DICOM file then goes over.
    {
        Optionen_klasse options;
        options.Einlesen();
        options.Daten.SetBoundDevice(5, 34);
        options.Setzen();
    }
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(app->OpenDocumentFile(folder + "/exam.dcm"), 0);
    EXPECT_TRUE(fs::exists(exchange + "exam.dcm"));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(OpenFiles, TheOpenDialogOffersTheExamFilesOfThePerimeters)
{
    ASSERT_TRUE(Start(""));
    std::string filter;
    const auto unanswered = testenv::Dialogs().onUnanswered;
    testenv::Dialogs().onUnanswered = [&](const DialogRequest& request) {
        if (request.kind == DialogRequest::Kind::FileDialog)
            filter = FileDialog_class::ClassFilter();
    };
    EXPECT_EQ(app->AnwendungsBefehl(cmd::kFileOpen), 1);
    testenv::Dialogs().onUnanswered = unanswered;
    EXPECT_NE(filter.find("Exam files of the perimeters|*.dcm;*.DCM;*.pdi;*.PDI;*.oc1;*.OC1;*.hfa;*.HFA|"),
              std::string::npos)
        << filter;
}

TEST_F(OpenFiles, TheCommandLineAndADropOpenFilesTheSameWay)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 4248);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55005);
    importtest::EmpfangEinstellen({{5, 14}}, 0);  // a PDIF/DICOM perimeter takes the file
    ASSERT_TRUE(Start("\"" + folder + "/Demo.phd\""));
    ASSERT_EQ(Frames().size(), 1u);
    Frames()[0]->close();
    Frames();

    testenv::Dialogs().ClearShown();
    Drop({folder + "/exam.PDI", folder + "/notes.txt", demo});
    EXPECT_TRUE(fs::exists(exchange + "exam.PDI"));
    EXPECT_EQ(Warnings(), std::vector<int>{55005});
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->Datenbank()->Datenbankpfad, demo);
}

TEST_F(OpenFiles, AMissingPathOnTheCommandLineIsNamedWhetherAbsoluteOrRelative)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55064);
    for (const std::string& missing : {folder + "/missing.phf", std::string("relative/missing.phf")}) {
        testenv::Dialogs().ClearShown();
        ASSERT_TRUE(Start(missing));
        EXPECT_TRUE(Frames().empty());
        ASSERT_FALSE(testenv::Dialogs().Shown().empty()) << missing;
        EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55064) << missing;
        EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("missing.phf"), std::string::npos);
        app->ExitInstance();
        app.reset();
    }
}

// The database of the command line out of reach at the start (its share away: its folder cannot
// be opened) stands in a notice, holds nothing up and is opened by a later tick once it can be
// reached, told once; the notice goes once it is open.
TEST_F(OpenFiles, ADatabaseOfTheCommandLineOutOfReachIsOpenedOnceItCanBeReached)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55064);
    // A database folder the program used before is a work folder, reached through opens the rule
    // fails (a share that went away answers a look at the name alone as well).
    platform::AddWorkFolder(folder);
    ASSERT_TRUE(platform::SetFileFaults("open ENOENT " + fs::canonical(folder).string()));
    ASSERT_TRUE(Start(demo));
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(Warnings(), std::vector<int>{55064});
    app->WartendeDatenbankOeffnen();
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(MessageDialog_class::NoticeStands(55064, ""));
    platform::ClearFileFaults();
    app->WartendeDatenbankOeffnen();
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Frames()[0]->Datenbank()->Datenbankpfad, demo);
    EXPECT_EQ(Warnings(), std::vector<int>{55064});
    // Opened, the database waits no more: the notice that it did goes.
    EXPECT_FALSE(MessageDialog_class::NoticeStands(55064, ""));
}

// A database of the command line whose files stand but cannot be opened now (a share that fails
// its reads) is not called missing: the notice says that it stands, could not be opened and is
// tried again; the tries tell what they meet once, and it all goes once the database opens.
TEST_F(OpenFiles, ADatabaseOfTheCommandLineThatStandsButCannotBeOpenedIsNotCalledMissing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    platform::AddWorkFolder(folder);
    ASSERT_TRUE(platform::SetFileFaults("open EIO " + fs::canonical(demo).string()));
    ASSERT_TRUE(Start(demo));
    // Tried again every 20 seconds while the trouble lasts: what the tries meet stands once.
    for (int versuch = 1; versuch <= 3; ++versuch) {
        platform::SetFixedLocalTime({2026, 3, 2, 10, versuch, 0, 0});
        app->WartendeDatenbankOeffnen();
    }
    EXPECT_TRUE(Frames().empty());
    int gesagt = 0;
    for (const DialogRequest& shown : testenv::Dialogs().Shown()) {
        EXPECT_NE(shown.textId, 55064) << shown.text;
        EXPECT_LE(MessageDialog_class::StandingNoticeCount(shown.text.substr(0, 30)), 1) << shown.text;
        gesagt += shown.text.find("stands but could not be opened now") != std::string::npos &&
                  shown.text.find(demo) != std::string::npos;
    }
    EXPECT_EQ(gesagt, 1);
    EXPECT_GE(MessageDialog_class::StandingNotices(), 1);

    // Readable again: opened at the next try, and every notice of the trouble goes.
    platform::ClearFileFaults();
    platform::SetFixedLocalTime({2026, 3, 2, 10, 4, 0, 0});
    app->WartendeDatenbankOeffnen();
    platform::ClearFixedLocalTime();
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(MessageDialog_class::StandingNotices(), 0);
}

}  // namespace
