// The program's paths are 1252 texts, the file system's names UTF-8: platform/ turns one into the
// other at its edge, in work folders and outside them, and refuses a name 1252 cannot hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/QtPath.h"
#include "platform/WorkFolders.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
// Both members spell the same name: the test hands `cp1252` to platform/ and looks on the disk for
// `utf8`.
struct Name {
    const char* cp1252;
    const char* utf8;
};
// ä ö ü ß € and a capital with its umlaut.
constexpr Name kNames[] = {
    {"\xe4rger.OC1", "\xc3\xa4rger.OC1"},
    {"\xf6l.OC1", "\xc3\xb6l.OC1"},
    {"\xfc"
     "ber.OC1",
     "\xc3\xbc"
     "ber.OC1"},
    {"Stra\xdf"
     "e.OC1",
     "Stra\xc3\x9f"
     "e.OC1"},
    {"\x80uro.OC1", "\xe2\x82\xacuro.OC1"},
    {"\xd6"
     "ZTEST.OC1",
     "\xc3\x96ZTEST.OC1"},
};

// A set, as the order of the listing does not matter; the names stay as FindEntries gives them, so
// they compare directly with the 1252 spellings.
std::set<std::string> Listed(const std::string& folder)
{
    std::set<std::string> names;
    for (const platform::DirEntry& entry : platform::FindEntries(folder, "*.OC1"))
        names.insert(entry.name);
    return names;
}
}  // namespace

// Writes through platform/ with 1252 paths and checks with std::filesystem and the raw UTF-8
// bytes, so a conversion wrong in the same way for writing and reading still fails.
TEST(UmlautPaths, NamesOfThePageAreUtf8OnDiskAndListedIn1252InAndOutsideWorkFolders)
{
    const std::string base = testenv::FreshDir("umlauts");
    for (const bool work : {true, false}) {
        SCOPED_TRACE(work ? "work folder" : "plain folder");
        // The literal is split because a hex escape takes every hex digit after it: "\xdfe" would
        // be one escape too large for a char.
        const std::string top = base + (work ? "/Praxis M\xfc"
                                             : "/Stra\xdf"
                                               "e");
        const std::string onDisk = base + (work ? "/Praxis M\xc3\xbc"
                                                : "/Stra\xc3\x9f"
                                                  "e");
        if (work)
            platform::AddWorkFolder(top);
        ASSERT_TRUE(platform::CreateFolders(top + "/Sicherung \xe4"));
        EXPECT_TRUE(fs::is_directory(onDisk + "/Sicherung \xc3\xa4"));
        std::set<std::string> wanted;
        for (const Name& name : kNames) {
            const std::string path = top + "/Sicherung \xe4/" + name.cp1252;
            // The content is the file's own UTF-8 name: it differs for each file, so reading it
            // back shows that the path led to the right file and that contents are not converted.
            ASSERT_TRUE(platform::ReplaceFileAtomically(path, name.utf8)) << name.cp1252;
            EXPECT_TRUE(fs::is_regular_file(onDisk + "/Sicherung \xc3\xa4/" + name.utf8)) << name.utf8;
            std::string bytes;
            EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
            EXPECT_EQ(bytes, name.utf8);
            EXPECT_TRUE(platform::IsPlainFile(path));
            wanted.insert(name.cp1252);
        }
        // Names 1252 cannot hold (a letter it lacks, bytes that are no UTF-8) are left out.
        for (const char* fremd : {"\xc4\x80.OC1", "\xd6.OC1"})
            std::ofstream(onDisk + "/Sicherung \xc3\xa4/" + fremd) << "x";
        // Whole sets are compared, so a foreign name listed in whatever form fails as surely as a
        // missing one.
        EXPECT_EQ(Listed(top + "/Sicherung \xe4"), wanted);
    }
    // Work folders are registered for the whole process, so they are dropped before another test
    // runs.
    platform::ForgetWorkFolders();
}

TEST(UmlautPaths, PathsCrossIntoQtAsUnicodeAndAPathThePageCannotHoldIsRefused)
{
    // The byte 0x80 tells 1252 from Latin-1: here it must become U+20AC, where Latin-1 would give
    // a control character.
    EXPECT_EQ(platform::QtPath("/srv/Praxis M\xfc/\x80"),
              QString::fromUtf8("/srv/Praxis M\xc3\xbc/\xe2\x82\xac"));
    EXPECT_EQ(platform::PathFromQt(QString::fromUtf8("/srv/Praxis M\xc3\xbc/\xc3\x96")),
              "/srv/Praxis M\xfc/\xd6");
    const std::string told = testenv::ErrorOutputOf(
        [] { EXPECT_EQ(platform::PathFromQt(QString::fromUtf8("/srv/\xc4\x80ngel")), ""); });
    EXPECT_NE(told.find("code page 1252 cannot hold"), std::string::npos) << told;
    // Filled beforehand, so that a refusal which empties or half writes the result shows.
    std::string path = "unchanged";
    EXPECT_FALSE(platform::PathFromFileSystem("\xc4\x80", path));
    // 0xd6 is a letter in 1252, but in UTF-8 it opens a two-byte sequence, which ends here too
    // early.
    EXPECT_FALSE(platform::PathFromFileSystem("\xd6", path));
    // A lenient decoder would make 0x2f of these three bytes, a separator inside a name.
    EXPECT_FALSE(platform::PathFromFileSystem("\xe0\x80\xaf", path));  // overlong '/'
    EXPECT_EQ(path, "unchanged");
    platform::ForgetWorkFolders();
}
