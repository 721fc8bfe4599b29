// The clinic's folders on its network share: a Samba server of the row's own on the loopback
// (tests/clinic/SambaShare.h), the share mounted through smbnetfs or through rclone mount with
// its write cache, and the exchange, data or backup folder on it. Such a share refuses renames
// of open files, exchanging renames and hard links (smbnetfs), or gives a file a new inode number
// when it is renamed (rclone); it goes away and comes back. Each row is checked as every row of
// the clinic suite is: every exam once in the database and in the backup, without a restart and
// after one, nothing left behind in any folder (no write test's file either), the trouble told
// while it lasts, no modal window waiting. A row that cannot have its share here (no root, no
// /dev/fuse, a program missing) says why and is skipped.
//
// A trouble lasts nine seconds, three minutes of the programs' sped-up clock.
#include <gtest/gtest.h>

#include "core/Options.h"
#include "tests/clinic/ClinicHarness.h"

namespace {

using namespace clinic;

constexpr unsigned kDataAndBackup = kDataFolder | kBackupFolder;

const Row kShareRows[] = {
    {"ExchangeAndBackupOnSmbnetfs", "", 2, 0, Client::Smbnetfs, kExchangeFolder | kBackupFolder},
    {"ExchangeAndBackupOnRclone", "", 2, 0, Client::Rclone, kExchangeFolder | kBackupFolder},
    {"ExchangeAndBackupOnSmbnetfsAwayForMinutes", "", 9, kTold | kShareAway, Client::Smbnetfs,
     kExchangeFolder | kBackupFolder},
    {"ExchangeAndBackupOnRcloneAwayForMinutes", "", 9, kTold | kShareAway, Client::Rclone,
     kExchangeFolder | kBackupFolder},
    {"ExchangeAndBackupOnSmbnetfsClientEnds", "", 9, kTold | kClientEnds, Client::Smbnetfs,
     kExchangeFolder | kBackupFolder},
    {"ExchangeOnSmbnetfsAwayWhileTheAgentReceives", "", 9, kTold | kShareAway | kAgentFirst, Client::Smbnetfs,
     kExchangeFolder},
    {"ExchangeAndBackupOnSmbnetfsAwayOverARestart", "", 9, kTold | kShareAway | kRestart, Client::Smbnetfs,
     kExchangeFolder | kBackupFolder},
    {"ExchangeAndBackupOnRcloneAwayOverARestart", "", 9, kTold | kShareAway | kRestart, Client::Rclone,
     kExchangeFolder | kBackupFolder},
    {"DataAndBackupOnSmbnetfs", "", 2, 0, Client::Smbnetfs, kDataAndBackup},
    {"DataAndBackupOnRclone", "", 2, 0, Client::Rclone, kDataAndBackup},
    {"DataAndBackupOnSmbnetfsAwayForMinutes", "", 9, kTold | kShareAway, Client::Smbnetfs, kDataAndBackup},
    {"DataAndBackupOnRcloneAwayForMinutes", "", 9, kTold | kShareAway, Client::Rclone, kDataAndBackup},
    {"DataAndBackupOnSmbnetfsAwayOverARestart", "", 9, kTold | kShareAway | kRestart, Client::Smbnetfs,
     kDataAndBackup},
    {"DataAndBackupOnRcloneAwayOverARestart", "", 9, kTold | kShareAway | kRestart, Client::Rclone,
     kDataAndBackup},
    {"DataAndBackupOnSmbnetfsClientEnds", "", 9, kTold | kClientEnds, Client::Smbnetfs, kDataAndBackup},
    {"DataAndBackupOnRcloneClientEnds", "", 9, kTold | kClientEnds, Client::Rclone, kDataAndBackup},
    // Unmounted lazily, the old client serving the open files on while exams arrive, mounted again
    // with the same cache folder, then the old client ends: each exam once, nothing filed through
    // the old mount counted, the directory never taken for damaged.
    {"DataAndBackupOnRcloneAwayLazily", "", 9, kTold | kShareAwayLazily, Client::Rclone, kDataAndBackup},
};

// The server stops for twenty seconds (minutes of the programs' clock): the window answers within
// a second throughout, tells the folder that does not answer, and files every exam once after.
const Row kHangingShareRows[] = {
    {"DataOnSmbnetfsServerHangs", "", 20, kTold | kShareHangs, Client::Smbnetfs, kDataFolder},
    {"ExchangeOnSmbnetfsServerHangs", "", 20, kTold | kShareHangs, Client::Smbnetfs, kExchangeFolder},
};

class ShareRow : public ClinicFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(ShareRow, EveryExamOnceAfterTheTrouble)
{
    RunRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shares, ShareRow, ::testing::ValuesIn(kShareRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(SharesThatHang, ShareRow, ::testing::ValuesIn(kHangingShareRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

// The exchange folder of the options on rclone's mount in its default mode, which makes a file but
// reads nothing through it and opens none for reading and writing: the main program tells it in one
// notice (the text, with what that file system refuses and where the README tells what a mount
// must offer, is the write test's: tests/platform/FileSystemTest.cpp), takes nothing up there half
// (no exam file set aside, no device file in work) and leaves no write test's file there.
class RcloneWithoutCache : public ClinicFixture {};

TEST_F(RcloneWithoutCache, TheExchangeFolderThereIsToldOnceAndNothingIsLeftHalfDone)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    static const Row kRow = {"RcloneWithoutCache", "", 0, 0, Client::RcloneWithoutCache, kExchangeFolder};
    Clinic clinic(kRow);
    if (!clinic.shareUnavailable.empty())
        GTEST_SKIP() << "no Samba share through rclone: " << clinic.shareUnavailable;
    ASSERT_TRUE(clinic.share && clinic.share->Ok()) << (clinic.share ? clinic.share->problem : "");
    ASSERT_TRUE(clinic.made);
    const std::string exchange = clinic.Within([] {
        Optionen_klasse options;
        options.Einlesen();
        return std::string(options.Daten.SpecialFolder());
    });
    clinic.StartMain();
    std::ofstream(exchange + "exam.part", std::ios::binary) << kKinds[1].file(0);
    fs::rename(exchange + "exam.part", exchange + "exam.pdi");
    EXPECT_TRUE(QTest::qWaitFor([&] { return clinic.Told(); }, 40000)) << "not told";
    Watch(clinic, 8000);
    const std::string screen = clinic.Screen();
    std::size_t notices = 0;
    for (std::size_t at = screen.find("MessageDialogWindow"); at != std::string::npos;
         at = screen.find("MessageDialogWindow", at + 1))
        ++notices;
    EXPECT_EQ(notices, 1u) << screen;
    ASSERT_TRUE(clinic.StopMain()) << "the main program did not end within ten seconds";
    std::vector<std::string> there;
    for (const auto& entry : fs::directory_iterator(exchange))
        there.push_back(entry.path().filename().string());
    EXPECT_EQ(there, std::vector<std::string>{"exam.pdi"}) << Joined(there);
}

}  // namespace
