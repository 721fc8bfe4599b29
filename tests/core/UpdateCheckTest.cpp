// The version comparison of the installation check and the update check: a newer setup found
// beside the file opened last or fetched by the downloader is offered, taken only on yes, and
// never run; the hand-shake files are gone afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/System.h"
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"

namespace fs = std::filesystem;

namespace {

// A file carrying a version mark, as the build puts one into every module.
void MitVersion(const std::string& pfad, const std::string& version)
{
    // The version stands between the tag and a closing 0x7f byte, with other bytes before and
    // after, so a reader has to search for the mark and stop at its end.
    std::ofstream(pfad, std::ios::binary)
        << "MZ...." << '\x7f' << "VLM-FILEVERSION:" << version << '\x7f' << "..";
}

// The program's own version with one number changed by `plus`.
std::string Geaendert(int stelle, int plus)
{
    std::string text = platform::OwnFileVersion();
    int zahlen[4] = {};
    std::sscanf(text.c_str(), "%d.%d.%d.%d", &zahlen[0], &zahlen[1], &zahlen[2], &zahlen[3]);
    // stelle counts from 0 and must lie between 0 and 3, the bounds of the array.
    zahlen[stelle] += plus;
    return std::to_string(zahlen[0]) + "." + std::to_string(zahlen[1]) + "." + std::to_string(zahlen[2]) +
           "." + std::to_string(zahlen[3]);
}

// WartendesSetup and DownloaderAusfuehren are static and outlive a test. The destructor resets
// both even when an ASSERT leaves the test early.
struct Aufraeumen {
    Aufraeumen() { System_klasse::WartendesSetup.clear(); }
    ~Aufraeumen()
    {
        System_klasse::WartendesSetup.clear();
        System_klasse::DownloaderAusfuehren = alt;
    }
    // Read when the object is built, so the object must exist before a test replaces the function;
    // otherwise the replacement would be put back as the old one.
    bool (*alt)(const String_class&) = System_klasse::DownloaderAusfuehren;
};

}  // namespace

