// The program's folders on a file system that keeps no modes, no hard links or no rename flags (a
// FAT or exFAT USB stick, an NTFS disk, a FUSE or network mount), and on a kernel or sandbox that
// refuses openat2: files are replaced, copied as backups and moved to free names as on a plain
// folder, a name that is taken is never replaced, and that the folder keeps no modes is told once.
// The same rows run on a real FUSE FAT mount where the machine has one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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
        {"SMB share through smbnetfs", {0, EPERM, EINVAL, 0, EBUSY}},
        {"SMB share through rclone", {0, EIO, EINVAL, 0, 0}},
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

// On a share without exchanging renames, without hard links and without renames of a file the
// process holds open (smbnetfs, where a rename over a file with the file renamed held open removes
// the file at the name and then fails), a replacement leaves the old file or the new one under the
// name, never neither: the one written held open by the writer itself goes in place all the same,
// and its descriptor is on it afterwards; one held open by somebody else, or a target held open,
// leaves the old file. No kept copy of the old file stays.
TEST(FileSystemKinds, AReplacementOnAShareRefusingRenamesOfOpenFilesKeepsTheOldFileOrPutsTheNew)
{
    const struct {
        const char* name;
        bool targetHeld;
        bool writtenHeldElsewhere;
    } cases[] = {
        {"only the writer holds the file written", false, false},
        {"the target held open", true, false},
        {"the file written held open by another", false, true},
    };
    platform::SimulateFileSystem({0, EPERM, EINVAL, 0, EBUSY});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = testenv::FreshDir("smb-replace");
        const std::string target = folder + "/clinic.phd";
        platform::AddWorkFolder(folder);
        ASSERT_TRUE(platform::ReplaceFileAtomically(target, "old directory"));
        const int held = c.targetHeld ? ::open(target.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        platform::FileClaim claim;
        const std::string temp = platform::CreateTempFileBeside(target, claim);
        ASSERT_FALSE(temp.empty());
        ASSERT_EQ(::pwrite(claim.Descriptor(), "new directory", 13, 0), 13);
        const int other = c.writtenHeldElsewhere ? ::open(temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        const bool placed = platform::RenameIntoPlace(claim.Descriptor(), temp, target);
        const bool expected = !c.targetHeld && !c.writtenHeldElsewhere;
        EXPECT_EQ(placed, expected);
        EXPECT_EQ(Read(target), expected ? "new directory" : "old directory");
        if (placed) {
            // The writer's descriptor is on the file in place: what it writes lands there.
            ASSERT_EQ(::pwrite(claim.Descriptor(), "N", 1, 0), 1);
            EXPECT_EQ(Read(target), "New directory");
        }
        EXPECT_FALSE(platform::EntryExists(platform::KeptFileName(target)));
        for (const int fd : {held, other})
            if (fd >= 0)
                ::close(fd);
        claim.Release();
        if (!placed)
            platform::RemoveTempFile(temp);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"clinic.phd"});
        platform::ForgetWorkFolders();
    }
    platform::SimulateFileSystem({});
}

// A replacement stopped between setting the old file aside and putting the new one in place
// (the program ended) leaves the old file kept: it goes back under its name, never over a file
// that stands there.
TEST(FileSystemKinds, AnOldFileKeptByAStoppedReplacementGoesBackOnlyWhereNothingStands)
{
    const std::string folder = testenv::FreshDir("kept");
    const std::string target = folder + "/clinic.phf";
    ASSERT_TRUE(platform::ReplaceFileAtomically(platform::KeptFileName(target), "exams"));
    EXPECT_TRUE(platform::PutBackKeptFile(target));
    EXPECT_EQ(Read(target), "exams");
    EXPECT_FALSE(platform::EntryExists(platform::KeptFileName(target)));

    ASSERT_TRUE(platform::ReplaceFileAtomically(platform::KeptFileName(target), "older exams"));
    EXPECT_FALSE(platform::PutBackKeptFile(target));
    EXPECT_EQ(Read(target), "exams");
}

