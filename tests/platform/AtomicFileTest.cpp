// Temporary files beside a target and whole-file replacement: their names, permissions and
// claims, and the process's umask left alone on the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileClaim.h"
#include "platform/FileFaults.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "platform/ShareClock.h"
#include "tests/platform/LinkSwapper.h"
#include "tests/support/TestEnv.h"

namespace {
std::atomic<int> umaskCalls{0};
}  // namespace

// Every umask call of this test program is counted (and passed on): the umask is one value for
// all threads, so changing it even for a moment changes the permissions of files another thread
// creates meanwhile.
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

TEST(AtomicFile, TempFileBesideGetsAnOwnMarkedNameTheNewFilePermissionsAndAClaim)
{
    const std::string target = testenv::FreshDir("temp-beside") + "/b.phd";
    const mode_t oldMask = ::umask(027);
    const int calls = umaskCalls;
    platform::FileClaim firstClaim;
    platform::FileClaim secondClaim;
    const std::string first = platform::CreateTempFileBeside(target, firstClaim);
    const std::string second = platform::CreateTempFileBeside(target, secondClaim);
    EXPECT_EQ(umaskCalls, calls) << "the process's umask was changed on the way";
    ::umask(oldMask);

    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(target + ".~velmorin-", 0), 0u) << first;
    EXPECT_TRUE(platform::IsTempNameOf(first.substr(first.rfind('/') + 1), "b.phd"));
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // not 0600 as for a private file
    EXPECT_EQ(st.st_size, 0);
    EXPECT_FALSE(platform::Exists(target));
    // Claimed until the writer gives it back: no clean-up takes it meanwhile.
    EXPECT_EQ(platform::FileClaimed(first), 1);
    firstClaim.Release();
    EXPECT_EQ(platform::FileClaimed(first), 0);

    EXPECT_TRUE(platform::RemoveTempFile(first));
    EXPECT_FALSE(platform::Exists(first));
    EXPECT_FALSE(platform::RemoveTempFile(first));
    EXPECT_TRUE(platform::RemoveTempFile(second));

    // A folder that does not exist gives no name.
    platform::FileClaim none;
    EXPECT_EQ(platform::CreateTempFileBeside(target + "-missing/x.phd", none), "");
    EXPECT_FALSE(none.Held());
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmaskWhichStaysAsItWas)
{
    const std::string folder = testenv::FreshDir("replace-modes") + "/";
    std::string bytes;
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "old.txt", "old"));
    ASSERT_EQ(::chmod((folder + "old.txt").c_str(), 0604), 0);
    const mode_t oldMask = ::umask(027);
    const int calls = umaskCalls;
    EXPECT_TRUE(platform::ReplaceFileAtomically(folder + "old.txt", "new"));
    EXPECT_TRUE(platform::ReplaceFileAtomically(folder + "new.txt", "new"));
    EXPECT_EQ(umaskCalls, calls) << "the process's umask was changed on the way";
    ::umask(oldMask);

    struct stat st {};
    ASSERT_EQ(::stat((folder + "old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    ASSERT_EQ(::stat((folder + "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_TRUE(platform::ReadWholeFile(folder + "old.txt", bytes));
    EXPECT_EQ(bytes, "new");
}

// A temporary file beside an existing target has the target's permissions from the start (set
// before anything is written), whatever the umask; beside a missing one, those of a new file.
TEST(AtomicFile, ATempFileBesideAnExistingTargetTakesItsPermissions)
{
    const std::string folder = testenv::FreshDir("temp-modes") + "/";
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "db.phf", "x"));
    const mode_t oldMask = ::umask(0);
    for (const mode_t mode : {0600u, 0640u, 0660u}) {
        ASSERT_EQ(::chmod((folder + "db.phf").c_str(), mode), 0);
        platform::FileClaim claim;
        const std::string temp = platform::CreateTempFileBeside(folder + "db.phf", claim);
        ASSERT_FALSE(temp.empty());
        struct stat st {};
        ASSERT_EQ(::stat(temp.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_TRUE(claim.StandsFor(temp));
        platform::RemoveTempFile(temp);
    }
    ::umask(027);
    platform::FileClaim claim;
    const std::string temp = platform::CreateTempFileBeside(folder + "new.phf", claim);
    ::umask(oldMask);
    struct stat st {};
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    platform::RemoveTempFile(temp);
}

// Another user of a shared folder swaps every new temporary file for a link to a file of the
// victim: the writes go into the file the writer made, never through the link, a name that no
// longer stands for that file is never renamed into place, and a refused replacement keeps the
// file it was to replace. The victim never changes.
TEST(AtomicFile, ATemporarySwappedForALinkIsNeverWrittenThroughNorMovedIntoPlace)
{
    const std::string folder = testenv::FreshDir("swapped-temps") + "/";
    const std::string victim = testenv::FreshDir("swapped-victim") + "/victim.txt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(victim, "the victim's own"));
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "copied.src", "copied bytes"));
    {
        testenv::LinkSwapper swapper({folder}, victim);
        ASSERT_TRUE(swapper.Watching());
        for (int i = 0; i < 100; ++i) {
            const bool there = platform::Exists(folder + "replaced.txt");
            platform::ReplaceFileAtomically(folder + "replaced.txt", "replaced " + std::to_string(i));
            // A replacement refused for a swap keeps the file it was to replace.
            if (there) {
                struct stat kept {};
                ASSERT_EQ(::lstat((folder + "replaced.txt").c_str(), &kept), 0) << "gone after write " << i;
                EXPECT_TRUE(S_ISREG(kept.st_mode)) << i;
            }
            platform::FileClaim claim;
            const std::string temp = platform::CreateTempFileBeside(folder + "copied.txt", claim);
            ASSERT_FALSE(temp.empty());
            EXPECT_TRUE(platform::CopyFileInto(folder + "copied.src", claim.Descriptor()));
            if (!platform::RenameIntoPlace(claim.Descriptor(), temp, folder + "copied.txt"))
                platform::RemoveTempFile(temp);
        }
        EXPECT_GT(swapper.Swapped(), 0);
    }
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(victim, bytes));
    EXPECT_EQ(bytes, "the victim's own");
    for (const char* name : {"replaced.txt", "copied.txt"}) {
        struct stat st {};
        if (::lstat((folder + name).c_str(), &st) == 0) {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name << " is a link";
        }
    }
}

