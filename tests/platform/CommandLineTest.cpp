/*
 * Checks that the process command line starts with the program and that an override replaces it
 * until cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CommandLine.h"
#include "platform/Root.h"

TEST(CommandLine, IsTheProgramAndItsArguments)
{
    const std::string line = platform::ProcessCommandLine();
    ASSERT_FALSE(line.empty());
    // The test program was started by some path ending in its own name.
    const std::string program = platform::ProgramPath().substr(platform::ProgramPath().rfind('/') + 1);
    // Without arguments find gives npos, and substr then takes the whole line.
    const std::string first = line.substr(0, line.find(' '));
    EXPECT_EQ(first.substr(first.size() - program.size()), program);

    platform::SetCommandLineOverride("Torvale \"/FILE:a b.phf\"");
    EXPECT_EQ(platform::ProcessCommandLine(), "Torvale \"/FILE:a b.phf\"");
    // An empty override still counts as one: the result is empty, and the real line returns after
    // the clearing call.
    platform::SetCommandLineOverride("");
    EXPECT_EQ(platform::ProcessCommandLine(), "");
    platform::ClearCommandLineOverride();
    EXPECT_EQ(platform::ProcessCommandLine(), line);
}
