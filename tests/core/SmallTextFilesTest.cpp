#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/File.h"
#include "core/System.h"
#include "platform/FileFaults.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
void Schreiben(const std::string& pfad, const std::string& bytes)
{
    std::ofstream(pfad, std::ios::binary) << bytes;
}

std::string Lesen(const std::string& pfad)
{
    std::ifstream in(pfad, std::ios::binary);
    std::stringstream inhalt;
    inhalt << in.rdbuf();
    return inhalt.str();
}

int Eintraege(const std::string& ordner)
{
    return static_cast<int>(std::distance(fs::directory_iterator(ordner), fs::directory_iterator()));
}
}  // namespace

TEST(SmallTextFiles, WritingReplacesTheWholeFile)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55006);
    const std::string dir = testenv::FreshDir("text-write") + "/";
    const std::string pfad = dir + "TorvaleLastFile.dat";

    Schreiben(pfad, "old content that is longer\r\nsecond\r\n");
    ::chmod(pfad.c_str(), 0444);
    EXPECT_EQ(System_klasse::TextDateiSchreiben(pfad, "new"), 1);
    EXPECT_EQ(Lesen(pfad), "new\r\n");
    EXPECT_NE(fs::status(pfad).permissions() & fs::perms::owner_write, fs::perms::none);

    EXPECT_EQ(System_klasse::TextDateiSchreiben(pfad, ""), 1);
    EXPECT_EQ(Lesen(pfad), "\r\n");
    EXPECT_EQ(System_klasse::TextDateiSchreiben(pfad, "a\nb"), 1);
    EXPECT_EQ(Lesen(pfad), "a\r\nb\r\n");
    // Another letter case names the same file.
    EXPECT_EQ(System_klasse::TextDateiSchreiben(dir + "TORVALELASTFILE.DAT", "x"), 1);
    EXPECT_EQ(Lesen(pfad), "x\r\n");
    EXPECT_EQ(Eintraege(dir), 1);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());

    EXPECT_EQ(System_klasse::TextDateiSchreiben(dir + "missing/x.txt", "x"), 0);
    ASSERT_EQ(testenv::Dialogs().Shown().size(), 1u);
    EXPECT_EQ(testenv::Dialogs().Shown()[0].textId, 55006);
}