// A link swapped in at the one moment that matters, between the check of the temporary and the
// move, on file systems with and without exchanging renames: the replacement fails, the old file
// (or nothing, where there was none) stands under the name, no link is left there and the file
// the link points at never changes. Without the swap the file written is in place and no second
// name of the old one stays behind.
TEST(AtomicFile, ASwapCaughtAtTheMoveKeepsTheOldFile)
{
    const std::string victim = testenv::FreshDir("caught-victim") + "/victim.txt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(victim, "the victim's own"));
    const struct {
        const char* name;
        bool withoutExchange;
        bool oldFile;
        bool swap;
    } cases[] = {
        {"exchange, old file, swapped", false, true, true},
        {"exchange, no old file, swapped", false, false, true},
        {"plain rename, old file, swapped", true, true, true},
        {"plain rename, no old file, swapped", true, false, true},
        {"exchange, old file", false, true, false},
        {"plain rename, old file", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = testenv::FreshDir("caught-swap") + "/";
        const std::string target = folder + "Torvale.opt";
        if (c.oldFile)
            ASSERT_TRUE(platform::ReplaceFileAtomically(target, "old options"));
        platform::RenameSeam seam;
        seam.withoutExchange = c.withoutExchange;
        if (c.swap)
            seam.beforeMove = [&victim](const std::string& temp) {
                ::unlink(temp.c_str());
                ASSERT_EQ(::symlink(victim.c_str(), temp.c_str()), 0);
            };
        platform::SetRenameSeam(seam);
        const bool written = platform::ReplaceFileAtomically(target, "new options");
        platform::SetRenameSeam({});
        EXPECT_EQ(written, !c.swap);

        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(victim, bytes));
        EXPECT_EQ(bytes, "the victim's own");
        struct stat st {};
        if (!c.swap || c.oldFile) {
            ASSERT_EQ(::lstat(target.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            ASSERT_TRUE(platform::ReadWholeFile(target, bytes));
            EXPECT_EQ(bytes, c.swap ? "old options" : "new options");
        } else {
            EXPECT_NE(::lstat(target.c_str(), &st), 0) << "something stands under the name";
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string(), "Torvale.opt");
    }
}

// The move into a free name takes it only while it is free: a file another program put there after
// the caller looked (in the moment before the move) stays as it was, and the file written stays at
// its temporary name; a link swapped for the temporary never stays under the name.
TEST(AtomicFile, AMoveIntoAFreePlaceNeverReplacesWhatCameAfterTheLook)
{
    const std::string victim = testenv::FreshDir("free-place-victim") + "/victim.txt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(victim, "the victim's own"));
    enum class Kommt { Nichts, DateiAmZiel, LinkStattTemp };
    for (const Kommt kommt : {Kommt::Nichts, Kommt::DateiAmZiel, Kommt::LinkStattTemp}) {
        SCOPED_TRACE(static_cast<int>(kommt));
        const std::string folder = testenv::FreshDir("free-place") + "/";
        const std::string target = folder + "clinic.phd";
        platform::FileClaim claim;
        const std::string temp = platform::CreateTempFileBeside(target, claim);
        ASSERT_FALSE(temp.empty());
        ASSERT_TRUE(platform::WriteAllTo(claim.Descriptor(), "written"));
        platform::RenameSeam seam;
        seam.beforeMove = [&](const std::string& t) {
            if (kommt == Kommt::DateiAmZiel)
                std::ofstream(target, std::ios::binary) << "another's";
            if (kommt == Kommt::LinkStattTemp) {
                ::unlink(t.c_str());
                ASSERT_EQ(::symlink(victim.c_str(), t.c_str()), 0);
            }
        };
        platform::SetRenameSeam(seam);
        const bool placed = platform::RenameIntoFreePlace(claim.Descriptor(), temp, target);
        platform::SetRenameSeam({});
        EXPECT_EQ(placed, kommt == Kommt::Nichts);
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(victim, bytes));
        EXPECT_EQ(bytes, "the victim's own");
        struct stat st {};
        if (kommt == Kommt::LinkStattTemp) {
            EXPECT_NE(::lstat(target.c_str(), &st), 0) << "something stands under the name";
        } else {
            ASSERT_EQ(::lstat(target.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            ASSERT_TRUE(platform::ReadWholeFile(target, bytes));
            EXPECT_EQ(bytes, kommt == Kommt::Nichts ? "written" : "another's");
        }
        platform::RemoveTempFile(temp);
    }
}

// Two writers replace the same file at once, many times: the file is there, whole, at every
// moment a reader looks, and in the end holds what one of them wrote; no temporary file stays.
TEST(AtomicFile, TwoWritersReplacingOneFileNeverLeaveItMissing)
{
    const std::string folder = testenv::FreshDir("two-writers") + "/";
    const std::string target = folder + "Torvale.opt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(target, "first"));
    std::atomic<bool> stop{false};
    std::atomic<int> missing{0};
    std::thread reader([&] {
        while (!stop) {
            struct stat st {};
            if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                ++missing;
        }
    });
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 300; ++i)
            platform::ReplaceFileAtomically(target, text);
    };
    std::thread a(writer, std::string("written by a"));
    std::thread b(writer, std::string("written by b"));
    a.join();
    b.join();
    stop = true;
    reader.join();
    EXPECT_EQ(missing, 0);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(target, bytes));
    EXPECT_TRUE(bytes == "written by a" || bytes == "written by b") << bytes;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_FALSE(platform::IsTempName(entry.path().filename().string())) << entry.path();
}

