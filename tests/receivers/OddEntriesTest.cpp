// What another account or a device may leave in the receive folder besides plain device files:
// a device file whose name code page 1252 cannot hold ("Łódź", Greek, an emoji, a byte that is no
// UTF-8) is received under a name the program can carry, never left there; a named pipe or a
// socket at a device file's name is refused at once, stays where it is, and the exams beside it
// and after it go in.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/WorkFolders.h"
#include "receivers/framework/ModuleState.h"
#include "receivers/framework/OctopusLink.h"
#include "receivers/octopus/OctopusImport.h"
#include "tests/receivers/OctoDeviceFiles.h"
#include "tests/receivers/ReceiverTestSupport.h"
#include "tests/support/Socket.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/MessageDialog.h"

namespace fs = std::filesystem;

namespace {

mode_t KindAt(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
}  // namespace

TEST(OddEntries, OddNamesAreReceivedAndAPipeOrASocketHoldsNothingUp)
{
    SetLanguageTexts({{38, "Import failed."}, {55001, "Open the report?"}});
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    OctoPerimeter_klasse device;
    OctoImport_klasse import{device};
    const std::string in = testenv::ShortDir("odd") + "/";
    EmpfangsVerzeichnisSetzen(in);
    // The exchange folder the program receives in, which other accounts write.
    platform::AddWorkFolder(in);
    // The device's names, as the file system holds them, each with an exam of its own.
    const char* const names[] = {
        "\xc5\x81\xc3\xb3\x64\xc5\xba.OC1",                      // Łódź
        "\xce\xa3\xcf\x80\xcf\x8d\xcf\x81\xce\xbf\xcf\x82.OC1",  // Σπύρος
        "\xf0\x9f\x98\x80.OC1",                                  // an emoji
        "a\xff.OC1",                                             // no UTF-8
        "x\xef\xbc\xbcy.OC1",                                    // a full-width backslash
        "d\\e.OC1",                                              // a backslash
        "plain.OC1",
    };
    int id = 4711;
    for (const char* name : names)
        octodatei::Write(in + name, octodatei::O123(2, std::to_string(id++)));
    ASSERT_EQ(::mkfifo((in + "pipe.OC1").c_str(), 0666), 0);
    ASSERT_TRUE(testenv::MakeSocket(in + "sock.OC1"));

    for (int poll = 0; poll < 2; ++poll)
        import.Abfragen();
    EXPECT_EQ(empfangstest::Names(in, ".gftemp").size(), 7u);
    EXPECT_TRUE(empfangstest::Names(in, ".OC1").empty());
    EXPECT_EQ(KindAt(in + "pipe.OC1"), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(KindAt(in + "sock.OC1"), static_cast<mode_t>(S_IFSOCK));
    for (const std::string& entry : empfangstest::Files(in)) {
        std::string asProgram;
        EXPECT_TRUE(platform::PathFromFileSystem(entry, asProgram)) << entry;
        EXPECT_NE(entry[0], '^') << entry;
    }
    // No name keeps a backslash, which the program would take for a folder of its own.
    for (const auto& entry : fs::recursive_directory_iterator(in))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();

    // The pipe and the socket still there, a later exam goes in at the next poll.
    octodatei::Write(in + "later.OC1", octodatei::O123(2, "4799"));
    import.Abfragen();
    EXPECT_EQ(empfangstest::Names(in, ".gftemp").size(), 8u);
    EXPECT_TRUE(empfangstest::Names(in, ".OC1").empty());
    empfangstest::EmpfangZuruecksetzen();
}

// A device file larger than a file of its kind can be (a valid record stretched by truncate, as
// another account may leave it: sparse, it costs no disk) is refused before it is read: it leaves
// the receive folder for "ErrorFiles" (moved, or where that lies on another file system its
// beginning kept), is told once by name, has no backup copy, and the exams beside it go in. A
// file of just the bound is still a device file.
namespace {
struct GrossRow {
    const char* name;
    off_t groesse;
    bool andereDisk;  // the receive folder on another file system than the log folder
    bool abgelehnt;
};

void PrintTo(const GrossRow& row, std::ostream* out)
{
    *out << row.name;
}

constexpr off_t kOc1Grenze = 1024 * 1024;

const GrossRow kGrossRows[] = {
    {"JustTheBound", kOc1Grenze, false, false},
    {"OneByteOver", kOc1Grenze + 1, false, true},
    {"TwoGiBSparse", off_t{2} << 30, false, true},
    {"TwoGiBSparseOnAnotherDisk", off_t{2} << 30, true, true},
};

class TooLarge : public ::testing::TestWithParam<GrossRow> {};
}  // namespace

TEST_P(TooLarge, IsRefusedUnreadWithoutACopyAndTheOthersGoIn)
{
    const GrossRow& row = GetParam();
    SetLanguageTexts({{38, "Import failed."},
                      {55001, "Open the report?"},
                      {55479, "The file %1 is larger than a .%2 file can be."},
                      {55481, "Its first %1 KiB were kept in %2."}});
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::Information);
    std::string in = testenv::ShortDir("big") + "/";
    std::string shm;
    if (row.andereDisk) {
        char vorlage[] = "/dev/shm/velmorin-big-XXXXXX";
        if (!::mkdtemp(vorlage))
            GTEST_SKIP() << "no folder on /dev/shm";
        shm = vorlage;
        in = shm + "/";
    }
    const std::string backup = testenv::ShortDir("bigbak") + "/";
    empfangstest::BackupSetzen(1, backup);
    EmpfangsVerzeichnisSetzen(in);
    platform::AddWorkFolder(in);
    const std::string log = System_klasse::LogVerzeichnis();
    empfangstest::ImportSpurenLoeschen(log, {"OC1"});
    OctoPerimeter_klasse device;
    OctoImport_klasse import{device};

    octodatei::Write(in + "big.OC1", octodatei::O123(2, "4700"));
    ASSERT_EQ(::truncate((in + "big.OC1").c_str(), row.groesse), 0);
    struct stat vorher {};
    ASSERT_EQ(::stat((in + "big.OC1").c_str(), &vorher), 0);
    octodatei::Write(in + "a.OC1", octodatei::O123(2, "4701"));
    octodatei::Write(in + "b.OC1", octodatei::O123(2, "4702"));

    for (int poll = 0; poll < 2; ++poll)
        import.Abfragen();
    const std::vector<std::string> warnungen = empfangstest::Warnings();
    const int genannt =
        static_cast<int>(std::count_if(warnungen.begin(), warnungen.end(), [](const std::string& w) {
            return w.find("big.OC1") != std::string::npos && w.find("larger") != std::string::npos;
        }));
    EXPECT_TRUE(empfangstest::Names(in, ".OC1").empty()) << ::testing::PrintToString(empfangstest::Files(in));
    if (!row.abgelehnt) {
        EXPECT_EQ(empfangstest::Names(in, ".gftemp").size(), 3u);
        EXPECT_EQ(genannt, 0);
    } else {
        // The two beside it went in, it did not; told once, by name, over two polls.
        EXPECT_EQ(empfangstest::Names(in, ".gftemp").size(), 2u);
        EXPECT_EQ(genannt, 1) << ::testing::PrintToString(warnungen);
        const std::string abgelegt = log + "ErrorFiles/TOOLARGE_big.OC1xx";
        struct stat nachher {};
        ASSERT_EQ(::stat(abgelegt.c_str(), &nachher), 0)
            << ::testing::PrintToString(empfangstest::Files(log + "ErrorFiles"));
        if (row.andereDisk)
            EXPECT_EQ(nachher.st_size, 64 * 1024);
        else
            EXPECT_TRUE(nachher.st_ino == vorher.st_ino && nachher.st_size == row.groesse);
    }
    // No copy of it anywhere: the backup holds the other exams' device files only.
    for (const std::string& kopie : empfangstest::Files(backup))
        EXPECT_LE(fs::file_size(backup + kopie), static_cast<std::uintmax_t>(kOc1Grenze)) << kopie;
    EXPECT_EQ(empfangstest::Files(backup).size(), row.abgelehnt ? 2u : 3u);
    EXPECT_LE(fs::file_size(log + "LastRawdata.OC1.bak"), static_cast<std::uintmax_t>(kOc1Grenze));
    empfangstest::EmpfangZuruecksetzen();
    if (!shm.empty())
        fs::remove_all(shm);
}

INSTANTIATE_TEST_SUITE_P(OddEntries, TooLarge, ::testing::ValuesIn(kGrossRows),
                         [](const ::testing::TestParamInfo<GrossRow>& info) {
                             return std::string(info.param.name);
                         });
