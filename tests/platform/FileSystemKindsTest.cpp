// The program's folders on a file system that keeps no modes, no hard links or no rename flags (a
// FAT or exFAT USB stick, an NTFS disk, a FUSE or network mount), and on a kernel or sandbox that
// refuses openat2: files are replaced, copied as backups and moved to free names as on a plain
// folder, a name that is taken is never replaced, and that the folder keeps no modes is told once.
// The same rows run on a real FUSE FAT mount where the machine has one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileClaim.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemKinds.h"
#include "platform/FixedNameFile.h"
#include "platform/FreeName.h"
#include "platform/WorkFolders.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> g_told;
void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_told.push_back(text.toStdString());
}

int ToldNoModes(const std::string& folder)
{
    int n = 0;
    for (const std::string& line : g_told)
        n += line.find("keeps no permissions") != std::string::npos && line.find(folder) != std::string::npos;
    return n;
}

std::string Read(const std::string& path)
{
    std::string bytes;
    return platform::ReadWholeFile(path, bytes) ? bytes : std::string("(none)");
}

// Replaces, copies as a backup does, moves to free names and renames only onto free names in the
// work folder `w`; the lines told are collected meanwhile.
void Exercise(const std::string& w, bool modesKept)
{
    g_told.clear();
    const QtMessageHandler before = qInstallMessageHandler(Collect);
    platform::AddWorkFolder(w);
    ASSERT_TRUE(platform::CreateFolders(w + "/Backup"));
    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/Torvale.opt", "first"));
    EXPECT_TRUE(platform::ReplaceFileAtomically(w + "/Torvale.opt", "second"));
    EXPECT_EQ(Read(w + "/Torvale.opt"), "second");

    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/exam.OC1", "exam"));
    EXPECT_TRUE(platform::CopyAsNewFile(w + "/exam.OC1", w + "/Backup/exam.OC1", S_IRUSR | S_IWUSR));
    EXPECT_EQ(Read(w + "/Backup/exam.OC1"), "exam");
    {
        platform::FileClaim claim;
        const std::string temp = platform::CreateTempFileBeside(w + "/Backup/exam.OC1", claim);
        ASSERT_FALSE(temp.empty());
        EXPECT_TRUE(platform::CopyFileInto(w + "/Torvale.opt", claim.Descriptor()));
        EXPECT_TRUE(platform::RenameIntoPlace(claim.Descriptor(), temp, w + "/Backup/exam.OC1"));
        EXPECT_EQ(Read(w + "/Backup/exam.OC1"), "second");
    }

    // A taken name is never replaced: the move takes the next free one.
    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/a.gfactiv", "arriving"));
    std::string given;
    EXPECT_TRUE(platform::MoveToFreeName(w + "/a.gfactiv", w + "/exam.OC1", given));
    EXPECT_EQ(given, w + "/exam_2.OC1");
    EXPECT_EQ(Read(w + "/exam.OC1"), "exam");
    EXPECT_EQ(Read(w + "/exam_2.OC1"), "arriving");
    EXPECT_FALSE(platform::EntryExists(w + "/a.gfactiv"));
    EXPECT_FALSE(platform::RenameIfFree(w + "/exam_2.OC1", w + "/exam.OC1"));
    EXPECT_EQ(Read(w + "/exam.OC1"), "exam");
    EXPECT_EQ(Read(w + "/exam_2.OC1"), "arriving");
    EXPECT_TRUE(platform::RenameIfFree(w + "/exam_2.OC1", w + "/done.OC1"));
    EXPECT_EQ(Read(w + "/done.OC1"), "arriving");
    EXPECT_FALSE(platform::EntryExists(w + "/exam_2.OC1"));

    qInstallMessageHandler(before);
    // Told once for each folder whose permission rule cannot hold, however many files it had.
    EXPECT_EQ(ToldNoModes(w + "/Backup"), modesKept ? 0 : 1);
}

struct Profile {
    const char* name;
    platform::FileSystemProfile answers;
};
}  // namespace

