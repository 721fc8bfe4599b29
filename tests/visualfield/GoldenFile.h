#pragma once
// Golden files of the visual-field tests: made once by our own code, checked by eye, then
// frozen. VELMORIN_WRITE_GOLDEN=1 in the environment writes them anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace golden {

inline std::filesystem::path Folder()
{
    return std::filesystem::path(__FILE__).parent_path() / "golden";
}

// Compares `actual` byte for byte with the golden file (path below the golden folder).
inline void Check(const std::string& name, const std::string& actual)
{
    const std::filesystem::path path = Folder() / name;
    if (std::getenv("VELMORIN_WRITE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "golden file missing: " << path;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << "differs from " << path;
}
}  // namespace golden
