// The database and the import backup on one file system that runs full (a small tmpfs mounted
// for the test; skipped where mounting is not allowed): the passes tell it once, without a
// modal dialog, keep every exam file waiting, and import everything by themselves once there is
// room again.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/ScriptHandler.h"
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

class ImportFullDisk : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        disk = testenv::FreshDir("full-disk");
        if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") != 0)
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
    bool mounted = false;
    std::string exchange;
    std::unique_ptr<Optionen_klasse> options;
    std::unique_ptr<VelmorinDatenbank_klasse> db;
    std::unique_ptr<SkriptHandler_klasse> scripts;
};

}  // namespace

TEST_P(ImportFullDisk, PassesOnAFullDiskTellItOnceAndImportEverythingOnceThereIsRoom)
{
    // The month's backup exists already (the first pass of the month made it).
    Schreiben(exchange, "early", 1);
    scripts->ImportRoutine();
    ASSERT_EQ(db->EintragAnzahl(), 1);
    ASSERT_EQ(Eintraege(BackupPhf()), 1);
    testenv::Dialogs().ClearShown();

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
