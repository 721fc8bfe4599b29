// What a test leaves behind is put back before the next one (tests/support/ProcessState.h):
// files and folders under the temporary root, made, changed or closed to the owner; the
// environment; the working folder; the platform layer's switches for tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Registry.h"
#include "platform/Root.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {
std::string Inhalt(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the state back as the test main does after a test, and notes it again for the rest of
// this one.
void WieNachDemTest()
{
    testenv::RestoreProcessState();
    testenv::NoteProcessState();
}
}  // namespace

TEST(ProcessState, WhatATestLeftIsGoneBeforeTheNext)
{
    const fs::path root = platform::DriveRoot();
    const std::string key = "Software\\Velmorin\\ProcessStateTest";
    ASSERT_FALSE(fs::exists(root / "VelmorinExchange" / "TorvaleStandardDatabase.txt"));
    ASSERT_FALSE(platform::Registry::KeyExists(platform::RegistryHive::CurrentUser, key));
    const std::string programFolder = platform::ProgramFolder();
    const fs::path working = fs::current_path();

    fs::create_directories(root / "VelmorinExchange");
    std::ofstream(root / "VelmorinExchange" / "TorvaleStandardDatabase.txt") << "/x/Clinic.phf";
    fs::create_directories(root / "closed" / "inner");
    std::ofstream(root / "closed" / "inner" / "file") << "x";
    fs::permissions(root / "closed" / "inner", fs::perms::none);
    fs::permissions(root / "closed", fs::perms::none);
    ASSERT_TRUE(platform::Registry::CreateKey(platform::RegistryHive::CurrentUser, key));
    setenv("VELMORIN_PROCESS_STATE_TEST", "1", 1);
    const std::string home = getenv("HOME");
    setenv("HOME", "/nowhere", 1);
    platform::SetProgramFolderOverride(testenv::FreshDir("processstate"));
    fs::current_path(testenv::TempRoot());

    WieNachDemTest();

    EXPECT_FALSE(fs::exists(root / "VelmorinExchange" / "TorvaleStandardDatabase.txt"));
    EXPECT_FALSE(fs::exists(root / "closed"));
    EXPECT_FALSE(platform::Registry::KeyExists(platform::RegistryHive::CurrentUser, key));
    EXPECT_EQ(getenv("VELMORIN_PROCESS_STATE_TEST"), nullptr);
    EXPECT_EQ(std::string(getenv("HOME")), home);
    EXPECT_EQ(platform::ProgramFolder(), programFolder);
    EXPECT_EQ(fs::current_path(), working);
}

// A file that was there when the test program started keeps its bytes and mode, and comes back
// when a test removed it.
TEST(ProcessState, AFileOfTheStartComesBackAsItWas)
{
    const fs::path root = platform::DriveRoot();
    // Made here, it counts as one of the start only once noted as such: the test notes the
    // start anew and puts back the start of the test program at its end.
    std::ofstream(root / "start.txt") << "as at the start";
    fs::permissions(root / "start.txt", fs::perms::owner_read);
    testenv::NoteStartingFiles(testenv::TempRoot());

    fs::permissions(root / "start.txt", fs::perms::owner_all);
    std::ofstream(root / "start.txt") << "changed";
    WieNachDemTest();
    EXPECT_EQ(Inhalt(root / "start.txt"), "as at the start");
    EXPECT_EQ(fs::status(root / "start.txt").permissions(), fs::perms::owner_read);

    fs::remove(root / "start.txt");
    WieNachDemTest();
    EXPECT_EQ(Inhalt(root / "start.txt"), "as at the start");

    // The test program's own start again: the file goes with this test.
    fs::permissions(root / "start.txt", fs::perms::owner_all);
    fs::remove(root / "start.txt");
    testenv::NoteStartingFiles(testenv::TempRoot());
}
