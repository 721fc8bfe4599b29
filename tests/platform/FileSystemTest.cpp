#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FileVersion.h"
#include "platform/Root.h"
#include "platform/SystemLanguage.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
void Touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path, std::ios::binary) << content;
}
}  // namespace

TEST(FileSystem, WildcardsMatchLikeTheWindowsSearch)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.PDF", "report.pdf", true},
        {"*.PDF", "report.pdfx", false},
        {"*.PDF", "pdf", false},
        {"PORT?ERR.log", "PORT1ERR.LOG", true},
        {"PORT?ERR.log", "PORTERR.log", false},
        {"ERROR*.*_", "ERROR_2026.pdi_", true},
        {"ERROR*.*_", "ERROR_2026.pdi", false},
        {"NONAME*.PHD", "noname12.phd", true},
        {"Torvale.*", "Torvale", true},
        {"a*c", "abxd", false},
        {"Velmorin-Setup-*.exe", "Velmorin-Setup-3.7.0.1.exe", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(FileSystem, FindEntriesIsOrderedAndIgnoresLetterCase)
{
    const std::string dir = testenv::FreshDir("find-entries") + "/";
    Touch(dir + "y.pdi");
    Touch(dir + "X.PDI");
    Touch(dir + "Z.Pdi");
    fs::create_directory(dir + "A.pdi");
    Touch(dir + "other.txt");

    const auto all = platform::FindEntries(dir, "*.pdi");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "A.pdi");
    EXPECT_TRUE(all[0].isFolder);
    EXPECT_EQ(all[1].name, "X.PDI");
    EXPECT_EQ(all[2].name, "y.pdi");
    EXPECT_EQ(all[3].name, "Z.Pdi");
    EXPECT_FALSE(all[3].isFolder);

    // A named file: exactly that name first, else the one of any letter case.
    const auto named = platform::FindEntries(dir, "x.pdi");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].name, "X.PDI");
    Touch(dir + "x.pdi");
    EXPECT_EQ(platform::FindEntries(dir, "x.pdi").front().name, "x.pdi");

    EXPECT_TRUE(platform::FindEntries(dir, "*.none").empty());
    EXPECT_TRUE(platform::FindEntries(dir + "missing/", "*.*").empty());
}

