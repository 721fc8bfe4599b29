// A file the user names for output: the temporary file of a write that was killed goes at the
// next start, and nothing else does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/File.h"
#include "core/OutputFile.h"
#include "platform/AtomicFile.h"
#include "platform/OutputNotes.h"
#include "platform/Root.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// The temporary files beside `ziel`.
std::set<std::string> Temporaere(const std::string& ordner, const std::string& ziel)
{
    std::set<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(ordner))
        if (platform::IsTempNameOf(eintrag.path().filename().string(), ziel))
            namen.insert(eintrag.path().string());
    return namen;
}

std::string Inhalt(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(OutputFile, TheTemporaryOfAKilledWriteGoesAtTheNextStartAndNothingElse)
{
    const std::string ordner = testenv::FreshDir("killed-output");
    const std::string notizen = platform::ConfigFolder() + "outputs";
    for (const char* ziel : {"export.csv", "replaced.csv", "linked.csv"})
        std::ofstream(ordner + "/" + ziel) << "the earlier file\n";

    // A writer killed while it wrote three exports.
    {
        testenv::ForkedChild schreiber([&](const testenv::ForkedChild::Lines& zeile) {
            File_klasse dateien[3];
            Ausgabedatei_klasse ausgaben[3];
            const char* ziele[] = {"export.csv", "replaced.csv", "linked.csv"};
            for (int i = 0; i < 3; ++i) {
                dateien[i].NameSetzen(ordner + "/" + ziele[i]);
                if (ausgaben[i].Beginnen(dateien[i], "a+t") != 0 || dateien[i].ZeileAnhaengen("NAME ; ") != 0)
                    return 1;
            }
            const char bereit = 1;
            zeile.Report(&bereit, 1);
            testenv::ForkedChild::Lines::WaitToBeKilled();
        });
        char bereit = 0;
        ASSERT_TRUE(schreiber.Read(&bereit, 1));
    }
    const auto getoetet = Temporaere(ordner, "export.csv");
    ASSERT_EQ(getoetet.size(), 1u);
    // What stands at the other two names since is not what the writer made: another file, and a
    // link (to a file of the same user).
    const auto ersetzt = *Temporaere(ordner, "replaced.csv").begin();
    fs::rename(ersetzt, ordner + "/moved-away");
    std::ofstream(ersetzt) << "someone else's\n";
    const auto verlinkt = *Temporaere(ordner, "linked.csv").begin();
    const std::string ziel = testenv::FreshDir("link-target") + "/kept.txt";
    std::ofstream(ziel) << "kept\n";
    fs::remove(verlinkt);
    fs::create_symlink(ziel, verlinkt);
    // A temporary of another program's (another computer's export into this folder): no note.
    const std::string fremd = ordner + "/theirs.csv" + platform::kTempMark + "Ab12Cd";
    std::ofstream(fremd) << "NAME ; \n";
    // An export that this program writes right now.
    File_klasse laufend;
    laufend.NameSetzen(ordner + "/running.csv");
    Ausgabedatei_klasse ausgabe;
    ASSERT_EQ(ausgabe.Beginnen(laufend, "a+t"), 0);
    ASSERT_EQ(Temporaere(ordner, "running.csv").size(), 1u);

    const std::vector<std::string> entfernt = platform::RemoveLeftOutputTemps();
    ASSERT_EQ(entfernt.size(), 1u);
    EXPECT_EQ(fs::path(entfernt[0]).filename(), fs::path(*getoetet.begin()).filename());
    EXPECT_TRUE(Temporaere(ordner, "export.csv").empty());
    EXPECT_EQ(Inhalt(ersetzt), "someone else's\n");
    EXPECT_TRUE(fs::is_symlink(verlinkt));
    EXPECT_EQ(Inhalt(ziel), "kept\n");
    EXPECT_TRUE(fs::exists(fremd));
    EXPECT_EQ(Temporaere(ordner, "running.csv").size(), 1u);
    for (const char* name : {"export.csv", "replaced.csv", "linked.csv"})
        EXPECT_EQ(Inhalt(ordner + "/" + name), "the earlier file\n") << name;
    // The notes of the killed writer went; the running export's stands until it ends.
    EXPECT_EQ(std::distance(fs::directory_iterator(notizen), fs::directory_iterator()), 1);
    EXPECT_EQ(platform::RemoveLeftOutputTemps().size(), 0u);
    laufend.File_klasse::Schliessen();
    ausgabe.Verwerfen();
    EXPECT_TRUE(Temporaere(ordner, "running.csv").empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(notizen), fs::directory_iterator()), 0);
}
