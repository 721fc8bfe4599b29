// Another account of the clinic's group renames a folder of the program away (the program's data
// folder, the exchange folder's LOG or its ErrorFiles) and puts a link to a private folder of the
// user in its place, or takes the names device files are taken into work under: the pick-up of
// device files, the error report and the copies of a failed file neither take, read nor write
// anything in that private folder, and no exam waits for a name another account holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystemKinds.h"
#include "platform/WorkFolders.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {
// The private folder's names, each with its bytes and permissions.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string bytes;
        if (S_ISREG(info.st_mode))
            platform::ReadWholeFile(entry.path().string(), bytes);
        seen[entry.path().string()] = std::to_string(info.st_mode) + ":" + bytes;
    }
    return seen;
}

bool AnyFileHolds(const std::string& folder, const std::string& text)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string bytes;
        if (fs::is_regular_file(entry.symlink_status()) &&
            platform::ReadWholeFile(entry.path().string(), bytes) && bytes.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A folder of the user's own that nobody else may enter, with a device file and a text of his.
std::string PrivateFolder(const std::string& name)
{
    const std::string folder = testenv::FreshDir(name);
    octodatei::Write(folder + "/mine.OC1", octodatei::O123());
    platform::ReplaceFileAtomically(folder + "/IMPORT-ERROR-REPORT.txt", "the user's own notes");
    ::chmod((folder + "/mine.OC1").c_str(), 0600);
    ::chmod((folder + "/IMPORT-ERROR-REPORT.txt").c_str(), 0600);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

// `folder` (with or without its trailing '/') renamed away and a link to `target` in its place.
void SwapForLink(const std::string& folder, const std::string& target)
{
    const std::string name = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    fs::create_directories(name);
    fs::rename(name, name + ".away");
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
}

class LinkedFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTexts(
            {{38, "Import failed."}, {55001, "Open the report?"}, {55074, "Cannot delete the file"}});
        testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
        testenv::Dialogs().Allow(DialogRequest::Kind::Information);
        testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
        receive = testenv::FreshDir("linked-receive") + "/";
        EmpfangsVerzeichnisSetzen(receive);
        empfangstest::BackupSetzen(0, "");
        ImportFehlerAnzahl() = 0;
    }
    void TearDown() override { empfangstest::EmpfangZuruecksetzen(); }

    OctoPerimeter_klasse device;
    OctoImport_klasse import{device};
    std::string receive;
};
}  // namespace

// The program's data folder, from which the plug-ins take device files, is a link to the user's
// private folder: his device file stays where it is and no exam is made of it.
TEST_F(LinkedFolders, TheDataFolderSwappedForALinkGivesNothingUp)
{
    const std::string privat = PrivateFolder("private-data");
    const auto before = Snapshot(privat);
    const std::string backup = testenv::ShortDir("bk") + "/";
    empfangstest::BackupSetzen(1, backup);
    SwapForLink(System_klasse::WindowsDatenVerzeichnis(), privat);

    testenv::Dialogs().Answer(kDialogNo);  // do not open a report
    import.Abfragen();
    testenv::Dialogs().ClearAnswers();

    EXPECT_EQ(Snapshot(privat), before);
    EXPECT_TRUE(empfangstest::Names(receive, ".gftemp").empty());
    EXPECT_TRUE(empfangstest::Names(backup).empty());
}

// A device file that cannot be converted while LOG, or LOG/ErrorFiles, is a link to the user's
// private folder: no report is written over his file of that name, no copy lands there, and the
// device file is not given up.
TEST_F(LinkedFolders, ABadDeviceFileWritesNothingThroughALinkedLogFolder)
{
    for (const char* swapped : {"LOG", "LOG/ErrorFiles"}) {
        SCOPED_TRACE(swapped);
        const std::string privat =
            PrivateFolder(std::string("private-") + (swapped[3] ? "errorfiles" : "log"));
        const auto before = Snapshot(privat);
        const std::string log = System_klasse::ExchangeVerzeichnis() + swapped;
        SwapForLink(log, privat);
        const std::string bad(200, 'x');
        octodatei::Write(receive + "bad.OC1", octodatei::Bytes(bad.begin(), bad.end()));

        testenv::Dialogs().Answer(kDialogNo);  // do not open the report
        import.Abfragen();
        testenv::Dialogs().ClearAnswers();

        EXPECT_EQ(Snapshot(privat), before);
        EXPECT_FALSE(AnyFileHolds(privat, "xxxxxxxxxx"));
        // Put back for the next round: the link goes, the folder comes back.
        ::unlink(log.c_str());
        fs::rename(log + ".away", log);
        fs::remove_all(receive);
        fs::create_directories(receive);
    }
}

// A device file of the receive folder (the exchange folder, a work folder) swapped for a link to a
// private file of the user: its bytes are neither converted nor copied into the error files.
TEST_F(LinkedFolders, ADeviceFileSwappedForALinkIsNeitherReadNorCopied)
{
    platform::AddWorkFolder(receive);
    const std::string privat = PrivateFolder("private-device");
    const std::string bad(200, 'y');
    octodatei::Write(privat + "/secret.OC1", octodatei::Bytes(bad.begin(), bad.end()));
    ::chmod((privat + "/secret.OC1").c_str(), 0600);
    const auto before = Snapshot(privat);
    ASSERT_EQ(::symlink((privat + "/secret.OC1").c_str(), (receive + "bad.OC1").c_str()), 0);
    ASSERT_EQ(::symlink((privat + "/mine.OC1").c_str(), (receive + "good.OC1").c_str()), 0);

    testenv::Dialogs().Answer(kDialogNo);  // do not open a report
    import.Abfragen();
    testenv::Dialogs().ClearAnswers();

    EXPECT_EQ(Snapshot(privat), before);
    EXPECT_TRUE(empfangstest::Names(receive, ".gftemp").empty());
    EXPECT_FALSE(AnyFileHolds(System_klasse::ExchangeVerzeichnis(), "yyyyyyyyyy"));
}

