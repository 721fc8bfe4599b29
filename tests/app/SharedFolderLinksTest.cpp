// Another user of the shared folders swaps every new temporary file of the program for a link to
// a file of the victim, while the program saves databases, its options, the GDT copy and a file
// copy many times: every write goes into the file the program made, a swapped name is never
// renamed into place, and the victim never changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/InterfaceManager.h"
#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "database/ProductDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/Root.h"
#include "tests/app/ImportFiles.h"
#include "tests/platform/LinkSwapper.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kVictimText = "the victim's own bytes";

// Fails for every name in `folder` that is a link (one the swapper made and the program moved
// into place).
void NoLinkIn(const std::string& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!fs::is_symlink(entry.symlink_status()))
            continue;
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(platform::IsTempName(name)) << entry.path() << " is a link";
    }
}
}  // namespace

TEST(SharedFolderLinks, ASwappedInLinkIsNeverFollowedWhileTheProgramSaves)
{
    // Making a database says so; a save whose temporary file was swapped fails, and says so.
    testenv::Dialogs().Allow(DialogRequest::Kind::Information, 625);
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::string exchange = System_klasse::ExchangeVerzeichnis();
    const std::string log = System_klasse::LogVerzeichnis();
    const std::string databases = testenv::FreshDir("linked-databases") + "/";
    const std::string copies = testenv::FreshDir("linked-copies") + "/";
    fs::create_directories(exchange);
    fs::create_directories(log);
    const std::string victim = testenv::FreshDir("linked-victim") + "/victim.txt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(victim, kVictimText));
    ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
    const std::string gdt = copies + "request.gdt";
    ASSERT_TRUE(platform::ReplaceFileAtomically(gdt, "01380006301\r\n"));

    int swapped = 0;
    {
        testenv::LinkSwapper swapper({exchange, log, databases, copies, platform::ConfigFolder()}, victim);
        ASSERT_TRUE(swapper.Watching());
        for (int i = 0; i < 25; ++i) {
            Optionen_klasse options;
            options.Einlesen();
            options.Daten.SetDatabaseListMode(i % 2);
            options.Setzen();

            VelmorinDatenbank_klasse db;
            ASSERT_EQ(db.Neu(), 1);
            String_class path = databases + "exams" + std::to_string(i) + ".phf";
            db.Speichern(path, 0);
            db.Schliessen();

            InterfaceManager_klasse::KopieFuerBenutzer(gdt, log + "LetzteGDTdatei.txt");

            File_klasse file;
            file.NameSetzen(gdt);
            file.Kopieren(copies + "copy.gdt", 0);
        }
        swapped = swapper.Swapped();
    }
    EXPECT_GT(swapped, 0);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(victim, bytes));
    EXPECT_EQ(bytes, kVictimText);
    struct stat info {};
    ASSERT_EQ(::stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    for (const std::string& folder : {exchange, log, databases, copies})
        NoLinkIn(folder);
}
