#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/FileSystem.h"
#include "platform/FreeName.h"
#include "tests/support/TestEnv.h"

namespace {
void Put(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string Get(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
}  // namespace

TEST(FreeName, NumberGoesBeforeTheExtensionOfTheFileName)
{
    struct Case {
        const char* name;
        const char* numbered;
    } cases[] = {
        {"05060704.036", "05060704_2.036"}, {"dir/exam.gftemp", "dir/exam_2.gftemp"},
        {"a.b/exam", "a.b/exam_2"},  // a dot in a folder name is no extension
        {"dir/.hidden", "dir/.hidden_2"},   {"x.tar.gz", "x.tar_2.gz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::NameWithNumber(c.name, 2), c.numbered) << c.name;
}

TEST(FreeName, TakenNamesAreNeverReplaced)
{
    const std::string dir = testenv::FreshDir("freename");
    Put(dir + "/f.txt", "old");
    Put(dir + "/f_2.txt", "old2");
    Put(dir + "/part", "new");

    std::string given;
    ASSERT_TRUE(platform::MoveToFreeName(dir + "/part", dir + "/f.txt", given));
    EXPECT_EQ(given, dir + "/f_3.txt");
    EXPECT_EQ(Get(dir + "/f.txt"), "old");
    EXPECT_EQ(Get(dir + "/f_2.txt"), "old2");
    EXPECT_EQ(Get(given), "new");
    EXPECT_FALSE(platform::Exists(dir + "/part"));
}

// Any number of names others put in the row (here the first 20,000) costs a bounded number of
// tries: the file gets a free name of the row all the same, and nothing there is replaced.
TEST(FreeName, ManyPlantedNamesCostABoundedSearch)
{
    const std::string dir = testenv::FreshDir("freename-many");
    Put(dir + "/j.aside", "planted");
    for (int n = 2; n <= 20000; ++n)
        Put(platform::NameWithNumber(dir + "/j.aside", n), "planted");
    Put(dir + "/part", "new");
    std::string given;
    ASSERT_TRUE(platform::MoveToFreeName(dir + "/part", dir + "/j.aside", given));
    EXPECT_EQ(Get(given), "new");
    EXPECT_EQ(given.rfind(dir + "/j_", 0), 0u) << given;
    EXPECT_EQ(given.substr(given.size() - 6), ".aside") << given;
    const int number = std::stoi(given.substr(dir.size() + 3));
    EXPECT_GT(number, 20000) << given;
    EXPECT_EQ(Get(dir + "/j_100.aside"), "planted");
}