TEST(UpdateCheck, VersionsCompareByTheirFirstNumbers)
{
    const std::string ordner = testenv::FreshDir("versionen");
    MitVersion(ordner + "/gleich", platform::OwnFileVersion());
    MitVersion(ordner + "/build", Geaendert(3, 7));
    MitVersion(ordner + "/release", Geaendert(2, 1));
    std::ofstream(ordner + "/ohne") << "no version here";
    // n is how many leading numbers are compared. "build" differs only in the fourth, so 3 gives 0
    // and 4 gives 1. A result of 1 does not prove a difference: it also comes for n outside 1 to
    // 4, for a file without a version mark and for a missing file.
    struct Fall {
        const char* datei;
        int16_t n;
        int ergebnis;
    } faelle[] = {
        {"gleich", 4, 0}, {"build", 3, 0},  {"build", 4, 1}, {"release", 2, 0}, {"release", 3, 1},
        {"gleich", 0, 1}, {"gleich", 5, 1}, {"ohne", 1, 1},  {"fehlt", 1, 1},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(System_klasse::VersionVergleichen(f.n, ordner + "/" + f.datei), f.ergebnis)
            << f.datei << " " << f.n;
}

TEST(UpdateCheck, ALocalSetupIsOfferedOnlyWhenNewer)
{
    Aufraeumen aufraeumen;
    // Fixed texts for the two ids let the whole question be compared word for word below.
    SetLanguageTexts({{604, "Newer."}, {597, "Take it?"}});
    const std::string ordner = testenv::FreshDir("lokal") + "/";
    MitVersion(ordner + "Velmorin-Setup-gleich.exe", platform::OwnFileVersion());
    testenv::Dialogs().ClearShown();
    // The same version is no reason to ask: 0 and no dialog.
    EXPECT_EQ(System_klasse::LokalesSetupSuchen(ordner, 0), 0);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    // Leaves the newer setup as the only candidate in the folder.
    fs::remove(ordner + "Velmorin-Setup-gleich.exe");
    MitVersion(ordner + "Velmorin-Setup-neu.exe", Geaendert(3, 1));
    // 7 answers no and 6 answers yes. The search returns 1 for both, so its result tells that a
    // setup was offered; whether it was accepted shows only in WartendesSetup.
    testenv::Dialogs().Answer(7);
    EXPECT_EQ(System_klasse::LokalesSetupSuchen(ordner, 0), 1);
    EXPECT_TRUE(System_klasse::WartendesSetup.empty());
    const std::string text = testenv::Dialogs().Shown().back().text;
    EXPECT_EQ(text, std::string("Newer.\n\nCurrent Version:  ") + platform::OwnFileVersion() +
                        "\n\nNew Version:      " + Geaendert(3, 1) + "\n\nTake it?");
    testenv::Dialogs().Answer(6);
    // The second argument 1 turns on the daily limit. The earlier calls with 0 did not use up the
    // day, so this one still asks, and only the next finds the day spent.
    EXPECT_EQ(System_klasse::LokalesSetupSuchen(ordner, 1), 1);
    EXPECT_EQ(System_klasse::WartendesSetup, ordner + "Velmorin-Setup-neu.exe");
    // Once a day: the same day looks no more.
    EXPECT_EQ(System_klasse::LokalesSetupSuchen(ordner, 1), 0);
}

TEST(UpdateCheck, TheDownloadersSetupIsOfferedAndTheHandShakeFilesGo)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning);
    Aufraeumen aufraeumen;
    SetLanguageTexts({{612, "Nothing fetched."}, {613, "Take the fetched setup?"}, {608, "Not found:"}});
    const String_class austausch = System_klasse::ExchangeVerzeichnis();
    // LogVerzeichnis creates the log folder and with it the exchange folder, into which the
    // replaced downloader function writes later.
    System_klasse::TextDateiSchreiben(System_klasse::LogVerzeichnis() + "TorvaleLastFile.dat",
                                      testenv::FreshDir("zuletzt") + "/db.phf");
    // The downloader lies in the program folder: one of this test's own.
    testenv::OwnProgramFolder programm("programm");
    // Has to come after OwnProgramFolder, which decides what ApplikationVerzeichnis returns. The
    // ASSERT stops the test before the removal below could hit a file outside its own folder.
    const String_class downloader = System_klasse::ApplikationVerzeichnis() + "Velmorin-Downloader";
    ASSERT_EQ(std::string(downloader), programm.folder + "Velmorin-Downloader");

    // Without the downloader: told so, and the failure notice.
    fs::remove(std::string(downloader));
    testenv::Dialogs().ClearShown();
    EXPECT_EQ(System_klasse::DownloaderStarten(), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 2u);
    EXPECT_NE(testenv::Dialogs().Shown()[0].text.find("Not found:"), std::string::npos);
    EXPECT_NE(testenv::Dialogs().Shown()[1].text.find("Nothing fetched."), std::string::npos);

    // The file only has to exist. It is not run, because DownloaderAusfuehren is replaced before
    // the next start.
    std::ofstream(std::string(downloader)) << "#!/bin/sh\n";
    // A no gives 0 here, unlike in LokalesSetupSuchen. The last row has a path where the version
    // should be: no question is asked and no setup is noted.
    struct Fall {
        const char* version;  // what the downloader leaves as the version line; null: not needed
        int antwort;          // to the question, 0 for none asked
        int ergebnis;
    } faelle[] = {{"9.9.9.9", 6, 1}, {"9.9.9.9", 7, 0}, {nullptr, 0, 0}, {"../../etc/x", 0, 0}};
    // Static, because a lambda that becomes a plain function pointer cannot capture; for the same
    // reason the exchange folder is fetched again inside it.
    static const char* gVersion = nullptr;
    System_klasse::DownloaderAusfuehren = [](const String_class&) {
        const String_class austausch = System_klasse::ExchangeVerzeichnis();
        // Plays the downloader's part: it takes away the wait file, then leaves either the note
        // that nothing is needed or the version line together with a setup of that name.
        std::remove((austausch + "WaitForDownload.dat").c_str());
        if (!gVersion) {
            std::ofstream(austausch + "DownloadNotNeeded.dat") << "";
            return true;
        }
        // The line ends in "\r\n", but the setup name expected below has no line end, so it must
        // be cut off before the name is built.
        std::ofstream(austausch + "VelmorinCurrentVersion.dat") << gVersion << "\r\n";
        // For "../../etc/x" this opens nothing, since there is no folder "Velmorin-Setup-..", and
        // the failed stream is silent.
        std::ofstream(austausch + "Velmorin-Setup-" + gVersion + ".exe") << "setup";
        return true;
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.version ? f.version : "not needed");
        // Otherwise the setup accepted in the first round would still be there in the second.
        System_klasse::WartendesSetup.clear();
        gVersion = f.version;
        testenv::Dialogs().ClearShown();
        // An answer is prepared only for rounds in which a question is expected.
        if (f.antwort)
            testenv::Dialogs().Answer(f.antwort);
        EXPECT_EQ(System_klasse::DownloaderStarten(), f.ergebnis);
        // The installed version's file stays in the exchange folder; the four files checked next
        // must be gone whatever the outcome.
        EXPECT_EQ(platform::Exists(austausch + "VelmorinInstalledVersion.dat"), true);
        for (const char* datei : {"WaitForDownload.dat", "DownloadActive.dat", "DownloadNotNeeded.dat",
                                  "VelmorinCurrentVersion.dat"})
            EXPECT_FALSE(platform::Exists(austausch + datei)) << datei;
        if (f.ergebnis)
            EXPECT_EQ(System_klasse::WartendesSetup, austausch + "Velmorin-Setup-9.9.9.9.exe");
        else
            EXPECT_TRUE(System_klasse::WartendesSetup.empty());
        if (!f.version)
            EXPECT_TRUE(testenv::Dialogs().Shown().empty());
    }
    fs::remove(std::string(downloader));
}
