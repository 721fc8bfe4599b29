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
#include "platform/WorkFolders.h"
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

// The clinic's own links: a database whose pair are the user's links to a pair elsewhere, and one
// in a subfolder that is the user's link to the clinic's folder, opened after a database of the
// parent folder. Both open writable with their exams, and Save As writes a plain pair; the same
// links taken as another account's stay refused.
TEST(LinkedSources, TheUsersOwnLinksToADatabaseOpenAndSaveAs)
{
    AllowNotices();
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "the user's links" : "links taken as another account's");
        platform::TakeOwnLinksAsStrangers(!own);
        const std::string tag = own ? "own" : "strange";
        const std::string ordner = testenv::FreshDir("docs-" + tag);
        const std::string clinic = testenv::FreshDir("clinic-" + tag);
        PaarMitExams(ordner + "/Demo", {{"Adam, A", 0}});
        PaarMitExams(clinic + "/pair", {{"Adam, A", 0}, {"Berg, B", 1}});
        PaarMitExams(clinic + "/clinic", {{"Cohn, C", 0}, {"Dorn, D", 1}, {"Ebert, E", 0}});
        for (const char* ending : {".phf", ".phd"})
            ASSERT_EQ(::symlink((clinic + "/pair" + ending).c_str(), (ordner + "/linked" + ending).c_str()),
                      0);
        ASSERT_EQ(::symlink(clinic.c_str(), (ordner + "/shared").c_str()), 0);

        Host host;
        VelmorinDatenbank_klasse demo;
        demo.TestlisteSetzen(&host);
        ASSERT_EQ(demo.Oeffnen(ordner + "/Demo.phf"), 1);
        {
            VelmorinDatenbank_klasse db;
            db.TestlisteSetzen(&host);
            EXPECT_EQ(db.Oeffnen(ordner + "/shared/clinic.phf") == 1, own);
            if (own) {
                db.Initialisieren();
                EXPECT_EQ(db.EintragAnzahl(), 3);
                EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
            }
            db.Schliessen();
        }
        VelmorinDatenbank_klasse db;
        db.TestlisteSetzen(&host);
        const int geoeffnet = db.Oeffnen(ordner + "/linked.phf");
        if (own) {
            ASSERT_EQ(geoeffnet, 1);
            db.Initialisieren();
            EXPECT_EQ(db.EintragAnzahl(), 2);
            EXPECT_EQ(db.IstSchreibgeschuetzt(), 0);
            String_class ziel(ordner + "/Copy.phf");
            EXPECT_EQ(db.Speichern(ziel, 0), 1);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ordner + "/Copy.phf")));
            EXPECT_EQ(DateiInhalt(ordner + "/Copy.phf"), DateiInhalt(clinic + "/pair.phf"));
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ordner + "/linked.phf")));
        } else {
            EXPECT_NE(geoeffnet, 1);
        }
        db.Schliessen();
        demo.Schliessen();
        platform::TakeOwnLinksAsStrangers(true);
    }
}
