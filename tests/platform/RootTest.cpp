/*
 * Checks that the platform folders follow the environment variables and end in a slash, and that
 * the program's path starts with its folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Root.h"
#include "tests/support/TestEnv.h"

TEST(Root, FollowsEnvironment)
{
    const std::string root = std::getenv("VELMORIN_ROOT");
    EXPECT_EQ(platform::DriveRoot(), root + "/");
    EXPECT_EQ(platform::ConfigFolder(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/Velmorin/");

    // Unsetting acts on the whole process, so the saved value must go back for later tests.
    const std::string saved = root;
    unsetenv("VELMORIN_ROOT");
    EXPECT_EQ(platform::DriveRoot(), std::string(std::getenv("HOME")) + "/");
    setenv("VELMORIN_ROOT", saved.c_str(), 1);
}

TEST(Root, ProgramFolderHoldsTheExecutable)
{
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(platform::ProgramPath().rfind(folder, 0), 0u);
}