// A share that refuses to rename or remove a file the program holds open (smbnetfs): a file written
// and claimed gets its free name with its descriptor set aside for the move, which then stands for
// it again, claimed; a claim's rename and removal go through as well, and the claim follows the
// rename. Nothing the program holds open is renamed or removed behind the profile's back.
TEST(FileSystemKinds, AFileHeldOpenIsMovedAndRemovedWhereTheShareRefusesIt)
{
    const std::string w = testenv::FreshDir("smb");
    platform::AddWorkFolder(w);
    platform::SimulateFileSystem({0, EPERM, EINVAL, 0, EBUSY});
    {
        platform::FileClaim written;
        const std::string temp = platform::CreateTempFileBeside(w + "/exam.gftemp", written);
        ASSERT_FALSE(temp.empty());
        ASSERT_TRUE(platform::WriteAllTo(written.Descriptor(), "exam"));
        std::string given;
        ASSERT_TRUE(platform::MoveWrittenToFreeName(written.Descriptor(), temp, w + "/exam.gftemp", given));
        EXPECT_EQ(given, w + "/exam.gftemp");
        EXPECT_TRUE(written.StandsFor(given));
        EXPECT_EQ(platform::FileClaimed(given), 1);

        EXPECT_FALSE(platform::RenameIfFree(given, w + "/^exam.gftemp"));  // held open: refused
        EXPECT_TRUE(written.Change(given, [&](std::string& after) {
            after = w + "/^exam.gftemp";
            return platform::RenameIfFree(given, after);
        }));
        EXPECT_TRUE(written.ChangesRefusedWhileOpen());
        EXPECT_TRUE(written.StandsFor(w + "/^exam.gftemp"));
        EXPECT_EQ(Read(w + "/^exam.gftemp"), "exam");
        EXPECT_TRUE(written.Change(w + "/^exam.gftemp", [&](std::string&) {
            int error = 0;
            return platform::RemoveFile(w + "/^exam.gftemp", error);
        }));
        EXPECT_FALSE(written.Held());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(w), fs::directory_iterator()), 0);
    platform::SimulateFileSystem({});
    platform::ForgetWorkFolders();
}

// A file rewritten in place (the polling stamp, every few seconds) is shortened through a
// descriptor open for reading as well: smbnetfs cannot shorten one open only for writing, and the
// failure takes seconds during which every other call to the share waits.
TEST(FileSystemKinds, AFileIsRewrittenInPlaceWhereTheShareCannotShortenAWriteOnlyFile)
{
    const std::string w = testenv::FreshDir("smb-rewrite");
    platform::AddWorkFolder(w);
    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/stamp.dat", "12345\r\nTorvale\r\nhost\r\n"));
    platform::FileSystemProfile share{0, EPERM, EINVAL, 0, EBUSY};
    share.writeOnlyTruncate = EIO;
    platform::SimulateFileSystem(share);
    EXPECT_TRUE(platform::RewriteFileInPlace(w + "/stamp.dat", "9\r\nT\r\nh\r\n"));
    EXPECT_EQ(Read(w + "/stamp.dat"), "9\r\nT\r\nh\r\n");
    platform::SimulateFileSystem({});
    platform::ForgetWorkFolders();
}

// A mount that keeps what is written through it in a cache of its own (rclone) loses a file
// renamed onto one still in that cache: a move to a free name holds the name with nothing of its
// own first, so the file arrives whole, and a name that is taken stays refused.
TEST(FileSystemKinds, AMoveToAFreeNameKeepsItsBytesWhereTheMountKeepsTheFileAtTheName)
{
    const std::string w = testenv::FreshDir("rclone-move");
    platform::AddWorkFolder(w);
    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/exam.OC1", "exam from the perimeter"));
    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/other.OC1", "another exam"));
    ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/taken.OC1", "taken"));
    platform::FileSystemProfile share{0, EIO, EINVAL, 0, 0};
    share.renameKeepsTarget = true;
    platform::SimulateFileSystem(share);
    EXPECT_TRUE(platform::RenameIfFree(w + "/exam.OC1", w + "/^exam.OC1"));
    EXPECT_EQ(Read(w + "/^exam.OC1"), "exam from the perimeter");
    EXPECT_FALSE(platform::RenameIfFree(w + "/other.OC1", w + "/taken.OC1"));
    EXPECT_EQ(Read(w + "/other.OC1"), "another exam");
    EXPECT_EQ(Read(w + "/taken.OC1"), "taken");
    platform::SimulateFileSystem({});
    platform::ForgetWorkFolders();
}

