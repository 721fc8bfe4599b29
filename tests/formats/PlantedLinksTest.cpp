// Another user who can write the exchange, database and backup folders puts a link at every name
// a write of the program uses there, pointing at a file of the user elsewhere: each write either
// completes with files of its own (the links at its names gone) or is refused, and the file
// outside is never written, cut, nor given other permissions; nor when the user swaps each file
// the write makes at those names for such a link while it runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/File.h"
#include "formats/CommitMark.h"
#include "formats/PairCommit.h"
#include "formats/PairJournal.h"
#include "platform/AtomicFile.h"
#include "platform/FileShare.h"
#include "platform/FileSystem.h"
#include "platform/FixedNameFile.h"
#include "tests/formats/PhdFixture.h"
#include "tests/platform/LinkSwapper.h"
#include "tests/support/TestEnv.h"
#include "tests/visualfield/RawExamFixture.h"
#include "visualfield/RawExamFile.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kVictimText = "the user's own private bytes";

struct Case {
    const char* path;                  // the write, as the log of a failure names it
    std::vector<std::string> planted;  // names in the folder that get a link to the victim
    bool completes;                    // else it is refused
    // Runs the write in the folder (with a trailing '/'); true when it completed.
    std::function<bool(const std::string&)> write;
};

bool Plain(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Batch(const std::string& folder)
{
    phdtest::Datenbank db(folder.substr(0, folder.size() - 1));
    db.Kopieren("patients.phf", "patients.phd");
    if (db.Oeffnen() != 0 || db.phd.StapelBeginnen(0) != 0)
        return false;
    PhdRecord_klasse& entry = db.phd.Eintrag();
    entry.Zuruecksetzen();
    entry.Nummer = 3;
    entry.Name = "Inserted";
    const bool inserted = db.phd.EintragSchreiben(0, 0) == 0;
    return db.phd.StapelBeenden(1) == 0 && inserted && Plain(db.phdPfad);
}
}  // namespace

TEST(PlantedLinks, NoWriteInASharedFolderFollowsALinkPlantedAtItsNames)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SeriousError);
    const std::vector<Case> cases{
        {"raw exam file",
         {"exam.gftemp.part"},
         true,
         [](const std::string& folder) {
             GFRohdaten_klasse exam;
             rohtest::MusterFuellen(exam);
             GfRohdatFile_klasse file;
             String_class written;
             return file.Schreiben(exam, folder + "exam.gftemp", &written) == 0 && Plain(written);
         }},
        {"commit mark",
         {"db.phd.commit"},
         true,
         [](const std::string& folder) {
             return formats::MarkeSchreiben(folder + "db.phd", {"insert", "1"}) &&
                    Plain(folder + "db.phd.commit");
         }},
        {"directory batch", {"db.phd-journal"}, true, Batch},
        {"replaced pair",
         {"db.phf.new", "db.phd.new", "db.commit"},
         true,
         [](const std::string& folder) {
             // What an earlier version left committed, finished by the holder of the pair's claim.
             platform::ReplaceFileAtomically(folder + "db.phf", "old exam file");
             platform::ReplaceFileAtomically(folder + "db.phd", "old directory");
             const paarjournal::Paar paar{folder + "db.phf", folder + "db.phd"};
             paarjournal::SchreiberSetzen(paar, {"holder", [] { return true; }});
             const bool fertig = platform::ReplaceFileAtomically(folder + "db.phf.new", "new exam file") &&
                                 platform::ReplaceFileAtomically(folder + "db.phd.new", "new directory") &&
                                 platform::ReplaceFileAtomically(folder + "db.commit", "paar\n") &&
                                 paarcommit::Abschliessen(folder + "db.phf", folder + "db.phd") == 1;
             paarjournal::SchreiberSetzen(paar, {});
             return fertig && Plain(folder + "db.phf") && Plain(folder + "db.phd");
         }},
        {"new file by name",
         {"report.txt"},
         true,
         [](const std::string& folder) {
             File_klasse file;
             file.NameSetzen(folder + "report.txt");
             const bool made = file.Neu("w+t", 0) == 0 && file.ZeileAnhaengen("a line") == 0;
             return file.Schliessen() == 0 && made && Plain(folder + "report.txt");
         }},
        {"log appended to",
         {"import.log"},
         false,
         [](const std::string& folder) {
             return platform::SharedFile::Open(folder + "import.log", "a+t", platform::kDenyNone) != nullptr;
         }},
        {"whole file replaced",
         {"Torvale.opt"},
         true,
         [](const std::string& folder) {
             return platform::ReplaceFileAtomically(folder + "Torvale.opt", "options") &&
                    Plain(folder + "Torvale.opt");
         }},
        {"copy beside",
         {"db.phd.bak"},
         false,
         [](const std::string& folder) {
             platform::ReplaceFileAtomically(folder + "db.phd", "directory");
             return platform::CopyAsNewFile(folder + "db.phd", folder + "db.phd.bak");
         }},
        {"write permission taken",
         {"db.phf"},
         false,
         [](const std::string& folder) { return platform::SetReadOnly(folder + "db.phf"); }},
        {"write permission given",
         {"db.phf"},
         false,
         [](const std::string& folder) { return platform::SetWritable(folder + "db.phf"); }},
    };
    const std::string victim = testenv::FreshDir("planted-victim") + "/victim.txt";
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(platform::ReplaceFileAtomically(victim, kVictimText));
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        const std::string folder = testenv::FreshDir("planted-" + std::to_string(++run)) + "/";
        for (const std::string& name : c.planted)
            ASSERT_EQ(::symlink(victim.c_str(), (folder + name).c_str()), 0) << name;
        const bool completed = c.write(folder);
        EXPECT_EQ(completed, c.completes);

        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(victim, bytes));
        EXPECT_EQ(bytes, kVictimText);
        struct stat info {};
        ASSERT_EQ(::stat(victim.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        // A completed write leaves no link at a name it used; a refused one may leave the
        // stranger's link where it was.
        if (completed) {
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                EXPECT_FALSE(fs::is_symlink(entry.symlink_status())) << entry.path() << " is a link";
        }
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (fs::is_symlink(entry.symlink_status()))
                EXPECT_EQ(fs::read_symlink(entry.path()), victim)
                    << entry.path() << " is a link the program made";
        }
    }
}