// A temporary file left behind by a removal that failed (a disk that failed for a while) goes
// at a later replacement in its folder once a minute has passed since the folder was last
// cleared, without a restart; within that minute the folder is not searched again.
TEST(AtomicFile, ALeftoverTemporaryGoesAtALaterWriteInItsFolder)
{
    namespace fs = std::filesystem;
    platform::SetFixedLocalTime({2026, 3, 2, 10, 0, 0, 0});
    const std::string folder = testenv::FreshDir("leftover") + "/";
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "clinic.phd", "one"));
    const std::string uebrig = folder + "clinic.phd" + platform::kTempMark + "AbC123";
    {
        FILE* datei = std::fopen(uebrig.c_str(), "w");
        ASSERT_NE(datei, nullptr);
        std::fclose(datei);
    }
    fs::last_write_time(uebrig, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "clinic.phd", "two"));
    EXPECT_TRUE(fs::exists(uebrig));
    platform::SetFixedLocalTime({2026, 3, 2, 10, 1, 1, 0});
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "clinic.phd", "three"));
    EXPECT_FALSE(fs::exists(uebrig));
}

// A temporary whose removal failed (the old content exchanged out of the target's place) is
// remembered by the process and goes at its next temporary file, in whatever folder, without
// waiting for its age; a temporary another writer claims stays.
TEST(AtomicFile, AnOwnTemporaryWhoseRemovalFailedGoesAtTheNextWrite)
{
    namespace fs = std::filesystem;
    const std::string folder = testenv::FreshDir("removal-failed") + "/";
    const std::string elsewhere = testenv::FreshDir("removal-failed-elsewhere") + "/";
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "clinic.opt", "one"));
    platform::FileClaim writer;
    const std::string live = platform::CreateTempFileBeside(folder + "clinic.opt", writer);
    ASSERT_FALSE(live.empty());
    const auto temporaries = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            if (platform::IsTempName(entry.path().filename().string()))
                names.insert(entry.path().string());
        return names;
    };

    ASSERT_TRUE(platform::SetFileFaults("remove EIO count=1 " + fs::canonical(folder).string()));
    ASSERT_TRUE(platform::ReplaceFileAtomically(folder + "clinic.opt", "two"));
    platform::ClearFileFaults();
    ASSERT_EQ(temporaries().size(), 2u);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder + "clinic.opt", bytes));
    EXPECT_EQ(bytes, "two");

    ASSERT_TRUE(platform::ReplaceFileAtomically(elsewhere + "other.opt", "x"));
    EXPECT_EQ(temporaries(), std::set<std::string>{live});
    writer.Release();
    EXPECT_TRUE(platform::RemoveTempFile(live));
}