// After a rename, the file written is known by its descriptor: by the number it had, or, where the
// mount numbers its files by their names (rclone), by the new number the descriptor tells as well.
TEST(FileSystemKinds, ARenamedFileIsKnownAsTheOneWrittenWhereTheMountRenumbersIt)
{
    const std::string w = testenv::FreshDir("renumbered");
    std::ofstream(w + "/ours") << "ours";
    std::ofstream(w + "/theirs") << "else";
    const int fd = ::open((w + "/ours").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat now {};
    struct stat stranger {};
    ASSERT_EQ(::fstat(fd, &now), 0);
    ASSERT_EQ(::stat((w + "/theirs").c_str(), &stranger), 0);
    struct stat renumbered = now;  // the number before a rename that gave the file its present one
    renumbered.st_ino = now.st_ino + 1000;
    struct stat grown = renumbered;
    grown.st_size += 1;
    struct Case {
        const char* what;
        const struct stat& before;
        const struct stat& placed;
        bool ours;
    };
    const Case cases[] = {
        {"kept its number", now, now, true},
        {"renumbered by the mount", renumbered, now, true},
        {"a stranger's file at the name", now, stranger, false},
        {"a stranger's file while the mount renumbers", renumbered, stranger, false},
        {"renumbered, another size than written", grown, now, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::RenamedFileIsOurs(fd, c.before, c.placed), c.ours) << c.what;
    ::close(fd);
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

// A perimeter may write a device file's name at any moment, also between a rename's look at the name
// and the rename itself (the seam drops its file there). On every file system the program meets, a
// move onto such a name never replaces that file: where the file system has neither rename flags nor
// hard links the move is refused (ENOTSUP) and the file stays where it is; a carryable name there is
// one of the program's own ("^" + the name), which no perimeter writes.
TEST(FileSystemKinds, AMoveNeverReplacesAPerimetersFileArrivingAtItsName)
{
    struct Row {
        const char* name;
        platform::FileSystemProfile answers;
        bool atomic;  // the file system itself refuses to replace
    };
    const std::vector<Row> rows = {
        {"local disk", {}, true},
        {"bindfs (no rename flags)", {0, 0, EINVAL, 0}, true},
        {"kernel FAT", {EPERM, EPERM, EINVAL, 0}, false},
        {"SMB share through smbnetfs", {0, EPERM, EINVAL, 0, EBUSY}, false},
        {"SMB share through rclone", {0, EIO, EINVAL, 0, 0, 0, true}, false},
    };
    int run = 0;
    for (Row row : rows) {
        SCOPED_TRACE(row.name);
        const std::string w = testenv::FreshDir("arriving-" + std::to_string(++run));
        platform::AddWorkFolder(w);
        int dropped = 0;
        row.answers.afterLook = [&](int folder, const char* name) {
            // A perimeter writes its own names only, never the program's "^" names.
            if (name[0] == '^')
                return;
            const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "new exam", 8), 8);
            ::close(fd);
            ++dropped;
        };
        platform::SimulateFileSystem(row.answers);

        // The put-back of a claimed file.
        ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/^X.OC1", "claimed"));
        const bool moved =
            platform::RenameIfFree(w + "/^X.OC1", w + "/X.OC1", platform::MoveTarget::AnyonesName);
        const int fehler = errno;
        EXPECT_EQ(moved, row.atomic);
        EXPECT_EQ(Read(w + (moved ? "/X.OC1" : "/^X.OC1")), "claimed");
        if (!moved) {
            EXPECT_EQ(fehler, ENOTSUP);
            EXPECT_EQ(Read(w + "/X.OC1"), dropped ? "new exam" : "(none)");
        }

        // A carryable name ("Łódź.OC1").
        std::ofstream(w + "/\xc5\x81\xc3\xb3\x64\xc5\xba.OC1") << "odd";
        const std::vector<std::string> given = platform::GiveCarryableNames(w, "*.OC1", "^");
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0], w + (row.atomic ? "/L\xF3"
                                              "dz.OC1"
                                            : "/^L\xF3"
                                              "dz.OC1"));
        EXPECT_EQ(Read(given[0]), "odd");
        EXPECT_EQ(dropped, 0);  // nothing went onto a perimeter's name after a look
        // Without a mark of its own such a file is only refused there, never moved over a new one.
        std::ofstream(w + "/\xce\xa3.OC1") << "greek";
        const std::vector<std::string> plain = platform::GiveCarryableNames(w, "*.OC1");
        EXPECT_EQ(plain.size(), row.atomic ? 1u : 0u);
        EXPECT_TRUE(fs::exists(w + (row.atomic ? "/_.OC1" : "/\xce\xa3.OC1")));

        // The program's own names take the look and the rename where nothing else is offered.
        ASSERT_TRUE(platform::ReplaceFileAtomically(w + "/a.part", "own"));
        std::string at;
        EXPECT_TRUE(platform::MoveToFreeName(w + "/a.part", w + "/^a.gftemp", at));
        EXPECT_EQ(Read(at), "own");
        platform::SimulateFileSystem({});
        platform::ForgetWorkFolders();
    }
}
