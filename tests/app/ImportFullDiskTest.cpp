// The database and the import backup on one file system that runs full (a small tmpfs mounted
// for the test in a mount namespace of its own; skipped where that is not allowed): the passes
// tell it once, without a modal dialog, keep every exam file waiting, and import everything by
// themselves once there is room again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/ScriptHandler.h"
#include "app/TickWorker.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Timer.h"
#include "database/ProductDatabase.h"
#include "database/RunModes.h"
#include "tests/app/ImportFiles.h"
#include "tests/support/TestEnv.h"
#include "ui/DialogScript.h"

namespace fs = std::filesystem;
using namespace importtest;

namespace {

// For its life the calling thread (the test's, which runs the import passes) has a mount
// namespace of its own, private to it: what it mounts there no other program sees, and it goes
// with the process however the test ends.
class OwnMountNamespace {
public:
    OwnMountNamespace()
    {
        original_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        folder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (original_ < 0 || folder_ < 0 || ::unshare(CLONE_NEWNS) != 0)
            return;
        entered_ = true;
        ok_ = ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    ~OwnMountNamespace()
    {
        // Back into the namespace of the other threads, in the working folder it had. A thread
        // started here (a claim's keeper told to end) shares the test thread's file system
        // state until it has ended, and the way back waits for that.
        if (entered_) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            int back = ::setns(original_, CLONE_NEWNS);
            while (back != 0 && errno == EINVAL && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                back = ::setns(original_, CLONE_NEWNS);
            }
            if (back != 0 || ::fchdir(folder_) != 0)
                ADD_FAILURE() << "the test thread cannot go back to the program's mount namespace: "
                              << std::strerror(errno) << " (" << ThreadCount() << " threads)";
        }
        for (int fd : {original_, folder_})
            if (fd >= 0)
                ::close(fd);
    }
    OwnMountNamespace(const OwnMountNamespace&) = delete;
    OwnMountNamespace& operator=(const OwnMountNamespace&) = delete;

    bool Ok() const { return ok_; }

private:
    static std::size_t ThreadCount()
    {
        std::error_code ec;
        std::size_t n = 0;
        for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    }

    int original_ = -1;
    int folder_ = -1;
    bool entered_ = false;
    bool ok_ = false;
};

class ImportFullDisk : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The backup folder goes into the options' short folder field.
        disk = testenv::ShortDir("full-disk");
        // The pass's worker for the exchange folder (which is not on the disk that runs full)
        // starts before: a thread started in the namespace would keep the test thread in it.
        TickWorker_klasse::Programm();
        namespace_ = std::make_unique<OwnMountNamespace>();
        if (!namespace_->Ok() ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        mounted = true;
        exchange = System_klasse::ExchangeVerzeichnis();
        fs::create_directories(exchange);
        Aufraeumen(exchange);
        fs::create_directories(disk + "/backup");
        fs::create_directories(disk + "/db");
        OptionenSetzen(5, 2, disk + "/backup/");
        options = std::make_unique<Optionen_klasse>();
        options->Einlesen();
        Laufmodi::Programm().Optionen = options.get();
        testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);  // the database is made
        db = std::make_unique<VelmorinDatenbank_klasse>();
        ASSERT_EQ(db->Neu(), 1);
        String_class path = disk + "/db/exams.phf";
        ASSERT_EQ(db->Speichern(path, 0), 1);
        scripts = std::make_unique<SkriptHandler_klasse>();
        scripts->Timer()->Stop(SkriptHandler_klasse::kTimerName);
        testenv::Dialogs().ClearShown();
    }
    void TearDown() override
    {
        scripts.reset();
        if (db)
            db->Schliessen();
        db.reset();
        Laufmodi::Programm().Optionen = nullptr;
        options.reset();
        if (mounted)
            ::umount2(disk.c_str(), MNT_DETACH);
        namespace_.reset();
        if (!exchange.empty())
            Aufraeumen(exchange);
    }
    // Fills the file system to the last byte, then gives `spare` bytes back.
    void Fill(int spare)
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
        filler.close();
        std::ofstream last(disk + "/filler-bytes", std::ios::binary);
        while (last.put('x') && last.flush()) {
        }
        last.close();
        if (spare > 0)
            fs::resize_file(disk + "/filler",
                            fs::file_size(disk + "/filler") - static_cast<uintmax_t>(spare));
    }
    void Free()
    {
        fs::remove(disk + "/filler");
        fs::remove(disk + "/filler-bytes");
    }
    std::string BackupPhf() const { return options->BackupImportDateiname(); }

    std::string disk;
    std::unique_ptr<OwnMountNamespace> namespace_;
    bool mounted = false;
    std::string exchange;
    std::unique_ptr<Optionen_klasse> options;
    std::unique_ptr<VelmorinDatenbank_klasse> db;
    std::unique_ptr<SkriptHandler_klasse> scripts;
};

}  // namespace

TEST_P(ImportFullDisk, PassesOnAFullDiskTellItOnceAndImportEverythingOnceThereIsRoom)
{
    // The notices in their shipped wording.
    testenv::EnglishTexts texte;
    // The month's backup exists already (the first pass of the month made it).
    Schreiben(exchange, "early", 1);
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 1);
    ASSERT_EQ(Eintraege(BackupPhf()), 1);
    testenv::Dialogs().ClearShown();
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);  // the full disk's, counted below

    Fill(GetParam());
    for (int n = 2; n <= 6; ++n)
        Schreiben(exchange, "exam" + std::to_string(n), n);
    for (int pass = 0; pass < 4; ++pass) {
        scripts->ImportRoutine();
        EXPECT_TRUE(Mit(exchange, ".gfactiv").empty()) << "pass " << pass;
        EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty()) << "pass " << pass;
    }
    // At most one notice (the database's, a warning that stands), no serious-error dialog.
    const std::vector<DialogRequest> shown = testenv::Dialogs().Shown();
    EXPECT_LE(shown.size(), 2u) << "one for the database, one for the backup";
    for (const DialogRequest& r : shown) {
        EXPECT_EQ(r.kind, DialogRequest::Kind::Warning) << r.text;
        EXPECT_NE(r.text.find(disk + "/"), std::string::npos) << r.text;
    }
    EXPECT_EQ(db->EintragAnzahl() + Mit(exchange, ".gftemp").size(), 6u) << "no exam lost";

    // Room again: the next pass of the same program imports everything. A backup copy the full
    // disk kept out waits for the backup's next try (a minute after the failed one; see
    // ImportPass.BackupCopiesMissedOnAFullDiskAreWrittenLaterEachOnce), never lost.
    Free();
    scripts->ImportRoutine();
    EXPECT_EQ(db->EintragAnzahl(), 6);
    EXPECT_TRUE(Mit(exchange, ".gftemp").empty());
    EXPECT_TRUE(Mit(exchange, ".gfactiv").empty());
    EXPECT_TRUE(Mit(exchange, ".error-gftemp").empty());
    // (A copy may be in the backup and wait all the same: the backup's duplicate check takes it once.)
    EXPECT_GE(Eintraege(BackupPhf()) + static_cast<int>(Mit(exchange, ".backup-gftemp").size()), 6);
    EXPECT_EQ(testenv::Dialogs().Shown().size(), shown.size());
}

// The room left: none; a part of a directory entry; about a page (the directory's working copy
// may fit, a record may not); several pages (part of the exams fit, or all).
INSTANTIATE_TEST_SUITE_P(Room, ImportFullDisk,
                         ::testing::Values(0, 100, 2048, 4096, 6144, 8192, 12288, 24576, 65536));