TEST(FileSystemKinds, FilesAreWrittenCopiedAndMovedOnAFileSystemThatKeepsLess)
{
    const std::vector<Profile> profiles = {
        {"kernel FAT or exFAT", {EPERM, EPERM, EINVAL, 0}},
        {"FUSE FAT", {ENOSYS, ENOSYS, EINVAL, 0}},
        {"FUSE without modes, with links", {EOPNOTSUPP, 0, EINVAL, 0}},
        {"rename flags only missing", {0, 0, EINVAL, 0}},
        {"openat2 refused by a sandbox", {0, 0, 0, EPERM}},
        {"openat2 answering EACCES", {0, 0, 0, EACCES}},
        {"openat2 answering EAGAIN", {0, 0, 0, EAGAIN}},
        {"openat2 answering EOPNOTSUPP", {0, 0, 0, EOPNOTSUPP}},
    };
    int run = 0;
    for (const Profile& profile : profiles) {
        SCOPED_TRACE(profile.name);
        platform::SimulateFileSystem(profile.answers);
        Exercise(testenv::FreshDir("stick-" + std::to_string(++run)), profile.answers.modes == 0);
        platform::ForgetWorkFolders();
        platform::ForgetFoldersWithoutModes();
    }
    platform::SimulateFileSystem({});
}

TEST(FileSystemKinds, FilesAreWrittenCopiedAndMovedOnARealFuseFatMount)
{
    if (::geteuid() != 0 ||
        std::system("command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null") != 0 ||
        !fs::exists("/dev/fuse")) {
        std::cout << "[  SKIPPED ] no FUSE FAT here (needs root, /dev/fuse, fusefat and mkfs.vfat)\n";
        return;
    }
    const std::string base = testenv::FreshDir("fat");
    const std::string image = base + "/stick.img";
    const std::string mount = base + "/stick";
    fs::create_directory(mount);
    if (std::system(("mkfs.vfat -C " + image + " 4096 >/dev/null 2>&1").c_str()) != 0 ||
        std::system(("fusefat -o rw+ " + image + " " + mount + " >/dev/null 2>&1").c_str()) != 0) {
        std::cout << "[  SKIPPED ] the FUSE FAT mount could not be made here\n";
        return;
    }
    Exercise(mount, false);
    platform::ForgetWorkFolders();
    std::system(("fusermount -u " + mount + " 2>/dev/null || umount " + mount).c_str());
}

// On a file system with hard links but no rename flags (NFS) a move is a link and the removal of
// the old name: when that removal fails, the file stands at its one old name and the move failed,
// so whoever moves it (an import into the database) files it once, when it is moved again.
TEST(FileSystemKinds, AMoveThroughALinkWhoseOldNameStaysIsTakenBack)
{
    platform::SimulateFileSystem({0, 0, EINVAL, 0});
    const std::string w = testenv::FreshDir("nfs");
    platform::AddWorkFolder(w);
    for (const char* fault : {"EIO", "EACCES"}) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/a.gftemp", "exam"));
        ASSERT_TRUE(platform::SetFileFaults(std::string("remove ") + fault + " count=1 " + w + "/a.gftemp"));
        EXPECT_FALSE(platform::RenameIfFree(w + "/a.gftemp", w + "/exam.OC1"));
        EXPECT_EQ(Read(w + "/a.gftemp"), "exam");
        EXPECT_FALSE(platform::EntryExists(w + "/exam.OC1"));
        EXPECT_TRUE(platform::RenameIfFree(w + "/a.gftemp", w + "/exam.OC1"));
        EXPECT_FALSE(platform::EntryExists(w + "/a.gftemp"));
        EXPECT_EQ(Read(w + "/exam.OC1"), "exam");
        int error = 0;
        ASSERT_TRUE(platform::RemoveFile(w + "/exam.OC1", error));
    }
    platform::ClearFileFaults();
    platform::ForgetWorkFolders();
    platform::SimulateFileSystem({});
}
