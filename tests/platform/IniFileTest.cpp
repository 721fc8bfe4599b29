/*
 * Checks INI reading and writing through GetPrivateProfileString and WritePrivateProfileString on
 * real files in test directories. Each case lays down exact bytes or an obstacle, calls the
 * function, then compares the returned text or the whole file. The file is compared byte for byte,
 * so a changed line ending, comment or neighbouring key fails the test as surely as a wrong value.
 * Within a test the calls build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/IniFile.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

namespace {
void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps each \r\n as written, and trunc drops whatever the file held before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A missing file and an empty one both come back as an empty string, so only fs::exists can
    // tell them apart.
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(IniFile, ReadsLikeTheWindowsProfileFunctions)
{
    const std::string path = testenv::FreshDir("ini-read") + "/Halvik.INI";
    // The line endings are mixed on purpose: \r\n up to the second receiver header, a bare \n from
    // there on. Com1_Baudrate and the section itself both occur twice, to show which one counts.
    WriteBytes(path,
               "; receiver settings\r\n"
               "top=outside any section\r\n"
               "[Receiver]\r\n"
               "  Com1_Baudrate =  9600  \r\n"
               "Com1_DateFormat=\"DDmmYY\"\r\n"
               "Quoted='  padded  '\r\n"
               "Com1_Baudrate=1200\r\n"
               "no equals sign here\r\n"
               "Empty=\r\n"
               "[receiver]\n"
               "Com2_Baudrate=4800\n"
               "[Other]\n"
               "Com2_Baudrate=300\n");

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Receiver", "Com1_Baudrate", "9600"},      // trimmed; the first of two keys wins
        {"RECEIVER", "com1_baudrate", "9600"},      // section and key ignore letter case
        {" Receiver ", " Com1_Baudrate ", "9600"},  // blanks around the names do not count
        {"Receiver", "Com1_DateFormat", "DDmmYY"},  // one pair of quotes removed
        {"Receiver", "Quoted", "  padded  "},      {"Receiver", "Empty", ""},
        {"Receiver", "Com2_Baudrate", "dflt"},  // only the first matching section is read
        {"Other", "Com2_Baudrate", "300"},         {"Receiver", "top", "dflt"},
        {"Missing", "Com1_Baudrate", "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // "dflt" marks a lookup that found nothing. Empty therefore expects "" and not "dflt": a
        // key with no text after its equals sign still counts as present.
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", path), c.expected);
    }
    EXPECT_EQ(GetPrivateProfileString("Receiver", "x", "dflt  ", path),
              "dflt");  // default trimmed at the end
    // A file that does not exist reads like a missing key.
    EXPECT_EQ(GetPrivateProfileString("Receiver", "Com1_Baudrate", "dflt", path + ".missing"), "dflt");
}

TEST(IniFile, WritesChangeOnlyWhatTheyName)
{
    const std::string dir = testenv::FreshDir("ini-write");
    const std::string path = dir + "/Halvik.INI";
    WriteBytes(path,
               "; comment stays\r\n"
               "[Receiver]\r\n"
               "Com1_Baudrate=9600\r\n"
               "Com1_DateFormat=DDmmYY\r\n"
               "\r\n"
               "[Other]\r\n"
               "Key=1\r\n");

    // The match ignores case and only the value changes: the file keeps its own spelling,
    // Com1_Baudrate, not the caller's.
    EXPECT_TRUE(WritePrivateProfileString("RECEIVER", "com1_baudrate", "1200", path));
    // A new key goes after the section's last key, ahead of the blank line that separates it from
    // [Other].
    EXPECT_TRUE(WritePrivateProfileString("Receiver", "Com2_Baudrate", "4800", path));
    // An unknown section is appended at the end of the file.
    EXPECT_TRUE(WritePrivateProfileString("New", "A", "b c", path));
    EXPECT_EQ(ReadBytes(path),
              "; comment stays\r\n"
              "[Receiver]\r\n"
              "Com1_Baudrate=1200\r\n"
              "Com1_DateFormat=DDmmYY\r\n"
              "Com2_Baudrate=4800\r\n"
              "\r\n"
              "[Other]\r\n"
              "Key=1\r\n"
              "[New]\r\n"
              "A=b c\r\n");

    // A null value removes the key, a null key the whole section.
    EXPECT_TRUE(WritePrivateProfileString("receiver", "COM1_DATEFORMAT", nullptr, path));
    // The header goes together with Key=1, while the blank line above it stays because it belongs
    // to [Receiver].
    EXPECT_TRUE(WritePrivateProfileString("other", nullptr, nullptr, path));
    EXPECT_EQ(ReadBytes(path),
              "; comment stays\r\n"
              "[Receiver]\r\n"
              "Com1_Baudrate=1200\r\n"
              "Com2_Baudrate=4800\r\n"
              "\r\n"
              "[New]\r\n"
              "A=b c\r\n");
    EXPECT_EQ(GetPrivateProfileString("Receiver", "Com1_DateFormat", "gone", path), "gone");

    // Writing creates a missing file; removing from a missing file creates nothing.
    const std::string fresh = dir + "/fresh.ini";
    // Removing what is not there counts as success.
    EXPECT_TRUE(WritePrivateProfileString("S", "K", nullptr, fresh));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "V", fresh));
    EXPECT_EQ(ReadBytes(fresh), "[S]\r\nK=V\r\n");

    // Nothing is left beside the files.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    // Halvik.INI and fresh.ini make two; a leftover temporary file would make three.
    EXPECT_EQ(entries, 2);
}

TEST(IniFile, FailedWriteLeavesTheFileAlone)
{
    const std::string dir = testenv::FreshDir("ini-fail");
    const std::string path = dir + "/missing-folder/x.ini";
    // The parent folder does not exist, and the write reports failure instead of creating it.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", path));
    EXPECT_FALSE(fs::exists(path));

    // A folder in place of the file cannot be read: nothing is written over it.
    const std::string folder = dir + "/folder.ini";
    fs::create_directory(folder);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", folder));
    EXPECT_TRUE(fs::is_directory(folder));
    // Reading has no error result: an unreadable path gives the default too.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "dflt", folder), "dflt");
}
