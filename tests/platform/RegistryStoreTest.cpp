/*
 * Exercises the registry store through its public calls and checks the hive file behind it: values
 * and names survive a round trip, keys match loosely in spelling, damaged lines are skipped, and
 * parallel writers keep each other's values. The fixture empties the configuration folder before
 * each test, so each one begins without a hive file and must write what it later reads. The last
 * test moves that folder through XDG_CONFIG_HOME and makes lock calls fail on purpose. Both are
 * process-wide, so it has to put them back before another test runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/LockCalls.h"
#include "platform/Registry.h"
#include "platform/Root.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using platform::Registry;
using platform::RegistryHive;
using platform::RegistryType;
using platform::RegistryValue;

namespace {
const RegistryHive kUser = RegistryHive::CurrentUser;

// The name stays empty because WriteValue takes it as an argument of its own. A literal passed
// here ends at its first NUL, so data with zero bytes has to come as a std::string that knows its
// length.
RegistryValue Binary(const std::string& bytes)
{
    return {"", RegistryType::Binary, bytes};
}
RegistryValue Text(const std::string& text)
{
    return {"", RegistryType::String, text};
}

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of the set-up.
        fs::remove_all(platform::ConfigFolder(), ec);
    }
};
}  // namespace

TEST_F(RegistryStore, ValuesRoundTripWithEveryByte)
{
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. The first byte is NUL, which a store working with C strings would cut at.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Texts and names that the line form has to escape.
    const std::vector<std::string> awkward = {
        "",
        " lead and trail ",
        "a=b",
        "back\\slash",
        "[bracket",
        "@at",
        "line\r\nbreak",
        "\tTab\t",
        ";semi",
        "hex:00",
        "sz:x",
        "\x80\xe4\xf6\xfc\xdf\xff",
        "\\x41",
    };
    const std::string key = "Software\\Velmorin\\Torvale Shell\\Preferences\\";

    ASSERT_TRUE(Registry::WriteValue(kUser, key, "Individual settings", Binary(all)));
    for (std::size_t i = 0; i < awkward.size(); ++i) {
        // The data repeats the name around a bar, so the awkward characters are tried at the start
        // and end of the data as well as in the name: "a=b" stores "a=b|a=b", and the empty name
        // stores "|".
        ASSERT_TRUE(Registry::WriteValue(kUser, key, awkward[i], Text(awkward[i] + "|" + awkward[i]))) << i;
    }

    RegistryValue v;
    ASSERT_TRUE(Registry::ReadValue(kUser, key, "Individual settings", v));
    EXPECT_EQ(v.type, RegistryType::Binary);
    EXPECT_EQ(v.data, all);
    for (const std::string& name : awkward) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Registry::ReadValue(kUser, key, name, v));
        EXPECT_EQ(v.type, RegistryType::String);
        EXPECT_EQ(v.data, name + "|" + name);
    }
    // Every value is listed once, in the order written, under its own name.
    const std::vector<RegistryValue> values = Registry::Values(kUser, key);
    // Thirteen awkward names and "Individual settings" make fourteen values. The latter was
    // written first and takes index 0, hence the i + 1 below; a wrong count stops here, before the
    // loop could index past the end.
    ASSERT_EQ(values.size(), awkward.size() + 1);
    for (std::size_t i = 0; i < awkward.size(); ++i)
        EXPECT_EQ(values[i + 1].name, awkward[i]);
}

TEST_F(RegistryStore, KeysAndNamesIgnoreLetterCaseAndOuterBackslashes)
{
    ASSERT_TRUE(Registry::WriteValue(kUser, "Software\\Velmorin\\A\\", "Log Value", Binary("\x01\x02")));
    RegistryValue v;
    EXPECT_TRUE(Registry::ReadValue(kUser, "\\SOFTWARE\\velmorin\\a", "LOG VALUE", v));
    EXPECT_EQ(v.data, "\x01\x02");
    // Overwriting under another spelling replaces the one value.
    ASSERT_TRUE(Registry::WriteValue(kUser, "software\\VELMORIN\\a", "log value", Text("x")));
    EXPECT_EQ(Registry::Values(kUser, "Software\\Velmorin\\A").size(), 1u);
    EXPECT_TRUE(Registry::ReadValue(kUser, "Software\\Velmorin\\A", "Log Value", v));
    EXPECT_EQ(v.type, RegistryType::String);
}

TEST_F(RegistryStore, CreatingAKeyCreatesItsParents)
{
    EXPECT_FALSE(Registry::KeyExists(kUser, "Software"));
    ASSERT_TRUE(Registry::CreateKey(kUser, "Software\\Velmorin\\Torvale Receiver\\"));
    for (const char* key : {"Software", "Software\\Velmorin", "Software\\Velmorin\\Torvale Receiver"})
        EXPECT_TRUE(Registry::KeyExists(kUser, key)) << key;
    // "Torvale" is only the beginning of the created name "Torvale Receiver": keys match by whole
    // parts, not by leading text.
    EXPECT_FALSE(Registry::KeyExists(kUser, "Software\\Velmorin\\Torvale"));
    EXPECT_FALSE(Registry::KeyExists(RegistryHive::LocalMachine, "Software"));
    // The hive is a file of its own in the configuration folder.
    EXPECT_EQ(Registry::HiveFile(kUser), platform::ConfigFolder() + "HKEY_CURRENT_USER.ini");
    EXPECT_TRUE(fs::exists(Registry::HiveFile(kUser)));
}

TEST_F(RegistryStore, MissingOrDamagedValuesAreNotRead)
{
    RegistryValue v;
    EXPECT_FALSE(Registry::ReadValue(kUser, "K", "V", v));  // no hive file at all
    fs::create_directories(platform::ConfigFolder());
    {
        std::ofstream out(Registry::HiveFile(kUser), std::ios::binary);
        // One line for each kind of damage: half a byte, digits that are not hexadecimal, an
        // unknown type prefix and an unknown escape. Only the last line is sound, and its 0A is
        // the single byte "\n".
        out << "[K]\r\nodd=hex:0\r\nbad=hex:zz\r\nkind=dword:1\r\nesc=sz:\\q\r\ngood=hex:0A\r\n";
    }
    for (const char* name : {"odd", "bad", "kind", "esc", "missing"})
        EXPECT_FALSE(Registry::ReadValue(kUser, "K", name, v)) << name;
    ASSERT_TRUE(Registry::ReadValue(kUser, "K", "good", v));
    EXPECT_EQ(v.data, "\n");
    // Listing skips the damaged lines just as reading does, so one of the five is left.
    EXPECT_EQ(Registry::Values(kUser, "K").size(), 1u);

    EXPECT_TRUE(Registry::DeleteValue(kUser, "K", "good"));
    EXPECT_FALSE(Registry::ReadValue(kUser, "K", "good", v));
    // Deleting its last readable value leaves the key in place.
    EXPECT_TRUE(Registry::KeyExists(kUser, "K"));
}

TEST_F(RegistryStore, ConcurrentWritersLoseNothing)
{
    // Each writer rewrites the whole hive; the lock keeps every writer's values.
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // The writer number is captured by value, since the loop goes on changing it while the
        // threads run.
        writers.emplace_back([w] {
            for (int i = 0; i < kValues; ++i)
                Registry::WriteValue(kUser, "Software\\Race",
                                     "w" + std::to_string(w) + "-" + std::to_string(i),
                                     Binary(std::string(100, static_cast<char>(i))));
        });
    }
    for (std::thread& t : writers)
        t.join();
    // All names differ, from w0-0 to w3-24, so 4 * 25 = 100 values must stand. A writer that saved
    // over another's change would lower the count.
    EXPECT_EQ(Registry::Values(kUser, "Software\\Race").size(), static_cast<std::size_t>(kWriters * kValues));
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(platform::ConfigFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "HKEY_CURRENT_USER.ini" || name == "HKEY_CURRENT_USER.ini.lock") << name;
    }
}

namespace {
using testenv::ErrorOutputOf;

// Counts overlapping matches too, as the search resumes one character after each hit: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
}  // namespace

// A configuration folder whose file system gives no locks (a home folder on a share without a
// lock service): the store works there as the only program's, every change is written, and the
// error output says so once. A lock call that fails on the lock file itself (EIO) fails the
// change instead, and says so.
TEST_F(RegistryStore, WithoutLocksInTheConfigurationFolderEveryChangeIsWrittenAndSaidOnce)
{
    // A configuration folder of each run's own: what the process said once of a folder it says
    // no more.
    static int run = 0;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    const std::string oldConfig = old ? old : "";
    // A destructor does the restoring so that it also happens when a failed ASSERT leaves the test
    // early.
    struct Restore {
        std::string config;
        ~Restore()
        {
            platform::SimulateLockFailure(0);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        }
    } restore{oldConfig};
    setenv("XDG_CONFIG_HOME", testenv::FreshDir("config-without-locks" + std::to_string(++run)).c_str(), 1);

    const std::string said = ErrorOutputOf([] {
        platform::SimulateLockFailure(ENOLCK);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(
                Registry::WriteValue(kUser, "Software\\Velmorin", "v" + std::to_string(i), Text("x")));
        EXPECT_TRUE(Registry::DeleteValue(kUser, "Software\\Velmorin", "v0"));
        // Locks work again from here, so the reads below show what reached the hive.
        platform::SimulateLockFailure(0);
    });
    RegistryValue value;
    EXPECT_FALSE(Registry::ReadValue(kUser, "Software\\Velmorin", "v0", value));
    ASSERT_TRUE(Registry::ReadValue(kUser, "Software\\Velmorin", "v2", value));
    EXPECT_EQ(value.data, "x");
    // Three writes and a delete ran without locks, yet the message may appear once only.
    EXPECT_EQ(Count(said, platform::ConfigFolder() + " gives no file locks"), 1u) << said;

    const std::string failed = ErrorOutputOf([] {
        platform::SimulateLockFailure(EIO);
        EXPECT_FALSE(Registry::WriteValue(kUser, "Software\\Velmorin", "v3", Text("y")));
        platform::SimulateLockFailure(0);
    });
    // The refused change must leave no trace in the hive, not merely return false.
    EXPECT_FALSE(Registry::ReadValue(kUser, "Software\\Velmorin", "v3", value));
    EXPECT_NE(failed.find("cannot lock " + Registry::HiveFile(kUser) + ".lock"), std::string::npos) << failed;
}