TEST(FileSystem, ReadOnlyFilesAndFoldersAreNotDeleted)
{
    const std::string dir = testenv::FreshDir("remove") + "/";
    const std::string file = dir + "protected.dat";
    Touch(file);
    EXPECT_EQ(platform::ReadOnlyState(file), 0);
    ASSERT_TRUE(platform::SetReadOnly(file));
    EXPECT_EQ(platform::ReadOnlyState(file), 1);

    int error = 0;
    EXPECT_FALSE(platform::RemoveFile(file, error));
    EXPECT_EQ(error, EACCES);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(platform::RemoveFile(dir, error));
    EXPECT_EQ(error, EISDIR);

    ASSERT_TRUE(platform::SetWritable(file));
    EXPECT_TRUE(platform::RemoveFile(file, error));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(platform::RemoveFile(file, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(platform::ReadOnlyState(file), -1);
}

TEST(FileSystem, FoldersAndTheWriteTest)
{
    const std::string dir = testenv::FreshDir("folders") + "/";
    EXPECT_FALSE(platform::CreateFolder(dir + "a/b"));  // one level only
    EXPECT_TRUE(platform::CreateFolder(dir + "a"));
    EXPECT_FALSE(platform::CreateFolder(dir + "a"));  // exists already
    EXPECT_TRUE(platform::CreateFolders(dir + "x/y/z/"));

    EXPECT_TRUE(platform::CanCreateFileIn(dir + "a"));
    EXPECT_TRUE(fs::is_empty(dir + "a"));
    EXPECT_FALSE(platform::CanCreateFileIn(dir + "missing"));
    EXPECT_FALSE(fs::exists(dir + "missing"));
}

// The write test leaves nothing behind: a removal a share refuses for a moment (a close that still
// travels) is tried again at once, one refused for longer goes at the next test of the folder.
TEST(FileSystem, TheWriteTestLeavesNothingBehind)
{
    const std::string dir = testenv::FreshDir("write-test");
    const std::string at = fs::canonical(dir).string();
    for (const char* rules : {"remove EBUSY count=2 ", "remove EIO count=6 "}) {
        SCOPED_TRACE(rules);
        ASSERT_TRUE(platform::SetFileFaults(rules + at));
        EXPECT_TRUE(platform::CanCreateFileIn(dir));
        platform::ClearFileFaults();
        if (!fs::is_empty(dir))
            EXPECT_TRUE(platform::CanCreateFileIn(dir));
        EXPECT_TRUE(fs::is_empty(dir));
    }

    // What an earlier run left goes at the first test of the folder: not a test file that may be
    // another program's right now, nor a file with content. A folder is looked at once in ten
    // seconds, so a repeated run takes a folder not looked at yet.
    static int run = 0;
    const std::string old = testenv::FreshDir("write-test-old" + std::to_string(++run)) + "/";
    for (const char* name : {"TestTestTest-aaaaaa.dat", "TestTestTest-bbbbbb.dat", "TestTestTest-cccccc.dat"})
        std::ofstream(old + name) << (name[13] == 'c' ? "data" : "");
    for (const char* name : {"TestTestTest-aaaaaa.dat", "TestTestTest-cccccc.dat"})
        fs::last_write_time(old + name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_TRUE(platform::CanCreateFileIn(old));
    EXPECT_FALSE(fs::exists(old + "TestTestTest-aaaaaa.dat"));
    EXPECT_TRUE(fs::exists(old + "TestTestTest-bbbbbb.dat"));
    EXPECT_TRUE(fs::exists(old + "TestTestTest-cccccc.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(old), fs::directory_iterator()), 2);
}

// A folder whose file system makes a file but opens none that stands for reading and writing
// (rclone's mount in its default mode) is no folder the program can keep its files in: the write
// test says so, with a plain text of what the file system refuses, and leaves no test file. Once
// the file system takes it again, the text is gone.
TEST(FileSystem, TheWriteTestTellsAFileSystemThatOpensNothingForReadingAndWriting)
{
    const std::string dir = testenv::FreshDir("write-rclone");
    struct Restore {
        ~Restore() { platform::SimulateFileSystem({}); }
    } restore;
    platform::FileSystemProfile rclone;
    rclone.readWriteOpens = EPERM;
    platform::SimulateFileSystem(rclone);
    for (int test = 0; test < 3; ++test) {
        errno = 0;
        EXPECT_FALSE(platform::CanCreateFileIn(dir));
        EXPECT_EQ(errno, EPERM);
    }
    const std::string told = platform::FileSystemRefusal(dir);
    EXPECT_NE(told.find("reading and writing at once"), std::string::npos) << told;
    EXPECT_NE(told.find("--vfs-cache-mode writes"), std::string::npos) << told;
    EXPECT_NE(told.find("README"), std::string::npos) << told;
    EXPECT_TRUE(fs::is_empty(dir));

    platform::SimulateFileSystem({});
    EXPECT_TRUE(platform::CanCreateFileIn(dir));
    EXPECT_EQ(platform::FileSystemRefusal(dir), "");
    EXPECT_TRUE(fs::is_empty(dir));
}

// A scratch folder outside every work folder: the user's alone, and its removal takes the links
// in it away without going where they lead.
TEST(FileSystem, AScratchFolderIsTheUsersAloneAndGoesWithoutFollowingItsLinks)
{
    const std::string privat = testenv::FreshDir("scratch-private");
    Touch(privat + "/keep.txt", "kept");

    const std::string scratch = platform::CreatePrivateScratchFolder();
    ASSERT_FALSE(scratch.empty());
    const std::string other = platform::CreatePrivateScratchFolder();
    EXPECT_NE(scratch, other);
    EXPECT_TRUE(platform::RemoveFolderTree(other));
    struct stat info {};
    ASSERT_EQ(::lstat(scratch.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // Known as this process's own only as made: not one removed, not another folder, not one
    // another account may enter.
    EXPECT_TRUE(platform::IsOwnScratchFolder(scratch));
    EXPECT_FALSE(platform::IsOwnScratchFolder(other));
    EXPECT_FALSE(platform::IsOwnScratchFolder(privat));
    ASSERT_EQ(::chmod(scratch.c_str(), 0750), 0);
    EXPECT_FALSE(platform::IsOwnScratchFolder(scratch));
    ASSERT_EQ(::chmod(scratch.c_str(), 0700), 0);

    ASSERT_TRUE(platform::CreateFolders(scratch + "/sub/deeper"));
    Touch(scratch + "/sub/deeper/clinic.phd");
    Touch(scratch + "/top.dat");
    fs::create_directory_symlink(privat, scratch + "/sub/to-folder");
    fs::create_symlink(privat + "/keep.txt", scratch + "/to-file");
    fs::create_symlink(scratch + "/nowhere", scratch + "/dangling");

    // A link that leads nowhere is still an entry under its name.
    EXPECT_TRUE(platform::EntryExists(scratch + "/dangling"));
    EXPECT_FALSE(platform::Exists(scratch + "/dangling"));
    EXPECT_TRUE(platform::EntryExists(scratch + "/to-file"));
    EXPECT_FALSE(platform::EntryExists(scratch + "/nowhere"));
    EXPECT_TRUE(platform::MayRead(scratch + "/to-file"));
    EXPECT_FALSE(platform::MayRead(scratch + "/dangling"));

    EXPECT_TRUE(platform::RemoveFolderTree(scratch + "/"));
    EXPECT_FALSE(platform::EntryExists(scratch));
    EXPECT_FALSE(platform::IsOwnScratchFolder(scratch));
    EXPECT_TRUE(platform::RemoveFolderTree(scratch));  // nothing there: nothing left
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(privat)));
    std::ifstream kept(privat + "/keep.txt");
    std::string bytes;
    std::getline(kept, bytes);
    EXPECT_EQ(bytes, "kept");

    // A link given as the tree itself is taken away as the link.
    const std::string link = testenv::FreshDir("scratch-link") + "/tree";
    fs::create_directory_symlink(privat, link);
    EXPECT_TRUE(platform::RemoveFolderTree(link));
    EXPECT_FALSE(platform::EntryExists(link));
    EXPECT_TRUE(fs::exists(privat + "/keep.txt"));
}

TEST(FileSystem, LoadedModules)
{
    EXPECT_EQ(platform::LoadedModulePath("ODOS.DLL"), "");
    const std::string program = platform::ProgramPath();
    const std::string name = program.substr(program.rfind('/') + 1);
    EXPECT_EQ(platform::LoadedModulePath(name), program);
}

TEST(SystemLanguage, LocaleNamesGiveWindowsIdentifiers)
{
    struct Case {
        const char* locale;
        int id;
    } cases[] = {
        {"de_DE.UTF-8", 1031}, {"de", 1031},    {"de_CH.UTF-8", 2055}, {"de_AT.UTF-8@euro", 3079},
        {"en_US.UTF-8", 1033}, {"en_GB", 2057}, {"fr_FR", 1036},       {"C", 1033},
        {"POSIX", 1033},       {"xx_YY", 1033},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::LanguageIdOfLocale(c.locale), c.id) << c.locale;
}

TEST(FileVersion, OwnBinaryCarriesItsVersion)
{
    const std::string own = platform::OwnFileVersion();
    ASSERT_FALSE(own.empty());
    std::string read;
    ASSERT_TRUE(platform::ReadFileVersion(platform::ProgramPath(), read));
    EXPECT_EQ(read, own);
}

TEST(FileVersion, MarkIsFoundAnywhereAndOnlyWhole)
{
    const std::string dir = testenv::FreshDir("versions") + "/";
    const std::string mark = std::string("\x7FVLM-FILE") + "VERSION:";

    // Across the boundary of the reader's 1 MiB blocks.
    std::string big((1 << 20) - 10, 'a');
    big += mark + "4, 9, 2, 0\x7F" + "tail";
    Touch(dir + "big.bin", big);
    std::string version;
    EXPECT_TRUE(platform::ReadFileVersion(dir + "big.bin", version));
    EXPECT_EQ(version, "4, 9, 2, 0");

    Touch(dir + "open.bin", mark + "1.2.3");  // no closing mark
    EXPECT_FALSE(platform::ReadFileVersion(dir + "open.bin", version));
    EXPECT_EQ(version, "");
    Touch(dir + "empty.bin", mark + "\x7F" + mark + "5.6\x7F");  // an empty mark is passed over
    EXPECT_TRUE(platform::ReadFileVersion(dir + "empty.bin", version));
    EXPECT_EQ(version, "5.6");
    EXPECT_FALSE(platform::ReadFileVersion(dir + "missing.bin", version));
}
