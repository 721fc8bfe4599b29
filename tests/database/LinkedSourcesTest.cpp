// Another account of the clinic's group swaps a file of a shared database folder for a link to a
// file of the user's private folder: neither the rebuild of a directory (with the old one kept as
// ".phd.bak") nor Save As copies a byte of that file into the shared folder, and the file keeps
// its bytes and permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {
constexpr const char* kNotizen = "the user's own notes, not for the group";

// A private folder of the user with one file of notes (readable by all, as files in a private
// folder often are); the file's path.
std::string PrivateNotes(const std::string& name)
{
    const std::string folder = testenv::FreshDir(name);
    const std::string notes = folder + "/notes.txt";
    EXPECT_TRUE(platform::ReplaceFileAtomically(notes, kNotizen));
    ::chmod(notes.c_str(), 0644);
    ::chmod(folder.c_str(), 0700);
    return notes;
}

bool FolderHolds(const std::string& folder, const std::string& text)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!fs::is_regular_file(entry.symlink_status()))
            continue;
        if (DateiInhalt(entry.path().string()).find(text) != std::string::npos)
            return true;
    }
    return false;
}

void ExpectUnchanged(const std::string& notes)
{
    EXPECT_EQ(DateiInhalt(notes), kNotizen);
    struct stat info {};
    ASSERT_EQ(::lstat(notes.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

void AllowNotices()
{
    for (const auto kind : {DialogRequest::Kind::Warning, DialogRequest::Kind::Information,
                            DialogRequest::Kind::InformationTimed, DialogRequest::Kind::SeriousError})
        testenv::Dialogs().Allow(kind);
}
}  // namespace

TEST(LinkedSources, ARebuiltDirectoryKeepsNoCopyOfALinkedFile)
{
    AllowNotices();
    SetLanguageTexts({{55111, "Rebuilt: "}, {55115, "%1 of the %2 entries were readable. Kept as:"}});
    const std::string notes = PrivateNotes("private-rebuild");
    const std::string ordner = testenv::FreshDir("linked-rebuild");
    const std::string basis = ordner + "/clinic";
    PaarMitExams(basis, {{"Adam, A", 0}, {"Berg, B", 1}});
    ASSERT_EQ(::unlink((basis + ".phd").c_str()), 0);
    ASSERT_EQ(::symlink(notes.c_str(), (basis + ".phd").c_str()), 0);

    {
        Host host;
        VelmorinDatenbank_klasse db;
        db.TestlisteSetzen(&host);
        db.Oeffnen(basis + ".phf");
        db.Schliessen();
    }

    ExpectUnchanged(notes);
    EXPECT_FALSE(FolderHolds(ordner, kNotizen));
}

TEST(LinkedSources, SaveAsCopiesNoLinkedFile)
{
    AllowNotices();
    const std::string notes = PrivateNotes("private-saveas");
    OffeneDatenbank offen("linked-saveas");
    // While the database is open, its exam file is swapped for a link to the notes.
    const std::string phf = offen.basis + ".phf";
    ASSERT_EQ(::rename(phf.c_str(), (phf + ".away").c_str()), 0);
    ASSERT_EQ(::symlink(notes.c_str(), phf.c_str()), 0);

    String_class ziel(offen.ordner + "/Y.phf");
    offen.db.Speichern(ziel, 0);

    ExpectUnchanged(notes);
    EXPECT_FALSE(FolderHolds(offen.ordner, kNotizen));
}
