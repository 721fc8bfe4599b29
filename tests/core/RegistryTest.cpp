/*
 * Runs the registry helpers over a registry kept in files and checks their results and what they
 * leave in the caller's buffers. The fixture deletes the configuration folder before each test, so
 * values of earlier tests are gone and the order of calls within a test matters: several first
 * show that a key, file or port is absent, then write and look again. A data pointer makes a write
 * or read binary, a null pointer with size 0 makes it text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Registry.h"
#include "platform/Registry.h"
#include "platform/Root.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
const String_class kKey("Software\\Velmorin\\Torvale Display\\Single-OCX\\Printers\\Settings\\");

// Byte i is i * 7 + 1 cut to eight bits: 1, 8, 15 and so on, with a 0 at index 73 (512). The
// values repeat only after 256 bytes, so a copy shifted by a few bytes would show.
std::vector<unsigned char> Pattern(int size)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 7 + 1);
    return bytes;
}

class RegistryHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(platform::ConfigFolder(), ec);
    }
    String_class text_;
};
}  // namespace

TEST_F(RegistryHelpers, BinaryReadsFillTheCallersBuffer)
{
    // The caller's buffer holds 2671 bytes. A value of 2600 succeeds and the 71 bytes behind it
    // are cleared; one of 3000 fails as a whole, with no part of it delivered and the buffer all
    // zero.
    struct Case {
        int stored;
        int result;
        int keptBytes;  // leading bytes of the buffer equal to the stored value; the rest is zero
    } cases[] = {{2671, 1, 2671}, {2600, 1, 2600}, {3000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::vector<unsigned char> stored = Pattern(c.stored);
        ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Print options", "", stored.data(), c.stored),
                  1);
        // Filled with 0xAA, so that a zero found below must have been written by the read.
        std::vector<unsigned char> buffer(2671, 0xAA);
        EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Print options", text_, buffer.data(), 2671),
                  c.result);
        for (int i = 0; i < 2671; ++i) {
            const unsigned char expected = i < c.keptBytes ? stored[static_cast<std::size_t>(i)] : 0;
            ASSERT_EQ(buffer[static_cast<std::size_t>(i)], expected) << "byte " << i;
        }
    }
}

TEST_F(RegistryHelpers, TextReadsWantATextValue)
{
    ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Name", "Torvale Shell", nullptr, 0), 1);
    // Written as "Name" and found as "name": the letter case of a value name does not count.
    EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "name", text_, nullptr, 0), 1);
    EXPECT_EQ(text_, "Torvale Shell");

    // A text value read into a buffer fails, though its bytes (with the zero) arrive.
    char buffer[20];
    EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Name", text_, buffer, 20), 0);
    EXPECT_STREQ(buffer, "Torvale Shell");

    // A binary value read as text fails.
    const unsigned char bytes[4] = {'a', 'b', 0, 'c'};
    ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Bin", "", bytes, 4), 1);
    EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Bin", text_, nullptr, 0), 0);
    EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Missing", text_, nullptr, 0), 0);
    EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, "Software\\Nowhere", "Name", text_, nullptr, 0), 0);
}

TEST_F(RegistryHelpers, OversizedValuesAreRefusedWithoutTouchingTheStore)
{
    std::vector<unsigned char> buffer(4097, 0xAA);
    EXPECT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Big", "", buffer.data(), 4097), 0);
    // Relies on the folder cleared in SetUp and has to stay ahead of the accepted write of 4096
    // bytes below.
    EXPECT_FALSE(fs::exists(platform::Registry::HiveFile(platform::RegistryHive::CurrentUser)));
    // Nothing was stored, so this read fails too. It leaves the 0xAA in place, unlike the read of
    // a stored value too long for its buffer, which clears it.
    EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Big", text_, buffer.data(), 4097), 0);
    EXPECT_EQ(buffer[0], 0xAA);

    // 4096 bytes is the largest value.
    buffer.assign(4096, 0x5A);
    EXPECT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Big", "", buffer.data(), 4096), 1);
    buffer.assign(4096, 0);
    EXPECT_EQ(RegistryValueRead(HKEY_CURRENT_USER, kKey, "Big", text_, buffer.data(), 4096), 1);
    EXPECT_EQ(buffer[4095], 0x5A);
}

TEST_F(RegistryHelpers, WritingCreatesTheKeyPath)
{
    EXPECT_FALSE(RegistryKeyOpen(HKEY_CURRENT_USER, "Software\\Velmorin", 0, 0));
    const unsigned char one = 1;
    ASSERT_EQ(RegistryValueWrite(HKEY_CURRENT_USER, kKey, "Flag", "", &one, 1), 1);
    // The single write made the parent keys as well. kKey ends in a backslash and still opens.
    for (const char* key : {"Software", "Software\\Velmorin\\Torvale Display", kKey.c_str()}) {
        RegistryKey opened = RegistryKeyOpen(HKEY_CURRENT_USER, key, 0, 1);
        EXPECT_TRUE(opened) << key;
        EXPECT_EQ(opened.writable, 1);
        opened.Close();
        EXPECT_FALSE(opened);
    }
    EXPECT_FALSE(RegistryKeyOpen(HKEY_LOCAL_MACHINE, "Software", 0, 0));
    // The third argument creates the missing path with its parents, so the plain open of Software
    // fails before this line and succeeds after it.
    EXPECT_TRUE(RegistryKeyOpen(HKEY_LOCAL_MACHINE, "Software\\Velmorin", 1, 0));
    EXPECT_TRUE(RegistryKeyOpen(HKEY_LOCAL_MACHINE, "Software", 0, 0));
}

TEST_F(RegistryHelpers, SerialPortsComeFromThePortMap)
{
    // Without the map every port counts as missing.
    for (uint16_t port = 1; port <= 4; ++port)
        EXPECT_EQ(RegistryComPortFehlt(port), 1) << port;

    // An entry has the device as its name and the port as its text; spaces around the text are
    // ignored.
    ASSERT_EQ(RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, "/dev/ttyS0", "COM1", nullptr, 0), 1);
    ASSERT_EQ(
        RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, "/dev/ttyUSB0", "  COM3 ", nullptr, 0), 1);
    ASSERT_EQ(RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, "/dev/ttyUSB1", "com4", nullptr, 0),
              1);
    ASSERT_EQ(RegistryValueWrite(HKEY_LOCAL_MACHINE, kSerialPortMapKey, "/dev/ttyUSB2", "COM12", nullptr, 0),
              1);
    const int expected[] = {1, 0, 1, 0, 1, 1};  // ports 0..5: COM1 and COM3 present, "com4" does not match
    for (uint16_t port = 0; port <= 5; ++port)
        EXPECT_EQ(RegistryComPortFehlt(port), expected[port]) << port;
    EXPECT_EQ(RegistryComPortFehlt(12), 0);
    EXPECT_EQ(RegistryComPortPresent(2), 1);
}
