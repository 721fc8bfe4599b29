/*
 * Drives the language bundle loader and the version record reader against the real bundles in the
 * program folder, against damaged copies written to a fresh folder, and against module records put
 * in by hand. A load takes effect beyond the manager that made it: texts fetched by number and
 * bundle paths come from the bundle in use, although neither call is given the manager. The
 * substituted module record is likewise set on the class, not on an object. The fixture therefore
 * releases the bundle and drops the record after each test, so that the next one starts from the
 * program's own state.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileVersion.h"
#include "platform/Root.h"
#include "tests/support/TestEnv.h"
#include "ui/LanguageTexts.h"
#include "ui/ResourceManager.h"

// The build puts V_GERMAN.rcc and V_ENGLIS.rcc into the program folder, beside this test.
namespace {
using Record = ResourceManager_class::ModuleRecord;

// The string starts with text in it, so an empty result shows that a missing bundle yields no
// text, not that an untouched string was empty from the start.
String_class TextOf(int id)
{
    String_class text("before");
    return text.LoadText(id);
}

// A file that cannot be opened gives an empty string, not an error, so a caller that depends on
// the content has to check the size itself.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes can be read back as soon as the function returns.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Puts together four bytes, highest first: 00 00 01 02 gives 258. Each byte goes through unsigned
// char because a plain char may be signed, and a byte from 0x80 up would then spread ones over the
// higher bytes. The caller must make sure that at + 3 still lies inside the string.
uint32_t Be32(const std::string& b, std::size_t at)
{
    return static_cast<uint32_t>(
        static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
        static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
}

// Overwrites four bytes in place with shifts of 24, 16, 8 and 0, so 0x7FFFFFF0 becomes 7F FF FF
// F0. The length stays the same, which keeps the bundle's other offsets valid.
void SetBe32(std::string& b, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before setenv, since the pointer from getenv may no longer hold
        // once the variable is changed.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        // A variable that was not set before is removed again, not left behind empty; the optional
        // keeps the two cases apart.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// GoogleTest builds a new fixture for each test, so the manager is fresh each time, but the bundle
// in use and the module record are not part of it and need the explicit cleanup.
class ResourceManagerTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early. Freeing is also right for tests that hold
    // no bundle, because the call accepts that.
    void TearDown() override
    {
        manager_.FreeLanguageLibrary(1);
        ResourceManager_class::SetOwnModuleRecord(std::nullopt);
    }

    const std::vector<DialogRequest>& Shown() const { return testenv::Dialogs().Shown(); }

    // Ends in '/': file names are appended to it directly, and the folder test cuts off exactly
    // that one character.
    const std::string bin_ = platform::ProgramFolder();
    ResourceManager_klasse manager_;
};
}  // namespace

TEST_F(ResourceManagerTest, TheLowByteOfTheLanguageChoosesTheBundle)
{
    struct Case {
        uint16_t language;
        const char* file;
        const char* yes;
    };
    // 1031 is 0x0407, so its low byte is 7, as in 0x0807, 0x0C07 and 0x0107: German whatever the
    // high byte says. The other low bytes, 0x09, 0x0C, 0x10 and 0x13, all lead to the English
    // bundle. No bundle is freed between the cases, so each load also replaces the one before.
    const Case cases[] = {
        {1031, "V_GERMAN.rcc", "Ja"},    {0x0807, "V_GERMAN.rcc", "Ja"},  {0x0C07, "V_GERMAN.rcc", "Ja"},
        {0x0107, "V_GERMAN.rcc", "Ja"},  {9, "V_ENGLIS.rcc", "Yes"},      {0x0409, "V_ENGLIS.rcc", "Yes"},
        {0x040C, "V_ENGLIS.rcc", "Yes"}, {0x0410, "V_ENGLIS.rcc", "Yes"}, {0x0413, "V_ENGLIS.rcc", "Yes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager_.LoadLanguageLibrary(c.language, "", 1), 1) << c.language;
        EXPECT_EQ(manager_.LibraryPath(), bin_ + c.file) << c.language;
        EXPECT_TRUE(manager_.HoldsLibrary());
        EXPECT_EQ(TextOf(506), c.yes) << c.language;
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ResourceManagerTest, LanguageZeroTakesTheSystemLanguage)
{
    {
        // LC_ALL outranks the other locale variables, so the result does not depend on the
        // machine's settings. The Swiss region shows that the language part decides.
        ScopedEnv locale("LC_ALL", "de_CH.UTF-8");
        ASSERT_EQ(manager_.LoadLanguageLibrary(0, "", 1), 1);
        EXPECT_EQ(manager_.LibraryPath(), bin_ + "V_GERMAN.rcc");
    }
    {
        // There is no French bundle, so a French system gets the English one.
        ScopedEnv locale("LC_ALL", "fr_FR.UTF-8");
        ASSERT_EQ(manager_.LoadLanguageLibrary(0, "", 1), 1);
        EXPECT_EQ(manager_.LibraryPath(), bin_ + "V_ENGLIS.rcc");
    }
}

TEST_F(ResourceManagerTest, AFolderIsTrimmedAndGetsItsSeparator)
{
    const std::string folder = bin_.substr(0, bin_.size() - 1);  // without the trailing '/'
    // Blanks on both sides must go and the '/' must be added, otherwise the path would name no
    // existing file.
    ASSERT_EQ(manager_.LoadLanguageLibrary(9, "  " + folder + "  ", 1), 1);
    EXPECT_EQ(manager_.LibraryPath(), bin_ + "V_ENGLIS.rcc");
    EXPECT_EQ(TextOf(507), "No");
}

TEST_F(ResourceManagerTest, AMissingBundleIsReportedInTheLanguageAndTheProgramGoesOn)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SystemModal);
    const std::string folder = testenv::FreshDir("no-bundles") + "/";
    struct Case {
        uint16_t language;
        std::string text;
    };
    // Bundle and message language are chosen separately: 0x040C, 0x080C and 0x0410 look for the
    // English bundle, yet the message comes in French or Italian. 0x0413 has no message of its own
    // and gets the English one.
    const Case cases[] = {
        {1031, "Bibliothek '" + folder + "V_GERMAN.rcc' nicht gefunden !"},
        {0x0807, "Bibliothek '" + folder + "V_GERMAN.rcc' nicht gefunden !"},
        {0x040C, "Biblioteque '" + folder + "V_ENGLIS.rcc' ne pas trouver !"},
        {0x080C, "Biblioteque '" + folder + "V_ENGLIS.rcc' ne pas trouver !"},
        {0x0410, "Biblioteca '" + folder + "V_ENGLIS.rcc' non locato !"},
        {9, "Library '" + folder + "V_ENGLIS.rcc' not found !"},
        {0x0413, "Library '" + folder + "V_ENGLIS.rcc' not found !"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(manager_.LoadLanguageLibrary(1031, "", 0), 1);  // a bundle in use before
        // Cleared after the preparing load, so that the count of one below covers the failing load
        // alone.
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(manager_.LoadLanguageLibrary(c.language, folder, 1), 0) << c.language;
        ASSERT_EQ(Shown().size(), 1u) << c.language;
        EXPECT_EQ(Shown()[0].kind, DialogRequest::Kind::SystemModal);
        EXPECT_EQ(Shown()[0].caption, "Velmorin");
        EXPECT_EQ(Shown()[0].text, c.text);
        // The bundle held before is released: no texts, no bundle files.
        EXPECT_FALSE(manager_.HoldsLibrary());
        EXPECT_EQ(TextOf(506), "");
        EXPECT_EQ(BundleResourcePath("texts.txt"), "");
    }

    testenv::Dialogs().ClearShown();
    EXPECT_EQ(manager_.LoadLanguageLibrary(9, folder, 0), 0);  // without the error flag: silent
    EXPECT_TRUE(Shown().empty());
    // The path of the file looked for stays readable after a failed load.
    EXPECT_EQ(manager_.LibraryPath(), folder + "V_ENGLIS.rcc");
}

TEST_F(ResourceManagerTest, ADamagedBundleCountsAsMissing)
{
    testenv::Dialogs().Allow(DialogRequest::Kind::SystemModal);
    const std::string good = ReadBytes(bin_ + "V_ENGLIS.rcc");
    ASSERT_GT(good.size(), 100u);
    // The header holds the tree's offset at byte 8. The tree is the last part of the file and its
    // nodes take 22 bytes each, so the rest of the file divided by 22 gives their number.
    const uint32_t tree = Be32(good, 8);
    const std::size_t nodes = (good.size() - tree) / 22;

    std::string fileBeyondEnd = good;  // a file entry whose data lies beyond the end
    // Node 0 is the root and is skipped. Bit 2 in the flags marks a folder; only in file entries
    // do the four bytes at 10 hold the data offset, while in folders they name the first child.
    for (std::size_t n = 1; n < nodes; ++n)
        if ((static_cast<unsigned char>(good[tree + n * 22 + 5]) & 2) == 0)
            SetBe32(fileBeyondEnd, tree + n * 22 + 10, 0x7FFFFFF0u);
    std::string childBeyondEnd = good;  // the root's children lie past the last node
    // Nodes count from 0, so the number of nodes is the first index past the end.
    SetBe32(childBeyondEnd, tree + 10, static_cast<uint32_t>(nodes));
    std::string loop = good;  // the root is its own child
    // One child, and that child is node 0 itself: a walk that does not watch for this would never
    // end.
    SetBe32(loop, tree + 6, 1);
    SetBe32(loop, tree + 10, 0);
    std::string nameBeyondEnd = good;
    // 22 bytes into the tree begins node 1, whose first four bytes are its name's offset.
    SetBe32(nameBeyondEnd, tree + 22, 0x7FFFFFF0u);
    // File entries marked compressed (zlib 1, zstd 4): Qt would inflate any size they claim.
    std::string zlib = good, zstd = good;
    for (std::size_t n = 1; n < nodes; ++n)
        if ((static_cast<unsigned char>(good[tree + n * 22 + 5]) & 2) == 0) {
            // The bit is added to the flags already there; the data stays as it was, so the mark
            // alone must be enough for the refusal.
            zlib[tree + n * 22 + 5] = static_cast<char>(good[tree + n * 22 + 5] | 1);
            zstd[tree + n * 22 + 5] = static_cast<char>(good[tree + n * 22 + 5] | 4);
        }

    // The first entry's name made empty, "." or "..", or given a '/'.
    const uint32_t names = Be32(good, 16);
    // Name offsets count from the start of the name table, not of the file, so both are added.
    const std::size_t firstName = names + Be32(good, tree + 22);
    // A name entry is a two-byte length in UTF-16 units, a four-byte hash and then the characters,
    // hence the 6. As many bytes are replaced as are put in, so nothing after them moves; the hash
    // stays that of the old name. For ".." the length is 2 and four bytes are written.
    const auto renamed = [&](int length, const std::string& utf16) {
        std::string bytes = good;
        bytes[firstName] = 0;
        bytes[firstName + 1] = static_cast<char>(length);
        bytes.replace(firstName + 6, utf16.size(), utf16);
        return bytes;
    };
    // The length 2 must be given, because the literal begins with a zero byte and would otherwise
    // end up as an empty string.
    const std::string dot("\0.", 2), slash("\0/", 2);

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty name", renamed(0, "")},
        {"name .", renamed(1, dot)},
        {"name ..", renamed(2, dot + dot)},
        {"name with a slash", renamed(1, slash)},
        {"empty", ""},
        {"no bundle", "this is not a bundle at all"},
        {"header only", good.substr(0, 24)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"file data beyond the end", fileBeyondEnd},
        {"child beyond the end", childBeyondEnd},
        {"tree with a loop", loop},
        {"name beyond the end", nameBeyondEnd},
        {"compressed entries", zlib},
        {"zstd entries", zstd},
    };
    const std::string folder = testenv::FreshDir("damaged-bundle");
    for (const auto& c : cases) {
        // All cases use the same path, so a refused bundle must leave nothing behind that would
        // disturb the next load, least of all the whole bundle at the end.
        WriteBytes(folder + "/V_ENGLIS.rcc", c.bytes);
        ASSERT_EQ(manager_.LoadLanguageLibrary(1031, "", 0), 1);  // a bundle in use before
        testenv::Dialogs().ClearShown();
        EXPECT_EQ(manager_.LoadLanguageLibrary(9, folder, 1), 0) << c.what;
        ASSERT_EQ(Shown().size(), 1u) << c.what;
        EXPECT_EQ(Shown()[0].text, "Library '" + folder + "/V_ENGLIS.rcc' not found !");
        EXPECT_EQ(TextOf(501), "") << c.what;
    }
    WriteBytes(folder + "/V_ENGLIS.rcc", good);  // the same place with a whole bundle
    EXPECT_EQ(manager_.LoadLanguageLibrary(9, folder, 1), 1);
    EXPECT_EQ(TextOf(501), "OK");
}

TEST_F(ResourceManagerTest, LoadingAgainReleasesTheFirstBundle)
{
    ASSERT_EQ(manager_.LoadLanguageLibrary(1031, "", 1), 1);
    // Fetched while the German bundle is in use; after the switch the same call answers for the
    // English one.
    const std::string first = BundleResourcePath("texts.txt");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(first)));
    ASSERT_EQ(manager_.LoadLanguageLibrary(9, "", 1), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(first)));
    // The two bundles have different paths, so a path kept from before the switch finds nothing
    // instead of reading the other language.
    EXPECT_NE(BundleResourcePath("texts.txt"), first);
    EXPECT_EQ(TextOf(506), "Yes");
}

TEST_F(ResourceManagerTest, FreeTakesTheBundleOutOfUseAndReleasesItOnlyWhenAsked)
{
    ASSERT_EQ(manager_.LoadLanguageLibrary(9, "", 1), 1);
    // Must be fetched before the first free, which makes the same call return an empty path; the
    // kept path is what shows whether the bundle is still loaded.
    const QString texts = QString::fromStdString(BundleResourcePath("texts.txt"));

    // With 0 the bundle only goes out of use: texts and paths are gone, but it stays held until a
    // call with 1.
    EXPECT_EQ(manager_.FreeLanguageLibrary(0), 1);
    EXPECT_EQ(manager_.LibraryPath(), "");
    EXPECT_EQ(TextOf(506), "");
    EXPECT_EQ(BundleResourcePath("texts.txt"), "");
    EXPECT_TRUE(manager_.HoldsLibrary());
    EXPECT_TRUE(QFile::exists(texts));  // still loaded

    EXPECT_EQ(manager_.FreeLanguageLibrary(1), 1);
    EXPECT_FALSE(manager_.HoldsLibrary());
    EXPECT_FALSE(QFile::exists(texts));
    EXPECT_EQ(manager_.FreeLanguageLibrary(1), 1);  // nothing held
}

TEST_F(ResourceManagerTest, ProductVersionNumbersAndTexts)
{
    struct Case {
        const char* product;
        unsigned short major, minor, release, build;
        const char* withoutBuild;
        const char* withBuild;
        const char* dotted;
    };
    const Case cases[] = {
        {"4, 9, 2, 0", 4, 9, 2, 0, "4.9.2", "4.9.2.0", "4.9.2.0"},
        {"4,9,2,7", 4, 9, 2, 7, "4.9.2", "4.9.2.7", "4.9.2.7"},
        {"4.9.2.0", 0, 0, 0, 4, "0.0.0", "0.0.0.4", "4.9.2.0"},  // no commas: all goes to the build
        {"4, 9", 4, 0, 0, 9, "4.0.0", "4.0.0.9", "4.9"},
        {"  10 ,x, 3 , 65535", 10, 0, 3, 65535, "10.0.3", "10.0.3.65535", "10.x.3.65535"},
    };
    for (const Case& c : cases) {
        // Both version fields get the same text, so one expected dotted text serves for the file
        // version and the product version.
        ResourceManager_class::SetOwnModuleRecord(
            Record{"/opt/velmorin/Torvale", c.product, "Velmorin", c.product});
        EXPECT_EQ(manager_.ReadVersionInfo(0), 1) << c.product;
        EXPECT_EQ(manager_.GetMajorVersion(), c.major) << c.product;
        EXPECT_EQ(manager_.GetMinorVersion(), c.minor) << c.product;
        EXPECT_EQ(manager_.GetReleaseNumber(), c.release) << c.product;
        EXPECT_EQ(manager_.GetBuildNumber(), c.build) << c.product;
        EXPECT_EQ(manager_.GetProductVersion(), c.product);
        EXPECT_EQ(manager_.VersionsTextErmitteln(0), c.withoutBuild);
        EXPECT_EQ(manager_.VersionsTextErmitteln(1), c.withBuild);

        ModulInfo_klasse info;
        manager_.VersionsDatenErmitteln(info);
        EXPECT_EQ(info.Firma, "Velmorin");
        EXPECT_EQ(info.DateiVersion, c.dotted);
        EXPECT_EQ(info.ProduktVersion, c.dotted);
        EXPECT_EQ(info.Major, c.major);
        EXPECT_EQ(info.Build, c.build);
    }
}

TEST_F(ResourceManagerTest, AMissingVersionValueGivesZeroAndEmptyTexts)
{
    ResourceManager_class::SetOwnModuleRecord(
        Record{"/opt/velmorin/Torvale.exe", std::nullopt, std::nullopt, std::nullopt});
    // The 0 reports that values are missing; the calls that follow must still give usable answers.
    EXPECT_EQ(manager_.ReadVersionInfo(0), 0);
    EXPECT_EQ(manager_.VersionsTextErmitteln(1), "0.0.0.0");
    EXPECT_EQ(manager_.GetCompanyName(), "");
    EXPECT_EQ(manager_.GetFileVersion(), "");
    // The module name comes from the path, without folder and extension, so it needs none of the
    // version values.
    EXPECT_EQ(manager_.GetModuleName(), "Torvale");

    ResourceManager_class::SetOwnModuleRecord(
        Record{"/opt/velmorin/Torvale", "1, 2, 3, 4", std::nullopt, "1, 2, 3, 4"});
    EXPECT_EQ(manager_.ReadVersionInfo(0), 0);  // the company is missing
    // One missing value does not discard the others: the result is 0, yet the version numbers have
    // been read.
    EXPECT_EQ(manager_.VersionsTextErmitteln(1), "1.2.3.4");
}

TEST_F(ResourceManagerTest, TheModuleNameGivesTheTitle)
{
    // The name without folder and extension must match as a whole: "Kalvenor2" only begins like a
    // known module and gets the general title, as "Torvale" does.
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/opt/velmorin/Torvale", "Velmorin"},
        {"/opt/velmorin/Lumdrake", "Lumdrake"},
        {"/opt/velmorin/Brisault.so", "HFA Receiver Module"},
        {"/opt/velmorin/kalvenor.so", "Octopus Receiver Module"},
        {"/opt/velmorin/Semtiva.so", "PDIF / DICOM Receiver Module"},
        {"/opt/velmorin/Kalvenor2.so", "Velmorin"},
    };
    for (const auto& c : cases) {
        // Only the path differs between the cases, so the title can depend on nothing else. Two
        // blanks separate it from the version.
        ResourceManager_class::SetOwnModuleRecord(Record{c.path, "4, 9, 2, 0", "Velmorin", "4, 9, 2, 0"});
        EXPECT_EQ(manager_.ModulTitelErmitteln(1), std::string(c.title) + "  4.9.2.0") << c.path;
    }
    // With the German bundle in use a plug-in's title is German, never half of each.
    ASSERT_EQ(manager_.LoadLanguageLibrary(1031, "", 1), 1);
    ResourceManager_class::SetOwnModuleRecord(
        Record{"/opt/velmorin/Semtiva.so", "4, 9, 2, 0", "Velmorin", "4, 9, 2, 0"});
    EXPECT_EQ(manager_.ModulTitelErmitteln(1), "PDIF / DICOM Empfangsmodul  4.9.2.0");
    manager_.FreeLanguageLibrary(1);
}

TEST_F(ResourceManagerTest, TheRunningModuleAndTheBundleCarryTheProjectVersion)
{
    // The running module is this test program; its record is compiled in.
    manager_.FreeLanguageLibrary(0);  // no bundle in use
    EXPECT_EQ(manager_.ReadVersionInfo(0), 1);
    // The name of the test program itself; if its build target is renamed, the expectations here
    // must follow.
    EXPECT_EQ(manager_.GetModuleName(0), "test_ui");
    EXPECT_EQ(manager_.VersionsTextErmitteln(1), platform::OwnFileVersion());
    EXPECT_EQ(manager_.ModulTitelErmitteln(1), "Velmorin  " + std::string(platform::OwnFileVersion()));
    EXPECT_EQ(manager_.GetModuleName(1), "test_ui");  // no bundle in use: the module itself

    ASSERT_EQ(manager_.LoadLanguageLibrary(1031, "", 1), 1);
    // With 1 the record is read from the bundle in use instead of the running module.
    EXPECT_EQ(manager_.ReadVersionInfo(1), 1);
    EXPECT_EQ(manager_.GetModuleName(1), "V_GERMAN");
    // Holds only while bundle and program are built with the same version; a bundle left over from
    // an older build fails here.
    EXPECT_EQ(manager_.GetProductVersion(1), manager_.GetProductVersion(0));
    EXPECT_EQ(manager_.GetCompanyName(1), manager_.GetCompanyName(0));
    // Reading the bundle's record must not displace the module's own.
    EXPECT_EQ(manager_.GetModuleName(0), "test_ui");
}
