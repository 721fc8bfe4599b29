#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "tests/support/TestEnv.h"

TEST(AtomicFile, TempFileBesideGetsAnOwnNameAndTheNewFilePermissions)
{
    const std::string target = testenv::FreshDir("temp-beside") + "/b.phd";
    const mode_t oldMask = ::umask(027);
    const std::string first = platform::CreateTempFileBeside(target);
    const std::string second = platform::CreateTempFileBeside(target);
    ::umask(oldMask);

    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(target + ".", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // not mkstemp's 0600
    EXPECT_EQ(st.st_size, 0);
    EXPECT_FALSE(platform::Exists(target));

    EXPECT_TRUE(platform::RemoveTempFile(first));
    EXPECT_FALSE(platform::Exists(first));
    EXPECT_FALSE(platform::RemoveTempFile(first));
    EXPECT_TRUE(platform::RemoveTempFile(second));

    // A folder that does not exist gives no name.
    EXPECT_EQ(platform::CreateTempFileBeside(target + "-missing/x.phd"), "");
}