TEST(SmallTextFiles, FirstLine)
{
    const std::string dir = testenv::FreshDir("text-first") + "/";
    EXPECT_EQ(System_klasse::ErsteZeileLesen(dir + "missing.txt"), "");
    Schreiben(dir + "a.txt", "first\r\nsecond\r\n");
    EXPECT_EQ(System_klasse::ErsteZeileLesen(dir + "a.txt"), "first");
    EXPECT_EQ(System_klasse::ErsteZeileLesen(dir + "A.TXT"), "first");
    Schreiben(dir + "b.txt", "\r\nsecond\r\n");
    EXPECT_EQ(System_klasse::ErsteZeileLesen(dir + "b.txt"), "");
    Schreiben(dir + "c.txt", "");
    EXPECT_EQ(System_klasse::ErsteZeileLesen(dir + "c.txt"), "");
    Schreiben(dir + "d.txt", std::string(300, 'x') + "\r\n");
    EXPECT_EQ(System_klasse::ErsteZeileLesen(dir + "d.txt"), std::string(255, 'x'));
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// A file whose read fails (a share that fails it; here an attribute of the system that refuses
// to be read) reads as empty for these readers without a serious error on the screen: they run
// while receiving, where nobody is there to answer. Its reader learns of it as of a failed read.
TEST(SmallTextFiles, AFirstLineWhoseReadFailsIsEmptyWithoutAWord)
{
    const std::string unreadable = "/sys/class/net/lo/speed";
    std::ifstream probe(unreadable);
    std::string line;
    if (!probe.is_open() || std::getline(probe, line))
        GTEST_SKIP() << unreadable << " is not there or reads here";
    EXPECT_EQ(System_klasse::ErsteZeileLesen(unreadable), "");
    File_klasse datei;
    datei.NameSetzen(unreadable);
    datei.FehlerAnzeigen() = 0;
    ASSERT_EQ(datei.TextOeffnen("rt"), 0);
    char zeile[64] = {};
    EXPECT_EQ(datei.ZeileLesen(0, zeile, sizeof zeile), 32);
    EXPECT_EQ(datei.Fehler().Art, kFileErrorRead);
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

TEST(SmallTextFiles, AppendingNeedsAnExistingFile)
{
    const std::string dir = testenv::FreshDir("text-append") + "/";
    EXPECT_EQ(System_klasse::ZeileAnhaengen(dir + "missing.txt", "x"), 0);
    EXPECT_FALSE(fs::exists(dir + "missing.txt"));
    Schreiben(dir + "a.txt", "a\r\n");
    EXPECT_EQ(System_klasse::ZeileAnhaengen(dir + "a.txt", "b"), 1);
    EXPECT_EQ(Lesen(dir + "a.txt"), "a\r\nb\r\n");
}

TEST(SmallTextFiles, PrependingKeepsABoundedNumberOfOldLines)
{
    const std::string dir = testenv::FreshDir("text-prepend") + "/";
    const std::string pfad = dir + "IMPORT-ERROR-REPORT.txt";

    std::string hundert;
    for (int i = 1; i <= 100; ++i)
        hundert += "line " + std::to_string(i) + "\r\n";
    Schreiben(pfad, hundert);
    EXPECT_EQ(System_klasse::ZeileVoranstellen(pfad, "new", 87), 1);
    std::string erwartet = "new\r\n";
    for (int i = 1; i <= 87; ++i)
        erwartet += "line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(Lesen(pfad), erwartet);
    EXPECT_EQ(Eintraege(dir), 1);  // no copy or temporary file left

    // A missing file gets the new text only; a text with line feeds adds several lines.
    const std::string neu = dir + "new.txt";
    EXPECT_EQ(System_klasse::ZeileVoranstellen(neu, "one", 87), 1);
    EXPECT_EQ(Lesen(neu), "one\r\n");
    EXPECT_EQ(System_klasse::ZeileVoranstellen(neu, "a\nb\nc", 87), 1);
    EXPECT_EQ(Lesen(neu), "a\r\nb\r\nc\r\none\r\n");

    // The text after the last line end is no line: repeated calls add no empty lines, while
    // empty lines inside the file are kept.
    const std::string drei = dir + "three.txt";
    Schreiben(drei, "x\r\n\r\nz\r\n");
    System_klasse::ZeileVoranstellen(drei, "1", 87);
    System_klasse::ZeileVoranstellen(drei, "2", 87);
    EXPECT_EQ(Lesen(drei), "2\r\n1\r\nx\r\n\r\nz\r\n");
    // A last line without a line end is carried over.
    Schreiben(drei, "x\r\ny");
    System_klasse::ZeileVoranstellen(drei, "1", 1);
    EXPECT_EQ(Lesen(drei), "1\r\nx\r\n");
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}

// A log of the exchange folder's LOG that another account swapped for a link to a file of the
// user's: the new line is never written together with the file's bytes, and that file stays.
TEST(SmallTextFiles, PrependingReadsNoOldLinesThroughALink)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::Warning, 55007);  // the log cannot be read
    const std::string privat = testenv::FreshDir("text-private") + "/notes.txt";
    Schreiben(privat, "the user's own notes\n");
    ASSERT_EQ(::chmod(privat.c_str(), 0600), 0);
    const std::string log = System_klasse::LogVerzeichnis();
    const std::string pfad = log + "IMPORT-ERROR-REPORT.txt";
    fs::remove(pfad);
    fs::create_symlink(privat, pfad);

    System_klasse::ZeileVoranstellen(pfad, "a new entry", 199);

    EXPECT_EQ(Lesen(privat), "the user's own notes\n");
    struct stat info {};
    ASSERT_EQ(::stat(privat.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    for (const auto& eintrag : fs::recursive_directory_iterator(log))
        if (fs::is_regular_file(eintrag.symlink_status()))
            EXPECT_EQ(Lesen(eintrag.path().string()).find("own notes"), std::string::npos) << eintrag.path();
}

TEST(SmallTextFiles, ValueOfAKey)
{
    const std::string dir = testenv::FreshDir("text-value") + "/";
    EXPECT_EQ(System_klasse::WertAusDateiLesen(dir + "missing.ini", "PATH="), "");
    Schreiben(dir + "a.ini", "# settings\r\nPATH= \r\nname path=/data/first more\r\nPATH=/data/second\r\n");
    EXPECT_EQ(System_klasse::WertAusDateiLesen(dir + "a.ini", "PATH="), "/data/first");
    EXPECT_EQ(System_klasse::WertAusDateiLesen(dir + "a.ini", "Title="), "");
}

// A file that opens for reading only in binary mode at the last attempt (a share replacing it
// just then) holds no lines for these readers: nothing is read, no serious error stands on the
// screen, and the old lines of a log are kept rather than dropped.
TEST(SmallTextFiles, AFileThatOpensOnlyInBinaryModeReadsAsNotOpened)
{
    const std::string dir = testenv::FreshDir("text-binary") + "/";
    Schreiben(dir + "stamp.dat", "123456\r\nTorvale\r\nhost\r\n");
    Schreiben(dir + "report.txt", "old\r\n");
    const std::string rule = "open EIO count=2 " + fs::canonical(dir).string() + "/";
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"first line", [&] { EXPECT_EQ(System_klasse::ErsteZeileLesen(dir + "stamp.dat"), ""); }},
        {"value", [&] { EXPECT_EQ(System_klasse::WertAusDateiLesen(dir + "stamp.dat", "Tor"), ""); }},
        {"receiver",
         [&] {
             String_class programm, computer;
             EXPECT_EQ(System_klasse::PollingEmpfaengerLesen(dir, programm, computer), -1);
             EXPECT_EQ(std::string(programm) + std::string(computer), "");
         }},
        {"prepending",
         [&] {
             EXPECT_EQ(System_klasse::ZeileVoranstellen(dir + "report.txt", "new", 10), 1);
             EXPECT_EQ(Lesen(dir + "report.txt"), "old\r\n");
         }},
    };
    Schreiben(dir + "RxDLL_LastPolling.dat", "123456\r\nTorvale\r\nhost\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::SetFileFaults(rule));
        c.call();
        platform::ClearFileFaults();
    }
    EXPECT_TRUE(testenv::Dialogs().Shown().empty());
}