// The probe of a folder's time on its share leaves nothing there: one whose removal the share
// refused goes at the next probe of that folder, and as the program ends (RemoveOwnLeftTemps);
// one a program that ended left goes at a later probe of any program.
TEST(AtomicFile, AProbeOfTheSharesTimeThatCouldNotBeRemovedGoesAtTheNextProbe)
{
    namespace fs = std::filesystem;
    const std::string folder = testenv::FreshDir("clock-probe");
    const auto probes = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            count += platform::IsTempName(entry.path().filename().string()) ? 1 : 0;
        return count;
    };
    platform::ForgetShareClocks();
    ASSERT_TRUE(platform::SetFileFaults("remove EIO count=1 " + fs::canonical(folder).string()));
    EXPECT_GT(platform::ShareNow(folder), 0);
    platform::ClearFileFaults();
    ASSERT_EQ(probes(), 1);
    platform::ForgetShareClocks();
    EXPECT_GT(platform::ShareNow(folder), 0);
    EXPECT_EQ(probes(), 0);

    ASSERT_TRUE(platform::SetFileFaults("remove EIO count=1 " + fs::canonical(folder).string()));
    platform::ForgetShareClocks();
    platform::ShareNow(folder);
    platform::ClearFileFaults();
    ASSERT_EQ(probes(), 1);
    platform::RemoveOwnLeftTemps();
    EXPECT_EQ(probes(), 0);

    // Left by a program that ended before its removal reached the share (or made late by the
    // share): it goes at a probe once it stood there for seconds by the share's time; a probe of
    // this very moment, another program's, stays.
    const std::string ended = folder + "/RxClock" + platform::kTempMark + "ended1";
    const std::string now = folder + "/RxClock" + platform::kTempMark + "nowxx1";
    std::ofstream(ended) << 'x';
    std::ofstream(now) << 'x';
    const timespec old[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ended.c_str(), old, 0), 0);
    platform::ForgetShareClocks();
    EXPECT_GT(platform::ShareNow(folder), 0);
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(now));
    fs::remove(now);
    platform::ForgetShareClocks();
}

// A create the share failed may still be made, late (smbnetfs gives up on a call the server then
// finishes): the file that lands under the name of such a temporary goes at a later look, also
// where it lands only after the first; a name that was taken already is never the process's own.
TEST(AtomicFile, ATemporaryWhoseCreateFailedButLandedLateGoesAtALaterLook)
{
    namespace fs = std::filesystem;
    const std::string folder = testenv::FreshDir("late-create");
    const std::string late = folder + "/RxClock" + platform::kTempMark + "late01";
    const std::string later = folder + "/RxClock" + platform::kTempMark + "late02";
    const std::string taken = folder + "/RxClock" + platform::kTempMark + "taken1";
    const auto made = [](const std::string& path) { std::ofstream(path) << 'x'; };
    errno = EIO;
    platform::RemoveTempFileIfMadeLate(late);
    errno = ENOTCONN;
    platform::RemoveTempFileIfMadeLate(later);
    errno = EEXIST;
    platform::RemoveTempFileIfMadeLate(taken);
    made(late);
    made(taken);

    platform::RemoveOwnLeftTemps(folder);
    EXPECT_FALSE(fs::exists(late));
    EXPECT_TRUE(fs::exists(taken));
    made(later);
    platform::RemoveOwnLeftTemps(folder);
    EXPECT_FALSE(fs::exists(later));
    EXPECT_TRUE(fs::exists(taken));

    // Once removed, the name is not watched any more.
    made(late);
    platform::RemoveOwnLeftTemps(folder);
    EXPECT_TRUE(fs::exists(late));
}