// The clinic's own setups: the root's exchange folder, where exams arrive, moved to another disk
// and linked back by the user; the backup folder a link of the user's; both on a USB stick that
// keeps no modes, no hard links and no rename flags. An arriving exam is taken up and its backup
// copy made as in a plain folder; the exchange folder linked by another account stays refused and
// the device file waits there.
TEST_F(LinkedFolders, TheClinicsOwnLinksAndAStickReceiveAndBackUpAsAPlainFolder)
{
    struct Setup {
        const char* name;
        bool linkedExchange, linkedBackup, stick, ownLink;
    };
    const Setup setups[] = {
        {"the exchange folder moved and linked back by the user", true, false, false, true},
        {"the backup folder the user's link", false, true, false, true},
        {"both on a stick without modes, hard links or rename flags", false, false, true, true},
        {"the exchange folder and the backup the user's links, on such a stick", true, true, true, true},
        {"the exchange folder linked by another account", true, false, false, false},
    };
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    int run = 0;
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.name);
        const std::string tag = std::to_string(++run);
        platform::TakeOwnLinksAsStrangers(!s.ownLink);
        if (s.stick)
            platform::SimulateFileSystem({EPERM, EPERM, EINVAL, 0});
        const std::string work = testenv::ShortDir("w" + tag);
        const std::string moved = testenv::ShortDir("x" + tag) + "/";
        std::string in = receive;
        if (s.linkedExchange) {
            SwapForLink(exchange, moved);
            in = exchange;
            EmpfangsVerzeichnisSetzen(in);
        }
        const std::string backupTarget = testenv::ShortDir("b" + tag) + "/";
        if (s.linkedBackup)
            ASSERT_EQ(::symlink(backupTarget.c_str(), (work + "/bk").c_str()), 0);
        empfangstest::BackupSetzen(1, s.linkedBackup ? work + "/bk/" : backupTarget);

        octodatei::Write((s.linkedExchange ? moved : in) + "a.OC1", octodatei::O123());
        import.Abfragen();

        if (s.ownLink) {
            const std::vector<std::string> written = empfangstest::Names(in, ".gftemp");
            ASSERT_EQ(written.size(), 1u);
            EXPECT_TRUE(empfangstest::Names(in, ".OC1").empty());
            EXPECT_EQ(empfangstest::Names(backupTarget).size(), 1u);
            if (s.linkedExchange)
                EXPECT_EQ(empfangstest::Names(moved, ".gftemp"), written);
        } else {
            EXPECT_TRUE(empfangstest::Names(moved, ".gftemp").empty());
            EXPECT_EQ(empfangstest::Names(moved, ".OC1"), std::vector<std::string>{"a.OC1"});
            EXPECT_TRUE(empfangstest::Names(backupTarget).empty());
        }
        platform::SimulateFileSystem({});
        platform::TakeOwnLinksAsStrangers(true);
        if (s.linkedExchange) {
            ::unlink(exchange.substr(0, exchange.size() - 1).c_str());
            fs::rename(exchange.substr(0, exchange.size() - 1) + ".away",
                       exchange.substr(0, exchange.size() - 1));
        }
        EmpfangsVerzeichnisSetzen(receive);
        fs::remove_all(receive);
        fs::create_directories(receive);
    }
}

// The work names a plug-in takes device files into work under ("^<name>"), taken in advance by
// another account of the group (a link to a file of its own, one to nothing, the first free name
// after it too): each is left as it is, and every exam is received under a free name, once.
TEST_F(LinkedFolders, WorkNamesAnotherAccountTookAreLeftToIt)
{
    if (!testenv::OtherAccount::Da())
        GTEST_SKIP() << testenv::OtherAccount::kOhneRoot;
    platform::AddWorkFolder(receive);
    const std::string privat = PrivateFolder("private-worknames");
    const auto before = Snapshot(privat);
    octodatei::Write(receive + "g1.OC1", octodatei::O123());
    octodatei::Write(receive + "g2.OC1", octodatei::Per("G2"));
    octodatei::Write(receive + "g3.OC1", octodatei::O301());
    const std::map<std::string, std::string> links{{"^g1.OC1", privat + "/mine.OC1"},
                                                   {"^g2.OC1", privat + "/gone.OC1"},
                                                   {"^g3.OC1", privat + "/mine.OC1"},
                                                   {"^g3_2.OC1", privat + "/mine.OC1"}};
    for (const auto& [name, target] : links)
        ASSERT_TRUE(testenv::OtherAccount::Link(receive + name, target));
    testenv::Dialogs().ClearShown();

    import.Abfragen();
    import.Abfragen();

    EXPECT_EQ(empfangstest::Names(receive, ".gftemp").size(), 3u);
    // Of the device files only the other account's links are left.
    for (const auto& entry : fs::directory_iterator(receive)) {
        if (entry.path().extension() == ".OC1") {
            EXPECT_EQ(links.count(entry.path().filename().string()), 1u) << entry.path();
        }
    }
    for (const auto& [name, target] : links)
        EXPECT_EQ(fs::read_symlink(receive + name), target) << name;
    EXPECT_EQ(Snapshot(privat), before);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}
